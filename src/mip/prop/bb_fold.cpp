// One bound-propagation pass over the columns of a row-activity record: each column
// whose bounds differ takes the bounds its linear rows imply, and the row counters
// follow every change.  Rows marked nonlinear are left out (their matrix entries are
// placeholders, not coefficients).
#include <cmath>

#include "mip/prop/bb_fold.h"

namespace {

// Bounds that row i implies on column j (coefficient a), from the activity of the rest
// of the row: +-BB_INF where the row implies none.
void row_implied_col_bounds(const BbLpData *d, int i, int j, double a, double *impLo,
                            double *impUp) {
  *impLo = -BB_INF;
  *impUp = BB_INF;
  const BbRowRest r = prop_row_activity_remove(d, i, a, d->lower[j], d->upper[j]);
  const int s = d->rowSense[i];
  // a*x = b - rest: with the rest's minimum complete a*x <= minResidual', with its
  // maximum complete a*x >= maxResidual' (the side each row type allows).
  const bool useMax = s == BB_SENSE_E || s == BB_SENSE_L;
  const bool useMin = s == BB_SENSE_E || s == BB_SENSE_G;
  if (a > 0.0) {
    if (useMax && r.minComplete) *impUp = r.minResidual / a;
    if (useMin && r.maxComplete) *impLo = r.maxResidual / a;
  } else {
    if (useMax && r.minComplete) *impLo = r.minResidual / a;
    if (useMin && r.maxComplete) *impUp = r.maxResidual / a;
  }
}

}  // namespace

int prop_activity_fold_columns(BbLpData *d, double tol) {
  int changed = 0;
  for (int j = 0; j < d->nCols; ++j) {
    if (!(d->lower[j] < d->upper[j])) continue;
    for (const BbEntry &e : d->colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || i < 0 || i >= d->nRows) continue;
      if (d->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR | BB_ROW_INEXACT)) continue;
      if (static_cast<int>(d->rowFlags2.size()) > i && (d->rowFlags2[i] & BB_ROW_NONLINEAR))
        continue;
      double lo = -BB_INF, up = BB_INF;
      row_implied_col_bounds(d, i, j, e.value, &lo, &up);
      const double l = d->lower[j], u = d->upper[j];
      if (lo > -BB_ACT_INF && lo > l + tol * (1.0 + std::fabs(l)) && lo <= u + tol) {
        const double v = std::fmin(lo, u);
        prop_lb_changed(d, j, l, v);
        d->lower[j] = v;
        changed = 1;
      }
      if (up < BB_ACT_INF && up < d->upper[j] - tol * (1.0 + std::fabs(d->upper[j])) &&
          up >= d->lower[j] - tol) {
        const double v = std::fmax(up, d->lower[j]);
        prop_ub_changed(d, j, d->upper[j], v);
        d->upper[j] = v;
        changed = 1;
      }
    }
  }
  return changed;
}
