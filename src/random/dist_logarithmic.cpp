// Logarithmic (log-series) distribution on k = 1, 2, ... with parameter 0 < p < 1:
// P(k) = -p^k / (k ln(1 - p)).  Point functions, the upper tail limit, and CDF-table
// forms that store the running sums of the probabilities once per p.
#include <algorithm>
#include <cmath>

#include "random/dist_bisect.h"
#include "random/dist_common.h"

namespace {

constexpr double kMaxLimitP = 0.9999;  // limit and quantile take p up to this
constexpr double kQuantileTop = 0.999999999999999;
constexpr int kHeader = 6;  // code, length, lowest, highest, offset, p

// 0 < p < 1, and a p so small that 1 - p rounds to 1 is refused.
bool p_ok(double p) { return p > 0 && p < 1 && 1.0 - p != 1.0; }

// -ln(1 - p), the normalising sum of p^k / k.  Formed from p itself: ln of the rounded
// 1 - p carries an absolute error near 1e-16, which for small p is a relative error of
// about 1e-16 / p in every probability (p 1e-14 gave P(1) = 1.0008).
double neg_log1m(double p) { return -std::log1p(-p); }

double pdf(int k, double p) { return std::pow(p, k) / (k * neg_log1m(p)); }

// E1(z) for z > 0: the series -gamma - ln z + Ein(z) up to 1, the continued fraction
// beyond.  ein(z) is the entire part, sum over n >= 1 of (-1)^(n+1) z^n / (n n!).
double ein(double z) {
  double term = 1.0, s = 0.0;
  for (int n = 1; n < 60; ++n) {
    term *= -z / n;
    const double add = -term / n;
    s += add;
    if (std::fabs(add) <= 1e-18 * std::fabs(s)) break;
  }
  return s;
}

constexpr double kEulerGamma = 0.57721566490153286;

double expint_e1(double z) {
  if (z <= 1.0) return -kEulerGamma - std::log(z) + ein(z);
  double b = z + 1.0, c = 1e300, d = 1.0 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -static_cast<double>(i) * i;
    b += 2.0;
    d = 1.0 / (an * d + b);
    c = b + an / c;
    const double del = c * d;
    h *= del;
    if (std::fabs(del - 1.0) <= 1e-16) break;
  }
  return h * std::exp(-z);
}

// The sum of e^(-a i) / i over i = m .. k (0 < a, 1 << m <= k) by the Euler-Maclaurin
// formula: the integral E1(a m) - E1(a k), the mean of the end terms and three
// derivative corrections.  The sum only reaches here when its terms still count after
// m of them, so a m stays below some 40 and the corrections fall off like (a / 2 pi)^2
// and 1 / m^2 per order; at m = 2^20 the third is far below the rounding of the sum.
double em_sum(double a, double m, double k) {
  double integral;
  if (a * k <= 1.0)
    integral = std::log(k) - std::log(m) + ein(a * m) - ein(a * k);
  else
    integral = expint_e1(a * m) - expint_e1(a * k);
  // Odd derivatives of f(x) = e^(-a x) / x: f^(n) = (-1)^n e^(-a x) sum_j C(n, j)
  // a^(n-j) j! / x^(j+1).
  auto deriv = [a](int n, double x) {
    double s = 0.0, binom = 1.0, fact = 1.0;
    for (int j = 0; j <= n; ++j) {
      if (j > 0) {
        binom = binom * (n - j + 1) / j;
        fact *= j;
      }
      s += binom * std::pow(a, n - j) * fact / std::pow(x, j + 1);
    }
    return -std::exp(-a * x) * s;  // n is odd
  };
  const double fm = std::exp(-a * m) / m, fk = std::exp(-a * k) / k;
  return integral + 0.5 * (fm + fk) + (deriv(1, k) - deriv(1, m)) / 12.0 -
         (deriv(3, k) - deriv(3, m)) / 720.0 + (deriv(5, k) - deriv(5, m)) / 30240.0;
}

// Terms summed one by one before the rest of a long sum goes to em_sum.
constexpr int kDirectTerms = 1 << 20;

// P(X <= k) for k >= 1 as the sum of p^i / i in increasing i.  The terms decrease, so
// once one lies below half a unit in the last place of the sum, no later one changes it.
// For p next to 1 the terms fall like 1 / i and the sum ran over all k terms (at k =
// INT_MAX the counter overflowed and the loop never ended; below, the rounding of the
// long sum reached some 5e-13); after 2^20 terms the rest is summed in closed form
// instead.  For p <= 0.9999 every sum ends before that.
double cdf_sum(int k, double p) {
  const double lp = std::log(p);
  double s = 0;
  for (int i = 1; i <= k; ++i) {
    const double t = std::exp(i * lp - std::log(static_cast<double>(i)));
    if (t < s * 0x1p-54) break;
    if (i == kDirectTerms) {
      s += em_sum(-lp, i, k);
      break;
    }
    s += t;
  }
  // Each term exp(i ln p - ln i) carries a relative rounding near |i ln p| units; for a
  // small p the sum belongs just below 1 and that rounding can lift it above.
  return std::min(1.0, s / neg_log1m(p));
}

