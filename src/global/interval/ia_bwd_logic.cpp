// Backward steps of the comparisons, the logical operators, MIN and MAX, and the sign
// and integer-part operators.  A logical range is decided true when it excludes 0,
// decided false when it is exactly [0, 0], undecided otherwise.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"

namespace {

// Margin around 0 for the sign step: an end of w or x no further than this from 0 does not count
// as strictly positive or negative.
constexpr double kEps = 2.220446049250313e-16;

bool is_true(double l, double u) { return l > 0.0 || u < 0.0; }
bool is_false(double l, double u) { return l == 0.0 && u == 0.0; }

// x <= y (x < y when strict): 3 when impossible, else the ends cut.
int impose_le(bool strict, double *xl, double *xu, double *yl, double *yu) {
  // The ranges are closed, so a strict relation differs only in this test: touching ends (xl ==
  // yu) are impossible for x < y but allowed for x <= y. The cuts are the same: x in [2, 9] and y
  // in [0, 5] both become [2, 5].
  if (strict ? *xl >= *yu : *xl > *yu) return 3;
  *xu = std::min(*xu, *yu);
  *yl = std::max(*yl, *xl);
  return 0;
}

// Equality is certain only here, when both ranges have shrunk to one and the same point.
bool same_point(double xl, double xu, double yl, double yu) { return xl == xu && yl == yu && xl == yl; }

int meet(double *xl, double *xu, double *yl, double *yu) {
  // x is cut first and y is then cut by the narrowed x, so both end on the common part.
  // ia_bwd_narrow forgives a tiny gap between the ranges.
  if (ia_bwd_narrow(*yl, *yu, xl, xu)) return 3;
  return ia_bwd_narrow(*xl, *xu, yl, yu);
}

// The steps before it keep an ordered range ordered, so this catches ranges that were already
// inverted on entry, also when w is undecided.
int done(double xl, double xu, double yl, double yu) { return xl > xu || yl > yu ? 3 : 0; }

enum class Rel { Le, Lt, Ge, Gt };

int compare(Rel rel, double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  int rc = 0;
  // Ge and Gt are Le and Lt with the operands swapped.
  if (is_true(wl, wu)) {
    switch (rel) {
      case Rel::Le: rc = impose_le(false, xl, xu, yl, yu); break;
      case Rel::Lt: rc = impose_le(true, xl, xu, yl, yu); break;
      case Rel::Ge: rc = impose_le(false, yl, yu, xl, xu); break;
      case Rel::Gt: rc = impose_le(true, yl, yu, xl, xu); break;
    }
  } else if (is_false(wl, wu)) {
    // A false relation is imposed as its negation, which swaps the operands and flips the
    // strictness. For x <= y false with x in [0, 4] and y in [4, 9], y < x is imposed and gives 3,
    // since yl = 4 reaches xu = 4.
    switch (rel) {
      case Rel::Le: rc = impose_le(true, yl, yu, xl, xu); break;
      case Rel::Lt: rc = impose_le(false, yl, yu, xl, xu); break;
      case Rel::Ge: rc = impose_le(true, xl, xu, yl, yu); break;
      case Rel::Gt: rc = impose_le(false, xl, xu, yl, yu); break;
    }
  }
  return rc ? rc : done(*xl, *xu, *yl, *yu);
}

// The n-operand AND (isAnd) or OR.
int logic_list(bool isAnd, double wl, double wu, int n, double *lo, double *hi) {
  // last names the undecided operand only when there is exactly one, and stays -1 when there is
  // none. With n = 0 the tests below treat AND as true and OR as false.
  int nTrue = 0, nFalse = 0, last = -1;
  for (int i = 0; i < n; ++i) {
    if (is_true(lo[i], hi[i]))
      ++nTrue;
    else if (is_false(lo[i], hi[i]))
      ++nFalse;
    else
      last = i;
  }
  const int undecided = n - nTrue - nFalse;
  const bool wTrue = is_true(wl, wu), wFalse = is_false(wl, wu);
  if (!wTrue && !wFalse) return 0;
  // The value the others fix for the one undecided operand.
  const bool othersNeutral = undecided == 1 && (isAnd ? nTrue == n - 1 : nFalse == n - 1);
  if (isAnd) {
    if (wTrue && nFalse > 0) return 3;
    if (wFalse && nTrue == n) return 3;
  } else {
    if (wTrue && nFalse == n) return 3;
    if (wFalse && nTrue > 0) return 3;
  }
  // Past this point undecided is 1, so last is a valid index. AND of [1, 1] and [0, 1] with w =
  // [0, 0] has nTrue = 1 = n - 1, and the second operand becomes [0, 0].
  if (!othersNeutral) return 0;
  const double v = wTrue ? 1.0 : 0.0;
  return ia_bwd_narrow(v, v, &lo[last], &hi[last]);
}

// modf cuts toward zero and the fraction keeps the sign: -2.5 gives -2 and -0.5.
double whole(double v, double *frac) {
  double w = 0.0;
  *frac = std::modf(v, &w);
  return w;
}

}  // namespace

