// Laplace (double exponential) and logistic distributions with location mu and scale
// b or s.  Scale 0 is the point mass at mu; standardised points beyond a fixed cut are
// truncated.
#include <cmath>

#include "random/dist_common.h"

namespace {

// Where the standard Laplace density e^-|z| / 2 and the logistic CDF's tail reach
// 1e-15: ln(1999999999999999.8) and ln((1 - 2e-15) / 1e-15).
constexpr double kLaplaceZ = 35.23192357547063;
constexpr double kLogisticZ = 34.538776394910684;

}  // namespace

KXAPI int KXcalcPdfLaplace(double dX, double dMu, double dB, double *pdResult) {
  return dist_loc_scale_pdf(
      dX, dMu, dB, -kLaplaceZ, kLaplaceZ,
      [dB](double z) { return (1.0 / (dB + dB)) * std::exp(-std::fabs(z)); }, pdResult);
}

KXAPI int KXcalcCdfLaplace(double dX, double dMu, double dB, double *pdResult) {
  return dist_loc_scale_cdf(
      dX, dMu, dB, -kLaplaceZ, kLaplaceZ,
      [](double z) { return z < 0 ? 0.5 * std::exp(z) : 1.0 - 0.5 * std::exp(-z); }, pdResult);
}

KXAPI int KXcalcCdfInverseLaplace(double dP, double dMu, double dB, double *pdResult) {
  return dist_loc_scale_inverse(
      dP, dMu, dB, -kLaplaceZ, kLaplaceZ,
      [](double p) { return p < 0.5 ? std::log(2.0 * p) : -std::log(2.0 - 2.0 * p); }, pdResult);
}

// The density has a kink at mu, where the derivative does not exist.
KXAPI int KXcalcFirstPdfDerivativeLaplace(double dX, double dMu, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dB > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(dMu, dX)) return rc;
  if (dX == dMu) return KXERR_DERIVATIVE_UNAVAILABLE;
  // Divided by 2b and then by b: 2b^2 itself underflows for a scale near 1e-160.
  const double e = dX < dMu ? std::exp((dX - dMu) / dB) : -std::exp((dMu - dX) / dB);
  *pdResult = e / (2.0 * dB) / dB;
  return 0;
}

// The standardised limits, the upper one first.
KXAPI int KXcalcLimitingXLaplace(double *pdFirst, double *pdSecond) {
  if (!pdFirst || !pdSecond) return KXERR_ILLEGAL_NULL_POINTER;
  *pdFirst = kLaplaceZ;
  *pdSecond = -kLaplaceZ;
  return 0;
}

KXAPI int KXcalcPdfLogistic(double dX, double dMu, double dS, double *pdResult) {
  return dist_loc_scale_pdf(dX, dMu, dS, -kLogisticZ, kLogisticZ,
                            [dS](double z) {
                              const double e = std::exp(-z);
                              return e / (dS * (1.0 + e) * (1.0 + e));
                            },
                            pdResult);
}

KXAPI int KXcalcCdfLogistic(double dX, double dMu, double dS, double *pdResult) {
  return dist_loc_scale_cdf(dX, dMu, dS, -kLogisticZ, kLogisticZ,
                            [](double z) { return 1.0 / (1.0 + std::exp(-z)); }, pdResult);
}

KXAPI int KXcalcCdfInverseLogistic(double dP, double dMu, double dS, double *pdResult) {
  return dist_loc_scale_inverse(dP, dMu, dS, -kLogisticZ, kLogisticZ,
                                [](double p) { return std::log(p / (1.0 - p)); }, pdResult);
}

KXAPI int KXcalcFirstPdfDerivativeLogistic(double dX, double dMu, double dS, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dS > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(dMu, dX)) return rc;
  // f'(x) = w (w - 1) / (s^2 (1 + w)^3) with w = exp((mu - x) / s).  Below the location
  // w overflows (x = mu - 800 s); there the same value is v (1 - v) / (s^2 (1 + v)^3)
  // with v = 1 / w, which stays within (0, 1].  The division by s comes last: s^2
  // underflows for a scale near 1e-160.
  if (dX < dMu) {
    const double v = std::exp((dX - dMu) / dS);
    const double d = 1.0 + v;
    *pdResult = v * (1.0 - v) / (d * d * d) / dS / dS;
    return 0;
  }
  const double w = std::exp((dMu - dX) / dS);
  const double d = 1.0 + w;
  *pdResult = w * (w - 1.0) / (d * d * d) / dS / dS;
  return 0;
}

// The standardised limits, the lower one first.
KXAPI int KXcalcLimitingXLogistic(double *pdFirst, double *pdSecond) {
  if (!pdFirst || !pdSecond) return KXERR_ILLEGAL_NULL_POINTER;
  *pdFirst = -kLogisticZ;
  *pdSecond = kLogisticZ;
  return 0;
}
