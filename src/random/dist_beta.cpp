// Beta distribution on [0, 1] with shapes a (exponent of x) and b (exponent of 1 - x).
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_incbeta.h"

namespace {

// Points this close to 0 or 1 count as the ends of the support.
constexpr double kEndLow = 1e-15;
constexpr double kEndHigh = 0.999999999999999;

bool shapes_ok(double a, double b) { return a > 0 && b > 0; }

}  // namespace

KXAPI int KXcalcPdfBeta(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!shapes_ok(dA, dB)) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  if (!(dX >= 0 && dX <= 1)) return KXERR_INVALID_VALUE;
  if (dX <= kEndLow || dX >= kEndHigh) {
    // The arcsine density is reported as unbounded at its ends; every other density
    // counts as 0 there.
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
  if (dX <= kEndLow) {
    *pdResult = 0.0;
    return 0;
  }
  if (dX >= kEndHigh) {
    *pdResult = 1.0;
    return 0;
  }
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
