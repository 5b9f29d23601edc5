// Backward steps of the standard-normal operators.  The distribution function is
// inverted by bisection on the evaluator's own values (so that the points where it
// rounds to 0 or 1 are kept) and widened by 1e-5; the density is inverted in closed
// form, each end of the operand range taken on its wide side.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"
#include "nlp/special/special.h"

namespace {

constexpr double kDensity = 0.3989422803;

double cdf(double x) {
  double v = 0.0;
  ev_std_normal(&x, &v, nullptr, nullptr);
  return v;
}

// The least x with cdf(x) >= v (first), or the greatest x with cdf(x) <= v.
double inverse_cdf(double v, bool first) {
  double a = -60.0, b = 60.0;
  for (int k = 0; k < 200 && b - a > 1e-12; ++k) {
    const double m = 0.5 * (a + b);
    const double p = cdf(m);
    (first ? p < v : p <= v) ? a = m : b = m;
  }
  return first ? b : a;
}

double widen_down(double x) {
  const double t = x > 0.0 ? x * 0.9999999999999996 - 1e-5 : x * 1.0000000000000004 - 1e-5;
  return std::max(x > 0.0 && t < 0.0 ? 0.0 : t, -1e30);
}
double widen_up(double x) {
  const double t = x < 0.0 ? x * 0.9999999999999996 + 1e-5 : x * 1.0000000000000004 + 1e-5;
  return std::min(x < 0.0 && t > 0.0 ? 0.0 : t, 1e30);
}

}  // namespace

int ia_bwd_psn(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(0.0, 1.0, &a, &b)) return 3;
  const double cl = wl <= 0.0 ? -1e30 : widen_down(inverse_cdf(std::min(wl, 1.0), true));
  const double ch = wu >= 1.0 ? 1e30 : widen_up(inverse_cdf(std::max(wu, 0.0), false));
  return ia_bwd_narrow(std::min(cl, ch), std::max(cl, ch), xl, xu);
}

int ia_bwd_psl(double, double wu, double *, double *) { return wu < 0.0 ? 3 : 0; }

int ia_bwd_normsinv(double wl, double wu, double *xl, double *xu) {
  // The evaluator's quantile is a rational approximation good to about 1.5e-8 in z:
  // the probabilities get 1e-7 of room.
  const double cl = std::max(cdf(wl) - 1e-7, 0.0), ch = std::min(cdf(wu) + 1e-7, 1.0);
  return ia_bwd_narrow(cl, ch, xl, xu);
}

int ia_bwd_normdens(double wl, double wu, double *xl, double *xu) {
  double m = 0.0, zero = 0.0;
  ev_std_normal(&zero, nullptr, &m, nullptr);
  double a = wl, b = wu;
  if (ia_bwd_narrow(0.0, m, &a, &b)) return 3;
  if (a >= 0.0 && a / kDensity < 1.0) {
    // |x| <= r must keep every point whose density reaches a, so r is taken from the
    // evaluator's own peak m (not the lower constant, which would shrink r) and from a
    // lowered by a few units of rounding: a box that an equation pinned to one point
    // keeps that point.
    const double r = a > 0.0 ? ia_round_up(std::sqrt(2.0 * std::log(m / (a * (1.0 - 1e-14))))) : 1e300;
    if (ia_bwd_narrow(-r, r, xl, xu)) return 3;
  }
  if (b > m || b / kDensity >= 1.0) return 0;
  const double s = b > 0.0 ? ia_round_down(std::sqrt(-2.0 * std::log(b / kDensity))) : 1e300;
  if (*xu < 0.0) return ia_bwd_narrow(*xl, -s, xl, xu);
  if (*xl > 0.0) return ia_bwd_narrow(s, *xu, xl, xu);
  return 0;
}
