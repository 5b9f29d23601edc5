// Function recoding into special operators.  Each function is written again from a copy
// of its old code; the rules look at a bounded tail of the new code T (never before the
// function's own first word) and a bounded window of the old code O after the operator
// being handled, so the recoding is linear in the size of the code.
#include "nlp/reform/recode.h"

#include <cmath>
#include <new>
#include <vector>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"

namespace {

// Rewrites exponentials, logarithms and powers that sit in products into special operators or a
// single exponential. Code is postfix, so the operands of the operator at hand are already the
// tail of the new code, while the factors that follow are still ahead in the old code. Each rule
// matches both sides, cuts the matched tail, writes the replacement and moves the read position
// past the old words it consumed. When no rule fits, the operator is copied unchanged. This
// constant stands for a word outside the function, so that a pattern reaching past either end
// fails to match.
constexpr int kNone = -0x7fffffff;

// Holds the writing position, the reading limits and the first error for one function. Once rc is
// set, the writers do nothing more, which lets the rules emit long sequences and report the error
// once at the end.
struct Recoder {
  CodeBlock *b;
  NlpVarData *vars;
  NumberTable *nums;
  const double *constants;
  const int *O;
  int fstart;  // first word of the function in the new code
  int oe;      // end of the function in the old code
  int rc = 0;

