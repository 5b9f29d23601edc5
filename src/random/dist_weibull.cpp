// Weibull distribution with scale lambda and shape k: F(x) = 1 - exp(-(x/lambda)^k) for
// x >= 0.  lambda = 0 is the point mass at 0.  The upper tail is cut at the point above
// the mean where the density falls to 1e-15, found by the root search.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_root.h"

namespace {

constexpr double kBoxHigh = 9999999.0;

double density(double x, double lambda, double k) {
  // Far in the tail the exponential underflows while the power before it may overflow
  // (x = 1e200, k = 7): their product is 0, not 0 times infinity.
  const double e = std::exp(-std::pow(x / lambda, k));
  if (e == 0) return 0.0;
  const double v = (k / lambda) * std::pow(x / lambda, k - 1.0) * e;
  if (!std::isnan(v)) return v;
  // k / lambda or (x / lambda)^(k - 1) left the double range (0 * inf): at x = 0 the
  // density's limit, elsewhere the same density through logarithms.
  if (x == 0) return k > 1 ? 0.0 : (k == 1 ? 1.0 / lambda : HUGE_VAL);
  return std::exp(std::log(k) - k * std::log(lambda) + (k - 1.0) * std::log(x) -
                  std::pow(x / lambda, k));
}

// Bisection for the root of g on [lo, hi], where g(lo) > 0 >= g(hi) and g falls on the
// whole interval.  Ends when the interval no longer shrinks.
template <typename G>
double bisect_falling(G &g, double lo, double hi) {
  for (int i = 0; i < 2000; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    int st = 0;
    if (g(mid, &st) > 0)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

// x_lim, the root of f - 1e-15 above the mean lambda Gamma(1 + 1/k).  The search box
// starts at the mean, which keeps it on the upper tail.  The secant search from the
// mean and the mean + 1 can stall: for k above about 3.5 the mean lies below the mode,
// so the density still rises from its start points, and a steep tail can trap it in a
// two-point cycle.  The density falls everywhere above the larger of mean and mode, so
// when the search stops at its step cap and the box holds a sign change there, the
// root is found by bisection instead.  A large scale or a small shape puts the root
// above the box (scale 1e8 and shape 2 have their mean there, scale 1 and shape 0.1
// their root near 2.2e10): the density still lies above 1e-15 at the box's top, and the
// root is bracketed by doubling beyond it and bisected; the search had no root to find
// and every density below 1e-13, CDF above 0.99 and quantile at 1 failed with 2349.
// 0, or 2349 with the last trial point in *x.
int upper_limit(double lambda, double k, double *x) {
  const double mu = lambda * std::exp(dist_stirling_lngamma(1.0 + 1.0 / k));
  auto g = [lambda, k](double t, int *st) {
    *st = 0;
    return density(t, lambda, k) - DIST_LIMIT_DENSITY;
  };
  const int rc = dist_root_search(g, mu, kBoxHigh, mu, mu + 1.0, x, nullptr);
  if (rc == 0) return 0;
  const double mode = k > 1 ? lambda * std::pow((k - 1.0) / k, 1.0 / k) : 0.0;
  const double lo = mode > mu ? mode : mu;
  int st = 0;
  if (!(g(lo, &st) > 0)) return rc;
  if (lo < kBoxHigh && !(g(kBoxHigh, &st) > 0)) {
    *x = bisect_falling(g, lo, kBoxHigh);
    return 0;
  }
  double a = lo > kBoxHigh ? lo : kBoxHigh, b = 2.0 * a;
  while (g(b, &st) > 0) {
    a = b;
    b *= 2.0;
    if (std::isinf(b)) return rc;
  }
  *x = bisect_falling(g, a, b);
  return 0;
}

// The checks of the density, CDF and quantile: shape first, then scale (0 allowed).
// An infinite shape or scale is out of range (its density came out as NaN).
int check_shape_scale(double lambda, double k) {
  if (!(k > 0 && std::isfinite(k))) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  if (!(lambda >= 0 && lambda < HUGE_VAL)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  return 0;
}

// The checks of the derivative and the limit: scale first (0 refused), then shape.
int check_scale_shape(double lambda, double k) {
  if (!(lambda > 0 && lambda < HUGE_VAL)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (!(k > 0 && std::isfinite(k))) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  return 0;
}

// The density or CDF value v at x after the upper tail cut: v as it is when `inside`
// (a value that no cut touches), else v up to the upper limit and `beyond` with 2353
// above it; 2349 with nothing written when the limit's search fails.
int cut_upper_tail(bool inside, double x, double lambda, double k, double v, double beyond,
                   double *result) {
  if (!inside) {
    double lim = 0;
    if (upper_limit(lambda, k, &lim)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
    if (x > lim) {
      *result = beyond;
      return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
    }
  }
  *result = v;
  return 0;
}

}  // namespace

// Below the support (x < 0) the density is 0.
KXAPI int KXcalcPdfWeibull(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_shape_scale(dScale, dShape)) return rc;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;  // no point of the line (gave NaN)
  if (dScale == 0) {
    *pdResult = dX == 0 ? DIST_SPIKE : 0.0;
    return 0;
  }
  if (dX < 0) {
    *pdResult = 0.0;
    return 0;
  }
  const double v = density(dX, dScale, dShape);
  return cut_upper_tail(!(v < DIST_TRUNC_DENSITY), dX, dScale, dShape, v, 0.0, pdResult);
}

KXAPI int KXcalcCdfWeibull(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_shape_scale(dScale, dShape)) return rc;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;
  if (dScale == 0 || dX < 0) {
    *pdResult = dX >= 0 ? 1.0 : 0.0;
    return 0;
  }
  // -expm1(-t), not 1 - exp(-t): near 0, where F is about t, the difference kept no
  // digit of a small t (x 1e-20 on scale 1 and shape 1 gave 0).
  const double f = -std::expm1(-std::pow(dX / dScale, dShape));
  return cut_upper_tail(!(f > DIST_CDF_BAND_HIGH), dX, dScale, dShape, f, 1.0, pdResult);
}

KXAPI int KXcalcCdfInverseWeibull(double dP, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_shape_scale(dScale, dShape)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dScale == 0 || dP == 0) {
    *pdResult = 0.0;
    return 0;
  }
  if (dP == 1) {
    double lim = 0;
    if (upper_limit(dScale, dShape, &lim)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
    return dist_put_quantile(lim, KXERR_DISTRIBUTION_VALUE_TRUNCATED, pdResult);
  }
  // -log1p(-p) keeps a small level's digits, which ln(1 - p) lost (p 1e-20 gave 0).  A
  // power beyond the double range beside a small scale is joined to it in logarithms.
  const double t = -std::log1p(-dP);
  const double f = std::pow(t, 1.0 / dShape);
  return dist_put_quantile(
      std::isinf(f) ? std::exp(std::log(dScale) + std::log(t) / dShape) : dScale * f, 0, pdResult);
}

KXAPI int KXcalcFirstPdfDerivativeWeibull(double dX, double dScale, double dShape,
                                          double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_scale_shape(dScale, dShape)) return rc;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;
  if (dX < 0) {
    *pdResult = 0.0;
    return 0;
  }
  const double u = std::pow(dX / dScale, dShape);
  if (std::exp(-u) == 0.0) {
    // Far in the upper tail exp(-u) underflows while k - 1 - k u (and x^(k-2)) may be
    // infinite: the derivative is 0 there (from below, as the falling tail's sign
    // gives it), not 0 * inf.
    *pdResult = -0.0;
    return 0;
  }
  *pdResult = dShape * std::exp(-u) * std::pow(dX, dShape - 2.0) / std::pow(dScale, dShape) *
              (dShape - 1.0 - dShape * u);
  if (!std::isnan(*pdResult)) return 0;
  if (dX == 0) {
    // Shape 1 at 0: x^(k - 2) is infinite and k - 1 - k u is 0; the derivative from the
    // right is that of lambda^-1 e^(-x / lambda), -1 / lambda^2.
    *pdResult = -1.0 / dScale / dScale;
    return 0;
  }
  // x^(k - 2) and lambda^k both under- or overflowed (0/0 or inf/inf): the same
  // derivative with the powers of x / lambda, the scale divided out last; its last
  // factor as k (1 - u) - 1, which keeps the -1 beside a huge shape at u = 1.
  *pdResult = dShape * std::exp(-u) * std::pow(dX / dScale, dShape - 2.0) / dScale / dScale *
              (dShape * (1.0 - u) - 1.0);
  return 0;
}

KXAPI int KXcalcLimitingXWeibull(double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_scale_shape(dScale, dShape)) return rc;
  return upper_limit(dScale, dShape, pdResult);
}
