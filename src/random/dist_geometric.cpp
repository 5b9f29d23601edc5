// Geometric distribution of the failures before the first success, success
// probability p: P(X = x) = p (1 - p)^x.  Closed form, no tables.
#include <climits>
#include <cmath>

#include "random/dist_common.h"

namespace {

bool prob_ok(double p) { return p > 0 && p <= 1; }

// ln(1 - p).  Below 1/2, 1 - p rounds (its relative error, some 1e-16 / p, went into
// every power: for p 1e-12 the CDF and the quantile were off by 1e-4 relative), so the
// logarithm is taken by log1p there; from 1/2 on 1 - p is exact and the plain forms
// stand.
double log_fail(double p) { return std::log1p(-p); }
bool small_p(double p) { return p < 0.5; }

}  // namespace

KXAPI int KXcalcPdfGeometric(int nX, double dProb, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!prob_ok(dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  *pdResult = small_p(dProb) ? std::exp(nX * log_fail(dProb)) * dProb
                             : std::pow(1.0 - dProb, nX) * dProb;
  return 0;
}

KXAPI int KXcalcCdfGeometric(int nX, double dProb, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!prob_ok(dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  *pdResult = small_p(dProb) ? -std::expm1((nX + 1.0) * log_fail(dProb))
                             : 1.0 - std::pow(1.0 - dProb, nX + 1.0);
  return 0;
}

// The largest x with P(X <= x) <= q; levels below P(X = 0) = p have none.
KXAPI int KXcalcCdfInverseGeometric(double dP, double dProb, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!prob_ok(dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= dProb && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  const double k =
      small_p(dProb) ? std::floor(std::log1p(-dP) / log_fail(dProb)) - 1.0
                     : std::floor(std::log(1.0 - dP) / std::log(1.0 - dProb)) - 1.0;
  // An infinite or undefined quotient (q = 1, p = 1, or a p so small that 1 - p rounds
  // to 1), or one beyond the int range, gives the largest int.
  if (!std::isfinite(k) || k >= static_cast<double>(INT_MAX))
    *pnResult = INT_MAX;
  else
    *pnResult = k > 0 ? static_cast<int>(k) : 0;
  return 0;
}
