// Decomposition rules of the quotient, the power and the two operators that multiply
// many operands: exact forms for a quotient of two expressions linear in one variable
// and for the exponents 1 and 2, product rows for multi-operand products.
#include <algorithm>
#include <cmath>

#include "global/interval/interval.h"
#include "global/relax/relax.h"
#include "global/reldiff.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/quadmode.h"

namespace {

// Rewrites operators inside a block of postfix code so that constant, linear or quadratic pieces
// stay in place and the rest moves to new columns tied by equality rows in pRows. Each rule gets
// the position pos of its operator and the stack entry of its first operand: start holds an
// operand's first word, which runs to the start of the next operand or to pos, and tag holds its
// degree. Operands are reduced first, then the result is written over the same words and the
// leftover is blanked, so the positions on the stack stay usable. The new degree goes into the tag
// of the first entry.
constexpr double kMachineWidth = 2.220446049250313e-15;

// The one column pushed in [s, e) when it pushes exactly one (other pushes of the same
// column allowed when sameOnly is set); -1 otherwise, -2 for a second column.
int pushed_column(const CodeBlock *b, int s, int e, int want) {
  int x = -1, count = 0;
  for (int p = s; p < e;) {
    if (b->paiCode[p] == EP_PUSH_VAR) {
      const int v = b->paiCode[p + 1];
      if (want >= 0 && v != want) return -2;
      if (x >= 0 && v != x) return -2;
      x = v;
      ++count;
    }
    // Steps by whole instructions, so an index word is not mistaken for an opcode. The clamp to
    // between 1 and e - p makes the loop advance every time and stop exactly at e.
    p += std::max(1, std::min(lin_instruction_length(b->paiCode, p), e - p));
  }
  // Without a wanted column, x + x is refused because it pushes twice. With one, x may recur, and
  // a span that pushes no column at all gives -1 rather than -2.
  if (want < 0 && count != 1) return -2;
  return x;
}

// Runs the words [s, e) as a program of their own, with padStart as the point of evaluation. A
// failed run comes back as NAN, so callers detect it with isfinite instead of a return code.
double span_value(KXmodel m, int set, int s, int e) {
  const NlpVarData *v = m->pInstructList->pVars;
  double val = 0.0;
  if (KXexecuteInstruct(m, 1, set, -1, 0, s, e, v->padStart, nullptr, nullptr, &val, nullptr,
                        nullptr, nullptr) != 0)
    return NAN;
  return val;
}

// Fallback for two operands of any degree: each is reduced to a number or a single variable, then
// the operator over them goes to lin_atomize_result. With divide set and a numeric right operand
// it stops early and leaves the left operand and the operator as they are.
int general_binary(KXmodel m, CodeBlock *b, int set, int pos, ExprStack *st, int L, bool divide) {
  const int s = st->start[L], t = st->start[L + 1];
  int deg = st->tag[L + 1], isConst = 0, idx = 0;
  if (int rc = lin_atomize_span(m, b, set, &deg, t, pos, &isConst, &idx)) return rc;
  st->tag[L + 1] = deg;
  if (divide && isConst) return 0;  // a division by a number keeps L's degree
  deg = st->tag[L];
  if (int rc = lin_atomize_span(m, b, set, &deg, s, t, &isConst, &idx)) return rc;
  st->tag[L] = deg;
  (void)s;
  return lin_atomize_result(m, b, set, pos, st, L);
}

}  // namespace

