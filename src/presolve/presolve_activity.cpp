// Row activity counters of presolve: constant-time updates when one entry of a row is
// removed, added or changed, with a precision watch on the residuals, and the test
// that classifies a row as infeasible or redundant from its counters alone.
#include <algorithm>
#include <cmath>

#include "presolve/presolve_ctx.h"

namespace {

// Flags the row inexact when a large share may have cancelled against the residual.
void precision_test(BbLpData *lp, int row, double share, double bound, double residual) {
  if (lp->rowFlags[row] & BB_ROW_INEXACT) return;
  const double t = std::fabs(share), S = std::fabs(residual);
  if (t <= 1e8) return;
  if ((std::fabs(bound) <= 1e5 && S < 100.0 * t) || t > 1e11 * std::max(S, 1.0)) {
    lp->rowFlags[row] |= BB_ROW_INEXACT;
    lp->inexactRows += 1;
  }
}

// Moves one entry's shares in (sign -1) or out (sign +1) of the counters.
void shift(BbLpData *lp, int row, double a, double lo, double hi, int loFinite, int hiFinite,
           int sign) {
  if (a == 0.0) return;
  lp->termCount[row] -= sign;
  // A positive coefficient takes its lower bound into the minimum, a negative one into
  // the maximum.
  const bool pos = a > 0.0;
  double &resLo = pos ? lp->minResidual[row] : lp->maxResidual[row];
  double &resHi = pos ? lp->maxResidual[row] : lp->minResidual[row];
  if (loFinite) {
    (pos ? lp->minCount[row] : lp->maxCount[row]) -= sign;
    resLo += sign * a * lo;
    precision_test(lp, row, a * lo, lo, resLo);
  }
  if (hiFinite) {
    (pos ? lp->maxCount[row] : lp->minCount[row]) -= sign;
    resHi += sign * a * hi;
    precision_test(lp, row, a * hi, hi, resHi);
  }
}

}  // namespace

void pre_row_activity_remove(BbLpData *lp, int row, double a, double lo, double hi, int loFinite,
                             int hiFinite) {
  shift(lp, row, a, lo, hi, loFinite, hiFinite, 1);
}

void pre_row_activity_add(BbLpData *lp, int row, double a, double lo, double hi, int loFinite,
                          int hiFinite) {
  shift(lp, row, a, lo, hi, loFinite, hiFinite, -1);
}

void pre_row_activity_update(BbLpData *lp, int row, double aOld, double aNew, double lo,
                             double hi, int loFinite, int hiFinite) {
  if (aOld * aNew < 0.0) {
    pre_row_activity_remove(lp, row, aOld, lo, hi, loFinite, hiFinite);
    pre_row_activity_add(lp, row, aNew, lo, hi, loFinite, hiFinite);
    return;
  }
  const int delta = (aNew != 0.0) - (aOld != 0.0);
  lp->termCount[row] += delta;
  if (aOld == 0.0 && aNew == 0.0) return;
  const double diff = aOld - aNew;
  double &rmin = lp->minResidual[row], &rmax = lp->maxResidual[row];
  const bool negative = !(aOld > 0.0) && !(aNew > 0.0);
  if (negative) {
    if (loFinite) {
      lp->maxCount[row] += delta;
      rmax += diff * lo;
      precision_test(lp, row, diff * lo, lo, rmax);
    }
    if (hiFinite) {
      lp->minCount[row] += delta;
      rmin += diff * hi;
      precision_test(lp, row, diff * hi, hi, rmin);
    }
  } else {
    if (loFinite) {
      lp->minCount[row] += delta;
      rmin += diff * lo;
      precision_test(lp, row, diff * lo, lo, rmin);
    }
    if (hiFinite) {
      lp->maxCount[row] += delta;
      rmax += diff * hi;
      precision_test(lp, row, diff * hi, hi, rmax);
    }
  }
}

int pre_row_is_redundant(const BbLpData *lp, int row, double d, double t) {
  const unsigned skip = BB_ROW_INEXACT | BB_ROW_REMOVED | BB_ROW_NONLINEAR;
  const char sense = prop_row_type(lp, row);
  if (sense == 'N' || (lp->rowFlags[row] & skip)) return 0;
  const int n = lp->termCount[row], fmin = lp->minCount[row], fmax = lp->maxCount[row];
  const double Rmin = lp->minResidual[row], Rmax = lp->maxResidual[row];
  const double eps = std::min(1e-8, d / 10.0);
  if (sense == 'E') {
    if (fmin != n || fmax != n) return 0;
    if (Rmax - d > Rmin || Rmin < -d || Rmax > d) return -1;
    if (n != 0) return 0;
    return std::fabs(Rmin - Rmax) < t ? 1 : 0;
  }
  if (sense == 'L') {
    const bool minC = fmin == n, maxC = fmax == n - 1;
    if (minC && ((maxC && Rmax - d > Rmin) || Rmin < -d)) return -1;
    if (!maxC) return 0;
    if (minC && std::fabs(Rmin - Rmax) <= t) return 1;
    return Rmax >= -eps ? 1 : 0;
  }
  const bool minC = fmin == n - 1, maxC = fmax == n;
  if ((minC && maxC && Rmax - d > Rmin) || (maxC && Rmax > d)) return -1;
  if (!minC) return 0;
  if (maxC && std::fabs(Rmin - Rmax) <= t) return 1;
  return Rmin <= eps ? 1 : 0;
}
