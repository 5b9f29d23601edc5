// Gamma-family numerics shared by the gamma, chi-square and exponential distributions.
#include "random/dist_gamma_core.h"

#include <cfloat>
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
// Stand-in for an unbounded density in the tail searches.
constexpr double kHugeDensity = 1e300;
// Below this y the root search's absolute tolerance (about 1e-17) is a sizeable share of
// the quantile, which is polished afterwards to kPolishTol of the level.
constexpr double kSmallQuantile = 1e-6;
constexpr double kPolishTol = 1e-14;
constexpr int kMaxPolish = 60;

// The continued fraction g of the upper integral 1 - P(alpha, y) = factor g, for y > 1
// and y >= alpha.
double incgamma_fraction(double alpha, double y) {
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
  return g;
}

// The y with P(alpha, y) = p, from y, for a small quantile: Newton steps on ln P against
// ln y, where P is close to a power of y (the step is exact for c y^alpha), kept inside
// the bracket that the misses have shown; a step that leaves it, or a P that underflows,
// moves by a factor of 4 or to the bracket's geometric middle.  P(alpha, lo) < p.  The y closest to the
// level seen is returned.
double polish_small_quantile(double alpha, double p, double lng, double y, double lo) {
  double hi = HUGE_VAL;
  double best = y, best_miss = HUGE_VAL;
  for (int it = 0; it < kMaxPolish && y > 0 && std::isfinite(y); ++it) {
    const double P = dist_incgamma(alpha, y, lng);
    const double miss = std::fabs(P - p);
    if (miss < best_miss) {
      best = y;
      best_miss = miss;
    }
    if (!(miss > kPolishTol * p)) break;
    if (P < p)
      lo = y;
    else
      hi = y;
    // y times the density: the derivative of P with respect to ln y.
    const double dl = std::exp(alpha * std::log(y) - y - lng);
    double yn = P > 0 && dl > 0 ? y * std::exp(-(std::log(P) - std::log(p)) * P / dl) : std::nan("");
    if (!(yn > lo && yn < hi)) {
      if (std::isinf(hi))
        yn = lo * 4.0;
      else
        yn = std::sqrt(lo) * std::sqrt(hi);
    }
    if (yn == y) break;
    y = yn;
  }
  return best;
}

// Q(alpha, y) = 1 - P(alpha, y), to its own relative precision where the fraction
// gives it (y > 1, y >= alpha).
double upper_incgamma(double alpha, double y, double lng) {
  if (y == 0) return 1.0;
  if (std::isinf(y)) return 0.0;
  if (std::isnan(y)) return y;
  if (y <= 1 || y < alpha) return 1.0 - dist_incgamma(alpha, y, lng);
  const double factor = std::exp(alpha * std::log(y) - y - lng);
  return factor == 0 ? 0.0 : factor * incgamma_fraction(alpha, y);
}

// The y with Q(alpha, y) = q, from y, for a level p = 1 - q above the median: Newton
// steps on ln Q against y (the derivative is -density / Q), kept inside the bracket that
// the misses have shown; a step that leaves it doubles y or halves the bracket.  The y
// closest to the level seen is returned.
double polish_upper_quantile(double alpha, double q, double lng, double y) {
  double lo = 0.0, hi = HUGE_VAL;
  double best = y, best_miss = HUGE_VAL;
  for (int it = 0; it < kMaxPolish && y > 0 && std::isfinite(y); ++it) {
    const double Q = upper_incgamma(alpha, y, lng);
    const double miss = std::fabs(Q - q);
    if (miss < best_miss) {
      best = y;
      best_miss = miss;
    }
    if (!(miss > kPolishTol * q)) break;
    if (Q > q)
      lo = y;
    else
      hi = y;
    const double dens = std::exp((alpha - 1.0) * std::log(y) - y - lng);
    double yn = Q > 0 && dens > 0 ? y + (std::log(Q) - std::log(q)) * Q / dens : std::nan("");
    if (!(yn > lo && yn < hi)) yn = std::isinf(hi) ? 2.0 * y : 0.5 * (lo + hi);
    if (yn == y) break;
    y = yn;
  }
  return best;
}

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
  return 1.0 - factor * incgamma_fraction(alpha, y);
}

