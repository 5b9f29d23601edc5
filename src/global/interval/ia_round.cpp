// Outward rounding of interval ends and the interval sum, difference, negation,
// product and quotient.  Every end computed in floating point is moved outward by a
// relative step of 2^-51 and the smallest normal number, so that no rounding of the
// end arithmetic can cut a value off; ends never pass the cap 1e300 and a rounded end
// never crosses zero.
#include <algorithm>
#include <cfloat>

#include "global/interval/interval.h"

namespace {

constexpr double kShrink = 0.9999999999999996;  // 1 - 2^-51
constexpr double kGrow = 1.0000000000000004;    // 1 + 2^-51

void put(double l, double u, double *lo, double *up) {
  *lo = l;
  *up = u;
}

void rounded(double l, double u, double *lo, double *up) {
  put(ia_round_down(l), ia_round_up(u), lo, up);
}

}  // namespace

double ia_round_down(double x) {
  if (x <= -kIaCap) return -kIaCap;
  if (x >= kIaCap) return kIaCap;
  if (x == 0.0) return 0.0;
  if (x > 0.0) {
    const double t = x * kShrink - DBL_MIN;
    return t > 0.0 ? t : 0.0;
  }
  if (x < 0.0) return x * kGrow - DBL_MIN;
  return 0.0;  // NaN
}

double ia_round_up(double x) {
  if (x <= -kIaCap) return -kIaCap;
  if (x >= kIaCap) return kIaCap;
  if (x == 0.0) return 0.0;
  if (x > 0.0) return x * kGrow + DBL_MIN;
  if (x < 0.0) {
    const double t = x * kShrink + DBL_MIN;
    return t < 0.0 ? t : 0.0;
  }
  return 0.0;  // NaN
}

void ia_add(double la, double ua, double lb, double ub, double *lo, double *up) {
  rounded(la + lb, ua + ub, lo, up);
}

void ia_sub(double la, double ua, double lb, double ub, double *lo, double *up) {
  const double l = la == ub ? 0.0 : la - ub;
  const double u = ua == lb ? 0.0 : ua - lb;
  rounded(l, u, lo, up);
}

void ia_neg(double l, double u, double *lo, double *up) { put(0.0 - u, 0.0 - l, lo, up); }

void ia_mul(double la, double ua, double lb, double ub, double *lo, double *up) {
  const double p[4] = {la * lb, la * ub, ua * lb, ua * ub};
  double l = ia_round_down(p[0]), u = ia_round_up(p[0]);
  for (int k = 1; k < 4; ++k) {
    l = std::min(l, ia_round_down(p[k]));
    u = std::max(u, ia_round_up(p[k]));
  }
  put(l, u, lo, up);
}

void ia_div(double la, double ua, double lb, double ub, double *lo, double *up) {
  const bool b_pos = lb > 0.0, b_neg = ub < 0.0;
  const bool b_from0 = lb == 0.0 && ub > 0.0, b_to0 = lb < 0.0 && ub == 0.0;
  if (la >= 0.0) {
    if (b_pos) return rounded(la / ub, ua / lb, lo, up);
    if (b_neg) return rounded(ua / ub, la / lb, lo, up);
    if (la > 0.0 && b_from0) return put(ia_round_down(la / ub), kIaCap, lo, up);
    if (la > 0.0 && b_to0) return put(-kIaCap, ia_round_up(la / lb), lo, up);
    return put(-kIaCap, kIaCap, lo, up);
  }
  if (ua <= 0.0) {
    if (b_pos) return rounded(la / lb, ua / ub, lo, up);
    if (b_neg) return rounded(ua / lb, la / ub, lo, up);
    if (ua < 0.0 && b_from0) return put(-kIaCap, ia_round_up(ua / ub), lo, up);
    if (ua < 0.0 && b_to0) return put(ia_round_down(ua / lb), kIaCap, lo, up);
    return put(-kIaCap, kIaCap, lo, up);
  }
  if (b_pos) return rounded(la / lb, ua / lb, lo, up);
  if (b_neg) return rounded(ua / ub, la / ub, lo, up);
  put(-kIaCap, kIaCap, lo, up);
}
