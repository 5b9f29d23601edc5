// The regularized incomplete beta function and its inverse.
//
// I_x(a, b) is summed by the series of AS 63: the tail with the faster series is
// chosen, Soper's reduction gives a finite part of about qq + (1 - x)(a + b) terms, and a
// continuation follows when qq is not whole.  The inverse is the Newton iteration of
// AS 109 from its approximate start, with the accuracy exponent of remark R83 and a
// start clamped into [1e-30, 1]; a result that misses the level is found again by
// bisection.
#include "random/dist_incbeta.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kavor.h"
#include "random/dist_common.h"

namespace {

constexpr double kAcc = 1e-15;
// Passes of the series.  The terms fall at least geometrically once the finite part is
// done, at the rate xx; only an xx within a few rounding steps of 1 (or a sum that has
// stopped being finite) keeps the accuracy test from ever holding.
constexpr long long kMaxTerms = 100000000LL;
// Passes granted to the series of the other tail before the series of x's own tail is
// preferred (see as63).
constexpr long long kQuickTerms = 1000000LL;
// Newton steps of the inverse and step halvings (by thirds) within one step.
constexpr int kMaxNewton = 200;
constexpr int kMaxShrink = 2000;
// Bisection steps of the fallback: some 10 geometric halvings of the exponent range
// and 53 arithmetic ones suffice.
constexpr int kMaxBisect = 200;
// The Newton iteration stops on the size of its step (for shapes of 100, a step below
// 1e-7 ends it), and the x it returns has not taken that step: the level missed by up to
// 1e-4 of itself (Beta(1, 1e6) at 0.1).  The result is polished to this share of the
// level, in at most kMaxPolish steps.
constexpr double kPolishTol = 1e-14;
constexpr int kMaxPolish = 40;

// The series of one tail: I_xx(pp, qq) with cx = 1 - xx and psq = pp + qq.  *converged
// is false when the terms had not met the accuracy test within `budget` passes.
double tail_series(double xx, double cx, double pp, double qq, double lnB, long long budget,
                   bool *converged) {
  double psq = pp + qq;
  double term = 1.0, ai = 1.0, sum = 1.0;
  // Length of the finite part, kept in 64 bits: for large shapes it exceeds the int
  // range (the series then meets its accuracy test long before the count runs out).
  const double nsd = std::trunc(qq + cx * psq);
  long long ns = nsd < 4e18 ? static_cast<long long>(nsd) : 4000000000000000000LL;
  double rx = ns == 0 ? xx : xx / cx;
  double temp = qq - ai;
  *converged = false;
  for (long long pass = 0; pass < budget; ++pass) {
    term = term * temp * rx / (pp + ai);
    sum += term;
    const double at = std::fabs(term);
    if (at <= kAcc && at <= kAcc * sum) {
      *converged = true;
      break;
    }
    if (!std::isfinite(sum)) break;
    // Past the finite part the ratio of successive terms is psq xx / (pp + ai); while
    // psq < pp + ai it only grows towards xx, so the passes still needed to bring the
    // term to kAcc are at least log(kAcc / term) / log(ratio).  When even that many no
    // longer fit into the budget, the test cannot be met: stop now.
    if (ns < 0 && (pass & 4095) == 4095 && psq < pp + ai) {
      const double ratio = psq * xx / (pp + ai);
      const double left = static_cast<double>(budget - pass);
      if (ratio > 0 && ratio < 1 && std::log(kAcc / at) / std::log(ratio) > left) break;
    }
    ai += 1.0;
    --ns;
    if (ns >= 0) {
      temp = qq - ai;
      if (ns == 0) rx = xx;
    } else {
      temp = psq;
      psq += 1.0;
    }
  }
  // One of xx and cx is the caller's x, the other 1 - x with its rounding: the log of
  // the rounded one is taken as log1p of minus the exact one, since its rounding error,
  // multiplied by a huge shape, moved the factor (x 1e-9 beside b 7e8: 2e-8 relative).
  const double lx = cx < 0.5 ? std::log1p(-cx) : std::log(xx);
  const double lc = xx < 0.5 ? std::log1p(-xx) : std::log(cx);
  return sum * std::exp(pp * lx + (qq - 1.0) * lc - lnB) / pp;
}

// The series for 0 < x < 1 and positive a, b: the series of x's own tail below the mean
// a / (a + b), above it the series of the other tail, subtracted from 1.  The chosen
// series falls at the rate xx (x or 1 - x) once its finite part is done, and for an xx
// within a hair of 1 (a tiny x beside a tiny a and a larger b, or the mirror case) that
// is far too slow: its terms then shrink like a power of their index, so that it needs
// tens of millions of passes, or runs to the pass limit with a partial sum far from
// the value.  The series of the other tail falls fast there, since its xx is tiny, and
// is summed instead whenever the chosen one would need more than kQuickTerms passes.
double as63(double x, double a, double b, double lnB) {
  if (a >= kIncbetaLargeShape && b >= kIncbetaLargeShape) return dist_incbeta_large(x, a, b);
  const bool flip = x * (a + b) > a;
  // A tail summed next to 1 can come out above it by the error of the Stirling ln B
  // (about 1e-11), and 1 minus it then below 0: Beta(1, 1e-12) at 0.999999 gave -6e-12
  // with status 0.  A tail is a probability, so it is taken as at most 1.
  auto series = [&](bool other, long long budget, bool *converged) {
    return other ? 1.0 - std::min(tail_series(1.0 - x, x, b, a, lnB, budget, converged), 1.0)
                 : std::min(tail_series(x, 1.0 - x, a, b, lnB, budget, converged), 1.0);
  };
  bool converged = false;
  const double chosen = series(flip, kQuickTerms, &converged);
  if (converged) return chosen;
  const double mirror = series(!flip, kMaxTerms, &converged);
  if (converged) return mirror;
  return series(flip, kMaxTerms, &converged);
}

// I_x(pp, qq) - level, with the ends of [0, 1] included.
double level_miss(double x, double pp, double qq, double lnB, double level) {
  if (x <= 0) return -level;
  if (x >= 1) return 1.0 - level;
  return as63(x, pp, qq, lnB) - level;
}

// The x with I_x(pp, qq) = level by bisection: the geometric midpoint while the bracket
// spans more than a factor of 2, so that a quantile far below 1 comes out to full
// relative accuracy, then the arithmetic one.  A quantile below the smallest normal
// double is returned as that double.
double bisect_level(double pp, double qq, double lnB, double level) {
  double lo = DBL_MIN, hi = 1.0;
  if (level_miss(lo, pp, qq, lnB, level) >= 0) return lo;
  for (int it = 0; it < kMaxBisect; ++it) {
    const double mid = hi > 2.0 * lo ? std::sqrt(lo) * std::sqrt(hi) : 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    if (level_miss(mid, pp, qq, lnB, level) < 0)
      lo = mid;
    else
      hi = mid;
  }
  return std::fabs(level_miss(lo, pp, qq, lnB, level)) < std::fabs(level_miss(hi, pp, qq, lnB, level)) ? lo : hi;
}

// Newton steps on I_x(pp, qq) = level from x, kept inside the bracket that the signs of
// the misses have shown (a step that leaves it goes to the bracket's midpoint), until
// the miss is within kPolishTol of the level or x stops moving.  The closest x seen is
// returned.
double polish_level(double x, double pp, double qq, double lnB, double level) {
  double lo = 0.0, hi = 1.0;
  double best = x;
  double best_miss = std::fabs(level_miss(x, pp, qq, lnB, level));
  for (int it = 0; it < kMaxPolish && x > 0 && x < 1; ++it) {
    const double f = level_miss(x, pp, qq, lnB, level);
    const double af = std::fabs(f);
    if (af < best_miss) {
      best = x;
      best_miss = af;
    }
    if (!(af > kPolishTol * level)) break;
    if (f < 0)
      lo = x;
    else
      hi = x;
    const double dens =
        std::exp((pp - 1.0) * std::log(x) + (qq - 1.0) * std::log1p(-x) - lnB);
    double xn = std::isfinite(dens) && dens > 0 ? x - f / dens : std::nan("");
    if (!(xn > lo && xn < hi))
      xn = lo > 0 && hi > 2.0 * lo ? std::sqrt(lo) * std::sqrt(hi) : 0.5 * (lo + hi);
    if (xn == x || !(xn > 0 && xn < 1)) break;
    x = xn;
  }
  if (x > 0 && x < 1) {
    const double af = std::fabs(level_miss(x, pp, qq, lnB, level));
    if (af < best_miss) best = x;
  }
  return best;
}

}  // namespace


