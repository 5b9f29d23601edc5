// Integer bound tightening from rows: the implied bounds of an integer column rounded
// to integers (with a tolerance that keeps 2.00005 at 2) and applied to the int32
// bounds, the row activities and, as asked, the double bounds and the model.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "model/model.h"

namespace {

// Columns are tightened in a single pass over intCols, each one seeing the integer bounds already
// tightened for the columns before it. The two rounding functions turn fractional implied bounds
// into int32 values, clamping before the cast because converting an out-of-range double to int is
// undefined. The first infeasible column ends the pass.
int clip_int(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// The bound goes up to the next integer only when L lies more than rtol above its floor: 2.3 gives
// 3 and -1.5 gives -1.
int prop_round_implied_lower(double L, double tol) {
  const double rtol = std::max(10.0 * tol, 1e-4);
  double q = std::floor(L);
  if (L - rtol > q) q += 1.0;
  return clip_int(q);
}

// The bound goes down to the floor unless U is within rtol of the next integer: 2.7 gives 2, but
// 2.99995 gives 3.
int prop_round_implied_upper(double U, double tol) {
  const double rtol = std::max(10.0 * tol, 1e-4);
  double q = std::floor(U);
  if (U + rtol > q + 1.0) q += 1.0;
  return clip_int(q);
}

int prop_tighten_from_rows(BbLpData *d, KXmodel model, int nInt, double tol, int useObjective,
                           double objLow, double objHigh, const int *intCols, const int *colToInt,
                           int *intLower, int *intUpper, const double *rhs, double *lower,
                           double *upper, double *buffer, const int *colMask, const int *colMask2,
                           int *nFixed, int writeBack, int toModel) {
  if (nFixed) *nFixed = 0;
  const int m = d->nRows, n = d->nCols;
  if (!(rhs && lower && upper)) {
    if (!buffer || !model) return 0;
    // A missing bound array replaces both, and buffer then needs m + 2n entries; otherwise only
    // the m right-hand sides are loaded.
    const bool bounds = !lower || !upper;
    if (KXgetLPData(model, nullptr, nullptr, nullptr, buffer, nullptr, nullptr, nullptr, nullptr,
                    nullptr, bounds ? buffer + m : nullptr, bounds ? buffer + m + n : nullptr) != 0)
      return 0;
    rhs = buffer;
    if (bounds) {
      lower = buffer + m;
      upper = buffer + m + n;
    }
  }
  int changed = 0, fixed = 0;
  for (int t = 0; t < nInt; ++t) {
    const int j = intCols[t];
    if (colMask2 && colMask2[j] < 0) continue;
    const int r = prop_tighten_int_column(j, d, toModel ? model : nullptr, tol, useObjective, objLow, objHigh,
                                          colToInt, intLower, intUpper, rhs, lower, upper, colMask, writeBack);
    if (r < 0) return -1;
    if (r > 0) changed = 1;
    // A result above 1 means the column was fixed.
    if (r > 1) fixed += 1;
  }
  if (nFixed) *nFixed = fixed;
  return changed;
}
