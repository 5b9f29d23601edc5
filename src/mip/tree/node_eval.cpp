// One node of the tree search: the node selected and entered (the working model moved
// to it, its stored basis reloaded after a jump), propagated, solved with its bound
// check, cut, and handed to the outcome dispatch; repeated while the dispatch asks for
// another pass over the same node.
#include <algorithm>
#include <cmath>

#include "mip/bnb.h"
#include "mip/tree/node_loop.h"
#include "mip/tree/node_loop_state.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace bnb_loop {

// Runs one turn of the search and tells the caller through its Flow value how to go on: kLeave
// when no tree has open nodes, kEpilogue when the search ends with L.result set, kNext for another
// turn. Control passes from selection to the model move, then through a loop of tightening, limit
// checks, relaxation, cut loop and dispatch. The variable outcome carries the node's state through
// these stages, and each may rewrite it. The loop state L outlives the call, so dive, restart and
// repeat flags written by the dispatch steer the next pass or the next selection.
Flow evaluate_node(Loop &L) {
  BnbContext *ctx = L.ctx;
  BnbNodePool *pool = &ctx->node_pool;
  const double s = ctx->lpdata.objSign;
  if (!tree_mode(ctx) && single_tree_empty(ctx)) return kLeave;
  // An empty tree ends the search in decomposition mode only when trees_switch finds no other tree
  // to go on with.
  if (tree_mode(ctx) && current_tree_empty(ctx) && !trees_switch(L)) return kLeave;
  int reload = 0, direction = 2;
  int r = bnb_select_node(ctx, L.diveEnd, &direction, &reload);
  if (r) {
    L.stop = 1;
    L.result = r;
    return kEpilogue;
  }
  // The pick of a sole open node is no real choice and is not counted. The total goes to the
  // dispatch as heap_pick_count.
  if (ctx->heldCount1 == 0 && ctx->open_nodes > 1) L.heapPicks += 1;
  // The flag is used up by the selection above. The dispatch can raise it again through
  // turn.lists_empty for the next call.
  L.diveEnd = 0;
  int node = ctx->cur_node;
  int moveReport = -1;
  {
    const BnbNode *nd = &pool->nodes[node];
    // A value of -1 means that no fraction count has been noted yet. The first node that is
    // neither deferred nor a root and has a positive count supplies it, and later nodes leave it
    // alone.
    if (L.diveStartFrac == -1 && !(nd->flags & NODE_DEFERRED) && node != current_root(ctx) &&
        nd->frac_count > 0)
      L.diveStartFrac = nd->frac_count;
  }
  if (pool->nodes[node].flags & NODE_DEFERRED) {
    // Every open node is deferred: the node is split without a relaxation.
    direction = -1;
    const int prev = ctx->last_node;
    // The working model has to stand at the deferred node before the split. If the move or the
    // split fails, cur_node goes back to the previous node before the search stops.
    int moved = node_common_ancestor(prev, node, ctx, &moveReport);
    if (moved == 0) moved = node_split_deferred(node, ctx);
    if (moved) {
      if (ctx->print_level > 1 && L.w->pfLogRelay)
        L.w->pfLogRelay(L.w, "All active nodes are benign-error flagged.\n", L.w->pvLogData);
      ctx->cur_node = prev;
      L.stop = 1;
      L.result = KXERR_INTERNAL_ERROR;
      return kEpilogue;
    }
    // The split node leaves the open count. When nothing remains open, the search ends with a
    // numerical error, since no node is left that could be solved normally.
    ctx->open_nodes -= 1;
    if (ctx->open_nodes <= 0) {
      L.stop = 1;
      L.result = KXERR_NUMERICAL_INSTABILITY;
      return kEpilogue;
    }
    r = bnb_select_node(ctx, L.diveEnd, nullptr, &reload);
    if (r) {
      L.stop = 1;
      L.result = r;
      return kEpilogue;
    }
    node = ctx->cur_node;
    // A report from the move to the deferred node must not be charged to the node picked after it.
    moveReport = -1;
  }
  bnb_trace_node(ctx, node);
  // Undoes and applies bound changes along the path between the two nodes. The report stays at -1
  // for a normal move; a value of 0 or more is read below as an infeasible node and also reaches
  // the dispatch as release_node.
  r = node_common_ancestor(ctx->last_node, node, ctx, &moveReport);
  if (r) {
    L.stop = 1;
    L.result = r;
    return kEpilogue;
  }
  // 9. A jump in the tree starts from the node's stored basis.
  // In decomposition mode a tree's root starts from the root basis of the loop.
  if (tree_mode(ctx) && node == current_root(ctx) && !ctx->no_basis_store) {
    (void)trees_root_basis(L);
  } else if (reload && node != current_root(ctx) && !ctx->no_basis_store) {
    int rows = 0;
    r = bnb_load_node_basis(ctx, node, ctx->iwork, ctx->fwork, &rows, 1);
    if (r) {
      L.stop = 1;
      L.result = r;
      return kEpilogue;
    }
    if (rows != mdl_lp_row_count(L.w)) direction = -1;
  }
  // A step of zero switches off the rounding test in the cut loop's bound pruning. That test
  // compares with an incumbent or cutoff, so the step is computed only when one of them exists.
  double objStep = 0.0, objOrigin = 0.0;
  if (!((ctx->bnb_status == 3 || ctx->use_cutoff) && bnb_node_objective_gcd(ctx, &objStep, &objOrigin)))
    objStep = 0.0;
  int pass = 0;
  do {
    pass += 1;
    L.repeat = 0;
    // Looked up on every pass, because the dispatch may have left another current node behind.
    BnbNode *nd = &pool->nodes[node];
    ctx->tree_aux_bound = nd->bound;
    int outcome = RELAX_OPTIMAL;
    if (pass == 1 && direction == 2) {
      const int k = nd->chg.index >= 0 ? ctx->ipdata.colToInt[nd->chg.index] : -1;
      if (nd->chg.kind == CHG_INT_LB)
        direction = nd->chg.index < 0 || (k >= 0 && nd->chg.new_ < ctx->ipdata.intLower[k]) ? -1 : 0;
      else if (nd->chg.kind == CHG_INT_UB)
        direction = nd->chg.index < 0 || (k >= 0 && nd->chg.new_ > ctx->ipdata.intUpper[k]) ? -1 : 1;
      else
        direction = -1;
    }
    // An infeasible move closes the node; otherwise the node is tightened first.
    bool infeasible = moveReport >= 0;
    // Only the first pass tightens here; a repeated pass goes on to the limit checks and the
    // solve.
    if (!infeasible && pass == 1) {
      int err = 0, ran = 0;
      const int t = bnb_node_tighten_pass(ctx, -1, 50, node, node == current_root(ctx), &err, &ran);
      if (err) {
        L.stop = 1;
        L.result = err;
        return kEpilogue;
      }
      if (t < 0) infeasible = true;
    }
    // Only the three limit codes end the search here; other results of the logging call are
    // ignored.
    if (ctx->branch_count > 0 && ctx->branch_count % L.logPeriod == 0) {
      r = bnb_log_progress(ctx, 0, L.timeLimit, 0);
      if (r == KXERR_ITERATION_LIMIT_REACHED || r == KXERR_TIME_LIMIT_REACHED ||
          r == KXERR_USER_INTERRUPT) {
        L.stop = 1;
        L.result = r;
        return kEpilogue;
      }
    }
    if (L.timeLimit != -1.0) {
      const Flow f = dispatch_stop(L, env_callback_dispatch(L.w, ctx->start_stamp, L.timeLimit, KX_LOC_MIP, 1));
      if (f != kNext) return f;
    }
    double gap = 0.0, tts = -1.0;
    // A report of 3 means the time limit. Any other nonzero value ends the search as a success
    // with result 0, and bnb_status turns to 5 or -5 if bnb_gap_satisfied does not confirm the
    // gap.
    const int g = bnb_current_gap(ctx, &gap, &tts);
    if (MipSolution *ms = record(L)) ms->dTimeToStop = tts;
    if (g == 3) {
      ctx->run_state = 1;
      ctx->incumbentTimeSet = 2;
      L.stop = 1;
      L.result = KXERR_TIME_LIMIT_REACHED;
      return kEpilogue;
    }
    if (g != 0) {
      bnb_note_gap_drop(ctx, ctx->best_bound);
      ctx->run_state = 0;
      if (ctx->print_level > 1 && L.w->pfLogRelay)
        L.w->pfLogRelay(L.w, "\nUser optimality tolerance satisfied.\n", L.w->pvLogData);
      if (!bnb_gap_satisfied(ctx)) ctx->bnb_status = ctx->bnb_status == 3 ? 5 : -5;
      L.result = 0;
      return kEpilogue;
    }
    // Counted per pass and before the solve, so a repeated node counts again and an infeasible one
    // counts too, while a node stopped by the checks above does not.
    ctx->branch_count += 1;
    MipSolution *ms = record(L);
    if (infeasible) {
      outcome = RELAX_INFEASIBLE;
      if (ms) ms->nLastBranchStatus = 3;
    } else {
      int violated = 0;
      bnb_solve_relaxation(ctx, &outcome, L.timeLimit, -1, 4, ctx->fwork, 1, &violated, 1,
                           pool->nodes[node].bound, 1, 18);
      // Bounds only tighten on the way down, so a node's relaxation cannot be better than the
      // bound it inherited. An objective clearly below that bound points to an inaccurate answer,
      // which gets at most two rounds of tightening and solving.
      for (int check = 0; check < 2 && !ctx->is_nonlinear; ++check) {
        if (!(outcome == RELAX_OPTIMAL || outcome == RELAX_BASIC_OPTIMAL ||
              (outcome == RELAX_UNTRUSTED && ctx->feas_tol < ctx->lpPrimalInfeas)))
          break;
        double z = 0.0, nb = pool->nodes[node].bound;
        if (tree_mode(ctx) && ctx->cur_tree >= 0) {
          z = tree_relaxation_objective(ctx);
        } else {
          (void)KXgetObjective(L.w, &z);
          // The factor s turns the objective into the minimization form of the stored bound. Both
          // sides are rounded alike, so that rounding alone does not make them differ.
          z = node_round_objbound(ctx, s * z);
          nb = node_round_objbound(ctx, nb);
        }
        // Relative tolerance with two floors. With z = 99 and rel_opt_tol = 1e-4 it is about
        // 0.0099, so a bound of 100 fails the test and the repair goes on; with z = 0 it is still
        // 1e-11 or more.
        const double wtol = std::max(std::fabs(z), 1e-5) * std::max(ctx->rel_opt_tol + 1e-16, 1e-6);
        if (nb <= z + wtol) break;
        r = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
        if (r) break;
        const double t = std::min(1e-6, ctx->feas_tol);
        // Reduced costs prove bounds only when the duals are feasible, so a sloppy dual point is
        // not stored. The vector, its valid flag and its bound belong together and have to be
        // updated as one.
        if (ctx->node_lp.dual_infeasibility < t && ctx->node_lp.dual_bound_flag == 0 &&
            ctx->saved_redcost) {
          std::copy(ctx->node_lp.reduced_costs, ctx->node_lp.reduced_costs + ctx->lpdata.nCols,
                    ctx->saved_redcost);
          ctx->saved_redcost_valid = 1;
          ctx->saved_redcost_bound = ctx->node_lp.dual_bound;
          int fixErr = 0;
          (void)bnb_stored_vector_fix(ctx, &fixErr);
          if (fixErr) {
            L.stop = 1;
            L.result = fixErr;
            break;
          }
        }
        // Propagating again from the new objective limit; new deductions, or a point
        // outside the node's integer bounds, are solved once more.
        int err = 0, ran = 0;
        const int tp = bnb_node_tighten_pass(ctx, -1, 50, node, 1, &err, &ran);
        if (err) {
          L.stop = 1;
          L.result = err;
          return kEpilogue;
        }
        if (tp < 0) {
          outcome = RELAX_INFEASIBLE;
          break;
        }
        // With no new deduction and every integer column within its bounds, a further solve would
        // face the same model, so the answer stands. A column fixed to [0, 0] with x = 0.001 and
        // feas_tol = 1e-6 counts as outside.
        bool outside = tp > 0;
        const BbIpData &ip = ctx->ipdata;
        for (int k = 0; k < ip.nIntCols && !outside; ++k) {
          const double v = ctx->node_lp.x[ip.intCols[k]];
          outside = v < ip.intLower[k] - ctx->feas_tol || v > ip.intUpper[k] + ctx->feas_tol;
        }
        if (!outside) break;
        bnb_solve_relaxation(ctx, &outcome, L.timeLimit, -1, 4, ctx->fwork, 1, &violated, 1,
                             pool->nodes[node].bound, 1, 188);
      }
      ms = record(L);
      // Sub-MIPs with submip_mode below 2 do not write these statuses to the solution record; only
      // the non-convex one is written regardless.
      const bool fullSub = !ctx->is_submip || ctx->submip_mode >= 2;
      if (ms) {
        if (outcome == RELAX_NOT_CONVEX) {
          ms->nLastBranchStatus = 11;
        } else if (fullSub && (outcome == 1 || outcome == 2 || outcome == 3 || outcome == 4 ||
                               outcome == 10 || outcome == RELAX_UNTRUSTED)) {
          // An untrusted answer is reported as status 2, with the global best bound in the model's
          // sense in place of its own objective.
          ms->nLastBranchStatus = outcome == RELAX_UNTRUSTED ? 2 : outcome;
          if (outcome == 1 || outcome == 2) (void)KXgetObjective(L.w, &ms->dLastBranchObj);
          else if (outcome == RELAX_UNTRUSTED) ms->dLastBranchObj = ctx->best_bound * s;
        }
      }
    }
    int A = 0, B = 0, C = 0, D = 0, F = 0, tail = 0, secondary = 0, settled = 0, fetchFailed = 0;
    if (outcome == RELAX_OPTIMAL || outcome == RELAX_BASIC_OPTIMAL || outcome == RELAX_UNTRUSTED) {
      // The pass number goes in as rootPass, and the loop runs root cut rounds only below 5. A
      // root that keeps being repeated therefore stops getting them after its fourth pass.
      r = bnb_node_cut_loop(ctx, L.timeLimit, 0, pass, &outcome, &fetchFailed, &A, &B, &C, &D, &F,
                            &secondary, &tail, &settled, objStep, objOrigin, pool->nodes[node].chg.index);
      // Set when a heuristic solution led to pruning that changed the current node, or to a stop.
      // There is then no node left to dispatch, and control goes straight to the return.
      if (settled) break;
      if (r) {
        L.result = r;
        return kEpilogue;
      }
      // Node heuristics: the enumeration and the node sub-MIP find nothing yet.
      if ((ctx->enum_heu_mode == 2 || ctx->enum_heu_mode == 4) && ctx->ipdata.fracCount > 0)
        L.enumCount += 0;
    }
    // The cut loop can change cur_node, so the record is fetched anew. It may be null, in which
    // case the reference objective below is 0.
    BnbNode *cn = node_ptr(pool, ctx->cur_node);
    if (cn) {
      cn->outcome = 0;
      cn->outcome |= (outcome == 1 || outcome == 2 || outcome == RELAX_UNTRUSTED) ? 3 : 4;
    }
    // The pointer members let the dispatch write straight into L: diveEnd, restart, repeat, the
    // iteration count and the dive's fraction count.
    NodeTurn turn;
    turn.tail_count = tail;
    turn.secondary_count = secondary;
    turn.allow_restart = L.topLevel;
    turn.dive_mode = L.rule;
    turn.solution_arg = L.timeLimit;
    turn.last_frac = &L.diveStartFrac;
    turn.restart = &L.restart;
    turn.lists_empty = &L.diveEnd;
    turn.resolve = &L.repeat;
    turn.nodes_since_incumbent = &L.iter;
    turn.reference_objective = (cn ? cn->bound : 0.0) * s;
    turn.release_node = moveReport;
    turn.reorder = 1;
    turn.heap_pick_count = L.heapPicks;
    int propFailed = 0;
    r = bnb_node_outcome(ctx, &outcome, &L.stop, turn, &propFailed);
    if (propFailed) return tree_exhausted(L);
    // A small node does not end the dive. Free binaries count once and general integers twice:
    // three binaries give 3 and clear the flag, two binaries and one general integer give 4 and
    // keep it.
    if ((outcome == RELAX_OPTIMAL || outcome == RELAX_BASIC_OPTIMAL) && A + 2 * B < 4) L.diveEnd = 0;
    if (r || L.stop) {
      L.result = r;
      return kEpilogue;
    }
    node = ctx->cur_node;
    // The model already stands at the node, so a repeated pass must not see the old move's report.
    moveReport = -1;
    // The next pass would index the pool with this node, so a repeat is dropped when the node no
    // longer exists.
    if (L.repeat && !node_ptr(pool, node)) L.repeat = 0;
  } while (L.repeat);
  return kNext;
}

}  // namespace bnb_loop
