// Covering rows of the knapsack row analysis: rows that only their large items can
// meet, rows that always hold, set-covering and two-level forms, and clipping of
// weights beyond the capacity.
#include <algorithm>
#include <cmath>

#include "presolve/mip/knapsack.h"

namespace {

// An item below the capacity by no more than rounding meets the row alone: such an item
// counts as big.  Weights and capacity come out of sums of the row's coefficients times
// bounds, so an item equal to the capacity may land an ulp below it; taken as small it
// made the patterns ask for a partner and cut off the points where it stands alone.
bool below_capacity(double w, double c, const KnapTols &t) {
  return w < c - std::min(1e-8, t.ft) * std::max(1.0, std::fabs(c));
}

// Covering rows over binaries whose small items (below the capacity) are needed in a
// pattern: all of the largest ones, both ends of a pair with the largest, any two
// beyond an index (with or without the smallest beside one), or every one of them.  1 when the row was rewritten.
int sorted_patterns(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t,
                    double S) {
  const double c = f.c, tolF = t.tolB, cShort = c - (std::fabs(c) + 1.0) * tolF;
  std::vector<size_t> small;
  for (size_t q = 0; q < f.items.size(); ++q)
    if (below_capacity(f.items[q].w, c, t)) small.push_back(q);
  const size_t m = small.size();
  if (m < 2 || m >= 200 || (m >= 10 && ctx->knapsackCount != 0)) return 0;
  std::stable_sort(small.begin(), small.end(), [&](size_t a, size_t b) {
    const double wa = f.items[a].w, wb = f.items[b].w;
    if (std::fabs(wa - wb) > 1e-10) return wa < wb;
    return ctx->colCount[f.items[a].col] < ctx->colCount[f.items[b].col];
  });
  std::vector<double> w(m);
  for (size_t k = 0; k < m; ++k) w[k] = f.items[small[k]].w;
  // A row that the run before has left near its smallest form is not sorted again.
  if (ctx->knapsackCount != 0 && cShort <= S - w[m - 1] &&
      (w[0] + (m > 1 ? w[1] : 0.0) >= c || 2 * (m > 1 ? w[1] : 0.0) < c))
    return 0;
  const double sum = S;
  auto short_of = [cShort](double v) { return v < cShort; };
  std::vector<double> w2(f.items.size());
  // big: weight of the items at or above the capacity; level(k) of small item k.
  auto apply = [&](double big, const std::vector<double> &level, double cNew) {
    for (size_t q = 0; q < f.items.size(); ++q) w2[q] = big;
    for (size_t k = 0; k < m; ++k) w2[small[k]] = level[k];
    knap_rewrite(ctx, counts, f, w2, cNew, 1.0);
    return 1;
  };
  std::vector<double> level(m, 0.0);
  // Cardinality cover: every cover holds all of the items p .. m-1.
  {
    size_t p = m;
    double tail = 0.0;
    while (p > 0 && tail < c) tail += w[--p];
    if (tail >= c && p >= 1 && short_of(sum - w[p])) {
      for (size_t k = p; k < m; ++k) level[k] = 1.0;
      return apply(static_cast<double>(m - p), level, static_cast<double>(m - p));
    }
  }
  // Largest-pair cover: every cover holds item i and the largest.
  if (m >= 3) {
    size_t i = 0;
    while (i < m - 1 && w[i] + w[m - 1] < c) ++i;
    if (i < m - 1 && !(i == 0 && w[0] == 1.0) && short_of(sum - w[i]) && short_of(sum - w[m - 1])) {
      std::fill(level.begin(), level.end(), 0.0);
      for (size_t k = i; k + 1 < m; ++k) level[k] = 1.0;
      level[m - 1] = static_cast<double>(m - i - 1);
      return apply(static_cast<double>(m - i), level, static_cast<double>(m - i));
    }
  }
  // Pair cover: any two of the items i .. m-1 cover, one of them with all smaller
  // ones does not.
  bool every = m <= 2;
  {
    size_t i = 0;
    while (i + 1 < m && w[i] + w[i + 1] < c) ++i;
    double below = 0.0;
    for (size_t k = 0; k < i; ++k) below += w[k];
    if (i + 1 < m && short_of(below + w[m - 1])) {
      if (i == 0) {
        every = true;
      } else {
        std::fill(level.begin(), level.end(), 0.0);
        for (size_t k = i; k < m; ++k) level[k] = 1.0;
        return apply(2.0, level, 2.0);
      }
    } else if (i == 1 && i + 1 < m) {
      // Four-level cover: any two beyond the smallest cover, and the smallest covers
      // with those that reach the capacity beside it.
      if (w[0] == 1.0) return 0;
      std::fill(level.begin(), level.end(), 3.0);
      level[0] = 1.0;
      for (size_t k = 1; k < m && short_of(w[k] + w[0]); ++k) level[k] = 2.0;
      return apply(4.0, level, 4.0);
    } else {
      every = true;
    }
  }
  // Every small item needed.
  if (every && w[0] != 1.0 && short_of(sum - w[0])) {
    std::fill(level.begin(), level.end(), 1.0);
    return apply(static_cast<double>(m), level, static_cast<double>(m));
  }
  return 0;
}

}  // namespace

