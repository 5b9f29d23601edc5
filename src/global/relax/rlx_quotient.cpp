// Relaxation of the quotient w = x/y through x = w·y: bounds of x by w's bounds, a
// disjunction that keeps a divisor crossing zero away from it, twelve candidate
// fraction bounds, two mean cuts, and the envelope of n/y for a numerator of one value
// or a tangent of a convex bound of x/y.  Zero numerators, divisors around zero, fixed
// divisors and equal operands are settled first; at the decomposition level a
// linear-fractional quotient of one column becomes k + r/y.
#include <cmath>

#include "env/options/lp_options.h"
#include "global/reldiff.h"
#include "global/relax/rlx_quotient.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "nlp/reform/il_helpers.h"

namespace {

constexpr double kEps0 = 1.0 / 1e30;

// The column of the only EP_PUSH_VAR of the span, else -1.
int only_column(const int *code, int b, int e) {
  int col = -1, seen = 0;
  for (int p = b; p < e; ++p) {
    if (code[p] == EP_PUSH_VAR) {
      ++seen;
      col = code[++p];
    } else if (lin_has_operand_word(code[p])) {
      p += lin_has_two_operand_words(code[p]) ? 2 : 1;
    }
  }
  return seen == 1 ? col : -1;
}

bool single_push(const int *code, int b, int e, int word) {
  if (e - b < 2 || code[b] != word) return false;
  for (int p = b + 2; p < e; ++p)
    if (code[p] != EP_NO_OP) return false;
  return true;
}

// The span's value with column u's point at t.
int value_at(KXmodel m, int set, int b, int e, int u, double t, double *v) {
  NlpVarData *vars = m->pInstructList->pVars;
  const double kept = vars->padStart[u];
  vars->padStart[u] = t;
  double lo = 0.0, hi = 0.0;
  const int rc = rlx_eval_span(m, set, b, e, v, &lo, &hi);
  vars->padStart[u] = kept;
  return rc;
}

// The span becomes EP_PUSH_NUM index (or EP_PUSH_VAR col) and blanks.
void rewrite_span(CodeBlock *blk, int b, int e, int word, int operand) {
  blk->paiCode[b] = word;
  blk->paiCode[b + 1] = operand;
  rlx_blank(blk, b + 2, e);
}

// The column standing for a span: found by the search or new with its defining row.
int span_column(RlxApp &a, int b, int e, double value, double *lo, double *hi, int *col) {
  InstructionList *il = a.m->pInstructList;
  CodeBlock *blk = rlx_app_block(a);
  double fl = *lo, fh = *hi;
  int rc = rlx2_find_aux_row(a.m, blk, il->pRows, il->pVars, b, e, -1, col, &fl, &fh, nullptr);
  if (rc) return rc;
  if (*col >= 0) {
    *lo = fl;
    *hi = fh;
    return 0;
  }
  lin_clamp_infinity(lo);
  lin_clamp_infinity(hi);
  if ((rc = rlx_new_col(a.m, *lo, *hi, 'C', value, col))) return rc;
  rc = lin_copy_instructions(blk, il->pRows, b, e);
  return rc ? rc : RlxRow(a.m).var(*col).op(EP_MINUS).close('E');
}

}  // namespace

