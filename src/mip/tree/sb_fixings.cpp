// Integer bound changes that strong branching and its child probes learn for a whole
// node: recorded in the tree so that the node's subtree inherits them (on a change node
// above the node, in the node's own change, or as a bin-node fixing of a binary), and
// made global at the root.
#include <algorithm>

#include "mip/prop/propagate.h"
#include "mip/tree/sb_probe_ancestors.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"

namespace {

bool is_binary(const BnbContext *ctx, int j) { return ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0; }

}  // namespace

int node_add_int_bound_change(int node, int side, int j, int value, BnbContext *ctx, int *newNode,
                              int keepOutcome, int depthAdd, int apply, int insert, double bound) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  const unsigned char kind = side ? CHG_INT_UB : CHG_INT_LB;
  if (newNode) *newNode = node;
  int inf = 0;
  // In place: the node's own change of this side and column takes the new value.
  if (insert && node_ptr(pool, node)) {
    BnbChange &c = pool->nodes[node].chg;
    if (c.kind == kind && c.index == j) {
      const int keep = c.old;
      c.old = side ? ip.intUpper[k] : ip.intLower[k];
      c.new_ = value;
      const int err = node_apply_record(&c, ctx, 1, 0, &inf);
      pool->nodes[node].chg.old = keep;
      return err;
    }
  }
  int t = -1;
  if (node_pool_alloc(pool, &t) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  BnbNode *nd = &pool->nodes[t];
  nd->bin_head = -1;
  nd->child1 = nd->child2 = -1;
  nd->basis_slot = -1;
  nd->flags = 0;
  nd->outcome = 0;
  nd->chg = BnbChange();
  if (insert) depthAdd = 0;
  if (!node_ptr(pool, node)) {
    nd->parent = -2;
    nd->bound = bound;
    nd->depth = 0;
    nd->frac_count = 1;
    nd->estimate_inc = 0.0f;
  } else if (!insert) {
    BnbNode *N = &pool->nodes[node];
    nd->parent = node;
    nd->depth = N->depth + depthAdd;
    nd->estimate_inc = N->estimate_inc;
    nd->frac_count = N->frac_count;
    nd->basis_slot = N->basis_slot;
    nd->bound = N->bound;
    nd->outcome = keepOutcome ? N->outcome : static_cast<unsigned char>(N->outcome & ~2u);
    N->child1 = t;
    N->flags |= NODE_CHILD1;
    N->basis_slot = -1;
    if (newNode) *newNode = t;
    ctx->cur_node = t;
    ctx->last_node = node;
  } else {
    const BnbNode *N = &pool->nodes[node];
    nd->depth = N->depth;
    nd->estimate_inc = N->estimate_inc;
    nd->frac_count = N->frac_count;
    node_merge_branch(node, t, ctx, 0);
    ctx->last_node = t;
  }
  nd = &pool->nodes[t];
  nd->flags |= NODE_SETTLED;
  nd->branch_dist = 0.5f;
  nd->chg.kind = kind;
  nd->chg.index = j;
  nd->chg.old = side ? ip.intUpper[k] : ip.intLower[k];
  nd->chg.new_ = value;
  if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
  if (!node_ptr(pool, node)) {
    // A detached node: newNode names it, and its change is applied directly.
    if (newNode) *newNode = t;
    return apply ? node_apply_record(&pool->nodes[t].chg, ctx, 1, 0, &inf) : 0;
  }
  return apply ? node_apply_changes(t, ctx, 1, 0, 1, &inf) : 0;
}

int node_record_bound(BnbContext *ctx, int node, int j, int upper, int value) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (k < 0) return 0;
  if (upper ? value >= ip.intUpper[k] : value <= ip.intLower[k]) return 0;
  if (!node_ptr(pool, node)) {
    // At the root the change is global.
    if (bnb_global_int_bound(ctx, j, upper, value) != 0) return -2;
    return 1;
  }
  const BnbChange &c = pool->nodes[node].chg;
  if (!(c.kind == (upper ? CHG_INT_UB : CHG_INT_LB) && c.index == j) && is_binary(ctx, j)) {
    int e = -1;
    if (node_binpool_alloc(pool, &e) != 0) return -2;
    pool->bins[e].value = upper ? ~j : j;
    int inf = 0, unch = 0;
    if (node_fix_binary(e, ctx, 1, 1, &inf, &unch) != 0) {
      node_binpool_release(pool, e);
      return -2;
    }
    pool->bins[e].next = pool->nodes[node].bin_head;
    pool->nodes[node].bin_head = e;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
    return 1;
  }
  int out = -1;
  if (node_add_int_bound_change(node, upper, j, value, ctx, &out, 1, 0, 1, 1, -1e30) != 0) return -2;
  return 1;
}

