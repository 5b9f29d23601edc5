// The outcome dispatch of a solved node: stop on an error of the relaxation solve,
// defer an unbounded or unfinished node, branch a node whose relaxation returned a
// point, or close it (pseudo-costs, release of the node and its childless ancestors).
#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/tree_reorder.h"

namespace {

// A closed or deferred node's reference to its stored basis is dropped.
void drop_basis(BnbContext *ctx, int node) { bnb_drop_node_basis(ctx, node); }

}  // namespace

int bnb_node_outcome(BnbContext *ctx, int *status, int *stop, const NodeTurn &turn,
                     int *propFailed) {
  *propFailed = 0;
  int err = 0;
  const int cur = ctx->cur_node;
  // 2. Per-tree offer in decomposition mode.
  if ((*status == RELAX_OPTIMAL || *status == RELAX_BASIC_OPTIMAL) && ctx->tree_count > 0) {
    const int r = bnb_store_incumbent(ctx, ctx->node_lp.x, 0.0, 1, 1, &err, ctx->time_limit, 1);
    if (r == 2 && (*status == RELAX_OPTIMAL || *status == RELAX_BASIC_OPTIMAL)) *status = RELAX_INFEASIBLE;
    if (err) return err;
  }
  // 3. Stop codes.
  switch (*status) {
    case KXERR_USER_INTERRUPT: ctx->run_state = 2; *stop = 1; return *status;
    case KXERR_TIME_LIMIT_REACHED: ctx->run_state = 1; *stop = 1; return *status;
    case KXERR_ITERATION_LIMIT_REACHED: ctx->run_state = 7; *stop = 1; return *status;
    case KXERR_NOT_ENOUGH_MEMORY: *stop = 1; return *status;
    case RELAX_SOLVER_FAILED: *stop = 1; return KXERR_INTERNAL_ERROR;
    // A relaxation the configured node method refuses was never solved: closing the
    // node would report its subtree as infeasible, so the search ends as at the root.
    case RELAX_METHOD_UNUSABLE: ctx->run_state = 8; *stop = 1; return KXERR_SOLVER_TYPE_NOT_KNOWN;
    // The same holds for a relaxation refused as not convex for the interior-point
    // method (the root went to the nonlinear solver, the node method may not): the
    // search ends as a root found not convex does, with KXERR_MODEL_NOT_CONVEX.
    case RELAX_NOT_CONVEX: ctx->run_state = 6; *stop = 1; return KXERR_MODEL_NOT_CONVEX;
    default: break;
  }
  // 4. Deferral.
  if (*status == RELAX_UNBOUNDED || *status == RELAX_NO_ANSWER) {
    if (node_heap_push_flagged(node_current_heap(ctx), cur, &ctx->node_pool) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    ctx->relax_trouble_level = 2;
    drop_basis(ctx, cur);
    ctx->lp_solution_valid = 0;
    *status = RELAX_NO_ANSWER;
    return 0;
  }
  // 5. Branching.
  if (*status == RELAX_OPTIMAL || *status == RELAX_BASIC_OPTIMAL || *status == RELAX_UNTRUSTED)
    return bnb_branch_node(ctx, turn, stop, status, propFailed);
  // 6. Closing.  A node closed on the local solver's "locally infeasible" is noted: the
  // verdict proves nothing when the relaxation is not convex (see the MIP driver).
  if (*status == RELAX_INFEASIBLE && ctx->relax_local_infeasible) ctx->local_infeasible_closed = 1;
  int savedHere = 0;
  ctx->tree_aux_bound = 1e30;
  if (*status == RELAX_CUTOFF && ctx->open_nodes > 1 && ctx->saved_redcost) {
    const double t = std::min(ctx->feas_tol, 1e-6);
    if (t > ctx->lpDualInfeas && cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork) == 0 &&
        t > ctx->node_lp.dual_infeasibility && ctx->node_lp.dual_bound_flag == 0) {
      std::copy(ctx->node_lp.reduced_costs, ctx->node_lp.reduced_costs + ctx->lpdata.nCols,
                ctx->saved_redcost);
      ctx->saved_redcost_bound = ctx->node_lp.dual_bound;
      ctx->saved_redcost_valid = 1;
      savedHere = 1;
      int fixErr = 0;
      (void)bnb_stored_vector_fix(ctx, &fixErr);
      if (fixErr) {
        *stop = 1;
        return fixErr;
      }
    }
  }
  ctx->lp_solution_valid = 0;
  ctx->open_nodes -= 1;
  if (BnbNode *nd = node_ptr(&ctx->node_pool, cur)) nd->flags |= NODE_SETTLED;
  node_update_branch_scores(cur, ctx, -1);
  if (ctx->newIncumbentCount) {
    ctx->newIncumbentCount = 0;
    bnb_prune_by_cutoff(ctx);
  }
  node_update_branch_scores(cur, ctx, -1);
  if (turn.release_node != -1) {
    drop_basis(ctx, cur);
    err = node_release(turn.release_node, ctx);
  } else {
    int top = -1;
    (void)node_chain_top(ctx, cur, &top);
    // The tree reorder may prove the node's decision hopeless higher up.
    if (turn.reorder && !ctx->root_structure_flag && ctx->tree_reorder_level > 0) {
      int again = 1, out = cur;
      while (again && err == 0) {
        int rerr = 0;
        (void)bnb_tree_reorder(ctx, cur, &out, ctx->no_basis_store ? 0 : 1, savedHere, &rerr, &again);
        err = rerr;
      }
      if (err) return err;
    }
    const BnbNode *nd = node_ptr(&ctx->node_pool, cur);
    if (nd && (nd->flags & NODE_SETTLED)) {
      drop_basis(ctx, cur);
      err = node_release_chain(cur, ctx);
    }
  }
  if (err == 0 && ctx->cur_node != -1) node_absorb_single_child(ctx, ctx->cur_node);
  return err;
}
