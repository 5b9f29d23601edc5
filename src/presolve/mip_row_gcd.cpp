// Whether the coefficients of one row are integral multiples of a common value: the
// integer and tolerant real gcd of its live coefficients, and a scale that makes the
// row integral.
#include <cmath>
#include <cstdlib>

#include "mip/sep/knap_gcd.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// Either source alone makes a column integer: a non-negative map entry or a set flag. With neither
// given, the column counts as continuous.
bool int_column(const BbIpData *ip, const char *isInt, int j) {
  if (ip && ip->colToInt && j < ip->colMapCapacity && ip->colToInt[j] >= 0) return true;
  return isInt && isInt[j];
}

double nearest(double a, double half) { return a >= -half ? std::trunc(a + half) : std::trunc(a - half); }

struct GcdScan {
  int igcd = 0;
  double rgcd = 0.0;
  int entries = 0;
  bool big = false, nonIntegral = false;
};

// Folds the live coefficients of row (divided by scale, without skipCol and, with
// bounds given, fixed columns) into the two gcds.
GcdScan scan(const BbLpData *lp, const BbIpData *ip, const int *colCount, int row, double tol,
             double half, int *nCont, const char *isInt, double scale, const double *lb,
             const double *ub, int skipCol) {
  GcdScan g;
  *nCont = 0;
  long long ig = 0;
  for (const BbEntry &e : lp->rowMatrix[row]) {
    const int j = e.index;
    if (e.value == 0.0 || j == skipCol || (colCount && colCount[j] < 0)) continue;
    // Fixed columns drop out only when both bound arrays are given, and only on exact equality.
    if (lb && ub && lb[j] == ub[j]) continue;
    const double a = scale == 1.0 ? e.value : e.value / scale;
    if (std::fabs(a) > 1e8) g.big = true;
    const double r = nearest(a, half);
    const double ar = std::fabs(r), aa = std::fabs(a);
    if (g.entries == 0) {
      // The cap keeps the cast inside the range of long long.
      ig = static_cast<long long>(std::fmin(ar, 9.2e18));
      g.rgcd = aa;
    } else {
      ig = knap_gcd_int(ig, static_cast<long long>(std::fmin(ar, 9.2e18)));
      // Once the real gcd is 0 it stays 0 for the rest of the row.
      if (g.rgcd != 0.0) g.rgcd = knap_gcd_real(g.rgcd, aa, 1e-7);
    }
    ++g.entries;
    // Continuous columns still enter both gcds; only the integrality test passes them by.
    if (!int_column(ip, isInt, j)) ++*nCont;
    else if (std::fabs(a - r) > (ar + 1.0) * tol) g.nonIntegral = true;
  }
  g.igcd = ig > 2147483647LL ? 2147483647 : static_cast<int>(ig);
  return g;
}

}  // namespace

// Returns 1 when all live columns are integer with integral coefficients, -1 when an integer
// column has a fractional one, and 0 when nothing can be concluded. Coefficients 4 and 6 on
// integer columns give igcd 2 and return 1.
int pre_row_coef_gcd(const BbLpData *lp, const BbIpData *ip, const int *colCount, int *igcd,
                     double *rgcd, int row, double tol, double half, double *, int *nCont,
                     const char *isInt) {
  *nCont = 0;
  if (lp->rowFlags[row] & BB_ROW_NONLINEAR) {
    *igcd = 1;
    *rgcd = 1.0;
    return 0;
  }
  const GcdScan g = scan(lp, ip, colCount, row, tol, half, nCont, isInt, 1.0, nullptr, nullptr, -1);
  *igcd = g.igcd;
  *rgcd = g.rgcd;
  if (g.entries == 0 || *nCont > 0) return g.nonIntegral ? -1 : 0;
  // Tested before nonIntegral, so a coefficient above 1e8 gives 0 even beside a fractional one.
  if (g.big) {
    *igcd = 1;
    *rgcd = 0.0;
    return 0;
  }
  return g.nonIntegral ? -1 : 1;
}

// Judges the row as if divided by scale, which must not be 0: 1.5 and 2.5 at scale 0.5 become 3
// and 5.
int pre_row_coef_gcd_scaled(const BbLpData *lp, const BbIpData *ip, const int *colCount,
                            int *igcd, double *rgcd, double scale, int row, double tol,
                            double half, int *nCont, const char *isInt, const double *lb,
                            const double *ub, int skipCol) {
  *nCont = 0;
  if (lp->rowFlags[row] & BB_ROW_NONLINEAR) {
    *igcd = 1;
    *rgcd = 1.0;
    return 0;
  }
  const GcdScan g = scan(lp, ip, colCount, row, tol, half, nCont, isInt, scale, lb, ub, skipCol);
  *igcd = g.igcd;
  *rgcd = g.rgcd;
  if (g.entries == 0 || *nCont > 0) return g.nonIntegral ? -1 : 0;
  // A huge quotient clears both gcds but not the verdict, so a return of 1 can come with igcd 0.
  if (g.big) {
    *igcd = 0;
    *rgcd = 0.0;
  }
  return g.nonIntegral ? -1 : 1;
}

int pre_row_integral_scale(const BbLpData *lp, const BbIpData *ip, const char *isInt,
                           const int *colCount, double *scale, int row, int skipCol, double tol,
                           double half, int *nFlagged) {
  // This exit leaves both outputs unwritten.
  if (lp->rowFlags[row] & BB_ROW_NONLINEAR) return 0;
  *scale = 1.0;
  *nFlagged = 0;
  int qualifying = 0;
  bool continuous = false;
  double s = 1.0;
  for (const BbEntry &e : lp->rowMatrix[row]) {
    const int j = e.index;
    if (j == skipCol || (colCount && colCount[j] < 0)) continue;
    const double b = std::fabs(e.value);
    if (!(b > tol)) continue;
    if (b > 1e8) return 0;
    s = std::fmin(s, b);
    ++qualifying;
    const bool viaIp = ip && ip->colToInt && j < ip->colMapCapacity && ip->colToInt[j] >= 0;
    if (viaIp) continue;
    // Counts only columns that are integer through isInt alone; those found through the map were
    // passed over above.
    if (isInt && isInt[j]) ++*nFlagged;
    else continuous = true;
  }
  if (qualifying == 0 || continuous) return 0;
  int equal = 0;
  for (const BbEntry &e : lp->rowMatrix[row]) {
    const int j = e.index;
    if (j == skipCol || (colCount && colCount[j] < 0)) continue;
    const double b = std::fabs(e.value), q = b / s;
    if (q > 1e8) return 0;
    const double r = std::trunc(half + q);
    if (std::fabs(q - r) > (std::fabs(r) + 1.0) * tol) return 0;
    if (std::fabs(b - s) < tol) ++equal;
  }
  *scale = s;
  // 2 means that all counted coefficients equal the scale, as with 0.5 and 0.5; 3 and 3 return 1,
  // since the scale stays at 1.
  return equal == qualifying ? 2 : 1;
}
