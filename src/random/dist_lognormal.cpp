// Lognormal distribution: ln X normal with mean mu and standard deviation sigma > 0.
// The standardised point z = (ln x - mu) / sigma is cut where the normal one is.
#include <cmath>

#include "nlp/special/special.h"
#include "random/dist_common.h"
#include "random/dist_normal.h"

namespace {

// The checks of the functions with a point: x > 0 first, then sigma > 0, then a mu that
// is a number (a NaN mu gave NaN with status 0).
int check_point(double x, double mu, double sigma, const double *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(x > 0)) return KXERR_INVALID_VALUE;
  if (!(sigma > 0 && sigma < HUGE_VAL)) return KXERR_INVALID_STANDARD_DEVIATION;
  if (std::isnan(mu)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  return 0;
}

}  // namespace

KXAPI int KXcalcPdfLogNormal(double dX, double dMu, double dSigma, double *pdResult) {
  if (const int rc = check_point(dX, dMu, dSigma, pdResult)) return rc;
  const double d = std::log(dX) - dMu;
  const double z = d / dSigma;
  if (z < -DIST_NORMAL_ZCUT || z > DIST_NORMAL_ZCUT) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  const double two_s2 = 2.0 * dSigma * dSigma;
  // A sigma below about 1e-154 or above about 1e154 makes 2 sigma^2 0 or infinite, and
  // d^2 / (2 sigma^2) 0/0 or inf/inf: the exponent is then formed from z.
  const double e = std::isnormal(two_s2) ? std::exp(-d * d / two_s2) : std::exp(-0.5 * z * z);
  *pdResult = e / (dSigma * dX * DIST_SQRT_2PI);
  return 0;
}

KXAPI int KXcalcCdfLogNormal(double dX, double dMu, double dSigma, double *pdResult) {
  if (const int rc = check_point(dX, dMu, dSigma, pdResult)) return rc;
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
  // Below the median 0.5 erfc(-u): 0.5 + 0.5 erf(u) lost the digits of the lower tail.
  const double u = d / (dSigma * 1.4142135623730951);
  *pdResult = u < 0 ? 0.5 * ev_erfc_upper(-u) : 0.5 + 0.5 * ev_erf(u);
  return 0;
}

KXAPI int KXcalcCdfInverseLogNormal(double dP, double dMu, double dSigma, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dSigma > 0 && dSigma < HUGE_VAL)) return KXERR_INVALID_STANDARD_DEVIATION;
  if (std::isnan(dMu)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dP == 0 || dP == 1) {
    return dist_put_quantile(
        std::exp(dMu + (dP == 0 ? -DIST_NORMAL_ZCUT : DIST_NORMAL_ZCUT) * dSigma),
        KXERR_DISTRIBUTION_VALUE_TRUNCATED, pdResult);
  }
  return dist_put_quantile(std::exp(dMu + dSigma * dist_acklam_quantile(dP)), 0, pdResult);
}

KXAPI int KXcalcFirstPdfDerivativeLogNormal(double dX, double dMu, double dSigma,
                                            double *pdResult) {
  if (const int rc = check_point(dX, dMu, dSigma, pdResult)) return rc;
  const double lx = std::log(dX);
  const double d = lx - dMu;
  const double s2 = dSigma * dSigma;
  const double den = dX * dX * s2 * dSigma * DIST_SQRT_2PI;
  if (!std::isnormal(s2) || !std::isnormal(den)) {
    // sigma^2 or x^2 sigma^3 underflowed or overflowed (sigma below about 1e-154 or above
    // about 1e154, x near 0): the same derivative written in z = d / sigma,
    // -pdf (1 + z / sigma) / x, which forms neither d^2 / sigma^2 nor x^2 sigma^3.
    const double z = d / dSigma;
    const double ez = std::exp(-0.5 * z * z);
    *pdResult = ez == 0.0 ? 0.0 : -ez * (1.0 + z / dSigma) / (dSigma * dX * DIST_SQRT_2PI) / dX;
    return 0;
  }
  // An infinite mu puts every x infinitely far out: the exponential is 0 and so is the
  // derivative (not 0 times the infinite mu - ln x).
  const double e = std::exp(d * d / (-2.0 * s2));
  *pdResult = e == 0.0 ? 0.0 : e * (dMu - lx - s2) / den;
  return 0;
}
