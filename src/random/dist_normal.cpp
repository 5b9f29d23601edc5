// Normal distribution with mean mu and standard deviation sigma.  sigma = 0 is the
// point mass at mu.  Both tails are cut where the standard density falls to 1e-15.
#include "random/dist_normal.h"

#include <cmath>

#include "nlp/special/special.h"
#include "random/dist_common.h"

namespace {

// All four arrays run from the highest power down, the order the Horner chains read them in. The
// denominators end in a constant 1.0 written in the formulas, so kB and kD hold one entry fewer
// than their polynomials have terms.
constexpr double kA[6] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                          1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
constexpr double kB[5] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                          6.680131188771972e+01, -1.328068155288572e+01};
constexpr double kC[6] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                          -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
constexpr double kD[4] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                          3.754408661907416e+00};
constexpr double kLow = 0.02425;
constexpr double kHigh = 1.0 - kLow;  // 0.97575

// The tail formula at q = sqrt(-2 ln(tail probability)).
double tail(double q) {
  // Gives the lower-tail quantile, a negative number; the upper tail negates it. For p = 0.01, q =
  // 3.035 and the result is about -2.326.
  return (((((kC[0] * q + kC[1]) * q + kC[2]) * q + kC[3]) * q + kC[4]) * q + kC[5]) /
         ((((kD[0] * q + kD[1]) * q + kD[2]) * q + kD[3]) * q + 1.0);
}

// Below 0 the value is 0.5 erfc(-z / sqrt 2), the same number without the cancellation
// of 0.5 + 0.5 erf (at z = -8 that kept 2 digits: 6.1e-16 for 6.2e-16).
double standard_cdf(double z) {
  const double u = z / 1.4142135623730951;
  return u < 0 ? 0.5 * ev_erfc_upper(-u) : 0.5 * ev_erf(u) + 0.5;
}

}  // namespace

// p must lie strictly between 0 and 1: at either end the logarithm is infinite and the tail
// quotient becomes NaN.
double dist_acklam_quantile(double p) {
  if (p < kLow) return tail(std::sqrt(-2.0 * std::log(p)));
  if (p <= kHigh) {
    // The factor q makes this branch odd about the median: p = 0.5 gives exactly 0, p = 0.975
    // about 1.96.
    const double q = p - 0.5;
    const double r = q * q;
    return (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
           (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1.0);
  }
  return -tail(std::sqrt(-2.0 * std::log(1.0 - p)));
}

KXAPI int KXcalcPdfNormal(double dX, double dMean, double dSd, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  // The negated test also refuses a NaN, which sd < 0 would let through.
  if (!(dSd >= 0)) return KXERR_INVALID_STANDARD_DEVIATION;
  // The lambda takes the standardised z but returns a density in x, hence the division by dSd: at
  // the mean with dSd = 2 it gives 0.3989 / 2 = 0.1995.
  return dist_loc_scale_pdf(
      dX, dMean, dSd, -DIST_NORMAL_ZCUT, DIST_NORMAL_ZCUT,
      [dSd](double z) { return std::exp(-0.5 * z * z) / (dSd * DIST_SQRT_2PI); }, pdResult);
}

KXAPI int KXcalcCdfNormal(double dX, double dMean, double dSd, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dSd >= 0)) return KXERR_INVALID_STANDARD_DEVIATION;
  return dist_loc_scale_cdf(dX, dMean, dSd, -DIST_NORMAL_ZCUT, DIST_NORMAL_ZCUT, standard_cdf,
                            pdResult);
}

KXAPI int KXcalcCdfInverseNormal(double dP, double dMean, double dSd, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dSd >= 0)) return KXERR_INVALID_STANDARD_DEVIATION;
  // The quantile is approximate, so KXcalcCdfNormal of the result gives dP back only
  // approximately.
  return dist_loc_scale_inverse(dP, dMean, dSd, -DIST_NORMAL_ZCUT, DIST_NORMAL_ZCUT,
                                dist_acklam_quantile, pdResult);
}

// The limits are in standard units, lower first: for mean 10 and deviation 2 they correspond to
// about -6.4 and 26.4.
KXAPI int KXcalcLimitingXNormal(double *pdLower, double *pdUpper) {
  if (!pdLower || !pdUpper) return KXERR_ILLEGAL_NULL_POINTER;
  *pdLower = -DIST_NORMAL_ZCUT;
  *pdUpper = DIST_NORMAL_ZCUT;
  return 0;
}
