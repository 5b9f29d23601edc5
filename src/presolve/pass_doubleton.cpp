// Doubleton equalities of the core row reductions: a_j x_j + a_k x_k = b with both
// columns live.  One column is substituted out through the row (the one with fewer
// entries first), its bounds moving onto the other column unless the rows imply them.
#include <cmath>

#include "presolve/pass_eli_kernel.h"

int pre_doubleton_eq_lp(LpPresolveCtx *ctx, int row) {
  BbLpData *w = ctx->work;
  if (!pre_row_live(ctx, row) || w->rowSense[row] != 'E' || (w->rowFlags[row] & BB_ROW_NONLINEAR))
    return PRE_R_NONE;
  int cols[2], n = 0;
  for (const BbEntry &e : w->rows[row])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) {
      if (n == 2) return PRE_R_NONE;
      cols[n++] = e.index;
    }
  if (n != 2) return PRE_R_NONE;
  if (ctx->colCount[cols[1]] < ctx->colCount[cols[0]]) std::swap(cols[0], cols[1]);
  for (const int j : cols) {
    EliPivot pv;
    if (!pre_eli_choose_pivot(ctx, j, 2, 0.01, &pv) || pv.row != row) continue;
    int fill = 0;
    if (!pre_eli_check(ctx, row, j, pv.coef, pv.isFree, &fill)) continue;
    return pre_eli_substitute(ctx, row, j, pv.coef, pv.isFree);
  }
  return PRE_R_NONE;
}
