// The pass group at the start of a repeated pass loop: core row and column
// reductions, the bound step, negligible coefficients, the core reductions again and
// the variable-bound loop, each logged when it changed the model, so that the loop
// goes on from a rebuilt and reclassified working model.
#include "presolve/mip/mip_presolve.h"

namespace {

struct Group {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  MpreRestartCells *cells;

  int log(const char *tag, int code) {
    return mpre_log_pass(ctx, counts, tag, code, ctx->timeLimit, ctx->start, ctx->printLevel > 0);
  }
  // Row classes, locks and variable-bound rows from the working model again; -1 when
  // a row cannot be met.
  int refresh() {
    int infeasible = 0;
    if (mpre_refresh_working_model(ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
    return infeasible ? MPRE_INFEASIBLE : 0;
  }
  // Core row reductions, then the column pass; *changed when either reduced.
  int core(int *changed) {
    const int r = mpre_core_reductions(ctx, counts);
    if (r < 0 || r == MPRE_NO_MEMORY) return r;
    if (r > 2) return r;
    if (r > 0) *changed = 1;
    int out = 0;
    const int c = mpre_core_column_reductions(ctx, counts, 1, &out);
    if (c < -1) return MPRE_UNBOUNDED;
    if (c < 0) return MPRE_INFEASIBLE;
    if (c > 2) return c;
    if (c > 0) *changed = 1;
    return 0;
  }
  int core_logged() {
    int changed = 0;
    if (const int s = core(&changed)) return s;
    if (!changed) return 0;
    cells->changed = 1;
    if (const int l = log("sp1", 2)) return l;
    return refresh();
  }
};

}  // namespace

int mpre_restart_pass_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, int level, MpreRestartCells *cells) {
  Group G{ctx, counts, cells};
  if (const int s = G.core_logged()) return s;
  // The full bound pass on the first call and every tenth, the light one otherwise.
  const int c = cells->calls;
  int b;
  if (c != 0 && c % 10 != 0) {
    b = mpre_pass_coe_light(ctx, counts);
  } else {
    b = mpre_pass_coe(ctx, counts, 0);
    if (b == 1 || b == 2)
      if (const int s = G.refresh()) return s;
  }
  const int d = mpre_drop_tiny_coefs(ctx, counts);
  cells->calls += 1;
  if (b == MPRE_NO_MEMORY) return b;
  if (b < 0) return MPRE_INFEASIBLE;
  if (b > 2) return b;
  if (b > 0 || d > 0) {
    cells->changed = 1;
    if (const int l = G.log("spb", 2)) return l;
    cells->state = 2;
    if (const int s = G.refresh()) return s;
  }
  if (const int s = G.core_logged()) return s;
  if (!(level & MIP_PRE_DUP)) return 0;
  // The variable-bound loop, each success followed by the core reductions.
  if (cells->state == 5) return 0;
  int reduced = 0;
  for (;;) {
    const int r = mprb_dual_reductions(ctx, counts, 0);
    if (r == MPRE_NO_MEMORY || r < 0) return r;
    if (r != 1) break;
    reduced = 1;
    if (!(level & MIP_PRE_SIMPLE)) break;
    const int k = mpre_core_reductions(ctx, counts);
    cells->coreRuns += 1;
    if (k == MPRE_NO_MEMORY || k < 0 || k > 2) return k;
    if (k == 0) break;
  }
  if (!reduced) return 0;
  cells->state = 5;
  cells->changed = 1;
  if (const int l = G.log("spd", 32)) return l;
  return G.refresh();
}
