// The presolve pass loop and its simple pass group: the passes selected by the level
// word run in a fixed order and repeat until none of them changes the working model.
#include <algorithm>
#include <cstdio>

#include "model/model.h"
#include "model/row_infinity.h"
#include "presolve/presolve_ctx.h"
#include "runtime/callback.h"

int pre_log_pass(LpPresolveCtx *ctx, const char *tag, int code, int force) {
  ctx->passes += 1;
  KXmodel m = ctx->model;
  m->anPreProgress[0] = ctx->passes;
  m->anPreProgress[1] = code;
  m->anPreProgress[2] = ctx->counts.rows;
  m->anPreProgress[3] = ctx->counts.cols;
  m->anPreProgress[4] = ctx->counts.nnz;
  m->anPreProgress[5] = ctx->counts.intCols;
  if (ctx->printLevel != 0 && m->pfLogRelay) {
    char buf[160];
    const TimeStamp now = tim_now();
    const TimeStamp d = tim_diff(&now, &ctx->startTime);
    const double secs = static_cast<double>(d.seconds) + d.milliseconds / 10 / 100.0;
    std::snprintf(buf, sizeof buf, "\n %s      %6u     %6u     %8u      %.2f", tag,
                  static_cast<unsigned>(ctx->counts.rows), static_cast<unsigned>(ctx->counts.cols),
                  static_cast<unsigned>(ctx->counts.nnz), secs);
    m->pfLogRelay(m, buf, m->pvLogData);
  }
  const int a = env_callback_dispatch(m, ctx->startTime, ctx->timeLimit, KX_LOC_PRESOLVE, force);
  if (a > 0) return PRE_R_TIMELIMIT;
  if (a < 0) return PRE_R_INTERRUPT;
  return 0;
}

namespace {

struct GroupOut {
  int changed = 0, stop = 0, rowsRewritten = 0;
};

// Unbounded column codes of the column reductions lie below -nCols.
int column_code(const LpPresolveCtx *ctx, int r) {
  if (r < -ctx->work->nCols) return PRE_R_UNBOUNDED;
  return r < 0 ? PRE_R_INFEASIBLE : r;
}

int implied_bound_pass(LpPresolveCtx *ctx, bool countersCurrent = false) {
  return (pre_has_basis(ctx) || ctx->keepBasis) ? pre_forcing_rows(ctx, countersCurrent)
                                                : pre_implied_fix_cols(ctx, countersCurrent);
}

// compacted: the caller's last step left both matrices compacted (a second compaction
// would change nothing).
int simple_passes(LpPresolveCtx *ctx, int eliDone, int coreOnly, bool compacted, GroupOut *out) {
  PresolveRecord *rec = ctx->record;
  PresolveCounts *counts = &ctx->counts;
  const bool spb = (ctx->level & PRE_PASS_SPB) != 0;
  *out = GroupOut();
  if (!compacted) pre_compact_matrices(ctx);
  bool anyIteration = false;
  for (;;) {
    int changed = 0, fixed = 0, first = 1, cycles = 0;
    int r1 = 0, r2 = 0;
    // After a cycle that changed nothing, the counters are those its core pass
    // recomputed.
    bool quiet = false;
    do {
      r1 = pre_core_reductions(ctx, rec, counts, first, 0, eliDone, &out->rowsRewritten, quiet);
      bool boundsMoved = false;
      quiet = r1 == 0;
      if (r1 == PRE_R_UNBOUNDED) {
        if (!spb) return PRE_R_UNBOUNDED;
        const int rb = implied_bound_pass(ctx);
        if (rb >= 0 && rb <= 2) return PRE_R_UNBOUNDED;
        r1 = rb;
      }
      if (r1 < 0) return r1;
      if (r1 == PRE_R_NOMEM) return PRE_R_NOMEM;
      if (r1 == 1) changed = 1;
      if (r1 == 2) changed = fixed = 1;
      r2 = 0;
      if (!coreOnly) {
        r2 = column_code(ctx, pre_column_reductions(ctx, rec, counts, first, &boundsMoved));
        quiet = quiet && r2 == 0 && !boundsMoved;
        if (r2 == PRE_R_UNBOUNDED) {
          if (!spb) return PRE_R_UNBOUNDED;
          const int rb = implied_bound_pass(ctx);
          return (rb >= 0 && rb <= 2) ? PRE_R_UNBOUNDED : rb;
        }
        if (r2 < 0) return PRE_R_INFEASIBLE;
        if (r2 == PRE_R_NOMEM) return PRE_R_NOMEM;
        if (r2 == 1) changed = 1;
        if (r2 == 2) changed = fixed = 1;
      }
      ++cycles;
      first = 0;
    } while (r1 == 2 || r2 == 2 || cycles < 2);
    if (changed) {
      anyIteration = true;
      out->changed = 1;
      const int st = pre_log_pass(ctx, "sp1", PRE_PASS_SP1, 1);
      if (st) {
        out->stop = st;
        pre_compact_matrices(ctx);
        return 0;
      }
    }
    int rb = 0;
    if (!coreOnly && spb) rb = implied_bound_pass(ctx, quiet);
    if (rb == PRE_R_NOMEM) return PRE_R_NOMEM;
    // The reductions that follow a forcing row may find an unbounded column: that
    // verdict is passed on as it is (turning it into infeasibility would claim the
    // model has no feasible point).
    if (rb < 0) return rb;
    if (rb >= 1) {
      anyIteration = true;
      out->changed = 1;
      const int st = pre_log_pass(ctx, "spb", PRE_PASS_SPB, 1);
      if (st) {
        out->stop = st;
        return 0;
      }
      continue;
    }
    if (changed || fixed) out->changed = 1;
    if (anyIteration) pre_compact_matrices(ctx);
    return 0;
  }
}

}  // namespace

