// The 'eli' pass: columns are substituted out through equality rows (Gaussian
// elimination on the working matrix) while the growth of the matrix stays small.  The
// first mode takes only the cheap substitutions (short pivot rows and columns, no net
// fill).  The full mode sweeps the columns in ascending count under a column-count
// limit and a fill limit that start small and are raised step by step: a sweep that
// finds nothing widens the limits, and the widening ends at the caller's fill limit.
#include <algorithm>
#include <vector>

#include "presolve/pass_eli_kernel.h"

namespace {

// One sweep over the live columns with at most countLimit entries, fewest first.
// Substitutions made go to *made; PRE_R_NOMEM or PRE_R_INFEASIBLE end it.
int eli_sweep(LpPresolveCtx *ctx, int countLimit, int maxRowLen, int fillCap, int *made,
              int *infeasible) {
  BbLpData *w = ctx->work;
  std::vector<int> cand;
  for (int j = 0; j < w->nModelCols; ++j)
    if (ctx->colCount[j] >= 1 && ctx->colCount[j] <= countLimit) cand.push_back(j);
  std::stable_sort(cand.begin(), cand.end(),
                   [ctx](int a, int b) { return ctx->colCount[a] < ctx->colCount[b]; });
  for (int j : cand) {
    // Counts grow by fill-in after the list was made.
    if (ctx->colCount[j] < 1 || ctx->colCount[j] > countLimit) continue;
    EliPivot pv;
    if (!pre_eli_choose_pivot(ctx, j, maxRowLen, 0.01, &pv)) continue;
    int fill = 0;
    if (!pre_eli_check(ctx, pv.row, j, pv.coef, pv.isFree, &fill) || fill > fillCap) continue;
    const int r = pre_eli_substitute(ctx, pv.row, j, pv.coef, pv.isFree);
    if (r == PRE_R_NOMEM) return r;
    ++*made;
    if (ctx->lb[j] > ctx->ub[j] + ctx->feasTol) {
      if (infeasible) *infeasible = 1;
      return PRE_R_INFEASIBLE;
    }
  }
  return PRE_R_NONE;
}

}  // namespace

int pre_eliminate(LpPresolveCtx *ctx, int fillLimit, int firstMode, int *infeasible) {
  if (infeasible) *infeasible = 0;
  BbLpData *w = ctx->work;
  int made = 0;
  if (firstMode) {
    const int r = eli_sweep(ctx, 2, 3, 0, &made, infeasible);
    if (r) return r;
    return made ? PRE_R_REMOVED : PRE_R_NONE;
  }

  // Full mode: the schedule of limits.  Pivot rows may be as long as the fill limit
  // lets them be; the row-length cap only bounds the work of one pivot choice.
  const int fillParam = std::max(fillLimit, 0);
  const int m = w->nRows;
  const int countMax = std::max(2, std::min(32, m / 4));
  const int fillMax = std::min(100, fillParam);
  int countLimit = 2, fill = std::min(10, fillParam), escalations = 0;
  for (int round = 0; round < 40; ++round) {
    const int before = made;
    const int maxRowLen = std::max(10, std::min(fill + 2, 200));
    const int r = eli_sweep(ctx, countLimit, maxRowLen, fill, &made, infeasible);
    if (r) return r;
    const bool progress = made > before;
    bool stop = false, escalate = false;
    if (!progress && countLimit > 16 && fill == fillParam) stop = true;
    if (countLimit > countMax) {
      escalate = true;
    } else if (progress && made - before > 50) {
      // Many substitutions at these limits: sweep again before widening.
    } else if (fill < fillMax) {
      if (countLimit <= 8) countLimit *= 4;
      else fill = std::min(std::min(4 * fill, 100), fillParam);
    } else {
      countLimit *= 4;
    }
    if (escalate) {
      if (fill == fillParam) countLimit = std::max(countLimit, m / 4);
      else fill = fillParam;
      if (fill > 100 && 20 * made > made + m) stop = true;
      if (++escalations >= 10) break;
      if (!progress && fill == fillParam && countLimit >= std::max(countMax, m / 4)) stop = true;
    }
    if (stop) break;
  }
  return made ? PRE_R_REMOVED : PRE_R_NONE;
}
