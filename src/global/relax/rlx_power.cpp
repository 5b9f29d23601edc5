// Relaxation of x^y: trivial powers become constants; a power of one column with a
// fixed exponent gets the envelope of its curvature; a fixed positive base gets the
// convex envelope in the exponent; two columns are restated as exp(y·ln x) through rows
// handed back to the dispatcher; a negative base makes the exponent integer; a base
// range holding 0 under a negative exponent leaves a branching hint.  At the
// decomposition level, chains of multiplied powers of positive bases become the
// exponential of a sum of logarithms.
#include <cmath>
#include <initializer_list>

#include "global/reldiff.h"
#include "global/relax/rlx_power.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Rewrites one power application in place. The entry routine evaluates both operand intervals,
// tries the folds that end in a constant, then turns each operand into a number or a column. If a
// power is still left, its result column is found or made, and mode 1 adds the row that defines it
// while the other modes add cuts around it. The two operand records carry value, interval and
// column from the folding step through the filter to the row builder, so folding has to come
// first.
bool near_value(double l, double u, double v, double flt) {
  return (l == v && u == v) || (l <= v && v <= u && u - l <= 10 * (flt + flt));
}

// Trailing no-ops are accepted because folds blank words in place instead of removing them, so a
// span folded earlier still counts as one push.
bool single_push(const int *code, int b, int e, int word) {
  if (e - b < 2 || code[b] != word) return false;
  for (int p = b + 2; p < e; ++p)
    if (code[p] != EP_NO_OP) return false;
  return true;
}

// The column stays -1 for a fixed or near-zero operand, so it has to be tested before it is used
// as an index.
struct Side {
  int col = -1;
  bool fixed = false, nearZero = false;
  double v = 0.0, lo = 0.0, hi = 0.0;
};

// The operand's own fold: fixed (a number push), a column, near zero (left), or a
// column for its span.
int fold_side(RlxApp &a, int b, int e, bool exponent, double tol, Side &s) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  CodeBlock *blk = rlx_app_block(a);
  const double d = gop_reldiff(2, s.hi, s.lo, t.flt);
  const double eps = m->pInstructList->padConstants ? m->pInstructList->padConstants[4] : 5e-15;
  // The exponent is fixed once its relative width is under tol. The base needs a width at rounding
  // level, unless subout is set and allows it the same tolerance.
  const bool fixed = exponent ? d < tol : (d <= 2.220446049250313e-15 || (t.subout && d < tol));
  int rc = 0;
  if (fixed) {
    s.fixed = true;
    // The start value is kept when it lies in the interval, otherwise the midpoint stands in: a
    // start of 7 on [2, 2.0000001] gives about 2.
    s.v = s.v >= s.lo && s.v <= s.hi ? s.v : 0.5 * (s.lo + s.hi);
    if (!(e - b == 2 && blk->paiCode[b] == EP_PUSH_NUM)) {
      int k = 0;
      if ((rc = rlx_number(m, s.v, &k))) return rc;
      if (e - b >= 2) {
        blk->paiCode[b] = EP_PUSH_NUM;
        blk->paiCode[b + 1] = k;
        rlx_blank(blk, b + 2, e);
      }
    }
    return 0;
  }
  const NlpVarData *v = m->pInstructList->pVars;
  // A bare column takes its own bounds and start in place of the evaluated ones and leaves the
  // code as it is.
  if (single_push(blk->paiCode, b, e, EP_PUSH_VAR) && s.hi > s.lo) {
    s.col = blk->paiCode[b + 1];
    s.lo = v->padLower[s.col];
    s.hi = v->padUpper[s.col];
    s.v = v->padStart[s.col];
    return 0;
  }
  // A range on one side of zero and within eps of it gets no column and no rewrite; no_rows later
  // keeps it away from the cuts.
  if ((s.lo >= 0 && s.hi <= eps) || (s.lo >= -eps && s.hi <= 0)) {
    s.nearZero = true;
    return 0;
  }
  InstructionList *il = m->pInstructList;
  double fl = s.lo, fh = s.hi;
  // An existing row that already defines this sub-expression is reused, so that equal operands
  // share a column.
  if ((rc = rlx2_find_aux_row(m, blk, il->pRows, il->pVars, b, e, -1, &s.col, &fl, &fh,
                              nullptr)))
    return rc;
  if (s.col >= 0) {
    s.lo = fl;
    s.hi = fh;
  } else {
    lin_clamp_infinity(&s.lo);
    lin_clamp_infinity(&s.hi);
    if ((rc = rlx_new_col(m, s.lo, s.hi, 'C', s.v, &s.col))) return rc;
    // The new column is tied to the operand by the row: copied span - column = 0.
    rc = lin_copy_instructions(blk, il->pRows, b, e);
    rc = rc ? rc : RlxRow(m).var(s.col).op(EP_MINUS).close('E');
    if (rc) return rc;
    blk = rlx_app_block(a);
  }
  // The span keeps its length: a two-word push and then no-ops, so that word positions held
  // elsewhere stay valid.
  blk->paiCode[b] = EP_PUSH_VAR;
  blk->paiCode[b + 1] = s.col;
  rlx_blank(blk, b + 2, e);
  return 0;
}

