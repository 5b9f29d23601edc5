// Objective bounds raised onto the grid of values that integral objectives can take:
// the objective constant and the share of the columns fixed when the period was
// found, plus multiples of the objective lattice period, and the two-generator
// lattice when the root found one.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/tree/node.h"

namespace {

// 1000 x step is a positive whole number.
bool usable_step(double step) {
  const double t = 1000.0 * step;
  return t > 0.5 && std::fabs(t - std::round(t)) < 1e-9 * std::max(1.0, t);
}

bool out_of_range(const BnbContext *ctx, double value, double off) {
  (void)ctx;
  return std::fabs(value) > 1e8 || std::fabs(value - off) > 1e8;
}

// The grid point off + n step at or above r, with tolerance tol.
double grid_up(double r, double step, double tol) {
  const double q = r / step;
  double w, k;
  if (r >= 0.0) {
    k = std::trunc(q);
    w = q - tol;
  } else {
    w = q - tol;
    k = std::trunc(w);
  }
  return w > k ? k + 1.0 : k;
}

}  // namespace

double node_round_objbound(BnbContext *ctx, double value) {
  const double s = ctx->lpdata.objSign, off = (ctx->lpdata.objConstant + ctx->obj_step_base) * s;
  if (out_of_range(ctx, value, off)) return value;
  const double tol = std::max(1e-4, ctx->int_tol), step = ctx->obj_step;
  double result = value;
  if (ctx->obj_improve_min > 0.0 && usable_step(step)) {
    const double r = value - off - (std::fabs(value - off) + 1.0) * 1e-6;
    result = std::max(value, off + grid_up(r, step, tol) * step);
  }
  if (ctx->objLatticeFlag) {
    const double base = (ctx->lpdata.objConstant + ctx->objLatticeOffset) * s;
    const double y = value - base;
    if (y > 0.0) {
      const double z = cut_lattice_ceil2(ctx->objLatticeA, ctx->objLatticeB, y);
      if (z > y) result = std::max(result, base + z);
    }
  }
  return result;
}

double node_round_to_step(BnbContext *ctx, double value, double step, double off) {
  if (out_of_range(ctx, value, off) || !usable_step(step)) return value;
  const double tol = std::max(1e-4, ctx->int_tol);
  return std::max(value, off + grid_up(value - off, step, tol) * step);
}

double node_round_to_step_fine(BnbContext *ctx, double value) {
  const double off = (ctx->lpdata.objConstant + ctx->obj_step_base) * ctx->lpdata.objSign;
  const double step = ctx->obj_step;
  if (out_of_range(ctx, value, off) || !(ctx->obj_improve_min > 0.0) || !usable_step(step))
    return value;
  const double tol = std::max(1e-4, ctx->int_tol);
  const double q = (value - off) / step;
  const double k = q >= 0.0 ? std::trunc(q) : std::trunc(q - tol);
  const double n = k > q + tol ? k - 1.0 : k;
  return std::max(value, off + n * step);
}
