// Integral relaxation points of models with cones.  An integral point is reported with
// its integers at their nearest integers.  In a cone that moves a head within the
// integrality tolerance of 0 to 0, which a huge partner head may have hidden:
// 2 x0 x1 >= ||tail||^2 holds at x0 = 1e-7, x1 = 1e9 but not at x0 = 0.  Such a point
// is no solution; the tree branches on the integer that hid the violation instead.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "presolve/mip/solution_checks.h"

int bnb_rounded_point_keeps_cones(const BnbContext *ctx, const double *x) {
  KXmodel w = ctx->work_model;
  if (!w || w->nCones <= 0 || !ctx->ipdata.intCols || !x) return 1;
  std::vector<double> xr;
  try {
    xr.assign(x, x + ctx->lpdata.nCols);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  for (int k = 0; k < ctx->ipdata.nIntCols; ++k) {
    const int j = ctx->ipdata.intCols[k];
    if (j >= 0 && j < ctx->lpdata.nCols) xr[j] = mpre_nearest_integer(xr[j]);
  }
  const double before = mpre_cone_distance_violation(w, x);
  const double after = mpre_cone_distance_violation(w, xr.data());
  return after < std::max(ctx->feas_tol, before) ? 1 : 0;
}

bool bnb_point_outside_cones(const BnbContext *ctx, const double *x) {
  KXmodel w = ctx->work_model;
  if (!w || w->nCones <= 0 || !x) return false;
  // The interior-point solver meets a cone to within a few 1e-7 in distance form; the
  // rounding heuristics take a point within 1e-6 too.
  return !(mpre_cone_distance_violation(w, x) < std::max(ctx->feas_tol, 1e-6));
}

int bnb_integral_point_keeps_cones(const BnbContext *ctx, const double *x) {
  // The point's own test comes first: a point outside a cone is no solution whatever
  // its rounding does, and needs no memory to say so.
  if (bnb_point_outside_cones(ctx, x)) return 0;
  return bnb_rounded_point_keeps_cones(ctx, x);
}

int bnb_furthest_from_integer(const BnbContext *ctx, const double *x) {
  const BbIpData &ip = ctx->ipdata;
  if (!ip.intCols || !x) return -1;
  int best = -1;
  double far = 0.0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= ctx->lpdata.nCols) continue;
    const double v = x[j];
    // Only a value strictly inside the column's integer range splits it: both children
    // x <= floor(v) and x >= floor(v) + 1 then cut the node's range.  A value at or
    // beyond a bound would leave one child equal to the node, and beyond the int32
    // range there is no child at all.
    if (!(v > ip.intLower[k] && v < ip.intUpper[k]) || !(std::fabs(v) < 2147483645.0)) continue;
    const double d = std::fabs(v - mpre_nearest_integer(v));
    if (d > far) {
      far = d;
      best = j;
    }
  }
  return best;
}
