// The later steps of the branch-and-bound main driver: the root cut phase, the root
// improvement loop, the tree start-up and search, and the final status and bound.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "mip/heur/root_improve.h"
#include "mip/root_pump.h"
#include "decomp/decomp.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "mip/bnb_driver_run.h"

namespace bnb_run {

// Step 10: the root cut phase.
Flow cut_phase(Run &r, int *removedRows) {
  BnbContext *ctx = r.ctx;
  const double s = ctx->lpdata.objSign;
  const bool cutoffBelow = ctx->use_cutoff && ctx->cutoff_value * s < ctx->best_bound;
  if (!(ctx->heu_level > 0 || (ctx->cut_level_top != 0 && !cutoffBelow))) return kGoOn;
  int cuts = 0;
  pool_get_count(r.w, &cuts, nullptr);
  int room = ctx->cut_row_cap - cuts;
  // found: nothing better than the incumbent exists; finished 2: the gap closed (the
  // gap test below ends the run without a proof).
  int found = 0, finished = 0;
  if (!ctx->is_submip && ctx->heu_level > 10) {
    int added = 0;
    heu_root_improve(ctx, &added, room, 1, 1, &r.err, &finished, 0);
    found = finished == 1;
    if (added > 0) {
      // The rows the search left in the pool take their share of the room.
      pool_get_count(r.w, &cuts, nullptr);
      room = ctx->cut_row_cap - cuts;
    }
  }
  if (!r.err && !finished) {
    // The cut allowances of the run: the root's room, and the part of it held back for
    // the cuts charged against the secondary allowance: the extra-nonzero allowance
    // less the cut nonzeros held.  (Holding back the whole room would leave the family
    // dispatcher of every round without a cut to add.)
    if (ctx->cut_limit_a == 0) ctx->cut_limit_a = std::max(room, 0);
    if (ctx->cut_limit_b == 0) {
      long long held = 0;
      for (int k = 0; k < cuts; ++k) {
        int nnz = 0;
        pool_peek_cut(r.w, k, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr, nullptr);
        held += nnz;
      }
      ctx->cut_limit_b = static_cast<int>(std::max<long long>(ctx->extra_nnz - held, 0));
    }
    int added = 0, secondary = 0, status = 0, result = 0;
    (void)cut_root_cut_driver(ctx, &added, &secondary, room, std::max(ctx->cut_limit_b - ctx->cut_used_b, 0),
                              ctx->max_cut_pass_top, ctx->cut_level_top, ctx->heu_level, &status, 1, 1,
                              &result);
    r.err = status;
    if (status == 0 && (result == 1 || result == -1)) {
      // The root relaxation with its cuts is infeasible or cut off.  An incumbent found
      // during the rounds is then optimal; a round may already have said so (status 4).
      const bool incumbent = ctx->bnb_status == 3 || ctx->bnb_status == 4 || ctx->bnb_status == 5;
      if (incumbent || ctx->use_cutoff > 0) close_at_incumbent(r);
      else proven_infeasible(r);
      ctx->run_state = 0;
      return kEnd;
    }
  }
  if (found) {
    close_at_incumbent(r);
    return kEnd;
  }
  pool_get_count(r.w, &ctx->pool_state, nullptr);
  if (r.err) {
    if (r.err == KXERR_USER_INTERRUPT) ctx->run_state = 2;
    else if (r.err == KXERR_ITERATION_LIMIT_REACHED) ctx->run_state = 7;
    else if (r.err != KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND && ctx->is_submip) {
      r.err = KXERR_TIME_LIMIT_REACHED;
      ctx->run_state = 1;
    }
    return kEnd;
  }
  const int ms = r.w->pMipSolution ? r.w->pMipSolution->nMipStatus : KX_STATUS_UNKNOWN;
  if (ms == KX_STATUS_INFEASIBLE || ms == KX_STATUS_OPTIMAL) {
    ctx->run_state = 0;
    return kEnd;
  }
  double gap = 0.0, tts = -1.0;
  const int g = bnb_current_gap(ctx, &gap, &tts);
  if (g == 0) {
    bnb_mark_one_sided_rows(ctx);
    *removedRows = 0;
    for (int i = 0; i < ctx->lpdata.nRows; ++i)
      if (ctx->lpdata.rowClass[i] == BB_ROWCLASS_REMOVED) ++*removedRows;
    return kGoOn;
  }
  if (g == 3) {
    ctx->run_state = 1;
    r.err = KXERR_TIME_LIMIT_REACHED;
    ctx->trace_index = 2;
    return kEnd;
  }
  // The search ends on the tolerance at the root: nothing below its bound was searched.
  bnb_note_gap_drop(ctx, ctx->best_bound);
  ctx->run_state = 0;
  if (ctx->print_level > 1 && r.w->pfLogRelay)
    r.w->pfLogRelay(r.w, "\nUser optimality tolerance satisfied.", r.w->pvLogData);
  if (!bnb_gap_satisfied(ctx)) ctx->bnb_status = ctx->bnb_status == 3 ? 5 : -5;
  r.err = 0;
  return kEnd;
}

// Step 11: the root improvement loop.
Flow improvement_loop(Run &r) {
  BnbContext *ctx = r.ctx;
  const bool bounded = ctx->bnb_status == 3 || ctx->use_cutoff > 0;
  if (bounded) {
    const int t = bnb_global_redcost_fix(ctx, 0, nullptr, &r.err);
    if (r.err) return kEnd;
    if (t < 0) {
      close_at_incumbent(r);
      return kEnd;
    }
  }
  if (!(!ctx->is_submip || ctx->submip_mode > 1)) return kGoOn;
  int probeRounds = 0;
  for (int round = 0;; ++round) {
    if (round >= 1 && (ctx->bnb_status == 3 || ctx->use_cutoff > 0)) {
      const int t = bnb_global_redcost_fix(ctx, 0, nullptr, &r.err);
      if (r.err) return kEnd;
      if (t < 0) {
        close_at_incumbent(r);
        return kEnd;
      }
    }
    if (mip_root_probe_round(ctx, &probeRounds, 0, &r.err, ctx->log_buffer)) return kEnd;
    if ((round >= 1 && ctx->stop_root_loop) || ctx->heu_level < 2 ||
        (ctx->is_submip && ctx->submip_mode < 2))
      return kGoOn;
    const double before = ctx->incumbent_val;
    int cuts = 0, added = 0, finished = 0;
    pool_get_count(r.w, &cuts, nullptr);
    heu_root_improve(ctx, &added, ctx->cut_row_cap - cuts, 1, round == 1 ? 3 : 1, &r.err, &finished, 1);
    const bool found = finished == 1;
    if (r.err) return kEnd;
    if (found) {
      close_at_incumbent(r);
      return kEnd;
    }
    if (!(ctx->incumbent_val < before) || round >= 1) return kGoOn;
    // Another round only while the gap is not closed.
    if (bnb_gap_satisfied(ctx)) return kGoOn;
  }
}

// Step 12: the tree search.
Flow tree_search(Run &r, int topLevel, int removedRows) {
  BnbContext *ctx = r.ctx;
  const double s = ctx->lpdata.objSign;
  r.err = bnb_tree_start(ctx, 1);
  if (r.err) return kEnd;
  // The incumbent (or the cutoff) within the relative tolerance of the bound closes the
  // search.  The margin here is scaled by |B| + 1, which can exceed the scale of the gap
  // the search reports (|I - B| / max(1, |I|, |B|)) by up to a factor of two; with a
  // coarse tolerance the search would then end as optimal while its own gap is above
  // the tolerance.  The search's gap test must hold as well.
  auto closed = [&](bool parentAlways, int cutoffFrom) {
    if (ctx->bnb_status != 3) return false;
    double B = ctx->best_bound;
    if (ctx->submip_mode && (parentAlways || ctx->submip_mode > 1) && ctx->parent_bound > B)
      B = ctx->parent_bound;
    B += (std::fabs(B) + 1.0) * ctx->rel_opt_tol;
    const bool within = (ctx->use_cutoff >= cutoffFrom && ctx->cutoff_value * s < B) ||
                        ctx->incumbent_obj * s < B;
    return within && bnb_gap_satisfied(ctx) != 0;
  };
  if (closed(true, 2)) {
    ctx->run_state = 0;
    return kEnd;
  }
  pool_get_count(r.w, &ctx->pool_state, nullptr);
  // A restarted search restarts again only when its root has closed integer columns
  // that the search before it still had open: with nothing closed the restart would
  // hand the same model on to the next one, without end (each nested search deeper on
  // the stack).
  bool restart = bnb_stall_check(ctx, removedRows) != 0;
  if (restart && ctx->restart_open_ref > 0 && bnb_open_int_count(ctx) + 1 >= ctx->restart_open_ref)
    restart = false;
  if (!restart) {
    ctx->cur_tree = 0;
    bnb_drop_spanning_cuts(ctx);
    bnb_tree_cutoffs(ctx);
    bnb_init_pseudocosts(ctx);
    pool_get_count(ctx->work_model, &ctx->root_cut_count, nullptr);
    r.err = bnb_node_loop(ctx, ctx->has_time_limit ? ctx->time_limit : -1.0, topLevel);
  } else {
    int found = 0;
    r.err = heu_restart_bnb(ctx, &found);
  }
  if (ctx->open_nodes > 0 && ctx->bnb_status == 3 && ctx->fwork && r.w->pMipSolution) {
    std::copy(r.w->pMipSolution->padX, r.w->pMipSolution->padX + ctx->lpdata.nCols, ctx->fwork);
    (void)rnd_fix_and_round(ctx, ctx->fwork);
  }
  // A search that closed ends as optimal; a stop the host asked for on the way (at the
  // incumbent that closed it, say) still ends the solve with 2023.
  if (closed(false, 1)) {
    ctx->run_state = 0;
    if (r.err == KXERR_USER_INTERRUPT) r.closedOnStop = true;
    else r.err = 0;
  }
  return kEnd;
}

// Step 13: the final status.
void ending(Run &r, int topLevel) {
  BnbContext *ctx = r.ctx;
  const double s = ctx->lpdata.objSign;
  // Nodes closed unsearched within the gap tolerances bound what is left below the
  // incumbent: the final bound (and the gap from it) never passes their least bound.
  ctx->best_bound = std::min(ctx->best_bound, ctx->gap_drop_bound);
  if (r.err == 0 && (topLevel || ctx->submip_mode > 1)) r.err = bnb_log_progress(ctx, 3, -1.0, 0);
  if (r.err == KXERR_ITERATION_LIMIT_REACHED || r.err == KXERR_TIME_LIMIT_REACHED ||
      r.err == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND) {
    double gap = 0.0, tts = -1.0;
    const int g = bnb_current_gap(ctx, &gap, &tts);
    if (r.w->pMipSolution) r.w->pMipSolution->dTimeToStop = tts;
    if (g == 1 || g == 2) {
      bnb_note_gap_drop(ctx, ctx->best_bound);
      ctx->run_state = 0;
      if (!bnb_gap_satisfied(ctx)) ctx->bnb_status = ctx->bnb_status == 3 ? 5 : -5;
      r.err = 0;
    }
  }
  if (ctx->run_state == 0 && (r.err == 0 || r.closedOnStop)) {
    const int b = ctx->bnb_status;
    if (b == 3) proven_optimal(r);
    else if (b == 1) set_mip_status(r, KX_STATUS_UNBOUNDED);
    else if (b != 4 && b != 5 && b != -5 && r.nInt != 0) proven_infeasible(r);
  }
  const int b = ctx->bnb_status;
  if ((b == 3 || b == 4 || b == 5) && r.nInt > 0) {
    bnb_publish_bound(ctx, ctx->best_bound * s);
    if (ctx->incumbent_obj * s <= node_round_to_step_fine(ctx, ctx->best_bound + ctx->obj_improve_min)) {
      // No objective value between the bound and the incumbent is attainable: this
      // covers the nodes closed within the tolerances as well.
      ctx->gap_drop_bound = 1e30;
      bnb_publish_bound(ctx, ctx->incumbent_obj);
      ctx->best_bound = ctx->incumbent_obj * s;
    }
  } else if (b == 2 && ctx->use_cutoff > 1 && r.w->pMipSolution) {
    ctx->best_bound = r.w->pMipSolution->dMipObj * s;
    bnb_publish_bound(ctx, ctx->best_bound * s);
  }
}

}  // namespace bnb_run
