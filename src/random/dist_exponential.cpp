// Exponential distribution with rate lambda: the gamma distribution with scale 1/lambda
// and shape 1 (its CDF through the incomplete gamma function), with a closed-form tail
// limit of its own.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_gamma_core.h"

namespace {

// Checks shared by the density and the CDF; theta receives 1/lambda.
int point_checks(double x, double rate, double *theta, double *result) {
  if (!(rate > 0)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(x >= 0)) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  *theta = 1.0 / rate;
  if (!(*theta > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (x == 0) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  return 0;
}

}  // namespace

KXAPI int KXcalcPdfExponential(double dX, double dRate, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  double theta = 0.0;
  if (const int rc = point_checks(dX, dRate, &theta, pdResult)) return rc;
  const double d = std::exp(-dX / theta - std::log(theta));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(false, dX, theta, 1.0, d, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfExponential(double dX, double dRate, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  double theta = 0.0;
  if (const int rc = point_checks(dX, dRate, &theta, pdResult)) return rc;
  const double p = dist_incgamma(1.0, dX / theta, dist_gamma_lngamma(1.0));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(true, dX, theta, 1.0, p, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfInverseExponential(double dP, double dRate, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dRate > 0)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  const double theta = 1.0 / dRate;
  if (!(theta > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_quantile(theta, 1.0, dP, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcLimitingXExponential(double dRate, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dRate > 0)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  // An infinite rate has the scale 0, which the other functions refuse with 2342 (the
  // limit came out as NaN).
  if (!std::isfinite(dRate)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  *pdResult = -(1.0 / dRate) * std::log(DIST_LIMIT_DENSITY / dRate);
  return 0;
}
