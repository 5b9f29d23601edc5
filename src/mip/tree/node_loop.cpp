// The node loop of the tree search: each turn selects a node, moves the working model
// to it, solves and cuts its relaxation and hands the outcome to the outcome dispatch,
// which branches, defers or closes the node.  Between nodes it applies the limits, the
// tolerance tests and the callbacks.  It ends when the tree is exhausted, a tolerance
// or limit is reached, the host stops it, or an error occurs.
#include <algorithm>
#include <cmath>

#include "mip/bnb.h"
#include "mip/sep/objcut.h"
#include "mip/tree/node_loop.h"
#include "mip/tree/node_loop_state.h"
#include "mip/tree/node_rule_switch.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace bnb_loop {

double elapsed(const BnbContext *ctx) { return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)); }

// The heap alone does not settle it: selected nodes wait in two lists outside it, so both counts
// have to be zero as well.
bool single_tree_empty(BnbContext *ctx) {
  return node_heap_is_empty(&ctx->open_heap) && ctx->heldCount1 == 0 && ctx->heldCount2 == 0;
}

// Decomposition mode: both lists empty and some tree without a solution has no open
// node left, so the whole model has none.
bool unsolved_tree_ran_empty(BnbContext *ctx) {
  if (ctx->heldCount1 || ctx->heldCount2 || !ctx->tree_heaps) return false;
  for (int t = 0; t < ctx->tree_count; ++t) {
    // Without a type array a tree counts as type 0, so an empty heap is enough to report it. Types
    // 3 and 4 are exempt, because running out of nodes is the normal end for a tree that has its
    // solution.
    const int st = ctx->tree_type ? ctx->tree_type[t] : 0;
    if (node_heap_is_empty(&ctx->tree_heaps[t]) && st != 3 && st != 4) return true;
  }
  return false;
}

bool no_open_node(BnbContext *ctx) {
  if (ctx->tree_count == 0) return single_tree_empty(ctx);
  if (ctx->heldCount1 || ctx->heldCount2) return false;
  // Without a heap array no tree counts as open, and the answer is true once both lists are empty.
  for (int t = 0; t < ctx->tree_count; ++t)
    if (ctx->tree_heaps && !node_heap_is_empty(&ctx->tree_heaps[t])) return false;
  return true;
}

// A dispatcher answer: positive the time limit, negative a stop by the host.
Flow dispatch_stop(Loop &L, int a) {
  if (a == 0) return kNext;
  L.stop = 1;
  // The run state records who ended the search: 1 for the time limit, 2 for the host. Both come
  // with a nonzero result, which keeps the epilogue from changing them.
  L.ctx->run_state = a > 0 ? 1 : 2;
  L.result = a > 0 ? KXERR_TIME_LIMIT_REACHED : KXERR_USER_INTERRUPT;
  return kEpilogue;
}

Flow tree_exhausted(Loop &L);

// Global reduced-cost fixing between nodes: the tree is exhausted when the root cannot
// beat the limit; a refused working-model change ends the search with its code.
Flow global_fix(Loop &L) {
  int err = 0;
  const int r = bnb_global_redcost_fix(L.ctx, 1, nullptr, &err);
  // The error is tested before r, so a failed change of the working model is not taken for an
  // exhausted tree.
  if (err) {
    L.stop = 1;
    L.result = err;
    return kEpilogue;
  }
  return r < 0 ? tree_exhausted(L) : kNext;
}

// The search finishes on a tolerance at the end of an iteration.
Flow finish(Loop &L) {
  BnbContext *ctx = L.ctx;
  // The open nodes stay unsearched: their least bound is the best bound now.
  bnb_note_gap_drop(ctx, ctx->best_bound);
  // Pruning comes before the count of open nodes. If the incumbent already closes the rest,
  // open_nodes drops to 0 and the status stays as it was.
  bnb_prune_by_cutoff(ctx);
  ctx->run_state = 0;
  if (ctx->open_nodes != 0) {
    if (ctx->print_level > 1 && L.w->pfLogRelay)
      L.w->pfLogRelay(L.w, "\nUser optimality tolerance satisfied.", L.w->pvLogData);
    // Status 3 becomes 5 and any other status -5, but only while nodes remain and the gap test
    // still fails.
    if (!bnb_gap_satisfied(ctx)) ctx->bnb_status = ctx->bnb_status == 3 ? 5 : -5;
  }
  L.result = 0;
  return kEpilogue;
}

