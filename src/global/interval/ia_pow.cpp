// The interval power x^y and the integer power of a point.  Whole exponents of a point
// base are formed by repeated outward-rounded products; a negative base under a
// fractional exponent is taken through the odd root where the exponent is one, else
// the range widens to what the sign structure allows.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;

// Steps 5 and beyond for a point exponent e = n + f over a base range.
void point_exponent(double xl, double xu, double e, double f, double *lo, double *up) {
  if (e < 0.0 && xl == 0.0) {
    const double l = f == 0.0 ? ia_pow_int(xu, e, -1) : ia_round_down(std::pow(xu, e));
    return ia_put(l, kIaCap, lo, up);
  }
  if (e < 0.0 && xu == 0.0 && f == 0.0 && std::fmod(e, 2.0) == 0.0) {
    // An even negative power over [x_lo, 0] is positive: it grows from x_lo^e toward 0.
    return ia_put(ia_pow_int(xl, e, -1), kIaCap, lo, up);
  }
  if (e < 0.0 && xu == 0.0) {
    const double u = f == 0.0 ? ia_pow_int(xl, e, 1) : ia_round_up(std::pow(xl, e));
    return ia_put(-kIaCap, u, lo, up);
  }
  if (e < 0.0 && xl < 0.0 && xu > 0.0) return ia_put(-kIaCap, kIaCap, lo, up);
  if (f == 0.0) {
    const double l =
        std::min(ia_round_down(ia_pow_int(xl, e, -1)), ia_round_down(ia_pow_int(xu, e, -1)));
    const double u =
        std::max(ia_round_up(ia_pow_int(xl, e, 1)), ia_round_up(ia_pow_int(xu, e, 1)));
    return ia_put(l, u, lo, up);
  }
  const double a = std::pow(xl, e), b = std::pow(xu, e);
  ia_finish(std::min(a, b), std::max(a, b), lo, up);
}

// Step 7: both base and exponent are ranges.
void range_exponent(double xl, double xu, double yl, double yu, double *lo, double *up) {
  if (xl >= kEps) {
    const double p[4] = {std::pow(xl, yl), std::pow(xl, yu), std::pow(xu, yl), std::pow(xu, yu)};
    return ia_finish(*std::min_element(p, p + 4), *std::max_element(p, p + 4), lo, up);
  }
  if (xu <= -kEps) {
    const double m = std::max({ia_round_up(std::pow(-xl, yl)), ia_round_up(std::pow(-xl, yu)),
                               ia_round_up(std::pow(-xu, yl)), ia_round_up(std::pow(-xu, yu))});
    return ia_put(-m, m, lo, up);
  }
  if (yl < 0.0) return ia_put(-kIaCap, kIaCap, lo, up);
  double l = std::min(ia_round_down(-std::pow(-xl, yl)), ia_round_down(-std::pow(-xl, yu)));
  const double u =
      std::max({ia_round_up(std::pow(xu, yl)), ia_round_up(std::pow(xu, yu)), -l});
  if (xl >= 0.0) l = std::max(l, 0.0);
  ia_put(l, u, lo, up);
}

}  // namespace

double ia_pow_int(double c, double n, int dir) {
  const double k = ia_whole(n);
  if (k == 0.0) return 1.0;
  double fl = c, fu = c;
  if (k < 0.0) ia_div(1.0, 1.0, c, c, &fl, &fu);
  double l = 1.0, u = 1.0;
  const double count = std::fabs(k);
  if (count < 10000.0) {
    for (int t = 0; t < static_cast<int>(count); ++t) ia_mul(l, u, fl, fu, &l, &u);
  } else {
    const double v = std::pow(c, k);
    l = ia_round_down(v);
    u = ia_round_up(v);
  }
  return dir == 1 ? u : l;
}