int dist_gamma_tail_limit(double theta, double alpha, double which, double *result) {
  const double lng = dist_gamma_lngamma(alpha);
  // The search runs on y = x / theta, where the boxes and start points are those of the
  // unit scale: the root finder's tolerances are absolute, so a search on x itself
  // stopped at its first points for a tiny scale (1e-300: limits of 7e-18 for 7e-298)
  // and met an empty box or its step cap for a huge one.  The density of x at theta y is
  // the unit-scale density at y divided by theta.  For a shape below 1 the density is
  // unbounded at 0; it counts there as the largest finite value, since an infinite one
  // turned the next secant step into NaN (shape 1e-8, scale 2 gave NaN with 2349).
  //
  // A scale so large that the density stays at or below 1e-15 everywhere (its peak, at
  // the mode for a shape above 1 or at 0 for shape 1, is 1 / theta times that of the
  // unit scale) has no point of limit density: the searches met their step cap (scale
  // 1e15 and shape 2: every density, every CDF outside [0.01, 0.99] and every quantile
  // failed with 2349), stopped at the mode on the tolerance (scale 1e14 and shape 30:
  // both limits at the mode, every level but the middle one cut to it), or gave 0 (scale
  // 1e15 and shape 1, where the 0.999-quantile came out as 0).  There the limits are
  // taken on y = x / theta itself, the unit scale's limits times theta, as a
  // location-scale family takes its standard limits.
  const double peak_log = alpha > 1 ? (alpha - 1.0) * std::log(alpha - 1.0) - (alpha - 1.0) - lng
                          : alpha == 1 ? 0.0
                                       : HUGE_VAL;
  const double div = peak_log - std::log(theta) <= std::log(DIST_LIMIT_DENSITY) ? 1.0 : theta;
  auto g = [=](double y, int *st) {
    *st = 0;
    const double d = dist_gamma_density(y, 1.0, alpha, lng) / div;
    return (d < kHugeDensity ? d : kHugeDensity) - DIST_LIMIT_DENSITY;
  };
  double lo = 0.0, hi = 1e15, y = 0.0;
  int rc = 0;
  if (alpha > 1) {
    const double m = alpha - 1.0;
    if (which == 1) {
      lo = m;
      hi = 1e20;
      rc = dist_root_search(g, lo, hi, 1.25 * m, 1.5 * m, &y, nullptr);
    } else {
      hi = m;
      rc = dist_root_search(g, lo, hi, 0.0, 1e-12, &y, nullptr);
    }
  } else {
    if (which == 2) return KXERR_NO_LIMITING_PDF;
    rc = dist_root_search(g, lo, hi, alpha, alpha + 1.0, &y, nullptr);
  }
  // The secant and regula falsi steps can creep at the step cap when the density spans
  // hundreds of orders of magnitude across the box (the left tail of a scale of 1e-300,
  // whose root lies near 1e-210).  The density is monotone on each tail's box, so a sign
  // change between its ends brackets the one root, which bisection then finds.
  if (rc == KXERR_ROOT_FINDING_ITERATION_LIMIT) {
    int st = 0;
    const bool pos_lo = g(lo, &st) > 0;
    if (pos_lo != (g(hi, &st) > 0)) {
      y = dist_root_bisect(g, lo, hi, pos_lo);
      rc = 0;
    }
  }
  *result = theta * y;
  return rc;
}

