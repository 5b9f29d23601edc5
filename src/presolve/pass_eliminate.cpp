// The 'eli' pass: columns are substituted out through equality rows (Gaussian
// elimination on the working matrix) while the growth of the matrix stays small.  The
// first mode takes only the cheap substitutions (short pivot rows and columns, no net
// fill); the full mode allows longer rows and some fill up to the caller's limit.
#include <algorithm>

#include "presolve/pass_eli_kernel.h"

int pre_eliminate(LpPresolveCtx *ctx, int fillLimit, int firstMode, int *infeasible) {
  if (infeasible) *infeasible = 0;
  BbLpData *w = ctx->work;
  const int maxRowLen = firstMode ? 3 : 10;
  const int maxColLen = firstMode ? 2 : 6;
  const int fillCap = firstMode ? 0 : std::min(std::max(fillLimit, 0), 10);
  int done = 0;
  for (int j = 0; j < w->nModelCols; ++j) {
    if (ctx->colCount[j] < 1 || ctx->colCount[j] > maxColLen) continue;
    EliPivot pv;
    if (!pre_eli_choose_pivot(ctx, j, maxRowLen, 0.01, &pv)) continue;
    int fill = 0;
    if (!pre_eli_check(ctx, pv.row, j, pv.coef, pv.isFree, &fill) || fill > fillCap) continue;
    const int r = pre_eli_substitute(ctx, pv.row, j, pv.coef, pv.isFree);
    if (r == PRE_R_NOMEM) return r;
    ++done;
    if (ctx->lb[j] > ctx->ub[j] + ctx->feasTol) {
      if (infeasible) *infeasible = 1;
      return PRE_R_INFEASIBLE;
    }
  }
  return done ? PRE_R_REMOVED : PRE_R_NONE;
}