int ia_pow(double xl, double xu, double yl, double yu, double *lo, double *up) {
  if (yl == 0.0 && yu == 0.0) {
    ia_finish(1.0, 1.0, lo, up);
    return 0;
  }
  if (yl == 1.0 && yu == 1.0) {
    ia_finish(xl, xu, lo, up);
    return 0;
  }
  if (xl == xu) {
    const double c = xl;
    if (yl == yu) {
      const double e = yl;
      // A whole exponent takes both ends of the repeated product: its lower end alone,
      // rounded up, can fall below the value.
      if (e - ia_whole(e) == 0.0) {
        ia_finish(ia_pow_int(c, e, -1), ia_pow_int(c, e, 1), lo, up);
      } else {
        const double v = std::pow(c, e);
        ia_finish(v, v, lo, up);
      }
    } else if (c < -kEps && std::ceil(yl) <= yu) {
      // A negative base has values at the whole exponents only, of either sign as the
      // exponent is odd or even; the pow of the ends (NaN at fractional ends) misses
      // them.  Their magnitudes lie between those of |c| raised to the ends.
      const double m = std::max(ia_round_up(std::pow(-c, yl)), ia_round_up(std::pow(-c, yu)));
      ia_put(-m, m, lo, up);
    } else if (std::fabs(c) > kEps) {
      const double a = std::pow(c, yl), b = std::pow(c, yu);
      ia_finish(std::min(a, b), std::max(a, b), lo, up);
    } else if (yl < 0.0) {
      ia_put(-kIaCap, kIaCap, lo, up);
    } else {
      ia_finish(c, c, lo, up);
    }
    return 0;
  }
  if (yl == yu) {
    const double e = yl, n = ia_whole(e), f = e - n;
    if (f == 0.0 && std::fmod(n, 2.0) == 0.0 && e > 0.0) {
      if (xl < 0.0 && xu > 0.0)
        ia_put(0.0, std::max(ia_pow_int(xl, e, 1), ia_pow_int(xu, e, 1)), lo, up);
      else if (xu <= 0.0)
        ia_put(ia_pow_int(xu, e, -1), ia_pow_int(xl, e, 1), lo, up);
      else
        ia_put(ia_pow_int(xl, e, -1), ia_pow_int(xu, e, 1), lo, up);
      return 0;
    }
    if (f != 0.0 && xl < 0.0) {
      const double af = std::fabs(f), m = 1.0 / af, g = m - ia_whole(m);
      const bool root = n == 0.0 && g == 0.0;
      if (root && std::fmod(m, 2.0) != 0.0) {
        // An odd root; for the exponent -1/m the range is the reciprocal of the root's.
        const double rl = -std::pow(-xl, af);
        const double ru = xu < 0.0 ? -std::pow(-xu, af) : std::pow(xu, af);
        double l = 0.0, u = 0.0;
        ia_finish(rl, ru, &l, &u);
        if (e < 0.0)
          ia_div(1.0, 1.0, l, u, lo, up);
        else
          ia_put(l, u, lo, up);
        return 0;
      }
      if (root) {
        if (xu < 0.0) {
          ia_put(kIaCap, -kIaCap, lo, up);
          return 0;
        }
        point_exponent(0.0, xu, e, f, lo, up);
        return 0;
      }
      if (xu < 0.0)
        ia_put(-kIaCap, 0.0, lo, up);
      else if (e < 0.0)
        ia_finish(std::pow(xu, e), kIaCap, lo, up);
      else
        ia_finish(0.0, std::pow(xu, e), lo, up);
      return 0;
    }
    point_exponent(xl, xu, e, f, lo, up);
    return 0;
  }
  if (yu - yl < 1.0 && ia_whole(yl) == ia_whole(yu)) {
    if (xu < 0.0) {
      if (yl <= 0.0 && yu >= 0.0)
        ia_put(1.0, 1.0, lo, up);
      else
        ia_put(-kIaCap, kIaCap, lo, up);
      return 0;
    }
    // The negative bases have a value only where the exponent is whole; the range may
    // hold one whole number, at its lower end, and then they are kept.
    if (xl < 0.0 && !(yl > 0.0 && yl == ia_whole(yl))) xl = 0.0;
  }
  range_exponent(xl, xu, yl, yu, lo, up);
  return 0;
}
