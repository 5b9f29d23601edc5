// Interval arithmetic on endpoints: each computed end is moved one floating-point step
// outward, so that the rounding of the endpoint arithmetic cannot cut a value off; a
// divisor range that holds 0 gives [-1e30, 1e30].
#include "global/interval/interval.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInf = 1e30;

void out(double l, double u, double *lo, double *up) {
  *lo = std::nextafter(l, -HUGE_VAL);
  *up = std::nextafter(u, HUGE_VAL);
}

}  // namespace

void ia_add(double la, double ua, double lb, double ub, double *lo, double *up) {
  out(la + lb, ua + ub, lo, up);
}

void ia_sub(double la, double ua, double lb, double ub, double *lo, double *up) {
  out(la - ub, ua - lb, lo, up);
}

void ia_mul(double la, double ua, double lb, double ub, double *lo, double *up) {
  const double p[4] = {la * lb, la * ub, ua * lb, ua * ub};
  out(*std::min_element(p, p + 4), *std::max_element(p, p + 4), lo, up);
}

void ia_div(double la, double ua, double lb, double ub, double *lo, double *up) {
  if (!(lb > 0.0 || ub < 0.0)) {
    *lo = -kInf;
    *up = kInf;
    return;
  }
  const double q[4] = {la / lb, la / ub, ua / lb, ua / ub};
  out(*std::min_element(q, q + 4), *std::max_element(q, q + 4), lo, up);
}

void ia_neg(double l, double u, double *lo, double *up) {
  const double nl = -u, nu = -l;
  *lo = nl;
  *up = nu;
}

void ia_sqr(double l, double u, double *lo, double *up) {
  if (l >= 0.0) {
    out(l * l, u * u, lo, up);
  } else if (u <= 0.0) {
    out(u * u, l * l, lo, up);
  } else {
    const double m = std::max(l * l, u * u);
    *lo = 0.0;
    *up = std::nextafter(m, HUGE_VAL);
  }
}
