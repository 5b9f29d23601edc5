// The node comparators of the node-selection rules (1: a goes before b), the
// local-branching distance of the heap, and the two routines that carry a subtree's
// bound up the tree and raise the best bound.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/tree/node.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// Returned by a partial rule that cannot decide. It differs from the final answers 0 and 1, so
// callers test for it and move on to their next criterion.
const int kGoOn = -1;

bool int_change(const BnbNode *n) { return n->chg.kind == CHG_INT_UB || n->chg.kind == CHG_INT_LB; }

// A node that is not deferred goes before a deferred one; when both or neither are deferred, the
// next rule decides.
int deferred_rule(const BnbNode *a, const BnbNode *b) {
  const bool da = a->flags & NODE_DEFERRED, db = b->flags & NODE_DEFERRED;
  if (db && !da) return 1;
  if (da && !db) return 0;
  return kGoOn;
}

bool sibling_test(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  // Both nodes must come from the same parent and change a bound of the same column, which makes
  // them the two sides of one integer branching.
  if (!int_change(a) || !int_change(b) || a->chg.index != b->chg.index || a->parent != b->parent)
    return false;
  const int j = a->chg.index;
  // The context's map, not the pool's copy of its address: the map is reallocated when
  // cuts added in the tree outgrow it.
  const int *map = pool->ctx ? pool->ctx->ipdata.colToInt : pool->int_index;
  return j >= 0 && map && map[j] >= 0;
}

// The child whose range contains the incumbent's value of the branching column.
int incumbent_preference(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  const MipSolution *s = ctx->work_model ? ctx->work_model->pMipSolution : nullptr;
  const int j = a->chg.index;
  // Without a stored solution that covers the column there is no preference.
  if (!s || !s->padX || j < 0 || j >= s->nXLen) return kGoOn;
  const double x = s->padX[j];
  auto contains = [x](const BnbNode *n) {
    // An upper-bound child contains x when its bound is at least x, a lower-bound child when its
    // bound is at most x. For x = 3 and the children "at most 3" and "at least 4", the first one
    // is preferred.
    return n->chg.kind == CHG_INT_UB ? n->chg.new_ >= x : x >= n->chg.new_;
  };
  if (contains(b)) return 0;
  if (contains(a)) return 1;
  return kGoOn;
}

int direction_tiebreak(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const int d = pool->branch_dir;
  // Direction 1 puts lower-bound children first and direction 2 puts them last. When both nodes
  // are on the favoured side, or the direction is 0 or 3, the larger absolute branch_dist wins.
  if (d == 1) {
    if (a->chg.kind != CHG_INT_LB) return 0;
    if (b->chg.kind != CHG_INT_LB) return 1;
  } else if (d == 2) {
    if (a->chg.kind == CHG_INT_LB) return 0;
    if (b->chg.kind == CHG_INT_LB) return 1;
  }
  if (d >= 0 && d <= 3) return std::fabs(a->branch_dist) > std::fabs(b->branch_dist) ? 1 : 0;
  return 0;
}

// The column's set-row sign as a preferred direction; kGoOn when it does not apply.
int preferred_direction(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  if (!int_change(a) || !int_change(b) || a->chg.index != b->chg.index || a->chg.index < 0 ||
      b->chg.index < 0 || !ctx->col_set_row)
    return kGoOn;
  // A positive sign favours the lower-bound child and a negative one the upper-bound child; zero
  // states no preference.
  const int v = ctx->col_set_row[a->chg.index];
  if (v == 0) return kGoOn;
  return (a->chg.kind == CHG_INT_LB && v > 0) || (a->chg.kind == CHG_INT_UB && v < 0) ? 1 : 0;
}

bool far_apart(const BnbNode *a, const BnbNode *b) {
  const int fa = a->frac_count, fb = b->frac_count, m = std::min(fa, fb);
  // The gap allowed between the fractional counts grows with the smaller count. 10 against 15 is
  // not far apart but 10 against 16 is; from 25 upward the difference has to exceed 15.
  const int gap = m < 25 ? 5 : 15;
  return fa < fb - gap || fb < fa - gap;
}