Flow tree_exhausted(Loop &L) {
  BnbContext *ctx = L.ctx;
  MipSolution *ms = record(L);
  // An incumbent (status 3) is proven optimal when no node is left, hence status 4. Status 1 is
  // kept, and any other status becomes 2, infeasible.
  if (ctx->bnb_status == 3) {
    ctx->bnb_status = 4;
    if (ms) {
      ms->nMipStatus = KX_STATUS_OPTIMAL;
      // Nodes closed within the gap tolerances leave the bound below the incumbent.
      const double closed = std::fmin(ms->dMipObj * ctx->lpdata.objSign, ctx->gap_drop_bound);
      // The record takes the bound in the model's sense, best_bound in the internal one. With
      // objSign -1, an objective of 50 and gap_drop_bound -52, closed is fmin(-50, -52) = -52: 52
      // is published and -52 stored.
      bnb_publish_bound(ctx, closed * ctx->lpdata.objSign);
      ctx->best_bound = closed;
    }
  } else if (ctx->bnb_status != 1) {
    ctx->bnb_status = 2;
    if (ms) ms->nMipStatus = KX_STATUS_INFEASIBLE;
  }
  // This flag keeps the epilogue from judging again why the search ended.
  L.exhausted = 1;
  ctx->run_state = 0;
  L.result = 0;
  return kEpilogue;
}

// Section 2: the head of an iteration.
Flow iteration_head(Loop &L) {
  BnbContext *ctx = L.ctx;
  // Only the single tree is tested here; in decomposition mode trees_switch decides whether the
  // search goes on.
  if (ctx->tree_count == 0 && single_tree_empty(ctx)) return kLeave;
  if (ctx->incumbentShift != 0) {
    if (ctx->tree_count == 0 && node_heap_flush_waiting(&ctx->open_heap, &ctx->node_pool) != 0) {
      L.result = KXERR_NOT_ENOUGH_MEMORY;
      return kEpilogue;
    }
    ctx->incumbentShift = 0;
  }
  // The rounding runs once per incumbent value. lastIncumbent starts at the value found on entry
  // to the loop, so an incumbent that was already there does not trigger it.
  if (ctx->bnb_status == 3 && ctx->incumbent_obj != L.lastIncumbent &&
      (ctx->rows_class34 != 0 || ctx->rows_class1718 != 0)) {
    L.lastIncumbent = ctx->incumbent_obj;
    if (MipSolution *ms = record(L)) {
      // The solution is copied to fwork so that the rounding is given a work array and not the
      // recorded solution itself.
      std::copy(ms->padX, ms->padX + ctx->lpdata.nCols, ctx->fwork);
      (void)rnd_fix_and_round(ctx, ctx->fwork);
    }
  }
  if (MipSolution *ms = record(L)) ms->nActiveNodes = ctx->open_nodes + ctx->parent_open_nodes;
  if (tree_mode(ctx) && !trees_switch(L)) return kLeave;
  const MipSolution *ms = record(L);
  // A negative branch_limit means no limit.
  if (ctx->branch_limit >= 0 && ms && ctx->branch_limit <= ms->nBranchCount) {
    L.result = KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND;
    return kEpilogue;
  }
  L.iter += 1;
  if ((ctx->heldCount1 == 0 && ctx->heldCount2 == 0) || L.diveEnd) L.diveStartFrac = -1;
  return mid_search_round(L);
}