  int len() const { return b->nCodeUsed - fstart; }
  // Word k from the end of T (1 = the last), kNone before the function.
  int t(int k) const { return b->nCodeUsed - k >= fstart ? b->paiCode[b->nCodeUsed - k] : kNone; }
  int o(int p) const { return p < oe ? O[p] : kNone; }
  // Words are dropped merely by lowering the count, and the next writes overwrite them. Operands
  // needed later must therefore be read with t before cutting.
  void cut(int words) { b->nCodeUsed -= words; }
  void w(int word) {
    if (!rc && lin_emit_word(b, word)) rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  void op(int code, int operand) {
    w(code);
    w(operand);
  }
  void var(int x) { op(EP_PUSH_VAR, x); }
  void num(double v) {
    int k = -1;
    if (!rc && lin_add_number(nums, v, &k)) rc = KXERR_NOT_ENOUGH_MEMORY;
    op(EP_PUSH_NUM, k);
  }
  double val(int k) const { return lin_constant_value(nums, constants, k); }
  bool is_push(int code) const { return code == EP_PUSH_NUM || code == EP_PUSH_VAR; }
  double lower(int x) const {
    // Without bound data a column is taken as unbounded below, so rules that need a nonnegative
    // column decline.
    return vars && x >= 0 && x < vars->nCount && vars->padLower ? vars->padLower[x] : -1e30;
  }
};

// --- exp ---------------------------------------------------------------------------

// The argument shapes ending k words before the end of T: 1 N1, 2 N2, 3 P (0 none);
// *size its words, *ak/*a the push of a, *x the column.
int exp_arg(const Recoder &r, int k, int *size, int *ak, int *a, int *x) {
  // N1: PUSH a, NEGATE, PUSH_VAR x, DIVIDE
  if (r.t(k + 1) == EP_DIVIDE && r.t(k + 3) == EP_PUSH_VAR && r.t(k + 4) == EP_NEGATE &&
      r.is_push(r.t(k + 6))) {
    *size = 6, *ak = r.t(k + 6), *a = r.t(k + 5), *x = r.t(k + 2);
    return 1;
  }
  // N2: PUSH a, PUSH_VAR x, DIVIDE, NEGATE
  if (r.t(k + 1) == EP_NEGATE && r.t(k + 2) == EP_DIVIDE && r.t(k + 4) == EP_PUSH_VAR &&
      r.is_push(r.t(k + 6))) {
    *size = 6, *ak = r.t(k + 6), *a = r.t(k + 5), *x = r.t(k + 3);
    return 2;
  }
  // P: PUSH a, PUSH_VAR x, DIVIDE
  if (r.t(k + 1) == EP_DIVIDE && r.t(k + 3) == EP_PUSH_VAR && r.is_push(r.t(k + 5))) {
    *size = 5, *ak = r.t(k + 5), *a = r.t(k + 4), *x = r.t(k + 2);
    return 3;
  }
  return 0;
}

// Rewrites x * exp(-a/x) as the operands a and x followed by EP_XEXPNAX. The factor x may stand
// before the exponential, in the tail, or after it, in the old code.
int recode_exp(Recoder &r, int *pos) {
  const int p = *pos;
  int size = 0, ak = 0, a = 0, x = 0;
  const int shape = exp_arg(r, 0, &size, &ak, &a, &x);
  int multi = 0, drop = 0, advance = 1;
  if (shape) {
    // The four cases are x*exp, (y*x)*exp, exp*x and (y*exp)*x. The first two drop x from the tail
    // along with the argument; the last two consume it from the old code by advancing further.
    if (r.t(size + 2) == EP_PUSH_VAR && r.t(size + 1) == x && r.o(p + 1) == EP_MULTIPLY) {
      multi = 1, drop = size + 2, advance = 2;
    } else if (r.t(size + 3) == EP_PUSH_VAR && r.t(size + 2) == x &&
               r.t(size + 1) == EP_MULTIPLY && r.o(p + 1) == EP_MULTIPLY) {
      multi = 2, drop = size + 3, advance = 2;
    } else if (r.o(p + 1) == EP_PUSH_VAR && r.o(p + 2) == x && r.o(p + 3) == EP_MULTIPLY) {
      multi = 3, drop = size, advance = 4;
    } else if (r.o(p + 1) == EP_MULTIPLY && r.o(p + 2) == EP_PUSH_VAR && r.o(p + 3) == x &&
               r.o(p + 4) == EP_MULTIPLY) {
      multi = 4, drop = size, advance = 5;
    }
  }
  if (!multi) {
    r.w(EP_EXP);
    *pos = p + 1;
    return r.rc;
  }
  r.cut(drop);
  r.op(ak, a);
  // The operator expects the exponent as -a/x, so a positive quotient needs its numerator negated:
  // x * exp(3/x) is written with the operand -3.
  if (shape == 3) r.w(EP_NEGATE);
  r.var(x);
  r.w(EP_XEXPNAX);
  // In these two cases another factor y is still on the stack and one of the two multiplications
  // has been consumed, so one must be written back.
  if (multi == 2 || multi == 4) r.w(EP_MULTIPLY);
  *pos = p + advance;
  return r.rc;
}

// --- log ---------------------------------------------------------------------------

// The product of x and a in the last 5 words of T ending k words from the end:
// 1 when a is written first, 2 when x is; 0 no such product.
int product_xa(const Recoder &r, int k, int x, int *ak, int *a) {
  if (r.t(k + 1) != EP_MULTIPLY) return 0;
  if (r.t(k + 3) == EP_PUSH_VAR && r.t(k + 2) == x && r.is_push(r.t(k + 5))) {
    *ak = r.t(k + 5), *a = r.t(k + 4);
    return 1;
  }
  if (r.t(k + 5) == EP_PUSH_VAR && r.t(k + 4) == x && r.is_push(r.t(k + 3))) {
    *ak = r.t(k + 3), *a = r.t(k + 2);
    return 2;
  }
  return 0;
}

// One of the four forms of c0 + c1*x in the last 8 words of T; x is the column.
bool linear_form(const Recoder &r, int *c0, int *c1, int *x) {
  // The operands handed back are positions in the number table, not values; callers look them up
  // with val or push them again as they are.
  if (r.t(1) != EP_PLUS) return false;
  // c0 + c1*x and c0 + x*c1
  if (r.t(2) == EP_MULTIPLY && r.t(8) == EP_PUSH_NUM) {
    if (r.t(6) == EP_PUSH_NUM && r.t(4) == EP_PUSH_VAR) {
      *c0 = r.t(7), *c1 = r.t(5), *x = r.t(3);
      return true;
    }
    if (r.t(6) == EP_PUSH_VAR && r.t(4) == EP_PUSH_NUM) {
      *c0 = r.t(7), *c1 = r.t(3), *x = r.t(5);
      return true;
    }
  }
  // c1*x + c0 and x*c1 + c0
  if (r.t(3) == EP_PUSH_NUM && r.t(4) == EP_MULTIPLY) {
    if (r.t(8) == EP_PUSH_NUM && r.t(6) == EP_PUSH_VAR) {
      *c0 = r.t(2), *c1 = r.t(7), *x = r.t(5);
      return true;
    }
    if (r.t(8) == EP_PUSH_VAR && r.t(6) == EP_PUSH_NUM) {
      *c0 = r.t(2), *c1 = r.t(5), *x = r.t(7);
      return true;
    }
  }
  return false;
}

double lg(int L, double v) { return L == EP_LOG ? std::log10(v) : std::log(v); }

// Tries the rules from the shortest pattern to the longest and leaves at the first match. The
// combined operator Lx stands for x times the logarithm of x, so most rules aim to bring a product
// into that form.
int recode_log(Recoder &r, int *pos) {
  const int p = *pos, L = r.O[p];
  const int Lx = L == EP_LOG ? EP_LOGX : EP_LNX;
  const int left = r.oe - p;  // words from p on
  auto done = [&](int advance) {
    *pos = p + advance;
    return r.rc;
  };
  if (L == EP_LN && r.t(1) == EP_PSN) {
    // Only the last word changes, since the argument of EP_PSN already stands in the tail and
    // serves the new operator as it is.
    r.b->paiCode[r.b->nCodeUsed - 1] = EP_LNPSNX;
    return done(1);
  }
  // This is the logarithm of 1 - EP_PSN(x). The number 1 is recognised by its fixed operand -6 or
  // by its stored value.
  if (L == EP_LN && r.t(1) == EP_MINUS && r.t(2) == EP_PSN && r.t(4) == EP_PUSH_VAR &&
      r.t(6) == EP_PUSH_NUM && (r.t(5) == -6 || r.val(r.t(5)) == 1.0)) {
    const int x = r.t(3);
    r.cut(6);
    r.var(x);
    r.w(EP_LNCPSN);
    return done(1);
  }
  if (left >= 2 && r.o(p + 1) == EP_MULTIPLY) {
    // For x * L(x) the tail holds two pushes of x; dropping one leaves the single operand that Lx
    // takes.
    if (r.t(2) == EP_PUSH_VAR && r.t(4) == EP_PUSH_VAR && r.t(1) == r.t(3)) {
      r.cut(2);
      r.w(Lx);
      return done(2);
    }
    // Here the tail is y, x, EP_MULTIPLY, x. Cutting three words leaves y and x, and the
    // multiplication returns after Lx.
    if (r.t(2) == EP_PUSH_VAR && r.t(3) == EP_MULTIPLY && r.t(5) == EP_PUSH_VAR &&
        r.t(1) == r.t(4)) {
      r.cut(3);
      r.w(Lx);
      r.w(EP_MULTIPLY);
      return done(2);
    }
  }
  if (left >= 4 && r.t(2) == EP_PUSH_VAR && r.o(p + 1) == EP_PUSH_VAR && r.o(p + 2) == r.t(1) &&
      r.o(p + 3) == EP_MULTIPLY) {
    r.w(Lx);
    return done(4);
  }
  // x*L(a*x)
  if (left >= 2 && r.o(p + 1) == EP_MULTIPLY && r.t(7) == EP_PUSH_VAR) {
    const int x = r.t(6);
    int ak = 0, a = 0;
    if (product_xa(r, 0, x, &ak, &a)) {
      if (ak == EP_PUSH_NUM) {
        const double v = r.val(a);
        // Splitting L(a*x) into L(a) + L(x) needs a positive a, so any other number keeps the
        // plain logarithm.
        if (v <= 0.0) {
          r.w(L);
          return done(1);
        }
        r.cut(7);
        // With a = 2, x * ln(2x) becomes x * 0.693 + x * ln(x). For a = 1 the first term is zero
        // and is left out together with the addition.
        if (v != 1.0) {
          r.var(x);
          r.num(lg(L, v));
          r.w(EP_MULTIPLY);
        }
        r.var(x);
        r.w(Lx);
        if (v != 1.0) r.w(EP_PLUS);
        return done(2);
      }
      // A column a that may be negative rules out the split, because a*x can be positive while
      // both factors are negative.
      if (r.lower(a) < 0.0) {
        r.w(L);
        return done(1);
      }
      r.cut(7);
      r.var(x);
      r.var(a);
      r.w(L);
      r.w(EP_MULTIPLY);
      r.var(x);
      r.w(Lx);
      r.w(EP_PLUS);
      return done(2);
    }
  }
  // L(a*x)*x
  if (left >= 4 && r.o(p + 1) == EP_PUSH_VAR && r.o(p + 3) == EP_MULTIPLY) {
    const int x = r.o(p + 2);
    int ak = 0, a = 0;
    const int order = product_xa(r, 0, x, &ak, &a);
    if (order) {
      const bool isNum = ak == EP_PUSH_NUM;
      const double v = isNum ? r.val(a) : 0.0;
      if ((isNum && v <= 0.0) || (!isNum && r.lower(a) < 0.0)) {
        r.w(L);
        return done(1);
      }
      // Only the five words of the product are cut, as the outer x still lies ahead in the old
      // code and is consumed by the advance of 4.
      r.cut(5);
      if (!(isNum && v == 1.0)) {
        // The order in which a and x were written is carried over to the factors of the new
        // product.
        if (order == 1) {
          if (isNum) {
            r.num(lg(L, v));
          } else {
            r.var(a);
            r.w(L);
          }
          r.var(x);
        } else {
          r.var(x);
          if (isNum) {
            r.num(lg(L, v));
          } else {
            r.var(a);
            r.w(L);
          }
        }
        r.w(EP_MULTIPLY);
      }
      r.var(x);
      r.w(Lx);
      if (!(isNum && v == 1.0)) r.w(EP_PLUS);
      return done(4);
    }
  }
  // x*L(c0 + c1*x) and L(c0 + c1*x)*x
  int c0 = 0, c1 = 0, x = 0;
  // The two flags exclude each other, as they demand different words after the logarithm. With
  // lead the outer x occupies the tail just before the eight words of the linear form.
  const bool lead = left >= 2 && r.o(p + 1) == EP_MULTIPLY && r.t(10) == EP_PUSH_VAR;
  const bool trail = left >= 4 && r.o(p + 1) == EP_PUSH_VAR && r.o(p + 3) == EP_MULTIPLY;
  if ((lead || trail) && linear_form(r, &c0, &c1, &x) &&
      ((lead && r.t(9) == x) || (!lead && r.o(p + 2) == x))) {
    const double v0 = r.val(c0), v1 = r.val(c1);
    // With a zero slope the logarithm is that of c0 alone, which has to be positive to be turned
    // into a number.
    if (v1 == 0.0 && v0 <= 0.0) {
      r.w(L);
      return done(1);
    }
    r.cut(lead ? 10 : 8);
    if (v1 == 0.0) {
      if (lead) {
        r.var(x);
        r.num(lg(L, v0));
      } else {
        r.num(lg(L, v0));
        r.var(x);
      }
      r.w(EP_MULTIPLY);
    } else {
      // With u = c0 + c1*x, x equals (u - c0) / c1, so x * L(u) becomes (u * L(u) - c0 * L(u)) /
      // c1. For c0 = 1, c1 = 2 and x = 3, u is 7 and the result is (7 - 1) * L(7) / 2 = 3 * L(7).
      // The division is why a zero c1 is handled separately above.
      auto u = [&]() {
        r.op(EP_PUSH_NUM, c0);
        r.op(EP_PUSH_NUM, c1);
        r.var(x);
        r.w(EP_MULTIPLY);
        r.w(EP_PLUS);
      };
      u();
      r.w(Lx);
      r.op(EP_PUSH_NUM, c0);
      u();
      r.w(L);
      r.w(EP_MULTIPLY);
      r.w(EP_MINUS);
      r.op(EP_PUSH_NUM, c1);
      r.w(EP_DIVIDE);
    }
    return done(lead ? 2 : 4);
  }
  r.w(L);
  return done(1);
}

// --- power -------------------------------------------------------------------------

int recode_power(Recoder &r, int *pos) {
  // Merges a product of powers into one exponential of a sum of logarithms. Nothing is cut until a
  // whole match is certain, so plain can be returned from any check before that.
  const int p = *pos;
  auto plain = [&]() {
    r.w(EP_POWER);
    *pos = p + 1;
    return r.rc;
  };
  if (r.len() < 4) return plain();
  // What follows the power decides kind: 1 multiplies it with a value already on the stack, 2 with
  // the column z, 3 with a number. The search for more factors starts at q, after those words.
  int kind = 0, q = p + 1, z = -1, k = 0;
  if (r.o(p + 1) == EP_MULTIPLY) {
    kind = 1, q = p + 2;
  } else if (r.o(p + 1) == EP_PUSH_VAR && r.o(p + 3) == EP_MULTIPLY) {
    kind = 2, z = r.o(p + 2), q = p + 4;
  } else if (r.o(p + 1) == EP_PUSH_NUM && r.o(p + 3) == EP_MULTIPLY) {
    kind = 3, k = r.o(p + 2), q = p + 4;
  }
  auto finish = [&](int kd) {
    r.w(EP_EXP);
    if (kd == 1) r.w(EP_MULTIPLY);
    if (kd == 2) {
      r.var(z);
      r.w(EP_MULTIPLY);
    }
    if (kd == 3) {
      r.op(EP_PUSH_NUM, k);
      r.w(EP_MULTIPLY);
    }
  };
  // W1: number base c > 0, factors d^y with d > 0.
  if (r.t(4) == EP_PUSH_NUM && r.t(2) == EP_PUSH_VAR && r.val(r.t(3)) > 0.0) {
    std::vector<std::pair<int, int>> factors;  // (number operand d, column y)
    int s = q;
    // Each further factor is six words: push d, push y, EP_POWER, EP_MULTIPLY. As an example, 2^x
    // * 3^y becomes exp(0.693*x + 1.099*y).
    while (r.o(s) == EP_PUSH_NUM && r.o(s + 2) == EP_PUSH_VAR && r.o(s + 4) == EP_POWER &&
           r.o(s + 5) == EP_MULTIPLY) {
      // One base without a real logarithm gives up the whole rewrite, including the factors
      // already collected.
      if (r.val(r.o(s + 1)) <= 0.0) return plain();
      factors.push_back({r.o(s + 1), r.o(s + 3)});
      s += 6;
    }
    if (factors.empty()) return plain();
    const double c = r.val(r.t(3));
    const int x = r.t(1);
    r.cut(4);
    r.num(std::log(c));
    r.var(x);
    r.w(EP_MULTIPLY);
    for (const auto &f : factors) {
      r.num(std::log(r.val(f.first)));
      r.var(f.second);
      r.w(EP_MULTIPLY);
      r.w(EP_PLUS);
    }
    finish(kind);
    *pos = s;
    return r.rc;
  }
  // W2: column base x >= 0 with a number exponent, factors y, y^b, y^-b over y >= 0.
  int tw = 0;
  bool neg = false;
  // The exponent is either a number, four words with the base, or a negated number, five words.
  // The offsets from tw below then find x and a in both layouts.
  if (r.t(4) == EP_PUSH_VAR && r.t(2) == EP_PUSH_NUM) {
    tw = 4;
  } else if (r.t(5) == EP_PUSH_VAR && r.t(3) == EP_PUSH_NUM && r.t(1) == EP_NEGATE) {
    tw = 5;
    neg = true;
  }
  if (!tw) return plain();
  const int x = r.t(tw - 1), a = r.t(tw - 3);
  if (r.lower(x) < 0.0) return plain();
  struct Factor {
    int y, b;  // b: number operand, kNone for exponent 1
    bool neg;
  };
  std::vector<Factor> factors;
  int s = q;
  for (;;) {
    // Unlike the run of number bases above, a factor that does not qualify merely ends this run;
    // those collected so far are still merged, and s stays at the first word not consumed.
    if (r.o(s) != EP_PUSH_VAR || r.lower(r.o(s + 1)) < 0.0) break;
    const int y = r.o(s + 1);
    if (r.o(s + 2) == EP_MULTIPLY) {
      factors.push_back({y, kNone, false});
      s += 3;
    } else if (r.o(s + 2) == EP_PUSH_NUM && r.o(s + 4) == EP_POWER && r.o(s + 5) == EP_MULTIPLY) {
      factors.push_back({y, r.o(s + 3), false});
      s += 6;
    } else if (r.o(s + 2) == EP_PUSH_NUM && r.o(s + 4) == EP_NEGATE && r.o(s + 5) == EP_POWER &&
               r.o(s + 6) == EP_MULTIPLY) {
      factors.push_back({y, r.o(s + 3), true});
      s += 7;
    } else {
      break;
    }
  }
  // A nonnegative z can move into the exponent as ln(z). Otherwise finish multiplies by it after
  // the exponential.
  const bool zJoins = kind == 2 && r.lower(z) >= 0.0;
  if (factors.empty() && !zJoins) return plain();
  r.cut(tw);
  if (neg) {
    // The sign is folded into a new number, so no EP_NEGATE is written: x^-2 contributes -2 *
    // ln(x).
    r.num(-r.val(a));
  } else {
    r.op(EP_PUSH_NUM, a);
  }
  r.var(x);
  r.w(EP_LN);
  r.w(EP_MULTIPLY);
  int kd = kind;
  if (zJoins) {
    r.var(z);
    r.w(EP_LN);
    r.w(EP_PLUS);
    // Since z is now part of the sum, clearing kd keeps finish from multiplying by it a second
    // time.
    kd = 0;
  }
  for (const Factor &f : factors) {
    if (f.b == kNone) {
      r.var(f.y);
      r.w(EP_LN);
      r.w(EP_PLUS);
      continue;
    }
    if (f.neg) {
      r.num(-r.val(f.b));
    } else {
      r.op(EP_PUSH_NUM, f.b);
    }
    r.var(f.y);
    r.w(EP_LN);
    r.w(EP_MULTIPLY);
    r.w(EP_PLUS);
  }
  finish(kd);
  *pos = s;
  return r.rc;
}

int recode_block(KXmodel model, CodeBlock *b) {
  if (!b || b->nFuncs <= 0) {
    if (b && b->paiBegin) b->paiBegin[b->nFuncs > 0 ? b->nFuncs : 0] = b->nCodeUsed;
    return 0;
  }
  // The rewrite restarts at the front of the same array and may lengthen the code; x * L(c0 +
  // c1*x) grows from 12 words to 25. Reading therefore goes through this copy.
  const std::vector<int> old(b->paiCode, b->paiCode + b->nCodeUsed);
  const int count = b->nFuncs;
  // The count is rebuilt by lin_recode_function, so after an error it equals the number of
  // functions completed.
  b->nFuncs = 0;
  b->nCodeUsed = 0;
  for (int i = 0; i < count; ++i)
    if (int rc = lin_recode_function(model, b, i, old.data())) return rc;
  b->paiBegin[count] = b->nCodeUsed;
  b->nBlanked = 0;
  return 0;
}

}  // namespace

// Appends the recoded function at the block's current end, so functions must be handled in
// ascending order. The old limits are read before paiBegin is overwritten.
int lin_recode_function(KXmodel model, CodeBlock *block, int index, const int *oldCode) {
  InstructionList *il = model->pInstructList;
  const int ob = block->paiBegin[index], oe = block->paiEnd[index];
  block->paiBegin[index] = block->nCodeUsed;
  Recoder r{block, il->pVars, il->pNumbers, il->padConstants, oldCode, block->nCodeUsed, oe};
  for (int p = ob; p < oe && !r.rc;) {
    const int c = oldCode[p];
    if (c == EP_NO_OP) {
      ++p;
    } else if (c == EP_LOG || c == EP_LN) {
      recode_log(r, &p);
    } else if (c == EP_POWER) {
      recode_power(r, &p);
    } else if (c == EP_EXP) {
      recode_exp(r, &p);
    } else {
      // Copying whole instructions keeps operand words from being read as operator codes; the
      // length is clamped so that it cannot run past the function or stall at zero.
      const int len = std::max(1, std::min(lin_instruction_length(oldCode, p), oe - p));
      for (int k = 0; k < len; ++k) r.w(oldCode[p + k]);
      p += len;
    }
  }
  // On an error the end, the length and the count stay unset for this function.
  if (r.rc) return r.rc;
  block->paiEnd[index] = block->nCodeUsed;
  block->panLength[index] = block->nCodeUsed - block->paiBegin[index];
  ++block->nFuncs;
  return 0;
}

int lin_recode_functions(KXmodel model) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    InstructionList *il = model->pInstructList;
    // Both blocks are checked before either is changed, so an unusable row block leaves the
    // objectives as they were.
    if (!lin_block_code_usable(il->pObjectives) || !lin_block_code_usable(il->pRows))
      return KXERR_ILLEGAL_NULL_POINTER;
    int rc = recode_block(model, il->pObjectives);
    return rc ? rc : recode_block(model, il->pRows);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