int envelope(RlxApp &a, int x, double l, double u, bool secant, int convex) {
  const int rc = lin_add_envelope_cuts(a.m, a.w, a.set, rlx_tols(a.m).box, x, l, u, a.first,
                                       a.end, secant ? 1 : 0, convex, 1);
  // Code 11 from the cut routine counts as no cut added, not as a failure.
  return rc == 11 ? 0 : rc;
}

// Trims the box to where x^n and its slope stay below 1e29 in size, so that cut coefficients
// remain representable. Once the box is trimmed the secant is dropped: a chord over part of the
// range does not bound a convex function outside that part, while a tangent holds everywhere.
int convex_cuts(RlxApp &a, int x, double n, double l, double u) {
  double lp = l, up = u;
  if (n > 1) {
    // The point where x^n reaches 1e29; for n = 2 it is about 3.2e14.
    const double t = std::pow(1e29, 1.0 / n);
    if (l < t && t < u) up = t;
  } else if (n < 0 && l >= 0) {
    const double t = std::pow(1e29, 1.0 / n);
    if (l < t && t < u) lp = t;
    // The point where the slope reaches 1e29. For n = -1 the value limit is 1e-29 and the slope
    // limit about 3.2e-15, so the slope decides.
    const double t2 = std::pow(-1e29 / n, 1.0 / (n - 1));
    if (lp < t2 && t2 < u) lp = t2;
  } else if (n < 0 && l < 0) {
    // Mirror image for a negative base, where the pole at 0 lies at the upper end and the upper
    // bound is pulled down.
    const double t = -std::pow(1e29, 1.0 / n);
    if (l < t && t < u) up = t;
    const double t2 = -std::pow(-1e29 / n, 1.0 / (n - 1));
    if (l < t2 && t2 < up) up = t2;
  }
  return envelope(a, x, lp, up, lp == l && up == u, 1);
}

int concave_cuts(RlxApp &a, int x, double n, double l, double u, double flt) {
  double lp = l, up = u;
  if (n > 0 && n < 1) {
    // The slope of a root grows without limit towards 0, so the lower end moves up to where it
    // equals 1e29.
    const double t1 = std::pow(1e29 / n, 1.0 / (n - 1));
    if (l < t1 && t1 < u) lp = t1;
    // Far out the curve is almost flat; the upper end stops where the slope has fallen to flt.
    const double t2 = std::pow(flt / n, 1.0 / (n - 1));
    if (lp < t2 && t2 < u) up = t2;
  } else if (n > 1) {
    const double t = -std::pow(1e29, 1.0 / n);
    if (l < t && t < u) lp = t;
  } else if (n < -1) {
    const double t = -std::pow(1e29, 1.0 / n);
    if (l < t && t < u) up = t;
    // For n = -3 the value limit is about -2.2e-10 and the slope limit about -7.4e-8; the one
    // farther from 0 becomes the upper end.
    const double t2 = -std::pow(-1e29 / n, 1.0 / (n - 1));
    if (l < t2 && t2 < up) up = t2;
  }
  return envelope(a, x, lp, up, lp == l && up == u, 0);
}

void move_inside(NlpVarData *v, int c) {
  if (v->padStart[c] < v->padLower[c] || v->padStart[c] > v->padUpper[c])
    v->padStart[c] = 0.5 * (v->padLower[c] + v->padUpper[c]);
}

