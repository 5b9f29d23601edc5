// Special functions shared by the distributions (log gamma, log beta, factorials, the
// integer test) and the CSV log helper.
#include <climits>
#include <cmath>
#include <cstdio>

#include "random/dist_common.h"

double dist_stirling_lngamma(double x) {
  // Not defined for x <= 0: the shift below would multiply through zero or negative
  // values (and never end for a very negative x).
  if (!(x > 0)) return x == 0 ? HUGE_VAL : NAN;
  double z = x;
  double s = 0.0;
  if (z < 7.0) {
    double f = z;
    int k = 1;
    while (x + k < 7.0) {
      f *= x + k;
      ++k;
    }
    z = x + k;
    s = -std::log(f);
  }
  const double w = 1.0 / z;
  const double w2 = w * w;
  return (z - 0.5) * std::log(z) + 0.918938533204673 - z + s +
         (((-0.000595238095238 * w2 + 0.000793650793651) * w2 - 0.002777777777778) * w2 +
          0.083333333333333) /
             z;
}

double dist_log_factorial(int n) {
  double s = 0.0;
  for (long long i = 2; i <= n; ++i) s += std::log(static_cast<double>(i));
  return s;
}

KXAPI int KXI_calcLogGama(double dX, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  *pdResult = dist_stirling_lngamma(dX);
  return 0;
}

KXAPI int KXI_calcLogBetaFunction(double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  *pdResult =
      dist_stirling_lngamma(dA) + dist_stirling_lngamma(dB) - dist_stirling_lngamma(dA + dB);
  return 0;
}

// n! for n <= 12 (479001600 is the largest that fits an int); larger n would overflow,
// so they give the largest int.
KXAPI int KXI_getFactorial(int n) {
  if (n > 12) return INT_MAX;
  int f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

KXAPI int KXI_isNumberInteger(double dX) {
  if (dX == std::floor(dX)) return 1;
  return std::fabs(dX - std::floor(dX + 0.5)) < 1e-14 * dX ? 1 : 0;
}

KXAPI int KXI_writeToLogFile(const char *pszText) {
  if (!pszText) return -1;
  std::FILE *f = std::fopen("LogFile.csv", "a");
  if (!f) return -1;
  const bool wrote = std::fprintf(f, "%s\n", pszText) >= 0;
  const int rc = std::fclose(f);
  return (rc == 0 && wrote) ? 0 : -1;
}
