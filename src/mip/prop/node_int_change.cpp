// One integer bound change made for a node's subtree, or globally at the root: a
// binary becomes a bin-node entry of the node, a column whose change the node (or a
// change node listed for it) already carries has that record overwritten, any other
// change gets a change node of its own between the node and its parent.  The change
// is put into effect on the working state at once.
#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"

int prop_node_is_root(const BnbContext *ctx, int nodeIndex) {
  if (nodeIndex < 0) return 1;
  if (ctx->tree_count > 0 && ctx->cur_tree >= 0) return 0;
  return nodeIndex == ctx->root_node ? 1 : 0;
}

int prop_node_int_change(BnbContext *ctx, int k, int j, int kind, int value, int nodeIndex,
                         int *childList, int *created) {
  BbIpData &ip = ctx->ipdata;
  BnbNodePool *pool = &ctx->node_pool;
  BnbChange chg = BnbChange();
  chg.kind = static_cast<unsigned char>(kind);
  chg.index = j;
  chg.old = kind == CHG_INT_UB ? ip.intUpper[k] : ip.intLower[k];
  chg.new_ = value;
  int inf = 0;
  if (prop_node_is_root(ctx, nodeIndex) || !node_ptr(pool, nodeIndex)) {
    const int rc = kind == CHG_INT_UB ? node_int_ub_set(&chg, ctx, 0, 1, &inf)
                                      : node_int_lb_set(&chg, ctx, 0, 1, &inf);
    if (rc) return rc;
    (kind == CHG_INT_UB ? ctx->col_ub[j] : ctx->col_lb[j]) =
        kind == CHG_INT_UB ? ip.intUpper[k] : ip.intLower[k];
    return 0;
  }
  if (ip.intColMarks) ip.intColMarks[k] |= 16;
  // The node's own change on this column and side takes the new bound first: a change
  // node above the node would record the bound the node's own change set as its old
  // value, and leaving the node would restore that bound.
  BnbChange &own = pool->nodes[nodeIndex].chg;
  if (own.index == j && own.kind == kind) {
    const int first = own.old;
    own.new_ = value;
    const int rc = node_apply_record(&own, ctx, 1, 1, &inf);
    own.old = first;
    return rc;
  }
  // A change node of this column made earlier in the same loop takes the new bound.
  if (childList && childList[k] > 0 && node_ptr(pool, childList[k] - 1)) {
    BnbChange &rec = pool->nodes[childList[k] - 1].chg;
    if (rec.index == j && rec.kind == kind) {
      const int first = rec.old;
      rec.new_ = value;
      const int rc = node_apply_record(&rec, ctx, 1, 1, &inf);
      rec.old = first;
      return rc;
    }
  }
  if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
    int e = -1;
    if (node_binpool_alloc(pool, &e) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    const bool up = kind == CHG_INT_LB;
    pool->bins[e].value = up ? j : -1 - j;
    pool->bins[e].next = pool->nodes[nodeIndex].bin_head;
    pool->nodes[nodeIndex].bin_head = e;
    int unchanged = 0;
    return node_fix_binary(e, ctx, 1, 1, &inf, &unchanged);
  }
  int c = -1;
  if (node_insert_settled_change(ctx, nodeIndex, chg, &c) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (created) *created += 1;
  ctx->last_node = c;
  if (childList) childList[k] = c + 1;
  return node_apply_record(&pool->nodes[c].chg, ctx, 1, 1, &inf);
}
