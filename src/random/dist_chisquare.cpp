// Chi-square distribution with k degrees of freedom: the gamma distribution with scale 2
// and shape k/2.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_gamma_core.h"

namespace {

// Evaluates the chi-square density, CDF, quantile and tail limit by handing the shape k/2 and this
// fixed scale to the shared gamma routines. Each function checks its arguments, halves the degrees
// of freedom, and passes on the status of the gamma helper.
constexpr double kTheta = 2.0;

}  // namespace

KXAPI int KXcalcPdfChiSquare(double dX, double dDf, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dDf > 0 && std::isfinite(dDf))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  // Written as a negation so that a NaN point is refused along with 0 and negative ones.
  if (!(dX > 0)) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const double alpha = dDf / 2.0;
  // Halving the smallest denormal rounds to 0, so a positive dDf can still give no usable shape.
  if (!(alpha > 0)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  const double d = dist_gamma_density(dX, kTheta, alpha, dist_gamma_lngamma(alpha));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(false, dX, kTheta, alpha, d, &v, &written);
  // The caller's value stays untouched unless the helper reports that it produced one.
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfChiSquare(double dX, double dDf, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dDf > 0 && std::isfinite(dDf))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dX > 0)) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const double alpha = dDf / 2.0;
  if (!(alpha > 0)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  // The incomplete gamma takes x divided by the scale: 2 degrees of freedom at x = 3 give shape 1
  // at 1.5, that is 1 - e^-1.5, about 0.777.
  const double p = dist_incgamma(alpha, 0.5 * dX, dist_gamma_lngamma(alpha));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(true, dX, kTheta, alpha, p, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfInverseChiSquare(double dP, double dDf, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dDf > 0 && std::isfinite(dDf))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  const double alpha = dDf / 2.0;
  if (!(alpha > 0)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_quantile(kTheta, alpha, dP, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

// Unlike the gamma limit, this one always writes its result: 0 on every failure.
KXAPI int KXcalcLimitingXChiSquare(double dDf, double dWhich, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  *pdResult = 0.0;
  if (!(dDf > 0 && std::isfinite(dDf))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  const double alpha = dDf / 2.0;
  if (!(alpha > 0)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  double v = 0.0;
  const int rc = dist_gamma_tail_limit(kTheta, alpha, dWhich, &v);
  // Only the status for a missing limit keeps the 0 set on entry; with any other status v is
  // copied out.
  if (rc != KXERR_NO_LIMITING_PDF) *pdResult = v;
  return rc;
}
