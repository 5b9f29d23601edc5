// Lognormal distribution: ln X normal with mean mu and standard deviation sigma > 0.
// The standardised point z = (ln x - mu) / sigma is cut where the normal one is.
#include <cmath>

#include "nlp/special/special.h"
#include "random/dist_common.h"
#include "random/dist_normal.h"

namespace {

// The checks of the functions with a point: x > 0 first, then sigma > 0.
int check_point(double x, double sigma, const double *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(x > 0)) return KXERR_INVALID_VALUE;
  if (!(sigma > 0)) return KXERR_INVALID_STANDARD_DEVIATION;
  return 0;
}

}  // namespace

KXAPI int KXcalcPdfLogNormal(double dX, double dMu, double dSigma, double *pdResult) {
  if (const int rc = check_point(dX, dSigma, pdResult)) return rc;
  const double d = std::log(dX) - dMu;
  const double z = d / dSigma;
  if (z < -DIST_NORMAL_ZCUT || z > DIST_NORMAL_ZCUT) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = std::exp(-d * d / (2.0 * dSigma * dSigma)) / (dSigma * dX * DIST_SQRT_2PI);
  return 0;
}

KXAPI int KXcalcCdfLogNormal(double dX, double dMu, double dSigma, double *pdResult) {
  if (const int rc = check_point(dX, dSigma, pdResult)) return rc;
  const double d = std::log(dX) - dMu;
  const double z = d / dSigma;
  if (z < -DIST_NORMAL_ZCUT) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  if (z > DIST_NORMAL_ZCUT) {
    *pdResult = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = 0.5 + 0.5 * ev_erf(d / (dSigma * 1.4142135623730951));
  return 0;
}

KXAPI int KXcalcCdfInverseLogNormal(double dP, double dMu, double dSigma, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dSigma > 0)) return KXERR_INVALID_STANDARD_DEVIATION;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dP == 0 || dP == 1) {
    *pdResult = std::exp(dMu + (dP == 0 ? -DIST_NORMAL_ZCUT : DIST_NORMAL_ZCUT) * dSigma);
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = std::exp(dMu + dSigma * dist_acklam_quantile(dP));
  return 0;
}

KXAPI int KXcalcFirstPdfDerivativeLogNormal(double dX, double dMu, double dSigma,
                                            double *pdResult) {
  if (const int rc = check_point(dX, dSigma, pdResult)) return rc;
  const double lx = std::log(dX);
  const double d = lx - dMu;
  const double s2 = dSigma * dSigma;
  const double e = std::exp(d * d / (-2.0 * s2));
  if (e == 0.0) {
    // Far in either tail the exponential underflows while x^2 may underflow to 0 too (x
    // below about 1e-154): the derivative is 0 there, not 0 / 0.
    *pdResult = 0.0;
    return 0;
  }
  const double den = dX * dX * s2 * dSigma * DIST_SQRT_2PI;
  if (std::isnormal(den)) {
    *pdResult = e * (dMu - lx - s2) / den;
    return 0;
  }
  // x^2 sigma^3 underflowed or overflowed: the same quotient with x divided out last.
  *pdResult = e * (dMu - lx - s2) / (s2 * dSigma * DIST_SQRT_2PI) / dX / dX;
  return 0;
}
