// The cheap cut services of tree nodes: re-activation of the pool cuts that the node
// point violates, and the quick pass of an ordinary node (violated pool cuts, the row
// separators of the root set-up's row lists, clique and WH cuts, then one re-solve).
// The scans read the node bounds only to test violation: stored cuts are never folded
// with them, so every pool row stays valid for the whole tree.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/add_cut_internal.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/mip_pending.h"
#include "mip/sep/clique.h"
#include "mip/sep/objcut.h"
#include "mip/sep/planloc.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

bool decomposed(const BnbContext *ctx) { return ctx->tree_count != 0 && ctx->cur_tree >= 0 && ctx->col_tree; }

// Keeps the selected cuts that belong to the current decomposition tree (root cuts and
// cuts outside every tree, and the cuts of the current tree; never a cut over two
// trees), compacted at the front of list; the count kept.
int filter_by_tree(BnbContext *ctx, int count, int *list) {
  if (!decomposed(ctx)) return count;
  KXmodel w = ctx->work_model;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const int k = list[i];
    int nnz = 0;
    const int *idx = nullptr;
    pool_peek_cut(w, k, nullptr, nullptr, nullptr, &nnz, &idx, nullptr, nullptr);
    const int t = bnb_row_tree(ctx, nnz, idx);
    if (t != -2 && (k < ctx->root_cut_count || t == -1 || t == ctx->cur_tree)) list[kept++] = k;
  }
  return kept;
}

// 1 when column j lies in another tree of a decomposed search.
bool other_tree(const BnbContext *ctx, int j) {
  return decomposed(ctx) && ctx->col_tree[j] != ctx->cur_tree + 1;
}

// Adds the two-entry cut a0 x_c0 + a1 x_c1 <= rhs ("DISAGG", class 5) when the count
// is below the budget; 1 when it was added.
int add_pair_cut(BnbContext *ctx, int c0, double a0, int c1, double a1, double rhs, int *nCuts, int budget) {
  if (*nCuts >= budget) return 0;
  int cols[2] = {c0, c1};
  double vals[2] = {a0, a1};
  if (cols[0] > cols[1]) {
    std::swap(cols[0], cols[1]);
    std::swap(vals[0], vals[1]);
  }
  pool_reserve_nnz(ctx->work_model, 2);
  return cut_add_cut(ctx, budget, 1, ctx->zero_tol, rhs, 2, cols, vals, nCuts, 0, nullptr, 0, "DISAGG") ==
                 CUT_ADD_ADDED
             ? 1
             : 0;
}

}  // namespace

int cut_activate_violated(BnbContext *ctx, const double *x, int *nActivatedErr, double *buffer, int maxCount,
                          double tol) {
  *nActivatedErr = 0;
  if (!ctx || !ctx->work_model || !x || maxCount <= 0) return 0;
  KXmodel w = ctx->work_model;
  std::vector<int> list(static_cast<size_t>(maxCount) + 1);
  (void)buffer;
  int count = 0;
  (void)pool_select_violated(w, x, w->padL, w->padU, list.data(), &count, maxCount, tol, -1, nullptr);
  if (count == 0) return 0;
  count = filter_by_tree(ctx, count, list.data());
  if (count == 0) return 0;
  *nActivatedErr = pool_activate_cuts(w, count, list.data());
  return 1;
}

int cut_node_row_separators(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget, int, int cutLevel) {
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const double *lb = cut_sep_lb(ctx), *ub = cut_sep_ub(ctx);
  if (!lb || !ub) return 0;
  const int n = lp.nCols;
  int batch = 0, any = 0;
  const double *x = ctx->node_lp.x;
  if ((cutLevel & CUT_MASK_PLANLOC) && lp.rowMatrixReady) {
    const CutRowLists &rl = ctx->cut_rows;
    std::vector<int> cols;
    std::vector<double> vals;
    for (int e = 0; e < rl.planlocCount; ++e) {
      const int r = rl.planlocRows[2 * e];
      if (rl.planlocRows[2 * e + 1] < 0 || r < 0 || r >= lp.nRows || r >= static_cast<int>(lp.rowMatrix.size()))
        continue;
      cols.clear();
      vals.clear();
      bool nonUnit = false;
      // The working model's right-hand side, which the root's reductions edit with the row.
      double rhs = w->padB[r];
      for (const BbEntry &en : lp.rowMatrix[r]) {
        const int j = en.index;
        if (j < 0 || j >= n || en.value == 0.0) continue;
        if (other_tree(ctx, j)) {
          cols.clear();
          nonUnit = false;
          break;
        }
        if (lb[j] == ub[j]) {
          rhs -= en.value * lb[j];
          continue;
        }
        cols.push_back(j);
        vals.push_back(en.value);
        if (std::fabs(en.value) != 1.0) nonUnit = true;
      }
      if (!nonUnit) continue;
      int counter = *nCuts + batch;
      const int before = counter;
      const int r1 = sep_planloc_cuts(ctx, cutBudget, static_cast<int>(cols.size()), cols.data(), vals.data(), x,
                                      &counter, CUT_PASS_VIOL, lp.rowSense[r], rhs);
      batch += counter - before;
      if (r1 == 1) any = 1;
      if (r1 < 0) break;
    }
  }
  if (cutLevel & CUT_MASK_IBOU) {
    int counter = *nCuts + batch;
    const int before = counter;
    SepCall call{};
    call.row = -1, call.direction = 1, call.x = x, call.count = &counter, call.limit = cutBudget;
    call.tol = CUT_PASS_VIOL, call.mask = cutLevel;
    if (sep_disagg_row_cuts(ctx, &call) == 1) any = 1;
    if (sep_onebin_cuts(ctx, &call) == 1) any = 1;
    if (ctx->cut_rows.disaggCount > 0) {
      call.tol = CUT_MIN_VIOL;
      (void)sep_disagg_cuts(ctx, &call);
      for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    }
    batch += counter - before;
  }
  *nCuts += batch;
  *nSecondary += batch;
  return any;
}

