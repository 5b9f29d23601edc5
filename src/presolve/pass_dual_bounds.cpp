// The 'sdb' pass, dominated columns: the bounds of a linear column singleton tell the
// sign of its reduced cost at an optimum and so bound the dual of its row (the slack
// column of an inequality row bounds that row's dual by 0).  With these dual bounds
// every other linear column gets a range for its reduced cost; a column whose reduced
// cost cannot be negative is fixed at its lower bound, one whose reduced cost cannot be
// positive at its upper bound.  Duals are scaled by the objective sense here
// (yh = sigma * y, reduced cost sigma * c - a yh).
// Conflicting dual bounds or a column that would have to move to an infinite bound show
// a dual infeasibility; the pass then changes nothing and leaves the verdict
// (unbounded or infeasible) to the solver.  A fixed column that leaves a row with one
// entry hands that entry's column to the single-column reductions, whose verdicts
// (infeasible, unbounded) are passed on.
#include <cmath>

#include "presolve/pass_col_reduce.h"

namespace {

constexpr double kInf = 1e30;

// The dual bound of an inequality row's own side: a <= row has yh <= 0, a >= row
// yh >= 0 (rows that kept their sense have no slack column).
void row_sense_bounds(const BbLpData *w, int r, double *lo, double *hi) {
  if (prop_row_type(w, r) == 'L') *hi = 0.0;
  if (prop_row_type(w, r) == 'G') *lo = 0.0;
}

}  // namespace

int pre_dual_bounds(LpPresolveCtx *ctx) {
  BbLpData *w = ctx->work;
  const int m = w->nRows, n = w->nCols;
  const double sigma = w->objSign, opttol = ctx->optTol;
  const double tolD = std::fmax(ctx->optTol, ctx->feasTol);
  std::vector<double> yLo(m, -kInf), yHi(m, kInf);
  std::vector<int> kind(n, 0);
  auto live_row = [&](int r) {
    return pre_row_live(ctx, r) && !(w->rowFlags[r] & BB_ROW_NONLINEAR);
  };
  for (int r = 0; r < m; ++r)
    if (live_row(r)) row_sense_bounds(w, r, &yLo[r], &yHi[r]);

  // Dual bounds from the column singletons.
  bool bounded = false;
  for (int r = 0; r < m; ++r)
    if (yLo[r] > -kInf || yHi[r] < kInf) bounded = true;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    if (w->colFlags[j] & BB_ROW_NONLINEAR) {
      kind[j] = -1;
      continue;
    }
    if (ctx->colCount[j] != 1) continue;
    kind[j] = 1;
    int r = -1;
    double a = 0.0;
    pre_col_first_live_entry(ctx, j, &r, &a);
    if (r < 0 || (w->rowFlags[r] & BB_ROW_NONLINEAR)) {
      kind[j] = 0;
      continue;
    }
    const double d = sigma * ctx->cost[j] / a, L = ctx->lb[j], U = ctx->ub[j];
    const bool lFin = L > -kInf, uFin = U < kInf;
    if (!lFin && !uFin) {
      const double t = (std::fabs(d) + 1.0) * tolD;
      if (d < yLo[r] - t || d > yHi[r] + t) return PRE_R_NONE;
      yLo[r] = yHi[r] = d;
    } else if (!lFin) {
      // At an upper bound the reduced cost is at most 0: a yh >= sigma c.
      if (a > 0.0) yLo[r] = std::fmax(yLo[r], d);
      else yHi[r] = std::fmin(yHi[r], d);
    } else if (!uFin) {
      if (a > 0.0) yHi[r] = std::fmin(yHi[r], d);
      else yLo[r] = std::fmax(yLo[r], d);
    } else {
      continue;
    }
    bounded = true;
  }
  if (!bounded) return PRE_R_NONE;
  for (int r = 0; r < m; ++r)
    if (yLo[r] > -kInf && yHi[r] < kInf && yHi[r] < yLo[r] - (std::fabs(yLo[r]) + 1.0) * tolD)
      return PRE_R_NONE;

  // Reduced-cost ranges and the fixings they allow.
  int fixed = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] <= 0 || kind[j] < 0) continue;
    if (pre_has_basis(ctx) && ctx->colBasis[j] >= 0) continue;
    if (ctx->isInt && j < w->nModelCols && ctx->isInt[j]) continue;
    const double L = ctx->lb[j], U = ctx->ub[j];
    if (L == U) continue;
    double dMin = sigma * ctx->cost[j], dMax = dMin;
    bool minOk = true, maxOk = true;
    for (const BbEntry &e : w->colMatrix[j]) {
      const int r = e.index;
      const double a = e.value;
      if (a == 0.0 || !pre_row_live(ctx, r)) continue;
      if (w->rowFlags[r] & BB_ROW_NONLINEAR) {
        minOk = maxOk = false;
        break;
      }
      const double lo = yLo[r], hi = yHi[r];
      if (a > 0.0) {
        if (lo > -kInf) dMax -= a * lo; else maxOk = false;
        if (hi < kInf) dMin -= a * hi; else minOk = false;
      } else {
        if (hi < kInf) dMax -= a * hi; else maxOk = false;
        if (lo > -kInf) dMin -= a * lo; else minOk = false;
      }
      if (!minOk && !maxOk) break;
    }
    const bool boxed = L > -kInf && U < kInf;
    const bool toLower =
        minOk && (kind[j] == 1 ? dMin > opttol
                               : dMin >= 0.0 || (dMin > -opttol && boxed && (U - L) * dMin > -opttol));
    const bool toUpper =
        !toLower && maxOk &&
        (kind[j] == 1 ? dMax < -opttol
                      : dMax <= 0.0 || (dMax < opttol && boxed && (U - L) * dMax < opttol));
    if (toLower) {
      if (L <= -kInf) {
        if (dMin > tolD) return fixed ? PRE_R_REMOVED : PRE_R_NONE;
        continue;
      }
      ctx->ub[j] = L;
      prop_ub_changed(w, j, U, L);
    } else if (toUpper) {
      if (U >= kInf) {
        if (dMax < -tolD) return fixed ? PRE_R_REMOVED : PRE_R_NONE;
        continue;
      }
      ctx->lb[j] = U;
      prop_lb_changed(w, j, L, U);
    } else {
      continue;
    }
    // A row that holds j alone takes j's reduced cost into its dual.
    int R = -1;
    for (const BbEntry &e : w->colMatrix[j]) {
      if (e.value == 0.0 || !pre_row_live(ctx, e.index)) continue;
      pre_row_sync(ctx, e.index);
      if (w->termCount[e.index] == 1) {
        R = e.index;
        break;
      }
    }
    if (!pre_fix_col_lp(ctx, ctx->record, j, &ctx->counts, R, R, L, U, 0, -1))
      return PRE_R_NOMEM;
    ++fixed;
    // Rows left with one entry hand that entry's column to the single-column reductions.
    for (const BbEntry &e : w->colMatrix[j]) {
      const int i = e.index;
      if (e.value == 0.0 || !pre_row_live(ctx, i) || (w->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
      pre_row_sync(ctx, i);
      if (w->termCount[i] != 1) continue;
      int k = -1;
      for (const BbEntry &q : w->rowMatrix[i])
        if (q.value != 0.0 && ctx->colCount[q.index] >= 0) {
          k = q.index;
          break;
        }
      if (k < 0) continue;
      const int st = pre_col_reduce_lp(k, ctx);
      if (st < 0 || st > 2) return st;
    }
  }
  return fixed ? PRE_R_REMOVED : PRE_R_NONE;
}
