// Gamma distribution with scale theta and shape alpha: density
// x^(alpha-1) e^(-x/theta) / (theta^alpha Gamma(alpha)) on x > 0.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_gamma_core.h"

namespace {

int check(double scale, double shape) {
  // An infinite scale spreads the law over no finite region (x / scale was inf / inf or
  // 0, NaN or a limit with status 0); it is refused like one at or below 0.
  if (!(scale > 0 && scale < HUGE_VAL)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  // An infinite shape is out of range as well: its CDF came out as NaN.
  if (!(shape > 0 && std::isfinite(shape))) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  return 0;
}

}  // namespace

KXAPI int KXcalcPdfGamma(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check(dScale, dShape)) return rc;
  if (!(dX > 0)) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const double d = dist_gamma_density(dX, dScale, dShape, dist_gamma_lngamma(dShape));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(false, dX, dScale, dShape, d, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfGamma(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check(dScale, dShape)) return rc;
  if (!(dX > 0)) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const double p = dist_incgamma(dShape, dX / dScale, dist_gamma_lngamma(dShape));
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_truncate(true, dX, dScale, dShape, p, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcCdfInverseGamma(double dP, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check(dScale, dShape)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  double v = 0.0;
  bool written = false;
  const int rc = dist_gamma_quantile(dScale, dShape, dP, &v, &written);
  if (written) *pdResult = v;
  return rc;
}

KXAPI int KXcalcLimitingXGamma(double dScale, double dShape, double dWhich, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check(dScale, dShape)) return rc;
  return dist_gamma_tail_limit(dScale, dShape, dWhich, pdResult);
}

KXAPI int KXI_calcPdfGammaForLimit(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  *pdResult = dist_gamma_density(dX, dScale, dShape, dist_gamma_lngamma(dShape));
  return 0;
}