int mpre_knapsack_cover_patterns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s) {
  KnapForm f;
  if (!knap_build(ctx, row, s, &f) || f.kind != KNAP_COVERING) return 0;
  if (f.items.empty() || f.c <= 0) return 0;
  const KnapTols t = knap_tols(ctx);
  const double c = f.c, tolF = t.tolB;
  const size_t n = f.items.size();
  double S = 0.0;
  bool anySmall = false, anyBig = false, allInt = true, allBin = true;
  for (const KnapItem &it : f.items) {
    if (!it.isInt) allInt = false;
    if (!(it.isInt && ctx->lb[it.col] == 0.0 && ctx->ub[it.col] == 1.0)) allBin = false;
    if (below_capacity(it.w, c, t)) {
      if (it.range >= 1e30) return 0;
      anySmall = true;
      S += it.w * it.range;
    } else {
      if (!it.isInt) return 0;
      anyBig = true;
    }
  }
  std::vector<double> w2(n);
  // Only the large items can meet the row.
  if (anySmall && S <= c - (std::fabs(c) + 1.0) * tolF) {
    if (std::fabs(c) >= 1e8 || !anyBig) return 0;
    for (size_t q = 0; q < n; ++q) w2[q] = below_capacity(f.items[q].w, c, t) ? 0.0 : f.items[q].w;
    knap_rewrite(ctx, counts, f, w2, c, 1.0);
    return 1;
  }
  if (!allInt) return 0;
  double wmin = 1e300, wmax = 0.0;
  for (const KnapItem &it : f.items) wmin = std::min(wmin, it.w), wmax = std::max(wmax, it.w);
  const double small = std::min(1e-8, t.ft);
  double second = 1e300;
  int atMin = 0;
  for (const KnapItem &it : f.items) {
    const double tol = std::max(t.zt, std::min(std::fabs(it.w), 1.0) * small);
    if (std::fabs(it.w - wmin) <= tol) ++atMin;
    else second = std::min(second, it.w);
  }
  if (c < std::min(wmin, 1.0) * tolF) {
    pre_remove_row(ctx, row, counts);
    return 1;
  }
  // Every weight at the smallest, and that one small: the row scaled up.
  if (atMin == static_cast<int>(n) && wmin >= 1e-4 && wmin < 0.01) {
    for (size_t q = 0; q < n; ++q) w2[q] = f.items[q].w;
    knap_rewrite(ctx, counts, f, w2, c, wmin);
    return 1;
  }
  // Set-covering form.
  if (allBin && atMin == static_cast<int>(n) && std::fabs(wmin - c) <= small && wmin != 1.0) {
    std::fill(w2.begin(), w2.end(), 1.0);
    knap_rewrite(ctx, counts, f, w2, 1.0, 1.0);
    return 1;
  }
  // Two-level form: one item below the capacity never meets it, any two do (two at
  // the smallest weight too).
  if (c <= 1e5 && wmin < c - tolF &&
      ((wmin + second >= c && second < c - tolF && (atMin == 1 || 2 * wmin >= c)) || (atMin >= 2 && c <= 2 * wmin)) && !(wmin == 1.0 && c == 2.0) &&
      (allBin || c <= 2 * wmin)) {
    int below = 0;
    bool ok = true;
    for (const KnapItem &it : f.items)
      if (it.w < c - tolF) {
        ++below;
        if (!(it.w < 0.9999 * c)) ok = false;
      }
    if (ok && below >= 2) {
      for (size_t q = 0; q < n; ++q) w2[q] = f.items[q].w < c - tolF ? 1.0 : 2.0;
      knap_rewrite(ctx, counts, f, w2, 2.0, 1.0);
      return 1;
    }
  }
  // Weights beyond the capacity clipped to it.
  bool changed = false;
  for (size_t q = 0; q < n; ++q) {
    const double w = f.items[q].w;
    w2[q] = w;
    if (wmin + w > (tolF + 1.0) * c + 1.0 && w > c) w2[q] = c;
    if (std::fabs(w2[q] - w) > (std::fabs(w) + 1.0) * 1e-5) changed = true;
  }
  if (changed) {
    knap_rewrite(ctx, counts, f, w2, c, 1.0);
    return 1;
  }
  if (!allBin || f.kind != KNAP_COVERING || !(S > c + tolF) || !(c > 0.001)) return 0;
  return sorted_patterns(ctx, counts, f, t, S);
}
