// The branching step of a node whose relaxation returned a point: the node's bound,
// closing at the cutoff, the offer of an integral point, the dive check, the candidate
// list and the branching variable selection that makes the children; re-solves and
// the pruning after new incumbents; and the merge of single-child chains.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/tree.h"

namespace {

bool is_root(const BnbContext *ctx, int node) {
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0)
    return ctx->tree_roots && ctx->cur_tree < ctx->tree_count && node == ctx->tree_roots[ctx->cur_tree];
  return node == ctx->root_node;
}

// Decomposition mode: only the candidates of the current tree stay in the list (order
// kept); the primary, secondary and tail counts become the kept numbers of each part.
void keep_current_tree(BnbContext *ctx, int &count, int &secondary, int &tail) {
  BbIpData &ip = ctx->ipdata;
  int *L = ip.fracCols;
  const int want = ctx->cur_tree + 1;
  int prim = 0, sec = 0, keptTail = 0;
  for (int p = 0; p < count; ++p)
    if (ctx->col_tree[L[p]] == want) {
      if (p >= count - tail) ++keptTail;
      L[prim++] = L[p];
    }
  for (int p = 0; p < secondary; ++p)
    if (ctx->col_tree[L[count + p]] == want) L[prim + sec++] = L[count + p];
  count = prim;
  secondary = sec;
  tail = keptTail;
}

// Releases a closed node: up to the top of its single-child chain, or with its
// childless ancestors.
int release_closed(BnbContext *ctx, int node) {
  int top = -1;
  (void)node_chain_top(ctx, node, &top);
  return top >= 0 ? node_release(top, ctx) : node_release_chain(node, ctx);
}

// Restart tests: the node loop restarts the search when the root fixed many integers.
void restart_after_integral(BnbContext *ctx, const NodeTurn &turn) {
  if (ctx->tree_count > 0) return;
  const double M = std::max(ctx->incumbent_val, ctx->best_bound);
  const double G = std::fabs(ctx->best_bound - M) / (std::fabs(M) + 1.0);
  const long long N = ctx->ipdata.nIntCols + ctx->ipdata.nRemovedInts, P = ctx->root_fix_count;
  if ((N < 2 * P && ctx->pool_enlarge_mode == 0 &&
       (ctx->open_nodes < 1000 || ctx->open_nodes > 5000) && ctx->relax_count_a < 1000 &&
       turn.allow_restart && G > 0.1) ||
      (!ctx->is_submip && ctx->cur_node == ctx->root_node && ctx->open_nodes <= 1 && N < 5 * P &&
       ctx->ipdata.nIntCols - ctx->fixed_int_count > 5 && G > 1e-5))
    *turn.restart = 1;
}

void restart_after_pruning(BnbContext *ctx, const NodeTurn &turn, double gap) {
  const long long N = ctx->ipdata.nIntCols + ctx->ipdata.nRemovedInts, P = ctx->root_fix_count;
  if (ctx->tree_count == 0 && ctx->pool_enlarge_mode == 0 && gap > 0.0005 && N < 2 * P && P > 50 &&
      ctx->open_nodes < 1000 && ctx->relax_count_a < 1000 && turn.allow_restart &&
      ctx->restart_block == 0)
    *turn.restart = 1;
}

