// The closing group of set-row steps that the first call of the pass loop runs: the
// conflict-graph pair step on a refreshed working model, after which every live
// integer column on [0, 1] counts as a binary.
#include "presolve/mip/gub.h"
#include "presolve/mip/mip_presolve.h"

int mpre_final_gub_passes(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level) {
  if (!(level & MIP_PRE_GUB)) return MPRE_NONE;
  const int s = gub_conflict_set_pass(ctx, counts, 1);
  if (s < 0 || s > 2) return s == MPRE_UNBOUNDED || s > 2 ? s : MPRE_INFEASIBLE;
  mpre_mark_binaries(ctx, counts);
  if (s > 0) {
    if (const int l = mpre_log_pass(ctx, counts, "sgc", 128, ctx->timeLimit, ctx->start, ctx->printLevel > 0)) return l;
  }
  return s;
}
