// Set-up of the MIP presolve working copy before the pass rounds: row classes, the
// variable-bound rows and the column locks, the integrality tolerance rule, the
// conflict graph of the working columns, and the two-entry inequality rows that some
// optimal solution meets with equality.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "presolve/mip/mip_presolve.h"

int mpre_rows_bound_pass(MipPresolveCtx *ctx) {
  if (ctx->lp->nNonlinearRows > 0) return 0;
  for (int j = 0; j < ctx->n; ++j) {
    // Bounds implied on continuous columns are relaxed a little, and such a bound could
    // reach the returned point: only integer columns take them.
    if (ctx->colCount[j] <= 0 || !mpre_is_int(ctx, j)) continue;
    double lo, up;
    const int r = pre_col_implied_bounds(ctx->lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), j,
                                         nullptr, &lo, &up);
    if (r & 2 && pre_tighten_lb(ctx, j, lo) < 0) return 0;
    if (r & 4 && pre_tighten_ub(ctx, j, up) < 0) return 0;
  }
  return 1;
}

int mpre_setup_analysis(MipPresolveCtx *ctx, ConflictGraph *callerGraph, int *infeasible) {
  *infeasible = 0;
  BbLpData *lp = ctx->lp;
  BbIpData *ip = ctx->ip;
  const int n = ctx->n, m = ctx->m;
  const double zt = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx);
  try {
    // Row classes.
    std::vector<int> setRowOf(static_cast<size_t>(n) + ctx->XC + 1, 0);
    int sets = 0, cover = 0, badRow = 0;
    if (prop_classify_all_rows(lp, ctx->model, lp->rowClass.data(), &sets, &cover, ft, zt, 0,
                               ip->colToInt, ip->intLower, ip->intUpper, nullptr, &badRow, ctx->lb,
                               ctx->ub, ctx->rhs.data(), 0, ctx->realWork.data(),
                               setRowOf.data()) != 0)
      return KXERR_INTERNAL_ERROR;
    if (badRow < 0) {
      *infeasible = 1;
      return 0;
    }
    // Variable-bound rows and the column locks.
    std::vector<int> used(static_cast<size_t>(n) + ctx->XC + 1, 0);
    prop_vub_list_free(&ctx->vubList);
    (void)prop_collect_vub_rows(nullptr, lp, ip, ctx->lb, ctx->ub, ctx->rhs.data(), &ctx->vubList,
                                used.data());
    std::vector<int> locks(static_cast<size_t>(n) + 1, 0);
    std::vector<double> cost(ctx->cost.begin(), ctx->cost.begin() + n);
    cost.push_back(0.0);
    ctx->lockRows = 0;
    prop_column_locks(lp, lp->rowClass.data(), lp->colClass.data(), ip, zt, ip->nIntCols, 0, 0,
                      ip->colToInt, ip->intCols, &ctx->lockRows, ctx->colCount.data(), cost.data(),
                      ctx->lb, ctx->ub, ctx->rhs.data(), locks.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The tight integrality tolerance: once one pass of bound propagation went through
  // every row.  It goes into the solve's own option copy, which the MIP solve puts back
  // on every exit.
  MipOptions *mo = ctx->options;
  if (mo && lp->nNonlinearRows == 0 && mo->nUseIntZeroTol != 0 && mo->dIntTol > 1e-9 &&
      mpre_rows_bound_pass(ctx)) {
    mo->dIntTol = 1e-9;
    mo->dRelIntTol = 1e-9;
  }
  // The conflict graph of the working columns, seeded with the caller's edges among
  // binaries that carry a cost.
  const int nc = n + ctx->XC;
  ctx->conflicts = cgraph_create(nc, nc + 100);
  if (!ctx->conflicts) return KXERR_NOT_ENOUGH_MEMORY;
  if (callerGraph) {
    try {
      std::vector<int> map(static_cast<size_t>(std::max(callerGraph->n, 1)), -1);
      for (int j = 0; j < callerGraph->n && j < n; ++j)
        if (mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0 &&
            std::fabs(ctx->cost[j]) >= zt)
          map[j] = j;
      cgraph_copy_mapped(ctx->conflicts, callerGraph, map.data(), 0);
    } catch (const std::bad_alloc &) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // Two-entry inequality rows that the lock analysis marked become equalities.
  if (ctx->lockRows > 0) {
    for (int i = 0; i < m; ++i) {
      unsigned &fl = lp->rowFlags[i];
      const int s = lp->rowSense[i];
      if ((fl & BB_ROW_REMOVED) || !(fl & ROWF_TIGHT) || s == BB_SENSE_E || s == BB_SENSE_N)
        continue;
      if (lp->termCount[i] != 3 || lp->rowMatrix[i].size() != 2) continue;
      // The slack leaves the row: it was finite on the minimum side of a 'L' row and on
      // the maximum side of a 'G' row.
      if (s == BB_SENSE_L) lp->minCount[i] -= 1;
      else lp->maxCount[i] -= 1;
      lp->termCount[i] -= 1;
      lp->rowSense[i] = BB_SENSE_E;
      for (const MpreEntry &e : lp->rowMatrix[i])
        if (e.value != 0.0) lp->colClass[e.index] = COLCLASS_MIXED_EQ;
      ctx->rebuild = 1;
    }
  }
  return 0;
}

int mpre_refresh_working_model(MipPresolveCtx *ctx, int *infeasible) {
  *infeasible = 0;
  BbLpData *lp = ctx->lp;
  BbIpData *ip = ctx->ip;
  const int n = ctx->n;
  const double zt = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx);
  try {
    for (int i = 0; i < ctx->m; ++i)
      if (!(lp->rowFlags[i] & BB_ROW_REMOVED) && (lp->rowFlags[i] & BB_ROW_INEXACT))
        prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
    std::vector<int> setRowOf(static_cast<size_t>(n) + ctx->XC + 1, 0);
    int sets = 0, cover = 0, badRow = 0;
    if (prop_classify_all_rows(lp, ctx->model, lp->rowClass.data(), &sets, &cover, ft, zt, 0, ip->colToInt,
                               ip->intLower, ip->intUpper, nullptr, &badRow, ctx->lb, ctx->ub, ctx->rhs.data(), 0,
                               ctx->realWork.data(), setRowOf.data()) != 0)
      return KXERR_INTERNAL_ERROR;
    if (badRow < 0) {
      *infeasible = 1;
      return 0;
    }
    std::vector<int> used(static_cast<size_t>(n) + ctx->XC + 1, 0);
    prop_vub_list_free(&ctx->vubList);
    (void)prop_collect_vub_rows(nullptr, lp, ip, ctx->lb, ctx->ub, ctx->rhs.data(), &ctx->vubList, used.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
