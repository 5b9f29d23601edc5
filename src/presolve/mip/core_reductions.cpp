// Core reductions ('sp1') on the working copy: empty and singleton rows, rows that can
// never be violated or never be satisfied, bounds that the rows imply for integer
// columns, fixed columns and empty columns fixed at their best bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/dup.h"
#include "presolve/mip/mip_presolve.h"

namespace {

double row_tol(double b) { return 1e-6 * std::max(1.0, std::fabs(b)); }

// Fixes a live column at lb[j] == ub[j]; 1 done, 0 memory.
int fix_col(MipPresolveCtx *ctx, int j, MipPresolveCounts *counts) {
  if (mpre_is_int(ctx, j)) {
    const double v = std::floor(ctx->lb[j] + 0.5);
    mpre_set_lb(ctx, j, v);
    mpre_set_ub(ctx, j, v);
    return pre_fix_col_value(ctx, ctx->record, j, counts);
  }
  mpre_set_ub(ctx, j, ctx->lb[j]);
  return pre_fix_col_real(ctx, ctx->record, j, counts);
}

}  // namespace

int pre_singleton_row(MipPresolveCtx *ctx, int i) {
  const MpreEntry e = ctx->lp->rowMatrix[i].front();
  const int j = e.index, s = ctx->lp->rowSense[i];
  const double a = e.value, b = ctx->rhs[i];
  const double ft = mpre_feas_tol(ctx), it = mpre_int_tol(ctx), tol6 = std::max(1e-6, ft);
  const bool isInt = mpre_is_int(ctx, j);
  const double l = ctx->lb[j], u = ctx->ub[j];
  // A value past the column's bound proves the row infeasible exactly when the row, with
  // the column at that bound, misses by more than the tolerance every longer row of the
  // sweep gets.  Divided by a small coefficient (or by the factor a row was scaled with), a
  // miss of rounding size, such as a column fixed at an implied bound relaxed by 1e-9,
  // becomes a gap above ft in the column's units; times a big coefficient (a big-M row
  // left with its binary), a gap below ft in the column's units is a miss of whole units,
  // and the row must not be removed as if it held.
  const double mag = std::fabs(a) * std::max(l > -1e28 ? std::fabs(l) : 0.0, u < 1e28 ? std::fabs(u) : 0.0);
  const double rowTol = row_tol(b) + 1e-9 * mag;
  const auto misses = [&](double gap) { return std::fabs(a) * gap > rowTol; };
  if (s == MPRE_SENSE_E) {
    const double sat = std::min(1e-7, ft / 10.0);
    if (l > -1e28 && u < 1e28 && std::fabs(b - a * l) <= sat && std::fabs(b - a * u) <= sat) return 1;
    const double d = tol6 / 10.0;
    double lo = (b - d) / a, hi = (b + d) / a;
    if (lo > hi) std::swap(lo, hi);
    if (std::fabs(a) < tol6 && hi - lo > 10.0 * tol6) {
      // A tiny coefficient: the row only narrows the column's range.
      if (isInt) {
        lo = std::ceil(lo - it);
        hi = std::floor(hi + it);
      }
      if (lo > u + ft || hi < l - ft) return -1;
      if (hi < u) mpre_set_ub(ctx, j, std::max(hi, l));
      if (lo > l) mpre_set_lb(ctx, j, std::min(lo, ctx->ub[j]));
      ctx->boundsChanged = 1;
      return 1;
    }
    const double v = b / a;
    if ((v < l && misses(l - v)) || (v > u && misses(v - u))) return -1;
    double w = std::min(std::max(v, l), u);
    if (isInt && std::fabs(w) < 2147483645.0) {
      const double k = std::floor(w + 0.5);
      if (std::fabs(k - w) > it || std::fabs(b - a * k) > tol6) return -1;
      w = k;
    }
    mpre_set_lb(ctx, j, w);
    mpre_set_ub(ctx, j, w);
    ctx->boundsChanged = 1;
    return 1;
  }
  // Inequality: a s > 0 bounds x from above by b / a.
  double v = b / a;
  const bool up = a * s > 0;
  if (std::fabs(a) <= 1e-5) {
    v = (tol6 * s / 10.0 + b) / a;
    v = up ? std::min(v, u) : std::max(v, l);
  }
  // An integer column keeps only values at which the row holds within tol6, as the
  // rounding below does: a bound past the other one by less than the row tolerance (a
  // tolerance relative to a right-hand side of big-M size) leaves no such value when the
  // row misses by more at that bound.
  const double intMiss = tol6 + 1e-9 * mag;
  if (up) {
    if (v >= u) return 1;
    if (v < l && misses(l - v)) return -1;
    if (isInt && v < l && s * (a * l - b) > intMiss) return -1;
    double nv = std::max(l, v);
    if (isInt && nv < 2147483645.0) {
      double k = std::floor(nv);
      if (nv + it > k + 1 && s * (a * (k + 1) - b) < tol6) k += 1;
      nv = std::max(k, l);
    }
    if (nv < u) mpre_set_ub(ctx, j, nv), ctx->boundsChanged = 1;
  } else {
    if (v <= l) return 1;
    if (v > u && misses(v - u)) return -1;
    if (isInt && v > u && s * (a * u - b) > intMiss) return -1;
    double nv = std::min(u, v);
    if (isInt && nv > -2147483646.0) {
      double k = std::floor(nv);
      if (s * (a * k - b) > tol6 || nv - it > k) k += 1;
      nv = std::min(k, u);
    }
    if (nv > l) mpre_set_lb(ctx, j, nv), ctx->boundsChanged = 1;
  }
  return ctx->lb[j] > ctx->ub[j] + ft ? -1 : 1;
}

