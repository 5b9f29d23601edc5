// Bounds that the rows imply for one column, and the gcd of a row's coefficients.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "presolve/mip/mip_presolve.h"

void pre_row_activity(const MipPresolveCtx *ctx, int i, double *minAct, double *maxAct,
                      int *minInf, int *maxInf) {
  double lo = 0.0, hi = 0.0;
  int nlo = 0, nhi = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    const int j = e.index;
    const double a = e.value, l = ctx->lb[j], u = ctx->ub[j];
    const bool lf = l > -1e28, uf = u < 1e28;
    if (a > 0) {
      if (lf) lo += a * l; else ++nlo;
      if (uf) hi += a * u; else ++nhi;
    } else {
      if (uf) lo += a * u; else ++nlo;
      if (lf) hi += a * l; else ++nhi;
    }
  }
  *minAct = lo;
  *maxAct = hi;
  *minInf = nlo;
  *maxInf = nhi;
}

int pre_col_implied_bounds(const MipPresolveCtx *ctx, int col, double *newLo, double *newUp) {
  const double l = ctx->lb[col], u = ctx->ub[col];
  double lo = l, up = u;
  for (const MpreEntry &ce : ctx->lp->colMatrix[col]) {
    const int i = ce.index;
    if (mpre_row_removed(ctx, i) || ctx->lp->rowSense[i] == MPRE_SENSE_N) continue;
    const double a = ce.value;
    if (std::fabs(a) <= 1e-8) continue;
    // Activity of the rest of the row, recomputed exactly.
    double rmin = 0.0, rmax = 0.0;
    int fmin = 0, fmax = 0;
    bool big = false;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      if (e.index == col) continue;
      const double b = e.value, cl = ctx->lb[e.index], cu = ctx->ub[e.index];
      const double smin = b > 0 ? (cl > -1e28 ? b * cl : -1e30) : (cu < 1e28 ? b * cu : -1e30);
      const double smax = b > 0 ? (cu < 1e28 ? b * cu : 1e30) : (cl > -1e28 ? b * cl : 1e30);
      if (smin <= -1e30) ++fmin; else rmin += smin;
      if (smax >= 1e30) ++fmax; else rmax += smax;
      if (std::fabs(smin) > 1e8 || std::fabs(smax) > 1e8) big = true;
    }
    if (big) continue;  // cancellation could make the bound wrong
    pre_bounds_from_row(ctx, i, a, rmin, rmax, fmin, fmax, &lo, &up);
  }
  return pre_relaxed_implied_bounds(l, u, lo, up, newLo, newUp);
}

void pre_bounds_from_row(const MipPresolveCtx *ctx, int i, double a, double rmin, double rmax, int fmin,
                         int fmax, double *lo, double *up) {
  const double b = ctx->rhs[i];
  const int s = ctx->lp->rowSense[i];
  // a x + rest <= b (sense L or E): a x <= b - rmin.
  if ((s == MPRE_SENSE_L || s == MPRE_SENSE_E) && fmin == 0) {
    const double v = (b - rmin) / a;
    if (a > 0) *up = std::min(*up, v);
    else *lo = std::max(*lo, v);
  }
  // a x + rest >= b (sense G or E): a x >= b - rmax.
  if ((s == MPRE_SENSE_G || s == MPRE_SENSE_E) && fmax == 0) {
    const double v = (b - rmax) / a;
    if (a > 0) *lo = std::max(*lo, v);
    else *up = std::min(*up, v);
  }
}

int pre_relaxed_implied_bounds(double l, double u, double lo, double up, double *newLo, double *newUp) {
  int res = 0;
  const double slack = 1e-9;
  *newLo = l;
  *newUp = u;
  if (lo > l + 1e-6 && std::fabs(lo) < 1e8) {
    *newLo = lo - slack * std::max(1.0, std::fabs(lo));
    res |= 2;
  }
  if (up < u - 1e-6 && std::fabs(up) < 1e8) {
    *newUp = up + slack * std::max(1.0, std::fabs(up));
    res |= 4;
  }
  return res;
}

int pre_row_coef_gcd(const MipPresolveCtx *ctx, int i, int *igcd, double tol, int *nCont) {
  *igcd = 0;
  *nCont = 0;
  long long g = 0;
  int live = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    ++live;
    if (!mpre_is_int(ctx, e.index)) {
      ++*nCont;
      continue;
    }
    const double a = std::fabs(e.value);
    const double k = std::floor(a + 0.5);
    if (std::fabs(a - k) > tol || k > 2147483647.0) return -1;
    long long x = static_cast<long long>(k), y = g;
    while (y) {
      const long long t = x % y;
      x = y;
      y = t;
    }
    g = x;
  }
  if (live == 0) return 0;
  if (*nCont > 0) return -1;
  *igcd = static_cast<int>(g);
  return 1;
}
