// Fixing hoisting: when both subtrees of a branching node fix the same binary column
// the same way, or branch the same way on one integer column, the change moves up to
// that node (and becomes a global bound when the node is the root), so that it is
// applied once instead of on both sides.
#include <algorithm>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree_links.h"
#include "model/model.h"

namespace {

// An integer column fixing of a bin chain.
struct Fixing {
  int col;
  int slot;  // integer index of col
  bool up;   // lower bound 1 (else upper bound 0)
};

bool decode_fixing(const BnbContext *ctx, int value, Fixing *f) {
  const int j = value >= 0 ? value : ~value;
  if (j >= ctx->lpdata.nCols || !ctx->ipdata.colToInt) return false;
  const int k = ctx->ipdata.colToInt[j];
  if (k < 0) return false;
  *f = Fixing{j, k, value >= 0};
  return true;
}

// Takes entry e (preceded by prev, -1 at the head) out of node's chain.
void unlink_entry(BnbNodePool *pool, int node, int prev, int e) {
  const int next = pool->bins[e].next;
  if (prev < 0) pool->nodes[node].bin_head = next;
  else pool->bins[prev].next = next;
  pool->bins[e].next = -1;
}

// The entry of node's chain that holds value, or -1; *prev receives its predecessor.
int find_entry(const BnbNodePool *pool, int node, int value, int *prev) {
  *prev = -1;
  for (int e = pool->nodes[node].bin_head; e >= 0; *prev = e, e = pool->bins[e].next)
    if (pool->bins[e].value == value) return e;
  return -1;
}

// Removes value from node's chain and returns its entry to the pool.
void drop_value(BnbNodePool *pool, int node, int value) {
  int prev = -1;
  const int e = find_entry(pool, node, value, &prev);
  if (e < 0) return;
  unlink_entry(pool, node, prev, e);
  node_binpool_release(pool, e);
}

bool in_subtree(const BnbNodePool *pool, int node, int top) {
  for (int a = node, steps = 0; a >= 0 && steps <= pool->used; a = pool->nodes[a].parent, ++steps)
    if (a == top) return true;
  return false;
}

// Places entry e, already out of every chain, at the head of t's chain, or makes its
// fixing global when t is the root.
int place_fixing(BnbContext *ctx, int e, int t) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode &T = pool->nodes[t];
  if (T.parent >= 0) {
    pool->bins[e].next = T.bin_head;
    T.bin_head = e;
    return 0;
  }
  Fixing f{};
  const bool ok = decode_fixing(ctx, pool->bins[e].value, &f);
  node_binpool_release(pool, e);
  if (!ok) return 0;
  return bnb_global_int_bound(ctx, f.col, f.up ? 0 : 1, f.up ? 1 : 0);
}

// Node m's chain goes to node c: the buffer marks that name m for its fixings follow.
void hand_chain(BnbContext *ctx, int m, int c, int *bu, int *bd) {
  BnbNodePool *pool = &ctx->node_pool;
  if (bu && bd)
    for (int e = pool->nodes[m].bin_head; e >= 0; e = pool->bins[e].next) {
      Fixing f{};
      if (!decode_fixing(ctx, pool->bins[e].value, &f)) continue;
      int &mark = (f.up ? bu : bd)[f.slot];
      if (mark == m + 1) mark = c + 1;
    }
  node_move_binchain(m, c, ctx);
}

// Takes node m, whose change is void, out of the tree when nothing is lost by it: m has
// exactly one child (which takes its place and its bin chain) and is neither keep nor
// the current node.  A leaf stays: it is work still to be done.
bool drop_void_node(BnbContext *ctx, int m, int keep, int *bu, int *bd) {
  BnbNodePool *pool = &ctx->node_pool;
  const BnbNode *M = node_ptr(pool, m);
  if (!M || m == keep || m == ctx->cur_node || M->parent < 0 || !one_child(*M)) return false;
  const int c = only_child(*M);
  if (!node_unlink_child(m, ctx)) return false;
  hand_chain(ctx, m, c, bu, bd);
  if (ctx->last_node == m) ctx->last_node = c;
  (void)node_remove_open(m, ctx);
  return true;
}

