// Special functions shared by the distributions (log gamma, log beta, factorials, the
// integer test) and the CSV log helper.
#include <climits>
#include <cmath>
#include <cstdio>

#include "random/dist_common.h"

namespace {
constexpr int kLogFactorialSumTerms = 100000;
}  // namespace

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
  return (z - 0.5) * std::log(z) + 0.918938533204673 - z + s + dist_stirling_tail(z);
}

double dist_stirling_tail(double z) {
  const double w = 1.0 / z;
  const double w2 = w * w;
  return (((-0.000595238095238 * w2 + 0.000793650793651) * w2 - 0.002777777777778) * w2 +
          0.083333333333333) /
         z;
}

double dist_lngamma_drop(double z, double s) {
  // Below 1e5 the plain difference loses less than about 1e-10 and is kept as it is.
  // Above, ln Gamma(z) and ln Gamma(z + s) are numbers near z ln z whose difference
  // keeps only some of their digits (for z of 5e14 not one), so the Stirling series of
  // both is subtracted term by term: (z - 1/2) ln z - (z + s - 1/2) ln(z + s) + s is
  // -s ln z - (z + s - 1/2) log1p(s / z) + s.
  if (!(z >= 1e5) || !(s > 0))
    return dist_stirling_lngamma(z) - dist_stirling_lngamma(z + s);
  return -s * std::log(z) - (z + s - 0.5) * std::log1p(s / z) + s + dist_stirling_tail(z) -
         dist_stirling_tail(z + s);
}

double dist_log_beta(double a, double b) {
  const double small = a < b ? a : b, large = a < b ? b : a;
  if (!(large >= 1e5))
    return dist_stirling_lngamma(a) + dist_stirling_lngamma(b) - dist_stirling_lngamma(a + b);
  return dist_stirling_lngamma(small) + dist_lngamma_drop(large, small);
}

double dist_log_factorial(int n) {
  // A plain sum of logarithms up to 100000 terms.  Beyond, the sum costs a logarithm a
  // term (near 2^31 some ten seconds a call, and the tail-limit searches call it some
  // thirty times), and its rounding grows with n, while ln Gamma(n + 1) by the Stirling
  // series is as accurate as a double there.
  if (n > kLogFactorialSumTerms) return dist_stirling_lngamma(static_cast<double>(n) + 1.0);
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
  *pdResult = dist_log_beta(dA, dB);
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