int rlx2_divide(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  const RlxTols t = rlx_tols(m);
  int nb = 0, ne = 0, db = 0, de = 0;
  rlx_app_span(a, 0, &nb, &ne);
  rlx_app_span(a, 1, &db, &de);
  CodeBlock *blk = rlx_app_block(a);
  int refs = 2;
  // 1. The same single column on both sides (decomposition level only).
  int u = -1;
  bool S = false;
  if (mode == 1) {
    u = only_column(blk->paiCode, nb, ne);
    S = u >= 0 && u == only_column(blk->paiCode, db, de);
  }
  double nv = 0, nl = 0, nu = 0, dv = 0, dl = 0, du = 0;
  int rc = rlx_eval_span(m, set, nb, ne, &nv, &nl, &nu);
  rc = rc ? rc : rlx_eval_span(m, set, db, de, &dv, &dl, &du);
  if (rc) return rlx_app_fail(a, rc, refs);
  if (nl == 0 && nu == 0) {
    rlx_app_number(a, -8);
    return 0;
  }
  if (dl > -kEps0 && du < kEps0) {
    if (nl >= 0) {
      rlx_app_number(a, -3);
      return 0;
    }
    if (nu <= 0) return rlx_app_value(a, -1e30);
    if ((rc = rlx_new_col(m, -1e30, 1e30, 'C', 0.0, &a.w))) return rlx_app_fail(a, rc, refs);
    rlx_app_finish(a);
    return 0;
  }
  // 5. The divisor.
  const bool dFixed = gop_reldiff(2, du, dl, t.flt) < t.box;
  int y = -1, dIdx = 0;
  double d = 0.0, d0 = 0.0, d1 = 1.0;
  if (dFixed) {
    refs = 1;
    d = dv >= dl && dv <= du ? dv : 0.5 * (dl + du);
    if (de - db > 2 || (de - db == 2 && blk->paiCode[db] != EP_PUSH_NUM)) {
      if ((rc = rlx_number(m, d, &dIdx))) return rlx_app_fail(a, rc, refs);
      rewrite_span(blk, db, de, EP_PUSH_NUM, dIdx);
    }
  } else if (single_push(blk->paiCode, db, de, EP_PUSH_VAR)) {
    y = blk->paiCode[db + 1];
    dl = vars->padLower[y];
    du = vars->padUpper[y];
  } else {
    if ((rc = span_column(a, db, de, dv, &dl, &du, &y))) return rlx_app_fail(a, rc, refs);
    blk = rlx_app_block(a);
    if (S) {
      double v1 = 0.0;
      rc = value_at(m, set, db, de, u, 0.0, &d0);
      rc = rc ? rc : value_at(m, set, db, de, u, 1.0, &v1);
      if (rc) return rlx_app_fail(a, rc, refs);
      d1 = v1 - d0;
    }
    rewrite_span(blk, db, de, EP_PUSH_VAR, y);
  }
  // 6. The numerator.
  const bool nFixed = gop_reldiff(2, nu, nl, t.flt) < t.flt;
  int x = -1, xIdx = kRlxNoNumber;
  double n = 0.0, k = 0.0, r = 0.0;
  bool linFrac = false;
  if (nFixed) {
    n = nv >= nl && nv <= nu ? nv : 0.5 * (nl + nu);
    if (ne - nb == 2 && blk->paiCode[nb] == EP_PUSH_NUM) {
      xIdx = blk->paiCode[nb + 1];
    } else {
      if ((rc = rlx_number(m, n, &xIdx))) return rlx_app_fail(a, rc, refs);
      if (ne - nb > 1) rewrite_span(blk, nb, ne, EP_PUSH_NUM, xIdx);
    }
  } else if (!S && single_push(blk->paiCode, nb, ne, EP_PUSH_VAR)) {
    x = blk->paiCode[nb + 1];
    nl = vars->padLower[x];
    nu = vars->padUpper[x];
  } else if (S && !dFixed) {
    double p0 = 0.0, p1 = 1.0;
    if (!single_push(blk->paiCode, nb, ne, EP_PUSH_VAR)) {
      double v1 = 0.0;
      rc = value_at(m, set, nb, ne, u, 0.0, &p0);
      rc = rc ? rc : value_at(m, set, nb, ne, u, 1.0, &v1);
      if (rc) return rlx_app_fail(a, rc, refs);
      p1 = v1 - p0;
    }
    k = p1 / d1;
    r = p0 - d0 * k;
    linFrac = true;
  } else {
    if ((rc = span_column(a, nb, ne, nv, &nl, &nu, &x))) return rlx_app_fail(a, rc, refs);
    blk = rlx_app_block(a);
    rewrite_span(blk, nb, ne, EP_PUSH_VAR, x);
  }
  // 7. A fixed divisor leaves a constant or the linear term x/d.
  if (dFixed) {
    if (nFixed) {
      double q = std::fabs(d) < kEps0 ? (d * n >= 0 ? 1e30 : -1e30) : n / d;
      q = std::fmin(1e30, std::fmax(-1e30, q));
      return rlx_app_value(a, q);
    }
    if ((rc = rlx_number(m, d, &dIdx))) return rlx_app_fail(a, rc, refs);
    rewrite_span(rlx_app_block(a), db, de, EP_PUSH_NUM, dIdx);
    rlx_app_keep(a, 1);
    return 0;
  }
  // 8. The divisor column.
  const double tiny = il->padConstants ? il->padConstants[4] : 5e-15;
  if (vars->padStart[y] < tiny) vars->padStart[y] = 0.5 * (vars->padLower[y] + vars->padUpper[y]);
  if (!nFixed && x == y) {
    rlx_app_number(a, -6);
    return 0;
  }
  // 9. Linear-fractional decomposition: w = k + r/y.
  if (linFrac) {
    if (r == 0.0) return rlx_app_value(a, k);
    const double tl = dl <= 0 && 0 <= du ? -1e30 : std::fmin(r / dl, r / du);
    const double th = dl <= 0 && 0 <= du ? 1e30 : std::fmax(r / dl, r / du);
    int tc = -1, ri = 0, ki = 0;
    rc = rlx_new_col(m, tl, th, 'C', r / dv, &tc);
    rc = rc ? rc : rlx_number(m, r, &ri);
    rc = rc ? rc : RlxRow(m).idx(ri).var(y).op(EP_DIVIDE).var(tc).op(EP_MINUS).close('E');
    if (rc) return rlx_app_fail(a, rc, refs);
    vars = il->pVars;
    rc = rlx_new_col(m, vars->padLower[tc] + k, vars->padUpper[tc] + k, 'C',
                     k + vars->padStart[tc], &a.w);
    rc = rc ? rc : rlx_number(m, k, &ki);
    rc = rc ? rc : RlxRow(m).idx(ki).var(tc).op(EP_PLUS).var(a.w).op(EP_MINUS).close('E');
    if (rc) return rlx_app_fail(a, rc, refs);
    rlx_app_finish(a);
    return 0;
  }
  // 10. The result column.
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, refs);
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, refs);
    if (!a.isNumber) {
      if (mode == 1) {
        rc = rlx_app_define(a);
      } else if (rlx_level(mode) != 3) {
        RlxQuotient q{a, x, xIdx, y, nl, nu, dl, du};
        rc = rlx_quotient_rows(q);
      }
      if (rc) return rlx_app_fail(a, rc, refs);
    }
  }
  rlx_app_finish(a);
  return 0;
}