// Uses (a*x + L0) / (bb*x + R0) = r + c / (bb*x + R0), with r = a / bb and c = L0 - R0*r, so that
// x occurs only once. For (2x + 3) / (4x + 5), r = 0.5 and c = 3 - 5*0.5 = 0.5; at x = 0 both
// sides give 0.6. Operands that do not qualify go to general_binary.
int lin_factor_divide(KXmodel m, CodeBlock *b, int set, int pos, ExprStack *st, int L) {
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  const int s = st->start[L], t = st->start[L + 1];
  if (st->tag[L] == 1 && st->tag[L + 1] == 1) {
    const int x = pushed_column(b, s, t, -1);
    const int xr = x >= 0 ? pushed_column(b, t, pos, x) : -2;
    const GopOptions *g = m->pGopOptions;
    const double flt = g ? g->dFltTol : 1e-10;
    // An xr of -1, a denominator without any column, is let through and ends in the zero-slope
    // case below. A column whose bounds practically coincide is left to the general rule.
    if (x >= 0 && xr != -2 &&
        gop_reldiff(2, vars->padUpper[x], vars->padLower[x], flt) >= kMachineWidth) {
      // The start value of x is borrowed as the evaluation point. Both spans are linear in x, so
      // the values at 0 and 1 give intercept and slope. The old value must be back before any
      // return, because padStart also supplies the starts of the new columns.
      const double keep = vars->padStart[x];
      vars->padStart[x] = 0.0;
      const double L0 = span_value(m, set, s, t), R0 = span_value(m, set, t, pos);
      vars->padStart[x] = 1.0;
      const double L1 = span_value(m, set, s, t), R1 = span_value(m, set, t, pos);
      vars->padStart[x] = keep;
      const double a = L1 - L0, bb = R1 - R0;
      if (std::isfinite(L0) && std::isfinite(R0) && std::isfinite(L1) && std::isfinite(R1)) {
        // The denominator does not vary with x, so only its words become the number R0. The
        // division stays in the code, and the quotient is still linear.
        if (std::fabs(bb) < 2.220446049250313e-16) {
          int k = -1;
          if (lin_add_number(il->pNumbers, R0, &k)) return KXERR_NOT_ENOUGH_MEMORY;
          lin_replace_span(b, t, pos, EP_PUSH_NUM, k);
          st->tag[L] = 1;
          return 0;
        }
        const double r = a / bb, c = L0 - R0 * r;
        int kr = -1;
        if (lin_add_number(il->pNumbers, r, &kr)) return KXERR_NOT_ENOUGH_MEMORY;
        // The operands are proportional and x cancels: (2x + 4) / (x + 2) has r = 2 and c = 4 -
        // 2*2 = 0, so the whole quotient becomes the number 2.
        if (c == 0.0) {
          lin_replace_span(b, s, pos + 1, EP_PUSH_NUM, kr);
          st->tag[L] = 0;
          return 0;
        }
        CodeBlock *rows = il->pRows;
        int y = -1, z = -1, k0 = -1, kb = -1, kc = -1;
        if (lin_add_number(il->pNumbers, R0, &k0) || lin_add_number(il->pNumbers, bb, &kb) ||
            lin_add_number(il->pNumbers, c, &kc))
          return KXERR_NOT_ENOUGH_MEMORY;
        // Column y stands for the denominator through the linear row R0 + bb*x - y = 0. This keeps
        // the nonlinear row that follows down to c / y - z = 0.
        if (lin_add_variable(vars, -1e30, 1e30, 'C', &y)) return KXERR_NOT_ENOUGH_MEMORY;
        vars->padStart[y] = R0 + bb * vars->padStart[x];
        int rc = lin_emit(rows, EP_PUSH_NUM, k0);
        rc = rc ? rc : lin_emit(rows, EP_PUSH_NUM, kb);
        rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, x);
        rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
        rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
        rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, y);
        rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
        rc = rc ? rc : lin_add_function(rows, 'E');
        if (rc) return rc;
        if (rows->panNonlinear) rows->panNonlinear[rows->nFuncs - 1] = 0;
        if (lin_add_variable(vars, -1e30, 1e30, 'C', &z)) return KXERR_NOT_ENOUGH_MEMORY;
        // Starts z where its own row holds; a y that starts at 0 would divide by zero, so z then
        // starts at 0.
        vars->padStart[z] = vars->padStart[y] != 0.0 ? c / vars->padStart[y] : 0.0;
        rc = lin_emit(rows, EP_PUSH_NUM, kc);
        rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, y);
        rc = rc ? rc : lin_emit(rows, EP_DIVIDE, 0);
        rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, z);
        rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
        rc = rc ? rc : lin_add_function(rows, 'E');
        if (rc) return rc;
        if (rows->panNonlinear) rows->panNonlinear[rows->nFuncs - 1] = 1;
        // r + z over the words of the quotient.
        b->paiCode[s] = EP_PUSH_NUM;
        b->paiCode[s + 1] = kr;
        b->paiCode[s + 2] = EP_PUSH_VAR;
        b->paiCode[s + 3] = z;
        b->paiCode[s + 4] = EP_PLUS;
        // Five words fit, since each operand pushes x and so has at least two words, and the
        // divide adds one.
        lin_blank_code_range(b, s + 5, pos + 1);
        st->tag[L] = 1;
        return 0;
      }
    }
  }
  return general_binary(m, b, set, pos, st, L, true);
}

