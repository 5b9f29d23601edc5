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
  int changed = 0;
  std::vector<int> cont, integer;
  // Columns of one exact pattern, split into continuous and integer members.
  const int r = mprb_for_pattern_groups(
      keys, [&](int j) -> const std::vector<MpreEntry> & { return cols.ents[j]; },
      [&](const std::vector<int> &group) {
        cont.clear();
        integer.clear();
        for (int j : group) (mpre_is_int(ctx, j) ? integer : cont).push_back(j);
        if (cont.size() >= 2) {
          const int c = mprb_dup_cont_group(ctx, counts, cont, cols);
          if (c < 0 || c >= 3) return c;  // -2 (unbounded) goes up as it is
          if (c > 0) changed = 1;
        }
        if (integer.size() >= 2) {
          int c = mprb_dup_int_set_dominance(ctx, counts, integer, cols);
          if (c < 0) return static_cast<int>(MPRE_INFEASIBLE);
          if (c >= 3) return c;
          if (c > 0) changed = 1;
          if (integer.size() >= 2) {
            c = mprb_dup_int_group(ctx, counts, integer, cols, run);
            if (c < 0 || c >= 3) return c;
            if (c > 0) changed = 1;
          }
        }
        return 0;
      });
  if (r) return r;
  return changed;
}

int mprb_dup_columns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int run) {
  return mprb_dup_columns_pass(ctx, counts, run);
}
