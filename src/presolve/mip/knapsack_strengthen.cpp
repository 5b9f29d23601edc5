// Packing rows and equalities of the knapsack row analysis: the pairs of binaries that
// overfill the row become conflict edges; equalities fix the items that cannot take
// part and bound those that cannot fill them alone; the weights of a packing row over integer columns are clipped where no
// other item fits beside them, divided by their common divisor with the capacity
// rounded down, or lifted and raised item by item.
#include <algorithm>
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "mip/sep/knap_gcd.h"
#include "presolve/mip/knapsack.h"

namespace {

bool binary01(const MipPresolveCtx *ctx, const KnapItem &it) {
  return it.isInt && ctx->lb[it.col] == 0.0 && ctx->ub[it.col] == 1.0;
}

// Pairs of binaries that cannot both be at 1 (their z both 1): edges between literals.
void add_conflicts(MipPresolveCtx *ctx, const KnapForm &f, double wmax, double eps) {
  ConflictGraph *g = ctx->conflicts;
  if (!g) return;
  const int gn = g->n, limit = 3 * ctx->n;
  const size_t n = f.items.size();
  auto literal = [gn](const KnapItem &it) { return it.comp ? it.col + gn : it.col; };
  const double c = f.c;
  for (size_t i = 0; i + 1 < n; ++i) {
    const KnapItem &a = f.items[i];
    if (!binary01(ctx, a) || a.col >= gn || wmax + a.w < c + eps) continue;
    for (size_t j = i + 1; j < n; ++j) {
      const KnapItem &b = f.items[j];
      if (!binary01(ctx, b) || b.col >= gn || a.w + b.w < c + eps) continue;
      (void)cgraph_add_edge(g, literal(a), literal(b), 1, limit);
    }
  }
}

// Packing row over integer items: an item that no other item can join gets the
// capacity as its weight; a binary that only the smallest item can join is raised
// until the two fill the row.  1 when the row was rewritten.
int clip(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t, double wmin,
         double wmax) {
  const double c = f.c, tolB = t.tolB, cE = c + (std::fabs(c) + 10.0) * tolB;
  const size_t n = f.items.size();
  int nMin = 0, nMax = 0;
  double s2 = 1e300, l2 = 0.0, wm = -1.0;
  bool allBinRange = true;
  for (const KnapItem &it : f.items) {
    if (std::fabs(it.w - wmin) <= t.zt) ++nMin;
    else s2 = std::min(s2, it.w);
    if (std::fabs(it.w - wmax) <= t.zt) ++nMax;
    else l2 = std::max(l2, it.w);
    if (it.range != 1.0) allBinRange = false;
    if (wmin + it.w > c + tolB && it.w < c - tolB) wm = it.w;
  }
  // A shared smallest (largest) weight is its own second smallest (largest).
  if (nMin > 1 || s2 >= 1e300) s2 = wmin;
  if (nMax > 1 || n < 2) l2 = wmax;
  const bool run = (wm >= 0 && wmin + wm > c + tolB && wm < c) ||
                   (s2 != wmin && l2 != wmax && s2 + l2 > c + tolB && s2 < c - wmin && allBinRange);
  if (!run) return 0;
  std::vector<double> w2(n);
  bool changed = false;
  for (size_t q = 0; q < n; ++q) {
    const double w = f.items[q].w;
    w2[q] = w;
    if (wmin + w <= cE) {
      if (s2 + w > cE && w < c - wmin && allBinRange && c < 1e6 && wmin + w < c) w2[q] = c - wmin;
    } else {
      w2[q] = c;
    }
    if (std::fabs(w2[q] - w) > tolB) changed = true;
  }
  if (!changed) return 0;
  knap_rewrite(ctx, counts, f, w2, c, 1.0);
  return 1;
}

}  // namespace