// A negative base: the exponent column becomes integer, or is fixed at its only
// integer, or the base is asked to be non-negative when no integer is left.
int integer_exponent(RlxApp &a, const Side &base, int y) {
  KXmodel m = a.m;
  NlpVarData *v = m->pInstructList->pVars;
  const double le = v->padLower[y], ue = v->padUpper[y];
  // trunc rounds towards zero, so each result may lie outside the range and is tested before use.
  const double i1 = std::trunc(le), i2 = std::trunc(ue);
  if (ue - le >= 1) {
    // Rounds inwards: [-1.3, 3.7] becomes [-1, 3] and [1.3, 3.7] becomes [2, 3]. A width of at
    // least 1 guarantees that an integer remains.
    const double nl = le <= i1 && i1 <= ue ? i1 : i1 + 1;
    const double nu = nl <= i2 && i2 <= ue ? i2 : i2 - 1;
    v->padLower[y] = nl;
    v->padUpper[y] = nu;
    move_inside(v, y);
    // The integer count rises only when the type really changes, so a column relaxed twice is
    // counted once.
    if (!lin_is_integer_type(v->pachType[y])) {
      v->pachType[y] = 'I';
      ++v->nIntCount;
    }
    return 0;
  }
  double fix = 0.0;
  bool setBounds = true;
  // A range narrower than 1 holds at most one integer: [1.8, 2.4] gives 2 through the second test.
  if (le <= i1 && i1 <= ue) fix = i1;
  else if (le <= i2 && i2 <= ue) fix = i2;
  else if (ue == le) fix = i1, setBounds = false;
  else {
    RlxRow r(m);
    if (base.col >= 0) r.var(base.col);
    else r.num(base.v);
    const int rc = r.close('G');
    if (!rc && base.col >= 0) {
      v = m->pInstructList->pVars;
      v->padLower[base.col] = 0.0;
      move_inside(v, base.col);
    }
    return rc;
  }
  const int rc = RlxRow(m).var(y).num(fix).op(EP_MINUS).close('E');
  if (!rc && setBounds) {
    v = m->pInstructList->pVars;
    v->padLower[y] = v->padUpper[y] = v->padStart[y] = fix;
  }
  return rc;
}

int power_rows(RlxApp &a, const Side &B, const Side &E) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  const double eps = m->pInstructList->padConstants ? m->pInstructList->padConstants[4] : 5e-15;
  int rc = 0;
  if (E.fixed && B.col >= 0) {
    const double n = E.v;
    double l = B.lo;
    const double u = B.hi;
    const bool frac = n != std::floor(n);
    const bool even = !frac && std::fabs(n) / 2 == std::floor(std::fabs(n) / 2);
    if (frac) {
      // A fractional power needs a base of at least 0; over a wholly negative range this row
      // contradicts the bounds and rules the box out.
      if (u < 0) return RlxRow(m).var(B.col).close('G');
      if (l < 0) l = 0;
      return n > 0 && n < 1 ? concave_cuts(a, B.col, n, l, u, t.flt)
                            : convex_cuts(a, B.col, n, l, u);
    }
    // An even power is convex on both sides of 0, and for a negative exponent no_rows has already
    // turned away ranges that contain the pole.
    if (even) return convex_cuts(a, B.col, n, l, u);
    if (u <= 0) return concave_cuts(a, B.col, n, l, u, t.flt);
    if (l >= 0) return convex_cuts(a, B.col, n, l, u);
    // An odd power is concave below 0 and convex above, so a range across 0 passes 0.0 as the
    // point where the curvature changes.
    rc = lin_add_univariate_cuts(m, a.w, a.set, B.col, l, u, 0.0, a.first, a.end, 1, 0);
    return rc == 11 ? 0 : rc;
  }
  if (B.fixed && E.col >= 0) {
    if (B.lo > 0) {
      const double tt = std::log(1e29) / std::log(B.v);
      // With base 10 and exponents in [0, 50] the range ends at 29, and the secant is dropped with
      // it.
      const double up = E.lo < tt && tt < E.hi ? tt : E.hi;
      return envelope(a, E.col, E.lo, up, up == E.hi, 1);
    }
    if (std::fabs(B.lo) <= eps) {
      if (E.lo > 0) return 0;
      // A base at 0 allows no negative exponent, so the exponent is held at 0 or above by a row
      // and, where its range permits, by its bound.
      if ((rc = RlxRow(m).var(E.col).close('G'))) return rc;
      if (E.hi >= 0) {
        NlpVarData *v = m->pInstructList->pVars;
        v->padLower[E.col] = 0.0;
        move_inside(v, E.col);
      }
      return 0;
    }
    return integer_exponent(a, B, E.col);
  }
  if (B.col >= 0 && E.col >= 0) {
    if (B.lo >= 0) {
      // The logarithm step holds an operand range reaching 0 at the float tolerance
      // and above, so over a base range from 0 the restatement would cut off the
      // points with x near 0 and y > 0, where x^y is defined and falls to 0.  The
      // interval bounds of the result column, which hold 0 there, are all the
      // relaxation keeps; boxes split away from 0 get the restatement.
      if (B.lo <= 0.0 && E.hi > 0) return 0;
      // x^y = exp(y·ln x), each step relaxed by the dispatcher.
      int u1 = -1, u2 = -1;
      rc = rlx_power_step(a, EP_LN, B.col, -1, &u1);
      rc = rc ? rc : rlx_power_step(a, EP_MULTIPLY, E.col, u1, &u2);
      if (rc) return rc;
      // Closes the chain u1 = ln x, u2 = y·u1, exp(u2) = w; the steps must run in this order
      // because each uses the column of the one before.
      if ((rc = RlxRow(m).var(u2).op(EP_EXP).var(a.w).op(EP_MINUS).close('E'))) return rc;
      return rlx_app_relax_last_row(a, a.mode);
    }
    if (B.hi >= 0) {
      // Splitting at 0 leaves boxes with a base of one sign, for which the other cases have rows.
      m->branchHintCol = B.col;
      m->branchHintKind = 3;
      m->branchHintPoint = 0.0;
      return 0;
    }
    return integer_exponent(a, B, E.col);
  }
  return 0;
}

