// The tree reorder after a closed node: the closed node's own branching decision is
// re-tested at the levels above it, with the ancestors' changes undone one by one and
// the decision kept.  A level where bound propagation, the saved reduced costs of a
// cut-off relaxation or a short relaxation probe proves the decision hopeless has the
// opposite decision imposed on its whole subtree by a node inserted below it (or made
// global at the root).  A probe that only bounds the decision's side puts the closed
// node back into the tree as an open sibling with that bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/tree_links.h"
#include "mip/tree/tree_reorder.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

int entry_node(int e) { return e >= 0 ? e : -1 - e; }

// The node's change or one of its bin entries bounds column j in the decision's
// direction.
bool concerns(const BnbContext *ctx, int node, const BnbChange &d) {
  const BnbNodePool *pool = &ctx->node_pool;
  const BnbNode &nd = pool->nodes[node];
  if (nd.chg.kind == d.kind && nd.chg.index == d.index) return true;
  for (int e = nd.bin_head; e >= 0; e = pool->bins[e].next) {
    const int v = pool->bins[e].value;
    if (d.kind == CHG_INT_LB ? v == d.index : (v < 0 && ~v == d.index)) return true;
  }
  return false;
}

struct Reorder : ReorderScratch {
  BnbContext *ctx = nullptr;
  int s = -1;
  int k = -1;                // integer index of the decision's column
  BnbChange d = BnbChange();             // the decision as a free-standing record
  bool applied = false;
  std::vector<int> path;     // ancestors from s's parent upward (marked: -1 - node)