// The dive check: ends the dive when the node's objective moved too far from the dive
// target, sending the selected nodes back to the heap.
int dive_check(BnbContext *ctx, const NodeTurn &turn, int count, long long freedom) {
  const int d = count - turn.tail_count;
  if (!(ctx->bnb_status == 3 || ctx->use_cutoff > 1) || turn.heap_pick_count % 20 <= 0 ||
      (turn.dive_mode != 3 && turn.dive_mode != 5) || d <= 2 ||
      !(ctx->anodes_switch_df < 0 || ctx->open_nodes <= ctx->anodes_switch_df) || ctx->tree_count > 0)
    return 0;
  const double s = ctx->lpdata.objSign, inc = ctx->incumbent_val, bb = ctx->best_bound;
  const double st = ctx->obj_improve_min, t = inc + 2.0 * st;
  const double g = std::fabs(bb - t) / (std::fabs(t) + 1.0);
  const double R = std::fabs(turn.reference_objective * s - t);
  const double lp = ctx->node_lp.objective, lpv = s * lp;
  double w;
  if (ctx->open_nodes > 10000 && g < 0.0001) w = 0.0;
  else if (ctx->open_nodes > 5000 && g > 0.0001) w = 0.1;
  else if (g > 0.0001) w = ctx->half;
  else w = g < 1e-6 ? 0.0 : 0.99;
  const double T = (1.0 - w) * bb + w * s * t;
  const double H = 0.0010000000000000009 * bb + 0.999 * s * t;
  if (freedom <= 20) return 0;
  const int k = *turn.last_frac;
  bool final = false;
  if (lpv > T || (st > std::fabs(bb - inc) && ctx->dive_length > 4)) {
    if (k != -1 && k <= d) final = true;
    else if (d > 10 && ((k == -1 && d > 20) || (k != -1 && d >= k - 3))) final = true;
  }
  if (!final && !(lpv > H && std::fabs(turn.reference_objective - lp) < 0.5 * R)) return 0;
  if (!(std::fabs(turn.reference_objective - lp) < 0.9 * R) || ctx->node_sel_rule == 1 ||
      st > std::fabs(bb - inc))
    return 0;
  BnbNodePool *pool = &ctx->node_pool;
  BnbNodeHeap *heap = node_current_heap(ctx);
  int kept = 0;
  for (int p = 0; p < ctx->heldCount1; ++p) {
    const int n = ctx->heldNodes1[p];
    BnbNode *nd = &pool->nodes[n];
    if ((nd->bound >= T || nd->bound > (bb + T) / 2.0) && nd->frac_count >= k - 3) {
      nd->flags &= ~NODE_SELECTED;
      if (node_heap_push(heap, n, pool)) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      ctx->heldNodes1[kept++] = n;
    }
  }
  ctx->heldCount1 = kept;
  kept = 0;
  for (int p = 0; p < ctx->heldCount2; ++p) {
    const int n = ctx->heldNodes2[p];
    BnbNode *nd = &pool->nodes[n];
    if (nd->bound > bb) {
      nd->flags &= ~NODE_SELECTED;
      if (node_heap_push(heap, n, pool)) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      ctx->heldNodes2[kept++] = n;
    }
  }
  ctx->heldCount2 = kept;
  if (ctx->heldCount1 == 0 && ctx->heldCount2 == 0) *turn.lists_empty = 1;
  return 0;
}

// A point that counts as integral but whose rounded integers leave a cone: the integer
// furthest from its rounding becomes the one branching candidate, ahead of the
// secondary list (which keeps its other entries).  Its children x <= floor(v) and
// x >= floor(v) + 1 hold every point of the node with that column integral, so the
// node is not closed on a point it does not hold.  0 when no integer column lies off
// its rounding inside its range: the point is then taken as it is.
int branch_on_snapped_integer(BnbContext *ctx, int &secondary) {
  const int j = bnb_furthest_from_integer(ctx, ctx->node_lp.x);
  if (j < 0) return 0;
  int *L = ctx->ipdata.fracCols;
  int at = -1;
  for (int p = 0; p < secondary; ++p)
    if (L[p] == j) at = p;
  if (at >= 0) {
    std::swap(L[0], L[at]);
    secondary -= 1;
  } else if (secondary > 0) {
    // The list holds an entry per integer column at most: with no room past its end
    // the first secondary entry gives way.
    if (secondary < ctx->ipdata.nIntCols) L[secondary] = L[0];
    else secondary -= 1;
  }
  L[0] = j;
  return 1;
}

bool live_integer(const BnbContext *ctx, int j) {
  const int k = j >= 0 && j < ctx->lpdata.nCols ? ctx->ipdata.colToInt[j] : -1;
  return k >= 0 && ctx->ipdata.intLower[k] != ctx->ipdata.intUpper[k];
}

}  // namespace

