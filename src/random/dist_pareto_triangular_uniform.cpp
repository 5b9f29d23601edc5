// Three continuous distributions given by closed formulas: the Pareto distribution
// (scale s, shape alpha) with a limit for its heavy upper tail, and the triangular
// (low a, high b, mode c) and uniform (low a, high b) distributions on a bounded
// interval, whose degenerate forms (a = c = b, a = b) are point masses.
#include <cmath>

#include "random/dist_common.h"

namespace {

// 2342 or 2343 for a scale or shape that is not positive and finite.
int pareto_check(double s, double alpha) {
  if (!(s > 0 && s < HUGE_VAL)) return KXERR_SCALE_PARAMETER_OUT_OF_RANGE;
  if (!(alpha > 0 && std::isfinite(alpha))) return KXERR_SHAPE_PARAMETER_OUT_OF_RANGE;
  return 0;
}

// Where the Pareto density falls to 1e-15.
double pareto_limit(double s, double alpha) {
  return std::exp((std::log(alpha) + alpha * std::log(s) - std::log(DIST_LIMIT_DENSITY)) /
                  (alpha + 1.0));
}

// 2348 unless a <= c <= b (tested as a <= b, a <= c, c <= b).
// Ends on the line (an infinite one gave NaN), in order.
bool uniform_ok(double a, double b) { return std::isfinite(a) && std::isfinite(b) && a <= b; }

// Ends and mode on the line (an infinite one gave NaN), in order.
int triangular_check(double a, double b, double c) {
  const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
  return finite && a <= b && a <= c && c <= b ? 0 : KXERR_INVALID_DISTRIBUTION_PARAMETERS;
}

}  // namespace

KXAPI int KXcalcPdfPareto(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = pareto_check(dScale, dShape)) return rc;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;  // no point of the line (gave NaN)
  if (dX < dScale) {
    *pdResult = 0.0;
    return 0;
  }
  const double v =
      std::exp(std::log(dShape) + dShape * std::log(dScale) - (dShape + 1.0) * std::log(dX));
  if (v < DIST_TRUNC_DENSITY && dX > pareto_limit(dScale, dShape)) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = v;
  return 0;
}

KXAPI int KXcalcCdfPareto(double dX, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = pareto_check(dScale, dShape)) return rc;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;  // no point of the line (gave NaN)
  if (dX < dScale) {
    *pdResult = 0.0;
    return 0;
  }
  // 1 - (s / x)^alpha = -expm1(alpha ln(s / x)): the difference of the two logarithms
  // kept few digits beside a large ln s (s 1e-100, shape 1000 at s (1 + 1e-13): 1.14e-10
  // for 1e-10).  Below 2 s, ln(s / x) is -log1p((x - s) / s) with x - s exact.
  const double l =
      dX < 2.0 * dScale ? -std::log1p((dX - dScale) / dScale) : std::log(dScale / dX);
  const double f = -std::expm1(dShape * l);
  if (f > DIST_CDF_BAND_HIGH && dX > pareto_limit(dScale, dShape)) {
    *pdResult = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = f;
  return 0;
}

KXAPI int KXcalcCdfInversePareto(double dP, double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = pareto_check(dScale, dShape)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dP == 0) {
    *pdResult = dScale;
    return 0;
  }
  if (dP == 1) {
    return dist_put_quantile(pareto_limit(dScale, dShape), KXERR_DISTRIBUTION_VALUE_TRUNCATED,
                             pdResult);
  }
  // s (1 - p)^(-1 / alpha) as s times a factor of at least 1: exp(ln s) alone missed s
  // by its rounding, which put the quantiles of small levels below the support (s 1e-100
  // at 1e-20: 9.99999999999989e-101).  A factor beyond the double range beside a small
  // scale is joined to it in logarithms (s 1e-300, shape 1e-3 at 0.5: e^693 s = 1e1).
  const double e = -std::log1p(-dP) / dShape;
  const double f = std::exp(e);
  return dist_put_quantile(std::isinf(f) ? std::exp(std::log(dScale) + e) : dScale * f, 0,
                           pdResult);
}

KXAPI int KXcalcLimitingXPareto(double dScale, double dShape, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = pareto_check(dScale, dShape)) return rc;
  *pdResult = pareto_limit(dScale, dShape);
  return 0;
}

namespace {

// The triangular formulas divide by or take roots of products of two widths of the
// support.  Near the largest double such a product overflows, and over a support near
// the smallest it underflows to a denormal or 0 (inf / inf, 0 / 0 or a root of 0 where
// the value is an ordinary number); the quotients and roots are then taken one factor
// at a time.  A product that is a normal number keeps the direct form.

// u^2 / (v w) of the CDF, for 0 < u <= w <= v.
double square_over(double u, double v, double w) {
  return std::isnormal(v * w) ? u * u / (v * w) : (u / v) * (u / w);
}

// 2 u / (v w) of the density, for 0 < u <= w <= v.
double twice_over(double u, double v, double w) {
  return std::isnormal(v * w) ? 2.0 * u / (v * w) : 2.0 * (u / v) / w;
}

// sqrt(u v w) of the quantile, for u in [0, 1] and v, w >= 0.
double root_of_product(double u, double v, double w) {
  const double q = u * v * w;
  return std::isnormal(q) ? std::sqrt(q) : std::sqrt(u) * std::sqrt(v) * std::sqrt(w);
}

// A support wider than the largest double (a < 0 < b, both beyond some 9e307): b - a
// is inf, and the formulas gave NaN, inf or 0 for every point.  The functions then
// evaluate the distribution of X / 2 over [a/2, b/2], whose widths are finite (halving
// such numbers is exact), and rescale: the CDF is the same, the density half, its
// derivative a quarter, the quantile twice.
bool too_wide(double a, double b) {
  return std::isinf(b - a) && std::isfinite(a) && std::isfinite(b);
}

}  // namespace