int dist_gamma_truncate(bool cdf, double x, double theta, double alpha, double v, double *out,
                        bool *written) {
  *out = v;
  *written = true;
  const bool inside =
      cdf ? (v >= DIST_CDF_BAND_LOW && v <= DIST_CDF_BAND_HIGH) : v >= DIST_TRUNC_DENSITY;
  if (inside) return 0;
  // A CDF value is replaced on its own side only: by 1 beyond the right limit when it
  // lies above the band, by 0 below the left limit when it lies under it.  A scale so
  // large that the density never reaches 1e-15 puts the right limit at 0, and every
  // small CDF value near 0 came out as 1 (Gamma(1e15, 1) at 1e-3: 1 for 1e-18).
  const bool right = !cdf || v > DIST_CDF_BAND_HIGH;
  const bool left = !cdf || v < DIST_CDF_BAND_LOW;
  if (right) {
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
  }
  if (!left || alpha <= 1) return 0;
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
    *written = true;
    return dist_put_quantile(lim, KXERR_DISTRIBUTION_VALUE_TRUNCATED, out);
  }
  const double lng = dist_gamma_lngamma(alpha);
  // The search runs on y = x / theta with the unit scale's box and start points (the
  // mean and the mean + 1), so that its absolute tolerances mean the same at every
  // scale; on x itself a tiny scale stopped at the first points (Gamma(1e-300, 1) at 0.5
  // gave 6.8e-301 for 6.9e-301) and a quantile above 9999999 could not be found (scale
  // 1e7 and shape 3, or an exponential rate below 7e-8, ended at the step cap with
  // points outside the box).  The box reaches far enough above the mean for every level
  // below 1.  The CDF is the full CDF of x = theta y: 0 with 2347 at 0, and the
  // untruncated value when a tail search inside the truncation fails.
  auto g = [=](double y, int *st) {
    const double x = theta * y;
    if (!(x > 0)) {
      *st = KXERR_INVALID_VALUE;
      return 0.0 - p;
    }
    double v = 0.0;
    bool w = false;
    *st = dist_gamma_truncate(true, x, theta, alpha, dist_incgamma(alpha, y, lng), &v, &w);
    return v - p;
  };
  const double hi = std::fmax(kQuantileHi, 2.0 * alpha + 100.0 * std::sqrt(alpha) + 1000.0);
  double y = 0.0;
  int last = 0;
  const int rc = dist_root_search(g, kQuantileLo, hi, alpha, alpha + 1.0, &y, &last);
  // A quantile below the median is polished.  The search's tolerance on the CDF is
  // absolute (about 1e-17 (1 + y)), so below it the search stops far from the level: at
  // a small y (shape 0.5 at 1e-10: 5.9e-18 for 7.9e-21), at a y of a large shape (shape
  // 1000 at 1e-20 gave 773.9 whose CDF is 4.2e-15), at 0 itself, where the CDF fails with
  // 2347 (an exponential at 1e-20), or below the left tail limit, where the cut CDF is 0.
  // A small y is polished at every level (shape 1e-3 at 0.5 gave 7.2e-18, whose CDF is
  // 0.96).  The series start (p alpha Gamma(alpha))^(1/alpha) replaces a point at 0.
  if (rc == 0 && (p < 0.5 || y < kSmallQuantile) &&
      (last == 0 || last == KXERR_INVALID_VALUE || last == KXERR_DISTRIBUTION_VALUE_TRUNCATED ||
       last == KXERR_ROOT_FINDING_ITERATION_LIMIT)) {
    // A y below the smallest positive x or y: P is the leading power y^alpha / Gamma(alpha
    // + 1) to full precision there, and x follows in logarithms; it rounds to 0 below the
    // double range (shape 1e-3 at 1e-5 is e^-11500), where the support of a shape up to 1
    // begins.
    const double ymin = std::fmax(DBL_TRUE_MIN / theta, DBL_TRUE_MIN);
    if (alpha <= 1.0 && dist_incgamma(alpha, ymin, lng) >= p) {
      *out = std::exp(std::log(theta) + (std::log(p) + std::log(alpha) + lng) / alpha);
      *written = true;
      return 0;
    }
    double y0 = y > 0 ? y : std::exp((std::log(p) + std::log(alpha) + lng) / alpha);
    if (!(y0 > ymin)) y0 = 4.0 * ymin;
    const double yp = polish_small_quantile(alpha, p, lng, y0, ymin);
    int st = -1;
    g(yp, &st);
    if (st == 0 || st == KXERR_ROOT_FINDING_ITERATION_LIMIT) {
      // Where the tail search inside the CDF fails (no point has the limit density), the
      // uncut CDF is met all the same; the failure stays the status.
      y = yp;
      last = st;
    } else if (st == KXERR_DISTRIBUTION_VALUE_TRUNCATED && alpha > 1.0) {
      // The level lies below the CDF at the left tail limit, where the cut CDF jumps from
      // 0: the quantile is that limit, as for the level 0.
      double lim = 0.0;
      const int rl = dist_gamma_tail_limit(theta, alpha, 2.0, &lim);
      if (rl) return rl;
      *written = true;
      return dist_put_quantile(lim, KXERR_DISTRIBUTION_VALUE_TRUNCATED, out);
    }
  }
  // Above the median the same tolerance is a share of 1 - p, which is exact: the
  // search stopped at 1 - p missed by up to 40 times (shape 1e5 at 1 - 1e-14), or beyond
  // the right tail limit, at a point with no tie to it.  The point is polished on the
  // upper integral; one beyond the right limit gives that limit, as for the level 1.
  if (rc == 0 && p > 0.5 && (last == 0 || last == KXERR_DISTRIBUTION_VALUE_TRUNCATED) &&
      y >= kSmallQuantile) {
    const double yp = polish_upper_quantile(alpha, 1.0 - p, lng, y);
    int st = -1;
    g(yp, &st);
    if (st == 0) {
      y = yp;
      last = 0;
    } else if (st == KXERR_DISTRIBUTION_VALUE_TRUNCATED) {
      double lim = 0.0;
      const int rr = dist_gamma_tail_limit(theta, alpha, 1.0, &lim);
      if (rr) return rr;
      *written = true;
      return dist_put_quantile(lim, KXERR_DISTRIBUTION_VALUE_TRUNCATED, out);
    }
  }
  // A quantile beyond the double range (scale 1e300 with shape 1e300, an exponential
  // rate of 5e-324) came back as inf with status 0; it is cut to the largest double.
  *written = true;
  const int st = rc ? rc : last;
  if (st == 0) return dist_put_quantile(theta * y, 0, out);
  *out = theta * y;
  return st;
}
