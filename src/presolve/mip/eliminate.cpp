// The elimination pass 'eli': a column that an equality row determines,
// x_j = (b_r - sum_{k != j} a_rk x_k) / a_rj, is put into its other rows and into the
// objective, and leaves with the row (record 5, from which postsolve computes it).  The
// column must be free, or its bounds implied by the row, so that dropping them changes
// nothing; the pivot must not be small beside the row's other coefficients, and the
// new nonzeros of all other rows together stay within the fill limit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"

namespace {

// Row q takes row r times -(a_qj / a_rj): j leaves q.
void substitute(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j, double a, int q, double aq) {
  const double f = aq / a, ztol = mpre_zero_tol(ctx);
  const std::vector<MpreEntry> pivotRow = ctx->lp->rowMatrix[r];
  for (const MpreEntry &e : pivotRow) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (e.index == j) {
      mpre_set_coef(ctx, counts, q, j, 0.0);
      continue;
    }
    double v = mpre_coef(ctx, q, e.index) - f * e.value;
    if (std::fabs(v) <= ztol) v = 0.0;
    mpre_set_coef(ctx, counts, q, e.index, v);
  }
  ctx->rhs[q] -= f * ctx->rhs[r];
  ctx->lp->rowClass[q] = 9;
  mpre_refresh_row(ctx, q);
}

// Pivot coefficients smaller than this share of the row's largest one are refused.
constexpr double kPivotShare = 0.01;

struct Eli {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int fillMax;
  std::vector<char> mark;

  bool live_entry(const MpreEntry &e) const { return e.value != 0.0 && ctx->colCount[e.index] >= 0; }

  // Row r determines column j (coefficient a) within j's own bounds.
  bool bounds_implied(int r, int j, double a) const {
    double lo = 0.0, hi = 0.0;
    int nlo = 0, nhi = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      if (e.index == j || !live_entry(e)) continue;
      const bool isInt = mpre_is_int(ctx, e.index);
      const double l = isInt && ctx->lb[e.index] <= -2147483646.0 ? -BB_INF : ctx->lb[e.index];
      const double u = isInt && ctx->ub[e.index] >= 2147483645.0 ? BB_INF : ctx->ub[e.index];
      const double atMin = e.value > 0 ? l : u, atMax = e.value > 0 ? u : l;
      if (std::fabs(atMin) >= BB_ACT_INF) ++nlo;
      else lo += e.value * atMin;
      if (std::fabs(atMax) >= BB_ACT_INF) ++nhi;
      else hi += e.value * atMax;
    }
    const double b = ctx->rhs[r];
    // x_j = (b - rest) / a over rest in [lo, hi].
    const bool lowFinite = a > 0 ? nhi == 0 : nlo == 0, upFinite = a > 0 ? nlo == 0 : nhi == 0;
    const double xLow = a > 0 ? (b - hi) / a : (b - lo) / a, xUp = a > 0 ? (b - lo) / a : (b - hi) / a;
    const bool lowOk = ctx->lb[j] <= -BB_ACT_INF || (lowFinite && xLow >= ctx->lb[j]);
    const bool upOk = ctx->ub[j] >= BB_ACT_INF || (upFinite && xUp <= ctx->ub[j]);
    return lowOk && upOk;
  }

  // An integer column j computed from row r stays integral by itself: a unit pivot,
  // integer columns with integral coefficients and an integral right-hand side.
  bool keeps_integral(int r, int j, double a) const {
    const double it = 1e-9;
    if (std::fabs(std::fabs(a) - 1.0) > it) return false;
    if (std::fabs(ctx->rhs[r] - std::round(ctx->rhs[r])) > it) return false;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      if (e.index == j || !live_entry(e)) continue;
      if (!mpre_is_int(ctx, e.index) || std::fabs(e.value - std::round(e.value)) > it) return false;
    }
    return true;
  }

  // New nonzeros that substituting j through r brings into j's other rows (rows of
  // r's columns are marked in mark, which is left clear).
  long fill(int r, int j) {
    long f = 0;
    for (const MpreEntry &c : ctx->lp->colMatrix[j]) {
      if (c.index == r || c.value == 0.0 || mpre_row_removed(ctx, c.index)) continue;
      for (const MpreEntry &e : ctx->lp->rowMatrix[c.index]) mark[e.index] = 1;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        if (e.index != j && live_entry(e) && !mark[e.index]) ++f;
      for (const MpreEntry &e : ctx->lp->rowMatrix[c.index]) mark[e.index] = 0;
      f -= 1;  // j's own entry leaves the row
    }
    return f;
  }

  // The pivot row of column j: the shortest live linear equality row that determines
  // j within its bounds with an acceptable pivot; -1 none.
  int pivot_row(int j) {
    int best = -1;
    size_t bestLen = 0;
    for (const MpreEntry &c : ctx->lp->colMatrix[j]) {
      const int r = c.index;
      if (c.value == 0.0 || mpre_row_removed(ctx, r)) continue;
      if ((ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) || ctx->lp->rowSense[r] != MPRE_SENSE_E) continue;
      double rowMax = 0.0;
      size_t len = 0;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        if (live_entry(e)) rowMax = std::max(rowMax, std::fabs(e.value)), ++len;
      if (std::fabs(c.value) < kPivotShare * rowMax || len < 2 || static_cast<long>(len) > fillMax + 2L) continue;
      if (mpre_is_int(ctx, j) && !keeps_integral(r, j, c.value)) continue;
      if (best >= 0 && len >= bestLen) continue;
      if (!bounds_implied(r, j, c.value) || fill(r, j) > fillMax) continue;
      best = r, bestLen = len;
    }
    return best;
  }

  // 1 eliminated, 0 not, 3 memory.
  int column(int j) {
    if (!mpre_col_reducible(ctx, j) || ctx->colCount[j] < 2) return 0;
    if (ctx->colCount[j] > fillMax + 2) return 0;
    if (static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j] && !mpre_is_int(ctx, j)) return 0;
    const int r = pivot_row(j);
    if (r < 0) return 0;
    return mprb_substitute_through_row(ctx, counts, r, j);
  }
};

}  // namespace

int mprb_substitute_through_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j) {
  const double a = mpre_coef(ctx, r, j);
  if (a == 0.0) return 0;
  const std::vector<MpreEntry> rows = ctx->lp->colMatrix[j];
  for (const MpreEntry &c : rows)
    if (c.index != r && c.value != 0.0 && !mpre_row_removed(ctx, c.index)) substitute(ctx, counts, r, j, a, c.index, c.value);
  return pre_push_row_record(ctx, counts, r, j, 0) ? 1 : MPRE_NO_MEMORY;
}

int mprb_eliminate(MipPresolveCtx *ctx, MipPresolveCounts *counts, int fillMax) {
  if (ctx->lp->nNonlinearRows > 0 || ctx->lp->minCount.empty()) return MPRE_NONE;
  Eli E{ctx, counts, std::max(0, fillMax), std::vector<char>(ctx->n + 1, 0)};
  int changed = 0;
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    const int st = E.column(j);
    if (st == MPRE_NO_MEMORY) return st;
    if (st) changed = 1;
  }
  return changed ? MPRE_REDUCED : MPRE_NONE;
}
