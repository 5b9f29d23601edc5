// Cauchy distribution with location m and scale s, truncated at the standard points
// where the standard density falls to 1e-15.
#include <cmath>

#include "random/dist_common.h"

namespace {

// The family's pi, 1/pi and standard tail limit sqrt(1/(pi 1e-15) - 1).
constexpr double kPi = 3.141592653589;
constexpr double kInvPi = 0.31830988618387107;
constexpr double kZ = 17841241.161529936;

}  // namespace

KXAPI int KXcalcPdfCauchy(double dX, double dLoc, double dScale, double *pdResult) {
  const double u = dX - dLoc;  // the density is formed from x - loc, not from z
  return dist_loc_scale_pdf(
      dX, dLoc, dScale, -kZ, kZ,
      [u, dScale](double z) {
        const double q = (u * u + dScale * dScale) * kPi;
        if (std::isnormal(q)) return dScale / q;
        // u^2 + s^2 underflowed or overflowed (a scale below about 1e-154 or above about
        // 1e154): the same density from the standardised point, the scale divided out last.
        return 1.0 / ((1.0 + z * z) * kPi) / dScale;
      },
      pdResult);
}

KXAPI int KXcalcCdfCauchy(double dX, double dLoc, double dScale, double *pdResult) {
  return dist_loc_scale_cdf(dX, dLoc, dScale, -kZ, kZ, [](double z) { return std::atan(z) * kInvPi + 0.5; }, pdResult);
}

KXAPI int KXcalcCdfInverseCauchy(double dP, double dLoc, double dScale, double *pdResult) {
  return dist_loc_scale_inverse(dP, dLoc, dScale, -kZ, kZ, [](double p) { return std::tan((p - 0.5) * kPi); },
                                pdResult);
}

KXAPI int KXcalcFirstPdfDerivativeCauchy(double dX, double dLoc, double dScale, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dScale > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(dLoc, dX)) return rc;
  const double u = dX - dLoc;
  const double q = u * u + dScale * dScale;
  const double q2 = q * q * kPi;
  if (std::isnormal(q2)) {
    *pdResult = dScale * (-2.0) * u / q2;
    return 0;
  }
  // q^2 underflowed to 0 (0/0 at x = m) or overflowed (inf/inf): the derivative from the
  // standardised point z, -2 z / ((1 + z^2)^2 pi) / s^2, with the scale divided out last.
  // Beyond |z| = 1 it is written in t = 1/z as -2 (t/s)^2 t / ((1 + t^2)^2 pi), where
  // t/s = 1/u, so that a z whose square overflows (or an infinite z) still gives the
  // tail's value -2 s / (pi u^3) instead of inf/inf.
  const double z = u / dScale;
  if (std::fabs(z) <= 1.0) {
    const double w = 1.0 + z * z;
    *pdResult = (-2.0 * z / (w * w * kPi)) / dScale / dScale;
    return 0;
  }
  const double t = dScale / u;
  const double w = 1.0 + t * t;
  const double ts = 1.0 / u;
  *pdResult = -2.0 * ts * ts * t / (w * w * kPi);
  return 0;
}

KXAPI int KXcalcLimitingXCauchy(double *pdLower, double *pdUpper) {
  if (!pdLower || !pdUpper) return KXERR_ILLEGAL_NULL_POINTER;
  *pdLower = -kZ;
  *pdUpper = kZ;
  return 0;
}
