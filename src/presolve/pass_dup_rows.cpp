// The 'drp' pass, parallel rows: two rows whose column coefficients (slack columns
// aside) are multiples of each other, a_2 = rho a_1, bound the same activity a_1 x.
// Each row gives an interval for it (an equality one point, an inequality, that is a
// row with its own slack column, a half line).  Disjoint intervals prove
// infeasibility; a row whose interval holds the other's is redundant and removed.
// Rows that together form a range stay.
#include <algorithm>
#include <cmath>

#include "presolve/presolve_ctx.h"

namespace {

// Own slack column of row i (zero cost, bounds [0, inf), in no other row), or -1.
int own_slack(const LpPresolveCtx *ctx, int i, double *coef) {
  const int s = ctx->rowSlack[i] - 1;
  if (s < 0 || ctx->colCount[s] != 1 || ctx->cost[s] != 0.0 || ctx->lb[s] != 0.0 ||
      ctx->ub[s] < BB_INF)
    return -1;
  for (const BbEntry &e : ctx->work->colMatrix[s])
    if (e.index == i && e.value != 0.0) {
      *coef = e.value;
      return s;
    }
  return -1;
}

bool strictly_ascending(const std::vector<BbEntry> &v) {
  for (size_t k = 1; k < v.size(); ++k)
    if (!(v[k - 1].index < v[k].index)) return false;
  return true;
}

// The structural entries of every candidate row, sorted by column, one after another
// (row i at begin[i] .. begin[i + 1]; an empty stretch for a row that takes no part),
// and the interval of each candidate's structural activity.
struct RowLists {
  std::vector<int> begin, index;
  std::vector<double> value, lo, hi;
  int size(int i) const { return begin[i + 1] - begin[i]; }
};

// Interval [*lo, *hi] of the structural activity of row i.
bool row_interval(const LpPresolveCtx *ctx, int i, int slackCol, double slackCoef, double *lo,
                  double *hi) {
  const BbLpData *w = ctx->work;
  const double b = ctx->rhs[i];
  const char t = prop_row_type(w, i);
  if (t == 'L') *hi = b;
  else if (t == 'G') *lo = b;
  else if (t == 'E' && slackCol < 0) *lo = *hi = b;
  else if (t == 'E' && slackCoef > 0.0) *hi = b;  // a x + s = b, s >= 0
  else if (t == 'E') *lo = b;                     // a x - s = b
  else return false;
  return true;
}

void gather_rows(const LpPresolveCtx *ctx, RowLists *L) {
  const BbLpData *w = ctx->work;
  const int m = w->nRows;
  size_t total = 0, longest = 0;
  for (int i = 0; i < m; ++i) {
    total += w->rowMatrix[i].size();
    longest = std::max(longest, w->rowMatrix[i].size());
  }
  L->begin.assign(static_cast<size_t>(m) + 1, 0);
  L->lo.assign(m, -BB_INF);
  L->hi.assign(m, BB_INF);
  L->index.reserve(total);
  L->value.reserve(total);
  std::vector<BbEntry> cols;
  cols.reserve(longest);
  for (int i = 0; i < m; ++i) {
    L->begin[i] = static_cast<int>(L->index.size());
    if (!pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    double sc = 0.0;
    const int s = own_slack(ctx, i, &sc);
    bool ok = true;
    cols.clear();
    for (const BbEntry &e : w->rowMatrix[i]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0 || e.index == s) continue;
      if (e.index >= w->nModelCols) ok = false;  // a slack that is not this row's own
      cols.push_back(e);
    }
    if (!ok || cols.empty() || !row_interval(ctx, i, s, sc, &L->lo[i], &L->hi[i])) continue;
    // The row-wise copy usually lists its columns in ascending order already; a list
    // of strictly ascending columns is its own sorted order.
    if (!strictly_ascending(cols))
      std::sort(cols.begin(), cols.end(),
                [](const BbEntry &a, const BbEntry &b) { return a.index < b.index; });
    for (const BbEntry &e : cols) {
      L->index.push_back(e.index);
      L->value.push_back(e.value);
    }
  }
  L->begin[m] = static_cast<int>(L->index.size());
}

}  // namespace

int pre_dup_rows(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  if (pre_has_basis(ctx) || w->nRows < 2) return PRE_R_NONE;
  const int m = w->nRows, n = w->nCols;
  RowLists L;
  gather_rows(ctx, &L);
  std::vector<int> link;
  if (!pre_find_parallel(L.begin, L.index, L.value, n, &link)) return PRE_R_NONE;

  const double tol = ctx->feasTol;
  int removed = 0;
  std::vector<int> group;
  for (int h = 0; h < m; ++h) {
    if (link[h] >= 0 || link[h] == -h - 1) continue;
    group.clear();
    group.push_back(h);
    for (int k = -link[h] - 1; k >= 0 && group.size() <= static_cast<size_t>(m);) {
      group.push_back(k);
      k = link[k] > 0 ? link[k] - 1 : -1;
    }
    for (size_t t = 1; t < group.size(); ++t) {
      const int r1 = group[0], r2 = group[t];
      if (!pre_row_live(ctx, r1) || !pre_row_live(ctx, r2)) continue;
      const int size = L.size(r1);
      if (size != L.size(r2)) continue;
      const int *aIndex = &L.index[L.begin[r1]], *bIndex = &L.index[L.begin[r2]];
      const double *aValue = &L.value[L.begin[r1]], *bValue = &L.value[L.begin[r2]];
      const double rho = bValue[0] / aValue[0];
      bool parallel = std::isfinite(rho) && rho != 0.0;
      for (int q = 0; parallel && q < size; ++q)
        parallel = aIndex[q] == bIndex[q] &&
                   std::fabs(bValue[q] - rho * aValue[q]) <= 1e-12 * (1.0 + std::fabs(bValue[q]));
      if (!parallel) continue;
      const double aLo = L.lo[r1], aHi = L.hi[r1], bLo = L.lo[r2], bHi = L.hi[r2];
      // r2's interval in units of a_1 x.
      double lo2 = bLo <= -BB_INF ? -BB_INF : bLo / rho, hi2 = bHi >= BB_INF ? BB_INF : bHi / rho;
      if (rho < 0.0) {
        lo2 = bHi >= BB_INF ? -BB_INF : bHi / rho;
        hi2 = bLo <= -BB_INF ? BB_INF : bLo / rho;
      }
      const double scale = 1.0 + std::fabs(aLo > -BB_INF ? aLo : 0.0) + std::fabs(aHi < BB_INF ? aHi : 0.0);
      const double eps = 1e-12 * scale;
      if (std::max(aLo, lo2) > std::min(aHi, hi2) + tol * scale) return PRE_R_INFEASIBLE;
      int drop = -1;
      if (lo2 <= aLo + eps && hi2 >= aHi - eps) drop = r2;       // r2 is the looser
      else if (aLo <= lo2 + eps && aHi >= hi2 - eps) drop = r1;  // r1 is the looser
      if (drop < 0) continue;
      if (!pre_remove_row_lp(drop, ctx, ctx->record, &ctx->counts, 1)) return PRE_R_NOMEM;
      ++removed;
      if (drop == r1) group[0] = r2;  // r2 heads the rest of the group from here on
    }
  }
  if (removed) pre_compact_matrices(ctx);
  return removed ? PRE_R_REMOVED : PRE_R_NONE;
}
