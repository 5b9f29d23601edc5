// Feasible range of one column of a presolve rounding point: the interval in which the
// column may lie while every one of its rows stays satisfied, the other columns fixed.
#include <algorithm>

#include "mip/heur/presolve_round/presolve_round.h"

int rnd_pre_feasible_range(const BbLpData *lp, const BbIpData *, const double *lb, const double *ub,
                           const double *x, const double *R, int j, double *loOut, double *hiOut, double tol,
                           int mode, int skip) {
  double lo = lb[j], hi = ub[j];
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    const double a = e.value;
    if (i == skip || !rnd_pre_counted_row(lp, i) || a == 0.0) continue;
    const double t = (a * x[j] + R[i]) / a;
    const int s = lp->rowSense[i];
    bool upper;
    if (s == BB_SENSE_L || s == BB_SENSE_G) {
      if (mode == 0 && (lp->rowFlags[i] & PRND_ROW_BOUND_OK)) continue;
      upper = s * a > 0;
    } else if (mode == 1 && rnd_pre_side_flags(lp, i)) {
      // An equality row that enforces one side only limits the value from one side.
      const unsigned f = rnd_pre_side_flags(lp, i);
      upper = f == (PRND_SIDE_LE | PRND_SIDE_GE) || ((f & PRND_SIDE_LE) && a > 0) || ((f & PRND_SIDE_GE) && a < 0);
    } else {
      // Other equality rows pin the value.
      if (t < lo - tol || t > hi + tol) {
        *loOut = lb[j];
        *hiOut = ub[j];
        return 0;
      }
      lo = hi = t;
      continue;
    }
    if (upper) {
      if (lo - tol > t) {
        *loOut = lb[j];
        *hiOut = ub[j];
        return 0;
      }
      hi = std::min(hi, t);
    } else {
      if (t > hi + tol) {
        *loOut = lb[j];
        *hiOut = ub[j];
        return 0;
      }
      lo = std::max(lo, t);
    }
  }
  *loOut = lo;
  *hiOut = hi;
  return 1;
}