int pre_pass_loop(LpPresolveCtx *ctx, int level, int elimFill, int *changedOut) {
  BbLpData *w = ctx->work;
  PresolveRecord *rec = ctx->record;
  // Eliminations in a model with quadratic or nonlinear terms spread those terms'
  // columns through more rows: their fill limit is a tenth (but at least 100).
  const int fill = w->nonlinearMarked && elimFill > 100 ? std::max(100, elimFill / 10) : elimFill;
  int anything = 0, drpCount = 0, drpLimit = 2, eliDone = 0, eliFirstMode = 1;
  *changedOut = 0;
  pre_compact_matrices(ctx);

  // Free rows, and rows whose right-hand side lies at the infinity on their open side:
  // those bound nothing either, and read as a finite limit they would give their
  // columns bounds near the infinity.
  bool freed = false;
  const double inf = mdl_numeric_infinity(ctx->model);
  for (int i = 0; i < w->nRows; ++i) {
    if (!pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const char t = prop_row_type(w, i);
    if (t != 'N' && mdl_rhs_at_infinity(t, ctx->rhs[i], inf) <= 0) continue;
    if (!pre_remove_row_lp(i, ctx, rec, &ctx->counts, 1)) return PRE_R_NOMEM;
    freed = true;
  }
  if (freed) {
    pre_compact_matrices(ctx);
    anything = 1;
    *changedOut = 1;
  }

  GroupOut g;
  auto run_group = [&](int coreOnly, bool compacted) -> int {
    const int r = simple_passes(ctx, eliDone, coreOnly, compacted, &g);
    if (r > 2 || r < 0) return r;
    if (g.rowsRewritten && drpCount > drpLimit) drpLimit = drpCount;
    if (g.changed) *changedOut = 1;
    return g.stop;
  };
  if (level & PRE_PASS_SP1) {
    const int r = run_group(0, true);
    if (r) return r;
    if (g.changed) anything = 1;
  }
  for (;;) {
    bool cycleChanged = false;
    // Whether the pass that changed the model this cycle left the matrices compacted:
    // the duplicate-row and duplicate-column passes and the eliminations end with a
    // compaction, the simple group ends with one once it changed something.
    bool compacted = false;
    if (level & PRE_PASS_SDB) {
      const int r = pre_dual_bounds(ctx);
      if (r < 0 || r == PRE_R_NOMEM) return r;
      if (r) {
        cycleChanged = true;
        const int st = pre_log_pass(ctx, "sdb", PRE_PASS_SDB, 1);
        if (st) return st;
      }
    }
    if (!cycleChanged && (level & PRE_PASS_DRP) && drpCount <= drpLimit) {
      const int r = pre_dup_rows(ctx);
      ++drpCount;
      if (r < 0) return PRE_R_INFEASIBLE;
      if (r == PRE_R_NOMEM) return r;
      if (r) {
        cycleChanged = true;
        compacted = true;
        const int st = pre_log_pass(ctx, "drp", PRE_PASS_DRP, 1);
        if (st) return st;
      }
    }
    if (!cycleChanged && (level & PRE_PASS_DCP)) {
      const int r = pre_dup_columns(ctx);
      if (r < 0 || r == PRE_R_NOMEM) return r;
      if (r) {
        cycleChanged = true;
        pre_compact_matrices(ctx);
        compacted = true;
        const int st = pre_log_pass(ctx, "dcp", PRE_PASS_DCP, 1);
        if (st) return st;
      }
    }
    if (!cycleChanged && (level & PRE_PASS_ELI)) {
      bool groupActed = false;
      if (!eliDone) {
        eliDone = 1;
        if (level & PRE_PASS_SP1) {
          const int r = run_group(1, false);
          if (r) return r;
          groupActed = g.changed != 0;
        }
      }
      if (groupActed) {
        cycleChanged = true;
        compacted = true;
      } else {
        int infeasible = 0;
        int r = pre_eliminate(ctx, eliFirstMode, 0, fill, &infeasible);
        if (eliFirstMode && r == 0 && !infeasible) {
          eliFirstMode = 0;
          r = pre_eliminate(ctx, 0, 0, fill, &infeasible);
        }
        if (infeasible || r < 0) return PRE_R_INFEASIBLE;
        if (r == PRE_R_NOMEM) return r;
        if (r) {
          if (drpCount > drpLimit) drpLimit = drpCount;
          cycleChanged = true;
          compacted = true;
          const int st = pre_log_pass(ctx, "eli", PRE_PASS_ELI, 1);
          if (st) return st;
        }
      }
    }
    if (!cycleChanged) {
      if (g.changed) {
        *changedOut = 1;
        anything = 1;
      }
      if (g.stop) return g.stop;
      int rw = 0;
      const int r = pre_core_reductions(ctx, rec, &ctx->counts, 1, 1, 0, &rw);
      if (r == PRE_R_NOMEM) return r;
      if (r < 0) return r;
      if (r > 0) {
        anything = 1;
        *changedOut = 1;
        const int st = pre_log_pass(ctx, "sp1", PRE_PASS_SP1, 1);
        if (st) return st;
      }
      return anything;
    }
    *changedOut = 1;
    anything = 1;
    if (level & PRE_PASS_SP1) {
      const int r = run_group(0, compacted);
      if (r) return r;
    } else if (!compacted) {
      pre_compact_matrices(ctx);
    }
  }
}