int ia_bwd_le(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return compare(Rel::Le, wl, wu, xl, xu, yl, yu);
}
int ia_bwd_lt(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return compare(Rel::Lt, wl, wu, xl, xu, yl, yu);
}
int ia_bwd_ge(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return compare(Rel::Ge, wl, wu, xl, xu, yl, yu);
}
int ia_bwd_gt(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return compare(Rel::Gt, wl, wu, xl, xu, yl, yu);
}

int ia_bwd_eq(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  if (is_true(wl, wu) && meet(xl, xu, yl, yu)) return 3;
  // Two ranges that are not the same point still hold unequal values, and a closed range cannot
  // drop a single value, so nothing is cut.
  if (is_false(wl, wu) && same_point(*xl, *xu, *yl, *yu)) return 3;
  return done(*xl, *xu, *yl, *yu);
}

int ia_bwd_ne(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  if (is_true(wl, wu) && same_point(*xl, *xu, *yl, *yu)) return 3;
  if (is_false(wl, wu) && meet(xl, xu, yl, yu)) return 3;
  return done(*xl, *xu, *yl, *yu);
}

int ia_bwd_not(double wl, double wu, double *xl, double *xu) {
  if (is_true(wl, wu)) return ia_bwd_narrow(0.0, 0.0, xl, xu);
  // x must be nonzero here, which fails only for exactly [0, 0]; a 0 inside or at the end of a
  // wider range stays.
  if (is_false(wl, wu) && *xl >= 0.0 && *xu <= 0.0) return 3;
  return 0;
}

int ia_bwd_and(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  double lo[2] = {*xl, *yl}, hi[2] = {*xu, *yu};
  // logic_list changes an operand only by a narrowing that succeeds, so when rc is 3 the
  // write-back restores the same values.
  const int rc = logic_list(true, wl, wu, 2, lo, hi);
  *xl = lo[0], *xu = hi[0], *yl = lo[1], *yu = hi[1];
  return rc;
}

int ia_bwd_or(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  double lo[2] = {*xl, *yl}, hi[2] = {*xu, *yu};
  const int rc = logic_list(false, wl, wu, 2, lo, hi);
  *xl = lo[0], *xu = hi[0], *yl = lo[1], *yu = hi[1];
  return rc;
}

int ia_bwd_vand(double wl, double wu, int n, double *lo, double *hi) {
  return logic_list(true, wl, wu, n, lo, hi);
}
int ia_bwd_vor(double wl, double wu, int n, double *lo, double *hi) {
  return logic_list(false, wl, wu, n, lo, hi);
}

// Every operand is bounded by wu, but wl binds none of them alone, since one operand reaching it
// is enough. On a return of 3 the operands before i are already cut.
int ia_bwd_max(double, double wu, int n, double *lo, double *hi) {
  for (int i = 0; i < n; ++i) {
    if (lo[i] > wu) return 3;
    hi[i] = std::min(hi[i], wu);
  }
  return 0;
}

int ia_bwd_min(double wl, double, int n, double *lo, double *hi) {
  for (int i = 0; i < n; ++i) {
    if (hi[i] < wl) return 3;
    lo[i] = std::max(lo[i], wl);
  }
  return 0;
}