int bnb_branch_node(BnbContext *ctx, const NodeTurn &turnIn, int *stop, int *status,
                    int *propFailed) {
  NodeTurn turn = turnIn;  // decomposition mode narrows its counts to the current tree
  *turn.resolve = 0;
  int err = 0;
  BnbNodePool *pool = &ctx->node_pool;
  const int cur = ctx->cur_node;
  const double s = ctx->lpdata.objSign;
  const double z = ctx->node_lp.objective * s;
  BbIpData &ip = ctx->ipdata;
  // 2. The node's bound.
  const double keptBound = pool->nodes[cur].bound;
  if (*status != RELAX_UNTRUSTED) {
    const double r = node_round_objbound(ctx, z);
    const double bb = ctx->best_bound;
    double b = (r >= ctx->incumbent_val || z < bb - (std::fabs(bb) + 1.0) * 1e-6) ? r : z;
    if (ctx->tree_count > 0 && ctx->cur_tree >= 0)
      b = bnb_block_objective_current(ctx, ctx->node_lp.x) * s;
    pool->nodes[cur].bound = std::min(std::max(b, -1e30), 1e30);
  }
  int count = ip.fracCount;
  int secondary = turn.secondary_count;
  // 3. An integral point.
  if (count <= 0) {
    count = 0;
    if (ctx->lpPrimalInfeas > 10.0 * ctx->feas_tol && !ctx->is_nonlinear) {
      count = secondary;
      secondary = 0;
    }
    // The rounding is asked first here: a point whose rounded integers leave a cone is
    // split on the integer that hid the violation, even when the point itself lies
    // outside a cone; only a point that cannot be split so is left without an answer.
    // A cone test without memory counts as failed: branching is sound either way.
    if (count == 0 && bnb_rounded_point_keeps_cones(ctx, ctx->node_lp.x) != 1) {
      count = branch_on_snapped_integer(ctx, secondary);
      if (count > 0) turn.tail_count = 0;
    }
    if (count == 0 && bnb_point_outside_cones(ctx, ctx->node_lp.x)) {
      // The relaxation's own point lies outside a cone: the relaxation has no usable
      // answer, neither a solution nor a bound.  The node is deferred as after a
      // relaxation without an answer, with the bound it had before.
      pool->nodes[cur].bound = keptBound;
      if (node_heap_push_flagged(node_current_heap(ctx), cur, pool) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      ctx->relax_trouble_level = 2;
      bnb_drop_node_basis(ctx, cur);
      ctx->lp_solution_valid = 0;
      *status = RELAX_NO_ANSWER;
      return 0;
    }
    if (count == 0) {
      pool->nodes[cur].flags |= NODE_SETTLED;
      bnb_drop_node_basis(ctx, cur);
      ctx->open_nodes -= 1;
      node_update_branch_scores(cur, ctx, 1);
      if (ctx->tree_count == 0 && (ctx->bnb_status == 0 || ctx->incumbent_obj * s > z)) {
        (void)bnb_new_solution(ctx, ctx->node_lp.x, ctx->node_lp.objective, cur, 1, 1, 1,
                               turn.solution_arg, &err, 1);
        *turn.nodes_since_incumbent = 0;
        if (err) return err;
      } else {
        err = release_closed(ctx, cur);
        if (err) return err;
      }
      restart_after_integral(ctx, turn);
      return 0;
    }
    ip.fracCount = count;
  }
  // 4. Start of branching.
  pool->nodes[cur].flags |= NODE_SETTLED;
  bnb_drop_node_basis(ctx, cur);
  ctx->open_nodes -= 1;
  // 5. Decomposition mode: the current tree's candidates only.
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->col_tree) {
    keep_current_tree(ctx, count, secondary, turn.tail_count);
    if (count == 0 && ctx->lpPrimalInfeas > 10.0 * ctx->feas_tol && !ctx->is_nonlinear) {
      count = secondary;
      secondary = 0;
    }
    ip.fracCount = count;
    if (count == 0) return release_closed(ctx, cur);
  }
  // 6. Root scores (the branching estimates are not made yet).
  if ((*status == RELAX_OPTIMAL || *status == RELAX_BASIC_OPTIMAL) && is_root(ctx, cur)) {
    err = node_flush_bounds(ctx, ctx->fwork);
    if (err) return err;
    bnb_score_candidates(ctx, ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size, 1);
  }
  // 7. Pseudo-costs from the node.
  node_update_branch_scores(cur, ctx, 0);
  // 8. Closed at the cutoff (with the other trees' share in decomposition mode).
  double b = pool->nodes[cur].bound;
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0) b += bnb_other_trees_objective(ctx, ctx->cur_tree);
  if (b >= ctx->incumbent_val || (ctx->use_cutoff && b > ctx->cutoff_value * s)) {
    if (b < ctx->incumbent_val) ctx->cutoffPruneCount += 1;
    return release_closed(ctx, cur);
  }
  // 9. The node in hand and its bound up the tree: its own bound, which in
  // decomposition mode bounds its tree's part only (the other trees' share above
  // decides the cutoff alone).
  const double own = pool->nodes[cur].bound;
  ctx->tree_aux_bound = own;
  int dummy = -1;
  (void)node_propagate_bound(ctx, cur, own, &dummy);
  // 10. Node reduced-cost fixing.
  if (*status != RELAX_UNTRUSTED) {
    int fixed = 0;
    err = bnb_node_rc_fixing(ctx, &fixed, cur, ctx->iwork, ctx->fwork);
    if (err) {
      *stop = 1;
      return err;
    }
  }
  // 11. Freedom and 12. the dive check.
  long long freedom = 0;
  for (int k = 0; k < ip.nIntCols; ++k)
    freedom += static_cast<long long>(ip.intUpper[k]) - ip.intLower[k];
  err = dive_check(ctx, turn, count, freedom);
  if (err) return err;
  // 13. The fractional count left for the next branching.
  *turn.last_frac = count - turn.tail_count == 0 ? -1 : count - turn.tail_count;
  // 14. The node's basis for its children; the root keeps a reference of its own.
  if (!ctx->no_basis_store && bnb_store_node_basis(ctx, cur, ctx->iwork) >= 0 && is_root(ctx, cur))
    node_basis_ref_inc(&ctx->basis_store, pool->nodes[cur].basis_slot);
  // 15. A long marginal tail joins the secondary list.
  if (count > turn.tail_count && count > 5 && turn.tail_count > 5) {
    count -= turn.tail_count;
    secondary += turn.tail_count;
  }
  // 16. Candidates that are no longer open integer columns leave both parts.
  int *L = ip.fracCols;
  if (*turn.resolve == 0) {
    int sec = secondary;
    for (int p = 0; p < sec;) {
      if (!live_integer(ctx, L[count + p])) L[count + p] = L[count + --sec];
      else ++p;
    }
    int prim = count;
    for (int p = 0; p < prim;) {
      if (!live_integer(ctx, L[p])) L[p] = L[--prim];
      else ++p;
    }
    // The secondary part stays right after the primary one.
    if (prim < count)
      for (int p = 0; p < sec; ++p) L[prim + p] = L[count + p];
    const bool shrank = prim < count;
    count = prim;
    secondary = sec;
    ip.fracCount = count;
    if (shrank && (count == 0 || secondary != 0)) *turn.resolve = 1;
  }
  if (*turn.resolve == 0) {
    // 17. The branching variable selection makes the children.
    int verdict = 0;
    err = bnb_select_branch(cur, ctx, turn.resolve, secondary, &verdict,
                            *status == RELAX_UNTRUSTED ? 0 : 1);
    if (err) {
      *stop = 1;
      return err;
    }
    // 18. Verdicts.
    if (*turn.resolve == 0 && verdict != 0) {
      if (verdict == 1 && !is_root(ctx, cur)) {
        (void)node_chain_top(ctx, cur, &dummy);
        err = node_release_chain(cur, ctx);
        if (err) return err;
        if (ctx->cur_node != -1) node_absorb_single_child(ctx, ctx->cur_node);
        *status = RELAX_INFEASIBLE;
      } else if (verdict >= 2) {
        *status = RELAX_INFEASIBLE;
      }
    }
  }
  // 19. New incumbents and the node solved again.
  int p = ctx->newIncumbentCount;
  const int node = ctx->cur_node;
  if (p > 0 && node >= 0 && (*turn.resolve == 0 || ctx->heldCount1 < 3) && !is_root(ctx, node) &&
      ctx->open_nodes > 5) {
    if (*turn.resolve) {
      BnbNode *nd = &pool->nodes[node];
      nd->flags &= ~NODE_SETTLED;
      ctx->open_nodes += 1;
      if (!ctx->no_basis_store) node_basis_ref_inc(&ctx->basis_store, nd->basis_slot);
      err = node_select_append(ctx, node);
      if (err) return err;
    }
    bnb_prune_by_cutoff(ctx);
    ctx->newIncumbentCount = p = 0;
    p = ctx->newIncumbentCount;
    *turn.resolve = 0;
  } else if (*turn.resolve) {
    BnbNode *nd = &pool->nodes[node];
    const double cut = ctx->incumbent_val;
    // In decomposition mode a node's bound covers its own tree only.
    double nodeBound = nd->bound;
    if (ctx->tree_count > 0 && ctx->cur_tree >= 0) nodeBound += bnb_other_trees_objective(ctx, ctx->cur_tree);
    if (nodeBound >= cut) {
      err = node_release_chain(node, ctx);
      *turn.resolve = 0;
      if (err) return err;
    } else {
      ctx->open_nodes += 1;
      ctx->lp_solution_valid = 2;
      if (!ctx->no_basis_store) {
        if (is_root(ctx, node)) node_basis_ref_dec(&ctx->basis_store, nd->basis_slot);
        bnb_node_basis_release(ctx, node);
      }
      nd = &pool->nodes[node];
      nd->basis_slot = -1;
      nd->flags &= ~NODE_SETTLED;
    }
  }
  // 20. Pruning after new incumbents.
  if (p != 0 && *turn.resolve == 0) {
    bnb_prune_by_cutoff(ctx);
    ctx->newIncumbentCount = 0;
    double gap = 0.0, tts = -1.0;
    (void)bnb_current_gap(ctx, &gap, &tts);
    restart_after_pruning(ctx, turn, gap);
  }
  (void)propFailed;
  return 0;
}

