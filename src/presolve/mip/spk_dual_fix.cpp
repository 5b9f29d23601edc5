// A model reduced to one knapsack row ('spk') and the dual fixing of columns that all
// their rows lock in one direction.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/mip_presolve.h"

namespace {

struct KnapItem {
  int col;
  bool complemented;
  double w;      // weight (positive)
  double range;  // integer range
  double gain;   // objective gain per unit (maximisation sense)
  double key;
  int greedy = 0;
};

}  // namespace

int mpre_pass_spk(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (counts->ncons != 1) return 0;
  int r = -1;
  for (int i = 0; i < ctx->m; ++i) {
    if (mpre_row_removed(ctx, i)) continue;
    if (r >= 0) return 0;
    r = i;
  }
  if (r < 0) return 0;
  const int s = ctx->lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  if (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) return 0;
  double cap = s * ctx->rhs[r];
  std::vector<KnapItem> items;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    if (ctx->colCount[k] < 0 || e.value == 0.0) continue;
    if (!mpre_is_int(ctx, k) || !mpre_col_reducible(ctx, k)) return 0;
    const double l = ctx->lb[k], u = ctx->ub[k];
    if (!(l > -2147483646.0) || !(u < 2147483645.0)) return 0;
    const double w = e.value * s, p = ctx->lp->objSign * ctx->cost[k];
    KnapItem it;
    it.col = k;
    it.range = u - l;
    cap -= l * w;
    if (w >= 0) {
      it.complemented = false;
      it.w = w;
      it.gain = -p;
    } else {
      it.complemented = true;
      it.w = -w;
      it.gain = p;
      cap -= (u - l) * w;
    }
    it.key = it.w > 0 ? -it.gain / it.w : (it.gain > 0 ? -1e300 : 1e300);
    items.push_back(it);
  }
  if (items.empty() || cap < 0) return 0;
  // The live columns of the model must all be in the row: otherwise the bound below
  // misses their part of the objective.
  int live = 0;
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->colCount[j] >= 0) ++live;
  if (live != static_cast<int>(items.size())) return 0;
  std::stable_sort(items.begin(), items.end(),
                   [](const KnapItem &a, const KnapItem &b) { return a.key < b.key; });
  // Greedy fill: whole items while they fit; the first that does not is the critical
  // item, taken fractionally by the linear relaxation and rounded down by the greedy
  // solution, which then goes on filling with whole units.  The rounding allowed on the
  // capacity grows with it only up to the feasibility tolerance: an item the greedy
  // takes past the capacity is fixed for good, and on a big capacity 1e-9 cap is far
  // more than a point may break the row by.
  const double slack = std::min(1e-9 * (cap + 1.0), mpre_feas_tol(ctx)), it = mpre_int_tol(ctx);
  double left = cap, greedyVal = 0.0, relaxVal = 0.0, dual = 0.0;
  int critical = -1;
  for (int t = 0; t < static_cast<int>(items.size()); ++t) {
    KnapItem &x = items[t];
    x.greedy = 0;
    if (x.gain <= 0) continue;
    if (critical < 0) {
      if (x.w * x.range <= left + slack) {
        x.greedy = static_cast<int>(x.range);
        relaxVal += x.gain * x.range;
      } else {
        const double f = std::max(0.0, left / x.w);
        critical = t;
        dual = x.gain / x.w;
        relaxVal += x.gain * f;
        x.greedy = static_cast<int>(std::floor(f + it));
        while (x.greedy > 0 && x.w * x.greedy > left + slack) --x.greedy;
      }
    } else if (x.w > 0) {
      x.greedy = static_cast<int>(std::min(x.range, std::floor((left + slack) / x.w)));
      if (x.greedy < 0) x.greedy = 0;
    } else {
      x.greedy = static_cast<int>(x.range);
    }
    left -= x.w * x.greedy;
    greedyVal += x.greedy * x.gain;
  }
  if (critical < 0) dual = 0.0;
  // Relaxation bound with an item held at the other end of its range: an item whose
  // bound falls below the greedy value keeps the greedy amount in every optimum.
  const double bound = relaxVal + 1e-9 * (1.0 + std::fabs(relaxVal));
  int fixed = 0;
  auto fix = [&](const KnapItem &x, double amount) {
    const double l = ctx->lb[x.col], u = ctx->ub[x.col];
    const double v = x.complemented ? u - amount : l + amount;
    if (!mpre_fix_at(ctx, x.col, v, counts)) return false;
    ++fixed;
    return true;
  };
  for (int t = 0; t < static_cast<int>(items.size()); ++t) {
    const KnapItem &x = items[t];
    if (x.gain > 0 && critical >= 0 && t < critical) {
      // Lowering the item by one unit costs at least gain - dual w.
      if (x.greedy == static_cast<int>(x.range) && bound - (x.gain - dual * x.w) < greedyVal - 1e-9)
        if (!fix(x, x.greedy)) return 3;
    } else if (t != critical && x.greedy == 0) {
      if (bound - (dual * x.w - x.gain) < greedyVal - 1e-9)
        if (!fix(x, 0.0)) return 3;
    }
  }
  return fixed > 0 ? 1 : 0;
}

int mpre_dual_fix_one_sided(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const double zt = mpre_zero_tol(ctx);
  int result = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] <= 0 || !mpre_col_reducible(ctx, j)) continue;
    if (ctx->ub[j] - ctx->lb[j] <= zt) continue;
    bool up = false, down = false, eq = false;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (mpre_row_removed(ctx, e.index) || e.value == 0.0) continue;
      const int s = ctx->lp->rowSense[e.index];
      if (s == MPRE_SENSE_N) continue;
      if (s == MPRE_SENSE_E) eq = true;
      else if (s * e.value > 0) up = true;
      else down = true;
    }
    if (eq || (up && down)) continue;
    const double p = ctx->lp->objSign * ctx->cost[j];
    const bool toLower = up ? p > -zt : false;
    const bool toUpper = !up ? p < zt : false;
    if (!toLower && !toUpper) continue;
    const bool fin = toLower ? ctx->lb[j] > -1e28 : ctx->ub[j] < 1e28;
    if (!fin) {
      if (std::fabs(ctx->cost[j]) <= zt) continue;
      return MPRE_UNBOUNDED;
    }
    if (!mpre_fix_at(ctx, j, toLower ? ctx->lb[j] : ctx->ub[j], counts)) return 3;
    result = 1;
  }
  return result;
}
