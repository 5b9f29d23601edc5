// The instruction rewriter: one function is walked operator by operator with an operand
// stack that records, per operand, where its rewritten code starts in the output, and is
// stored in simpler or more tractable form for the convex relaxation: additions of zero
// and double negations go, negations and divisions by constants become products,
// squares and products of proportional linear forms are recognised, fixed variables and
// strings become numbers, and vector, lookup, data-fitting and logarithm-base operators
// and truncations are expanded into elementary operators.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/relax/relax.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/rewrite.h"

namespace {

// lin_rewrite_function walks the input with r.p and hands each operator to step, which picks a
// handler. A handler appends words at the end of the output block and must leave r.p on the last
// input word it used, because the loop then adds one. Entry k's words run from paiOutput[k] to the
// start of entry k+1, or to nCodeUsed for the top entry. Handlers can therefore drop or replace
// the latest operands by lowering nCodeUsed, and must then merge the entries so that the stack
// matches the output again.
constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// Applied at operator positions, since the handlers step over operand words. It lets through 0 and
// 1001 to 1166 except 1099, so 1000 is rejected and 1001 accepted.
bool unknown_word(int w) { return w < 0 || w > 1166 || (w >= 1 && w <= 1000) || w == 1099; }

// A new stack entry for the input word at pos whose code starts at the current output.
int push(LinRewrite &r, int pos, int cls) {
  // The entry has to be made before its words are written, because paiOutput takes the present
  // nCodeUsed as the operand's start. A failed reserve leaves top unchanged.
  if (lin_stack_reserve(r.stack, r.top + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  ++r.top;
  r.stack->paiInput[r.top] = pos;
  r.stack->panClass[r.top] = cls;
  r.stack->paiOutput[r.top] = r.block->nCodeUsed;
  return 0;
}

// The k top entries become one (the first's starts, the largest class).
int pop_into_one(LinRewrite &r, int k) {
  if (k < 1) return push(r, r.p, 0);
  if (r.top < k - 1) return kBad;
  // With top = 4 and k = 3, entries 2 to 4 collapse into entry 2. Its paiOutput is left alone, so
  // the merged span covers the three operands and the operator words behind them. Taking the
  // largest class means the result is class 0 only if its operands all are.
  const int first = r.top - k + 1;
  int cls = 0;
  for (int i = first; i <= r.top; ++i) cls = std::max(cls, r.stack->panClass[i]);
  r.stack->panClass[first] = cls;
  r.top = first;
  return 0;
}

// True when entry k's output is the two words EP_PUSH_NUM of the value 0.0.
bool is_zero_push(const LinRewrite &r, int k) {
  const int s = r.stack->paiOutput[k];
  if (lin_rw_span_end(r, k) - s != 2 || r.block->paiCode[s] != EP_PUSH_NUM) return false;
  const int op = r.block->paiCode[s + 1];
  // The word -8 means zero by itself. Other negative words are no table indexes and must not reach
  // lin_constant_value.
  if (op == -8) return true;
  return op >= 0 && lin_constant_value(r.il->pNumbers, r.il->padConstants, op) == 0.0;
}

// Entry k's output is exactly EP_PUSH_VAR v; v or -1.
int single_var(const LinRewrite &r, int k) {
  const int s = r.stack->paiOutput[k];
  if (lin_rw_span_end(r, k) - s != 2 || r.block->paiCode[s] != EP_PUSH_VAR) return -1;
  return r.block->paiCode[s + 1];
}

int copy_instruction(LinRewrite &r) {
  // The length is checked against r.to before anything is written, so a truncated instruction adds
  // no words.
  int len = lin_instruction_length(r.code, r.p);
  if (len < 1 || r.p + len > r.to) return kBad;
  for (int k = 0; k < len; ++k)
    if (lin_rw_word(r, r.code[r.p + k])) return KXERR_NOT_ENOUGH_MEMORY;
  r.p += len - 1;
  return 0;
}

// This differs from the cr > 0 test of the algebraic rewrites: cr = 2 gives those without
// replacing variables or strings, while a negative cr gives the replacement without them.
bool fix_enabled(const LinRewrite &r) { return r.cr == 1 || r.cr < 0; }

int push_variable(LinRewrite &r, int pos, int v) {
  // The class stays 1 even if a number is written below, so divide does not treat a fixed variable
  // as a constant divisor.
  int rc = push(r, pos, 1);
  if (rc) return rc;
  const NlpVarData *vars = r.il->pVars;
  if (fix_enabled(r) && v >= 0 && v < vars->nCount) {
    const double lo = vars->padLower[v], up = vars->padUpper[v];
    const double d = gop_reldiff(2, up, lo, r.flttol);
    // The stored number is the midpoint of the bounds. With flttol = 1e-10, a difference of 1e-12
    // fixes the variable only if subout is nonzero; at 2.22e-15 or less it is fixed in either
    // mode.
    if (d <= 2.22e-15 || (r.subout != 0 && d < r.flttol)) return lin_rw_number(r, (lo + up) * 0.5);
  }
  rc = lin_rw_word(r, EP_PUSH_VAR);
  return rc ? rc : lin_rw_word(r, v);
}

int push_string(LinRewrite &r, int pos, int s) {
  // Strings have class 0 whether or not a value replaces them, so a divisor made of strings and
  // numbers counts as constant in divide.
  int rc = push(r, pos, 0);
  if (rc) return rc;
  const StringTable *st = r.il->pStrings;
  if (fix_enabled(r) && st && st->padValues && s >= 0 && s < st->nCount)
    return lin_rw_number(r, st->padValues[s]);
  rc = lin_rw_word(r, EP_PUSH_STR);
  return rc ? rc : lin_rw_word(r, s);
}

int vector_push(LinRewrite &r, int word) {
  if (r.p + 1 >= r.to) return kBad;
  const int c = r.code[r.p + 1];
  // The last element sits at r.p + 1 + c and must lie before r.to. A negative count passes, runs
  // no loop and consumes just the operator and its count.
  if (c > 0 && r.p + 1 + c >= r.to) return kBad;
  for (int k = 0; k < c; ++k) {
    const int pos = r.p + 2 + k, w = r.code[pos];
    int rc = 0;
    // Each element gets its own stack entry and its own single push. The word -8 in a variable
    // vector is no variable index and goes to the number branch.
    if (word == EP_VPUSH_VAR && w != -8) {
      rc = push_variable(r, pos, w);
    } else if (word == EP_VPUSH_STR) {
      rc = push_string(r, pos, w);
    } else {
      rc = push(r, pos, 0);
      rc = rc ? rc : lin_rw_word(r, EP_PUSH_NUM);
      rc = rc ? rc : lin_rw_word(r, w);
    }
    if (rc) return rc;
  }
  // With r.p = 10 and c = 3, the elements are at 12 to 14 and r.p ends at 14.
  r.p += 1 + std::max(c, 0);
  return 0;
}

int plus_minus(LinRewrite &r, int word) {
  if (r.top < 1) return kBad;
  const int a = r.top - 1, b = r.top;
  CodeBlock *blk = r.block;
  // Adding or subtracting zero on the right gives the same result, so both operators just cut off
  // the right operand's words.
  if (is_zero_push(r, b)) {
    blk->nCodeUsed = r.stack->paiOutput[b];
    return pop_into_one(r, 2);
  }
  if (is_zero_push(r, a)) {
    // The left zero is removed by sliding the right operand down over it. With sa = 20, sb = 22
    // and nCodeUsed = 27, five words move to 20 to 24 and nCodeUsed becomes 25. The ranges can
    // overlap, hence memmove.
    const int sa = r.stack->paiOutput[a], sb = r.stack->paiOutput[b];
    const int n = blk->nCodeUsed - sb;
    std::memmove(blk->paiCode + sa, blk->paiCode + sb, sizeof(int) * static_cast<size_t>(n));
    blk->nCodeUsed = sa + n;
    int rc = pop_into_one(r, 2);
    // For 0 - x the sign still has to turn, so x is multiplied by the number word -7, as in the
    // EP_NEGATE case of step.
    if (!rc && word == EP_MINUS) {
      rc = lin_rw_word(r, EP_PUSH_NUM);
      rc = rc ? rc : lin_rw_word(r, -7);
      rc = rc ? rc : lin_rw_word(r, EP_MULTIPLY);
    }
    return rc;
  }
  const int rc = lin_rw_word(r, word);
  return rc ? rc : pop_into_one(r, 2);
}

int multiply(LinRewrite &r) {
  if (r.top < 1) return kBad;
  const int a = r.top - 1, b = r.top;
  const int sa = r.stack->paiOutput[a], sb = r.stack->paiOutput[b], e = r.block->nCodeUsed;
  // Five words is the size of x + y: two pushes of two words and EP_PLUS. Shorter factors skip the
  // matching, so x * x stays an ordinary product.
  if (r.cr > 0 && sb - sa >= 5 && e - sb >= 5) {
    const int *w = r.block->paiCode;
    int rc = 0;
    if (rlx_match_subexpr(r.il->pNumbers, r.il->padConstants, r.il->pStrings, w, w, sa, sb, sb, e)) {
      r.block->nCodeUsed = sb;
      rc = lin_rw_word(r, EP_SQR);
      return rc ? rc : pop_into_one(r, 2);
    }
    double c = 0.0;
    if (lin_spans_proportional(r.model, w, w, sa, sb, sb, e, &c)) {
      // A ratio of zero means that one of the factors is identically zero, so both are dropped and
      // the product becomes the number word -8.
      if (c == 0.0) {
        r.block->nCodeUsed = sa;
        rc = lin_rw_word(r, EP_PUSH_NUM);
        rc = rc ? rc : lin_rw_word(r, -8);
      } else {
        // With B = c·A the product is c·A², so B's words are cut and A is squared. For (x + y)·(3x
        // + 3y), c is 3 and the output is x + y, EP_SQR, a push of 3, EP_MULTIPLY. Ratios 1 and -1
        // need no new number.
        r.block->nCodeUsed = sb;
        rc = lin_rw_word(r, EP_SQR);
        if (!rc && c == -1.0) rc = lin_rw_word(r, EP_NEGATE);
        if (!rc && c != 1.0 && c != -1.0) {
          rc = lin_rw_number(r, c);
          rc = rc ? rc : lin_rw_word(r, EP_MULTIPLY);
        }
      }
      return rc ? rc : pop_into_one(r, 2);
    }
  }
  const int rc = lin_rw_word(r, EP_MULTIPLY);
  return rc ? rc : pop_into_one(r, 2);
}

// A over a constant B becomes A times 1/B; B is evaluated at the start point.
int divide(LinRewrite &r) {
  if (r.top < 1) return kBad;
  const int a = r.top - 1, b = r.top;
  // A quotient of two constants is left as it is; the rewrite needs a dividend of nonzero class.
  if (r.cr > 0 && r.stack->panClass[a] != 0 && r.stack->panClass[b] == 0) {
    const int sb = r.stack->paiOutput[b];
    KXmodel m = r.model;
    // The divisor's words are already in the block of r.set, so the evaluator runs them there,
    // from sb to nCodeUsed. nInstructLoaded is raised for this call and put back before rc is
    // tested, so that an error return leaves it as it was.
    const int loaded = m->nInstructLoaded;
    m->nInstructLoaded = 1;
    double v = 0.0;
    const int rc = KXexecuteInstruct(m, 1, r.set, -1, -1, sb, r.block->nCodeUsed,
                                     r.il->pVars->padStart, nullptr, nullptr, &v, nullptr,
                                     nullptr, nullptr);
    m->nInstructLoaded = loaded;
    if (rc) return rc;
    // A zero or non-finite divisor keeps the division, whose evaluation reports it.
    const double q = 1.0 / v;
    // x / 4 becomes x times 0.25. A divisor of 1e-310 is not zero, but its reciprocal overflows to
    // infinity, so that division stays too.
    if (v != 0.0 && std::isfinite(q)) {
      r.block->nCodeUsed = sb;
      int k = 0;
      int rc2 = 0;
      // These values take their push word from what lin_add_number writes to k, whereas
      // lin_rw_number refers to the last table entry. q is 0 when the divisor evaluates to
      // infinity.
      if (q == 1.0 || q == -1.0 || q == 0.0) {
        rc2 = lin_add_number(r.il->pNumbers, q, &k);
        rc2 = rc2 ? rc2 : lin_rw_word(r, EP_PUSH_NUM);
        rc2 = rc2 ? rc2 : lin_rw_word(r, k);
      } else {
        rc2 = lin_rw_number(r, q);
      }
      rc2 = rc2 ? rc2 : lin_rw_word(r, EP_MULTIPLY);
      return rc2 ? rc2 : pop_into_one(r, 2);
    }
  }
  const int rc = lin_rw_word(r, EP_DIVIDE);
  return rc ? rc : pop_into_one(r, 2);
}

// Called for the six comparison words alone, which is why the default branch can stand for the
// last of them. NOT(a < b) becomes a >= b.
int complement(int w) {
  switch (w) {
    case EP_EQUAL: return EP_NOT_EQUAL;
    case EP_NOT_EQUAL: return EP_EQUAL;
    case EP_LTHAN: return EP_GTOREQ;
    case EP_GTOREQ: return EP_LTHAN;
    case EP_GTHAN: return EP_LTOREQ;
    default: return EP_GTHAN;  // EP_LTOREQ
  }
}

// x·log x in either order becomes the operator of x log x.
int logarithm(LinRewrite &r, int word, bool *done) {
  *done = false;
  // Returning 0 with done still false tells step to write the logarithm unchanged, after its own
  // check for a missing operand.
  if (r.cr <= 0 || r.top < 0) return 0;
  const int xlog = word == EP_LOG ? EP_LOGX : EP_LNX;
  const int x = single_var(r, r.top);
  if (x < 0) return 0;
  // Here the input is x, x, logarithm, EP_MULTIPLY. Both pushes are already in the output, so it
  // is cut back to the first, and the two entries become one. The multiplication is consumed by
  // moving r.p onto it.
  if (r.p + 1 < r.to && r.top >= 1 && single_var(r, r.top - 1) == x &&
      r.code[r.p + 1] == EP_MULTIPLY) {
    --r.top;
    r.block->nCodeUsed = r.stack->paiOutput[r.top];
    int rc = lin_rw_word(r, EP_PUSH_VAR);
    rc = rc ? rc : lin_rw_word(r, x);
    rc = rc ? rc : lin_rw_word(r, xlog);
    r.p += 1;
    *done = true;
    return rc;
  }
  // Here the input is x, logarithm, x, EP_MULTIPLY. The second push has not been read yet, so
  // skipping three words avoids making an entry for it, and the x already written serves as the
  // operand.
  if (r.p + 3 < r.to && r.code[r.p + 1] == EP_PUSH_VAR && r.code[r.p + 2] == x &&
      r.code[r.p + 3] == EP_MULTIPLY) {
    r.p += 3;
    *done = true;
    return lin_rw_word(r, xlog);
  }
  return 0;
}

// LOGB(a, b) = log(a)/log(b); TRUNC and ROUNDDOWN through the integer part; both of an
// integer variable without their digits.
int two_argument(LinRewrite &r, int word) {
  if (r.top < 1) return kBad;
  const int a = r.top - 1;
  if (r.cr > 0 && word == EP_LOGB) {
    // EP_LOG has to go between the two operands, which already lie side by side in the output.
    // They are moved to the scratch buffer and written back one at a time.
    std::vector<int> at;
    int rc = lin_rw_take_operands(r, a, &at);
    rc = rc ? rc : lin_rw_put(r, at[0], at[1]);
    rc = rc ? rc : lin_rw_word(r, EP_LOG);
    rc = rc ? rc : lin_rw_put(r, at[1], at[2]);
    rc = rc ? rc : lin_rw_word(r, EP_LOG);
    rc = rc ? rc : lin_rw_word(r, EP_DIVIDE);
    return rc ? rc : pop_into_one(r, 2);
  }
  if (r.cr > 0 && (word == EP_TRUNC || word == EP_ROUNDDOWN)) {
    const int x = single_var(r, a);
    const NlpVarData *v = r.il->pVars;
    if (x >= 0 && x < v->nCount && (v->pachType[x] == 'I' || v->pachType[x] == 'B')) {
      r.block->nCodeUsed = r.stack->paiOutput[r.top];
      return pop_into_one(r, 2);
    }
    std::vector<int> at;
    NumberTable *t = r.il->pNumbers;
    int rc = lin_rw_take_operands(r, a, &at);
    rc = rc ? rc : lin_add_number(t, 10.0, nullptr);
    const int ten = t->nCount - 1;
    // Writes 10 raised to the floor of the second operand. It is used twice, before the
    // multiplication and before the division, and can be because lin_rw_put leaves the scratch
    // words in place.
    auto scale = [&]() {
      int s = lin_rw_word(r, EP_PUSH_NUM);
      s = s ? s : lin_rw_word(r, ten);
      s = s ? s : lin_rw_put(r, at[1], at[2]);
      s = s ? s : lin_rw_word(r, EP_FLOOR);
      return s ? s : lin_rw_word(r, EP_POWER);
    };
    rc = rc ? rc : lin_rw_put(r, at[0], at[1]);
    rc = rc ? rc : scale();
    rc = rc ? rc : lin_rw_word(r, EP_MULTIPLY);
    rc = rc ? rc : lin_rw_word(r, EP_FLOOR);
    rc = rc ? rc : scale();
    rc = rc ? rc : lin_rw_word(r, EP_DIVIDE);
    return rc ? rc : pop_into_one(r, 2);
  }
  // ATAN2, ROUND and ROUNDUP have no expansion that keeps their value everywhere.
  const int rc = lin_rw_word(r, word);
  return rc ? rc : pop_into_one(r, 2);
}

// Operands of an operator whose count word follows it.
bool counted(int w) {
  switch (w) {
    case EP_USER: case EP_SUM: case EP_AVG: case EP_MIN: case EP_MAX: case EP_NPV:
    case EP_VAND: case EP_VOR: case EP_MULTINV: case EP_MLTNMINV: return true;
    default: return false;
  }
}

// Handles one instruction. The stack depth is checked per case, so an operator with too few
// operands yields kBad and does not read below entry 0.
int step(LinRewrite &r) {
  const int w = r.code[r.p];
  switch (w) {
    case EP_NO_OP: return 0;
    case EP_PI:
    case EP_FALSE:
    case EP_TRUE: {
      const int rc = push(r, r.p, 0);
      return rc ? rc : lin_rw_word(r, w);
    }
    case EP_PUSH_NUM:
    case EP_PUSH_SPAR: {
      if (r.p + 1 >= r.to) return kBad;
      int rc = push(r, r.p, 0);
      return rc ? rc : copy_instruction(r);
    }
    case EP_PUSH_VAR:
      // The operand word must exist before r.p moves onto it; r.p - 1 keeps the entry's input
      // position at the operator.
      if (r.p + 1 >= r.to) return kBad;
      ++r.p;
      return push_variable(r, r.p - 1, r.code[r.p]);
    case EP_PUSH_STR:
      if (r.p + 1 >= r.to) return kBad;
      ++r.p;
      return push_string(r, r.p - 1, r.code[r.p]);
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR: return vector_push(r, w);
    case EP_PLUS:
    case EP_MINUS: return plus_minus(r, w);
    case EP_MULTIPLY: return multiply(r);
    case EP_DIVIDE: return divide(r);
    case EP_NEGATE:
      if (r.top < 0) return kBad;
      // One operand is replaced by one result whose words extend the same span, so neither form
      // changes the stack.
      if (r.cr > 0 && r.ref != 0) {
        int rc = lin_rw_word(r, EP_PUSH_NUM);
        rc = rc ? rc : lin_rw_word(r, -7);
        return rc ? rc : lin_rw_word(r, EP_MULTIPLY);
      }
      return lin_rw_word(r, w);
    case EP_NOT:
      if (r.top < 0) return kBad;
      if (r.cr > 0 && r.p + 1 < r.to && r.code[r.p + 1] == EP_NOT) {
        ++r.p;
        return 0;
      }
      return lin_rw_word(r, w);
    case EP_EQUAL:
    case EP_NOT_EQUAL:
    case EP_LTOREQ:
    case EP_GTOREQ:
    case EP_LTHAN:
    case EP_GTHAN: {
      int out = w;
      // Looking one word ahead lets a comparison and the EP_NOT after it become a single
      // comparison. The extra step of r.p keeps the loop from reading that EP_NOT again.
      if (r.cr > 0 && r.p + 1 < r.to && r.code[r.p + 1] == EP_NOT) {
        out = complement(w);
        ++r.p;
      }
      if (r.top < 1) return kBad;
      const int rc = lin_rw_word(r, out);
      return rc ? rc : pop_into_one(r, 2);
    }
    case EP_LOG:
    case EP_LN: {
      bool done = false;
      const int rc = logarithm(r, w, &done);
      if (rc || done) return rc;
      if (r.top < 0) return kBad;
      return lin_rw_word(r, w);
    }
    case EP_LOGB:
    case EP_TRUNC:
    case EP_ROUND:
    case EP_ROUNDUP:
    case EP_ROUNDDOWN:
    case EP_ATAN2: return two_argument(r, w);
    case EP_VMULT:
    case EP_SUMPROD:
    case EP_SUMIF:
    case EP_VLOOKUP: return lin_rw_expand_vector_op(r, w);
    case EP_LSQ:
      // lin_expand_lsq replaces the top entry's words from the same start and moves r.p itself, so
      // the entry remains valid without a merge.
      if (r.top < 0) return kBad;
      return lin_expand_lsq(r.model, r.block, r.stack, r.top, r.code, &r.p, r.to);
    case EP_USRCOD: return copy_instruction(r);
    case EP_POSATE:
      if (r.top < 0) return kBad;
      return lin_rw_word(r, w);
    default: break;
  }
  if (counted(w)) {
    if (r.p + 1 >= r.to) return kBad;
    // The count is read first because copy_instruction moves r.p to the end of the instruction.
    const int n = r.code[r.p + 1];
    const int rc = copy_instruction(r);
    return rc ? rc : pop_into_one(r, n);
  }
  // A negative count marks a word that cannot be handled as a plain operator here.
  const int pops = inl_operator_pops(w);
  if (pops < 0) return kBad;
  const int rc = lin_rw_word(r, w);
  if (rc) return rc;
  // A one-operand operator leaves its operand's class.
  return pops == 1 ? (r.top < 0 ? kBad : 0) : pop_into_one(r, pops);
}

}  // namespace

int lin_rw_word(LinRewrite &r, int word) { return lin_emit_word(r.block, word); }

// The push refers to the last table entry, so no other number may be added between the two steps.
int lin_rw_number(LinRewrite &r, double value) {
  NumberTable *t = r.il->pNumbers;
  if (lin_add_number(t, value, nullptr)) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = lin_rw_word(r, EP_PUSH_NUM);
  return rc ? rc : lin_rw_word(r, t->nCount - 1);
}

// Spans adjoin without gaps, so the next entry's start is this one's end. The top entry has no
// successor and ends at nCodeUsed.
int lin_rw_span_end(const LinRewrite &r, int k) {
  return k == r.top ? r.block->nCodeUsed : r.stack->paiOutput[k + 1];
}

// For entries starting at 40, 42 and 47 with nCodeUsed = 50, the offsets are 0, 2, 7 and 10, and
// operand i is [offsets[i], offsets[i + 1]). The stack entries are not popped, so the caller must
// merge them after writing the replacement. The next call overwrites the scratch words.
int lin_rw_take_operands(LinRewrite &r, int first, std::vector<int> *offsets) {
  const int start = r.stack->paiOutput[first], n = r.block->nCodeUsed - start;
  if (lin_buffer_reserve(r.scratch, static_cast<long long>(n) + 2)) return KXERR_NOT_ENOUGH_MEMORY;
  std::memcpy(r.scratch->paiWords, r.block->paiCode + start, sizeof(int) * static_cast<size_t>(n));
  r.scratch->nUsed = n;
  offsets->clear();
  for (int k = first; k <= r.top; ++k) offsets->push_back(r.stack->paiOutput[k] - start);
  offsets->push_back(n);
  r.block->nCodeUsed = start;
  return 0;
}

int lin_rw_put(LinRewrite &r, int a, int b) {
  for (int k = a; k < b; ++k)
    if (lin_rw_word(r, r.scratch->paiWords[k])) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int lin_rewrite_function(KXmodel model, int index, int set, const int *code, int from, int to,
                         LinOperandStack *stack, LinWordBuffer *scratch, int) {
  if (!model || !model->pInstructList || !stack || !scratch) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  LinRewrite r{};
  r.model = model;
  r.il = il;
  r.block = set == 0 ? il->pObjectives : il->pRows;
  r.set = set;
  r.stack = stack;
  r.scratch = scratch;
  r.code = code;
  r.from = from;
  r.to = to;
  r.top = -1;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_NLP_CONVEXRELAX, &r.cr);
  rc = rc ? rc : KXgetModelIntParameter(model, KX_IPARAM_NLP_CR_ALG_REFORM, &r.ref);
  if (rc) return rc;
  // Without global solver options, the tolerance is 1e-10 and the wider fixing test in
  // push_variable is off.
  r.flttol = model->pGopOptions ? model->pGopOptions->dFltTol : 1e-10;
  r.subout = model->pGopOptions ? model->pGopOptions->nSuboutMode : 0;
  CodeBlock *b = r.block;
  // The function starts at the block's current end, so functions are stored one behind another in
  // the order of the calls.
  b->paiBegin[index] = b->nCodeUsed;
  for (r.p = from; r.p < to; ++r.p) {
    if (unknown_word(code[r.p])) {
      b->paiEnd[index] = b->nCodeUsed;
      return kBad;
    }
    rc = step(r);
    // A syntax error still closes the function's range, with the words written up to the faulty
    // instruction. Other errors return at once.
    if (rc == kBad) {
      b->paiEnd[index] = b->nCodeUsed;
      return kBad;
    }
    if (rc) return rc;
  }
  b->paiEnd[index] = b->nCodeUsed;
  return 0;
}