int bound_key_order(double ka, double kb, bool smallerFirst) {
  if (ka < kb) return smallerFirst ? 1 : 0;
  if (ka > kb) return smallerFirst ? 0 : 1;
  // Neither comparison above holds for equal keys or for a NaN. Only equality passes the decision
  // on; a NaN key gives 0.
  return ka == kb ? kGoOn : 0;
}

}  // namespace

int node_cmp_default(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  const double R = pool->reference_bound, bb = ctx->best_bound, t = ctx->rel_opt_tol;
  // U reverses the depth preference below: the deeper node is normally favoured, but the shallower
  // one is once both bounds are at or below the reference bound.
  const bool U = a->bound <= R && b->bound <= R;
  const double g = t * (std::fabs(bb) + 1.0);
  const int d = pool->branch_dir;
  bool toEqual = false;
  // Siblings with equal bounds can be ordered by the incumbent, in direction 3, or in direction 0
  // when their bound is within g of the best bound. If the incumbent gives no answer, toEqual
  // skips the bound comparison, whose result is already known.
  if (sibling_test(a, b, pool) && ctx->bnb_status == 3 && a->bound == b->bound &&
      (d == 3 || (d == 0 && std::fabs(a->bound - bb) < g))) {
    const int r = incumbent_preference(a, b, pool);
    if (r != kGoOn) return r;
    toEqual = true;
  }
  bool remaining = false;
  if (!toEqual) {
    if (a->bound < b->bound) return 1;
    if (a->bound > b->bound) return 0;
    // True only when the bounds cannot be ordered, that is when one is NaN.
    remaining = !(a->bound == b->bound);
  }
  const bool rule2 = ctx->branch_rule == 2 && a->frac_count != b->frac_count;
  if (!remaining) {
    if (rule2) return a->frac_count < b->frac_count ? 1 : 0;
    // Entered unless a is on the wrong side in depth. The tests inside therefore return 1 whenever
    // the depths differ, and equal depths end in the direction rules.
    if (!((a->depth < b->depth && !U) || (a->depth > b->depth && U))) {
      if ((a->depth > b->depth + 20 && !U) || (b->depth > a->depth + 20 && U)) return 1;
      if (far_apart(a, b)) return 1;
      if (a->depth != b->depth) return 1;
      const int p = preferred_direction(a, b, pool);
      if (p != kGoOn) return p;
      return direction_tiebreak(a, b, pool);
    }
  }
  if (rule2) return a->frac_count < b->frac_count ? 1 : 0;
  // a is on the unfavoured side here. More than 20 levels settles it against a: without U, depth
  // 10 loses to 31. Against 30 the fractional counts still decide.
  if ((a->depth < b->depth - 20 && !U) || (b->depth < a->depth - 20 && U)) return 0;
  return far_apart(a, b) ? 1 : 0;
}

int node_cmp_bound(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  int r = deferred_rule(a, b);
  if (r != kGoOn) return r;
  const double t = ctx->rel_opt_tol, bb = ctx->best_bound, I = ctx->incumbent_val;
  const double tt = std::min(std::max(t, 1e-6), 1e-4);
  const double g = t * (std::fabs(bb) + 1.0);
  const int d = pool->branch_dir;
  if ((d == 3 || (d == 0 && std::fabs(a->bound - bb) <= t)) && sibling_test(a, b, pool) &&
      ctx->bnb_status == 3 && a->bound == b->bound) {
    r = incumbent_preference(a, b, pool);
    if (r != kGoOn) return r;
  }
  if (I < 1e30) {
    // Nodes whose bound comes close to the incumbent go behind those that stay clear of it. For I
    // = 1000 and tt = 1e-4 the limit is 1000 - 0.005 * 1001 = 994.995; the rule acts only when the
    // two bounds lie on different sides of it.
    const double c = I - 50.0 * tt * (std::fabs(I) + 1.0);
    if (a->bound >= c && c > b->bound) return 0;
    if (b->bound >= c && c > a->bound) return 1;
  }
  if (a->depth == b->depth) {
    // At equal depth a larger bound, or a larger distance at equal bounds, only lets a into the
    // direction tiebreak, which can still return 0.
    if (a->bound > b->bound ||
        (a->bound == b->bound && std::fabs(a->branch_dist) > std::fabs(b->branch_dist)))
      return direction_tiebreak(a, b, pool);
    return 0;
  }
  // At different depths, bounds closer than g count as equal and the deeper node goes first. With
  // t = 1e-4 and a best bound of 99, g is 0.01.
  if (std::fabs(a->bound - b->bound) < g) return a->depth > b->depth ? 1 : 0;
  return a->bound > b->bound ? 1 : 0;
}