// The filters before the cut rows: 1 when no row is wanted.
int no_rows(RlxApp &a, const Side &B, const Side &E) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  if (B.nearZero || E.nearZero) return 1;
  // x^n with n < 0 has a pole in this range, so no finite cut exists. The test precedes the size
  // and level filters so that the hint is left even when those would also refuse.
  if (E.fixed && B.col >= 0 && E.v < 0 && B.lo <= 0 && 0 <= B.hi) {
    m->branchHintCol = B.col;
    m->branchHintKind = 3;
    m->branchHintPoint = 0.0;
    return 1;
  }
  const double big = (1.0 + t.flt) * t.bndlim, huge = 100 * big;
  double v = 0.0, lo = -1e30, hi = 1e30;
  // A failed evaluation is treated as the widest range instead of an error.
  if (rlx_eval_span(m, a.set, a.first, a.end, &v, &lo, &hi)) lo = -1e30, hi = 1e30;
  if (std::fabs(lo) >= huge || std::fabs(hi) >= huge) return 1;
  int level = a.mode;
  // From 12 on the mode carries a level plus 10, and boxes already narrow in both operands get no
  // further rows.
  if (level >= 12) {
    if (gop_reldiff(2, B.hi, B.lo, t.flt) < t.wid && gop_reldiff(2, E.hi, E.lo, t.flt) < t.wid)
      return 1;
    level -= 10;
  }
  if (level == 3 || level == 5) return 1;
  for (double b : {B.lo, B.hi, E.lo, E.hi})
    if (std::fabs(b) >= big) return 1;
  return 0;
}

}  // namespace

int rlx_power_step(RlxApp &a, int op, int x, int y, int *c) {
  KXmodel m = a.m;
  // The start of the open row is recorded before the pushes, so that just this expression is
  // evaluated for the new column's bounds. The row is closed afterwards, once the column exists.
  const int s = m->pInstructList->pRows->nCodeUsed;
  RlxRow r(m);
  r.var(x);
  if (y >= 0) r.var(y);
  int rc = r.op(op).rc;
  if (rc) return rc;
  double v = 0.0, lo = -1e30, hi = 1e30;
  if ((rc = rlx_eval_rows(m, s, m->pInstructList->pRows->nCodeUsed, &v, &lo, &hi))) return rc;
  lin_clamp_infinity(&lo);
  lin_clamp_infinity(&hi);
  if ((rc = rlx_new_col(m, lo, hi, 'C', v, c))) return rc;
  if ((rc = RlxRow(m).var(*c).op(EP_MINUS).close('E'))) return rc;
  return rlx_app_relax_last_row(a, a.mode);
}