int node_tighten_columns(BnbContext *ctx, int node, int skip, int n, const int *column) {
  BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int p = 0; p < n; ++p) {
    if (p == skip) continue;
    const int j = column[p];
    if (j < 0) continue;
    const int k = ip.colToInt[j];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
    int lo = ip.intLower[k], up = ip.intUpper[k], setRow = 0;
    const int r = bnb_rows_tighten(ctx, j, 0, &lo, &up, &setRow);
    if (r < 0) return -1;
    if (r < 1 || r > 3) continue;
    if (lo > up) return -1;
    if (lo != ip.intLower[k]) {
      const int q = node_record_bound(ctx, node, j, 0, lo);
      if (q < 0) return -2;
      count += q;
    }
    if (up != ip.intUpper[k]) {
      const int q = node_record_bound(ctx, node, j, 1, up);
      if (q < 0) return -2;
      count += q;
    }
  }
  return count;
}

int branch_sb_apply_implied_bounds(BnbContext *ctx, int m, const int *indexList,
                                   const int *boundPairs, int node) {
  BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int t = 0; t < m; ++t) {
    const int i = indexList[t];
    if (i < 0 || i >= ip.nIntCols) continue;
    const int j = ip.intCols[i];
    const int lo = boundPairs[2 * t], up = boundPairs[2 * t + 1];
    if (!(lo > ip.intLower[i] || up < ip.intUpper[i])) continue;
    const int nl = std::max(lo, ip.intLower[i]), nu = std::min(up, ip.intUpper[i]);
    if (nl > nu) return -1;
    if (nl != ip.intLower[i]) {
      const int q = node_record_bound(ctx, node, j, 0, nl);
      if (q < 0) return count > 0 ? count : 1;
      count += q;
    }
    if (nu != ip.intUpper[i]) {
      const int q = node_record_bound(ctx, node, j, 1, nu);
      if (q < 0) return count > 0 ? count : 1;
      count += q;
    }
  }
  return count;
}

// The other side of a pruned child becomes a bound of the node (global at the root).
// -1 when recording it failed.
int branch_sb_fix_pruned(BnbContext *ctx, int *node, int j, bool upper, int value, int n0, const int *column,
                         double nb, int solved) {
  const bool binary = ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0;
  // A fixed binary fixes what the conflict graph ties to it; -1 on a contradiction.
  auto implications = [&](int at) {
    if (!binary || !(ctx->prelevel_tree & 128u)) return 0;
    int c = 0;
    if (prop_fix_implications(ctx, j, nullptr, at, &c, ctx->col_lb, ctx->col_ub, nullptr, nullptr, nullptr,
                              nullptr) != 0)
      return -1;
    return c < 0 ? -1 : 0;
  };
  if (*node < 0) {
    if (bnb_global_int_bound(ctx, j, upper, value) != 0) return -1;
    const int k = ctx->ipdata.colToInt[j];
    if (ctx->ipdata.intLower[k] == ctx->ipdata.intUpper[k]) ctx->root_fix_count += 1;
    if (implications(-1) < 0) return -1;
    if (binary) {
      // The set rows of the fixed binary fix their other members where they force them.
      int error = 0;
      if (prop_fix_set_row_partners(j, ctx, nullptr, nullptr, nullptr, &error) < 0 || error) return -1;
    }
    const int q = node_tighten_columns(ctx, -1, -1, n0, column);
    return q == -1 ? -1 : 0;
  }
  // A detached node carries the fixing and is attached below the node as its child
  // (or merged into the node's own change of the same column and side).
  int t = -1;
  if (node_add_int_bound_change(-1, upper ? 1 : 0, j, value, ctx, &t, 1, 0, 0, 0, nb) != 0) return -1;
  // With tree reordering the fixing may hold higher up; otherwise it becomes the node's
  // probe child.
  int moved = 0;
  if (ctx->tree_reorder_level != 0) {
    const BnbNode *o = node_ptr(&ctx->node_pool, *node);
    if (o && o->depth < ctx->tree_reorder_level) solved = 1;
    int err = 0;
    moved = branch_sb_probe_fixing(ctx, t, *node, solved, &err);
    if (err) return -1;
  }
  if (moved <= 0) {
    int child = t;
    if (node_attach_probe_child(*node, ctx, &child, 0, 1) != 0) return -1;
    *node = child;
  }
  if (implications(*node) < 0) return -1;
  if (binary && ctx->prelevel_tree & 128u) {
    // The set rows of the fixed binary fix their other members for the node's subtree.
    int c = 0;
    if (bnb_fix_set_row_partners(ctx, j, *node, &c) != 0 || c < 0) return -1;
  }
  const int q = node_tighten_columns(ctx, *node, -1, n0, column);
  return q == -1 ? -1 : 0;
}
