// Column singletons of one row: two columns that appear only in the same row and whose
// costs are in the ratio of their coefficients (c_1 / a_1 = c_2 / a_2) are parallel
// columns; they are merged as the 'dcp' pass merges them.
#include <cmath>

#include "presolve/pass_merge_cols.h"

int pre_row_singleton_cols_lp(LpPresolveCtx *ctx, int row, const std::vector<int> &cols) {
  BbLpData *w = ctx->work;
  if (pre_has_basis(ctx) || !pre_row_live(ctx, row)) return PRE_R_NONE;
  auto coef = [&](int j) {
    for (const BbEntry &e : w->colMatrix[j])
      if (e.index == row) return e.value;
    return 0.0;
  };
  int merged = 0;
  for (size_t p = 0; p < cols.size(); ++p) {
    const int j2 = cols[p];
    if (j2 >= w->nModelCols || ctx->colCount[j2] != 1 || ctx->lb[j2] >= ctx->ub[j2]) continue;
    const double a2 = coef(j2);
    if (a2 == 0.0) continue;
    for (size_t q = p + 1; q < cols.size(); ++q) {
      const int j1 = cols[q];
      if (j1 >= w->nModelCols || ctx->colCount[j1] != 1 || ctx->lb[j1] >= ctx->ub[j1]) continue;
      const double a1 = coef(j1);
      if (a1 == 0.0) continue;
      const double alpha = a1 / a2, c1 = ctx->cost[j1];
      if (!std::isfinite(alpha) || !pre_costs_in_ratio(c1, alpha, ctx->cost[j2])) continue;
      if (pre_merge_parallel_cols(ctx, j1, j2, alpha) == PRE_R_NOMEM) return PRE_R_NOMEM;
      ++merged;
    }
  }
  return merged ? PRE_R_REMOVED : PRE_R_NONE;
}
