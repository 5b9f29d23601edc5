// Gumbel distribution of maxima with location m and scale s: density
// (1/s) e^(-z) exp(-e^(-z)) with z = (x - m)/s, truncated at two fixed standard points.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_root.h"

namespace {

// The standard tail limits, as the root search finds them for the standard density
// less 1e-15 (KXcalcLimitingXGumbel recomputes them).
constexpr double kZL = -3.643261368614092;
constexpr double kZU = 34.35820154965546;

// Standard density with the family's truncation.
double standard_density(double z, int *status) {
  if (z < kZL || z > kZU) {
    *status = KXERR_DISTRIBUTION_VALUE_TRUNCATED;
    return 0.0;
  }
  *status = 0;
  return std::exp(-z) * std::exp(-std::exp(-z));
}

// One standard tail limit: where the standard density falls to 1e-15 inside [lo, hi].
// 2349 at the search's cap, else the status of its last density evaluation.
int dist_gumbel_limit(double start1, double start2, double lo, double hi, double *result) {
  auto g = [](double z, int *st) { return standard_density(z, st) - DIST_LIMIT_DENSITY; };
  int last = 0;
  const int rc = dist_root_search(g, lo, hi, start1, start2, result, &last);
  return rc ? rc : last;
}

}  // namespace

KXAPI int KXcalcPdfGumbel(double dX, double dLoc, double dScale, double *pdResult) {
  return dist_loc_scale_pdf(dX, dLoc, dScale, kZL, kZU,
                            [dScale](double z) {
                              const double u = std::exp(-z);
                              return (1.0 / dScale) * u * std::exp(-u);
                            },
                            pdResult);
}

KXAPI int KXcalcCdfGumbel(double dX, double dLoc, double dScale, double *pdResult) {
  return dist_loc_scale_cdf(dX, dLoc, dScale, kZL, kZU, [](double z) { return std::exp(-std::exp(-z)); }, pdResult);
}

KXAPI int KXcalcCdfInverseGumbel(double dP, double dLoc, double dScale, double *pdResult) {
  return dist_loc_scale_inverse(dP, dLoc, dScale, kZL, kZU, [](double p) { return -std::log(-std::log(p)); },
                                pdResult);
}

KXAPI int KXcalcFirstPdfDerivativeGumbel(double dX, double dLoc, double dScale, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dScale > 0)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (const int rc = dist_check_loc_point(dLoc, dX)) return rc;
  const double u = std::exp((dLoc - dX) / dScale);
  const double e = std::exp(-u);
  if (e == 0.0) {
    // Far below the location exp(-u) underflows (u above about 745, or u infinite): the
    // derivative is 0 there, where u (u - 1) e^(-u) would form inf * 0.
    *pdResult = 0.0;
    return 0;
  }
  const double inv2 = 1.0 / (dScale * dScale);
  if (std::isnormal(inv2)) {
    *pdResult = inv2 * u * (u - 1.0) * e;
    return 0;
  }
  // 1/s^2 overflowed (a scale below about 1e-154) or underflowed: the standard derivative
  // first, so that its zero at the mode stays 0 instead of inf * 0, and the scale divided
  // out last.
  const double w = u * (u - 1.0) * e;
  *pdResult = w == 0.0 ? 0.0 : w / dScale / dScale;
  return 0;
}

KXAPI int KXcalcLimitingXGumbel(double *pdLower, double *pdUpper) {
  if (!pdLower || !pdUpper) return KXERR_ILLEGAL_NULL_POINTER;
  double upper = 0.0, lower = 0.0;
  int rc = dist_gumbel_limit(0.0, 1.0, 0.0, 9999999.0, &upper);
  if (rc) return rc;
  *pdUpper = upper;
  rc = dist_gumbel_limit(0.0, -1.0, -9999999.0, 0.0, &lower);
  if (rc) return rc;
  *pdLower = lower;
  return 0;
}
