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
#include "mip/cuts/add_cut_internal.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/planloc.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// Keeps the selected cuts that belong to the current decomposition tree; the count kept.
int filter_by_tree(BnbContext *, int count, int *) {
  // Decomposed searches keep no per-column tree numbers yet: every cut belongs to the
  // one tree there is.
  return count;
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
      double rhs = lp.rhs.empty() ? w->padB[r] : lp.rhs[r];
      for (const BbEntry &en : lp.rowMatrix[r]) {
        const int j = en.index;
        if (j < 0 || j >= n || en.value == 0.0) continue;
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
    if (cut_node_row_separators(ctx, nCuts, nSecondary, cutBudget, secondaryBudget, cutLevel) == 1) {
      found = true;
      for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    } else {
      if (!found && (cutLevel & CUT_MASK_CLIQUE)) {
        SepCall call{};
        call.row = -1, call.direction = 1, call.x = x, call.count = nCuts, call.limit = cutBudget;
        call.tol = CUT_PASS_VIOL, call.mask = cutLevel;
        if (sep_clique_cuts(ctx, &call)) found = true;
      }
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
  if (!found) return 0;
  if (*err == 0) *err = prop_work_grow(ctx);
  if (*err) return 1;
  *status = cut_solve(ctx, 120);
  return 1;
}
