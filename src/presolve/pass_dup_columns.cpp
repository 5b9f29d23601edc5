// The 'dcp' pass, parallel columns: two columns whose coefficients and costs are the
// same multiple of each other (a_1 = alpha a_2, c_1 = alpha c_2) act only through
// x_2 + alpha x_1.  Column 1 is merged into column 2, whose bounds widen to the range
// of that sum; postsolve splits the value back (merged-column record).  When one or two
// columns of a group are left, they go through the single-column reductions.
#include <algorithm>
#include <cmath>

#include "presolve/pass_col_reduce.h"
#include "presolve/pass_merge_cols.h"

namespace {

bool mergeable(const LpPresolveCtx *ctx, int j) {
  const BbLpData *w = ctx->work;
  return ctx->colCount[j] >= 1 && !(w->colFlags[j] & BB_ROW_NONLINEAR) &&
         !(ctx->isInt && ctx->isInt[j]) && ctx->lb[j] < ctx->ub[j];
}

double add_bound(double a, double b) {
  if (a <= -BB_INF || b <= -BB_INF) return -BB_INF;
  if (a >= BB_INF || b >= BB_INF) return BB_INF;
  return a + b;
}

// The ratio alpha with a_1 = alpha a_2 over the sorted live entries, 0 when the
// columns are not parallel.
double ratio(const std::vector<BbEntry> &c1, const std::vector<BbEntry> &c2) {
  if (c1.size() != c2.size() || c1.empty()) return 0.0;
  const double alpha = c1[0].value / c2[0].value;
  for (size_t t = 0; t < c1.size(); ++t) {
    if (c1[t].index != c2[t].index) return 0.0;
    const double want = alpha * c2[t].value;
    if (std::fabs(c1[t].value - want) > 1e-12 * (1.0 + std::fabs(c1[t].value))) return 0.0;
  }
  return alpha;
}

}  // namespace

void pre_reset_column_rows(LpPresolveCtx *ctx, int j) {
  BbLpData *w = ctx->work;
  for (const BbEntry &e : w->colMatrix[j])
    if (e.value != 0.0 && pre_row_live(ctx, e.index) && (w->rowFlags[e.index] & BB_ROW_INEXACT))
      prop_activity_reset_row(w, e.index, ctx->rhs.data(), ctx->colCount);
}

int pre_merge_parallel_cols(LpPresolveCtx *ctx, int j1, int j2, double alpha, bool resetRows) {
  BbLpData *w = ctx->work;
  const double L1 = ctx->lb[j1], U1 = ctx->ub[j1], L2 = ctx->lb[j2], U2 = ctx->ub[j2];
  int *ip = pre_stack_push_ints(ctx->record, 3);
  if (!ip) return PRE_R_NOMEM;
  double *rp = pre_stack_push_reals(ctx->record, 6);
  if (!rp) {
    ctx->record->intTop -= 3;
    return PRE_R_NOMEM;
  }
  ip[0] = j1;
  ip[1] = j2;
  ip[2] = LPU_COLS_MERGED;
  rp[0] = ctx->cost[j1];
  rp[1] = L1;
  rp[2] = U1;
  rp[3] = L2;
  rp[4] = U2;
  rp[5] = alpha;
  // Range of alpha x_1 over [L1, U1].
  double lo, hi;
  if (alpha > 0.0) {
    lo = L1 <= -BB_INF ? -BB_INF : alpha * L1;
    hi = U1 >= BB_INF ? BB_INF : alpha * U1;
  } else {
    lo = U1 >= BB_INF ? -BB_INF : alpha * U1;
    hi = L1 <= -BB_INF ? BB_INF : alpha * L1;
  }
  ctx->lb[j2] = add_bound(L2, lo);
  ctx->ub[j2] = add_bound(U2, hi);
  ctx->counts.nnz -= ctx->colCount[j1];
  ctx->counts.cols -= 1;
  ctx->colCount[j1] = -1;
  for (const BbEntry &e : w->colMatrix[j2])
    if (e.value != 0.0 && pre_row_live(ctx, e.index)) w->rowFlags[e.index] |= BB_ROW_INEXACT;
  if (resetRows) pre_reset_column_rows(ctx, j2);
  return PRE_R_REMOVED;
}

