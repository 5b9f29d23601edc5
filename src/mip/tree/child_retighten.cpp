// Child re-tightening: a child that strong branching promised tighter bounds for is
// propagated again, with the reduced-cost tests of the saved root and cut-off
// relaxations, and the tighter integer bounds are recorded on the tree above the child
// so that its whole subtree starts from them.
#include <algorithm>
#include <new>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/tree/branch_driver.h"

int node_child_retighten(BnbContext *ctx, int child, int rounds) {
  BbIpData &ip = ctx->ipdata;
  BnbNodePool *pool = &ctx->node_pool;
  const int nint = ip.nIntCols, cur = ctx->cur_node;
  if (!node_ptr(pool, child)) return 0;
  // 1. The working model to the child.
  const bool moved = child != cur;
  if (moved) {
    int bad = -1;
    const int r = node_common_ancestor(cur, child, ctx, &bad);
    if (r != 0 || bad != -1) {
      (void)node_common_ancestor(child, cur, ctx, nullptr);
      return 0;
    }
  }
  std::vector<int> W0, W1, W2, W3, work;
  try {
    W0.assign(ip.intLower, ip.intLower + nint);
    W1.assign(ip.intUpper, ip.intUpper + nint);
    work.assign(static_cast<size_t>(2 * nint + ctx->lpdata.nCols + ctx->lpdata.nRows) + 2, 0);
  } catch (const std::bad_alloc &) {
    if (moved) (void)node_common_ancestor(child, cur, ctx, nullptr);
    return 0;
  }
  const int j = pool->nodes[child].chg.index;
  const int R = std::max(rounds, 1);
  int t = 0;
  bool infeasible = false;
  std::vector<int> idx(static_cast<size_t>(nint) + 1);
  std::vector<double> val(static_cast<size_t>(nint) + 1);
  // 4. Rounds of propagation and reduced-cost tests.
  while (t < R) {
    int c = 0;
    if (prop_propagate_bounds(ctx, &c, work.data(), static_cast<int>(work.size()), j, W0.data(), W1.data(),
                              ctx->col_lb, ctx->col_ub) < 0) {
      infeasible = true;
      break;
    }
    if (ctx->scores_valid && ctx->root_redcost_valid && ctx->root_redcost && (c > 0 || t > 0)) {
      const int r = prop_objective_bound(ctx, ctx->root_redcost_obj, ctx->root_redcost, ip.intLower, ip.intUpper,
                                         ctx->col_lb, ctx->col_ub);
      if (r < 0) {
        infeasible = true;
        break;
      }
    }
    if (t == 0) {
      W2 = W0;
      W3 = W1;
    }
    if (!ctx->saved_redcost || !ctx->saved_redcost_valid) break;
    const int r = prop_objective_bound(ctx, ctx->saved_redcost_bound, ctx->saved_redcost, ip.intLower,
                                       ip.intUpper, ctx->col_lb, ctx->col_ub);
    if (r < 0) {
      infeasible = true;
      break;
    }
    if (r == 0) break;
    ++t;
  }
  int result = 0;
  if (infeasible) {
    (void)prop_apply_int_bounds(ctx, W0.data(), W1.data(), idx.data(), val.data(), 0);
    result = -1;
  } else if (t == 0) {
    (void)prop_apply_int_bounds(ctx, W0.data(), W1.data(), idx.data(), val.data(), 0);
    result = 0;
  } else {
    // 5. The tighter bounds recorded at the child, the context's bounds back.
    const std::vector<int> lo(ip.intLower, ip.intLower + nint), up(ip.intUpper, ip.intUpper + nint);
    (void)prop_apply_int_bounds(ctx, W0.data(), W1.data(), idx.data(), val.data(), 0);
    result = node_record_bounds(ctx, child, W2.data(), W3.data(), lo.data(), up.data());
  }
  // 7. The working model back at the current node.
  if (moved) (void)node_common_ancestor(child, cur, ctx, nullptr);
  return result;
}