  int apply_decision() {
    const BbIpData &ip = ctx->ipdata;
    d.old = d.kind == CHG_INT_LB ? ip.intLower[k] : ip.intUpper[k];
    int inf = 0;
    applied = true;
    return node_apply_record(&d, ctx, 1, 0, &inf);
  }
  int undo_decision() {
    if (!applied) return 0;
    applied = false;
    return node_undo_record(&d, ctx, 1, 0);
  }
  // Re-applies path entries [from, path.size()) from the top down.
  int reapply(size_t from) {
    for (size_t t = path.size(); t-- > from;) {
      int inf = 0;
      if (const int e = node_apply_changes(entry_node(path[t]), ctx, 1, 0, 1, &inf)) return e;
    }
    return 0;
  }
  // Back to s's own state (path re-applied, the decision as s's change).
  int back_to_s() {
    int e = undo_decision();
    if (e == 0) e = reapply(0);
    int inf = 0;
    if (e == 0) e = node_apply_changes(s, ctx, 1, 0, 1, &inf);
    if (e == 0) e = node_flush_bounds(ctx, ctx->fwork);
    return e;
  }
  // The objective bound (internal) of the saved reduced costs over the current
  // bounds; false when there is none.
  bool saved_bound(double *z) const {
    if (!ctx->saved_redcost_valid || !ctx->saved_redcost || ctx->is_nonlinear) return false;
    const BbIpData &ip = ctx->ipdata;
    int nInf = 0;
    const double v = prop_row_min_activity(ctx, ctx->saved_redcost, ctx->saved_redcost_bound, ip.intLower,
                                           ip.intUpper, ctx->col_lb, ctx->col_ub, &nInf);
    if (nInf > 0 || !std::isfinite(v)) return false;
    *z = v * ctx->lpdata.objSign;
    return true;
  }
  // The probe starts from the stored basis closest to its relaxation.  The top of the
  // path has both children; its child off the path, while still open, holds the top's
  // own optimal basis, whose relaxation differs from the probe's by the top's decision
  // and s's only.  Otherwise s's stored basis (that of s's parent) serves.
  void load_start_basis() {
    if (ctx->no_basis_store || path.empty()) return;
    const BnbNodePool *pool = &ctx->node_pool;
    const int top = entry_node(path.back());
    const int below = path.size() >= 2 ? entry_node(path[path.size() - 2]) : s;
    const BnbNode &T = pool->nodes[top];
    int other = -1;
    if ((T.flags & NODE_CHILD1) && T.child1 != below) other = T.child1;
    else if ((T.flags & NODE_CHILD2) && T.child2 != below) other = T.child2;
    int from = s;
    if (const BnbNode *o = node_ptr(pool, other))
      if (o->basis_slot >= 0 && !(o->flags & NODE_SETTLED)) from = other;
    if (pool->nodes[from].basis_slot >= 0) (void)bnb_load_node_basis(ctx, from, ctx->iwork, nullptr, nullptr, 0);
  }
  // The objective increase (internal sense) that the decision forces by the saved
  // reduced cost of its column, from the column's present integer bound; 1e30 for an
  // infinite bound.
  double addend() const {
    if (!ctx->saved_redcost_valid || !ctx->saved_redcost) return 0.0;
    const BbIpData &ip = ctx->ipdata;
    const int j = d.index;
    const double r = ctx->saved_redcost[j] * ctx->lpdata.objSign;
    if (d.kind == CHG_INT_LB && r > 0.0) {
      const double lo = ip.intLower[k];
      if (!(lo > -2147483646.0)) return 1e30;
      return (std::max(ctx->work_model->padL[j], static_cast<double>(d.new_)) - lo) * r;
    }
    if (d.kind == CHG_INT_UB && r < 0.0) {
      const double up = ip.intUpper[k];
      if (!(up < 2147483645.0)) return 1e30;
      return (std::min(ctx->work_model->padU[j], static_cast<double>(d.new_)) - up) * r;
    }
    return 0.0;
  }
  // With the decision undone the working model stands at the state of the path top's
  // parent.  When the saved-cost bound reaches the incumbent there as well, nothing in
  // that region improves on it, and the child of the highest path node with two
  // children that is off the path is released with its subtree.
  int far_release() {
    if (int e = undo_decision()) return e;
    double z0 = 0.0;
    const bool pruned = saved_bound(&z0) && ctx->incumbent_val <= z0;
    if (int e = apply_decision()) return e;
    if (!pruned) return 0;
    BnbNodePool *pool = &ctx->node_pool;
    for (size_t t = path.size(); t-- > 0;) {
      const int h = entry_node(path[t]);
      const BnbNode &H = pool->nodes[h];
      if (!both_children(H)) continue;
      const int onPath = t > 0 ? entry_node(path[t - 1]) : s;
      const int other = H.child1 == onPath ? H.child2 : H.child1;
      if (other == onPath) return 0;
      ctx->reorder_far_releases += 1;
      return node_release(other, ctx);
    }
    return 0;
  }
};

bool too_deep(int depth, int frac, int trl) {
  return depth > 5 * trl && (frac > 10 || depth > 50 || depth > 10 * trl);
}

}  // namespace

