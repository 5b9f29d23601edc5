// Fixing columns, removing rows and tightening bounds in the MIP presolve working copy.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/mip_presolve.h"

// Takes columns and rows out of the working copy and moves single bounds, keeping both matrix
// copies, the live counts and the row activity counters in step. The two fixing functions push an
// undo record first and then come here, where the column's value is folded into the objective
// constant and the right-hand sides. A column count of -1 marks a column as gone, and later calls
// to fix it return at once.
void pre_remove_fixed_col_mip(MipPresolveCtx *ctx, int j, double v, MipPresolveCounts *counts) {
  if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
  ctx->lp->objConstant += ctx->cost[j] * v;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i)) continue;
    // With x fixed at 2, 2x + 3y <= 10 becomes 3y <= 6.
    ctx->rhs[i] -= e.value * v;
    // The fixed column's share leaves both sides of the row's activity; the residuals
    // keep their values because the right-hand side moved by the same amount.
    BbLpData *lp = ctx->lp;
    // The counters hold the column's share at its bounds, so they can be adjusted in place only if
    // both bounds equal a finite v; otherwise the row is flagged inexact.
    if (ctx->lb[j] != v || ctx->ub[j] != v || !(std::fabs(v) < 1e28)) {
      lp->rowFlags[i] |= BB_ROW_INEXACT;
    } else if (!lp->termCount.empty()) {
      lp->termCount[i] -= 1;
      lp->minCount[i] -= 1;
      lp->maxCount[i] -= 1;
    }
    auto &row = ctx->lp->rowMatrix[i];
    auto it = std::find_if(row.begin(), row.end(), [j](const MpreEntry &x) { return x.index == j; });
    if (it != row.end()) row.erase(it);
    if (counts) counts->nnz -= 1;
  }
  ctx->lp->colMatrix[j].clear();
  ctx->colCount[j] = -1;
}

int pre_fix_col_real(MipPresolveCtx *ctx, PresolveRecord *record, int j, MipPresolveCounts *counts) {
  if (ctx->colCount[j] < 0) return 1;
  if (counts) counts->nvars -= 1;
  // The value is read from the lower bound, so the caller must have put it there beforehand.
  const double v = ctx->lb[j];
  if (!pre_push_fix_real(record, j, v)) return 0;
  pre_remove_fixed_col_mip(ctx, j, v, counts);
  return 1;
}

int pre_fix_col_value(MipPresolveCtx *ctx, PresolveRecord *record, int j,
                      MipPresolveCounts *counts) {
  if (ctx->colCount[j] < 0) return 1;
  if (counts) {
    if (ctx->isBinary[j]) counts->nbin -= 1;
    counts->nint -= 1;
    counts->nvars -= 1;
  }
  ctx->isBinary[j] = 0;
  const double v = ctx->lb[j];
  // Values beyond the int range go into a real record, since the cast would overflow.
  const int ok = std::fabs(v) > 2147483645.0 ? pre_push_fix_real(record, j, v)
                                             : pre_push_fix_int(record, j, static_cast<int>(v));
  if (!ok) return 0;
  pre_remove_fixed_col_mip(ctx, j, v, counts);
  return 1;
}

void pre_remove_row(MipPresolveCtx *ctx, int i, MipPresolveCounts *counts) {
  if (mpre_row_removed(ctx, i)) return;
  // The row may have been found redundant through bounds a bound pass will give back.
  mpre_keep_row_bounds(ctx, i);
  ctx->lp->rowFlags[i] |= BB_ROW_REMOVED;
  ctx->lp->rowClass[i] = BB_ROWCLASS_REMOVED;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    auto &col = ctx->lp->colMatrix[e.index];
    auto it = std::find_if(col.begin(), col.end(), [i](const MpreEntry &x) { return x.index == i; });
    if (it != col.end()) col.erase(it);
    // The test for a positive count leaves the -1 of a removed column untouched.
    if (ctx->colCount[e.index] > 0) ctx->colCount[e.index] -= 1;
    if (counts) counts->nnz -= 1;
  }
  ctx->lp->rowMatrix[i].clear();
  if (counts) counts->ncons -= 1;
}

namespace {

// A bound change smaller than this is not worth recording.
bool tighter(double now, double v) { return v > now + 1e-9 * std::max(1.0, std::fabs(now)); }

}  // namespace

int pre_tighten_lb(MipPresolveCtx *ctx, int j, double v) {
  // The tolerance comes off before rounding up: at 1e-6, 2.0000001 gives 2 rather than 3, while
  // 2.3 gives 3.
  if (mpre_is_int(ctx, j) || ctx->impliedInt[j]) v = std::ceil(v - mpre_int_tol(ctx));
  if (!tighter(ctx->lb[j], v)) return 0;
  mpre_set_lb(ctx, j, v);
  ctx->boundsChanged = 1;
  // -1 reports bounds crossed by more than the feasibility tolerance, tested after the new bound
  // is set; a smaller crossing still counts as a change.
  return ctx->lb[j] > ctx->ub[j] + mpre_feas_tol(ctx) ? -1 : 1;
}

int pre_tighten_ub(MipPresolveCtx *ctx, int j, double v) {
  if (mpre_is_int(ctx, j) || ctx->impliedInt[j]) v = std::floor(v + mpre_int_tol(ctx));
  // Negating both values turns a decrease into the increase that the helper tests: 5 to 4 is
  // checked as -5 to -4.
  if (!tighter(-ctx->ub[j], -v)) return 0;
  mpre_set_ub(ctx, j, v);
  ctx->boundsChanged = 1;
  return ctx->lb[j] > ctx->ub[j] + mpre_feas_tol(ctx) ? -1 : 1;
}
