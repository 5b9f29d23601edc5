// Undo writers of LP presolve: a fixed column and a removed row.  Each pushes its
// record before it changes the working model.
#include "presolve/presolve_ctx.h"

int pre_fix_col_lp(LpPresolveCtx *ctx, PresolveRecord *record, int j, PresolveCounts *counts,
                   int R2, int R1, double L, double U, int allowBasic, int R3) {
  BbLpData *w = ctx->work;
  int k = 0;
  for (const BbEntry &e : w->cols[j])
    if (e.value != 0.0 && pre_row_live(ctx, e.index)) ++k;
  int *ip = pre_stack_push_ints(record, k + 6);
  if (!ip) return 0;
  double *rp = pre_stack_push_reals(record, k + 4);
  if (!rp) {
    record->intTop -= k + 6;
    return 0;
  }
  const double v = ctx->lb[j];
  int t = 0;
  int singleLive = 0;
  if (R1 >= 0 && R1 == R2) singleLive = pre_row_live_entries(ctx, R2) == 1;
  for (const BbEntry &e : w->cols[j]) {
    if (e.value == 0.0 || !pre_row_live(ctx, e.index)) continue;
    ip[t] = e.index;
    rp[t] = e.value;
    ++t;
    ctx->rhs[e.index] -= e.value * v;
    w->rowFlags[e.index] |= BB_ROW_INEXACT;
  }
  ip[k] = R1;
  ip[k + 1] = R2;
  ip[k + 2] = (R1 >= 0 && R1 == R2 && (singleLive || allowBasic)) ? ~k : k;
  ip[k + 3] = R3;
  ip[k + 4] = j;
  ip[k + 5] = LPU_COL_FIXED;
  rp[k] = L;
  rp[k + 1] = U;
  rp[k + 2] = ctx->cost[j];
  rp[k + 3] = v;
  w->objConstant += ctx->cost[j] * v;
  ctx->colCount[j] = -1;
  counts->cols -= 1;
  counts->nnz -= k;
  return 1;
}

int pre_remove_row_lp(int r, LpPresolveCtx *ctx, PresolveRecord *record,
                      PresolveCounts *counts, int updateColumns) {
  int *ip = pre_stack_push_ints(record, 2);
  if (!ip) return 0;
  ip[0] = r;
  ip[1] = LPU_ROW_REMOVED;
  BbLpData *w = ctx->work;
  w->rowClass[r] = BB_ROWCLASS_REMOVED;
  w->rowFlags[r] |= BB_ROW_REMOVED;
  if (updateColumns) {
    for (const BbEntry &e : w->rows[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      ctx->colCount[e.index] -= 1;
      counts->nnz -= 1;
    }
  }
  counts->rows -= 1;
  return 1;
}
