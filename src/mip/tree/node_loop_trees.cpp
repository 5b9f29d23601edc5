// The node loop's steps of decomposition mode, where every independent block of the
// model is searched as a tree of its own: the bounds and root basis kept from the
// start of the loop, the tree switch at the head of an iteration and when the current
// tree has nothing left, and the root basis loaded when the search enters a tree's
// root.
#include <algorithm>
#include <new>

#include "mip/bnb.h"
#include "mip/tree/node_loop_state.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace bnb_loop {

int current_root(const BnbContext *ctx) {
  if (tree_mode(ctx) && ctx->tree_roots && ctx->cur_tree >= 0 && ctx->cur_tree < ctx->tree_count)
    return ctx->tree_roots[ctx->cur_tree];
  return ctx->root_node;
}

bool current_tree_empty(BnbContext *ctx) {
  if (ctx->heldCount1 != 0 || ctx->heldCount2 != 0) return false;
  if (!ctx->tree_heaps || ctx->cur_tree < 0 || ctx->cur_tree >= ctx->tree_count) return true;
  return node_heap_is_empty(&ctx->tree_heaps[ctx->cur_tree]);
}

int trees_start(Loop &L) {
  BnbContext *ctx = L.ctx;
  KXmodel w = L.w;
  const int n = w->nVars;
  TreeArrays &T = L.trees;
  try {
    T.bounds.assign(4 * static_cast<size_t>(n) + 1, 0.0);
    std::copy(w->padL, w->padL + n, T.bounds.begin());
    std::copy(w->padU, w->padU + n, T.bounds.begin() + n);
    std::copy(w->padL, w->padL + n, T.bounds.begin() + 2 * n);
    std::copy(w->padU, w->padU + n, T.bounds.begin() + 3 * n);
    const BbLpData &lp = ctx->lpdata;
    T.setupBounds.clear();
    if (lp.lower.size() >= static_cast<size_t>(n) && lp.upper.size() >= static_cast<size_t>(n)) {
      T.setupBounds.assign(lp.lower.begin(), lp.lower.begin() + n);
      T.setupBounds.insert(T.setupBounds.end(), lp.upper.begin(), lp.upper.begin() + n);
    }
    T.basisRows = -1;
    if (!ctx->no_basis_store) {
      const int rows = mdl_lp_row_count(w);
      T.basis.assign(static_cast<size_t>(n) + rows + 1, 0);
      if (KXgetBasis(w, T.basis.data(), T.basis.data() + n) == 0) T.basisRows = rows;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  T.branchMark = ctx->branch_count;
  return 0;
}

int trees_switch(Loop &L) {
  BnbContext *ctx = L.ctx;
  const size_t n = static_cast<size_t>(L.w->nVars);
  double *b = L.trees.bounds.data();
  if (L.trees.bounds.size() < 4 * n) return 0;
  const int goOn = bnb_switch_tree(ctx, b, b + n, b + 2 * n, b + 3 * n, &L.trees.branchMark);
  // The root of the search is the current tree's root from here on.
  if (goOn && ctx->tree_roots && ctx->cur_tree >= 0 && ctx->cur_tree < ctx->tree_count)
    ctx->root_node = ctx->tree_roots[ctx->cur_tree];
  return goOn;
}

void trees_finish(Loop &L) {
  TreeArrays &T = L.trees;
  BbLpData &lp = L.ctx->lpdata;
  const size_t n = T.setupBounds.size() / 2;
  if (n == 0 || lp.lower.size() < n || lp.upper.size() < n) return;
  std::copy(T.setupBounds.begin(), T.setupBounds.begin() + static_cast<std::ptrdiff_t>(n), lp.lower.begin());
  std::copy(T.setupBounds.begin() + static_cast<std::ptrdiff_t>(n), T.setupBounds.end(), lp.upper.begin());
  T.setupBounds.clear();
}

int trees_root_basis(Loop &L) {
  BnbContext *ctx = L.ctx;
  TreeArrays &T = L.trees;
  if (ctx->no_basis_store || T.basisRows < 0) return 0;
  KXmodel w = L.w;
  const int n = w->nVars, rows = mdl_lp_row_count(w);
  std::vector<int> rowStatus;
  try {
    rowStatus.assign(static_cast<size_t>(rows) + 1, 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  // Rows that existed at the start keep their status; rows added since are basic.
  for (int i = 0; i < rows; ++i) rowStatus[static_cast<size_t>(i)] = i < T.basisRows ? T.basis[static_cast<size_t>(n) + i] : i;
  if (KXloadBasis(w, T.basis.data(), rowStatus.data()) != 0) return 0;
  ctx->lp_solution_valid = 1;
  return 1;
}

double tree_relaxation_objective(const BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (!w->pSolution || !w->pSolution->padX) return -1e30;
  return ctx->lpdata.objSign * bnb_block_objective_current(ctx, w->pSolution->padX);
}

}  // namespace bnb_loop
