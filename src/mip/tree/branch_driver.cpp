// The branching driver: the last step of branching at a node.  At shallow depths it
// tries the stronger ways of splitting the node (objective branching on a "BRANCH"
// row, list branching on the columns whose move costs most, the rounding conflict test
// with its "GLB" cut, set-row branching) before the split on the chosen column, then
// re-tightens the new children and, under branching rule 2, splits one child once more
// on a set row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/tree/branch_driver.h"

namespace {

int lit_col(int e) { return e >= 0 ? e : -1 - e; }

// The GLB cut of a literal set that cannot hold: sum x_j (j listed at its lower bound)
// - sum x_j (listed at its upper bound) >= 1 + sum lower - sum upper.  1 when added.
int add_glb_cut(BnbContext *ctx, int k, const std::vector<int> &lits) {
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> cols(static_cast<size_t>(k));
  std::vector<double> vals(static_cast<size_t>(k));
  double rhs = 1.0;
  for (int i = 0; i < k; ++i) {
    const int e = lits[i], j = lit_col(e), kk = ip.colToInt[j];
    cols[i] = j;
    vals[i] = e >= 0 ? 1.0 : -1.0;
    if (kk >= 0) rhs += e >= 0 ? ip.intLower[kk] : -static_cast<double>(ip.intUpper[kk]);
  }
  int counter = 0;
  return cut_add_cut(ctx, 1, -1, ctx->zero_tol, rhs, k, cols.data(), vals.data(), &counter, 0, nullptr, 0,
                     "GLB") == CUT_ADD_ADDED;
}

// Takes child out of the open set before it is split once more.
void leave_open_set(BnbContext *ctx, int child) {
  BnbNode *c = &ctx->node_pool.nodes[child];
  if (c->flags & NODE_SELECTED) {
    c->flags &= ~NODE_SELECTED;
    int *list = ctx->heldNodes1;
    int &count = ctx->heldCount1;
    for (int i = 0; i < count; ++i)
      if (list[i] == child) {
        for (int q = i; q + 1 < count; ++q) list[q] = list[q + 1];
        --count;
        break;
      }
  } else {
    (void)node_heap_remove(node_current_heap(ctx), child, &ctx->node_pool);
  }
  c->flags |= NODE_SETTLED;
  ctx->open_nodes -= 1;
}

// A child that re-tightening proved infeasible leaves the tree.
void drop_child(BnbContext *ctx, int parent, int child, bool first) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *p = &pool->nodes[parent];
  const bool linked = first ? ((p->flags & NODE_CHILD1) && p->child1 == child && (p->flags & NODE_CHILD2))
                            : ((p->flags & NODE_CHILD2) && p->child2 == child && (p->flags & NODE_CHILD1));
  if (!linked) return;
  if (first) {
    p->flags &= ~NODE_CHILD1;
    p->child1 = -1;
  } else {
    p->flags &= ~NODE_CHILD2;
    p->child2 = -1;
  }
  pool->nodes[child].parent = -1;
  (void)node_remove_open(child, ctx);
}

}  // namespace