// The first k above the mean whose probability falls below 1e-15, by bisection over
// [ceil(m), ceil(201 m)].  The caller has checked p_ok and p <= 0.9999.
int upper_limit(double p) {
  const double m = p / ((1.0 - p) * neg_log1m(p));
  return dist_bisect_upper_limit(static_cast<int>(std::ceil(m)),
                                 static_cast<int>(std::ceil(m + 200.0 * m)),
                                 [p](int k) { return pdf(k, p); });
}

// Fills the table unless it holds the values of this p: P(1), P(2), ... up to the
// first probability <= 1e-15, as running sums.  2350 when that value does not fit
// with one slot to spare (slots 0 and 5 are then cleared).
int ensure_filled(double p, double *t) {
  if (t[DIST_SLOT_CODE] == KX_DIST_LOGARITHMIC && t[DIST_SLOT_PARAMS] == p) return 0;
  int n = 0;
  if (!dist_table_capacity_ok(t, kHeader + 1, &n)) {
    t[DIST_SLOT_CODE] = 0.0;
    return KXERR_ARRAY_OUT_OF_BOUNDS;
  }
  t[DIST_SLOT_PARAMS] = p;
  t[DIST_SLOT_CODE] = KX_DIST_LOGARITHMIC;
  t[DIST_SLOT_OFFSET] = kHeader;
  double v = p / neg_log1m(p);
  t[kHeader] = v;
  int k = 1, i = kHeader;
  bool ended = false;
  while (i < n - 1) {
    ++k;
    ++i;
    v = v * p * (k - 1) / k;
    t[i] = v;
    if (v <= DIST_LIMIT_DENSITY) {
      ended = true;
      break;
    }
  }
  if (!ended || i > n - 2) {
    t[DIST_SLOT_CODE] = 0.0;
    t[DIST_SLOT_PARAMS] = 0.0;
    return KXERR_ARRAY_OUT_OF_BOUNDS;
  }
  t[DIST_SLOT_LOWEST] = 1.0;
  t[DIST_SLOT_HIGHEST] = k;
  double run = 0;
  for (int j = kHeader; j <= i; ++j) {
    run += t[j];
    t[j] = run;
  }
  return 0;
}

// The checks of the density and CDF forms: 2348 for p, then 2347 with 0 written for a
// k below the support.
int check_k(int k, double p, double *result) {
  if (!p_ok(p)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (k <= 0) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  return 0;
}

// The table forms of the density and the CDF: the checks, the fill, then `lookup`.
int table_lookup(int k, double p, double *t, double *result,
                 int (*lookup)(int, const double *, double *)) {
  if (!result || !t) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_k(k, p, result)) return rc;
  if (const int rc = ensure_filled(p, t)) return rc;
  return lookup(k, t, result);
}

}  // namespace

KXAPI int KXcalcPdfLogarithmic(int nK, double dP, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_k(nK, dP, pdResult)) return rc;
  *pdResult = pdf(nK, dP);
  return 0;
}

KXAPI int KXcalcLimitingXLogarithmic(double dP, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!p_ok(dP) || dP > kMaxLimitP) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  *pnResult = upper_limit(dP);
  return 0;
}

KXAPI int KXcalcCdfLogarithmic(int nK, double dP, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_k(nK, dP, pdResult)) return rc;
  const double f = cdf_sum(nK, dP);
  if (f <= 0.9) {
    *pdResult = f;
    return 0;
  }
  // Beyond 0.9 the value is truncated above the upper limit, which needs p <= 0.9999.
  if (dP > kMaxLimitP) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nK > upper_limit(dP)) {
    *pdResult = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = f;
  return 0;
}

// The smallest k with P(X <= k) >= prob, by bisection over [1, K*].
KXAPI int KXcalcCdfInverseLogarithmic(double dProb, double dP, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!p_ok(dP) || dP > kMaxLimitP) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dProb >= 0 && dProb <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dProb == 0) {
    *pnResult = 0;
    return 0;
  }
  const int top = upper_limit(dP);
  if (dProb >= kQuantileTop) {
    *pnResult = top;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  if (dProb <= cdf_sum(1, dP)) {
    *pnResult = 1;
    return 0;
  }
  *pnResult = dist_bisect_quantile(dProb, 1, top, [dP](int k) { return cdf_sum(k, dP); });
  return 0;
}

KXAPI int KXcalcMultiplePdfLogarithmic(int nK, double dP, double *padCdfArray, double *pdResult) {
  return table_lookup(nK, dP, padCdfArray, pdResult, dist_table_pdf);
}

KXAPI int KXcalcMultipleCdfLogarithmic(int nK, double dP, double *padCdfArray, double *pdResult) {
  return table_lookup(nK, dP, padCdfArray, pdResult, dist_table_cdf);
}

KXAPI int KXcalcMultipleCdfInverseLogarithmic(double dProb, double dP, double *padCdfArray,
                                              int *pnResult) {
  if (!pnResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (!p_ok(dP)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dProb >= 0 && dProb <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (const int rc = ensure_filled(dP, padCdfArray)) return rc;
  return dist_table_quantile(dProb, padCdfArray, pnResult);
}
