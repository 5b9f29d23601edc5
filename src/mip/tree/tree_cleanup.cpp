// Subtree clean-up at the root: a chain of fresh single-child nodes hanging from the
// root holds for the whole tree, so its changes become global bounds and row types and
// its nodes leave the tree; then the first branching level below the root is
// compacted with hoisting, so that what both subtrees share becomes global too.
#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree_links.h"
#include "model/model.h"

namespace {

// c's bin chain for the whole tree: column fixings as global bounds, row entries as
// equality rows of the working model.
void absorb_chain(BnbContext *ctx, int c) {
  BnbNodePool *pool = &ctx->node_pool;
  BbLpData &lp = ctx->lpdata;
  for (int e = pool->nodes[c].bin_head; e >= 0; e = pool->bins[e].next) {
    const int value = pool->bins[e].value;
    const int idx = value >= 0 ? value : ~value;
    if (idx >= lp.nCols) {
      const int i = idx - lp.nCols;
      if (i >= lp.nRows) continue;
      const int sense = lp.rowSense[i];
      if (sense == BB_SENSE_E || sense == BB_SENSE_N || (lp.rowFlags[i] & BB_ROW_TIGHT)) continue;
      lp.rowFlags[i] |= BB_ROW_TIGHT;
      const char type = 'E';
      (void)KXmodifyConstraintType(ctx->work_model, 1, &i, &type);
      continue;
    }
    if (ctx->col_lb[idx] == ctx->col_ub[idx]) continue;
    (void)bnb_global_int_bound(ctx, idx, value >= 0 ? 0 : 1, value >= 0 ? 1 : 0);
  }
}

// c's own change for the whole tree.
void absorb_change(BnbContext *ctx, int c) {
  BnbChange chg = ctx->node_pool.nodes[c].chg;
  // Column changes and equality cuts need an index; the row and cut kinds check theirs.
  if (chg.index < 0 && (int_change(chg) || chg.kind == CHG_CUT_E)) return;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  int inf = 0;
  switch (chg.kind) {
    case CHG_INT_UB:
    case CHG_INT_LB: {
      const int j = chg.index;
      if (j >= lp.nCols || ctx->col_lb[j] == ctx->col_ub[j]) return;
      const int k = ip.colToInt ? ip.colToInt[j] : -1;
      // The pseudo-costs learnt for the column start over.
      if (k >= 0 && ip.intColMarks) ip.intColMarks[k] &= static_cast<unsigned char>(~3u);
      (void)bnb_global_int_bound(ctx, j, chg.kind == CHG_INT_UB ? 1 : 0, chg.new_);
      return;
    }
    case CHG_RHS: {
      (void)node_apply_record(&chg, ctx, 0, 0, &inf);
      const int i = chg.index;
      if (i >= 0 && i < lp.nRows && ctx->row_rhs[i] != ctx->work_model->padB[i]) {
        ctx->row_rhs[i] = ctx->work_model->padB[i];
        lp.rowFlags[i] |= BB_ROW_INEXACT;
      }
      return;
    }
    case CHG_ROW_TYPE:
    case CHG_CUT_L:
    case CHG_CUT_G:
    case CHG_CUT_E:
    case CHG_COEF_UP:
    case CHG_COEF_DOWN: (void)node_apply_record(&chg, ctx, 0, 0, &inf); return;
    default: return;
  }
}

// Moves the working model from the current node to the root when the current node
// has a child.
void model_to_root(BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  const int cur = ctx->cur_node, r = ctx->root_node;
  const BnbNode *C = node_ptr(pool, cur);
  if (!C || cur == r || no_child(*C)) return;
  if (node_common_ancestor(cur, r, ctx, nullptr) != 0) return;
  ctx->last_node = cur;
  ctx->cur_node = r;
}

}  // namespace

void bnb_subtree_cleanup(BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  if (ctx->tree_count > 0 || !node_ptr(pool, ctx->root_node)) return;
  (void)node_flush_bounds(ctx, ctx->fwork);
  const int r = ctx->root_node;
  // 1. Root chain absorption.
  while (one_child(pool->nodes[r])) {
    const int c = only_child(pool->nodes[r]);
    if (!(pool->nodes[c].flags & NODE_SETTLED)) break;
    absorb_chain(ctx, c);
    absorb_change(ctx, c);
    if (ctx->cur_node == c) ctx->cur_node = ctx->last_node = r;
    if (ctx->last_node == c) ctx->last_node = r;
    node_set_children(c, r, ctx);
    pool->nodes[c].parent = -1;
    // c's changes are global now: its removal undoes nothing.
    (void)node_remove_open(c, ctx);
  }
  (void)node_flush_bounds(ctx, ctx->fwork);
  // 2. The first branching level below the root.
  if (!both_children(pool->nodes[r])) return;
  int p = pool->nodes[r].child1;
  for (int steps = 0; one_child(pool->nodes[p]) && steps <= pool->used; ++steps)
    p = only_child(pool->nodes[p]);
  model_to_root(ctx);
  const int ni = ctx->ipdata.nIntCols;
  if (ni <= 0 || !ctx->iwork || ctx->iwork_size < 4LL * ni) return;
  // The integer work array holds the branching marks (up, down) and then the marks of
  // the path's bin-chain fixings.
  int *U = ctx->iwork, *D = U + ni;
  BnbNode &P = pool->nodes[p];
  const int c1 = P.child1, c2 = P.child2;
  const unsigned char links = P.flags & (NODE_CHILD1 | NODE_CHILD2);
  P.flags &= static_cast<unsigned char>(~links);
  (void)bnb_compact_path(ctx, p, U, D, D + ni, ctx->iwork_size - 2 * ni, 0, 1);
  BnbNode &P2 = pool->nodes[p];
  P2.child1 = c1;
  P2.child2 = c2;
  P2.flags |= links;
}
