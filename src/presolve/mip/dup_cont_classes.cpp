// Continuous members of one pattern group of 'dcp': classes of parallel columns, the
// merge of members whose costs are in the ratio of their coefficients, and the fixing
// of members that another member of the class dominates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dup.h"

int mprb_cont_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                           const std::vector<double> &acoef) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  std::vector<MprbKeyRec> recs;
  // Merge pass in the order of the cost per unit of the first coefficient.
  recs.clear();
  for (size_t p = 0; p < cls.size(); ++p) {
    const int c = cls[p];
    recs.push_back({c, static_cast<int>(p), ctx->cost[c] * sigma / acoef[p]});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  for (size_t i = 0; i < recs.size(); ++i) {
    const int a = recs[i].col;
    if (ctx->colCount[a] < 0) continue;
    for (size_t m = i + 1; m < recs.size(); ++m) {
      const int k = recs[m].col;
      if (ctx->colCount[k] < 0) continue;
      const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
      const double d = (ctx->cost[a] - ctx->cost[k] * r) * sigma;
      if (std::fabs(d) > tol) continue;
      const int s = mprb_merge_into(ctx, counts, a, k, r);
      if (s != 1) return s;
      changed = 1;
      break;
    }
  }
  // Dominance: a member whose move towards a bound another member absorbs at no
  // worse cost goes to that bound.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int k = recs[i].col;
    if (ctx->colCount[k] < 0) continue;
    int loNeed, upNeed;
    double il, iu;
    mprb_col_implied_free(ctx, k, &loNeed, &upNeed, &il, &iu);
    const double ak = acoef[recs[i].pos];
    auto examine = [&](size_t from, size_t to) -> int {
      for (size_t m = from; m < to && ctx->colCount[k] >= 0; ++m) {
        const int j = recs[m].col;
        if (j == k || ctx->colCount[j] < 0) continue;
        const double r = ak / acoef[recs[m].pos];
        const double d = (ctx->cost[k] - ctx->cost[j] * r) * sigma;
        double v = 0.0;
        bool fix = false;
        if (r > 0 && d < 0 && !upNeed) v = ctx->lb[j], fix = true;
        else if (r > 0 && d > 0 && !loNeed) v = ctx->ub[j], fix = true;
        else if (r < 0 && d > 0 && !loNeed) v = ctx->lb[j], fix = true;
        else if (r < 0 && d < 0 && !upNeed) v = ctx->ub[j], fix = true;
        if (!fix) continue;
        const int s = mprb_fix_at_bound(ctx, counts, j, v);
        if (s != 1) return s;
        changed = 1;
      }
      return 1;
    };
    if ((!upNeed && ak < 0) || (!loNeed && ak > 0)) {
      const int s = examine(0, i >= 1 ? i - 1 : 0);
      if (s != 1) return s;
    }
    if ((!upNeed && ak > 0) || (!loNeed && ak < 0)) {
      const int s = examine(i + 1, recs.size());
      if (s != 1) return s;
    }
  }
  return changed;
}

int mprb_dup_cont_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                        const MprbColumns &cols) {
  const double tol = mpre_zero_tol(ctx);
  // Column singletons in large numbers are left to the singleton merge of their row.
  if (cols.ents[members[0]].size() == 1 && members.size() > 20) return 0;
  int changed = 0;
  std::vector<int> remaining(members), cls;
  while (!remaining.empty()) {
    const int j = remaining.front();
    remaining.erase(remaining.begin());
    if (ctx->colCount[j] < 0) continue;
    cls.assign(1, j);
    size_t unit = 1;
    for (size_t t = 0; t < remaining.size();) {
      const int k = remaining[t];
      double r;
      if (ctx->colCount[k] >= 0 && mprb_cols_parallel(cols.ents[j], cols.ents[k], tol, &r)) {
        remaining[t] = remaining.back();
        remaining.pop_back();
        cls.push_back(k);
        if (std::fabs(std::fabs(r) - 1.0) < tol) std::swap(cls[unit++], cls.back());
        continue;
      }
      ++t;
    }
    if (cls.size() < 2) continue;
    std::vector<double> acoef;
    for (int c : cls) acoef.push_back(cols.ents[c][0].value);
    const int s = mprb_cont_class_reduce(ctx, counts, cls, acoef);
    if (s < 0 || s >= 3) return s;
    if (s > 0) changed = 1;
    int live = 0;
    for (int c : cls) live += ctx->colCount[c] >= 0;
    if (live >= 2)
      for (int c : cls)
        if (ctx->colCount[c] >= 0) ctx->colInfo[c].word[0] |= 0x200u;
  }
  return changed;
}
