// Short relaxation probes of the tree reorder, and the two tree edits it shares with
// the ancestor walk of strong branching: removing single-child ancestors and turning a
// decision's opposite into a global bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/mip_pending.h"
#include "mip/prop/propagate.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/tree_reorder.h"
#include "model/model.h"
#include "model/solution.h"

// Re-solves the working model's relaxation under a short time limit and reports through *result: 1
// when the signed objective passes the threshold, -2 on a cutoff, -1 when the subproblem is
// infeasible or settled by its own solution, and 0 when nothing was decided. *err is written only
// on failure, so the caller clears it first. With fetch set, an optimal probe also offers its
// point as an incumbent or to the rounding heuristic. The two functions after it solve no
// relaxation: one relinks nodes in the pool, the other passes a bound to the global problem.
void bnb_probe_solve(BnbContext *ctx, int *colStatus, int *rowStatus, double threshold, int fetch,
                     int *result, int *err, double *objective, double *blockObjective) {
  *result = 0;
  *objective = 0.0;
  if (blockObjective) *blockObjective = 0.0;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols;
  std::vector<double> work, x;
  try {
    work.assign(static_cast<size_t>(2 * n + mdl_lp_row_count(w) + 2), 0.0);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return;
  }
  if (const int r = node_flush_bounds(ctx, work.data())) {
    *err = r;
    return;
  }
  // A stored basis names bounds; a column whose named bound is infinite starts at the
  // other one (or free).
  if (!ctx->no_basis_store && colStatus && rowStatus) {
    for (int j = 0; j < n; ++j) {
      // The negated comparisons count a bound of exactly 1e30 in size as infinite. A column at its
      // lower bound with bounds (-1e30, 5) moves to its upper one; with both infinite it becomes
      // free. The caller's colStatus is edited in place.
      const bool loInf = !(w->padL[j] > -1e30), upInf = !(w->padU[j] < 1e30);
      if (colStatus[j] == KX_BASTYPE_ATLO && loInf) colStatus[j] = upInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATUP;
      else if (colStatus[j] == KX_BASTYPE_ATUP && upInf) colStatus[j] = loInf ? KX_BASTYPE_FNUL : KX_BASTYPE_ATLO;
    }
    (void)KXloadBasis(w, colStatus, rowStatus);
  }
  // The probe is a re-solve from the basis the working model holds.
  if (!ctx->no_basis_store) ctx->lp_solution_valid = 2;
  // Half the reference relaxation time, at least 0.1 s, within the run's limit.
  const double t = std::max(0.1, 0.5 * tim_to_seconds(ctx->root_lp_time));
  const double deadline = mip_time_budget(ctx, ctx->time_limit, t);
  int status = 0, violated = 0;
  bnb_solve_relaxation(ctx, &status, deadline, -1, 4, work.data(), 1, &violated, 1, mip_best_bound(ctx), 1, 9);
  if (status == KXERR_ITERATION_LIMIT_REACHED || status == KXERR_USER_INTERRUPT) {
    *err = status;
    return;
  }
  if (status == KXERR_NOT_ENOUGH_MEMORY) {
    *err = status;
    return;
  }
  if (status == RELAX_CUTOFF) {
    if (fetch) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, ctx->iwork);
    *result = -2;
    return;
  }
  if (status == RELAX_INFEASIBLE) {
    *result = -1;
    return;
  }
  // Any other status leaves *result at 0 and *err untouched, so the caller sees an undecided
  // probe.
  if (status != RELAX_OPTIMAL && status != RELAX_BASIC_OPTIMAL) return;
  const double sign = ctx->lpdata.objSign;
  double z = 0.0;
  if (KXgetObjective(w, &z) != 0) return;
  const double zb = z;
  // The sign puts both objective senses on one scale: with objSign -1, z = 10 becomes -10 and
  // passes a threshold of -12. Equality does not pass. With fetch set, a later step may still
  // replace this 1 by -1.
  if (zb * sign > threshold) {
    *result = 1;
    *objective = z;
    if (blockObjective) *blockObjective = zb;
  }
  if (!fetch) return;
  if (KXgetPrimalSolution(w, x.data()) != 0) return;
  *objective = z;
  const int nFrac = prop_is_integral(&ctx->ipdata, x.data(), ctx->int_tol, ctx->rel_int_tol);
  int code = 0;
  if (bnb_store_incumbent(ctx, x.data(), 0.0, 10, 1, &code, ctx->time_limit, 1) == 2) {
    *result = -1;
    return;
  }
  if (code) {
    *err = code;
    return;
  }
  if (ctx->lpPrimalInfeas > ctx->feas_tol) return;
  if (nFrac > 0) {
    if (ctx->heu_level > 0) {
      int found = 0;
      if (rnd_round_heuristic(ctx, x.data(), z, nFrac, 20, &found) == KXERR_NOT_ENOUGH_MEMORY)
        *err = KXERR_NOT_ENOUGH_MEMORY;
    }
    return;
  }
  // An integral relaxation optimum settles the subproblem, since nothing below it can be better;
  // hence -1 whatever st holds.
  int st = 0;
  (void)bnb_new_solution(ctx, x.data(), z, -1, 1, 0, 0, -1.0, &st, 10);
  if (st == KXERR_NOT_ENOUGH_MEMORY) *err = st;
  *result = -1;
}

// Each pass drops the parent a and hangs node under the grandparent, so root-a-b-node becomes
// root-node if a and b have one child each. It stops at a parent with two children or without a
// parent of its own, so the root stays.
int node_splice_single_ancestors(BnbContext *ctx, int node) {
  BnbNodePool *pool = &ctx->node_pool;
  for (;;) {
    const int a = pool->nodes[node].parent;
    if (!node_ptr(pool, a)) return 0;
    const BnbNode A = pool->nodes[a];
    if ((A.flags & NODE_CHILD1) && (A.flags & NODE_CHILD2)) return 0;
    const int g = A.parent;
    if (!node_ptr(pool, g)) return 0;
    BnbNode &G = pool->nodes[g];
    // A child index counts only while its flag is set. If neither slot names a, the links disagree
    // and the pass ends before changing anything.
    if ((G.flags & NODE_CHILD1) && G.child1 == a) G.child1 = node;
    else if ((G.flags & NODE_CHILD2) && G.child2 == a) G.child2 = node;
    else return KXERR_INTERNAL_ERROR;
    if (const int err = node_undo_change(a, ctx, 1, 1, 1)) return err;
    BnbNode &Ar = pool->nodes[a];
    // The child links are cleared first, so that a no longer claims node when it is removed.
    Ar.flags &= static_cast<unsigned char>(~(NODE_CHILD1 | NODE_CHILD2));
    Ar.child1 = Ar.child2 = -1;
    if (const int err = node_remove_open(a, ctx)) return err;
    pool->nodes[node].parent = g;
  }
}

// The decision x <= 3 yields the global bound x >= 4, and x >= 4 yields x <= 3; the step of 1
// relies on x being integer. The decision's own side must already be settled, because the bound
// excludes it everywhere. Other change kinds do nothing and return 0.
int bnb_branch_to_global(const BnbNode &node, BnbContext *ctx) {
  const BnbChange &c = node.chg;
  if (c.kind == CHG_INT_UB) return bnb_global_int_bound(ctx, c.index, 0, c.new_ + 1);
  if (c.kind == CHG_INT_LB) return bnb_global_int_bound(ctx, c.index, 1, c.new_ - 1);
  return 0;
}