int node_cmp_rule5(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  int r = deferred_rule(a, b);
  if (r != kGoOn) return r;
  const int d = pool->branch_dir;
  if (d == 3 && sibling_test(a, b, pool) && ctx->bnb_status == 3 && a->bound == b->bound) {
    r = incumbent_preference(a, b, pool);
    if (r != kGoOn) return r;
  }
  // The smaller sum of bound and estimate goes first, so a node with bound 10 and increase 5 comes
  // after one with 12 and 1. Depth and direction matter only when the sums are equal.
  r = bound_key_order(a->bound + a->estimate_inc, b->bound + b->estimate_inc, true);
  if (r != kGoOn) return r;
  if (a->depth != b->depth) return a->depth > b->depth ? 1 : 0;
  if (std::fabs(a->branch_dist) < std::fabs(b->branch_dist)) {
    const bool aUp = a->chg.kind == CHG_INT_LB, bUp = b->chg.kind == CHG_INT_LB;
    if ((d == 1 && aUp && !bUp) || (d == 2 && !aUp && bUp)) return 1;
  }
  return 0;
}

int node_cmp_rule7(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  int r = deferred_rule(a, b);
  if (r != kGoOn) return r;
  // The opposite key order to node_cmp_rule5: the larger sum goes first, and on equal sums the
  // deeper node goes last.
  r = bound_key_order(a->bound + a->estimate_inc, b->bound + b->estimate_inc, false);
  if (r != kGoOn) return r;
  if (a->depth > b->depth) return 0;
  if (a->depth < b->depth) return direction_tiebreak(a, b, pool);
  if (std::fabs(a->branch_dist) > std::fabs(b->branch_dist)) return direction_tiebreak(a, b, pool);
  return 0;
}

// Orders by smaller bound, then smaller depth, then direction. node_cmp_for_rule does not return
// this comparator, so it has to be named directly.
int node_cmp_switch(const BnbNode *a, const BnbNode *b, const BnbNodePool *pool) {
  const BnbContext *ctx = pool->ctx;
  int r = deferred_rule(a, b);
  if (r != kGoOn) return r;
  const int d = pool->branch_dir;
  const double t = ctx->rel_opt_tol, bb = ctx->best_bound;
  bool toEqual = false;
  if ((d == 3 || (d == 0 && ctx->bnb_status == 3 && std::fabs(a->bound - bb) < t)) &&
      sibling_test(a, b, pool) && a->bound == b->bound) {
    r = incumbent_preference(a, b, pool);
    if (r != kGoOn) return r;
    toEqual = true;
  }
  if (!toEqual) {
    if (a->bound < b->bound) return 1;
    if (!(a->bound == b->bound)) return 0;
  }
  if (!int_change(a) || !int_change(b) || a->depth > b->depth || a->chg.index < 0 ||
      b->chg.index < 0)
    return 0;
  if (a->depth < b->depth) return 1;
  r = preferred_direction(a, b, pool);
  if (r != kGoOn) return r;
  return direction_tiebreak(a, b, pool);
}

BnbNodeCompare node_cmp_for_rule(int rule) {
  switch (rule) {
    case 2: return node_cmp_bound;
    case 5:
    case 6: return node_cmp_rule5;
    case 7: return node_cmp_rule7;
    default: return node_cmp_default;
  }
}

// The distance comes from the context's current integer bounds alone; the node and pool arguments
// are ignored, so the context must already be in the state to be measured.
int node_distance_excess(const BnbContext *ctx, const BnbNode *, const BnbNodePool *) {
  return ctx->tree_count > 0 ? prop_int_bound_excess_tree(ctx) : prop_int_bound_excess(ctx);
}