// The exponent is reduced first because its value picks the rule. A variable exponent, or a number
// other than 1 and 2, reduces the base as well and passes the whole power to lin_atomize_result.
int lin_factor_power(KXmodel m, CodeBlock *b, int set, int pos, ExprStack *st, int L) {
  InstructionList *il = m->pInstructList;
  const int s = st->start[L], t = st->start[L + 1];
  int deg = st->tag[L + 1], isConst = 0, idx = 0;
  if (int rc = lin_atomize_span(m, b, set, &deg, t, pos, &isConst, &idx)) return rc;
  st->tag[L + 1] = deg;
  if (!isConst) {
    deg = st->tag[L];
    if (int rc = lin_atomize_span(m, b, set, &deg, s, t, &isConst, &idx)) return rc;
    st->tag[L] = deg;
    return lin_atomize_result(m, b, set, pos, st, L);
  }
  const double v = lin_constant_value(il->pNumbers, il->padConstants, idx);
  if (v == 1.0) {
    lin_blank_code_range(b, t, pos + 1);
    return 0;
  }
  if (v == 2.0 && st->tag[L] == 1) {
    // A linear base keeps its words, and the square takes the place of the exponent's first word:
    // (x + 1)^2 becomes x 1 + followed by EP_SQR, of degree 2.
    b->paiCode[t] = EP_SQR;
    lin_blank_code_range(b, t + 1, pos + 1);
    st->tag[L] = 2;
    return 0;
  }
  if (v == 2.0) {
    deg = st->tag[L];
    int k = 0;
    if (int rc = lin_atomize_span(m, b, set, &deg, s, t, &isConst, &k)) return rc;
    if (!isConst) {
      // The base is a single variable push now: its square follows it.
      b->paiCode[s + 2] = EP_SQR;
      lin_blank_code_range(b, s + 3, pos + 1);
      st->tag[L] = 2;
      return 0;
    }
    const double c = lin_constant_value(il->pNumbers, il->padConstants, k);
    int kk = -1;
    // The base turned out to be a number, so the power folds: a base of 3 leaves the number 9 with
    // degree 0.
    if (lin_add_number(il->pNumbers, c * c, &kk)) return KXERR_NOT_ENOUGH_MEMORY;
    lin_replace_span(b, s, pos + 1, EP_PUSH_NUM, kk);
    st->tag[L] = 0;
    return 0;
  }
  deg = st->tag[L];
  if (int rc = lin_atomize_span(m, b, set, &deg, s, t, &isConst, &idx)) return rc;
  st->tag[L] = deg;
  return lin_atomize_result(m, b, set, pos, st, L);
}

// Adds a column *w in [lo, hi] and the row a * bcol - w = 0. The column must exist before the row
// is emitted, since the row pushes its index.
int lin_add_product_row(KXmodel m, int a, int bcol, double lo, double hi, int *w) {
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  CodeBlock *rows = il->pRows;
  if (lin_add_variable(vars, lo, hi, 'C', w)) return KXERR_NOT_ENOUGH_MEMORY;
  // With two finite bounds the start is their midpoint, so [0, 12] gives 6 whatever a and bcol
  // start at. Otherwise it is the product of their starts.
  vars->padStart[*w] = lo > -1e30 && hi < 1e30 ? 0.5 * (lo + hi)
                                               : vars->padStart[a] * vars->padStart[bcol];
  int rc = lin_emit(rows, EP_PUSH_VAR, a);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, bcol);
  rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, *w);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'E');
  if (rc) return rc;
  if (rows->panNonlinear) rows->panNonlinear[rows->nFuncs - 1] = 2;
  return 0;
}

namespace {

// The bounds of w come from the bounds of both factors: [-1, 2] times [3, 5] gives [-5, 10]. The
// factors count as independent, so x * x on [-1, 2] gets [-2, 4], which is wider than needed but
// still encloses it.
int interval_product_row(KXmodel m, int a, int bcol, int *w) {
  const NlpVarData *v = m->pInstructList->pVars;
  double lo = 0.0, hi = 0.0;
  ia_mul(v->padLower[a], v->padUpper[a], v->padLower[bcol], v->padUpper[bcol], &lo, &hi);
  return lin_add_product_row(m, a, bcol, lo, hi, w);
}

// Operand replacement of the n operands from entry j on; P the product of the numbers,
// vars the variables in operand order.
int replace_operands(KXmodel m, CodeBlock *b, int set, int n, int pos, ExprStack *st, int j,
                     double *P, std::vector<int> *vars) {
  const InstructionList *il = m->pInstructList;
  *P = 1.0;
  for (int k = 0; k < n; ++k) {
    const int s = st->start[j + k];
    const int e = k + 1 < n ? st->start[j + k + 1] : pos;
    int deg = st->tag[j + k], isConst = 0, idx = 0;
    if (int rc = lin_atomize_span(m, b, set, &deg, s, e, &isConst, &idx)) return rc;
    st->tag[j + k] = deg;
    if (isConst) {
      *P *= lin_constant_value(il->pNumbers, il->padConstants, idx);
    } else {
      vars->push_back(idx);
    }
  }
  return 0;
}

}  // namespace

