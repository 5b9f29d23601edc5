// Doubleton equalities of the core row reductions: a_j x_j + a_k x_k = b with both
// columns live.  One column is substituted out through the row (the one with fewer
// entries first), its bounds moving onto the other column unless the rows imply them.
// The substitution keeps its own small kernels, separate from those of the 'eli' pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/presolve_ctx.h"

namespace {

struct EliPivot {
  int row = -1;        // pivot row, -1 for none
  double coef = 0.0;   // coefficient of the column in the pivot row
  bool isFree = false; // the column is free or its rows imply its bounds
};


constexpr double kBig = 1e28;

double zero_tol(const LpPresolveCtx *ctx) { return std::max(ctx->work->zeroTol, 1e-10); }

bool col_usable(const LpPresolveCtx *ctx, int j) {
  const BbLpData *w = ctx->work;
  return ctx->colCount[j] >= 0 && !(w->colFlags[j] & BB_ROW_NONLINEAR) &&
         !(ctx->isInt && ctx->isInt[j]);
}

bool is_slack(const LpPresolveCtx *ctx, int j) { return j >= ctx->work->nModelCols; }

// Live entries of column j (live rows, nonzero values).
std::vector<BbEntry> col_live(const LpPresolveCtx *ctx, int j) {
  std::vector<BbEntry> out;
  for (const BbEntry &e : ctx->work->cols[j])
    if (e.value != 0.0 && pre_row_live(ctx, e.index)) out.push_back(e);
  return out;
}

// Live entries of row i (live columns, nonzero values).
std::vector<BbEntry> row_live(const LpPresolveCtx *ctx, int i) {
  std::vector<BbEntry> out;
  for (const BbEntry &e : ctx->work->rows[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) out.push_back(e);
  return out;
}

double row_max(const LpPresolveCtx *ctx, int i) {
  double m = 0.0;
  for (const BbEntry &e : ctx->work->rows[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) m = std::max(m, std::fabs(e.value));
  return m;
}

// Coefficient of column q in row r (0 when absent).
double coef_of(const LpPresolveCtx *ctx, int q, int r) {
  for (const BbEntry &e : ctx->work->cols[q])
    if (e.index == r) return e.value;
  return 0.0;
}

// Sets the coefficient of column q in row r in both copies of the matrix.
void set_coef(LpPresolveCtx *ctx, int q, int r, double v) {
  BbLpData *w = ctx->work;
  bool found = false;
  for (BbEntry &e : w->cols[q])
    if (e.index == r) {
      e.value = v;
      found = true;
      break;
    }
  if (!found && v != 0.0) w->cols[q].push_back({r, v});
  found = false;
  for (BbEntry &e : w->rows[r])
    if (e.index == q) {
      e.value = v;
      found = true;
      break;
    }
  if (!found && v != 0.0) w->rows[r].push_back({q, v});
}

// Bounds that x_j in [lj, uj] implies on x_k through a_j x_j + a_k x_k = b.
void transfer_bounds(double b, double aj, double ak, double lj, double uj, double *lo,
                     double *hi) {
  *lo = -BB_INF;
  *hi = BB_INF;
  const bool same = aj * ak > 0.0;
  if (lj > -kBig) {
    const double v = (b - aj * lj) / ak;
    if (same) *hi = v; else *lo = v;
  }
  if (uj < kBig) {
    const double v = (b - aj * uj) / ak;
    if (same) *lo = v; else *hi = v;
  }
}

// Whether a new coefficient d of row r (largest magnitude rm, n live entries) is safe.
bool acceptable(double d, double rm, int n, double zt) {
  const double small = std::min(rm, 1.0) * 1000.0 * zt, large = std::max(rm, 10.0) * 100.0;
  const double ad = std::fabs(d);
  return small <= ad && (ad < large || (n <= 3 && ad <= 1e8));
}

bool dbl_choose_pivot(LpPresolveCtx *ctx, int j, int maxRowLen, double threshold,
                          EliPivot *out) {
  BbLpData *w = ctx->work;
  *out = EliPivot();
  if (!col_usable(ctx, j) || is_slack(ctx, j)) return false;
  const auto col = col_live(ctx, j);
  if (col.empty()) return false;
  double colMax = 0.0, minAbs = BB_INF;
  for (const BbEntry &e : col) {
    if (w->rowFlags[e.index] & BB_ROW_NONLINEAR) return false;
    colMax = std::max(colMax, std::fabs(e.value));
    if (std::fabs(e.value) > 1e-10) minAbs = std::min(minAbs, std::fabs(e.value));
  }
  const double lj = ctx->lb[j], uj = ctx->ub[j];
  bool loCovered = lj <= -kBig, upCovered = uj >= kBig;
  int bestLen = 0;
  for (const BbEntry &e : col) {
    const int i = e.index;
    const double a = e.value;
    const int r = pre_row_live_entries(ctx, i);
    if (!loCovered || !upCovered) {
      prop_activity_reset_row(w, i, ctx->rhs.data(), ctx->colCount);
      double lo, hi;
      prop_implied_col_bounds(w, i, j, a, &lo, &hi);
      if (lo > -kBig && lo >= lj - 1e-12 * (1.0 + std::fabs(lj))) loCovered = true;
      if (hi < kBig && hi <= uj + 1e-12 * (1.0 + std::fabs(uj))) upCovered = true;
    }
    if (w->rowSense[i] != 'E' || r < 2 || r > maxRowLen || std::fabs(ctx->rhs[i]) >= 1e8) continue;
    if (!(minAbs > 1e-8 * std::fabs(a)) || !(std::fabs(a) * 1e8 > colMax)) continue;
    const double rm = row_max(ctx, i);
    if (!(std::fabs(a) >= threshold * rm || r == 2 || (std::fabs(a) >= threshold * rm / 100 && r <= 4)))
      continue;
    if (pre_has_basis(ctx) && ctx->rowBasis[i] >= 0) continue;
    if (out->row < 0 || r < bestLen || (r == bestLen && std::fabs(a) > std::fabs(out->coef))) {
      out->row = i;
      out->coef = a;
      bestLen = r;
    }
  }
  out->isFree = loCovered && upCovered;
  if (out->row < 0) return false;
  if (pre_has_basis(ctx) && ctx->colBasis[j] < 0) return false;
  return out->isFree || bestLen == 2;
}

bool dbl_check(LpPresolveCtx *ctx, int p, int j, double apj, bool isFree, int *fill) {
  const BbLpData *w = ctx->work;
  const double zt = zero_tol(ctx);
  const auto col = col_live(ctx, j), row = row_live(ctx, p);
  *fill = 1 - static_cast<int>(col.size()) - static_cast<int>(row.size());
  for (const BbEntry &q : row) {
    if (q.index == j) continue;
    const int k = q.index;
    if (w->colFlags[k] & BB_ROW_NONLINEAR) return false;
    // A slack column belongs to its row: it must not spread into other rows.
    if (is_slack(ctx, k) && col.size() > 1) return false;
    const double rho = q.value / apj;
    for (const BbEntry &e : col) {
      if (e.index == p) continue;
      const int r = e.index;
      const double old = coef_of(ctx, k, r), d = old - e.value * rho;
      const double rm = row_max(ctx, r), tiny = std::min(std::sqrt(zt) * rm, 1.0) * zt;
      if (std::fabs(d) < tiny) {
        if (old != 0.0) *fill -= 1;
      } else if (acceptable(d, rm, pre_row_live_entries(ctx, r), zt)) {
        if (old == 0.0) *fill += 1;
      } else {
        return false;
      }
    }
  }
  if (row.size() == 2 && !isFree) {
    const BbEntry &q = row[0].index == j ? row[1] : row[0];
    const int k = q.index;
    double lo, hi;
    transfer_bounds(ctx->rhs[p], apj, q.value, ctx->lb[j], ctx->ub[j], &lo, &hi);
    const double lk = ctx->lb[k], uk = ctx->ub[k];
    const bool hasLo = lo > -kBig || lk > -kBig, hasUp = hi < kBig || uk < kBig;
    if (hasLo && hasUp) {
      const double nl = std::max(lk, lo), nh = std::min(uk, hi);
      if (!(nl - zt <= nh)) return false;
      if (nh - nl > 1000 && !(nl >= std::max(lk, 10 * ctx->lb[j]) &&
                              nh <= std::min(uk, 10 * ctx->ub[j]) && nh - nl <= 1e6))
        return false;
    } else if (!hasUp && lk <= -kBig && lo > -kBig && lo < -1000) {
      return false;
    }
  }
  return true;
}

int dbl_substitute(LpPresolveCtx *ctx, int p, int j, double apj, bool isFree) {
  BbLpData *w = ctx->work;
  PresolveRecord *rec = ctx->record;
  PresolveCounts *counts = &ctx->counts;
  const double zt = zero_tol(ctx), drop = 10.0 * zt;
  const auto col = col_live(ctx, j), row = row_live(ctx, p);
  int k = -1;
  double apk = 0.0;
  if (row.size() == 2 && !isFree) {
    const BbEntry &q = row[0].index == j ? row[1] : row[0];
    k = q.index;
    apk = q.value;
  }
  if (!pre_push_col_from_row(ctx, rec, p, j, k)) return PRE_R_NOMEM;
  const double sigma = ctx->rhs[p] / apj, cj = ctx->cost[j];
  w->objConstant += cj * sigma;
  for (const BbEntry &q : row) {
    if (q.index == j) continue;
    ctx->cost[q.index] -= cj * q.value / apj;
  }
  std::vector<int> touched;
  for (const BbEntry &e : col) {
    if (e.index == p) continue;
    const int r = e.index;
    ctx->rhs[r] -= sigma * e.value;
    for (const BbEntry &q : row) {
      if (q.index == j) continue;
      const double old = coef_of(ctx, q.index, r);
      double d = old - e.value * q.value / apj;
      if (std::fabs(d) < drop) d = 0.0;
      set_coef(ctx, q.index, r, d);
    }
    touched.push_back(r);
  }
  ctx->colCount[j] = -1;
  counts->cols -= 1;
  counts->nnz -= static_cast<int>(col.size());
  if (!pre_remove_row_lp(p, ctx, rec, counts, 1)) return PRE_R_NOMEM;
  for (const BbEntry &q : row) {
    if (q.index == j) continue;
    int n = 0;
    for (const BbEntry &e : w->cols[q.index])
      if (e.value != 0.0 && pre_row_live(ctx, e.index)) {
        ++n;
        touched.push_back(e.index);
      }
    counts->nnz += n - ctx->colCount[q.index];
    ctx->colCount[q.index] = n;
  }
  if (k >= 0) {
    double lo, hi;
    transfer_bounds(ctx->rhs[p], apj, apk, ctx->lb[j], ctx->ub[j], &lo, &hi);
    double nl = ctx->lb[k], nh = ctx->ub[k];
    if (lo > -kBig && lo > nl) nl = lo;
    if (hi < kBig && hi < nh) nh = hi;
    if (nl > nh) nl = nh = 0.5 * (nl + nh);
    ctx->lb[k] = nl;
    ctx->ub[k] = nh;
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const int r : touched)
    if (pre_row_live(ctx, r)) prop_activity_reset_row(w, r, ctx->rhs.data(), ctx->colCount);
  return PRE_R_REMOVED;
}

}  // namespace

int pre_doubleton_eq_lp(LpPresolveCtx *ctx, int row) {
  BbLpData *w = ctx->work;
  if (!pre_row_live(ctx, row) || w->rowSense[row] != 'E' || (w->rowFlags[row] & BB_ROW_NONLINEAR))
    return PRE_R_NONE;
  int cols[2], n = 0;
  for (const BbEntry &e : w->rows[row])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) {
      if (n == 2) return PRE_R_NONE;
      cols[n++] = e.index;
    }
  if (n != 2) return PRE_R_NONE;
  if (ctx->colCount[cols[1]] < ctx->colCount[cols[0]]) std::swap(cols[0], cols[1]);
  for (const int j : cols) {
    EliPivot pv;
    if (!dbl_choose_pivot(ctx, j, 2, 0.01, &pv) || pv.row != row) continue;
    int fill = 0;
    if (!dbl_check(ctx, row, j, pv.coef, pv.isFree, &fill)) continue;
    return dbl_substitute(ctx, row, j, pv.coef, pv.isFree);
  }
  return PRE_R_NONE;
}