KXAPI int KXcalcPdfTriangular(double dX, double dA, double dB, double dC, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = triangular_check(dA, dB, dC)) return rc;
  if (dA == dB) {
    *pdResult = dX == dC ? DIST_SPIKE : 0.0;
    return 0;
  }
  if (too_wide(dA, dB)) {
    const int rc = KXcalcPdfTriangular(dX / 2, dA / 2, dB / 2, dC / 2, pdResult);
    *pdResult /= 2;
    return rc;
  }
  if (dX > dA && dX <= dC)
    *pdResult = twice_over(dX - dA, dB - dA, dC - dA);
  else if (dX > dC && dX < dB)
    *pdResult = twice_over(dB - dX, dB - dA, dB - dC);
  else
    *pdResult = 0.0;
  return 0;
}

KXAPI int KXcalcCdfTriangular(double dX, double dA, double dB, double dC, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = triangular_check(dA, dB, dC)) return rc;
  if (dA == dB) {
    *pdResult = dX >= dA ? 1.0 : 0.0;
    return 0;
  }
  if (too_wide(dA, dB)) return KXcalcCdfTriangular(dX / 2, dA / 2, dB / 2, dC / 2, pdResult);
  if (dX <= dA)
    *pdResult = 0.0;
  else if (dX <= dC)
    *pdResult = square_over(dX - dA, dB - dA, dC - dA);
  else if (dX < dB)
    *pdResult = 1.0 - square_over(dB - dX, dB - dA, dB - dC);
  else
    *pdResult = 1.0;
  return 0;
}

KXAPI int KXcalcCdfInverseTriangular(double dP, double dA, double dB, double dC,
                                     double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = triangular_check(dA, dB, dC)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dA == dB) {
    *pdResult = dC;
    return 0;
  }
  if (too_wide(dA, dB)) {
    const int rc = KXcalcCdfInverseTriangular(dP, dA / 2, dB / 2, dC / 2, pdResult);
    *pdResult *= 2;
    return rc;
  }
  if (dP < (dC - dA) / (dB - dA))
    *pdResult = dA + root_of_product(dP, dB - dA, dC - dA);
  else
    *pdResult = dB - root_of_product(1.0 - dP, dB - dA, dB - dC);
  return 0;
}

// The density has a kink at the mode, where the derivative does not exist.
KXAPI int KXcalcFirstPdfDerivativeTriangular(double dX, double dA, double dB, double dC,
                                             double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = triangular_check(dA, dB, dC)) return rc;
  if (dX == dC) {
    *pdResult = 0.0;
    return KXERR_DERIVATIVE_UNAVAILABLE;
  }
  if (too_wide(dA, dB)) {
    const int rc = KXcalcFirstPdfDerivativeTriangular(dX / 2, dA / 2, dB / 2, dC / 2, pdResult);
    *pdResult /= 4;
    return rc;
  }
  if (dA == dB)
    *pdResult = 0.0;
  else if (dX > dA && dX < dC)
    *pdResult = 2.0 / ((dB - dA) * (dC - dA));
  else if (dX > dC && dX < dB)
    *pdResult = -2.0 / ((dB - dA) * (dB - dC));
  else
    *pdResult = 0.0;
  return 0;
}

KXAPI int KXcalcPdfUniform(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!uniform_ok(dA, dB)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (dA == dB)
    *pdResult = dX == dA ? DIST_SPIKE : 0.0;
  else if (too_wide(dA, dB))
    *pdResult = dX >= dA && dX <= dB ? 0.5 / (dB / 2 - dA / 2) : 0.0;
  else
    *pdResult = dX >= dA && dX <= dB ? 1.0 / (dB - dA) : 0.0;
  return 0;
}

KXAPI int KXcalcCdfUniform(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!uniform_ok(dA, dB)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (dA == dB)
    *pdResult = dX >= dA ? 1.0 : 0.0;
  else if (dX <= dA)
    *pdResult = 0.0;
  else if (dX < dB)
    *pdResult = too_wide(dA, dB) ? (dX / 2 - dA / 2) / (dB / 2 - dA / 2) : (dX - dA) / (dB - dA);
  else
    *pdResult = 1.0;
  return 0;
}

KXAPI int KXcalcCdfInverseUniform(double dP, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!uniform_ok(dA, dB)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (too_wide(dA, dB)) {
    // Each partial sum lies between a and b.
    const double h = dB / 2 - dA / 2;
    *pdResult = (dA + dP * h) + dP * h;
    return 0;
  }
  *pdResult = dA + dP * (dB - dA);
  return 0;
}
