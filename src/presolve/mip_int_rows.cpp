// Integer rows ('sp0'): continuous columns that an equality row over integer columns
// forces to integral values, and the shift/scale of one column.
#include <algorithm>
#include <cmath>
#include <deque>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/mip_presolve.h"

int pre_scale_shift_col(MipPresolveCtx *ctx, int j, double shift, double scale) {
  if (scale == 0.0) return 0;
  if (!pre_push_scale_shift(ctx->record, j, shift, scale)) return MPRE_NO_MEMORY;
  ctx->shiftedCols = 1;
  ctx->rebuild = 1;
  if (ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
  for (MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i)) continue;
    ctx->rhs[i] -= shift * e.value;
    e.value *= scale;
    ctx->lp->rowFlags[i] |= BB_ROW_INEXACT;
    for (MpreEntry &re : ctx->lp->rowMatrix[i])
      if (re.index == j) {
        re.value = e.value;
        break;
      }
  }
  double l = ctx->lb[j], u = ctx->ub[j];
  l = l > -1e30 ? (l - shift) / scale : -1e30;
  u = u < 1e30 ? (u - shift) / scale : 1e30;
  if (scale < 0) {
    const double t = l;
    l = u <= -1e30 ? -1e30 : (u >= 1e30 ? -1e30 : u);
    u = t >= 1e30 ? 1e30 : (t <= -1e30 ? 1e30 : t);
  }
  if (mpre_is_int(ctx, j)) {
    // Integral shift and unit scale keep the bounds integral; snap away rounding noise.
    if (l > -1e30) l = std::floor(l + 0.5);
    if (u < 1e30) u = std::floor(u + 0.5);
  }
  // The activity counters of the column's rows are rebuilt with the new coefficients.
  ctx->lb[j] = l;
  ctx->ub[j] = u;
  if (mpre_is_int(ctx, j)) {
    const int k = ctx->ip->colToInt[j];
    ctx->ip->intLower[k] = l <= -2147483646.0 ? BB_INT_MINUS_INF : static_cast<int>(l);
    ctx->ip->intUpper[k] = u >= 2147483645.0 ? BB_INT_PLUS_INF : static_cast<int>(u);
  }
  ctx->lp->objConstant += shift * ctx->cost[j];
  ctx->cost[j] *= scale;
  return 0;
}

namespace {

bool integral(double x, double tol) { return std::fabs(x - std::floor(x + 0.5)) <= tol; }

}  // namespace

int pre_integer_row_pass(MipPresolveCtx *ctx, PresolveCounts *, int) {
  ctx->sp0Done = 1;
  const int m = ctx->m, n = ctx->n;
  const double tolZ = std::max(1e-9, mpre_zero_tol(ctx));
  std::vector<char> mark(n, 0);
  for (int j = 0; j < n; ++j) mark[j] = mpre_is_int(ctx, j) || ctx->colCount[j] < 0;
  std::vector<int> count(m, 0);
  for (int i = 0; i < m; ++i) {
    if (mpre_row_removed(ctx, i)) continue;
    count[i] = ctx->lp->rowSense[i] != MPRE_SENSE_E;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) count[i] += !mark[e.index];
  }
  std::deque<int> queue;
  for (int i = 0; i < m; ++i)
    if (!mpre_row_removed(ctx, i) && ctx->lp->rowSense[i] == MPRE_SENSE_E && count[i] == 1) queue.push_back(i);
  int marked = 0, boundChanged = 0;
  std::vector<char> newly(n, 0);
  while (!queue.empty()) {
    const int i = queue.front();
    queue.pop_front();
    if (count[i] != 1) continue;
    count[i] = 0;
    int q = -1;
    double p = 0.0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i])
      if (!mark[e.index]) {
        q = e.index;
        p = e.value;
        break;
      }
    if (q < 0 || p == 0.0) continue;
    bool ok = integral(ctx->rhs[i] / p, tolZ);
    for (const MpreEntry &e : ctx->lp->rowMatrix[i])
      if (ok && e.index != q) ok = integral(e.value / p, tolZ);
    if (!ok) continue;
    mark[q] = 1;
    newly[q] = 1;
    if (!ctx->impliedInt[q]) ++marked;
    for (const MpreEntry &e : ctx->lp->colMatrix[q]) {
      const int r = e.index;
      if (mpre_row_removed(ctx, r) || count[r] <= 0) continue;
      if (--count[r] == 1 && ctx->lp->rowSense[r] == MPRE_SENSE_E) queue.push_back(r);
    }
  }
  // Bounds of the marked columns move inward to integers.
  const double t4 = std::max(1e-4, 10.0 * mpre_int_tol(ctx));
  for (int j = 0; j < n; ++j) {
    if (!newly[j]) continue;
    ctx->impliedInt[j] = 1;
    if (ctx->lb[j] > -1e8) {
      const double L = std::ceil(ctx->lb[j] - t4);
      if (L > ctx->lb[j] + mpre_feas_tol(ctx)) {
        mpre_set_lb(ctx, j, L);
        boundChanged = 1;
      }
    }
    if (ctx->ub[j] < 1e8) {
      const double U = std::floor(ctx->ub[j] + t4);
      if (U < ctx->ub[j] - mpre_feas_tol(ctx)) {
        mpre_set_ub(ctx, j, U);
        boundChanged = 1;
      }
    }
  }
  // The marked columns join the integer columns of the working copy.
  for (int j = 0; j < n; ++j)
    if (newly[j] && !mpre_add_int_col(ctx, j)) return MPRE_NO_MEMORY;
  if (boundChanged) ctx->boundsChanged = 1;
  return std::max(boundChanged, marked > 0 ? 1 : 0);
}
