// The MIP presolve pass loop: entry checks on the columns, the integer-row pass
// 'sp0', then rounds of reductions until a round changes nothing.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "presolve/mip/mip_presolve.h"
#include "runtime/callback.h"

namespace {

// Entry steps: integer bounds rounded inward, crossed bounds, fixed columns.
int entry_steps(MipPresolveCtx *ctx, MipPresolveCounts *counts, int *callChanged) {
  const double it = mpre_int_tol(ctx), zt = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    if (mpre_is_int(ctx, j)) {
      if (ctx->lb[j] > -2147483646.0) {
        const double l = std::ceil(ctx->lb[j] - it);
        if (l != ctx->lb[j]) mpre_set_lb(ctx, j, l), ctx->boundsChanged = 1;
      }
      if (ctx->ub[j] < 2147483645.0) {
        const double u = std::floor(ctx->ub[j] + it);
        if (u != ctx->ub[j]) mpre_set_ub(ctx, j, u), ctx->boundsChanged = 1;
      }
    }
    if (ctx->lb[j] > ctx->ub[j] + ft) return MPRE_INFEASIBLE;
    if (ctx->ub[j] - ctx->lb[j] < zt) {
      mpre_set_ub(ctx, j, ctx->lb[j]);
      const int ok = mpre_is_int(ctx, j) ? pre_fix_col_value(ctx, ctx->record, j, counts)
                                   : pre_fix_col_real(ctx, ctx->record, j, counts);
      if (!ok) return MPRE_NO_MEMORY;
      *callChanged = 1;
    }
  }
  return 0;
}

int poll(MipPresolveCtx *ctx) {
  KXmodel m = ctx->model;
  const int a = m->nPreActive == 1
                    ? env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_PRESOLVE, 0)
                    : env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_MIP, 0);
  return a < 0 ? MPRE_STOPPED : a > 0 ? MPRE_TIME_LIMIT : 0;
}

}  // namespace

int mpre_pass_loop(MipPresolveCtx *ctx, int level, int *changed, MipPresolveCounts *counts,
                   int firstCall, int secondFirstCall) {
  *changed = 0;
  int callChanged = 0;
  const int logFlag = ctx->printLevel > 0;
  if (firstCall) {
    const int r = entry_steps(ctx, counts, &callChanged);
    if (r != 0) return r;
    const int sc = mpre_pass_sca(ctx, counts);
    if (sc > 2 || sc < 0) return sc;
    if (sc > 0) {
      *changed = 1;
      const int l = mpre_log_pass(ctx, counts, "sca", 2, ctx->timeLimit, ctx->start, logFlag);
      if (l) return l;
    }
  }
  // 'sp0': its result counts only with the simple passes switched on.
  const int s0 = pre_integer_row_pass(ctx, counts, (level & MIP_PRE_SIMPLE) != 0);
  if (level & MIP_PRE_SIMPLE) {
    if (s0 > 2 || s0 < 0) return s0;
    if (s0 == 2) *changed = 1;
    if (s0 > 0) callChanged = 1;
  }
  if (callChanged) {
    const int r = mpre_log_pass(ctx, counts, "sp0", 2, ctx->timeLimit, ctx->start, logFlag);
    if (r) return r;
  }
  if (firstCall && (level & MIP_PRE_SIMPLE)) {
    const int g = mpre_final_gub_passes(ctx, counts);
    if (g < 0 || g > 2) return g;
  }
  if (level & (MIP_PRE_SIMPLE | MIP_PRE_ELIM)) {
    int stall = 0;
    if (level & MIP_PRE_SIMPLE) {
      // The singleton group runs the core reductions with its column and bound steps.
      int groupChanged = 0;
      const int g = mpre_pass_sgs(ctx, counts, level, &groupChanged);
      if (g < 0 || g > 2) return g;
      if (g > 0) callChanged = 1;
    }
    for (int round = 0; round < 200 && !(level & MIP_PRE_SIMPLE); ++round) {
      const int before = counts->ncons + counts->nvars;
      const int r = mpre_core_reductions(ctx, counts);
      if (r < 0 || r > 2) return r;
      if (r == 0) break;
      callChanged = 1;
      const int l = mpre_log_pass(ctx, counts, "sp1", 2, ctx->timeLimit, ctx->start, logFlag);
      if (l) return l;
      if (const int p = poll(ctx)) return p;
      // Rounds that only move bounds end after a while.
      stall = counts->ncons + counts->nvars == before ? stall + 1 : 0;
      if (stall > 20) break;
    }
    if (secondFirstCall && (level & MIP_PRE_SIMPLE)) {
      const int r = pre_integer_row_pass(ctx, counts, 1);
      if (r < 0 || r > 2) return r;
      if (r == 2) *changed = 1;
      if (r > 0) {
        callChanged = 1;
        const int l = mpre_log_pass(ctx, counts, "sp0", 2, ctx->timeLimit, ctx->start, logFlag);
        if (l) return l;
      }
    }
  }
  ctx->passState[4] = 1;
  if (ctx->passState[3] < 0) ctx->passState[3] = 1;
  return callChanged ? MPRE_REDUCED : MPRE_NONE;
}