// Gathers the numbers into P and rebuilds the product from the number of variables left. The words
// are collected in out first, because the operands' own words are about to be overwritten. A
// variable that occurs twice stays two separate factors.
int lin_factor_vmult(KXmodel m, CodeBlock *b, int set, int n, int pos, ExprStack *st, int j) {
  InstructionList *il = m->pInstructList;
  double P = 1.0;
  std::vector<int> vars;
  if (int rc = replace_operands(m, b, set, n, pos, st, j, &P, &vars)) return rc;
  const int s = st->start[j];
  std::vector<int> out;
  auto num = [&](double v) -> int {
    int k = -1;
    if (lin_add_number(il->pNumbers, v, &k)) return KXERR_NOT_ENOUGH_MEMORY;
    out.push_back(EP_PUSH_NUM);
    out.push_back(k);
    return 0;
  };
  auto var = [&](int x) {
    out.push_back(EP_PUSH_VAR);
    out.push_back(x);
  };
  int degree = 0;
  const size_t mcount = vars.size();
  if (mcount == 0) {
    if (int rc = num(P)) return rc;
  } else if (mcount == 1) {
    if (P != 1.0) {
      if (int rc = num(P)) return rc;
    }
    var(vars[0]);
    if (P != 1.0) out.push_back(EP_MULTIPLY);
    degree = 1;
  } else if (mcount == 2) {
    if (P == 1.0) {
      var(vars[0]);
      var(vars[1]);
      out.push_back(EP_MULTIPLY);
      degree = 2;
    } else if (pos - s < 7) {
      // The direct form P*x*y needs eight words. With fewer than seven operand words, such as
      // three two-word pushes, x*y moves to a row and P*w takes only five, of degree 1.
      int w = -1;
      if (int rc = interval_product_row(m, vars[0], vars[1], &w)) return rc;
      if (int rc = num(P)) return rc;
      var(w);
      out.push_back(EP_MULTIPLY);
      degree = 1;
    } else {
      if (int rc = num(P)) return rc;
      var(vars[0]);
      out.push_back(EP_MULTIPLY);
      var(vars[1]);
      out.push_back(EP_MULTIPLY);
      degree = 2;
    }
  } else {
    // Three or more variables are chained pairwise: x*y*z gives w1 = x*y and w2 = w1*z, so m
    // variables add m - 1 rows. Each row takes its bounds from the column made just before it.
    int c = vars[0];
    for (size_t k = 1; k < mcount; ++k) {
      int w = -1;
      if (int rc = interval_product_row(m, c, vars[k], &w)) return rc;
      c = w;
    }
    if (P != 1.0) {
      if (int rc = num(P)) return rc;
    }
    var(c);
    if (P != 1.0) out.push_back(EP_MULTIPLY);
    degree = 1;
  }
  // The span holds at least two words per operand and the operator with its count.
  if (static_cast<int>(out.size()) > pos + 2 - s) return KXERR_INTERNAL_ERROR;
  for (size_t k = 0; k < out.size(); ++k) b->paiCode[s + static_cast<int>(k)] = out[k];
  lin_blank_code_range(b, s + static_cast<int>(out.size()), pos + 2);
  st->tag[j] = degree;
  return 0;
}

int lin_factor_sumprod(KXmodel m, CodeBlock *b, int set, int a, int pos, ExprStack *st, int j) {
  // Each operand becomes a number or a variable; the operator stays.  The sum is of
  // degree 2 when some product pairs two variable operands, else 1.
  const int n = a * b->paiCode[pos + 2];
  // With a = 2 and groups = 3 the entries are x1 x2 x3 y1 y2 y3, so product t = 1 pairs entries 1
  // and 4, which is v * groups + t for v = 0 and 1.
  const int groups = b->paiCode[pos + 2];
  std::vector<char> isVar(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    const int s = st->start[j + k];
    const int e = k + 1 < n ? st->start[j + k + 1] : pos;
    int deg = st->tag[j + k], isConst = 0, idx = 0;
    if (int rc = lin_atomize_span(m, b, set, &deg, s, e, &isConst, &idx)) return rc;
    isVar[k] = !isConst;
  }
  // Operands come vector by vector (a vectors of length groups): product t multiplies
  // the t-th element of every vector.
  bool quadratic = false;
  for (int t = 0; t < groups && !quadratic; ++t) {
    int vars = 0;
    for (int v = 0; v < a; ++v) vars += isVar[v * groups + t];
    quadratic = vars >= 2;
  }
  st->tag[j] = quadratic ? 2 : 1;
  return 0;
}
