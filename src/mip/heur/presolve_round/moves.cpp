// Move primitives of the presolve rounding searches: a column's value changed with its
// rows' residuals, and the tests whether a move keeps the column's rows satisfied.
#include "mip/heur/presolve_round/presolve_round.h"

void rnd_pre_set_value(const BbLpData *lp, double *x, double *R, double v, int j) {
  const double d = v - x[j];
  if (d != 0.0)
    for (const BbEntry &e : lp->colMatrix[j]) R[e.index] -= e.value * d;
  x[j] = v;
}

int rnd_pre_move_ok(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip, double tol,
                    int strict) {
  const double d = v - x[j];
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (i == skip || !rnd_pre_counted_row(lp, i)) continue;
    if (strict && (lp->rowFlags[i] & PRND_ROW_BOUND_OK)) continue;
    const double r = R[i] - e.value * d;
    if (strict) {
      // A side-flagged row is tested only on the side it enforces.
      const unsigned f = rnd_pre_side_flags(lp, i);
      if ((f & PRND_SIDE_LE) && !(r < -tol)) continue;
      if ((f & PRND_SIDE_GE) && !(r > tol)) continue;
    }
    if (!rnd_pre_row_ok(lp->rowSense[i], r, tol)) return 0;
  }
  return 1;
}

int rnd_pre_blocking_row(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip,
                         double tol, double *coef, void *) {
  const double d = v - x[j];
  int found = -1;
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (i == skip || !rnd_pre_counted_row(lp, i)) continue;
    const double r = R[i] - e.value * d;
    if (rnd_pre_row_ok(lp->rowSense[i], r, tol)) continue;
    if (found >= 0) return -2;
    found = i;
    if (coef) *coef = e.value;
  }
  return found;
}
