// Column reductions of the simple pass group: crossed bounds, empty columns fixed at
// the bound their cost prefers, and columns whose bounds have met.  Implied-free
// column singletons are substituted by the later reductions (see pre_doubleton_eq_lp).
#include <cmath>

#include "presolve/presolve_ctx.h"

namespace {

bool eligible(const LpPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && !(ctx->work->colFlags[j] & BB_ROW_NONLINEAR) &&
         !(ctx->isInt && ctx->isInt[j]);
}

}  // namespace

int pre_column_reductions(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                          int) {
  BbLpData *w = ctx->work;
  const double tol = ctx->feasTol, z = w->zeroTol, sigma = w->objSign;
  int changed = 0, substituted = 0;
  for (int j = 0; j < w->nCols; ++j) {
    if (ctx->colCount[j] < 0) continue;
    double &lb = ctx->lb[j], &ub = ctx->ub[j];
    if (lb - tol > ub) return -1 - j;
    if (ub < lb) {
      const double oldL = lb, oldU = ub;
      lb = ub = 0.5 * (oldL + oldU);
      prop_ub_changed(w, j, oldU, ub);
      prop_lb_changed(w, j, oldL, lb);
    }
    if (ctx->colCount[j] == 0 && eligible(ctx, j)) {
      const double c = ctx->cost[j], L = lb, U = ub;
      double x;
      if (sigma * c <= 0.0) {
        if (c == 0.0) {
          if (lb <= -BB_INF && ub >= BB_INF) x = 0.0;
          else x = std::fabs(ub) <= std::fabs(lb) ? ub : lb;
        } else if (ub >= BB_INF) {
          // The objective improves without limit along this column: the dual is
          // infeasible (the caller decides between infeasible and unbounded).
          if (std::fabs(c) >= z) return -1 - w->nCols - j;
          x = lb <= -BB_INF ? 0.0 : lb;
        } else {
          x = ub;
        }
      } else if (lb > -BB_INF) {
        x = lb;
      } else {
        if (std::fabs(c) >= z) return -1 - w->nCols - j;
        x = ub >= BB_INF ? 0.0 : ub;
      }
      lb = ub = x;
      if (!pre_fix_col_lp(ctx, record, j, counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
      changed = 1;
      continue;
    }
    if (std::fabs(lb - ub) < z && (!pre_has_basis(ctx) || ctx->colBasis[j] < 0) &&
        !(w->colFlags[j] & BB_ROW_NONLINEAR)) {
      if (lb < ub - z / 1000.0) {
        bool matters = false;
        for (const BbEntry &e : w->cols[j])
          if (pre_row_live(ctx, e.index) && std::fabs(e.value * (ub - lb)) > tol) matters = true;
        if (matters) continue;
      }
      const double L = lb, U = ub;
      ub = lb;
      if (U != lb) prop_ub_changed(w, j, U, lb);
      if (!pre_fix_col_lp(ctx, record, j, counts, -1, -1, L, U, 0, -1)) return PRE_R_NOMEM;
      substituted = 1;
    }
  }
  return substituted ? PRE_R_REMOVED : changed ? PRE_R_CHANGED : PRE_R_NONE;
}