int ia_bwd_sign(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-1.0, 1.0, &a, &b)) return 3;
  // Zero stays as the closed end of the kept side, but an x that does not reach beyond kEps on
  // that side is rejected.
  if (a > kEps) return *xu <= kEps ? 3 : ia_bwd_narrow(0.0, *xu, xl, xu);
  if (b < -kEps) return *xl >= -kEps ? 3 : ia_bwd_narrow(*xl, 0.0, xl, xu);
  if (a == 0.0 && b == 0.0) return ia_bwd_narrow(0.0, 0.0, xl, xu);
  if (a == 0.0 && b > kEps) return *xu < 0.0 ? 3 : ia_bwd_narrow(0.0, *xu, xl, xu);
  if (a < 0.0 && b == 0.0) return *xl > 0.0 ? 3 : ia_bwd_narrow(*xl, 0.0, xl, xu);
  return 0;
}

// Inverts the integer part toward zero, as mod_ranges needs, not a rounding down. All of (-1, 1)
// maps to 0, so an end of 0 opens to -1 or 1. For w = [-2.5, 2.5] the candidate is [-3, 3].
int ia_bwd_floor(double wl, double wu, double *xl, double *xu) {
  double fl = 0.0, fh = 0.0;
  const double il = whole(wl, &fl), ih = whole(wu, &fh);
  double cl = il;
  if (wl == 0.0)
    cl = -1.0;
  else if (wl > 0.0 && fl != 0.0)
    cl = il + 1.0;
  else if (wl < 0.0)
    cl = il - 1.0;
  double ch = ih;
  if (wu == 0.0)
    ch = 1.0;
  else if (wu < 0.0 && fh != 0.0)
    ch = ih - 1.0;
  else if (wu > 0.0)
    ch = ih + 1.0;
  return ia_bwd_narrow(cl, ch, xl, xu);
}

// Inverts rounding down: w = [1.5, 2] gives [2, 3], and an upper end of -2.5 gives -2, because the
// largest whole value allowed is -3.
int ia_bwd_int(double wl, double wu, double *xl, double *xu) {
  double fl = 0.0, fh = 0.0;
  const double il = whole(wl, &fl), ih = whole(wu, &fh);
  const double cl = wl > 0.0 && fl != 0.0 ? il + 1.0 : il;
  // A whole upper end k (negative ones too) admits every x below k + 1.
  const double ch = wu >= 0.0 || fh == 0.0 ? ih + 1.0 : ih;
  return ia_bwd_narrow(cl, ch, xl, xu);
}

// w = IF(c, t, e): the evaluator takes the else-branch only for a condition of exactly
// 0, so a condition is read as false only when it is [0, 0], and one that must be
// nonzero narrows only a binary condition (to [1, 1]): any other nonzero value, however
// small, takes the then-branch.
int ia_bwd_if(const double *, double wl, double wu, char condType, double *cl, double *ch,
              double *tl, double *th, double *el, double *eh) {
  // Once this passes, at least one of T and E below is true.
  if ((*tl > wu || *th < wl) && (*el > wu || *eh < wl)) return 3;
  // l and h are copies, so the trial narrowing leaves the branch ranges untouched.
  auto meets = [wl, wu](double l, double h) { return ia_bwd_narrow(wl, wu, &l, &h) == 0; };
  const bool T = meets(*tl, *th), E = meets(*el, *eh);
  if (T && !E) {
    if (is_false(*cl, *ch)) return 3;
    if (ia_bwd_narrow(wl, wu, tl, th)) return 3;
    if (condType == 'B' && ia_bwd_narrow(1.0, 1.0, cl, ch)) return 3;
  } else if (E && !T) {
    if (ia_bwd_narrow(wl, wu, el, eh)) return 3;
    if (ia_bwd_narrow(0.0, 0.0, cl, ch)) return 3;
  }
  // Only the branch that the condition selects is narrowed, as the other one has no bearing on w.
  // A condition that is neither clear of 0 by 1e-10 nor exactly [0, 0] selects none.
  if (*cl > 1e-10 || *ch < -1e-10) return ia_bwd_narrow(wl, wu, tl, th);
  if (is_false(*cl, *ch)) return ia_bwd_narrow(wl, wu, el, eh);
  return 0;
}