namespace {

// Walks up from the parent of from with the subtree bound x (steps shared by the two
// routines below).
int raise_ancestors(BnbContext *ctx, int from, double x, int *out, bool clamp, int reason) {
  BnbNodePool *pool = &ctx->node_pool;
  // The limit for reporting ancestors through out; while a separate tree is being worked on, that
  // tree's own cutoff replaces it.
  double c = ctx->incumbent_val * (1.0 - ctx->rel_opt_tol);
  if (ctx->tree_count > 0 && ctx->tree_cutoff && ctx->cur_tree >= 0)
    c = ctx->tree_cutoff[ctx->cur_tree];
  for (int a = pool->nodes[from].parent; a >= 0; a = pool->nodes[a].parent) {
    BnbNode *an = &pool->nodes[a];
    // A parent can be no better than its weakest remaining child: x = 12 next to a sibling at 10
    // goes on as 10. While from is still flagged as a child, its stored bound takes part as well,
    // so a raised bound must be stored in the node before the call to have effect.
    if (an->flags & NODE_CHILD1) x = std::min(x, pool->nodes[an->child1].bound);
    if (an->flags & NODE_CHILD2) x = std::min(x, pool->nodes[an->child2].bound);
    // If this ancestor does not rise, those above gain nothing from it, so the walk ends before it
    // reaches the tree or best bound.
    if (an->bound >= x) return 0;
    // Overwritten on the way up, so the caller receives the highest raised ancestor whose subtree
    // bound reaches the limit.
    if (x >= c) *out = a;
    an->bound = clamp ? std::min(std::max(x, -1e30), 1e30) : x;
  }
  // Reached only after passing the root. In tree mode the result goes to the current tree's bound
  // and the global best bound is left alone.
  if (ctx->tree_count > 0 && ctx->tree_bound && ctx->cur_tree >= 0) {
    const int t = ctx->cur_tree;
    if (x <= ctx->tree_bound[t]) return 0;
    ctx->tree_bound[t] = x;
    // For tree types 3 and 4 the stored bound is capped at the target, multiplied by objSign to
    // match the sign of the bounds.
    if (ctx->tree_type && ctx->tree_target && (ctx->tree_type[t] == 3 || ctx->tree_type[t] == 4))
      ctx->tree_bound[t] = std::min(x, ctx->lpdata.objSign * ctx->tree_target[t]);
    return 1;
  }
  if (x > ctx->best_bound) {
    (void)mip_set_best_bound(ctx, x, nullptr, 0, -1.0, 0, 0, reason);
    return 1;
  }
  return 0;
}

}  // namespace

int node_propagate_bound(BnbContext *ctx, int node, double x, int *out) {
  if (out) *out = -1;
  int dummy = -1;
  if (!node_ptr(&ctx->node_pool, node)) return 0;
  return raise_ancestors(ctx, node, x, out ? out : &dummy, true, 6);
}

int node_chain_top(BnbContext *ctx, int node, int *out) {
  BnbNodePool *pool = &ctx->node_pool;
  if (out) *out = -1;
  if (!node_ptr(pool, node)) return 0;
  int t = node;
  for (;;) {
    const int p = pool->nodes[t].parent;
    if (p < 0) break;
    const BnbNode *pn = &pool->nodes[p];
    const int kids = ((pn->flags & NODE_CHILD1) ? 1 : 0) + ((pn->flags & NODE_CHILD2) ? 1 : 0);
    // The climb goes on only while the parent has exactly one flagged child, so t ends as the top
    // of a chain without side branches.
    if (kids != 1) break;
    t = p;
  }
  if (t != node && out) *out = t;
  const int P = pool->nodes[t].parent;
  if (P < 0) return 0;
  BnbNode *pn = &pool->nodes[P];
  // The other flagged child of P. Its bound alone becomes P's bound below, so the chain under t no
  // longer counts there.
  int s = -1;
  if ((pn->flags & NODE_CHILD1) && pn->child1 != t) s = pn->child1;
  else if ((pn->flags & NODE_CHILD2) && pn->child2 != t) s = pn->child2;
  if (s < 0) return 0;
  const double x = pool->nodes[s].bound;
  // Has to be stored before the walk: raise_ancestors starts at P's parent and reads P's bound as
  // that of a child.
  pn->bound = x;
  int dummy = -1;
  // The walk can replace the chain top already in *out with a higher ancestor that reaches the
  // limit.
  return raise_ancestors(ctx, P, x, out ? out : &dummy, false, 7);
}
