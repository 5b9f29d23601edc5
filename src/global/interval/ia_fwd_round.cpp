// Ranges of the absolute value, the sign, the integer parts, truncation to decimal
// places, the remainder and the wrap.  The integer parts enclose the evaluator's
// values, which move a value within about 1.1e-14 (relative) of a whole number onto
// it: an end is first moved outward by twice that before it is truncated.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;

// The end moved away from zero by more than the evaluator's snap tolerance.
double snap_out(double x) { return x + std::copysign(2e-14 * std::max(1.0, std::fabs(x)), x); }

// The integer part toward zero of a lower end and of an upper end, allowing for the
// snap away from zero: negative lower ends and positive upper ends can reach the next
// whole number.
double low_whole(double x) { return ia_whole(x < 0.0 ? snap_out(x) : x); }
double high_whole(double x) { return ia_whole(x > 0.0 ? snap_out(x) : x); }

double exact_diff(double a, double b) { return a == b ? 0.0 : a - b; }

// a - b trunc(a / b) over the ranges.
void remainder(double la, double ua, double lb, double ub, double *lo, double *up) {
  double ql = 0.0, qu = 0.0, ml = 0.0, mu = 0.0;
  ia_div(la, ua, lb, ub, &ql, &qu);
  ia_mul(lb, ub, ia_whole(ql), ia_whole(qu), &ml, &mu);
  ia_finish(exact_diff(la, mu), exact_diff(ua, ml), lo, up);
}

}  // namespace

void ia_abs(double l, double u, double *lo, double *up) {
  if (l >= 0.0) return ia_put(l, u, lo, up);
  if (u > 0.0) return ia_put(0.0, std::max(0.0 - l, u), lo, up);
  ia_put(0.0 - u, 0.0 - l, lo, up);
}

void ia_sign(double l, double u, double *lo, double *up) {
  if (l > kEps) return ia_put(1.0, 1.0, lo, up);
  if (u < -kEps) return ia_put(-1.0, -1.0, lo, up);
  if (l == 0.0 && u == 0.0) return ia_put(0.0, 0.0, lo, up);
  if (l == 0.0 && u > kEps) return ia_put(0.0, 1.0, lo, up);
  if (l < -kEps && u == 0.0) return ia_put(-1.0, 0.0, lo, up);
  ia_put(-1.0, 1.0, lo, up);
}

void ia_floor(double l, double u, double *lo, double *up) {
  ia_put(low_whole(l), high_whole(u), lo, up);
}

void ia_int(double l, double u, double *lo, double *up) {
  ia_put(low_whole(l) - (l < 0.0 ? 1.0 : 0.0), high_whole(u) - (u < 0.0 ? 1.0 : 0.0), lo, up);
}

void ia_round_digits(double la, double ua, double lb, double ub, double *lo, double *up) {
  // The evaluator clamps the digit count to [-14, 14].
  const double dl = ia_whole(std::min(std::max(lb, -14.0), 14.0));
  const double du = ia_whole(std::min(std::max(ub, -14.0), 14.0));
  double pl = 0.0, pu = 0.0, yl = 0.0, yu = 0.0, rl = 0.0, ru = 0.0;
  ia_pow(10.0, 10.0, low_whole(dl), high_whole(du), &pl, &pu);
  ia_mul(la, ua, pl, pu, &yl, &yu);
  ia_div(low_whole(yl), high_whole(yu), pl, pu, &rl, &ru);
  ia_finish(rl, ru, lo, up);
}

void ia_mod(double la, double ua, double lb, double ub, double *lo, double *up) {
  remainder(la, ua, lb, ub, lo, up);
}

void ia_wrap(double la, double ua, double lb, double ub, double *lo, double *up) {
  const double ul = ia_round_down(la == 1.0 ? 0.0 : la - 1.0);
  const double uu = ia_round_up(ua == 1.0 ? 0.0 : ua - 1.0);
  double rl = 0.0, ru = 0.0;
  remainder(ul, uu, lb, ub, &rl, &ru);
  ia_finish(rl + 1.0, ru + 1.0, lo, up);
}