// Fixings of x's chain that a branching node m of s's path makes too (m branches down
// on the column for a down fixing, up for an up fixing), or that m's own chain holds.
int hoist_branched_fixings(BnbContext *ctx, int s, int x, int t, int *U, int *D, int *bu, int *bd) {
  BnbNodePool *pool = &ctx->node_pool;
  int prev = -1;
  for (int e = pool->nodes[x].bin_head; e >= 0;) {
    const int next = pool->bins[e].next, value = pool->bins[e].value;
    Fixing f{};
    const int m = decode_fixing(ctx, value, &f) ? (f.up ? U : D)[f.slot] - 1 : -1;
    const BnbNode *M = node_ptr(pool, m);
    bool own = false, held = false;
    if (M && m != x) {
      const BnbChange &mc = M->chg;
      own = mc.index == f.col && mc.kind == (f.up ? CHG_INT_LB : CHG_INT_UB) && mc.new_ == (f.up ? 1 : 0);
      int p = -1;
      held = own || find_entry(pool, m, value, &p) >= 0;
    }
    if (!held) {
      prev = e;
      e = next;
      continue;
    }
    unlink_entry(pool, x, prev, e);
    const int err = place_fixing(ctx, e, t);
    (f.up ? U : D)[f.slot] = 0;
    if (own) {
      BnbChange &mc = pool->nodes[m].chg;
      mc.old = mc.new_;
      (void)drop_void_node(ctx, m, s, bu, bd);
    } else {
      drop_value(pool, m, value);
      if (bu && bd && (f.up ? bu : bd)[f.slot] == m + 1) (f.up ? bu : bd)[f.slot] = 0;
    }
    if (err) return err;
    e = next;
  }
  return 0;
}

// x's own branching when a node m of s's path branches the same way on the same
// column from the same old bound.
int hoist_branching(BnbContext *ctx, int s, int x, int t, int *U, int *D, int *bu, int *bd) {
  BnbNodePool *pool = &ctx->node_pool;
  const BnbChange xc = pool->nodes[x].chg;
  const int j = xc.index;
  if (!int_change(xc) || xc.old == xc.new_ || j < 0 || j >= ctx->lpdata.nCols) return 0;
  const int k = ctx->ipdata.colToInt[j];
  if (k < 0) return 0;
  int *mark = xc.kind == CHG_INT_LB ? U : D;
  const int m = mark[k] - 1;
  const BnbNode *M = node_ptr(pool, m);
  if (!M || m == x || M->chg.kind != xc.kind || M->chg.index != j || M->chg.old != xc.old) return 0;
  const bool ub = xc.kind == CHG_INT_UB;
  if (pool->nodes[t].parent < 0) {
    // The weaker of the two bounds holds everywhere.
    const int v = ub ? std::max(xc.new_, M->chg.new_) : std::min(xc.new_, M->chg.new_);
    const int err = bnb_global_int_bound(ctx, j, ub ? 1 : 0, v);
    pool->nodes[x].chg.old = v;
    pool->nodes[m].chg.old = v;
    mark[k] = 0;
    if (void_change(pool->nodes[x].chg)) (void)drop_void_node(ctx, x, s, bu, bd);
    if (void_change(pool->nodes[m].chg)) (void)drop_void_node(ctx, m, s, bu, bd);
    return err;
  }
  // Below the root the branching moves up only when both sides bound the column alike.
  if (M->chg.new_ != xc.new_ || m == s || m == ctx->cur_node || !one_child(*M)) return 0;
  const int c = only_child(*M);
  if (!node_unlink_child(m, ctx)) return 0;
  hand_chain(ctx, m, c, bu, bd);
  if (ctx->last_node == m) ctx->last_node = c;
  BnbNode &T = pool->nodes[t];
  if (T.chg.kind == xc.kind && T.chg.index == j) {
    // t keeps the tighter of its own bound and the moved one.
    T.chg.new_ = ub ? std::min(T.chg.new_, xc.new_) : std::max(T.chg.new_, xc.new_);
    (void)node_remove_open(m, ctx);
  } else {
    pool->nodes[m].depth = T.depth;
    node_merge_branch(t, m, ctx, 0);
  }
  mark[k] = 0;
  BnbChange &x2 = pool->nodes[x].chg;
  x2.old = x2.new_;
  if (pool->nodes[x].bin_head < 0) (void)drop_void_node(ctx, x, s, bu, bd);
  return 0;
}

}  // namespace