namespace {

// Activity range of every live row at the bounds of the start of a sweep.
struct RowRanges {
  std::vector<double> lo, hi;
  std::vector<int> nlo, nhi;
  std::vector<char> big;  // a term of magnitude above 1e8: no bound from this row
};

void row_ranges(const MipPresolveCtx *ctx, RowRanges *rr) {
  const int m = ctx->m;
  rr->lo.assign(m, 0.0);
  rr->hi.assign(m, 0.0);
  rr->nlo.assign(m, 0);
  rr->nhi.assign(m, 0);
  rr->big.assign(m, 0);
  for (int i = 0; i < m; ++i) {
    if (mpre_row_removed(ctx, i)) continue;
    // The linear part of a row with quadratic terms bounds nothing.
    if (mpre_row_nonlinear(ctx, i)) {
      rr->big[i] = 1;
      continue;
    }
    pre_row_activity(ctx, i, &rr->lo[i], &rr->hi[i], &rr->nlo[i], &rr->nhi[i]);
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      const double l = ctx->lb[e.index], u = ctx->ub[e.index];
      if ((l > -1e28 && std::fabs(e.value * l) > 1e8) || (u < 1e28 && std::fabs(e.value * u) > 1e8))
        rr->big[i] = 1;
    }
  }
}

// Share of column j (coefficient a) in the minimum and maximum activity at the
// bounds (l, u); infinite shares are flagged.
void shares(double a, double l, double u, double *smin, bool *imin, double *smax, bool *imax) {
  const bool lf = l > -1e28, uf = u < 1e28;
  if (a > 0) {
    *imin = !lf;
    *smin = lf ? a * l : 0.0;
    *imax = !uf;
    *smax = uf ? a * u : 0.0;
  } else {
    *imin = !uf;
    *smin = uf ? a * u : 0.0;
    *imax = !lf;
    *smax = lf ? a * l : 0.0;
  }
}

// Bounds of column j implied by its rows: bit 2 lower, bit 4 upper (slightly relaxed).
int implied_bounds_cached(const MipPresolveCtx *ctx, const RowRanges &rr, int j, double *newLo,
                          double *newUp) {
  const double l = ctx->lb[j], u = ctx->ub[j];
  double lo = l, up = u;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    const int i = ce.index;
    if (mpre_row_removed(ctx, i) || rr.big[i] || ctx->lp->rowSense[i] == MPRE_SENSE_N) continue;
    const double a = ce.value;
    if (std::fabs(a) <= 1e-8) continue;
    // The row's range holds the column's share at its present bounds: only the
    // column itself moves between the ranges and this point.
    double smin, smax;
    bool imin, imax;
    shares(a, l, u, &smin, &imin, &smax, &imax);
    const double rmin = rr.lo[i] - smin, rmax = rr.hi[i] - smax;
    const int fmin = rr.nlo[i] - (imin ? 1 : 0), fmax = rr.nhi[i] - (imax ? 1 : 0);
    pre_bounds_from_row(ctx, i, a, rmin, rmax, fmin, fmax, &lo, &up);
  }
  return pre_relaxed_implied_bounds(l, u, lo, up, newLo, newUp);
}

}  // namespace