int bnb_global_branch(BnbContext *ctx, const BranchCandidates &given, int node, double infeasSum, int count0,
                      int col, int floor, double frac, const SbChildResult *sb, int *resolve, int driverFlag) {
  // The candidate list, held apart from the shared work areas that the passes' solves,
  // moves and basis loads use as scratch.
  std::vector<int> candCols, candFloors;
  std::vector<double> candFracs;
  try {
    candCols.assign(given.columns, given.columns + given.count);
    candFloors.assign(given.floors, given.floors + given.count);
    candFracs.assign(given.fractions, given.fractions + given.count);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const BranchCandidates cand{given.count, candCols.data(), candFloors.data(), candFracs.data()};
  BnbNodePool *pool = &ctx->node_pool;
  KXmodel w = ctx->work_model;
  const BnbNode *nd0 = node_ptr(pool, node);
  if (!nd0) return 0;
  const int depth = nd0->depth;
  const bool isRoot = nd0->parent == -1;
  const double af = std::fabs(frac), d = af > 0.5 ? 1.0 - af : af;
  const int L = ctx->strong_branch_level;
  const bool full = !ctx->is_submip || ctx->submip_mode > 1;
  const bool plain = ctx->is_nonlinear || ctx->tree_count != 0;
  const double z = ctx->node_lp.objective;
  int replaced = 0;
  // 0. Gates.
  int nCuts = 0;
  pool_get_count(w, &nCuts, nullptr);
  int allow = 1;
  const int cap = bnb_basis_row_capacity(ctx);
  if (cap != -1 && nCuts + ctx->lpdata.nRows >= cap - 1) allow = driverFlag == 0 ? 1 : 0;
  const int L3 = full ? std::min(3 * L, 10) : (L != 0 ? 10 : 0);
  int K = ctx->lpdata.nObjClasses - (ctx->lpdata.objCount < ctx->lpdata.nCols ? 1 : 0);
  bool toSplit = false;
  // 1. Objective branching.
  if (!plain && allow && (depth <= std::min(L, 10) || (K >= 2 && K <= 10 && depth <= L3)) &&
      (full || ctx->incumbent_val < 1e30)) {
    ObjBranchSides sides;
    int err = 0;
    const int r = obj_branch_trial(ctx, col, frac, z, sb, isRoot, node, &sides, &err);
    if (err) return err;
    if (r == 2) {
      if (isRoot) {
        const int bits = CUT_FLAG_SKIP;
        pool_clear_flags(w, 1, &sides.row, &bits);
      } else {
        int nn = -1;
        if (branch_row_insert(ctx, node, sides.row, cand.count, &nn) != 0) return KXERR_NOT_ENOUGH_MEMORY;
        ctx->branch_row_nodes += 1;
      }
      replaced = 1;
      toSplit = true;
    } else if (r == 1) {
      int D = -1, U = -1;
      const int toHeap = ctx->heldCount1 < 2 ? 1 : 0;
      if (const int e = branch_row_children(ctx, node, sides.row, cand.count, toHeap, sides, &D, &U)) return e;
      ctx->branch_row_nodes += 2;
      branchx::basis_reset(ctx, node);
      if (sides.continue_up) node = U;
      else if (sides.continue_down) node = D;
      else return prop_work_grow(ctx);
      replaced = 1;
      toSplit = true;
    }
  }
  // 2. The columns whose move costs most.
  if (!toSplit && depth <= 10 && allow && !plain && (full || ctx->incumbent_val < 1e30) && isRoot) {
    int k = 0;
    double t = 0.0;
    std::vector<int> list;
    branch_redcost_select(ctx, &k, list, col, z, sb, isRoot ? 1 : 0, &t);
    if (k > 0) {
      int branched = 0, A = -1, B = -1;
      if (const int e = branch_list_children(ctx, node, frac, cand.count, col, k, list.data(), &branched,
                                             &replaced, t, 0, &A, &B))
        return e;
      if (branched) {
        branchx::basis_reset(ctx, node);
        if (!replaced) return 0;
        node = A;
        toSplit = true;
      }
    }
  }
  // 3. The rounding conflict test.
  if (!toSplit && allow && depth <= L && !plain && !ctx->is_submip && (d < 0.1 || (infeasSum - d <= 1.1 && isRoot))) {
    int k = 0, err = 0;
    double t = 0.0;
    std::vector<int> lits;
    const int r = node_glb_literal_test(ctx, &k, lits, col, z, cand, isRoot ? 1 : 0, &t, node, &err);
    if (err) return err;
    if (r == -1 && k > 0) {
      if (isRoot) {
        if (add_glb_cut(ctx, k, lits)) {
          int p = 0;
          pool_get_count(w, &p, nullptr);
          p -= 1;
          (void)pool_activate_cuts(w, 1, &p);
          *resolve = 1;
          return 0;
        }
        // A cut the pool refuses is not used.
      } else {
        int branched = 0, A = -1, B = -1, rep = 0;
        if (const int e = branch_list_children(ctx, node, frac, cand.count, col, k, lits.data(), &branched, &rep,
                                               t, 1, &A, &B))
          return e;
        if (branched) {
          branchx::basis_reset(ctx, node);
          replaced = 1;
          node = B;
          toSplit = true;
        }
      }
    }
    if (replaced) toSplit = true;
  }
  // 4. Set-row branching.
  if (!toSplit && depth <= std::max(L, 10) && !plain && full) {
    int err = 0;
    const int r = node_setrow_branch(ctx, col, frac, z, sb, infeasSum, isRoot ? 1 : 0, &node, &err);
    if (err) return err;
    if (r == 3) return 0;
  }
  // 5. The column split.
  const double b0 = pool->nodes[node].bound;
  int implied = 0;
  if (node_branch_int(ctx, node, count0, col, floor, frac, sb, &implied) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (replaced && prop_work_grow(ctx) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  branchx::basis_reset(ctx, node);
  const BnbNode *nd = &pool->nodes[node];
  if (!(nd->flags & NODE_CHILD1) || !(nd->flags & NODE_CHILD2) || replaced || implied) return 0;
  const int up = nd->child1, down = nd->child2;
  // 6. Child re-tightening.
  if (pool->nodes[up].bound > b0 || pool->nodes[down].bound > b0) {
    int r1 = 0, r2 = 0;
    if (sb && sb[1].valid && (sb[1].tightenings != 0 || pool->nodes[up].bound > b0)) {
      r1 = node_child_retighten(ctx, up, sb[1].tightenings);
      if (r1 == -1) drop_child(ctx, node, up, true);
      if (r1 == -2) return KXERR_NOT_ENOUGH_MEMORY;
      if (r1 < 0) return 0;
    }
    if (sb && sb[0].valid && (sb[0].tightenings != 0 || pool->nodes[down].bound > b0)) {
      r2 = node_child_retighten(ctx, down, sb[0].tightenings);
      if (r2 == -1) drop_child(ctx, node, down, false);
      if (r2 == -2) return KXERR_NOT_ENOUGH_MEMORY;
      if (r2 < 0) return 0;
    }
    if (r1 != 0 || r2 != 0) return 0;
  }
  // 7. Branching rule 2: one child split once more on a set row.
  if (ctx->branch_rule != 2) return 0;
  int side = 0, which = 0;
  const int row = node_setrow_split(ctx, col, cand, &side, &which);
  if (row < 0) return 0;
  const int child = which == 0 ? up : down;
  leave_open_set(ctx, child);
  if (branch_setrow_children(ctx, child, cand.count, col, row, nullptr, 0.0, 0.0, side) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  BnbNode *c = &pool->nodes[child];
  branchx::basis_ref_dec(ctx, c->basis_slot);
  c->basis_slot = -1;
  return 0;
}
