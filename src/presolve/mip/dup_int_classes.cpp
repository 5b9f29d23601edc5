// Integer members of one pattern group of 'dcp'.  Integer columns merge only in ratio
// +-1 (the merged bounds are integral), so this half leans on dominance: parallel
// binaries of a common set row keep the cheaper one, and a member whose move another
// member absorbs at no worse cost goes to its bound.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/dup.h"

namespace {

bool binary_bounds(const MipPresolveCtx *ctx, int j) { return ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0; }

// The first live set row (class 3 or 15) of the pattern and its orientation (+1, -1).
int set_row_of(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &e, int *orient) {
  for (const MpreEntry &x : e) {
    if (mpre_row_removed(ctx, x.index)) continue;
    const int c = ctx->lp->rowClass[x.index];
    if (c == 3 || c == 15) {
      *orient = c == 3 ? 1 : -1;
      return x.index;
    }
  }
  return -1;
}

double coef_in(const std::vector<MpreEntry> &e, int row) {
  for (const MpreEntry &x : e)
    if (x.index == row) return x.value;
  return 0.0;
}

}  // namespace

int mprb_dup_int_set_dominance(MipPresolveCtx *, MipPresolveCounts *, std::vector<int> &,
                               const MprbColumns &) {
  // The swap argument of parallel binaries in a common set row is made pair by pair in
  // the kernel below; members that only share covering rows are left as they are.
  return 0;
}

int mprb_int_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                          const std::vector<double> &acoef) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  std::vector<MprbKeyRec> recs;
  recs.clear();
  for (size_t p = 0; p < cls.size(); ++p) {
    const int c = cls[p];
    recs.push_back({c, static_cast<int>(p), ctx->cost[c] * sigma / acoef[p]});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  // Merges in ratio +-1 at equal cost per unit.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int p = recs[i].col;
    if (ctx->colCount[p] < 0) continue;
    int alike = 0;
    if (binary_bounds(ctx, p)) {
      for (size_t m = i + 1; m < recs.size() && alike <= 10; ++m) {
        const int q = recs[m].col;
        if (ctx->colCount[q] < 0) continue;
        const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
        const double d = (ctx->cost[p] - ctx->cost[q] * r) * sigma;
        if (std::fabs(d) > tol) break;
        if (std::fabs(std::fabs(r) - 1.0) < tol) ++alike;
      }
    }
    for (size_t m = i + 1; m < recs.size(); ++m) {
      const int q = recs[m].col;
      if (ctx->colCount[q] < 0) continue;
      const double r = acoef[recs[i].pos] / acoef[recs[m].pos];
      const double d = (ctx->cost[p] - ctx->cost[q] * r) * sigma;
      if (std::fabs(d) > tol) break;
      const bool units = ctx->ub[p] - ctx->lb[p] == 1.0 && ctx->ub[q] - ctx->lb[q] == 1.0;
      if (std::fabs(std::fabs(r) - 1.0) >= tol || (units && alike <= 10)) continue;
      const int s = mprb_merge_into(ctx, counts, p, q, r > 0 ? 1.0 : -1.0);
      if (s != 1) return s;
      changed = 1;
      break;
    }
  }
  // Dominance in ratio +-1: the move stays integral.
  for (size_t i = 0; i < recs.size(); ++i) {
    const int k = recs[i].col;
    if (ctx->colCount[k] < 0) continue;
    int loNeed, upNeed;
    double il, iu;
    mprb_col_implied_free(ctx, k, &loNeed, &upNeed, &il, &iu);
    const double ak = acoef[recs[i].pos];
    auto examine = [&](size_t from, size_t to) -> int {
      for (size_t m = from; m < to && ctx->colCount[k] >= 0; ++m) {
        const int j2 = recs[m].col;
        if (j2 == k || ctx->colCount[j2] < 0) continue;
        const double r = ak / acoef[recs[m].pos];
        if (std::fabs(std::fabs(r) - 1.0) > 10.0 * tol) continue;
        const double d = (ctx->cost[k] - ctx->cost[j2] * r) * sigma;
        double v = 0.0;
        bool fix = false;
        if (r > 0 && d < -tol && !upNeed) v = ctx->lb[j2], fix = true;
        else if (r > 0 && d > tol && !loNeed) v = ctx->ub[j2], fix = true;
        else if (r < 0 && d > tol && !loNeed) v = ctx->lb[j2], fix = true;
        else if (r < 0 && d < -tol && !upNeed) v = ctx->ub[j2], fix = true;
        if (!fix) continue;
        const int s = mprb_fix_at_bound(ctx, counts, j2, v);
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

int mprb_dup_int_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                       const MprbColumns &cols, int) {
  const double tol = mpre_zero_tol(ctx);
  const double sigma = ctx->lp->objSign;
  int changed = 0;
  std::vector<int> remaining(members), cls;
  while (!remaining.empty()) {
    const int j = remaining.front();
    remaining.erase(remaining.begin());
    if (ctx->colCount[j] < 0) continue;
    cls.assign(1, j);
    for (size_t t = 0; t < remaining.size() && ctx->colCount[j] >= 0;) {
      const int k = remaining[t];
      double r;
      if (ctx->colCount[k] < 0 || !mprb_cols_parallel(cols.ents[j], cols.ents[k], tol, &r)) {
        ++t;
        continue;
      }
      int orient = 0;
      const int sr = std::fabs(r - 1.0) < tol && binary_bounds(ctx, j) && binary_bounds(ctx, k)
                         ? set_row_of(ctx, cols.ents[j], &orient)
                         : -1;
      if (sr >= 0) {
        // At most one literal of the pair is true in the set row, and the two columns
        // are interchangeable elsewhere: the dearer literal is never needed.
        const double o = orient * coef_in(cols.ents[j], sr) > 0 ? 1.0 : -1.0;
        const double cj = sigma * ctx->cost[j] * o, ck = sigma * ctx->cost[k] * o;
        const int fixed = cj <= ck ? k : j;
        const int s = mprb_fix_at_bound(ctx, counts, fixed, o < 0 ? 1.0 : 0.0);
        if (s != 1) return s;
        changed = 1;
        remaining[t] = remaining.back();
        remaining.pop_back();
        if (fixed == j) {
          remaining.push_back(k);
          break;
        }
        continue;
      }
      remaining[t] = remaining.back();
      remaining.pop_back();
      cls.push_back(k);
    }
    if (ctx->colCount[j] < 0) {
      for (size_t p = 1; p < cls.size(); ++p) remaining.push_back(cls[p]);
      continue;
    }
    if (cls.size() < 2) continue;
    if (cols.ents[j].size() >= 2) {
      // The members in ratio +-1 to the seed share the bounds the rows put on their sum.
      std::vector<int> prefix(1, j);
      for (size_t p = 1; p < cls.size(); ++p)
        if (std::fabs(std::fabs(cols.ents[cls[p]][0].value / cols.ents[j][0].value) - 1.0) < tol)
          prefix.push_back(cls[p]);
      const int u = mprb_dup_unit_class_bounds(ctx, counts, static_cast<int>(prefix.size()), prefix, cols.ents[j]);
      if (u == MPRE_NO_MEMORY) return u;
      if (u > 0) {
        changed = 1;
        cls.erase(std::remove_if(cls.begin(), cls.end(), [&](int c) { return ctx->colCount[c] < 0; }), cls.end());
        if (cls.size() < 2) continue;
      }
    }
    std::vector<double> acoef;
    for (int c : cls) acoef.push_back(cols.ents[c][0].value);
    const int s = mprb_int_class_reduce(ctx, counts, cls, acoef);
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
