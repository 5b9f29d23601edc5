// The pass group at the start of a repeated pass loop: core row and column reductions,
// the bound step ('coe' or its light form) with the coefficient clean-up, the
// conflict-graph set-row step, the core reductions again and the variable-bound loop,
// each logged when it changed the model, so that the loop goes on from a refreshed and
// reclassified working model.
#include "presolve/mip/gub.h"
#include "presolve/mip/mip_presolve.h"
#include "presolve/mip/simple_reductions.h"

// Off: with the group first, gesa2's pass loop no longer ends by the stall rule and the
// passes that wait for a quiet round get their turn; the search then takes several
// times the branches (1981 against 8568 when it was first measured).
// Measured again on the 28 benchmark models, two paired runs (off / on): every model
// solved alike with its optimum, but gesa2 takes 343 / 2264 branches and 27874 / 80141
// simplex iterations, bell5 142 / 244 branches, l152lav 499 / 901 branches in one of
// the two runs (499 in the other: its branch count is not repeatable with the group);
// simplex iterations without pk1 (time limit) 955326 / 1131652 and 1008504, shifted
// geometric mean 0.949 / 1.011 s and 0.928 / 0.985 s.  Off, gesa2's rounds never go
// quiet: the integer-row pass and the shift of variable-bound partners move two
// columns back and forth in every round; the group runs the bound steps of the first
// round beforehand, so that round goes quiet and probing and 'coe' run once.
bool mpre_restart_group_on = false;

namespace {

struct Group {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  MpreRestartCells *cells;

  int log(const char *tag, int code) {
    return mpre_log_pass(ctx, counts, tag, code, ctx->timeLimit, ctx->start, ctx->printLevel > 0);
  }
  // Row classes, locks and variable-bound rows from the working model again.
  int refresh() {
    int infeasible = 0;
    if (mpre_refresh_working_model(ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
    return infeasible ? MPRE_INFEASIBLE : 0;
  }
  // Core row reductions, then the column pass; *changed when either reduced.
  int core(int *changed) {
    const int r = mpre_core_reductions(ctx, counts);
    if (r < 0 || r > 2) return r;
    if (r > 0) *changed = 1;
    int out = 0;
    const int c = mpre_core_column_reductions(ctx, counts, 1, &out);
    if (c < -1) return MPRE_UNBOUNDED;
    if (c < 0) return MPRE_INFEASIBLE;
    if (c > 2) return c;
    if (c > 0) *changed = 1;
    return 0;
  }
  // The core reductions, logged as "sp1" and followed by a refresh when they reduced.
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
    if (b >= 0 && b <= 2 && counts->nvars > counts->nint) {
      const int b2 = mpre_pass_coe(ctx, counts, 1);
      if (b2 != 0) b = b2;
    }
  }
  const int d = mpre_drop_tiny_coefs(ctx, counts);
  cells->calls += 1;
  if (b == MPRE_NO_MEMORY || d == MPRE_NO_MEMORY) return MPRE_NO_MEMORY;
  if (b == MPRE_UNBOUNDED) return b;
  if (b < 0) return MPRE_INFEASIBLE;
  if (b > 2) return b;
  if (b > 0 || d > 0) {
    cells->changed = 1;
    if (const int l = G.log("spb", 2)) return l;
    cells->state = 2;
    if (const int s = G.refresh()) return s;
  }
  if (level & MIP_PRE_GUB) {
    const int s = gub_conflict_set_pass(ctx, counts, 1);
    if (s == MPRE_NO_MEMORY) return s;
    if (s < 0) return MPRE_INFEASIBLE;
    if (s > 2) return s;
    mpre_mark_binaries(ctx, counts);
    if (s > 0) {
      cells->changed = 1;
      if (const int l = G.log("sgc", 128)) return l;
      if (const int r = G.refresh()) return r;
    }
  }
  if (const int s = G.core_logged()) return s;
  if (!(level & MIP_PRE_DUP)) return 0;
  // The variable-bound loop, each success followed by the core reductions while they
  // keep reducing.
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
