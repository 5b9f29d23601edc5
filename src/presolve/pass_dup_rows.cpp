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

struct RowInfo {
  std::vector<BbEntry> cols;  // structural entries, sorted by column
  double lo = -BB_INF, hi = BB_INF;
};

// Interval of the structural activity of row i.
bool row_interval(const LpPresolveCtx *ctx, int i, int slackCol, double slackCoef, RowInfo *r) {
  const BbLpData *w = ctx->work;
  const double b = ctx->rhs[i];
  const char t = prop_row_type(w, i);
  if (t == 'L') r->hi = b;
  else if (t == 'G') r->lo = b;
  else if (t == 'E' && slackCol < 0) r->lo = r->hi = b;
  else if (t == 'E' && slackCoef > 0.0) r->hi = b;  // a x + s = b, s >= 0
  else if (t == 'E') r->lo = b;                     // a x - s = b
  else return false;
  return true;
}

}  // namespace

int pre_dup_rows(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  if (pre_has_basis(ctx) || w->nRows < 2) return PRE_R_NONE;
  const int m = w->nRows, n = w->nCols;
  std::vector<RowInfo> info(m);
  std::vector<const std::vector<BbEntry> *> lists(m);
  for (int i = 0; i < m; ++i) {
    lists[i] = &info[i].cols;
    if (!pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    RowInfo &r = info[i];
    double sc = 0.0;
    const int s = own_slack(ctx, i, &sc);
    bool ok = true;
    r.cols.reserve(w->rowMatrix[i].size());
    for (const BbEntry &e : w->rowMatrix[i]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0 || e.index == s) continue;
      if (e.index >= w->nModelCols) ok = false;  // a slack that is not this row's own
      r.cols.push_back(e);
    }
    if (!ok || r.cols.empty() || !row_interval(ctx, i, s, sc, &r)) {
      r.cols.clear();
      continue;
    }
    // The row-wise copy usually lists its columns in ascending order already; a list
    // of strictly ascending columns is its own sorted order.
    if (!strictly_ascending(r.cols))
      std::sort(r.cols.begin(), r.cols.end(),
                [](const BbEntry &a, const BbEntry &b) { return a.index < b.index; });
  }
  std::vector<int> link;
  if (!pre_find_parallel(lists, n, &link)) return PRE_R_NONE;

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
      const RowInfo &a = info[r1], &b = info[r2];
      if (a.cols.size() != b.cols.size()) continue;
      const double rho = b.cols[0].value / a.cols[0].value;
      bool parallel = std::isfinite(rho) && rho != 0.0;
      for (size_t q = 0; parallel && q < a.cols.size(); ++q)
        parallel = a.cols[q].index == b.cols[q].index &&
                   std::fabs(b.cols[q].value - rho * a.cols[q].value) <=
                       1e-12 * (1.0 + std::fabs(b.cols[q].value));
      if (!parallel) continue;
      // r2's interval in units of a_1 x.
      double lo2 = b.lo <= -BB_INF ? -BB_INF : b.lo / rho, hi2 = b.hi >= BB_INF ? BB_INF : b.hi / rho;
      if (rho < 0.0) {
        lo2 = b.hi >= BB_INF ? -BB_INF : b.hi / rho;
        hi2 = b.lo <= -BB_INF ? BB_INF : b.lo / rho;
      }
      const double scale = 1.0 + std::fabs(a.lo > -BB_INF ? a.lo : 0.0) + std::fabs(a.hi < BB_INF ? a.hi : 0.0);
      const double eps = 1e-12 * scale;
      if (std::max(a.lo, lo2) > std::min(a.hi, hi2) + tol * scale) return PRE_R_INFEASIBLE;
      int drop = -1;
      if (lo2 <= a.lo + eps && hi2 >= a.hi - eps) drop = r2;       // r2 is the looser
      else if (a.lo <= lo2 + eps && a.hi >= hi2 - eps) drop = r1;  // r1 is the looser
      if (drop < 0) continue;
      if (!pre_remove_row_lp(drop, ctx, ctx->record, &ctx->counts, 1)) return PRE_R_NOMEM;
      ++removed;
      if (drop == r1) group[0] = r2;  // r2 heads the rest of the group from here on
    }
  }
  if (removed) pre_compact_matrices(ctx);
  return removed ? PRE_R_REMOVED : PRE_R_NONE;
}
