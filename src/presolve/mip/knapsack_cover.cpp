// Covering rows of the knapsack row analysis: rows that only their large items can
// meet, rows that always hold, set-covering and two-level forms, and clipping of
// weights beyond the capacity.
#include <algorithm>
#include <cmath>

#include "presolve/mip/knapsack.h"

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
    if (it.w < c) {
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
    for (size_t q = 0; q < n; ++q) w2[q] = f.items[q].w < c ? 0.0 : f.items[q].w;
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
  if (!changed) return 0;
  knap_rewrite(ctx, counts, f, w2, c, 1.0);
  return 1;
}
