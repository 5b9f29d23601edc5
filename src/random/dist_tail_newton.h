// The point where a distribution's smaller tail takes a tiny level, by Newton steps on
// the log of the tail against ln x.  Far out a tail is close to a power of x, for which
// such a step is exact; the steps are kept inside the bracket that the misses have
// shown, and a step that leaves it moves by a factor of 4 or to the bracket's
// geometric middle.
#pragma once

#include <cmath>

// tail(x): the tail at x > 0 (negative when it cannot be evaluated); x_density(x): x
// times the density at x, the tail's derivative with respect to ln x up to its sign;
// falling: the tail is an upper one, falling as x grows.  From x (not positive or not
// finite: from 1), returns the x closest to the level q seen, 0 when the tail cannot be
// evaluated there.
template <class Tail, class XDensity>
double dist_tail_newton(double q, double x, bool falling, Tail tail, XDensity x_density) {
  constexpr double kTol = 1e-14;
  constexpr int kMaxSteps = 80;
  if (!(x > 0 && std::isfinite(x))) x = 1.0;
  double lo = 0.0, hi = HUGE_VAL, best = 0.0, best_miss = HUGE_VAL;
  for (int it = 0; it < kMaxSteps && x > 0 && std::isfinite(x); ++it) {
    const double T = tail(x);
    if (T < 0) break;
    const double miss = std::fabs(T - q);
    if (miss < best_miss) {
      best = x;
      best_miss = miss;
    }
    if (!(miss > kTol * q)) break;
    if (falling ? T > q : T < q)
      lo = x;
    else
      hi = x;
    const double dx = x_density(x);
    const double step = T > 0 && dx > 0 ? (std::log(T) - std::log(q)) * T / dx : std::nan("");
    double xn = x * std::exp(falling ? step : -step);
    if (!(xn > lo && xn < hi)) {
      if (std::isinf(hi))
        xn = 4.0 * x;
      else if (lo == 0)
        xn = 0.25 * hi;
      else
        xn = std::sqrt(lo) * std::sqrt(hi);
    }
    if (xn == x) break;
    x = xn;
  }
  return best;
}
