// The exchange phase of the tree reorder.  A closed node s whose decision failed only
// together with its parent's decision may not need the decisions higher up: when the
// decisions kept on the path still refute s without an ancestor A's decision, A is
// taken out of the tree, A's parent G adopts A's two children and A's open sibling
// goes (the subtree below A now covers G's whole region).  Below a G with one child
// the other side of G is settled, so only a decision that changes nothing goes there.
//
// Dropping A hands every node below it a larger region than the one its bound and its
// fixings were computed for.  The drop is therefore made only when that subtree is a
// plain partition: every inner node splits one integer column into x <= v and
// x >= v + 1 and carries no fixings, every leaf is an open node (s itself excepted).
// Then the leaves still cover G's region, the open leaves lose their bin chains (the
// fixings were learnt under A's decision) and their bounds are lowered to G's bound,
// which holds without the decision.  Records below A that changed A's column take
// over the bound A found, so that undoing them restores G's bound.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/propagate.h"
#include "mip/tree/basis_store.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "mip/tree/tree_links.h"
#include "mip/tree/tree_reorder.h"

namespace {

bool listed(const BnbNode &n) { return (n.flags & (NODE_OPEN | NODE_SELECTED)) != 0; }

bool open_leaf(const BnbNode &n) { return no_child(n) && listed(n) && !(n.flags & NODE_SETTLED); }

// The two children split one integer column into x <= v and x >= v + 1.
bool complementary(const BnbNode &a, const BnbNode &b) {
  if (a.chg.index != b.chg.index) return false;
  if (a.chg.kind == CHG_INT_UB && b.chg.kind == CHG_INT_LB) return b.chg.new_ == a.chg.new_ + 1;
  if (a.chg.kind == CHG_INT_LB && b.chg.kind == CHG_INT_UB) return a.chg.new_ == b.chg.new_ + 1;
  return false;
}

// A column bound that a record sets, and the value it had above the record.
struct BoundAbove {
  int col;
  unsigned char kind;
  int value;
};

struct Exchange : ReorderScratch {
  BnbContext *ctx = nullptr;
  BnbNodePool *pool = nullptr;
  int s = -1;
  BnbChange *d = nullptr;
  bool propAllowed = true, skipProp = false;
  double b = 0.0;
  int *err = nullptr;
  int propTests = 0;
  // Kept path decisions from the top down, applied as free-standing copies so that
  // their undo restores the bound they found, whatever was dropped above them.
  std::vector<BnbChange> kept;

  int bound_of(const BnbChange &c) const {
    const int k = ctx->ipdata.colToInt[c.index];
    return c.kind == CHG_INT_LB ? ctx->ipdata.intLower[k] : ctx->ipdata.intUpper[k];
  }
  int apply_copy(BnbChange *c) {
    c->old = bound_of(*c);
    int inf = 0;
    return node_apply_record(c, ctx, 1, 0, &inf);
  }
  // Takes the decision and the kept records off (the model goes to the top's state).
  int lift() {
    if (const int e = node_undo_record(d, ctx, 1, 0)) return e;
    for (size_t t = kept.size(); t-- > 0;)
      if (const int e = node_undo_record(&kept[t], ctx, 1, 0)) return e;
    return 0;
  }
  int lower() {
    for (BnbChange &c : kept)
      if (const int e = apply_copy(&c)) return e;
    return apply_copy(d);
  }

  // A's decision is already implied below it on the path: a kept record or the
  // decision itself bounds the same column on the same side at least as tightly.
  bool implied_below(const BnbChange &a) const {
    auto covers = [&](const BnbChange &c) {
      if (c.kind != a.kind || c.index != a.index) return false;
      return a.kind == CHG_INT_UB ? c.new_ <= a.new_ : c.new_ >= a.new_;
    };
    if (covers(*d)) return true;
    for (const BnbChange &c : kept)
      if (covers(c)) return true;
    return false;
  }