int mpre_knapsack_strengthen(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double s) {
  KnapForm f;
  if (!knap_build(ctx, row, s, &f) || f.kind == KNAP_COVERING) return 0;
  if (f.items.empty() || f.c <= 0) return 0;
  const KnapTols t = knap_tols(ctx);
  const double c = f.c, tolB = t.tolB, eps = (std::fabs(c) + 1.0) * tolB;
  double wmin = 1e300, wmax = 0.0, S = 0.0;
  int nInt = 0, nBinRange = 0;
  bool someFree = false;
  for (const KnapItem &it : f.items) {
    wmin = std::min(wmin, it.w), wmax = std::max(wmax, it.w);
    if (it.isInt) ++nInt;
    if (it.isInt && std::fabs(it.range - 1.0) == 0.0) ++nBinRange;
    if (it.w >= c) {
      if (!it.isInt || it.w > c + tolB) return 0;
    } else {
      if (it.range >= 1e30) return 0;
      S += it.w * it.range;
      if (it.range != 0.0) someFree = true;
    }
  }
  if (someFree && S <= c - eps) return 0;
  const size_t n = f.items.size();
  const bool allInt = nInt == static_cast<int>(n);
  if (!allInt && nBinRange < 2) return 0;
  // The second largest distinct weight.
  int nMax = 0;
  double second = 0.0;
  for (const KnapItem &it : f.items) {
    if (std::fabs(it.w - wmax) <= t.zt) ++nMax;
    else second = std::max(second, it.w);
  }
  if (allInt && f.kind == KNAP_EQUALITY && c > tolB && wmax > wmin + tolB)
    if (const int u = mpre_knapsack_equality_unit(ctx, counts, f, t)) return u;
  if (nBinRange >= 2 && nBinRange < 50 && n >= 2 &&
      ((nMax >= 2 && 2 * wmax > c + eps) || (second + wmax > c + eps)))
    add_conflicts(ctx, f, wmax, eps);
  if (!allInt) return 0;
  if (f.kind == KNAP_EQUALITY) {
    int nMin = 0;
    for (const KnapItem &it : f.items) nMin += std::fabs(it.w - wmin) <= t.zt;
    return knap_equality_bounds(ctx, counts, f, t, wmin, nMin);
  }
  if (clip(ctx, counts, f, t, wmin, wmax)) return 1;
  const bool allBinRange = nBinRange == static_cast<int>(n);
  // A shared largest weight is its own second largest.
  const double second2 = nMax > 1 ? wmax : second;
  if (second2 <= c - wmax && wmax != c && !allBinRange) return 0;
  std::vector<double> smallW;
  bool unit = false, smallBin01 = true;
  for (const KnapItem &it : f.items)
    if (it.w < c) {
      smallW.push_back(it.w);
      unit = unit || it.w == 1.0;
      smallBin01 = smallBin01 && binary01(ctx, it);
    }
  if (smallW.empty()) return 0;
  std::vector<double> w2(n);
  // Common divisor of the small weights.
  if (!unit) {
    double g = smallW[0];
    for (size_t q = 1; q < smallW.size() && g > 1.0; ++q) g = knap_gcd_real(g, smallW[q], t.zt);
    if (g > 1.00001 && std::fabs(g - std::round(g)) < t.zt) {
      const double G = std::round(g), k = std::trunc(c / G + 1e-5);
      bool multiples = k < c / G - (c + 1.0) * tolB;
      for (size_t q = 0; q < n && multiples; ++q) {
        const double w = f.items[q].w;
        w2[q] = w < c ? std::trunc(w / G + 1e-5) : k;
        // Every small weight is a multiple of the divisor.
        if (w < c && std::fabs(w2[q] * G - w) > (std::fabs(w) + 1.0) * 1e-9) multiples = false;
      }
      if (multiples) {
        knap_rewrite(ctx, counts, f, w2, k, 1.0);
        return 1;
      }
    }
  }
  // Lifting and cover raising of the sorted small items.
  if (smallW.size() < 2) return 0;
  if (second2 <= c - wmax && wmax != c && nBinRange != static_cast<int>(smallW.size())) return 0;
  if (!knap_lift_small(ctx, f, t, wmin, smallBin01, &w2)) return 0;
  knap_rewrite(ctx, counts, f, w2, c, 1.0);
  return 1;
}