int bnb_global_int_bound(BnbContext *ctx, int j, int upper, int value) {
  BbIpData &ip = ctx->ipdata;
  // An integer bound at its infinite end is no bound: the f64 bounds get the infinity,
  // not the integer marker, which would otherwise reach the relaxation as a finite
  // bound near -2^31 or 2^31 and hold the column there.
  const bool infinite = upper ? value >= 2147483645 : value <= -2147483646;
  const double v = infinite ? (upper ? 1e30 : -1e30) : value;
  const bool wasFixed = ctx->col_lb[j] == ctx->col_ub[j];
  if (upper) ctx->col_ub[j] = std::min(ctx->col_ub[j], v);
  else ctx->col_lb[j] = std::max(ctx->col_lb[j], v);
  if (!wasFixed && ctx->col_lb[j] == ctx->col_ub[j]) ctx->fixed_int_count += 1;
  const int k = ip.colToInt ? ip.colToInt[j] : -1;
  if (k < 0) return 0;
  int rc = 0;
  if (upper && ip.intUpper[k] > value) {
    prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], value);
    ip.intUpper[k] = value;
    rc = node_modify_upper_bounds(ctx, 1, &j, &v);
  } else if (!upper && ip.intLower[k] < value) {
    prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], value);
    ip.intLower[k] = value;
    rc = node_modify_lower_bounds(ctx, 1, &j, &v);
  }
  return rc ? KXERR_INTERNAL_ERROR : 0;
}

void bnb_mark_fixings(BnbContext *ctx, int k, int *U, int *D) {
  BnbNodePool *pool = &ctx->node_pool;
  if (!node_ptr(pool, k)) return;
  int prev = -1;
  for (int e = pool->nodes[k].bin_head; e >= 0;) {
    const int next = pool->bins[e].next;
    Fixing f{};
    if (decode_fixing(ctx, pool->bins[e].value, &f)) {
      int &mark = (f.up ? U : D)[f.slot];
      if (mark) {
        // The path holds this fixing already: the repeat goes.
        unlink_entry(pool, k, prev, e);
        node_binpool_release(pool, e);
        e = next;
        continue;
      }
      mark = k + 1;
    }
    prev = e;
    e = next;
  }
}

int bnb_hoist_fixings(BnbContext *ctx, int x, int t, int *U, int *D) {
  BnbNodePool *pool = &ctx->node_pool;
  if (!node_ptr(pool, x) || !node_ptr(pool, t)) return 0;
  int prev = -1, err = 0;
  for (int e = pool->nodes[x].bin_head; e >= 0;) {
    const int next = pool->bins[e].next, value = pool->bins[e].value;
    Fixing f{};
    const int m = decode_fixing(ctx, value, &f) ? (f.up ? U : D)[f.slot] - 1 : -1;
    if (m < 0 || m == x || !node_ptr(pool, m)) {
      prev = e;
      e = next;
      continue;
    }
    unlink_entry(pool, x, prev, e);
    drop_value(pool, m, value);
    (f.up ? U : D)[f.slot] = 0;
    const int rc = place_fixing(ctx, e, t);
    if (rc && !err) err = rc;
    e = next;
  }
  return err;
}

int bnb_hoist_other_side(BnbContext *ctx, int s, int B, int t, int *U, int *D, int *bu, int *bd) {
  BnbNodePool *pool = &ctx->node_pool;
  const bool marks = U && D, buffer = bu && bd;
  if (!node_ptr(pool, t)) return 0;
  // Below the root, hoisting to t must not put a change above the node the working
  // model stands at without applying it: the current node has to be outside t's
  // subtree or inside s's.
  const int cur = ctx->cur_node;
  if (pool->nodes[t].parent >= 0 && node_ptr(pool, cur) && in_subtree(pool, cur, t) &&
      !in_subtree(pool, cur, s))
    return 0;
  for (int x = B, steps = 0; node_ptr(pool, x) && steps <= pool->used; ++steps) {
    const BnbNode &X = pool->nodes[x];
    const bool last = both_children(X) || no_child(X);
    const int next = last ? -1 : only_child(X);
    int err = 0;
    if (buffer) err = bnb_hoist_fixings(ctx, x, t, bu, bd);
    if (!err && marks) err = hoist_branched_fixings(ctx, s, x, t, U, D, bu, bd);
    if (!err && marks) err = hoist_branching(ctx, s, x, t, U, D, bu, bd);
    if (err || last) return err;
    x = next;
  }
  return 0;
}
