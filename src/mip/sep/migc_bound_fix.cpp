// Bound tightening over one tableau row: every term is bounded by the rest of the row
// (one pass of bound propagation), integer columns get rounded bounds.  The row is an
// equation that the node's feasible points satisfy, so the bounds hold at the node;
// they go to the round's bound-change list, which the cut round applies to the node.
#include <cmath>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/migc.h"

namespace {

// Keeps Rmin = rhs - minact and Rmax = rhs - maxact in step with a moved bound. For a > 0 the
// lower bound feeds the minimum and the upper bound the maximum; for a < 0 they swap. Raising a
// lower bound from 0 to 2 with a = 3 lowers Rmin by 6.
void residuals_after(double a, double l0, double l1, double u0, double u1, double *Rmin, double *Rmax) {
  if (l1 != l0) {
    if (a > 0.0) *Rmin += (l0 - l1) * a;
    else *Rmax += (l0 - l1) * a;
  }
  if (u1 != u0) {
    if (a > 0.0) *Rmax += (u0 - u1) * a;
    else *Rmin += (u0 - u1) * a;
  }
}

bool integer_col(const BnbContext *ctx, int c) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && c < ip.colMapCapacity && ip.colToInt[c] >= 0;
}

bool integer_valued(const BnbContext *ctx, int c) {
  if (integer_col(ctx, c)) return true;
  const auto &f = ctx->lpdata.colFlags;
  return c < static_cast<int>(f.size()) && (f[c] & 8u);
}

}  // namespace

// lo and hi point at the entry's working range, while x is indexed by column. Returns 1 when a
// bound moved, else 0. *cutoff is set but not cleared here, so it accumulates over the row.
int migc_apply_real_bounds(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, int c, double newLb,
                           double newUb, double eps2, double zt, double a, double *Rmin, double *Rmax,
                           const double *x, int *cutoff) {
  const double l0 = *lo, u0 = *hi;
  int done = 0;
  if (newLb > -1e30 && newLb > *lo + eps2) {
    // A bound within zt of the opposite one is snapped onto it, so that the equality tests below
    // see the column as fixed.
    if (std::fabs(newLb - *hi) <= zt) newLb = *hi;
    if (newLb > x[c] + eps2) *cutoff = 1;
    cut_record_bound_change(work, -1, c, newLb, ctx);
    *lo = newLb;
    if (*lo == *hi) *cutoff = 1;
    done = 1;
  }
  if (*lo != *hi && newUb < 1e30 && newUb < *hi - eps2) {
    if (std::fabs(newUb - *lo) <= zt) newUb = *lo;
    if (x[c] - eps2 > newUb) *cutoff = 1;
    cut_record_bound_change(work, 1, c, newUb, ctx);
    *hi = newUb;
    if (*lo == *hi) *cutoff = 1;
    done = 1;
  }
  residuals_after(a, l0, *lo, u0, *hi, Rmin, Rmax);
  return done;
}

// Integer bounds move by whole units, so half a unit tells a move from noise. Returns -1 when the
// new range is empty; the lower bound may be recorded by then and the residuals are stale, so the
// caller must give up the row.
int migc_apply_int_bounds(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, int c, double newLb,
                          double newUb, double a, double *Rmin, double *Rmax, const double *x, double eps2,
                          int *cutoff) {
  const double l0 = *lo, u0 = *hi;
  int done = 0;
  if (newLb > -2147483646.0 && newLb > *lo + 0.5) {
    if (newLb > *hi + 0.5) return -1;
    if (newLb - eps2 > x[c]) *cutoff = 1;
    cut_record_bound_change(work, -1, c, newLb, ctx);
    *lo = newLb;
    if (*lo >= *hi) *cutoff = 1;
    done = 1;
  }
  if (*lo != *hi && newUb < 2147483645.0 && *hi - 0.5 > newUb) {
    if (newUb < *lo - 0.5) return -1;
    if (x[c] > newUb + eps2) *cutoff = 1;
    cut_record_bound_change(work, 1, c, newUb, ctx);
    *hi = newUb;
    if (*lo >= *hi) *cutoff = 1;
    done = 1;
  }
  residuals_after(a, l0, *lo, u0, *hi, Rmin, Rmax);
  return done;
}

