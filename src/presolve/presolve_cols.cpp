// Column reductions of the simple pass group: crossed bounds, empty columns fixed at
// the bound their cost prefers, columns whose bounds have met, and implied-free column
// singletons of an equality row, which are substituted out together with their row.
#include <cmath>

#include "presolve/presolve_ctx.h"

namespace {

bool eligible(const LpPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && !(ctx->work->colFlags[j] & BB_ROW_NONLINEAR) &&
         !(ctx->isInt && ctx->isInt[j]);
}

// Column j appears only in equality row r (coefficient a) and the rest of the row
// keeps it within its bounds: j is computed from the row in postsolve, the row goes,
// and j's cost moves onto the other columns of the row (c_q -= c_j a_q / a).  The
// duals follow from y_r = c_j / a with j basic and the row's slack nonbasic.
bool implied_free_singleton(LpPresolveCtx *ctx, int j, int *row, double *coef) {
  BbLpData *w = ctx->work;
  if (j >= w->nModelCols || pre_has_basis(ctx)) return false;
  int r = -1;
  double a = 0.0;
  pre_col_first_live_entry(ctx, j, &r, &a);
  if (r < 0 || w->rowSense[r] != 'E' || (w->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  if (std::fabs(a) < 1e-7 || pre_row_live_entries(ctx, r) < 2) return false;
  prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
  double lo, up;
  prop_implied_col_bounds(w, r, j, a, &lo, &up);
  const double L = ctx->lb[j], U = ctx->ub[j];
  const bool loOk = L <= -BB_INF || (lo > -BB_INF && lo >= L - 1e-12 * (1.0 + std::fabs(L)));
  const bool upOk = U >= BB_INF || (up < BB_INF && up <= U + 1e-12 * (1.0 + std::fabs(U)));
  if (!loOk || !upOk) return false;
  *row = r;
  *coef = a;
  return true;
}

int substitute_singleton(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                         int j, int r, double a) {
  BbLpData *w = ctx->work;
  if (!pre_push_col_from_row(ctx, record, r, j, -1)) return PRE_R_NOMEM;
  const double cj = ctx->cost[j];
  if (cj != 0.0) {
    for (const BbEntry &e : w->rows[r])
      if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0)
        ctx->cost[e.index] -= cj * e.value / a;
    w->objConstant += cj * ctx->rhs[r] / a;
  }
  ctx->colCount[j] = -1;
  counts->cols -= 1;
  counts->nnz -= 1;
  if (!pre_remove_row_lp(r, ctx, record, counts, 1)) return PRE_R_NOMEM;
  return PRE_R_REMOVED;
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
      continue;
    }
    int r = -1;
    double a = 0.0;
    if (ctx->colCount[j] == 1 && eligible(ctx, j) && implied_free_singleton(ctx, j, &r, &a)) {
      const int st = substitute_singleton(ctx, record, counts, j, r, a);
      if (st == PRE_R_NOMEM) return PRE_R_NOMEM;
      substituted = 1;
    }
  }
  return substituted ? PRE_R_REMOVED : changed ? PRE_R_CHANGED : PRE_R_NONE;
}
