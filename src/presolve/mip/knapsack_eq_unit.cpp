// Equalities over integer items whose weights are near multiples p_i of one unit d,
// with c near K units.  Every w_i lies in [p_i c/(K+1), p_i c/(K-1)] (up to a slack), so
// an item of K units or more that stays below c leaves a remainder smaller than every
// weight and cannot be nonzero; and when no weight is below p_i c/K, a point of the row
// has exactly K units, and an item heavier than its units cannot be nonzero.
#include <algorithm>
#include <cmath>

#include "presolve/mip/knapsack.h"

namespace {

// Tolerant ceiling of v (values of 1e8 or more in magnitude unchanged).
double ceil_tol(double v, double e) {
  if (v >= 0 && v < 1e8) return std::trunc(v + 1.0 - e);
  if (v < 0 && v > -1e8) return -std::trunc(std::fabs(v - e));
  return v;
}

}  // namespace

int mpre_knapsack_equality_unit(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f,
                                const KnapTols &t) {
  const double c = f.c, zt0 = t.zt, tol5 = std::max(1e-5, t.ft), t7 = std::min(t.ft, 1e-7);
  const double zt = std::min(zt0, t.ft);
  const size_t n = f.items.size();
  if (n == 0 || !(c > 0)) return 0;
  double wmin = 1e300, wmax = 0.0;
  bool frac = false;
  for (const KnapItem &it : f.items) {
    wmin = std::min(wmin, it.w), wmax = std::max(wmax, it.w);
    if (it.w < 1.0 - zt0 || std::fabs(it.w - std::round(it.w)) > (it.w + 1.0) * zt0) frac = true;
  }
  if (wmin < 1e-5 || c / wmin > 1e8 || wmin == 1.0) return 0;
  const double K = ceil_tol(c / wmin, std::min(0.001, std::max(1.0, wmax / wmin) * tol5));
  if (!(K >= 1)) return 0;
  const double r = std::max(c, wmax) / wmin;
  double delta;
  if (!frac)
    delta = r > 1e6 ? std::min(0.01, std::max(r, 1.0) * tol5 / 10) : std::min(0.001, std::max(r, 1.0) * tol5 / 100);
  else
    delta = std::min(0.001, std::max(1.0, r) * tol5);
  const double delta2 = std::max(0.002, 2 * delta);
  const double d1 = c / (K + 1 - delta2);
  if (wmin < d1) return 0;
  const double d2 = c / (K - 1 + delta2);
  // The unit interval must leave a margin well above the row's own tolerance.
  if (!(d1 * delta2 > 100.0 * t.ft)) return 0;
  const double x = c / d2, y = -c / d1;
  const double xr = ceil_tol(x, std::min(0.001, std::max(1.0, wmax / d2) * tol5));
  const double yr = ceil_tol(y, std::min(0.001, std::max(1.0, wmax / d1) * tol5));
  auto inside = [delta](double v) { return v > delta && v < 1 - delta; };
  if (xr != -yr || !inside(xr - x) || !inside(yr - y)) return 0;
  std::vector<double> p(n);
  double rho = 1e300;
  for (size_t i = 0; i < n; ++i) {
    const double a = f.items[i].w / d2;
    p[i] = std::trunc(a) + (a > std::trunc(a) + zt ? 1.0 : 0.0);
    const double q = std::trunc(f.items[i].w / d1 + zt);
    // An item of no units could add up over a wide range: no such item here.
    if (std::fabs(p[i] - q) > zt || p[i] < 1) return 0;
    rho = std::min(rho, f.items[i].w / p[i]);
  }
  std::vector<size_t> fix;
  if (rho < c / K) {
    double P = 0.0;
    for (size_t i = 0; i < n; ++i)
      if (p[i] < K - t7) P += p[i] * f.items[i].range;
    for (size_t i = 0; i < n; ++i)
      if (p[i] >= K && f.items[i].w < c - (c + 1) * tol5) fix.push_back(i);
    // The smaller items cannot reach K units together: none of them takes part.
    if (P < K - tol5 * (K + 1))
      for (size_t i = 0; i < n; ++i)
        if (p[i] != 0 && p[i] < K) fix.push_back(i);
  } else {
    for (size_t i = 0; i < n; ++i)
      if (f.items[i].w - p[i] * c / K > tol5) fix.push_back(i);
    if (fix.size() == n) return -1;
  }
  for (size_t i : fix)
    if (!knap_fix_item(ctx, counts, f.items[i])) return MPRE_NO_MEMORY;
  return fix.empty() ? 0 : 1;
}