int mpre_core_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  int changed = 0;
  std::vector<int> singles;
  std::vector<MprbKeyRec> mergeWork;
  // Crossed bounds are infeasible before any row is read with them.
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->colCount[j] >= 0 && ctx->lb[j] > ctx->ub[j] + mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
  for (int i = 0; i < ctx->m; ++i) {
    // A row with quadratic terms stays as it is.
    if (mpre_row_removed(ctx, i) || mpre_row_nonlinear(ctx, i)) continue;
    const int s = ctx->lp->rowSense[i];
    const double b = ctx->rhs[i];
    const size_t live = ctx->lp->rowMatrix[i].size();
    if (s == MPRE_SENSE_N) {
      pre_remove_row(ctx, i, counts);
      changed = 1;
      continue;
    }
    if (live == 0) {
      // An empty inequality is the activity test below with no terms left, under the
      // same tolerance: its right-hand side holds the columns fixed into it, each at a
      // value that may carry the rounding of an implied bound (a forcing row moves the
      // first column it can by that rounding), times the factor the row was scaled
      // with.  An empty equality keeps the feasibility tolerance in the row's own
      // units: a row multiplied by 1000 to make its integer coefficients whole holds
      // 1000 times the rounding of the values fixed into it.  A row divided down keeps
      // the tolerance of its scaled form.
      const double t = mpre_feas_tol(ctx) * std::max(1.0, mpre_row_scale(ctx, i)), ti = row_tol(b);
      if ((s == MPRE_SENSE_E && std::fabs(b) > t) || (s == MPRE_SENSE_L && b < -ti) ||
          (s == MPRE_SENSE_G && b > ti))
        return MPRE_INFEASIBLE;
      pre_remove_row(ctx, i, counts);
      changed = 1;
      continue;
    }
    if (live == 1) {
      if (pre_singleton_row(ctx, i) < 0) return MPRE_INFEASIBLE;
      pre_remove_row(ctx, i, counts);
      changed = 1;
      continue;
    }
    if (s == MPRE_SENSE_E) {
      int g = 0, nCont = 0;
      double rg = 0.0;
      if (pre_row_coef_gcd(ctx->lp, ctx->ip, ctx->colCount.data(), &g, &rg, i, 1e-9, 0.5, nullptr,
                           &nCont, nullptr) == 1 &&
          g >= 1) {
        // The right-hand side may carry the rounding error of columns fixed and moved
        // into it (a few 1e-9): only a miss beyond the row tolerance is infeasible.
        const double q = b / g;
        if (std::fabs(b - g * std::floor(q + 0.5)) > row_tol(b))
          return MPRE_INFEASIBLE;
      }
    }
    double lo, hi;
    int nlo, nhi;
    pre_row_activity(ctx, i, &lo, &hi, &nlo, &nhi);
    // Large terms of opposite sign lose digits: the test allows for it.
    double mag = 0.0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i])
      mag += std::fabs(e.value) * std::max(std::fabs(ctx->lb[e.index] > -1e28 ? ctx->lb[e.index] : 0.0),
                                           std::fabs(ctx->ub[e.index] < 1e28 ? ctx->ub[e.index] : 0.0));
    const double t = row_tol(b) + 1e-9 * mag;
    if ((s != MPRE_SENSE_G && nlo == 0 && lo > b + t) || (s != MPRE_SENSE_L && nhi == 0 && hi < b - t))
      return MPRE_INFEASIBLE;
    // A row dropped as redundant is not looked at again: every point within the
    // bounds must meet it within the feasibility tolerance in absolute terms.  A
    // tolerance relative to a large right-hand side (one that a substituted big-M
    // binary moved there) would let the postsolved point break the row by far more.
    const double slack = std::min(1e-9 * std::max(1.0, std::fabs(b)), mpre_feas_tol(ctx));
    const bool capOk = nhi == 0 && hi <= b + slack;
    const bool floorOk = nlo == 0 && lo >= b - slack;
    if ((s == MPRE_SENSE_L && capOk) || (s == MPRE_SENSE_G && floorOk)) {
      pre_remove_row(ctx, i, counts);
      changed = 1;
      continue;
    }
    // A forcing row fixes its columns and is then empty: it is looked at again.
    const int f = pre_forcing_row(ctx, counts, i);
    if (f == 3) return MPRE_NO_MEMORY;
    if (f == 1) {
      changed = 1;
      --i;
      continue;
    }
    // An equality over two columns computes one of them from the other.
    if (s == MPRE_SENSE_E && ctx->lp->rowMatrix[i].size() == 2) {
      const int d = pre_doubleton_equation(ctx, counts, i);
      if (d < 0) return MPRE_INFEASIBLE;
      if (d > 2) return MPRE_NO_MEMORY;
      if (d > 0) changed = 1;
    }
    // Two or more column singletons of the row: merges and dominated singletons.
    if (!mpre_row_removed(ctx, i) && ctx->lp->rowMatrix[i].size() >= 2 &&
        !(ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) {
      singles.clear();
      for (const MpreEntry &e : ctx->lp->rowMatrix[i])
        if (e.value != 0.0 && ctx->colCount[e.index] == 1 &&
            ctx->ub[e.index] - ctx->lb[e.index] > mpre_zero_tol(ctx) && mpre_col_reducible(ctx, e.index))
          singles.push_back(e.index);
      if (singles.size() >= 2) {
        mergeWork.resize(2 * singles.size());
        const int v = mprb_merge_singleton_cols(ctx, counts, static_cast<int>(singles.size()), singles.data(),
                                                mergeWork.data(), static_cast<int>(mergeWork.size()));
        if (v < 0 || v > 2) return v;
        if (v > 0) changed = 1;
      }
    }
    // Column singletons of an equality row: substitutions through the row.
    if (s == MPRE_SENSE_E && !mpre_row_removed(ctx, i) && ctx->lp->rowMatrix[i].size() >= 2) {
      const int v = mpre_row_singleton_substitutions(ctx, counts, i);
      if (v < 0 || v > 2) return v;
      if (v > 0) changed = 1;
    }
  }
  // Equality set rows of two binaries, three or more of them: one binary of each
  // becomes the other's complement.
  {
    std::vector<int> pairRows;
    MprbSetRow set;
    for (int i = 0; i < ctx->m; ++i)
      if (ctx->lp->rowSense[i] == MPRE_SENSE_E && ctx->lp->rowMatrix[i].size() == 2 && !mpre_row_nonlinear(ctx, i) &&
          mprb_read_set_row(ctx, i, -1, &set))
        pairRows.push_back(i);
    if (pairRows.size() >= 3) {
      const int v = mprb_substitute_cols(ctx, counts, pairRows.data(), static_cast<int>(pairRows.size()));
      if (v < 0 || v > 2) return v;
      if (v > 0) changed = 1;
    }
  }
  // Bounds the rows imply for integer columns, from each row's activity range taken
  // once per sweep (bounds tightened during the sweep only make it weaker).
  RowRanges rr;
  row_ranges(ctx, &rr);
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0 || !mpre_is_int(ctx, j)) continue;
    double nl, nu;
    const int r = implied_bounds_cached(ctx, rr, j, &nl, &nu);
    if (r & 2) {
      const int a = pre_tighten_lb(ctx, j, nl);
      if (a < 0) return MPRE_INFEASIBLE;
      changed |= a;
    }
    if (r & 4) {
      const int a = pre_tighten_ub(ctx, j, nu);
      if (a < 0) return MPRE_INFEASIBLE;
      changed |= a;
    }
  }
  for (int j = 0; j < ctx->n; ++j) {
    if (ctx->colCount[j] < 0) continue;
    if (ctx->lb[j] > ctx->ub[j] + mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
    // A column of quadratic terms or cones in no linear row is held there by its
    // terms, not by its cost alone: it stays.
    const bool linear = static_cast<size_t>(j) >= ctx->lp->colFlags.size() ||
                        !(ctx->lp->colFlags[j] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
    if (ctx->colCount[j] == 0 && !linear) {
      if (ctx->ub[j] - ctx->lb[j] < mpre_zero_tol(ctx)) {
        if (!fix_col(ctx, j, counts)) return MPRE_NO_MEMORY;
        changed = 1;
      }
      continue;
    }
    if (ctx->colCount[j] == 0) {
      // A column in no row takes its best bound.
      const double c = ctx->lp->objSign * ctx->cost[j];
      const bool lf = ctx->lb[j] > -1e28, uf = ctx->ub[j] < 1e28;
      double v;
      if (c > 0) {
        if (!lf) continue;
        v = ctx->lb[j];
      } else if (c < 0) {
        if (!uf) continue;
        v = ctx->ub[j];
      } else {
        v = lf ? ctx->lb[j] : uf ? ctx->ub[j] : 0.0;
      }
      mpre_set_lb(ctx, j, v);
      mpre_set_ub(ctx, j, v);
    }
    if (ctx->ub[j] - ctx->lb[j] < mpre_zero_tol(ctx) || ctx->colCount[j] == 0) {
      if (!fix_col(ctx, j, counts)) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed ? MPRE_REDUCED : MPRE_NONE;
}