// Section 7: after the node.
Flow after_node(Loop &L) {
  BnbContext *ctx = L.ctx;
  const double s = ctx->lpdata.objSign;
  ctx->tree_aux_bound = 1e30;
  MipSolution *ms = record(L);
  if (ms) ms->nNewIpSol = 0;
  if (L.w->pfCallback) {
    // The limit passed here is -1.0, the value that stands for no time limit further down; the
    // real limit goes to the second dispatch call.
    const int a = env_callback_dispatch(L.w, ctx->start_stamp, -1.0, KX_LOC_MIP, 1);
    if (ms) ms->nNewIpSol = 0;
    const Flow f = dispatch_stop(L, a);
    if (f != kNext) return f;
  }
  // The restart is honoured after the callback, so a stop by the host wins over it.
  if (L.restart) return kLeave;
  if ((ctx->obj_cut_flags & 2u) && ctx->best_bound > ctx->obj_improve_min * ctx->int_tol + ctx->obj_cut_rhs)
    (void)sep_objective_cut_follow(ctx);
  if (ctx->node_sel_rule == 4 && L.rule == 3) {
    const double b = ctx->best_bound;
    const double rel = ctx->rel_opt_tol;
    // The mark moves only on a real gain in the bound. With rel 1e-4 and b = 1000 the old mark has
    // to lie below 1000 - 1e-4 * 1001 = 999.8999. From 20000 open nodes on it has to lie below
    // 1000 - 0.01 * 1001 = 989.99.
    if (L.boundMark < b - std::max(1e-4, rel) * (std::fabs(b) + 1.0) &&
        !(ctx->open_nodes >= 20000 && b - std::max(0.01, rel) * (std::fabs(b) + 1.0) <= L.boundMark)) {
      L.openMark = ctx->open_nodes;
      L.boundMark = b;
      L.lpMark = ctx->lp_count;
    }
  }
  // Dive flush and strategy switch.
  if (bnb_flush_held_nodes(ctx, 100) != 0) {
    L.stop = 1;
    L.result = KXERR_NOT_ENOUGH_MEMORY;
    return kEpilogue;
  }
  if (ctx->heldCount1 == 0 && ctx->heldCount2 == 0) {
    L.switchIter += 1;
    // -1 means that no count has been taken yet; after that minOpen keeps the least number of open
    // nodes since the last switch.
    if (L.minOpen == -1 || L.minOpen > ctx->open_nodes) L.minOpen = ctx->open_nodes;
    if (bnb_switch_node_rule(ctx, &L.rule, L.minOpen, L.switchIter, L.lpMark, L.lpAtSwitch,
                             L.branchAtSwitch, L.threshold, L.switchCount, L.toggle, L.gapRatio)) {
      // The marks restart from the present state, so the next switch is judged on progress made
      // under the new rule. The threshold shrinks with the tree: 400 open nodes give 100, 80 give
      // 40, and 30 stay 30.
      L.openMark = L.minOpen = L.threshold = ctx->open_nodes;
      if (L.threshold > 100) L.threshold /= 4;
      else if (L.threshold > 50) L.threshold /= 2;
      L.boundMark = ctx->best_bound;
      L.lpAtSwitch = ctx->lp_count;
      L.branchAtSwitch = ctx->branch_count;
      if (L.rule == 3) L.toggle = 1 - L.toggle;
      L.switchCount += 1;
      L.switchIter = 0;
      // An incumbent of 100 against a bound of 90 (s = 1) gives 10 / (3 * 101), about 0.033. The
      // added 1 keeps the divisor above zero when the incumbent is 0.
      L.gapRatio = std::fabs(ctx->incumbent_obj - s * ctx->best_bound) /
                   (3.0 * (std::fabs(ctx->incumbent_obj) + 1.0));
      ctx->openAtIncumbent = L.minOpen;
    }
  }
  if (ctx->bnb_status == 3) {
    double T = s * ctx->incumbent_val;
    // The tighter limit is chosen in the internal sense, where smaller is better, and then turned
    // to the model's sense. With s = -1, incumbent_val -50 and cutoff_value 55, min(-50, -55)
    // gives T = 55.
    if (ctx->use_cutoff) T = s * std::min(ctx->incumbent_val, s * ctx->cutoff_value);
    if (ctx->prop_cutoff_mark != T) {
      // Once per objective limit: the mark holds the limit of the last pass.
      ctx->prop_cutoff_mark = T;
      const Flow f = global_fix(L);
      if (f != kNext) return f;
    }
  }
  // -1 says that no countdown is running; the timed gap test below replaces it with the seconds
  // left, or with 0 when it fires.
  if (ms) ms->dTimeToStop = -1.0;
  const bool gaps = ctx->bnb_status == 3 || ctx->bnb_status == 4 || ctx->bnb_status == 5 ||
                    ctx->use_cutoff == 2;
  if (gaps && ctx->parent_gap_ref != 1) {
    double gapA = 1e30, gapB = 1e30;
    bnb_loop_gap_pair(ctx, &gapA, &gapB);
    bool tested = false;
    // With both timed limits negative the plain tolerance test is the only one made, and
    // obj_threshold is not looked at either.
    if (ctx->aopt_time_limit < 0.0 && ctx->gap_time_limit < 0.0) {
      if (bnb_loop_tolerance_met(ctx)) return finish(L);
      tested = true;
    }
    if (!tested) {
      // A gap under per_opt_tol ends the search only once aopt_time_limit seconds have passed.
      // With a limit of 60 and 45 seconds gone, dTimeToStop becomes 15 and the search goes on.
      if (ctx->aopt_time_limit > -1.0 && gapB < ctx->per_opt_tol) {
        const double left = ctx->aopt_time_limit - elapsed(ctx);
        if (left <= 0.0) {
          if (ms) ms->dTimeToStop = 0.0;
          return finish(L);
        }
        if (ms) ms->dTimeToStop = left;
      }
      if (bnb_loop_tolerance_met(ctx)) return finish(L);
      const double b = ctx->best_bound;
      // Past gap_time_limit a gap under aopt_aux is enough, provided the tree is still large: over
      // 500 open nodes, or over 50 when aopt_aux is below three times rel_opt_tol. A nonconvex
      // nonlinear model also needs an incumbent that does not lie below the bound by more than the
      // small margin.
      if (ctx->gap_time_limit >= 0.0 && gapA < ctx->aopt_aux &&
          (ctx->open_nodes > 500 || (3.0 * ctx->rel_opt_tol > ctx->aopt_aux && ctx->open_nodes > 50)) &&
          (!ctx->is_nonlinear || ctx->lpdata.convex || ctx->incumbent_val > b - 1e-4 * (std::fabs(b) + 1.0)) &&
          ctx->gap_time_limit - elapsed(ctx) <= 0.0)
        return finish(L);
      // The threshold is compared in the internal sense; -1e30 or less switches the test off.
      if (ctx->obj_threshold > -1e30 && ctx->bnb_status == 3 &&
          ctx->obj_threshold >= s * ctx->incumbent_obj)
        return finish(L);
    }
  }
  if (L.timeLimit != -1.0) {
    const Flow f = dispatch_stop(L, env_callback_dispatch(L.w, ctx->start_stamp, L.timeLimit, KX_LOC_MIP, 0));
    if (f != kNext) return f;
    const int lim = ctx->submip_limit;
    // With a limit of 1000, more than 1000 open nodes end a sub-MIP. Without an incumbent more
    // than 500 do. With one, more than 200 do if over 1000 LPs have passed since it was found and
    // it lies within about a tenth of boundMark. The stop is reported as a time limit.
    if (ctx->is_submip && ctx->submip_mode <= 1 && lim > 0) {
      bool over = ctx->open_nodes > lim;
      if (ctx->bnb_status == 3)
        over = over || (ctx->open_nodes > lim / 5 && ctx->lp_count - ctx->lpCountAtIncumbent > 1000 &&
                        s * ctx->incumbent_obj < L.boundMark + 0.1 * (std::fabs(L.boundMark) + 1.0));
      else
        over = over || ctx->open_nodes > lim / 2;
      if (over) {
        ctx->run_state = 1;
        L.result = KXERR_TIME_LIMIT_REACHED;
        return kEpilogue;
      }
    }
  }
  // This clock runs from the latest incumbent, not from the start of the search, so each new
  // solution extends the search.
  if (ctx->lsol_time_limit > -1.0 && ctx->incumbentTimeSet > 0 &&
      tim_to_seconds(tim_diff(tim_now(), ctx->lastIncumbentTime)) >= ctx->lsol_time_limit) {
    ctx->run_state = 1;
    ctx->incumbentTimeSet = 2;
    L.result = KXERR_TIME_LIMIT_REACHED;
    return kEpilogue;
  }
  // The tree bound is refreshed every 1000 iterations, and the global fixing runs at every tenth
  // refresh.
  if (L.iter == 1000) {
    L.iter = 0;
    bnb_update_tree_bound(ctx);
    L.block += 1000;
    if (L.block >= 10000) {
      L.block = 0;
      const Flow f = global_fix(L);
      if (f != kNext) return f;
    }
  }
  return kNext;
}

