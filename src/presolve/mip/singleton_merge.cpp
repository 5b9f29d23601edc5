// Column singletons of one row: two singletons whose costs are in the ratio of their
// coefficients merge into one column (record 8), and a singleton that another
// singleton of the row dominates goes to its bound.  Singletons of one row are
// parallel by construction, so the class steps of the duplicate-column pass serve.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dup.h"

namespace {

bool single_live_entry(const MipPresolveCtx *ctx, int j, MpreEntry *e) {
  if (ctx->colCount[j] != 1) return false;
  for (const MpreEntry &x : ctx->lp->colMatrix[j])
    if (x.value != 0.0 && !mpre_row_removed(ctx, x.index)) {
      *e = x;
      return true;
    }
  return false;
}

int kernel(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, const int *cols, bool integer) {
  std::vector<int> cls;
  std::vector<double> acoef;
  int row = -1;
  for (int t = 0; t < n; ++t) {
    MpreEntry e{};
    if (!single_live_entry(ctx, cols[t], &e)) continue;
    if (row < 0) row = e.index;
    if (e.index != row) continue;
    cls.push_back(cols[t]);
    acoef.push_back(e.value);
  }
  if (cls.size() < 2) return 0;
  return integer ? mprb_int_class_reduce(ctx, counts, cls, acoef) : mprb_cont_class_reduce(ctx, counts, cls, acoef);
}

}  // namespace

int mprb_merge_int_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols) {
  return kernel(ctx, counts, n, cols, true);
}

int mprb_merge_cont_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                               MprbKeyRec *, int workSize) {
  if (n < 2 || workSize < 2 * n) return 0;
  return kernel(ctx, counts, n, cols, false);
}

int mprb_singleton_row_dual_fix(MipPresolveCtx *, MipPresolveCounts *, int, MprbKeyRec *) { return 0; }

int mprb_merge_singleton_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                              MprbKeyRec *work, int workSize) {
  // Live singletons that are not nonlinear, integer columns first.
  int kept = 0;
  for (int t = 0; t < n; ++t) {
    const int j = cols[t];
    MpreEntry e{};
    if (j < 0 || j >= ctx->n || !mpre_col_reducible(ctx, j) || !single_live_entry(ctx, j, &e)) continue;
    cols[kept++] = j;
  }
  const int nInt = static_cast<int>(
      std::stable_partition(cols, cols + kept, [ctx](int j) { return mpre_is_int(ctx, j); }) - cols);
  int result = 0;
  if (nInt >= 2) {
    const int r = mprb_merge_int_singletons(ctx, counts, nInt, cols);
    if (r < 0 || r > 2) return r;
    result = r;
  }
  if (kept - nInt >= 2) {
    const int r = mprb_merge_cont_singletons(ctx, counts, kept - nInt, cols + nInt, work, workSize);
    if (r < 0 || r > 2) return r;
    result = std::max(result, r);
  }
  return result;
}
