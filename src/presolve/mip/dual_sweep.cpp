// Dual reductions over row thresholds: a column that its cost pushes down can be
// lowered until every row that locks it downwards holds whatever the other columns
// take; past that value the rows no longer need it, so its upper bound becomes the
// largest such threshold (and the mirror for a column pushed up).  Every step keeps
// an optimal point of the model it is applied to.
#include <algorithm>
#include <cmath>

#include "presolve/mip/mip_presolve.h"

namespace {

// Minimum and maximum activity of row i without column j; false when the side that
// is asked for has an infinite term.
bool rest_side(const MipPresolveCtx *ctx, int i, int j, bool wantMin, double *v) {
  double s = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    if (e.index == j || e.value == 0.0) continue;
    const double l = ctx->lb[e.index], u = ctx->ub[e.index];
    const bool useLower = (e.value > 0) == wantMin;
    const double bnd = useLower ? l : u;
    if (useLower ? !(bnd > -1e28) : !(bnd < 1e28)) return false;
    s += e.value * bnd;
  }
  *v = s;
  return true;
}

// The value of column j past which (below: down, above: up) all rows that lock it
// in the given direction hold; false when some row gives none or j is in an
// equality row.
bool threshold(const MipPresolveCtx *ctx, int j, bool down, double *T) {
  double t = down ? ctx->lb[j] : ctx->ub[j];
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int i = ce.index;
    const double a = ce.value;
    if (mpre_row_removed(ctx, i) || a == 0.0) continue;
    const int s = ctx->lp->rowSense[i];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return false;
    const bool tightensDown = s * a < 0;  // lowering j tightens the row
    if (tightensDown != down) continue;
    const double b = ctx->rhs[i];
    double r, v;
    // 'L': rest + a x <= b holds for all rest once a x <= b - max(rest);
    // 'G': rest + a x >= b once a x >= b - min(rest).
    if (!rest_side(ctx, i, j, s == MPRE_SENSE_G, &r)) return false;
    v = (b - r) / a;
    if (!std::isfinite(v) || std::fabs(v) >= 1e8) return false;
    t = down ? std::max(t, v) : std::min(t, v);
  }
  *T = t;
  return true;
}

}  // namespace

int mpre_dual_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int) {
  int changed = 0;
  const double it = mpre_int_tol(ctx), zt = mpre_zero_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || ctx->colCount[j] > 50 || !mpre_col_reducible(ctx, j)) continue;
    const double l = ctx->lb[j], u = ctx->ub[j];
    if (u - l <= zt) continue;
    const double p = ctx->lp->objSign * ctx->cost[j];
    const bool down = p >= 0;
    double T;
    if (!threshold(ctx, j, down, &T)) continue;
    // A little room against the rounding of the threshold.
    const double slack = 1e-9 * (1.0 + std::fabs(T));
    const bool isInt = mpre_is_int(ctx, j);
    if (down) {
      double nu = isInt ? std::ceil(T - it) : T + slack;
      nu = std::max(nu, l);
      if (nu < u - 1e-7 * (1.0 + std::fabs(u))) {
        mpre_set_ub(ctx, j, nu);
        changed = 1;
      }
    } else {
      double nl = isInt ? std::floor(T + it) : T - slack;
      nl = std::min(nl, u);
      if (nl > l + 1e-7 * (1.0 + std::fabs(l))) {
        mpre_set_lb(ctx, j, nl);
        changed = 1;
      }
    }
    if (ctx->ub[j] - ctx->lb[j] <= zt) {
      if (!mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed ? MPRE_REDUCED : MPRE_NONE;
}
