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