int pre_dup_columns(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  if (pre_has_basis(ctx) || w->nRows == 0) return PRE_R_NONE;
  const int n = w->nModelCols, m = w->nRows;
  const auto byIndex = [](const BbEntry &a, const BbEntry &b) { return a.index < b.index; };
  // The live entries of every mergeable column sorted by row, one column after another.
  std::vector<int> begin(static_cast<size_t>(n) + 1, 0), index;
  std::vector<double> value;
  size_t total = 0, longest = 0;
  for (int j = 0; j < n; ++j) {
    total += w->colMatrix[j].size();
    longest = std::max(longest, w->colMatrix[j].size());
  }
  index.reserve(total);
  value.reserve(total);
  std::vector<BbEntry> col;
  col.reserve(longest);
  for (int j = 0; j < n; ++j) {
    begin[j] = static_cast<int>(index.size());
    if (!mergeable(ctx, j)) continue;
    col.clear();
    for (const BbEntry &e : w->colMatrix[j])
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) col.push_back(e);
    if (!std::is_sorted(col.begin(), col.end(), byIndex))
      std::sort(col.begin(), col.end(), byIndex);
    for (const BbEntry &e : col) {
      index.push_back(e.index);
      value.push_back(e.value);
    }
  }
  begin[n] = static_cast<int>(index.size());
  std::vector<int> link;
  if (!pre_find_parallel(begin, index, value, m, &link)) return PRE_R_NONE;

  int merged = 0, reduced = 0;
  std::vector<int> group, order;
  // The live entries of a column as they stand now: the single-column reductions of
  // an earlier group may have changed columns of a later one.
  auto live_sorted = [&](int j, std::vector<BbEntry> *v) {
    v->clear();
    for (const BbEntry &e : w->colMatrix[j])
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) v->push_back(e);
    if (!std::is_sorted(v->begin(), v->end(), byIndex)) std::sort(v->begin(), v->end(), byIndex);
  };
  std::vector<BbEntry> live1, live2;
  for (int h = 0; h < n; ++h) {
    if (link[h] >= 0 || link[h] == -h - 1) continue;
    group.clear();
    group.push_back(h);
    for (int k = -link[h] - 1; k >= 0 && group.size() <= static_cast<size_t>(n);) {
      group.push_back(k);
      k = link[k] > 0 ? link[k] - 1 : -1;
    }
    const int j2 = group[0];
    // The rows of j2 are rebuilt once after the group's merges (each merge only widens
    // j2's bounds and takes a column out): a rebuild per merge cost the group's size
    // times the rows' lengths.
    // Merges change only j2's bounds, never its entries, so its live entries are
    // gathered once per group.
    const int mergedBefore = merged;
    bool have2 = false;
    for (size_t t = 1; t < group.size(); ++t) {
      const int j1 = group[t];
      if (!mergeable(ctx, j1) || !mergeable(ctx, j2)) continue;
      if (!have2) {
        live_sorted(j2, &live2);
        have2 = true;
      }
      live_sorted(j1, &live1);
      const double alpha = ratio(live1, live2);
      if (alpha == 0.0 || !std::isfinite(alpha)) continue;
      const double c1 = ctx->cost[j1], c2 = ctx->cost[j2];
      if (!pre_costs_in_ratio(c1, alpha, c2)) continue;
      const int st = pre_merge_parallel_cols(ctx, j1, j2, alpha, false);
      if (st == PRE_R_NOMEM) {
        pre_reset_column_rows(ctx, j2);
        return st;
      }
      ++merged;
    }
    if (merged > mergedBefore) pre_reset_column_rows(ctx, j2);
    // One or two columns of the group left: the single-column reductions, taking the
    // group's first two columns and then the others from the back.
    order.clear();
    for (size_t t = 0; t < group.size() && t < 2; ++t) order.push_back(group[t]);
    for (size_t t = group.size(); t > 2; --t) order.push_back(group[t - 1]);
    int live = 0;
    for (const int j : order) live += ctx->colCount[j] >= 0;
    if (live < 1 || live > 2) continue;
    for (const int j : order) {
      if (ctx->colCount[j] < 0) continue;
      const int st = pre_col_reduce_lp(j, ctx);
      if (st < 0 || st > 2) return st;
      if (st) ++reduced;
    }
  }
  return merged ? PRE_R_REMOVED : reduced ? PRE_R_CHANGED : PRE_R_NONE;
}