// Returns -1 when the row cannot be satisfied, else the number of columns tightened; slack changes
// are not counted. lo and hi are indexed by position in the row and are updated in place.
int migc_row_bound_fixing(BnbContext *ctx, CutWorkspace *work, double *lo, double *hi, double rhs, int nnz,
                          const int *indices, const double *coefs, const MigcActivity &act, int j, double cj,
                          double jLo, double jHi, double zt, double eps2, double tolB, const double *x, int *cutoff) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  double Rmin = rhs - act.minact, Rmax = rhs - act.maxact;
  // The activities leave out column j, so its range is taken off here. With cj = 2 and j in [0,
  // 3], Rmin loses 0 and Rmax loses 6.
  if (j >= 0) {
    Rmin -= cj * (cj > 0.0 ? jLo : jHi);
    Rmax -= cj * (cj > 0.0 ? jHi : jLo);
  }
  const double tol = std::fmax(1e-5, eps2), filter = std::fmax(1e-6, zt);
  const bool root = ctx->cut_node_depth == 0;
  int changed = 0;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    const double a = coefs[k];
    if (c == j || !(std::fabs(a) > filter)) continue;
    double L = lo[k], U = hi[k];
    if (L == U) continue;
    double newLb = -1e30, newUb = 1e30;
    // Adding the entry's own share of maxact back to Rmax leaves what the other terms at their
    // maximum cannot cover. For x + y = 5 with x in [0, 10] and y in [0, 3], Rmax = 5 - 13 = -8,
    // so x >= 10 - 8 = 2. A negative a turns this into an upper bound.
    if (act.maxFinite) {
      if (a <= 0.0) {
        const double v = (a * L + Rmax) / a;
        if (!(U - tol <= v)) {
          // The margin grows with |L|: at L = 99 and tol = 1e-5, v must fall more than 0.001 below
          // L to prove infeasibility.
          if (L - (std::fabs(L) + 1.0) * tol > v) return -1;
          newUb = v;
        }
      } else {
        const double v = (a * U + Rmax) / a;
        if (!(v <= L + tol)) {
          if (v > U + tol + std::fabs(U)) return -1;
          newLb = v;
        }
      }
    }
    if (act.minFinite) {
      // The range already narrowed by the first side is used, so a contradiction between the two
      // sides is caught here.
      const double Ue = std::fmin(U, newUb), Le = std::fmax(L, newLb);
      if (a >= 0.0) {
        const double v = (a * Le + Rmin) / a;
        if (!(Ue - tol <= v)) {
          if (Le - (std::fabs(Le) + 1.0) * tol > v) return -1;
          newUb = std::fmin(newUb, v);
        }
      } else {
        const double v = (a * Ue + Rmin) / a;
        if (!(v <= Le + tol)) {
          if (v > Ue + (std::fabs(Ue) + 1.0) * tol) return -1;
          newLb = std::fmax(newLb, v);
        }
      }
    }
    if (newLb == -1e30 && newUb == 1e30) continue;
    if (c < n) {
      int r;
      if (!integer_valued(ctx, c)) {
        r = migc_apply_real_bounds(ctx, work, &lo[k], &hi[k], c, newLb, newUb, eps2, zt, a, &Rmin, &Rmax, x, cutoff);
      } else {
        double iu = 2147483645.0, il = -2147483646.0;
        if (newUb < 1e30) {
          // tolB keeps round-off from cutting off a valid integer: with tolB = 1e-5, 2.999995
          // gives 3, not 2.
          const double f = std::floor(newUb + tolB);
          if (U - 0.5 > f) iu = f;
        }
        if (newLb > -1e30) {
          const double f = std::ceil(newLb - tolB);
          if (f > L + 0.5) il = f;
        }
        r = migc_apply_int_bounds(ctx, work, &lo[k], &hi[k], c, il, iu, a, &Rmin, &Rmax, x, eps2, cutoff);
      }
      if (r < 0) return -1;
      if (r > 0) ++changed;
      continue;
    }
    // A slack: only its bound away from 0 can move, and only at the root, where the
    // slack bounds of the context and the pool hold in the whole tree.
    if (!root) continue;
    const int row = c - n;
    const bool intSlack = integer_col(ctx, c);
    // The residuals are not updated for a slack, so later entries are bounded from its old, wider
    // range, which is weaker but still valid. The context and the pool receive the magnitude: [-5,
    // 0] cut to -3 is passed on as 3.
    if (U > 0.0 && newUb < 1e30) {
      double v = intSlack ? std::floor(newUb + tolB) : newUb;
      if (v < U - eps2 && v >= 0.0) {
        if (row < m) {
          if (ctx->row_slack_mark) ctx->row_slack_mark[row] = v;
        } else {
          pool_lower_bound_slack(ctx->work_model, row - m, v);
        }
        hi[k] = v;
      }
    } else if (L < 0.0 && newLb > -1e30) {
      double v = intSlack ? std::ceil(newLb - tolB) : newLb;
      if (v > L + eps2 && v <= 0.0) {
        if (row < m) {
          if (ctx->row_slack_mark) ctx->row_slack_mark[row] = std::fabs(v);
        } else {
          pool_lower_bound_slack(ctx->work_model, row - m, -v);
        }
        lo[k] = v;
      }
    }
  }
  return changed;
}