int rlx2_power(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  const RlxTols t = rlx_tols(m);
  int bb = 0, be = 0, eb = 0, ee = 0;
  rlx_app_span(a, 0, &bb, &be);
  rlx_app_span(a, 1, &eb, &ee);
  CodeBlock *blk = rlx_app_block(a);
  Side B, E;
  // Counts the operand references still held; each operand folded to a number lowers it, so the
  // failure path is given the current count.
  int refs = 2;
  int rc = rlx_eval_span(m, set, eb, ee, &E.v, &E.lo, &E.hi);
  if (rc) return rlx_app_fail(a, rc, refs);
  if (mode >= 2 && be - bb == 2 && blk->paiCode[bb] == EP_PUSH_NUM && blk->paiCode[bb + 1] == -6 &&
      near_value(E.lo, E.hi, 1.0, t.flt)) {
    const int baseRefs = st->nvars[*top - 1];
    rlx_blank(blk, eb, pos + 1);
    rlx_app_keep(a, baseRefs);
    return 0;
  }
  if ((rc = rlx_eval_span(m, set, bb, be, &B.v, &B.lo, &B.hi))) return rlx_app_fail(a, rc, refs);
  // Tested before the zero base, so 0^0 takes the result of a zero exponent.
  if (near_value(B.lo, B.hi, 1.0, t.flt) || near_value(E.lo, E.hi, 0.0, t.flt)) {
    rlx_app_number(a, -6);
    return 0;
  }
  if (near_value(B.lo, B.hi, 0.0, t.flt)) {
    rlx_app_number(a, -8);
    return 0;
  }
  if (mode == 1) {
    bool done = false;
    // Has to run before the operands are folded, because it reads the original words of the
    // surrounding product.
    if ((rc = rlx_power_chain(a, &done))) return rlx_app_fail(a, rc, refs);
    if (done) return 0;
  }
  const int flags = index >= 0 && blk->panMark && index < blk->nFuncs ? blk->panMark[index] : 0;
  // Functions marked with either of these flag bits use the float tolerance for fixing operands;
  // the others use the box tolerance.
  const double tol = (flags & 6) ? t.flt : t.box;
  if ((rc = fold_side(a, bb, be, false, tol, B))) return rlx_app_fail(a, rc, refs);
  if (B.fixed) --refs;
  if ((rc = fold_side(a, eb, ee, true, tol, E))) return rlx_app_fail(a, rc, refs);
  if (E.fixed) --refs;
  if (B.fixed && E.fixed) {
    double v = 0.0;
    const NlpVarData *vars = m->pInstructList->pVars;
    rc = KXexecuteInstruct(m, 1, set, -1, 0, a.first, a.end, vars->padStart, nullptr, nullptr,
                           &v, nullptr, nullptr, nullptr);
    if (rc == 11) {
      double lo = 0.0, hi = 0.0;
      if ((rc = rlx_eval_span(m, set, a.first, a.end, &v, &lo, &hi))) return rlx_app_fail(a, rc, refs);
      // When the value cannot be computed, the interval end of larger size is taken and held
      // within 1e30: [5, infinity] gives 1e30.
      v = std::fabs(lo) > std::fabs(hi) ? std::fmax(lo, -1e30) : std::fmin(hi, 1e30);
    } else if (rc) {
      return rlx_app_fail(a, rc, refs);
    }
    return rlx_app_value(a, v);
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, refs);
  // In mode 1 a result column that was found already has its definition. In the other modes it
  // still gets cuts for the present box.
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 1, false))) return rlx_app_fail(a, rc, refs);
    if (!a.isNumber) {
      NlpVarData *v = m->pInstructList->pVars;
      const bool bInt = !B.nearZero && rlx_is_int_col(m, B.col);
      const bool eInt = !E.nearZero && rlx_is_int_col(m, E.col);
      // Integer operands give an integer power only for exponents of at least 0: 2^-1 is 0.5.
      const bool integer = E.lo >= 0 && ((bInt && eInt) || (bInt && E.fixed && E.v == std::floor(E.v)) ||
                                         (eInt && B.fixed && B.v == std::floor(B.v)));
      if (integer && !rlx_is_int_col(m, a.w))
        v->pachType[a.w] = v->padLower[a.w] == 0.0 && v->padUpper[a.w] == 1.0 ? 'B' : 'I';
      if (mode == 1) {
        // An exponent of -1, within tolerance, is written as 1/x - w = 0, so later passes meet a
        // division instead of a power.
        const bool inverse = B.col >= 0 && E.fixed &&
                             (E.v == -1.0 || (gop_reldiff(2, E.hi, -1.0, t.flt) <= t.flt &&
                                              gop_reldiff(2, -1.0, E.lo, t.flt) <= t.flt));
        if (inverse)
          rc = RlxRow(m).idx(-6).var(B.col).op(EP_DIVIDE).var(a.w).op(EP_MINUS).close('E');
        else
          rc = rlx_app_define(a);
      } else {
        if (!no_rows(a, B, E)) rc = power_rows(a, B, E);
      }
      if (rc) return rlx_app_fail(a, rc, refs);
    }
  }
  rlx_app_finish(a);
  return 0;
}
