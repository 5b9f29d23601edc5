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

namespace {

// The switch marks of the column classification (a binary that switches a column
// between 0 and a positive range), which the variable-bound records are collected
// from.  The classes and the other column flags stay the lock analysis's own.
void collect_vub_records(MipPresolveCtx *ctx) {
  BbLpData *lp = ctx->lp;
  const int n = ctx->n;
  const std::vector<short> classes(lp->colClass.begin(), lp->colClass.begin() + n);
  const std::vector<unsigned> flags(lp->colFlags.begin(), lp->colFlags.end());
  const auto rowFlags = lp->rowFlags;
  const auto rowFlags2 = lp->rowFlags2;
  std::vector<int> classWork(2 * static_cast<size_t>(n) + 2, 0);
  const bool marked = prop_classify_columns(ctx->model, lp, lp->colClass.data(), lp->rowClass.data(),
                                            ctx->ip->colToInt, ctx->colCount.data(), ctx->lb, ctx->ub,
                                            ctx->cost.data(), ctx->rhs.data(), classWork.data(), 0, 0) == 0;
  std::vector<unsigned> marks(static_cast<size_t>(n), 0u);
  for (int j = 0; marked && j < n; ++j) marks[j] = lp->colFlags[j] & (COLF_SWITCHED | COLF_SWITCH_BINARY);
  std::copy(classes.begin(), classes.end(), lp->colClass.begin());
  std::copy(flags.begin(), flags.end(), lp->colFlags.begin());
  lp->rowFlags = rowFlags;
  lp->rowFlags2 = rowFlags2;
  for (int j = 0; j < n; ++j) lp->colFlags[j] = (lp->colFlags[j] & ~(COLF_SWITCHED | COLF_SWITCH_BINARY)) | marks[j];
  std::vector<int> used(static_cast<size_t>(n) + ctx->XC + 1, 0);
  prop_vub_list_free(&ctx->vubList);
  (void)prop_collect_vub_rows(nullptr, lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), &ctx->vubList, used.data());
}

}  // namespace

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
  const int n = ctx->n;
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
    collect_vub_records(ctx);
    mpre_mark_tight_rows(ctx);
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
  mpre_tight_pairs_to_equalities(ctx);
  return 0;
}

void mpre_mark_tight_rows(MipPresolveCtx *ctx) {
  BbLpData *lp = ctx->lp;
  BbIpData *ip = ctx->ip;
  const int n = ctx->n;
  std::vector<int> locks(static_cast<size_t>(n) + 1, 0);
  std::vector<double> cost(ctx->cost.begin(), ctx->cost.begin() + n);
  cost.push_back(0.0);
  ctx->lockRows = 0;
  prop_column_locks(lp, lp->rowClass.data(), lp->colClass.data(), ip, mpre_zero_tol(ctx), ip->nIntCols, 0, 0,
                    ip->colToInt, ip->intCols, &ctx->lockRows, ctx->colCount.data(), cost.data(), ctx->lb, ctx->ub,
                    ctx->rhs.data(), locks.data());
}

int mpre_tight_pairs_to_equalities(MipPresolveCtx *ctx) {
  if (ctx->lockRows <= 0) return 0;
  BbLpData *lp = ctx->lp;
  int made = 0;
  for (int i = 0; i < ctx->m; ++i) {
    unsigned &fl = lp->rowFlags[i];
    const int s = lp->rowSense[i];
    if ((fl & BB_ROW_REMOVED) || !(fl & ROWF_TIGHT) || s == BB_SENSE_E || s == BB_SENSE_N) continue;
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
    ++made;
  }
  return made;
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
    collect_vub_records(ctx);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
