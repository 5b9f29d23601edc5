// The 'sdb' pass, dual fixing: a column whose cost pushes it towards one bound and
// which no row stops from moving there (every row it meets is an inequality that the
// move only loosens) is fixed at that bound.  With the rows turned into equalities with
// slack columns, a row counts as an inequality while its own slack column is still
// there with zero cost and bounds [0, inf).
#include <cmath>

#include "presolve/presolve_ctx.h"

namespace {

// +1 when row i is a <= row, -1 a >= row, 0 an equality (or unknown).
int row_side(const LpPresolveCtx *ctx, int i) {
  const BbLpData *w = ctx->work;
  const char t = w->rowSense[i];
  if (t == 'L') return 1;
  if (t == 'G') return -1;
  if (t != 'E') return 0;
  const int s = ctx->rowSlack[i] - 1;
  if (s < 0 || ctx->colCount[s] != 1 || ctx->cost[s] != 0.0 || ctx->lb[s] != 0.0 ||
      ctx->ub[s] < BB_INF)
    return 0;
  for (const BbEntry &e : w->cols[s])
    if (e.index == i && e.value != 0.0) return e.value > 0.0 ? 1 : -1;
  return 0;
}

}  // namespace

int pre_dual_bounds(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  if (pre_has_basis(ctx)) return PRE_R_NONE;
  const double sigma = w->objSign;
  int fixed = 0;
  for (int j = 0; j < w->nModelCols; ++j) {
    if (ctx->colCount[j] < 1 || (w->colFlags[j] & BB_ROW_NONLINEAR) || (ctx->isInt && ctx->isInt[j]))
      continue;
    const double c = sigma * ctx->cost[j], L = ctx->lb[j], U = ctx->ub[j];
    if (L == U) continue;
    // down: lowering x_j loosens every row; up: raising it does.
    bool down = true, up = true;
    for (const BbEntry &e : w->cols[j]) {
      if (e.value == 0.0 || !pre_row_live(ctx, e.index)) continue;
      if (w->rowFlags[e.index] & BB_ROW_NONLINEAR) {
        down = up = false;
        break;
      }
      const int side = row_side(ctx, e.index);
      const double dir = side * e.value;  // > 0: the row limits increases of x_j
      if (side == 0) {
        down = up = false;
        break;
      }
      if (dir > 0.0) up = false;
      else down = false;
    }
    double v;
    if (down && c >= 0.0 && L > -BB_INF) v = L;
    else if (up && c <= 0.0 && U < BB_INF) v = U;
    else continue;
    if (v == L) {
      ctx->ub[j] = L;
      prop_ub_changed(w, j, U, L);
    } else {
      ctx->lb[j] = U;
      prop_lb_changed(w, j, L, U);
    }
    if (!pre_fix_col_lp(ctx, ctx->record, j, &ctx->counts, -1, -1, L, U, 0, -1))
      return PRE_R_NOMEM;
    ++fixed;
  }
  return fixed ? PRE_R_REMOVED : PRE_R_NONE;
}