bool ReorderScratch::size_for(const BnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  try {
    lo.assign(ip.nIntCols, 0);
    up.assign(ip.nIntCols, 0);
    pwork.assign(static_cast<size_t>(ctx->lpdata.nCols + ctx->lpdata.nRows + 2 * ip.nIntCols + 2), 0);
    idx.assign(static_cast<size_t>(ip.nIntCols) + 1, 0);
    val.assign(static_cast<size_t>(ip.nIntCols) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

bool ReorderScratch::bounds_moved(const BnbContext *ctx) const {
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.nIntCols; ++q)
    if (ip.intLower[q] != lo[q] || ip.intUpper[q] != up[q]) return true;
  return false;
}

void ReorderScratch::send_bounds(BnbContext *ctx) const {
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.nIntCols; ++q) {
    const int j = ip.intCols[q];
    if (ip.intLower[q] != lo[q]) {
      const double v = std::max(static_cast<double>(ip.intLower[q]), ctx->col_lb[j]);
      (void)node_modify_lower_bounds(ctx, 1, &j, &v);
    }
    if (ip.intUpper[q] != up[q]) {
      const double v = std::min(static_cast<double>(ip.intUpper[q]), ctx->col_ub[j]);
      (void)node_modify_upper_bounds(ctx, 1, &j, &v);
    }
  }
}

int bnb_tree_reorder(BnbContext *ctx, int s, int *out, int basisFlag, int savedFlag, int *err,
                     int *again) {
  *out = s;
  *again = 0;
  *err = 0;
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  const int trl = ctx->tree_reorder_level;
  if (trl <= 0 || !node_ptr(pool, s) || ip.nIntCols == 0 || !ip.colToInt || ctx->tree_count > 0) return 0;
  const BnbChange chg = pool->nodes[s].chg;
  // 3. Only an integer bound decision that changes something, inside the root bounds.
  if (chg.kind != CHG_INT_UB && chg.kind != CHG_INT_LB) return 0;
  if (!node_ptr(pool, pool->nodes[s].parent) || chg.old == chg.new_) return 0;
  const int j = chg.index;
  if (j < 0 || j >= ctx->lpdata.nCols) return 0;
  const int k = ip.colToInt[j];
  if (k < 0) return 0;
  const double gl = ctx->col_lb[j], gu = ctx->col_ub[j];
  if (gl == gu) return 0;
  if (chg.kind == CHG_INT_LB ? (chg.new_ <= gl || chg.new_ > gu) : (chg.new_ >= gu || chg.new_ < gl)) return 0;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols;
  const bool basis = basisFlag && !ctx->no_basis_store;
  Reorder R;
  R.ctx = ctx;
  R.s = s;
  R.k = k;
  R.d = chg;
  if (!R.size_for(ctx, &R.path, 64)) return 0;
  if ((*err = node_flush_bounds(ctx, ctx->fwork)) != 0) return 0;
  // 2. A decision whose column the node's basis holds at that very side is not tried.
  if (basis && pool->nodes[s].basis_slot >= 0) {
    std::vector<int> cs, rs;
    try {
      cs.assign(static_cast<size_t>(n) + 1, 0);
      rs.assign(static_cast<size_t>(mdl_lp_row_count(w)) + 1, 0);
    } catch (const std::bad_alloc &) {
      return 0;
    }
    // The statuses are read from the store; the working model keeps its basis until a
    // probe needs one.
    int stored = 0;
    const bool read = node_basis_unpack(&ctx->basis_store, pool->nodes[s].basis_slot, cs.data(), rs.data(),
                                        mdl_lp_row_count(w), n, &stored, w);
    if (read) {
      if (chg.kind == CHG_INT_UB && cs[j] == KX_BASTYPE_ATLO) return 0;
      if (chg.kind == CHG_INT_LB && cs[j] == KX_BASTYPE_ATUP) return 0;
    }
  }
  // 4. The single-child ancestors above s go; s hangs below the first branching one.
  if ((*err = node_undo_change(s, ctx, 1, 0, 1)) != 0) return 0;
  if ((*err = node_splice_single_ancestors(ctx, s)) != 0) return 0;
  {
    BnbNode &S = pool->nodes[s];
    S.depth = pool->nodes[S.parent].depth + 1;
    S.chg.old = chg.kind == CHG_INT_LB ? ip.intLower[k] : ip.intUpper[k];
    R.d = S.chg;
    int inf = 0;
    if ((*err = node_apply_changes(s, ctx, 1, 0, 1, &inf)) != 0) return 0;
  }
  // 5. Nothing above a node directly below the root; deep nodes only with saved costs.
  const int parent = pool->nodes[s].parent;
  if (!node_ptr(pool, pool->nodes[parent].parent)) return 0;
  bool tests = trl > 1;
  if (too_deep(pool->nodes[s].depth, pool->nodes[s].frac_count, trl)) {
    if (!savedFlag) return 0;
    tests = false;
  }
  // 6. Propagation does not test a decision towards the column's locked side.
  const short cls = static_cast<size_t>(j) < ctx->lpdata.colClass.size() ? ctx->lpdata.colClass[j] : 0;
  const bool skipProp = (cls == 4 && chg.kind == CHG_INT_LB) || (cls == 3 && chg.kind == CHG_INT_UB);
  // 7. A gap worth the walk.
  const double b = pool->nodes[parent].bound;
  const bool incumbent = ctx->incumbent_val < 1e30;
  const double gap = incumbent ? ctx->incumbent_val - b : 1e30;
  if (gap <= (std::fabs(b) + 1.0) * 1e-5) return 0;
  // 8. s's changes come off; its bin entries go back to the pool.
  if ((*err = node_undo_change(s, ctx, 1, 0, 1)) != 0) return 0;
  {
    BnbNode &S = pool->nodes[s];
    for (int e = S.bin_head; e >= 0;) {
      const int next = pool->bins[e].next;
      node_binpool_release(pool, e);
      e = next;
    }
    S.bin_head = -1;
  }
  // 9. Saved reduced costs that already prune the parent's subtree release the sibling.
  // The addend is what the decision itself adds to their bound (internal sense).
  double z = 0.0;
  const double addend = R.addend();
  if (incumbent && R.saved_bound(&z) && ctx->incumbent_val <= z && addend < 1e30 &&
      ctx->incumbent_val <= z + addend && both_children(pool->nodes[parent])) {
    const BnbNode &P = pool->nodes[parent];
    const int other = P.child1 == s ? P.child2 : P.child1;
    int inf = 0;
    if ((*err = node_release(other, ctx)) != 0) return 0;
    if ((*err = node_apply_changes(s, ctx, 1, 0, 1, &inf)) != 0) return 0;
    *err = node_flush_bounds(ctx, ctx->fwork);
    *again = 1;
    return 1;
  }
  // 10. The walk.
  if ((*err = R.apply_decision()) != 0) return 0;
  const double sign = ctx->lpdata.objSign;
  int a = parent, probes = 0, propTests = 0, levels = 0, proofs = 0;
  size_t proofLevel = 0;
  bool propAllowed = true, boundProof = false, cheapFailed = false;
  double zp = 0.0;
  while (node_ptr(pool, pool->nodes[a].parent)) {
    // 10.1 The ancestor and the single-child chain above it.
    const size_t start = R.path.size();
    int c = a;
    try {
      R.path.push_back(c);
      while (!both_children(pool->nodes[c])) {
        const int pc = pool->nodes[c].parent;
        if (!node_ptr(pool, pc) || !node_ptr(pool, pool->nodes[pc].parent)) break;
        c = pc;
        R.path.push_back(c);
      }
    } catch (const std::bad_alloc &) {
      R.path.resize(start);
      break;
    }
    // 10.2 Their changes come off, the decision stays.
    bool marked = false;
    for (size_t t = start; t < R.path.size(); ++t) {
      const int q = R.path[t];
      const bool mk = concerns(ctx, q, R.d);
      if ((*err = node_undo_change(q, ctx, 1, 0, 1)) != 0) break;
      if (mk) {
        R.path[t] = -1 - q;
        marked = true;
      }
    }
    if (*err) {
      R.path.resize(start);
      break;
    }
    if (marked && (*err = R.apply_decision()) != 0) break;
    ++levels;
    const BnbNode &A = pool->nodes[c];
    const int ad = A.depth, af = A.frac_count;
    // 10.3 Row feasibility.  The row pass, the saved-cost bound and the propagation
    // only weaken as bounds are undone: once they fail at a level they are not run
    // above it.
    bool proof = !cheapFailed && prop_rows_pass(ctx, &ctx->lpdata, 1e-7, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0;
    // 10.4 The saved reduced costs.
    if (!proof && incumbent && R.saved_bound(&z)) {
      if (!cheapFailed && ctx->incumbent_val <= z) {
        proof = true;
        // The far subtree goes only when the saved costs prune the level without the
        // decision too: the bound z above holds with it, and says nothing of the nodes
        // that do not carry it.
        if ((*err = R.far_release()) != 0) break;
      } else if (!tests && trl > 1 && !too_deep(ad, af, trl)) {
        tests = true;
      }
    }
    if (!proof) cheapFailed = true;
    // 10.5 Bound propagation and the objective bounds.
    bool changed = false;
    if (!proof && tests && propAllowed && !skipProp &&
        ((propTests < 5 && ad <= 2 * trl) || ad <= trl || af < 3)) {
      std::copy(ip.intLower, ip.intLower + ip.nIntCols, R.lo.begin());
      std::copy(ip.intUpper, ip.intUpper + ip.nIntCols, R.up.begin());
      int nImpl = 0;
      int r = prop_propagate_bounds(ctx, &nImpl, R.pwork.data(), static_cast<int>(R.pwork.size()), j,
                                    R.lo.data(), R.up.data(), ctx->col_lb, ctx->col_ub);
      if (r < 0) proof = true;
      if (!proof && ctx->scores_valid && ctx->root_redcost_valid && ctx->root_redcost &&
          prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, ip.intLower, ip.intUpper,
                               ctx->col_lb, ctx->col_ub) < 0)
        proof = true;
      changed = R.bounds_moved(ctx);
      if (!proof && changed && ctx->saved_redcost_valid && ctx->saved_redcost &&
          prop_objective_bound(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, ip.intLower, ip.intUpper,
                               ctx->col_lb, ctx->col_ub) < 0)
        proof = true;
      changed = R.bounds_moved(ctx);
      if (!proof) propAllowed = false;
      ++propTests;
    }
    // 10.6 A short relaxation probe.
    bool probed = false;
    if (!proof && tests && probes < 10 && basis && (ad <= trl || af <= 2) && (ad < 6 || levels > 1)) {
      if (changed) R.send_bounds(ctx);
      int res = 0, e = 0;
      double zo = 0.0, zb = 0.0;
      // The probe's point is not the closed node's relaxation.
      const int lsv = ctx->lp_solution_valid;
      R.load_start_basis();
      bnb_probe_solve(ctx, nullptr, nullptr, b, 1, &res, &e, &zo, &zb);
      ctx->lp_solution_valid = lsv;
      const bool okq = ctx->lpPrimalInfeas <= ctx->feas_tol && ctx->lpDualInfeas <= ctx->feas_tol;
      ++probes;
      probed = true;
      if (e) {
        if (e == KXERR_NOT_ENOUGH_MEMORY || e == KXERR_ITERATION_LIMIT_REACHED || e == KXERR_USER_INTERRUPT)
          *err = e;
        res = 0;
      }
      if (res == -2 && ctx->saved_redcost && ctx->open_nodes > 1) {
        // A clean cut-off probe leaves its reduced costs for the bound tests.
        const double t = std::min(ctx->feas_tol, 1e-6);
        if (t > ctx->lpDualInfeas && t > ctx->node_lp.dual_infeasibility && ctx->node_lp.dual_bound_flag == 0) {
          std::copy(ctx->node_lp.reduced_costs, ctx->node_lp.reduced_costs + n, ctx->saved_redcost);
          ctx->saved_redcost_bound = ctx->node_lp.dual_bound;
          ctx->saved_redcost_valid = 1;
        }
      }
      if (res < 0) {
        proof = true;
      } else if (res == 1) {
        // 10.7 A bound proof: the decision's side is bounded well above the parent.
        const double zq = zo * sign, bb = ctx->best_bound;
        const bool ok = std::fabs(zq - ctx->incumbent_val) < 0.5 * gap &&
                        std::fabs(zq - b) > (std::fabs(b) + 1.0) * 1e-3 &&
                        zq > bb + (std::fabs(bb) + 1.0) * 1e-3 && okq && incumbent;
        if (ok) {
          proof = true;
          boundProof = true;
          zp = zq;
        }
      }
    }
    if (changed) (void)prop_apply_int_bounds(ctx, R.lo.data(), R.up.data(), R.idx.data(), R.val.data(), probed ? 1 : 0);
    if (*err) break;
    // 10.8 The proof level.
    if (proof) {
      ++proofs;
      proofLevel = R.path.size();
    }
    if (probed || boundProof) break;
    // Nothing above can prove what failed here when no probe can follow.
    if (!proof && (trl <= 1 || (!basis && !propAllowed))) break;
    a = pool->nodes[c].parent;
  }
  // 11. A closed node refuted only together with its parent's decision: ancestor
  // decisions above the parent that the refutation does not need leave the tree.
  if (*err == 0 && proofs == 0 && trl >= 2 && basis && R.path.size() == 1 && R.applied) {
    const BnbNode &P = pool->nodes[parent];
    const int sib = P.child1 == s ? P.child2 : P.child1;
    if (both_children(P) && !(pool->nodes[sib].flags & NODE_SETTLED))
      (void)bnb_reorder_exchange(ctx, s, &R.d, propAllowed, skipProp, b, err);
  }
  if (*err || proofs == 0) {
    const int e = R.back_to_s();
    if (*err == 0) *err = e;
    return 0;
  }
  // 13. Restructure: the model goes to the parent p of the proved level.
  if ((*err = R.undo_decision()) != 0) return 0;
  if ((*err = R.reapply(proofLevel)) != 0) return 0;
  const int top = entry_node(R.path[proofLevel - 1]);
  const int p = pool->nodes[top].parent;
  if ((*err = node_flush_bounds(ctx, ctx->fwork)) != 0) return 0;
  ctx->cur_node = p;
  ctx->last_node = p;
  ctx->lp_solution_valid = 3;
  if (!node_ptr(pool, pool->nodes[p].parent) && !boundProof) {
    // At the root the opposite decision becomes global.
    *err = bnb_branch_to_global(pool->nodes[s], ctx);
    return 0;
  }
  int wn = -1;
  if (node_make_sibling(s, ctx, &wn, pool->nodes[p].depth) != 0) return 0;
  {
    BnbNode &W = pool->nodes[wn];
    BnbNode &P = pool->nodes[p];
    W.bound = P.bound;
    W.estimate_inc = P.estimate_inc;
    W.frac_count = P.frac_count;
    node_set_children(p, wn, ctx);
    P.child1 = wn;
    P.child2 = -1;
    P.flags = static_cast<unsigned char>((P.flags & ~(NODE_CHILD1 | NODE_CHILD2)) | NODE_CHILD1);
    pool->nodes[wn].parent = p;
  }
  if (boundProof) {
    // s comes back as p's second child, open with the probe's bound.
    const int oldParent = pool->nodes[s].parent;
    BnbNode &O = pool->nodes[oldParent];
    if ((O.flags & NODE_CHILD1) && O.child1 == s) {
      O.child1 = -1;
      O.flags &= static_cast<unsigned char>(~NODE_CHILD1);
    } else if ((O.flags & NODE_CHILD2) && O.child2 == s) {
      O.child2 = -1;
      O.flags &= static_cast<unsigned char>(~NODE_CHILD2);
    }
    BnbNode &P = pool->nodes[p];
    P.child2 = s;
    P.flags |= NODE_CHILD2;
    BnbNode &S = pool->nodes[s];
    S.parent = p;
    S.flags &= static_cast<unsigned char>(~NODE_SETTLED);
    S.chg.old = chg.kind == CHG_INT_LB ? ip.intLower[k] : ip.intUpper[k];
    S.bound = zp;
    S.depth = pool->nodes[p].depth + 1;
    ctx->open_nodes += 1;
    if (basis) {
      bnb_drop_node_basis(ctx, s);
      (void)bnb_store_node_basis(ctx, s, ctx->iwork);
    }
    if (node_heap_push(node_current_heap(ctx), s, pool) != 0) *err = KXERR_NOT_ENOUGH_MEMORY;
    if (*err == 0 && no_child(pool->nodes[oldParent])) *err = node_release_chain(oldParent, ctx);
  }
  return 1;
}