void node_absorb_single_child(BnbContext *ctx, int n) {
  BnbNodePool *pool = &ctx->node_pool;
  if (n != ctx->cur_node || is_root(ctx, n) || !node_ptr(pool, n)) return;
  if (node_flush_bounds(ctx, ctx->fwork) != 0) return;
  for (;;) {
    BnbNode *N = &pool->nodes[n];
    const bool c1 = N->flags & NODE_CHILD1, c2 = N->flags & NODE_CHILD2;
    if (c1 == c2) return;
    const int c = c1 ? N->child1 : N->child2;
    BnbNode *C = &pool->nodes[c];
    const int kind = C->chg.kind;
    if (kind != CHG_NONE && kind != CHG_INT_UB && kind != CHG_INT_LB && kind != CHG_ROW_BRANCH) return;
    if ((kind == CHG_INT_UB || kind == CHG_INT_LB) && C->chg.index >= 0) {
      const int j = C->chg.index;
      const double l = ctx->col_lb[j], u = ctx->col_ub[j];
      if (!((l == 0.0 && u == 1.0) || l == u)) return;
      if (kind == CHG_INT_UB && l > C->chg.new_ + 0.1) return;
      if (kind == CHG_INT_LB && u < C->chg.new_ - 0.1) return;
      const int k = ctx->ipdata.colToInt[j];
      // Only a change that fixes the binary becomes a fixing of n: a change made while
      // the column's range was wider (x <= 1 on [0, 2]) is void once the range is
      // [0, 1], and read as a fixing it took x = 1 out of n's subtree.
      const bool fixes = kind == CHG_INT_UB ? C->chg.new_ <= 0 : C->chg.new_ >= 1;
      if (l != u && k >= 0 && fixes &&
          ((kind == CHG_INT_UB && ctx->ipdata.intUpper[k] == 1) ||
           (kind == CHG_INT_LB && ctx->ipdata.intLower[k] == 0))) {
        int e = -1;
        if (node_binpool_alloc(pool, &e) != 0) return;
        N = &pool->nodes[n];
        pool->bins[e].value = kind == CHG_INT_UB ? ~j : j;
        pool->bins[e].next = N->bin_head;
        N->bin_head = e;
      }
    }
    int inf = 0;
    if (node_apply_changes(c, ctx, 0, 0, 1, &inf) != 0) return;
    node_move_binchain(c, n, ctx);
    N = &pool->nodes[n];
    C = &pool->nodes[c];
    if (!(C->flags & NODE_SETTLED)) {
      // c takes n's place in the tree.
      const double bound = C->bound;
      const int aux = C->chg.aux, slot = C->basis_slot;
      const unsigned char flags = C->flags, outcome = C->outcome;
      const int gp = N->parent;
      *C = *N;
      C->bound = bound;
      C->chg.aux = aux;
      C->flags = flags;
      C->outcome = outcome;
      C->basis_slot = slot;
      C->child1 = C->child2 = -1;
      if (BnbNode *g = node_ptr(pool, gp)) {
        if ((g->flags & NODE_CHILD1) && g->child1 == n) g->child1 = c;
        else if ((g->flags & NODE_CHILD2) && g->child2 == n) g->child2 = c;
      }
      pool->nodes[n].bin_head = -1;
      if (ctx->cur_node == n) ctx->cur_node = c;
      node_free(pool, n);
      return;
    }
    node_set_children(c, n, ctx);
    if (ctx->cur_node == c) ctx->cur_node = n;
    C->bin_head = -1;
    node_free(pool, c);
  }
}
