// Gamma-family numerics shared by the gamma, chi-square and exponential distributions.
#include "random/dist_gamma_core.h"

#include <cmath>

#include "kavor.h"
#include "random/dist_common.h"
#include "random/dist_root.h"

namespace {

constexpr double kIncAcc = 1e-16;
constexpr double kOverflow = 1e30;
// Passes of the series and of the continued fraction.  Both converge in about
// sqrt(alpha) passes near y = alpha; the cap only ends evaluations whose stop rule
// rounding keeps from ever holding.
constexpr long long kMaxPasses = 100000000LL;
constexpr double kQuantileLo = 0.0;
constexpr double kQuantileHi = 9999999.0;

}  // namespace

double dist_gamma_lngamma(double alpha) {
  if (alpha > 0 && alpha <= 12 && KXI_isNumberInteger(alpha)) {
    const int n = static_cast<int>(std::floor(alpha + 0.5)) - 1;
    return std::log(static_cast<double>(KXI_getFactorial(n)));
  }
  return dist_stirling_lngamma(alpha);
}

double dist_gamma_density(double x, double theta, double alpha, double lng) {
  // For shape 1 the power of x is 1 everywhere, also at x = 0 where 0 ln 0 would give a
  // value that is not a number (a tail search that steps onto 0 would stop there).
  const double pw = alpha == 1.0 ? 0.0 : (alpha - 1.0) * std::log(x);
  return std::exp(pw - x / theta - alpha * std::log(theta) - lng);
}

double dist_incgamma(double alpha, double y, double lng) {
  if (y == 0) return 0.0;
  // An infinite argument has no finite approximant; the integral is complete there.
  if (std::isinf(y)) return 1.0;
  if (std::isnan(y)) return y;
  const double factor = std::exp(alpha * std::log(y) - y - lng);
  const bool series = y <= 1 || y < alpha;
  // A factor that underflows makes the result 0 or 1 whatever the sum or the fraction
  // gives; for a large y the fraction would also overflow before it settles.
  if (factor == 0) return series ? 0.0 : 1.0;
  if (series) {
    double sum = 1.0, term = 1.0, r = alpha;
    for (long long k = 0; k < kMaxPasses; ++k) {
      r += 1.0;
      term = term * y / r;
      sum += term;
      if (term <= kIncAcc) break;
    }
    return sum * factor / alpha;
  }
  double a = 1.0 - alpha;
  double b = a + y + 1.0;
  double t = 0.0;
  double p1 = 1.0, p2 = y, p3 = y + 1.0, p4 = y * b;
  double g = p3 / p4;
  for (long long k = 0; k < kMaxPasses; ++k) {
    a += 1.0;
    b += 2.0;
    t += 1.0;
    const double an = a * t;
    const double p5 = b * p3 - an * p1;
    const double p6 = b * p4 - an * p2;
    if (!std::isfinite(p5) || !std::isfinite(p6)) break;
    if (p6 != 0) {
      const double r = p5 / p6;
      const double d = std::fabs(g - r);
      if (d <= kIncAcc && d <= kIncAcc * r) break;
      g = r;
    }
    p1 = p3;
    p2 = p4;
    p3 = p5;
    p4 = p6;
    if (std::fabs(p5) >= kOverflow) {
      p1 /= kOverflow;
      p2 /= kOverflow;
      p3 /= kOverflow;
      p4 /= kOverflow;
    }
  }
  return 1.0 - factor * g;
}

int dist_gamma_tail_limit(double theta, double alpha, double which, double *result) {
  const double lng = dist_gamma_lngamma(alpha);
  auto g = [=](double x, int *st) {
    *st = 0;
    return dist_gamma_density(x, theta, alpha, lng) - DIST_LIMIT_DENSITY;
  };
  if (alpha > 1) {
    const double m = theta * (alpha - 1.0);
    if (which == 1) return dist_root_search(g, m, 1e20, 1.25 * m, 1.5 * m, result, nullptr);
    return dist_root_search(g, 0.0, m, 0.0, 1e-12, result, nullptr);
  }
  if (which == 2) return KXERR_NO_LIMITING_PDF;
  return dist_root_search(g, 0.0, 1e15, alpha * theta, alpha * theta + 1.0, result, nullptr);
}

int dist_gamma_truncate(bool cdf, double x, double theta, double alpha, double v, double *out,
                        bool *written) {
  *out = v;
  *written = true;
  const bool inside =
      cdf ? (v >= DIST_CDF_BAND_LOW && v <= DIST_CDF_BAND_HIGH) : v >= DIST_TRUNC_DENSITY;
  if (inside) return 0;
  double r = 0.0;
  const int rr = dist_gamma_tail_limit(theta, alpha, 1.0, &r);
  if (alpha <= 1) {
    // Only the right tail exists; a search at its cap still gives a usable limit.
    if (x > r) {
      *out = cdf ? 1.0 : 0.0;
      return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
    }
    return rr;
  }
  if (rr) {
    *written = false;
    return rr;
  }
  if (x > r) {
    *out = cdf ? 1.0 : 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  double l = 0.0;
  const int rl = dist_gamma_tail_limit(theta, alpha, 2.0, &l);
  if (rl) {
    *written = false;
    return rl;
  }
  if (x < l) {
    *out = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  return 0;
}

int dist_gamma_quantile(double theta, double alpha, double p, double *out, bool *written) {
  *written = false;
  if (p == 0 && alpha <= 1) {
    *out = 0.0;
    *written = true;
    return 0;
  }
  if (p == 0 || p == 1) {
    double lim = 0.0;
    const int rc = dist_gamma_tail_limit(theta, alpha, p == 0 ? 2.0 : 1.0, &lim);
    if (rc) return rc;
    *out = lim;
    *written = true;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  const double lng = dist_gamma_lngamma(alpha);
  // The full CDF at x: 0 with 2347 at x = 0; the untruncated value when a tail search
  // inside the truncation fails.
  auto g = [=](double x, int *st) {
    if (!(x > 0)) {
      *st = KXERR_INVALID_VALUE;
      return 0.0 - p;
    }
    double v = 0.0;
    bool w = false;
    *st = dist_gamma_truncate(true, x, theta, alpha, dist_incgamma(alpha, x / theta, lng), &v, &w);
    return v - p;
  };
  // Start points above the box (a mean beyond 9999999) are moved to its upper end, so
  // that the search walks inside the box instead of along two points that a large mean
  // leaves equal; a quantile above the box then ends at the step cap.
  double s1 = alpha * theta, s2 = s1 + 1.0;
  if (s2 > kQuantileHi) {
    s1 = kQuantileHi;
    s2 = kQuantileHi - 1.0;
  }
  int last = 0;
  const int rc = dist_root_search(g, kQuantileLo, kQuantileHi, s1, s2, out, &last);
  *written = true;
  return rc ? rc : last;
}
