// Weakening of a cut at 0/1 bounds: terms of columns that sit exactly at a bound of 0 or
// 1 are removed wherever that keeps the cut valid in the whole box; each removed term is
// a constant at the LP point, so the violation stays as it was.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/sep/row_sep.h"

void tab_weaken_cut_at_bounds(const BnbContext *ctx, int sense, double *rhs, int count, const int *indices,
                              double *coefs, const double *x, const double *lb, const double *ub,
                              const double *redcost) {
  const int n = ctx->lpdata.nCols;
  const double s = sense >= 0 ? 1.0 : -1.0;
  for (int i = 0; i < count; ++i) {
    const double c = coefs[i];
    const int j = indices[i];
    if (c == 0.0 || j < 0 || j >= n) continue;
    // A '<=' cut: c x_j >= 0 over x_j >= 0 when c > 0, c x_j >= c over x_j <= 1 when c < 0
    // (mirrored for '>=').
    if (s * c > 0.0 && x[j] == lb[j] && lb[j] == 0.0 && (!redcost || redcost[j] <= 1e-6)) {
      coefs[i] = 0.0;
    } else if (s * c < 0.0 && x[j] == ub[j] && ub[j] == 1.0 && (!redcost || redcost[j] >= -1e-6)) {
      *rhs -= c;
      coefs[i] = 0.0;
    }
  }
}
