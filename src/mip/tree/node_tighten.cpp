// The node tightening pass before a node is branched (and once at the root): the
// partners of the node's branching binary in set rows and the conflict graph, the row
// test, reduced-cost fixing from the stored reduced costs, then rounds of node probing
// with the row test between them.  Every deduction below the root is recorded on the
// tree (bin-node entries and change nodes above the node), so it holds for the node's
// subtree only; at the root it is global.
#include <algorithm>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"

void bnb_node_child_lists(BnbContext *ctx, int node, int *lowerList, int *upperList) {
  BnbNodePool *pool = &ctx->node_pool;
  const BbIpData &ip = ctx->ipdata;
  const BnbNode *nd = node_ptr(pool, node);
  int p = nd ? nd->parent : -1;
  for (int steps = 0; p >= 0 && p != ctx->root_node && steps < 100000; ++steps) {
    const BnbNode *pn = node_ptr(pool, p);
    if (!pn || !(pn->flags & NODE_SETTLED)) break;
    const int children = ((pn->flags & NODE_CHILD1) && pn->child1 >= 0 ? 1 : 0) +
                         ((pn->flags & NODE_CHILD2) && pn->child2 >= 0 ? 1 : 0);
    if (children != 1) break;
    const int j = pn->chg.index;
    const int k = j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (k >= 0) {
      if (pn->chg.kind == CHG_INT_LB && lowerList[k] == 0) lowerList[k] = p + 1;
      if (pn->chg.kind == CHG_INT_UB && upperList[k] == 0) upperList[k] = p + 1;
    }
    p = pn->parent;
  }
}

int bnb_node_tighten_pass(BnbContext *ctx, int probeLimit, int period, int node, int force,
                          int *error, int *ran) {
  *error = 0;
  *ran = 0;
  BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k)
    if (ip.intUpper[k] < ip.intLower[k]) return -1;
  if (!(ctx->prelevel_tree & (2u | 32u | 128u)) || ip.nIntCols == 0) return 0;
  BnbNodePool *pool = &ctx->node_pool;
  const BnbNode *nd = node >= 0 ? node_ptr(pool, node) : nullptr;
  const int depth = nd ? nd->depth : 0;
  const int open = std::max(ctx->open_nodes, 0) + 1;
  const bool binRoom = pool->bin_used < 1000000 || pool->bin_used / open < 100;
  const bool periodic = period > 0 && ctx->heldCount1 % period == 0;
  const bool atRoot = prop_node_is_root(ctx, node) != 0;
  int total = 0;
  // The branching column of the node: set-row partners and conflict-graph fixings.
  if (nd && !(!force && depth > 9 && !periodic) && binRoom &&
      (nd->chg.kind == CHG_INT_UB || nd->chg.kind == CHG_INT_LB)) {
    const int j = nd->chg.index;
    if (j >= 0 && j < ctx->lpdata.nCols) {
      int c = 0;
      const int target = atRoot ? -1 : node;
      if (ctx->col_set_row && ctx->col_set_row[j] != 0 && (ctx->prelevel_tree & 128u)) {
        *error = bnb_fix_set_row_partners(ctx, j, target, &c);
        if (c > 0) total += c;
      }
      if (!*error && ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0 && c >= 0 &&
          (ctx->prelevel_tree & 128u)) {
        int ci = 0;
        *error = prop_fix_implications(ctx, j, nullptr, target, &ci, ctx->col_lb, ctx->col_ub, nullptr,
                                       nullptr, nullptr, nullptr);
        if (ci < 0) c = -1;
        else total += ci;
      }
      if (*error || c < 0) return c < 0 ? c : 0;
    }
  }
  const bool nodesRoom = pool->used < 500000 || pool->used / open < 50;
  if (!(ctx->heldCount1 == 1 || force || total > 0 || depth < 10 || periodic) || !nodesRoom || !binRoom)
    return 0;
  *ran = 1;
  const int strict = probeLimit >= 0 && probeLimit < pool->used ? 1 : 0;
  const int rec = node >= 0 && !atRoot ? node : -1;
  BbLpData &lp = ctx->lpdata;
  // The row test marks the rows that cannot bind at this node; node probing leaves them
  // out.
  std::vector<int> rowStatus(static_cast<size_t>(lp.nRows) + 1, 0);
  int t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, rowStatus.data(), ctx->col_lb, ctx->col_ub);
  if (t < 0) return t;
  // Change nodes above the node, per integer slot and side: those already in the chain
  // above it and those this pass makes.
  std::vector<int> lowerChild, upperChild;
  if (rec >= 0) {
    lowerChild.assign(static_cast<size_t>(ip.nIntCols), 0);
    upperChild.assign(static_cast<size_t>(ip.nIntCols), 0);
    if (ip.nBinFirst < ip.nIntCols) bnb_node_child_lists(ctx, rec, lowerChild.data(), upperChild.data());
  }
  int *lowerList = rec >= 0 ? lowerChild.data() : nullptr;
  int *upperList = rec >= 0 ? upperChild.data() : nullptr;
  // Reduced-cost fixing with the stored vectors; false ends the pass with *out.
  auto redcost = [&](bool rootSet, bool savedSet, int *out) -> bool {
    if (rootSet && ctx->root_redcost_valid && ctx->root_redcost) {
      const int r = bnb_redcost_fix_node(ctx, ctx->root_redcost_obj, ctx->root_redcost, node, lowerList,
                                         upperList, error);
      if (*error || r < 0) {
        *out = *error ? 0 : r;
        return false;
      }
      total += r;
    }
    if (savedSet && ctx->saved_redcost_valid && ctx->saved_redcost) {
      const int r = bnb_redcost_fix_node(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, node,
                                         lowerList, upperList, error);
      if (*error || r < 0) {
        *out = *error ? 0 : r;
        return false;
      }
      total += r;
    }
    return true;
  };
  int out = 0;
  if (!redcost(true, true, &out)) return out;
  const int m = lp.nRows;
  for (int round = 0; round < 11; ++round) {
    const int r = prop_node_probe(ctx, rec, strict, nullptr, rowStatus.data(), ctx->col_lb, ctx->col_ub,
                                  lowerList, upperList, error);
    if (*error) return 0;
    if (r < 0) return -1;
    if (r < 1) break;
    total += r;
    if (r > std::max(m / 10, 50)) ctx->lp_solution_valid = 0;
    t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, rowStatus.data(), ctx->col_lb, ctx->col_ub);
    if (t < 0) return t;
    if (!redcost(round == 0, true, &out)) return out;
  }
  t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub);
  if (t < 0) return t;
  return total;
}