double dist_incbeta(double x, double a, double b, double lnB, int *fault) {
  *fault = 0;
  if (!(a > 0) || !(b > 0)) {
    *fault = 1;
    return x;
  }
  if (!(x >= 0 && x <= 1)) {
    *fault = 2;
    return x;
  }
  if (x == 0 || x == 1) return x;
  return as63(x, a, b, lnB);
}

double dist_incbeta_inv(double a, double b, double lnB, double alpha, int *fault) {
  *fault = 0;
  if (!(a > 0) || !(b > 0)) {
    *fault = 1;
    return alpha;
  }
  if (!(alpha >= 0 && alpha <= 1)) {
    *fault = 2;
    return alpha;
  }
  if (alpha == 0 || alpha == 1) return alpha;

  const bool flip = alpha > 0.5;
  const double ap = flip ? 1.0 - alpha : alpha;
  const double pp = flip ? b : a;
  const double qq = flip ? a : b;

  // Approximate start.
  double r = std::sqrt(-std::log(ap * ap));
  double y = r - (2.30753 + 0.27061 * r) / (1.0 + (0.99229 + 0.04481 * r) * r);
  double x;
  if (pp > 1 && qq > 1) {
    r = (y * y - 3.0) / 6.0;
    const double s = 1.0 / (2.0 * pp - 1.0);
    const double t = 1.0 / (2.0 * qq - 1.0);
    const double h = 2.0 / (s + t);
    const double w = y * std::sqrt(h + r) / h - (t - s) * (5.0 / 6.0 - 2.0 / (3.0 * h) + r);
    x = pp / (pp + qq * std::exp(w + w));
  } else {
    double t = 1.0 / (9.0 * qq);
    const double c = 1.0 - t + y * std::sqrt(t);
    t = 2.0 * qq * c * c * c;
    if (t <= 0) {
      x = 1.0 - std::exp((std::log((1.0 - ap) * qq) + lnB) / qq);
    } else {
      t = (4.0 * pp + 2.0 * qq - 2.0) / t;
      x = t > 1 ? 1.0 - 2.0 / (t + 1.0) : std::exp((std::log(ap * pp) + lnB) / pp);
    }
  }

  const double rr = 1.0 - pp;
  const double tt = 1.0 - qq;
  double yprev = 0.0, sq = 1.0, prev = 1.0;
  if (!(x >= 1e-30)) x = 1e-30;
  if (x > 1.0) x = 1.0;
  const double e = -5.0 / (pp * pp) - 1.0 / std::pow(ap, 0.2) - 13.0;
  const int iex = static_cast<int>(e > -37.0 ? e : -37.0);
  const double acu = std::pow(10.0, iex);

  // Newton steps, each shortened by thirds until it stays inside [0, 1] and shrinks.
  for (int it = 0; it < kMaxNewton; ++it) {
    int f = 0;
    y = dist_incbeta(x, pp, qq, lnB, &f);
    if (f) {
      *fault = 3;
      break;
    }
    y = (y - ap) * std::exp(lnB + rr * std::log(x) + tt * std::log(1.0 - x));
    if (y * yprev <= 0) prev = sq > 1e-37 ? sq : 1e-37;
    double g = 1.0, tx = x;
    bool accepted = false, done = false;
    for (int k = 0; k < kMaxShrink && !accepted && !done; ++k, g /= 3.0) {
      const double adj = g * y;
      sq = adj * adj;
      if (!(sq < prev)) continue;
      tx = x - adj;
      if (!(tx >= 0 && tx <= 1)) continue;
      if (prev <= acu || y * y <= acu)
        done = true;
      else if (tx != 0 && tx != 1)
        accepted = true;
    }
    // No acceptable step (a Newton step that is not a number, or a start at 1) ends the
    // iteration at x as well.
    if (done || !accepted || tx == x) break;
    x = tx;
    yprev = y;
  }
  // The iteration can stop far from the level: with shapes below 1 the approximate
  // start may fall below 1e-30 or beyond 1, and from the clamped start the step, scaled
  // by the density there, is too small to move x (Beta(0.1, 0.3) at 0.7 stopped at 0,
  // its quantile being 0.279).  A result that misses the level by more than a
  // thousandth of it is found again by bisection, and the closer of the two is kept.
  if (*fault == 0) {
    const double miss = std::fabs(level_miss(x, pp, qq, lnB, ap));
    if (!(miss <= 1e-3 * ap)) {
      const double xb = bisect_level(pp, qq, lnB, ap);
      if (std::fabs(level_miss(xb, pp, qq, lnB, ap)) < miss || std::isnan(miss)) x = xb;
    }
    x = polish_level(x, pp, qq, lnB, ap);
  }
  if (!flip) return x;
  // Found on the other tail, the quantile is 1 - x, which keeps only the absolute
  // accuracy of x (1e-16): a quantile within rounding of 0 (Beta(0.01, 100) at 0.7 is
  // 1.8e-18) is found again by bisection on its own tail, and the closer one is kept.
  double q = 1.0 - x;
  if (*fault == 0 && q < 1e-10) {
    const double qb = bisect_level(a, b, lnB, alpha);
    if (std::fabs(level_miss(qb, a, b, lnB, alpha)) < std::fabs(level_miss(q, a, b, lnB, alpha))) q = qb;
  }
  // Below 1/2, q itself holds more digits than 1 - x (Beta(0.5, 1e8) at 0.7 is 5.4e-9,
  // which 1 - x held to 2e-8 of itself): it is polished on its own tail.
  if (*fault == 0 && q > 0 && q < 0.5) q = polish_level(q, a, b, lnB, alpha);
  return q;
}

KXAPI int KXI_calcRegIncompleteBetaFunction(double dX, double dA, double dB, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  // Infinite shapes are refused with those at or below 0 (the value came out as NaN).
  if (!(dA > 0 && std::isfinite(dA)) || !(dB > 0 && std::isfinite(dB)))
    return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dX >= 0 && dX <= 1)) return KXERR_INVALID_VALUE;
  const double lnB = dist_log_beta(dA, dB);
  *pdResult = (dX == 0 || dX == 1) ? dX : as63(dX, dA, dB, lnB);
  return 0;
}