int epilogue(Loop &L) {
  BnbContext *ctx = L.ctx;
  const double s = ctx->lpdata.objSign;
  ctx->tree_aux_bound = 1e30;
  // This handles an end that no step has explained yet. Pruning comes first, so nodes the
  // incumbent already beats do not pass for open ones; if none is left, the run counts as
  // complete.
  if (ctx->run_state != 0 && !L.exhausted && !L.restart && !L.stop && L.result == 0) {
    bnb_prune_by_cutoff(ctx);
    if (no_open_node(ctx) || (tree_mode(ctx) && unsolved_tree_ran_empty(ctx))) ctx->run_state = L.result = 0;
  }
  int root = current_root(ctx);
  // In decomposition mode the current tree's root may have been released with its
  // last node: the working model goes back to the top of the current node's chain.
  if (tree_mode(ctx) && !node_ptr(&ctx->node_pool, root) && node_ptr(&ctx->node_pool, ctx->cur_node)) {
    root = ctx->cur_node;
    while (ctx->node_pool.nodes[root].parent >= 0) root = ctx->node_pool.nodes[root].parent;
  }
  int moved = 0;
  // The model can be walked back only while both nodes still exist and no restart is under way;
  // otherwise the pending bounds are flushed. cur_node changes only after a successful move, so it
  // keeps naming the node the model stands at.
  if (!L.restart && node_ptr(&ctx->node_pool, root) && node_ptr(&ctx->node_pool, ctx->cur_node) &&
      root != ctx->cur_node && ctx->ipdata.nIntCols > 0) {
    moved = node_common_ancestor(ctx->cur_node, root, ctx, nullptr);
    if (moved == 0) ctx->cur_node = root;
  } else {
    moved = node_flush_bounds(ctx, ctx->fwork);
  }
  // An earlier error code is kept; a failed move is reported only if nothing else went wrong.
  if (L.result == 0 && moved) L.result = moved;
  // With no node left the bound rises to the incumbent or cutoff, but not past nodes dropped
  // within a tolerance. An incumbent of 100, a bound of 97 and a gap_drop_bound of 98 give 98, if
  // bound_cap is no lower.
  if (L.result == 0 && ctx->open_nodes == 0) {
    double bb = std::max(ctx->incumbent_val, ctx->best_bound);
    if (ctx->bnb_status == 3) bb = std::max(bb, s * ctx->incumbent_obj);
    else if (ctx->bnb_status == 0 && ctx->use_cutoff > 0) bb = std::max(bb, s * ctx->cutoff_value);
    ctx->best_bound = std::min({bb, ctx->bound_cap, ctx->gap_drop_bound});
  }
  trees_finish(L);
  return L.result;
}

}  // namespace bnb_loop

