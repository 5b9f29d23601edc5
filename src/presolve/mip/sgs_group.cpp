// The singleton and set-row group of the MIP presolve pass loop: core row reductions
// ('sp1') alternating with the column pass, then one bound step ('spb'), the
// single-knapsack step ('spk') and the dual fixing of one-sided columns, round after
// round until a round changes nothing.
#include "model/model.h"
#include "presolve/mip/gub.h"
#include "presolve/mip/mip_presolve.h"
#include "runtime/callback.h"

namespace {

int poll(MipPresolveCtx *ctx) {
  KXmodel m = ctx->model;
  const int a = m->nPreActive == 1
                    ? env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_PRESOLVE, 0)
                    : env_callback_dispatch(m, ctx->start, ctx->timeLimit, KX_LOC_MIP, 0);
  return a < 0 ? MPRE_STOPPED : a > 0 ? MPRE_TIME_LIMIT : 0;
}

int log_and_poll(MipPresolveCtx *ctx, MipPresolveCounts *counts, const char *tag) {
  const int l = mpre_log_pass(ctx, counts, tag, 2, ctx->timeLimit, ctx->start, ctx->printLevel > 0);
  if (l) return l;
  return poll(ctx);
}

}  // namespace

// The first and every tenth bound step is the full pass.
int mpre_bound_step_is_full(int count, int force) { return force || count % 10 == 0; }

int mpre_pass_sgs(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, int *changed) {
  if (!(level & MIP_PRE_SIMPLE)) return MPRE_NONE;
  ctx->coeSwitched = 1;
  int any = 0, boundSteps = 0, boundState = 0, stall = 0;
  for (int round = 0; round < 200; ++round) {
    const long long before = static_cast<long long>(counts->ncons) + counts->nvars + counts->nnz;
    int reduced = 0;
    for (int inner = 0; inner < 50; ++inner) {
      const int r = mpre_core_reductions(ctx, counts);
      if (r < 0 || r > 2) return r;
      if (r > 0) reduced = 1;
      int out = 0;
      const int c = mpre_core_column_reductions(ctx, counts, 1, &out);
      if (c < -1) return MPRE_UNBOUNDED;
      if (c < 0 || c > 2) return c;
      if (c > 0) reduced = 1;
      if (c != 2) break;
    }
    if (reduced) {
      any = 1;
      if (const int p = log_and_poll(ctx, counts, "sp1")) return p;
    }
    int stepped = 0;
    if (boundState != 2) {
      const int b = mpre_bound_step_is_full(boundSteps, 0) ? mpre_pass_coe(ctx, counts, round)
                                                            : mpre_pass_coe_light(ctx, counts);
      ++boundSteps;
      if (b == MPRE_UNBOUNDED) return b;
      if (b < 0) return MPRE_INFEASIBLE;
      if (b > 2) return b;
      if (b > 0) {
        stepped = 1;
        boundState = 2;
        if (const int p = log_and_poll(ctx, counts, "spb")) return p;
      }
    }
    if (!stepped) {
      const int k = mpre_pass_spk(ctx, counts);
      if (k < 0) return MPRE_INFEASIBLE;
      if (k > 2) return k;
      if (k > 0) {
        stepped = 1;
        boundState = 2;
        if (const int p = log_and_poll(ctx, counts, "spk")) return p;
      }
    }
    const int d = mpre_dual_fix_one_sided(ctx, counts);
    if (d < 0 || d > 2) return d;
    // The set-row group routine once the rows have settled.
    int grouped = 0;
    if (!reduced && !stepped && d == 0) {
      grouped = gub_set_row_groups(ctx, counts, 1);
      if (grouped < 0 || grouped > 2) return grouped;
      if (grouped > 0)
        if (const int p = log_and_poll(ctx, counts, "sgs")) return p;
    }
    if (!reduced && !stepped && d == 0 && grouped == 0) break;
    ctx->boundReductionPending = 1;
    any = 1;
    const long long after = static_cast<long long>(counts->ncons) + counts->nvars + counts->nnz;
    // Rounds that only move bounds end after a while.
    stall = after == before ? stall + 1 : 0;
    if (stall > 20) break;
  }
  if (any && changed) *changed = 1;
  return any ? MPRE_REDUCED : MPRE_NONE;
}
