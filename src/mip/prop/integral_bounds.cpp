// Moving continuous bounds between the context's arrays and the row activities: the
// activities of continuous columns brought back to the context's bounds after a probe
// worked on other bounds, and the bounds of continuous columns known to take integral
// values rounded onto integers.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"

// The restore function only moves outward: a bound seen tighter than the context's is relaxed in
// the activities and in the caller's array, so a repeated call finds nothing to do. The rounding
// function only moves inward and reports 1 if a bound changed. Both pass the old and new values to
// the activity update before overwriting the array entry.
void prop_restore_cont_activities(BnbContext *ctx, double *lbSeen, double *ubSeen) {
  if (!lbSeen || !ubSeen) return;
  BbLpData &lp = ctx->lpdata;
  for (int j = 0; j < lp.nCols; ++j) {
    if (ctx->ipdata.colToInt[j] >= 0) continue;
    if (lbSeen[j] > ctx->col_lb[j]) {
      prop_lb_changed(&lp, j, lbSeen[j], ctx->col_lb[j]);
      lbSeen[j] = ctx->col_lb[j];
    }
    if (ctx->col_ub[j] > ubSeen[j]) {
      prop_ub_changed(&lp, j, ubSeen[j], ctx->col_ub[j]);
      ubSeen[j] = ctx->col_ub[j];
    }
  }
}

int prop_round_integral_bounds(BnbContext *ctx, double *lb, double *ub, double *lbRef, double *ubRef,
                               int toModel, int *error) {
  if (error) *error = 0;
  BbLpData &lp = ctx->lpdata;
  const double itol = std::max(1e-6, ctx->int_tol);
  const double ftol = std::max(1e-5, ctx->feas_tol);
  int result = 0;
  const int n = std::min(lp.nCols, static_cast<int>(lp.colFlags.size()));
  for (int j = 0; j < n; ++j) {
    if (ctx->ipdata.colToInt[j] >= 0 || !(lp.colFlags[j] & 8u) || lb[j] == ub[j]) continue;
    // Only bounds that differ from the reference are examined, and those beyond the int32 range
    // are left alone.
    if (lbRef[j] != lb[j] && lb[j] > -2147483646.0) {
      const double v = lb[j];
      const double f = v >= 0 ? std::floor(v) : std::floor(v - itol);
      // A value less than ftol above f stays with f, otherwise the next integer is taken: 2.3
      // gives 3, while 2.000001 gives 2, which fails the test below and changes nothing.
      const double nv = v < f + ftol ? f : f + 1.0;
      if (nv > v) {
        prop_lb_changed(&lp, j, v, nv);
        lb[j] = nv;
        result = 1;
        if (toModel) {
          // The reference follows the bound sent to the model, so a later call does not examine it
          // again until it moves.
          lbRef[j] = nv;
          double d = nv;
          if (node_modify_lower_bounds(ctx, 1, &j, &d)) {
            if (error) *error = KXERR_INTERNAL_ERROR;
            return result;
          }
        }
      }
    }
    if (ubRef[j] != ub[j] && ub[j] < 2147483645.0) {
      const double v = ub[j];
      // For an upper bound of 2.7 this gives f = 2 and the bound drops to 2; 2.999995 gives f = 3
      // and stays as it is.
      const double f = v >= 0 ? std::floor(v + ftol) : std::floor(v + itol);
      const double nv = v < f + 1.0 - ftol ? f : f + 1.0;
      if (nv < v) {
        prop_ub_changed(&lp, j, v, nv);
        ub[j] = nv;
        result = 1;
        if (toModel) {
          ubRef[j] = nv;
          double d = nv;
          if (node_modify_upper_bounds(ctx, 1, &j, &d)) {
            // Bounds already rounded are kept when a model change fails, so the result can be 1
            // together with an error.
            if (error) *error = KXERR_INTERNAL_ERROR;
            return result;
          }
        }
      }
    }
  }
  return result;
}
