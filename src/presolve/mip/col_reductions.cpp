// Column pass of the singleton group: empty columns go to the bound their cost
// prefers, column singletons and columns locked in one direction go through the
// singleton and dual-fixing toolkit.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dup.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// An empty column at the best point of its range; -2 when the cost improves without
// limit.
int empty_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  const double zt = mpre_zero_tol(ctx);
  const double c = ctx->cost[j], p = ctx->lp->objSign * c;
  const double l = ctx->lb[j], u = ctx->ub[j];
  const bool isInt = mpre_is_int(ctx, j);
  const bool lf = isInt ? l > -2147483646.0 : l > -1e28;
  const bool uf = isInt ? u < 2147483645.0 : u < 1e28;
  double v;
  if (p > 0) {
    if (lf) v = l;
    else if (std::fabs(c) >= zt) return MPRE_UNBOUNDED;
    else v = uf ? std::min(0.0, u) : 0.0;
  } else if (p < 0) {
    if (uf) v = u;
    else if (std::fabs(c) >= zt) return MPRE_UNBOUNDED;
    else v = lf ? std::max(0.0, l) : 0.0;
  } else {
    v = std::max(lf ? l : -1e30, std::min(0.0, uf ? u : 1e30));
  }
  return mpre_fix_at(ctx, j, v, counts) ? 1 : 3;
}

}  // namespace

int mpre_core_column_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int mode,
                                int *outFlag) {
  if (outFlag) *outFlag = 0;
  int result = 0;
  const double ft = mpre_feas_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    if (ctx->lb[j] > ctx->ub[j] + ft) return MPRE_INFEASIBLE;
    if (!mpre_col_reducible(ctx, j)) continue;
    if (ctx->colCount[j] == 0) {
      const int r = empty_column(ctx, counts, j);
      if (r != 1) return r;
      result = std::max(result, 1);
      continue;
    }
    if (ctx->colCount[j] == 1 && ctx->lb[j] > 100.0 && ctx->lb[j] < 1e28 && ctx->ub[j] > ctx->lb[j]) {
      // A singleton far from zero on a unit coefficient moves to a lower bound of 0.
      const MpreEntry e = ctx->lp->colMatrix[j].front();
      const double b = ctx->rhs[e.index];
      if (std::fabs(std::fabs(e.value) - 1.0) <= mpre_zero_tol(ctx) &&
          std::fabs(b - e.value * ctx->lb[j]) <= std::fabs(b)) {
        if (pre_scale_shift_col(ctx, j, ctx->lb[j], 1.0) != 0) return MPRE_NO_MEMORY;
        mpre_refresh_activities(ctx);
        result = std::max(result, 1);
      }
    }
    if (ctx->colCount[j] >= 2 && ctx->ub[j] > ctx->lb[j]) {
      // Doubleton rows of j over one partner: a reduction ends this column.
      const int d = mprb_parallel_doubletons(ctx, counts, j);
      if (d < 0) return MPRE_INFEASIBLE;
      if (d > 0) {
        result = 2;
        continue;
      }
    }
    const int row = ctx->colCount[j] == 1 ? ctx->lp->colMatrix[j].front().index : -1;
    const bool wasEq = row >= 0 && ctx->lp->rowSense[row] == MPRE_SENSE_E;
    const int r = pre_col_singleton(ctx, counts, j, mode);
    if (r < 0 || r > 2) return r;
    if (r == 2) {
      result = 2;
      // A half-free column left its row, which stays as an inequality.
      if (outFlag && wasEq && ctx->colCount[j] < 0 && !mpre_row_removed(ctx, row) &&
          ctx->lp->rowSense[row] != MPRE_SENSE_E)
        *outFlag = 1;
    } else if (r == 1) {
      result = std::max(result, 1);
    }
  }
  return result;
}
