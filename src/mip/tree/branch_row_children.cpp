// Branch-row children: the two children of a node split on a "BRANCH" row of the cut
// pool (row <= k or row = k in the down child, row >= k + 1 or = in the up child), and
// the node put above a node that activates the row for the node's whole subtree when
// one side of the row was proved infeasible.  The rows themselves are applied and
// undone on the working model by the node changes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/tree/branch_driver.h"

namespace {

short frac_of(int count) { return static_cast<short>(std::min(std::max(count, 0), 32767)); }

// The bound of column j that the corner sum of the branch row uses.
double corner_bound(const BnbContext *ctx, int j, bool lower) {
  const BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (k >= 0) return lower ? ip.intLower[k] : ip.intUpper[k];
  return lower ? ctx->col_lb[j] : ctx->col_ub[j];
}

// The down side written as fixings: each member at the bound that gives the corner.
int down_as_fixings(BnbContext *ctx, int node, int D, int row, double rhsDown) {
  BnbNodePool *pool = &ctx->node_pool;
  BbIpData &ip = ctx->ipdata;
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  pool_peek_cut(ctx->work_model, row, nullptr, nullptr, nullptr, &nnz, &idx, &val, nullptr);
  if (!idx || !val) return 0;
  double t = 0.0;
  for (int q = 0; q < nnz; ++q) t += val[q] * corner_bound(ctx, idx[q], val[q] > 0.0);
  if (!(std::fabs(t - rhsDown) < ctx->zero_tol)) return 0;
  bool first = true;
  for (int q = 0; q < nnz; ++q) {
    const int j = idx[q];
    const double a = val[q];
    const int k = j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (k < 0 || ip.intLower[k] == ip.intUpper[k] || a == 0.0) continue;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
    const BnbChange chg = branchx::fixing_change(ctx, j, k, a < 0.0);
    if (first) {
      BnbNode *d = &pool->nodes[D];
      d->chg = chg;
      d->branch_dist = 0.5f;
      const float up = ip.costScoreA ? ip.costScoreA[k] : 0.0f, dn = ip.costScoreB ? ip.costScoreB[k] : 0.0f;
      d->estimate_inc = 0.5f * (a < 0.0 ? up : dn);
      first = false;
    } else if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
      if (branchx::push_bin(ctx, D, a < 0.0 ? j : -1 - j) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    } else {
      // A node between the node and its first child carries the fixing.
      if (branchx::insert_above_first_child(ctx, node, chg) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  return 0;
}

}  // namespace

int branch_row_children(BnbContext *ctx, int node, int row, int count, int toHeap, const ObjBranchSides &sides,
                        int *downChild, int *upChild) {
  *downChild = *upChild = -1;
  BnbNodePool *pool = &ctx->node_pool;
  const double s = ctx->lpdata.objSign;
  const int m = ctx->lpdata.nRows;
  // 1./2. The two children.
  int D = -1, U = -1;
  if (branchx::new_child(ctx, node, &D) != 0 || branchx::new_child(ctx, node, &U) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *downChild = D;
  *upChild = U;
  {
    BnbNode *nd = &pool->nodes[node];
    nd->child1 = D;
    nd->child2 = U;
    nd->flags |= NODE_CHILD1 | NODE_CHILD2;
  }
  ctx->open_nodes += 2;
  // 3. Bounds.
  const double b = pool->nodes[node].bound;
  pool->nodes[D].bound = std::max(b, s * sides.obj_down);
  pool->nodes[U].bound = std::max(b, s * sides.obj_up);
  // 4. Basis references.
  branchx::basis_ref_inc(ctx, pool->nodes[U].basis_slot);
  branchx::basis_ref_inc(ctx, pool->nodes[D].basis_slot);
  // 5. Changes.
  for (int q = 0; q < 2; ++q) {
    BnbNode *c = &pool->nodes[q == 0 ? D : U];
    c->frac_count = frac_of(count);
    c->branch_dist = 0.0f;
    c->chg = BnbChange();
    c->chg.index = m + row;
    if (q == 0) {
      c->chg.kind = sides.down_equal ? CHG_CUT_E : CHG_CUT_L;
      c->chg.new_ = static_cast<int>(std::trunc(sides.rhs_down));
    } else {
      c->chg.kind = sides.up_equal ? CHG_CUT_E : CHG_CUT_G;
      c->chg.new_ = static_cast<int>(std::trunc(sides.rhs_up));
    }
  }
  // 6. The down side as fixings.
  if (sides.down_at_corner)
    if (const int r = down_as_fixings(ctx, node, D, row, sides.rhs_down)) return r;
  // 7. Queueing, first U then D.
  for (int q = 0; q < 2; ++q) {
    const int c = q == 0 ? U : D;
    const bool cont = q == 0 ? sides.continue_up : sides.continue_down;
    if (cont) {
      pool->nodes[c].flags |= NODE_SETTLED;
      branchx::basis_ref_dec(ctx, pool->nodes[c].basis_slot);
      ctx->open_nodes -= 1;
      continue;
    }
    const int r = toHeap ? branchx::heap_push(ctx, c) : node_select_append(ctx, c);
    if (r) return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int branch_row_insert(BnbContext *ctx, int node, int row, int count, int *newNode) {
  *newNode = -1;
  BnbNodePool *pool = &ctx->node_pool;
  const int parent = pool->nodes[node].parent;
  if (parent < 0) return 0;
  int N = -1;
  if (node_pool_alloc(pool, &N) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  BnbNode *nd = &pool->nodes[node];
  BnbNode *nn = &pool->nodes[N];
  nn->parent = parent;
  nn->depth = nd->depth;
  nn->bound = nd->bound;
  nn->frac_count = frac_of(count);
  nn->branch_dist = 0.0f;
  nn->estimate_inc = nd->estimate_inc;
  nn->chg = BnbChange();
  nn->chg.kind = CHG_ROW_TYPE;
  nn->chg.index = ctx->lpdata.nRows + row;
  nn->flags = NODE_SETTLED | NODE_CHILD1;
  nn->outcome = 0;
  nn->basis_slot = nd->basis_slot;
  nn->bin_head = -1;
  nn->child1 = node;
  nn->child2 = -1;
  nd->parent = N;
  BnbNode *pn = &pool->nodes[parent];
  if ((pn->flags & NODE_CHILD1) && pn->child1 == node) pn->child1 = N;
  else if ((pn->flags & NODE_CHILD2) && pn->child2 == node) pn->child2 = N;
  *newNode = N;
  return 0;
}
