// Interval routines of the comparisons, the logical operators, IF and the aggregates.
//
// The comparisons enclose the evaluator's comparisons, which accept a relative
// tolerance of about 1e-14: a certain answer needs the ranges apart by more than
// m(x) = 2e-14 max(1, |x|), which exceeds every tolerance the evaluator applies.  The
// logical operators take a value as true the way the evaluator does (AND and OR: above
// 0; NOT: not exactly 0).
#include "global/interval/interval.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInf = 1e30;

double margin(double x) { return 2e-14 * std::max(1.0, std::fabs(x)); }

void set(double l, double u, double *lo, double *up) {
  *lo = l;
  *up = u;
}

// [1, 1] when sure, [0, 0] when surely not, [0, 1] otherwise.
void answer(bool yes, bool no, double *lo, double *up) {
  if (yes)
    set(1.0, 1.0, lo, up);
  else if (no)
    set(0.0, 0.0, lo, up);
  else
    set(0.0, 1.0, lo, up);
}

bool point_pair(double la, double ua, double lb, double ub) { return la == ua && lb == ub && la == lb; }
bool apart(double la, double ua, double lb, double ub) {
  return ua + margin(ua) < lb || ub + margin(ub) < la;
}

}  // namespace

void ia_gt(double la, double ua, double lb, double ub, double *lo, double *up) {
  answer(la >= ub + margin(ub), ua <= lb, lo, up);
}

void ia_lt(double la, double ua, double lb, double ub, double *lo, double *up) {
  ia_gt(lb, ub, la, ua, lo, up);
}

void ia_ge(double la, double ua, double lb, double ub, double *lo, double *up) {
  answer(la >= ub, ua + margin(ua) < lb, lo, up);
}

void ia_le(double la, double ua, double lb, double ub, double *lo, double *up) {
  answer(lb >= ua, ub + margin(ub) < la, lo, up);
}

void ia_eq(double la, double ua, double lb, double ub, double *lo, double *up) {
  answer(point_pair(la, ua, lb, ub), apart(la, ua, lb, ub), lo, up);
}

void ia_ne(double la, double ua, double lb, double ub, double *lo, double *up) {
  answer(apart(la, ua, lb, ub), point_pair(la, ua, lb, ub), lo, up);
}

void ia_and(const double *lower, const double *upper, int n, double *lo, double *up) {
  bool allTrue = true;
  for (int k = 0; k < n; ++k) {
    if (upper[k] <= 0.0) {
      set(0.0, 0.0, lo, up);
      return;
    }
    allTrue = allTrue && lower[k] > 0.0;
  }
  answer(allTrue, false, lo, up);
}

void ia_or(const double *lower, const double *upper, int n, double *lo, double *up) {
  bool allFalse = true;
  for (int k = 0; k < n; ++k) {
    if (lower[k] > 0.0) {
      set(1.0, 1.0, lo, up);
      return;
    }
    allFalse = allFalse && upper[k] <= 0.0;
  }
  answer(false, allFalse, lo, up);
}

void ia_not(double l, double u, double *lo, double *up) {
  answer(l == 0.0 && u == 0.0, l > 0.0 || u < 0.0, lo, up);
}

void ia_if(const double *tol, double lc, double uc, double lt, double ut, double le, double ue,
           double *lo, double *up) {
  const double t = std::max(tol ? *tol : 0.0, 2.220446049250313e-16);
  if (lc >= t || uc <= -t)
    set(lt, ut, lo, up);
  else if (lc == 0.0 && uc == 0.0)
    // Only an exact zero takes the else-branch in the evaluator: a condition range
    // merely within the tolerance of 0 can still pick the then-branch.
    set(le, ue, lo, up);
  else
    set(std::min(lt, le), std::max(ut, ue), lo, up);
}

void ia_sum(const double *lower, const double *upper, int n, double *lo, double *up) {
  double l = 0.0, u = 0.0;
  for (int k = 0; k < n; ++k) {
    l = ia_round_down(l + lower[k]);
    u = ia_round_up(u + upper[k]);
  }
  set(l, u, lo, up);
}

void ia_avg(const double *lower, const double *upper, int n, double *lo, double *up) {
  double l = 0.0, u = 0.0;
  ia_sum(lower, upper, n, &l, &u);
  ia_div(l, u, n, n, lo, up);
}

// The extremes start from the library's infinity, which also bounds the ends.
void ia_max(const double *lower, const double *upper, int n, double *lo, double *up) {
  double l = -kInf, u = -kInf;
  for (int k = 0; k < n; ++k) {
    l = std::max(l, lower[k]);
    u = std::max(u, upper[k]);
  }
  set(l, u, lo, up);
}

void ia_min(const double *lower, const double *upper, int n, double *lo, double *up) {
  double l = kInf, u = kInf;
  for (int k = 0; k < n; ++k) {
    l = std::min(l, lower[k]);
    u = std::min(u, upper[k]);
  }
  set(l, u, lo, up);
}
