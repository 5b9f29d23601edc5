// Beta distribution on [0, 1] with shapes a (exponent of x) and b (exponent of 1 - x).
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_incbeta.h"

namespace {

// An infinite shape is no law (its formulas give NaN), like one at or below 0.
bool shapes_ok(double a, double b) {
  return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b);
}

}  // namespace

KXAPI int KXcalcPdfBeta(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!shapes_ok(dA, dB)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  if (!(dX >= 0 && dX <= 1)) return KXERR_INVALID_VALUE;
  if (dX == 0 || dX == 1) {
    // At the ends themselves the arcsine density is reported as unbounded and every
    // other density as 0.  Points inside (0, 1), however close to an end, take the
    // density itself: within 1e-15 of an end it was taken as 0 (or 1e30 for the
    // arcsine), far from the density there (uniform Beta(1, 1) at 1e-16: 0 for 1;
    // Beta(0.3, 2) at 1e-16: 0 for 6.2e10; the arcsine at 1e-16: 1e30 for 3.2e7).
    *pdResult = (dA == 0.5 && dB == 0.5) ? DIST_SPIKE : 0.0;
    return 0;
  }
  const double lnB = dist_log_beta(dA, dB);
  *pdResult = std::exp((dA - 1.0) * std::log(dX) + (dB - 1.0) * std::log(1.0 - dX) - lnB);
  return 0;
}

KXAPI int KXcalcCdfBeta(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!shapes_ok(dA, dB)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  if (!(dX >= 0 && dX <= 1)) return KXERR_INVALID_VALUE;
  // Every point inside (0, 1) is summed, also those within 1e-15 of an end: a shape
  // below 1 (or a large other shape) puts much mass there, so taking 0 and 1 for them
  // was far off (Beta(0.05, 2) at 1e-15: 0 for 0.18, and 0.19 at 2e-15 just above).
  // 0 and 1 themselves give 0 and 1.
  int fault = 0;
  *pdResult = dist_incbeta(dX, dA, dB, dist_log_beta(dA, dB), &fault);
  return 0;
}

KXAPI int KXcalcCdfInverseBeta(double dP, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!shapes_ok(dA, dB)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dP == 0 || dP == 1) {
    *pdResult = dP;
    return 0;
  }
  int fault = 0;
  *pdResult = dist_incbeta_inv(dA, dB, dist_log_beta(dA, dB), dP, &fault);
  return 0;
}