  // The subtree below A (A included as an inner node) is a plain partition.
  bool plain_below(int a) const {
    std::vector<int> stack;
    try {
      stack.push_back(a);
      while (!stack.empty()) {
        const int q = stack.back();
        stack.pop_back();
        const BnbNode &Q = pool->nodes[q];
        if (q == s) {
          if (!no_child(Q)) return false;
          continue;
        }
        if (no_child(Q)) {
          if (q == a || !open_leaf(Q)) return false;
          continue;
        }
        // A's own fixings go with A; fixings further down could rest on A's decision.
        if (!both_children(Q) || !(Q.flags & NODE_SETTLED) || listed(Q) || (q != a && Q.bin_head >= 0))
          return false;
        const BnbNode *c1 = node_ptr(pool, Q.child1), *c2 = node_ptr(pool, Q.child2);
        if (!c1 || !c2 || c1->parent != q || c2->parent != q || !complementary(*c1, *c2)) return false;
        stack.push_back(Q.child1);
        stack.push_back(Q.child2);
      }
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  // Refutes s's region without A's decision: the model goes to G's state with the
  // kept records and the decision.  *gState receives G's bounds of the columns A's
  // changes set.  On return the model stays there (a proof) or is back at A's state
  // with the kept records and the decision (no proof).
  bool test(int a, std::vector<BoundAbove> *gState) {
    const BnbNode A = pool->nodes[a];
    if ((*err = lift()) != 0) return false;
    if ((*err = node_undo_change(a, ctx, 1, 0, 1)) != 0) return false;
    const BbIpData &ip = ctx->ipdata;
    auto note = [&](int col, unsigned char kind) {
      const int k = ip.colToInt ? ip.colToInt[col] : -1;
      if (k >= 0) gState->push_back(BoundAbove{col, kind, kind == CHG_INT_LB ? ip.intLower[k] : ip.intUpper[k]});
    };
    try {
      gState->clear();
      note(A.chg.index, A.chg.kind);
      for (int e = A.bin_head; e >= 0; e = pool->bins[e].next) {
        const int v = pool->bins[e].value;
        const int col = v >= 0 ? v : ~v;
        if (col < ctx->lpdata.nCols) note(col, v >= 0 ? CHG_INT_LB : CHG_INT_UB);
      }
    } catch (const std::bad_alloc &) {
      *err = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (*err == 0) *err = lower();
    if (*err == 0) *err = node_flush_bounds(ctx, ctx->fwork);
    if (*err) return false;
    bool proof = prop_rows_pass(ctx, &ctx->lpdata, 1e-7, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0;
    bool changed = false, probe = !proof && A.depth <= 10;
    if (!proof && propAllowed && !skipProp) {
      const bool skip = A.frac_count > 2 && ((propTests < 5 && A.depth > 50) || (propTests >= 5 && A.depth > 10));
      if (skip) {
        probe = false;
      } else {
        std::copy(ip.intLower, ip.intLower + ip.nIntCols, lo.begin());
        std::copy(ip.intUpper, ip.intUpper + ip.nIntCols, up.begin());
        int nImpl = 0;
        if (prop_propagate_bounds(ctx, &nImpl, pwork.data(), static_cast<int>(pwork.size()), d->index, lo.data(),
                                  up.data(), ctx->col_lb, ctx->col_ub) < 0)
          proof = true;
        if (!proof && ctx->scores_valid && ctx->root_redcost_valid && ctx->root_redcost &&
            prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, ip.intLower, ip.intUpper,
                                 ctx->col_lb, ctx->col_ub) < 0)
          proof = true;
        changed = bounds_moved(ctx);
        if (!proof && !changed) propAllowed = false;
        ++propTests;
        probe = !proof && A.depth <= 10;
      }
    }
    bool probed = false;
    if (probe) {
      if (changed) send_bounds(ctx);
      int res = 0, e = 0;
      double zo = 0.0, zb = 0.0;
      // The probe's point is not the closed node's relaxation.
      const int lsv = ctx->lp_solution_valid;
      bnb_probe_solve(ctx, nullptr, nullptr, b, 1, &res, &e, &zo, &zb);
      ctx->lp_solution_valid = lsv;
      probed = true;
      if (e == KXERR_NOT_ENOUGH_MEMORY || e == KXERR_ITERATION_LIMIT_REACHED || e == KXERR_USER_INTERRUPT) *err = e;
      if (e == 0 && res < 0) proof = true;
    }
    if (changed)
      (void)prop_apply_int_bounds(ctx, lo.data(), up.data(), idx.data(), val.data(), probed ? 1 : 0);
    if (proof && *err == 0) return true;
    // Back to A's state: A's changes again below the kept records.
    int e = lift();
    int inf = 0;
    if (e == 0) e = node_apply_changes(a, ctx, 1, 0, 1, &inf);
    if (e == 0) e = lower();
    if (*err == 0) *err = e;
    return false;
  }

  // Every node below A, for a walk over the subtree.
  bool subtree(int a, std::vector<int> *out) const {
    try {
      out->clear();
      out->push_back(a);
      for (size_t t = 0; t < out->size(); ++t) {
        const BnbNode &Q = pool->nodes[(*out)[t]];
        if (Q.flags & NODE_CHILD1) out->push_back(Q.child1);
        if (Q.flags & NODE_CHILD2) out->push_back(Q.child2);
      }
    } catch (const std::bad_alloc &) {
      return false;
    }
    out->erase(out->begin());
    return true;
  }

  // Records below A on a column bound that A set, with no record of the same bound in
  // between, were made from A's bound: they take over the bound above A.
  void pass_old_values(int a, const std::vector<BoundAbove> &above) {
    struct Item {
      int node;
      std::vector<char> open;
    };
    std::vector<Item> stack;
    const BnbNode &A = pool->nodes[a];
    const std::vector<char> all(above.size(), 1);
    if (A.flags & NODE_CHILD1) stack.push_back(Item{A.child1, all});
    if (A.flags & NODE_CHILD2) stack.push_back(Item{A.child2, all});
    while (!stack.empty()) {
      Item it = std::move(stack.back());
      stack.pop_back();
      BnbNode &Q = pool->nodes[it.node];
      for (size_t t = 0; t < above.size(); ++t)
        if (it.open[t] && Q.chg.kind == above[t].kind && Q.chg.index == above[t].col) {
          Q.chg.old = above[t].value;
          it.open[t] = 0;
        }
      if (Q.flags & NODE_CHILD1) stack.push_back(Item{Q.child1, it.open});
      if (Q.flags & NODE_CHILD2) stack.push_back(Item{Q.child2, it.open});
    }
  }

  // A leaves the tree: G adopts A's two children, A's open sibling goes, the nodes
  // below move up a level, open leaves lose their bin chains and take G's bound.
  int drop(int a, const std::vector<BoundAbove> &above) {
    const int g = pool->nodes[a].parent;
    const double gBound = pool->nodes[g].bound;
    const int shift = pool->nodes[a].depth - pool->nodes[g].depth;
    int sibling = -1;
    {
      const BnbNode &G = pool->nodes[g];
      if (both_children(G)) sibling = G.child1 == a ? G.child2 : G.child1;
    }
    std::vector<int> below;
    try {
      pass_old_values(a, above);
    } catch (const std::bad_alloc &) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    if (!subtree(a, &below)) return KXERR_NOT_ENOUGH_MEMORY;
    BnbNodeHeap *heap = node_current_heap(ctx);
    for (int q : below) {
      BnbNode &Q = pool->nodes[q];
      Q.depth -= shift;
      if (no_child(Q) && q != s) {
        for (int e = Q.bin_head; e >= 0;) {
          const int next = pool->bins[e].next;
          node_binpool_release(pool, e);
          e = next;
        }
        Q.bin_head = -1;
      }
      // s is refuted on its larger region and keeps its own bound.
      if (q == s || !(Q.bound > gBound)) continue;
      Q.bound = gBound;
      if (Q.flags & NODE_OPEN) {
        // The heap orders by bound: the node goes in again at its new place.
        if (node_heap_remove(heap, q, pool) != 0) return KXERR_INTERNAL_ERROR;
        if (node_heap_push(heap, q, pool) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
    BnbNode &A = pool->nodes[a];
    const int c1 = A.child1, c2 = A.child2;
    A.flags &= static_cast<unsigned char>(~(NODE_CHILD1 | NODE_CHILD2));
    A.child1 = A.child2 = -1;
    BnbNode &G = pool->nodes[g];
    G.child1 = c1;
    G.child2 = c2;
    G.flags |= NODE_CHILD1 | NODE_CHILD2;
    pool->nodes[c1].parent = g;
    pool->nodes[c2].parent = g;
    if (ctx->last_node == a || ctx->last_node == sibling) ctx->last_node = s;
    bnb_drop_node_basis(ctx, a);
    if (const int e = node_remove_open(a, ctx)) return e;
    if (sibling >= 0) {
      pool->nodes[sibling].parent = -1;
      if (const int e = node_remove_open(sibling, ctx)) return e;
    }
    ctx->reorder_exchange_drops += 1;
    return 0;
  }
};

}  // namespace

int bnb_reorder_exchange(BnbContext *ctx, int s, BnbChange *d, bool propAllowed, bool skipProp, double b,
                         int *err) {
  BnbNodePool *pool = &ctx->node_pool;
  const int p = pool->nodes[s].parent;
  const BnbNode &P = pool->nodes[p];
  // 1. Only a plain integer decision at the parent can be kept while ancestors go.
  if (!int_change(P.chg) || P.bin_head >= 0 || !node_ptr(pool, P.parent)) return 0;
  Exchange X;
  X.ctx = ctx;
  X.pool = pool;
  X.s = s;
  X.d = d;
  X.propAllowed = propAllowed;
  X.skipProp = skipProp;
  X.b = b;
  X.err = err;
  if (!X.size_for(ctx, &X.kept, 12)) return 0;
  // 2. The model at s's state, the parent's decision kept as a copy.
  if ((*err = node_undo_record(d, ctx, 1, 0)) != 0) return 0;
  X.kept.push_back(P.chg);
  if ((*err = X.lower()) != 0) return 0;
  if ((*err = node_flush_bounds(ctx, ctx->fwork)) != 0) return 0;
  // 3. Worth going on only when the rows alone refute s, or the parent is shallow.
  const bool rowsRefute = prop_rows_pass(ctx, &ctx->lpdata, 1e-7, 1e-10, nullptr, ctx->col_lb, ctx->col_ub) < 0;
  int drops = 0;
  if (rowsRefute || pool->nodes[p].depth <= ctx->tree_reorder_level) {
    const double tol = 50.0 * std::max(1e-6, ctx->rel_opt_tol);
    const double sBound = pool->nodes[s].bound;
    int a = pool->nodes[p].parent, below = p;
    std::vector<BoundAbove> above;
    // 4. The ancestors above the parent, while their decisions may be dropped.
    // The ancestor, its parent and their other children as a drop needs them.  A
    // probe that finds an incumbent may prune open nodes, so a proof by a probe looks
    // at them again before the drop.
    auto droppable = [&](int anc, int onPath) {
      const BnbNode &A = pool->nodes[anc];
      const BnbNode *G = node_ptr(pool, A.parent);
      if (!G || std::fabs(A.bound - sBound) > (std::fabs(A.bound) + 1.0) * tol || !int_change(A.chg)) return false;
      if (!both_children(A) || (A.child1 != onPath && A.child2 != onPath)) return false;
      const int other = A.child1 == onPath ? A.child2 : A.child1;
      if (pool->nodes[other].flags & NODE_SETTLED) return false;
      if (both_children(*G)) {
        const int sib = G->child1 == anc ? G->child2 : G->child1;
        if (!open_leaf(pool->nodes[sib])) return false;
      } else if (G->depth == A.depth || A.bin_head >= 0 || A.chg.old != A.chg.new_) {
        // G's other side is settled already (closed, released or refuted).  Without
        // A the nodes below would cover it again, and the search would go over it
        // once more after every such drop; only a decision that changes nothing goes.
        return false;
      }
      return X.plain_below(anc);
    };
    while (*err == 0 && static_cast<int>(X.kept.size()) + 1 + drops <= 10) {
      const BnbNode A = pool->nodes[a];
      const int g = A.parent;
      if (!droppable(a, below)) break;
      bool proof = false;
      try {
        above.assign(1, BoundAbove{A.chg.index, A.chg.kind, A.chg.old});
      } catch (const std::bad_alloc &) {
        break;
      }
      if (A.bin_head < 0 && (A.chg.old == A.chg.new_ || X.implied_below(A.chg))) {
        // A changes nothing, or the path below repeats its decision: s's region stays
        // the same without it.  The model moves to G's state under the kept records.
        if ((*err = X.lift()) != 0) break;
        if ((*err = node_undo_change(a, ctx, 1, 0, 1)) != 0) break;
        if ((*err = X.lower()) != 0) break;
        proof = true;
      } else {
        proof = X.test(a, &above);
        if (proof && *err == 0 && !droppable(a, below)) {
          // The tree changed under the probe: A stays, the model goes back to its state.
          int inf = 0;
          *err = X.lift();
          if (*err == 0) *err = node_apply_changes(a, ctx, 1, 0, 1, &inf);
          if (*err == 0) *err = X.lower();
          break;
        }
      }
      if (*err) break;
      if (proof) {
        if ((*err = X.drop(a, above)) != 0) break;
        ++drops;
        a = g;
        continue;
      }
      // A stays: its decision is kept (a record with fixings ends the phase, since
      // kept decisions are re-applied as plain copies).
      if (A.bin_head >= 0) break;
      if ((*err = X.lift()) != 0) break;
      if ((*err = node_undo_record(&pool->nodes[a].chg, ctx, 1, 0)) != 0) break;
      X.kept.insert(X.kept.begin(), pool->nodes[a].chg);
      if ((*err = X.lower()) != 0) break;
      below = a;
      a = g;
    }
  }
  // 5. Back to the entry form: the parent's decision off, the decision alone on top
  // (also after an error, so that the caller's way back to s holds).
  int e = node_undo_record(d, ctx, 1, 0);
  if (e == 0) e = node_undo_record(&X.kept.back(), ctx, 1, 0);
  if (e == 0) e = X.apply_copy(d);
  if (e == 0) e = node_flush_bounds(ctx, ctx->fwork);
  if (*err == 0) *err = e;
  return drops;
}