int cut_node_quick_pass(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget, int secondaryBudget, int,
                        int cutLevel, int *err, int *status, int) {
  *err = 0;
  if (!ctx || !ctx->work_model) return 0;
  const CutDepthScope depth(ctx);
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const double t = std::min(CUT_MIN_VIOL, std::max(1e-5, std::min(0.01, 1000.0 * ctx->feas_tol)));
  bool found = false;
  const int P = cut_pool_count(ctx);
  const double *x = ctx->node_lp.x;
  {
    std::vector<int> list(static_cast<size_t>(n + m) + 1);
    int count = 0;
    // Long cuts come back only above the round loop's violation: the scan's long-cut rule.
    (void)pool_select_violated(w, x, w->padL, w->padU, list.data(), &count, n + m, t, 100, nullptr);
    count = filter_by_tree(ctx, count, list.data());
    if (count > 0) {
      *err = pool_activate_cuts(w, count, list.data());
      found = true;
    }
  }
  const int L = cutadd::basis_row_capacity(ctx);
  const bool atCapacity = L != -1 && P + m >= L - 1;
  const int cutsBefore = *nCuts;
  if (!atCapacity) {
    // Variable-upper-bound cuts x_j <= u_j y from the root set-up's partner array, with
    // the tree-wide bound u_j so that the cut holds at every node.
    bool vubFound = false;
    const double *glb = cut_sep_lb(ctx), *gub = cut_sep_ub(ctx);
    if (ctx->cut_vub_partner && (cutLevel & CUT_MASK_IBOU) && glb && gub) {
      for (int j = 0; j < n; ++j) {
        if (w->padL[j] == w->padU[j] || w->padL[j] != 0.0 || glb[j] != 0.0) continue;
        const int k = std::abs(ctx->cut_vub_partner[j]);
        if (k <= 0 || k >= 2 * n || (ctx->lpdata.colFlags[j] & 0x1000u)) continue;
        const bool plain = k - 1 < n;
        const int p = plain ? k - 1 : k - 1 - n;
        const double y = plain ? x[p] : 1.0 - x[p];
        const double u = gub[j];
        if (!(u < 1e30) || !(x[j] > u * y + t)) continue;
        ctx->lpdata.colFlags[j] |= 0x1000u;
        const int r = plain ? add_pair_cut(ctx, j, 1.0, p, -u, 0.0, nCuts, cutBudget)
                            : add_pair_cut(ctx, j, 1.0, p, u, u, nCuts, cutBudget);
        if (r == 1) vubFound = true;
      }
    }
    if (vubFound) found = true;
    if (cut_node_row_separators(ctx, nCuts, nSecondary, cutBudget, secondaryBudget, cutLevel) == 1 || vubFound) {
      found = true;
      for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    } else {
      // Implication cuts coef x_A - x_B <= 0 from the root set-up's implication list.
      for (int e = 0; e < ctx->cut_n_impl && ctx->cut_impl_list; ++e) {
        if (*nCuts >= cutBudget) break;
        const BnbContext::CutImplication &im = ctx->cut_impl_list[e];
        if (im.colA < 0 || im.colA >= n || im.colB < 0 || im.colB >= n || im.colA == im.colB) continue;
        if (x[im.colA] * im.coef - CUT_MIN_VIOL > x[im.colB] &&
            add_pair_cut(ctx, im.colA, im.coef, im.colB, -1.0, 0.0, nCuts, cutBudget) == 1)
          found = true;
      }
      if (!found && (cutLevel & CUT_MASK_CLIQUE) &&
          sep_clique_cuts(ctx, nullptr, glb, gub, nCuts, cutBudget, CUT_PASS_VIOL, x, nullptr) != 0)
        found = true;
      if (!found && (cutLevel & CUT_MASK_WH)) {
        // The WH cuts are counted locally and added to the caller's counter.
        int whCuts = 0;
        SepCall call{};
        call.row = -1, call.direction = 1, call.x = x, call.count = &whCuts, call.limit = cutBudget - *nCuts;
        call.tol = CUT_MIN_VIOL, call.mask = cutLevel;
        if (sep_wh_row_cuts(ctx, &call) > 0 || whCuts > 0) found = true;
        *nCuts += whCuts;
      }
    }
  }
  if (*nCuts > cutsBefore) found = true;
  // Objective cuts when the pass added nothing.
  if ((cutLevel & CUT_MASK_OBJ) && *nCuts == cutsBefore && *err == 0) {
    int classes = 0;
    bool allInt = false;
    cut_objective_classes(ctx, &classes, &allInt);
    if ((ctx->obj_cut_ref == 0 && ctx->obj_step > 0.0) || classes == 2 || allInt) {
      int budget = cutBudget - *nCuts, total = 0, flag = 0, any = 0, lpStatus = 0;
      *err = sep_objective_cut_entry(ctx, &total, &budget, nullptr, &flag, &any, &lpStatus, cutLevel, 0);
      *nCuts += total;
      if (*nCuts > cutsBefore) found = true;
    }
  }
  if (!found) return 0;
  if (*err == 0) *err = prop_work_grow(ctx);
  if (*err) return 1;
  *status = cut_solve(ctx, 120);
  return 1;
}
