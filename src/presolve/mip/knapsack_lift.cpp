// Steps of the knapsack strengthening that look at the items one against the others:
// bounds of items in equalities that cannot fill the row alone, lifting of the small
// items of a packing row, and the raise of the smallest items of its first cover.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "presolve/mip/knapsack.h"

int knap_equality_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, const KnapForm &f, const KnapTols &t,
                         double wmin, int nMin) {
  const double c = f.c, tolB = t.tolB, eps = (std::fabs(c) + 1.0) * tolB;
  const size_t n = f.items.size();
  std::vector<double> d(n);
  double dmin = 1e300;
  for (size_t q = 0; q < n; ++q) {
    d[q] = std::max(0.0, c - f.items[q].range * f.items[q].w);
    if (d[q] > 0.0) dmin = std::min(dmin, d[q]);
  }
  if (!(dmin < 1e300) || !(wmin > dmin + (std::fabs(wmin) + 1.0) * tolB)) return 0;
  auto range = [ctx](const KnapItem &it) { return ctx->ub[it.col] - ctx->lb[it.col]; };
  int moved = 0;
  for (size_t i = 0; i < n; ++i) {
    const KnapItem &it = f.items[i];
    if (!(d[i] > eps) || !(d[i] < wmin || (std::fabs(it.w - wmin) <= t.zt && nMin == 1))) continue;
    if (ctx->colCount[it.col] < 0 || !(range(it) > 0.0)) continue;
    // The item alone never reaches c, so the others add at least their smallest weight
    // whenever the row holds: w_i z_i <= c - m1.  (A second smallest weight m2 would
    // bound it further only if no sum of the others equalled m1 exactly, which the row
    // does not tell: 3z1 + 4z2 + 5z3 = 7 holds at z1 = z2 = 1.)
    double m1 = 1e300;
    for (size_t j = 0; j < n; ++j)
      if (j != i && ctx->colCount[f.items[j].col] >= 0 && range(f.items[j]) > 0.0) m1 = std::min(m1, f.items[j].w);
    if (!(m1 < 1e300) || !(m1 > d[i] + (std::fabs(m1) + 1.0) * tolB)) continue;
    const double tt = std::max(0.0, (c - m1) / it.w);
    double k = std::trunc(tt);
    if (tt > k + 1.0 - (std::fabs(tt) + 1.0) * t.it) k += 1.0;
    const int j = it.col;
    if (!it.comp && ctx->lb[j] + k < ctx->ub[j]) {
      mpre_set_ub(ctx, j, ctx->lb[j] + k);
      moved = 1;
    } else if (it.comp && ctx->ub[j] - k > ctx->lb[j]) {
      mpre_set_lb(ctx, j, ctx->ub[j] - k);
      moved = 1;
    } else {
      continue;
    }
    if (ctx->lb[j] == ctx->ub[j] && !pre_fix_col_value(ctx, ctx->record, j, counts)) return MPRE_NO_MEMORY;
  }
  return moved;
}

namespace {

// Lifting: a binary-range item i beside which the other items can add at most A < c -
// w_i takes the weight c - A.  A bounds the others from above: every item that fits
// beside i on its own, as many times as fits, capped at the room c - w_i.  The weights
// lifted so far take part, which keeps each step valid for the row as it stands.
bool lift(const KnapForm &f, const KnapTols &t, const std::vector<size_t> &order,
          double wmin, std::vector<double> *w2) {
  const double c = f.c, tolB = t.tolB, cE = c + (std::fabs(c) + 10.0) * tolB;
  std::vector<double> &w = *w2;
  bool changed = false;
  for (size_t r = order.size() - 1; r >= 1; --r) {
    const size_t i = order[r];
    if (w[order[r - 1]] + wmin + w[i] < cE) break;
    if (f.items[i].range != 1.0) continue;
    const double room = c - w[i];
    double A = 0.0;
    for (size_t j = 0; j < f.items.size() && A < room; ++j) {
      if (j == i || !(w[j] > 0.0) || w[j] > room + tolB) continue;
      A += w[j] * std::min(f.items[j].range, std::floor((room + tolB) / w[j]));
    }
    A = std::min(A, room);
    if (A < c - tolB - w[i]) {
      w[i] = c - A;
      changed = true;
    }
  }
  return changed;
}

// Cover raising over binaries: p + 1 of the smallest items overfill the row, so a point
// holds at most p items; the p smallest are raised to R' = min(R, w_p) with R the room
// that the p - 1 largest small items leave.
bool raise_cover(const KnapForm &f, const KnapTols &t, const std::vector<size_t> &order, std::vector<double> *w2) {
  const double c = f.c, tolB = t.tolB, cE = c + (std::fabs(c) + 10.0) * tolB;
  std::vector<double> &w = *w2;
  const size_t m = order.size();
  size_t p = 0;
  double run = 0.0;
  while (p < m && (run += w[order[p]]) <= cE) ++p;
  if (p < 1 || p >= m) return false;
  double largest = 0.0;
  for (size_t k = 0; k + 1 < p; ++k) largest += w[order[m - 1 - k]];
  const double R = c - largest;
  if (R <= w[order[0]] + tolB) return false;
  const double Rp = std::min(R, w[order[p]]);
  bool changed = false;
  for (size_t k = 0; k < p; ++k)
    if (w[order[k]] + tolB < Rp) w[order[k]] = Rp, changed = true;
  return changed;
}

}  // namespace

bool knap_lift_small(const MipPresolveCtx *ctx, const KnapForm &f, const KnapTols &t, double wmin, bool allBin01,
                     std::vector<double> *w2) {
  const double c = f.c;
  std::vector<size_t> order;
  for (size_t q = 0; q < f.items.size(); ++q)
    if (f.items[q].w < c) order.push_back(q);
  const size_t m = order.size();
  if (m < 2 || m >= 200 || (m >= 10 && ctx->knapsackCount != 0)) return false;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const double wa = f.items[a].w, wb = f.items[b].w;
    if (std::fabs(wa - wb) > 1e-10) return wa < wb;
    return ctx->colCount[f.items[a].col] < ctx->colCount[f.items[b].col];
  });
  w2->resize(f.items.size());
  for (size_t q = 0; q < f.items.size(); ++q) (*w2)[q] = f.items[q].w;
  if (lift(f, t, order, wmin, w2)) return true;
  return allBin01 && raise_cover(f, t, order, w2);
}