// Each return goes through the epilogue, failed set-up included, so the working model is moved
// back and the final bound settled on all paths. A new exit has to do the same.
int bnb_node_loop(BnbContext *ctx, double timeLimit, int topLevel) {
  using namespace bnb_loop;
  Loop L;
  L.ctx = ctx;
  L.w = ctx->work_model;
  L.timeLimit = timeLimit;
  L.topLevel = topLevel;
  // 1. Set-up.
  ctx->tree_started = 1;
  ctx->relax_state_word = 0;
  const int sel = ctx->node_sel_rule;
  // Rules 6 and 4 are starting points that may change during the search: they begin as 5 and 3,
  // and L.rule holds the one in force.
  L.rule = sel == 6 ? 5 : sel == 4 ? 3 : sel;
  if ((sel == 6 || sel == 4) && (ctx->bnb_status == 3 || ctx->use_cutoff > 0)) {
    double bound = 0.0, best = 0.0;
    bnb_best_pair(ctx, &bound, &best);
    // When the relaxation already sits at the best value (for best = 999, less than 0.01 away),
    // the heap is rebuilt in bound order and rule 5 is used from the start.
    if (std::fabs(ctx->node_lp.objective - best) / (std::fabs(best) + 1.0) < 1e-5 &&
        !ctx->is_nonlinear && ctx->tree_count == 0) {
      if (ctx->open_heap.slots) node_heap_free(&ctx->open_heap);
      if (node_heap_init(&ctx->open_heap, node_cmp_bound, node_distance_excess,
                         ctx->local_branch_num) != 0) {
        L.result = KXERR_NOT_ENOUGH_MEMORY;
        return epilogue(L);
      }
      ctx->nodeCompare = node_cmp_bound;
      L.rule = 5;
    }
  }
  L.logPeriod = ctx->is_nonlinear ? 50 : 200;
  L.loopStart = tim_now();
  L.boundMark = ctx->best_bound;
  L.lpMark = ctx->lp_count;
  L.lpAtSwitch = ctx->lp_count;
  L.branchAtSwitch = ctx->branch_count;
  ctx->saved_node_rule = -1;
  ctx->bobj_last_z = -1e300;
  ctx->bobj_stall = ctx->bobj_count = 0;
  L.lastIncumbent = ctx->incumbent_obj;
  if (const int r = bnb_log_header(ctx)) {
    L.result = r;
    return epilogue(L);
  }
  if (tree_mode(ctx)) {
    if (const int r = trees_start(L)) {
      L.result = r;
      return epilogue(L);
    }
  }
  for (;;) {
    Flow f = iteration_head(L);
    // The tolerance is tested again before a node is paid for. Leaving by kLeave instead of
    // kEpilogue takes the search through the pruning after the loop.
    if (f == kNext && bnb_loop_tolerance_met(ctx)) {
      bnb_note_gap_drop(ctx, ctx->best_bound);
      ctx->run_state = 0;
      f = kLeave;
    }
    if (f == kNext) {
      if (ctx->stored_viol_count > 0 && ctx->stored_viol_total > 0.1) {
        ctx->stored_viol_count = 0;
        ctx->stored_viol_total = 0.0;
        ctx->relax_state_word = 0;
        L.resolveState = 0;
      }
      f = lattice_resolve(L);
      if (f == kNext) f = evaluate_node(L);
    }
    if (f == kNext) f = after_node(L);
    if (f == kEpilogue) return epilogue(L);
    if (f == kLeave) break;
  }
  // 8. Leaving the loop.
  bnb_prune_by_cutoff(ctx);
  // If pruning closed the last node, there is nothing to restart for.
  if (no_open_node(ctx)) L.restart = 0;
  if (!L.restart) {
    ctx->run_state = 0;
    return epilogue(L);
  }
  // A restart: the model goes to the root, the tree is contracted and the branch and
  // bound runs again from the top.
  const int root = current_root(ctx);
  // The model has to stand at the root before the tree is contracted, and a failed move cancels
  // the restart.
  if (root >= 0 && ctx->cur_node >= 0 && root != ctx->cur_node) {
    if (const int r = node_common_ancestor(ctx->cur_node, root, ctx, nullptr)) {
      L.restart = 0;
      L.result = r;
      return epilogue(L);
    }
    ctx->cur_node = root;
  }
  if (ctx->tree_count == 0) bnb_subtree_cleanup(ctx);
  int found = 0;
  L.result = heu_restart_bnb(ctx, &found);
  return epilogue(L);
}
