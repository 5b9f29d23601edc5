// The duplicate-column pass 'dcp': columns with the same row pattern are grouped, each
// group is split into its continuous and its integer members, and each half goes to
// its kernel, which merges, fixes and bounds the parallel columns among them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "presolve/mip/dup.h"

bool mprb_cols_parallel(const std::vector<MpreEntry> &aj, const std::vector<MpreEntry> &ak, double tol,
                        double *r) {
  if (aj.empty() || aj.size() != ak.size() || aj[0].value == 0.0 || ak[0].value == 0.0) return false;
  const double q = aj[0].value / ak[0].value, qi = ak[0].value / aj[0].value;
  for (size_t t = 1; t < aj.size(); ++t) {
    if (aj[t].index != ak[t].index) return false;
    if (std::fabs(aj[t].value - q * ak[t].value) > 10.0 * tol) return false;
    if (std::fabs(aj[t].value * qi - ak[t].value) > 10.0 * tol) return false;
  }
  *r = q;
  return true;
}

int mprb_dup_columns_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int run) {
  const int n = ctx->n;
  if (n <= 0) return 0;
  // Crossed bounds (an earlier rescaling can leave them) make the model infeasible;
  // the class steps below would read them as a fixing.
  const double ft = mpre_feas_tol(ctx);
  for (int j = 0; j < n; ++j)
    if (ctx->colCount[j] >= 0 && ctx->lb[j] > ctx->ub[j] + ft) return MPRE_INFEASIBLE;
  MprbColumns cols;
  cols.ents.resize(static_cast<size_t>(n));
  std::vector<std::pair<std::uint64_t, int>> keys;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] <= 0 || !mpre_col_reducible(ctx, j)) continue;
    auto &e = cols.ents[j];
    for (const MpreEntry &x : ctx->lp->colMatrix[j])
      if (x.value != 0.0 && !mpre_row_removed(ctx, x.index)) e.push_back(x);
    if (e.empty()) continue;
    std::sort(e.begin(), e.end(), [](const MpreEntry &a, const MpreEntry &b) { return a.index < b.index; });
    keys.push_back({mprb_pattern_hash(e), j});
  }
  std::sort(keys.begin(), keys.end());
  int changed = 0;
  std::vector<int> cont, integer;
  std::vector<char> used(keys.size(), 0);
  for (size_t a = 0; a < keys.size();) {
    size_t b = a;
    while (b < keys.size() && keys[b].first == keys[a].first) ++b;
    // Columns of one hash value, split by their exact pattern (heads in index order).
    for (size_t h = a; h < b; ++h) {
      if (used[h]) continue;
      const int head = keys[h].second;
      cont.clear();
      integer.clear();
      for (size_t t = h; t < b; ++t) {
        if (used[t] || !mprb_same_pattern(cols.ents[head], cols.ents[keys[t].second])) continue;
        used[t] = 1;
        const int j = keys[t].second;
        (mpre_is_int(ctx, j) ? integer : cont).push_back(j);
      }
      if (cont.size() >= 2) {
        const int r = mprb_dup_cont_group(ctx, counts, cont, cols);
        if (r < 0 || r >= 3) return r;  // -2 (unbounded) goes up as it is
        if (r > 0) changed = 1;
      }
      if (integer.size() >= 2) {
        int r = mprb_dup_int_set_dominance(ctx, counts, integer, cols);
        if (r < 0) return MPRE_INFEASIBLE;
        if (r >= 3) return r;
        if (r > 0) changed = 1;
        if (integer.size() >= 2) {
          r = mprb_dup_int_group(ctx, counts, integer, cols, run);
          if (r < 0 || r >= 3) return r;
          if (r > 0) changed = 1;
        }
      }
    }
    a = b;
  }
  return changed;
}

int mprb_dup_columns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int run) {
  return mprb_dup_columns_pass(ctx, counts, run);
}
