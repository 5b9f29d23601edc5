// The node tightening pass before a node is branched (and once at the root): the row
// test, then rounds of node probing with the row test between them.  Every deduction
// below the root is recorded on the tree (bin-node entries and change nodes above the
// node), so it holds for the node's subtree only; at the root it is global.
#include <algorithm>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"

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
  const bool nodesRoom = pool->used < 500000 || pool->used / open < 50;
  const bool binRoom = pool->bin_used < 1000000 || pool->bin_used / open < 100;
  if (!(force || depth < 10 || (period > 0 && ctx->heldCount1 % period == 0)) || !nodesRoom || !binRoom)
    return 0;
  *ran = 1;
  const int strict = probeLimit >= 0 && probeLimit < pool->used ? 1 : 0;
  const int rec = node >= 0 && node != ctx->root_node ? node : -1;
  BbLpData &lp = ctx->lpdata;
  int total = 0;
  // The row passes mark the rows that are redundant at the node; node probing reads
  // them for its dominated-column step.
  std::vector<int> redundant(static_cast<size_t>(lp.nRows) + 1, 0);
  int t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, redundant.data(), ctx->col_lb, ctx->col_ub);
  if (t < 0) return t;
  // Change nodes made in this pass, per integer slot: one per column and side.
  std::vector<int> lowerChild, upperChild;
  if (rec >= 0) {
    lowerChild.assign(static_cast<size_t>(ip.nIntCols), 0);
    upperChild.assign(static_cast<size_t>(ip.nIntCols), 0);
  }
  const int m = lp.nRows;
  for (int round = 0; round < 11; ++round) {
    const int r = prop_node_probe(ctx, rec, strict, nullptr, redundant.data(), ctx->col_lb, ctx->col_ub,
                                  rec >= 0 ? lowerChild.data() : nullptr,
                                  rec >= 0 ? upperChild.data() : nullptr, error);
    if (*error) return 0;
    if (r < 0) return -1;
    if (r < 1) break;
    total += r;
    if (r > std::max(m / 10, 50)) ctx->search_mode_flag = 0;
    t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, redundant.data(), ctx->col_lb, ctx->col_ub);
    if (t < 0) return t;
  }
  t = prop_rows_pass(ctx, &lp, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub);
  if (t < 0) return t;
  return total;
}
