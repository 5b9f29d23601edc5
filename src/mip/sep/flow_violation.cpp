// The normalised violation of a cut at the LP point.
#include "mip/sep/flow_violation.h"

#include <cmath>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"

// Sums the activity less rhs in one pass while tracking the largest movable coefficient, then
// scales. For 3 x + 2 y <= 4 at x = y = 1 with bounds 0 and 5, the excess 1 divided by 3 gives
// 1/3.
void flow_cut_violation(int count, int sense, const double *coefs, double rhs, const double *x,
                        const double *slack, const double *lb, const double *ub, const int *indices,
                        double *out, int normalise, int shiftLb, const BnbContext *ctx) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const double sigma = sense < 0 ? -1.0 : 1.0;
  double act = -rhs, cmax = 1e-6, smax = 1e-6;
  int k = 0;
  for (int i = 0; i < count; ++i) {
    const double a = coefs[i];
    if (!(std::fabs(a) > 1e-10)) continue;
    const int j = indices[i];
    double v, l, u;
    if (j < n) {
      v = x[j], l = lb[j], u = ub[j];
      // rhs is not shifted here, so it must already belong to the shifted values.
      if (shiftLb) v -= lb[j], u -= lb[j], l = 0.0;
    } else {
      const int r = j - n;
      v = slack ? std::fabs(slack[r]) : 0.0;
      l = 0.0, u = 1e30;
      double scale = 1.0;
      if (r >= m) scale = pool_get_max_coef(ctx->work_model, r - m);
      else if (ctx->row_max_abs) scale = ctx->row_max_abs[r];
      smax = std::fmax(smax, std::fabs(a) * scale);
      ++k;
    }
    act += a * v;
    // Lowering a positive term or raising a negative one repairs a '<=' cut; a term already at
    // that bound does not count.
    if ((sigma * a > 0.0 && v > l) || (sigma * a < 0.0 && v < u)) cmax = std::fmax(cmax, std::fabs(a));
  }
  const double norm = k >= 2 ? std::fmax(cmax, smax) : cmax;
  // A norm still at its 1e-6 start leaves the excess unscaled.
  if (normalise && norm > 1e-6) act /= norm;
  *out = sense > 0 ? act : -act;
}
