// Recording a deduced integer bound so that it holds exactly where it was deduced: at
// the root (or on a node made by this recording) it is applied at once; below the root
// a binary gets a bin-node entry of the node, any other column a change node put
// between the node and its parent (reused when the column was already recorded in
// this loop), so the deduction holds for the node's subtree and is undone on leaving
// it.
#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"

namespace {

const int kMarkDeduced = 16;

// One side of the recording; lower tells which.
int record_side(BnbContext *ctx, bool lower, int k, int j, int oldInt, int newInt,
                double implied, int nodeIndex, int *newNodes, int *changes, int *result,
                int strict, int *childMap, double *out) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbChange chg = BnbChange();
  chg.kind = lower ? CHG_INT_LB : CHG_INT_UB;
  chg.index = j;
  chg.old = oldInt;
  chg.new_ = newInt;
  BnbNode *nd = nodeIndex >= 0 ? node_ptr(pool, nodeIndex) : nullptr;
  if (!nd || (nd->flags & NODE_SETTLED)) {
    int inf = 0;
    const int rc = lower ? node_int_lb_set(&chg, ctx, 0, 1, &inf) : node_int_ub_set(&chg, ctx, 0, 1, &inf);
    if (rc) return rc;
    *result = std::max(*result, 1);
    const BbIpData &ip = ctx->ipdata;
    if (out) out[j] = lower ? ip.intLower[k] : ip.intUpper[k];
    if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count += 1;
    return 0;
  }
  if (ctx->ipdata.intColMarks) ctx->ipdata.intColMarks[k] |= kMarkDeduced;
  const double gainTol = ctx->int_tol;
  const bool gain = lower ? newInt > implied + gainTol : newInt < implied - gainTol;
  if (strict && !gain) return 0;
  if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
    int e = -1;
    if (node_binpool_alloc(pool, &e) != 0) return 0;
    pool->bins[e].value = lower ? j : -1 - j;
    pool->bins[e].next = pool->nodes[nodeIndex].bin_head;
    pool->nodes[nodeIndex].bin_head = e;
    *changes += 1;
    int inf = 0, unchanged = 0;
    const int rc = node_fix_binary(e, ctx, 1, 1, &inf, &unchanged);
    if (rc) return rc;
    *result = std::max(*result, 1);
    return 0;
  }
  // The node's own change on this column and side takes the new bound: a change node
  // above the node would record as its old value the bound the node's own change set,
  // and leaving the node would then restore that bound instead of the one above it.
  BnbChange &own = pool->nodes[nodeIndex].chg;
  if (own.index == j && own.kind == chg.kind) {
    const int first = own.old;
    own.new_ = newInt;
    int inf = 0;
    const int rc = node_apply_record(&own, ctx, 1, 1, &inf);
    own.old = first;
    if (rc) return rc;
    *changes += 1;
    *result = gain ? std::max(*result + 1, 2) : std::max(*result, 1);
    return 0;
  }
  if (!childMap) return 0;
  if (childMap[k] != 0) {
    // The change node of this column made earlier in the loop takes the new bound.
    const int c = childMap[k] - 1;
    BnbChange &rec = pool->nodes[c].chg;
    const int first = rec.old;
    rec = chg;
    int inf = 0;
    const int rc = node_apply_record(&rec, ctx, 1, 1, &inf);
    rec.old = first;
    if (rc) return rc;
  } else {
    int c = -1;
    if (node_insert_settled_change(ctx, nodeIndex, chg, &c) != 0) return 0;
    *newNodes += 1;
    childMap[k] = c + 1;
    if (nodeIndex == ctx->cur_node) ctx->last_node = c;
    // The caller may already hold the deduced bound in the integer bounds; applying the
    // record then reads that bound as the one before the change, and leaving the node
    // would keep the deduction.  The change node restores the bound it was made from.
    const int first = pool->nodes[c].chg.old;
    int inf = 0;
    const int rc = node_apply_record(&pool->nodes[c].chg, ctx, 1, 1, &inf);
    pool->nodes[c].chg.old = first;
    if (rc) return rc;
  }
  *changes += 1;
  *result = gain ? std::max(*result + 1, 2) : std::max(*result, 1);
  return 0;
}

}  // namespace

int prop_record_node_bound(BnbContext *ctx, int intIndex, int column, int doLower,
                           int lowerFinite, double lower, double impliedLower, int lowerInt,
                           int newLowerInt, int doUpper, int upperFinite, double upper,
                           double impliedUpper, int upperInt, int newUpperInt, int nodeIndex,
                           int *newNodes, int *changes, int *result, int strict,
                           int *lowerChild, int *upperChild, double *lbOut, double *ubOut) {
  if (doLower && (!lowerFinite || newLowerInt > lower)) {
    const int rc = record_side(ctx, true, intIndex, column, lowerInt, newLowerInt, impliedLower,
                               nodeIndex, newNodes, changes, result, strict, lowerChild, lbOut);
    if (rc) return rc;
  }
  if (doUpper && (!upperFinite || newUpperInt < upper)) {
    const int rc = record_side(ctx, false, intIndex, column, upperInt, newUpperInt, impliedUpper,
                               nodeIndex, newNodes, changes, result, strict, upperChild, ubOut);
    if (rc) return rc;
  }
  return 0;
}
