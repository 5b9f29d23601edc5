// Ranges of the trigonometric, inverse trigonometric, hyperbolic and inverse hyperbolic
// functions.  The periodic ones look for the nearest extreme point of the period inside
// the range; the monotone ones map the ends.  Ends outside a domain become -1e300 or
// 1e300; a tangent range over a pole is the library's whole line [-1e30, 1e30].
#include <algorithm>
#include <cmath>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"
#include "global/interval/tan_branch.h"
#include "nlp/special/special.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The range of a function with minima at the points lowOffset + 2k pi and maxima at
// highOffset + 2k pi (offsets in units of pi, as the sine and cosine use them).
void periodic(double (*f)(double), double lowPos, double lowNeg, double highPos, double highNeg,
              double l, double u, double *lo, double *up) {
  if (u - l >= kTwoPi) return ia_put(-1.0, 1.0, lo, up);
  double k = ia_whole((l * 0.5) / kPi);
  double t = ((k + (l >= 0 ? lowPos : lowNeg)) + k) * kPi;
  if (l > t) t += kTwoPi;
  const double low = (l <= t && t <= u) ? -1.0 : std::min(f(l), f(u));
  k = ia_whole((u * 0.5) / kPi);
  t = ((k + (u >= 0 ? highPos : highNeg)) + k) * kPi;
  if (t > u) t = t - kPi - kPi;
  const double high = (l <= t && t <= u) ? 1.0 : std::max(f(l), f(u));
  ia_finish(low, high, lo, up);
}

double sine(double v) { return std::sin(v); }
double cosine(double v) { return std::cos(v); }

// An end of a function defined on [-1, 1]: below gives `below`, above gives `above`.
double unit_end(double (*f)(double), double v, double below, double above) {
  if (v < -1.0) return below;
  if (v > 1.0) return above;
  return f(v);
}

double arcsine(double v) { return std::asin(v); }
double arccosine(double v) { return std::acos(v); }

// The sign range of ia_sign.
void sign_range(double l, double u, double *sl, double *su) { ia_sign(l, u, sl, su); }

}  // namespace

void ia_sin(double l, double u, double *lo, double *up) {
  periodic(sine, 1.5, -0.5, 0.5, -1.5, l, u, lo, up);
}

void ia_cos(double l, double u, double *lo, double *up) {
  periodic(cosine, 1.0, -1.0, 0.0, 0.0, l, u, lo, up);
}

void ia_tan(double l, double u, double *lo, double *up) {
  if (u - l >= kPi || std::fabs(tan_branch(u) - tan_branch(l)) >= 1e-6)
    return ia_put(-1e30, 1e30, lo, up);
  // Within one branch the tangent increases; a decrease from the lower to the upper end
  // would show a range across a pole, so it too gets the whole line.
  const double tl = std::tan(l), tu = std::tan(u);
  if (tl > tu) return ia_put(-1e30, 1e30, lo, up);
  ia_finish(tl, tu, lo, up);
}

void ia_asin(double l, double u, double *lo, double *up) {
  ia_finish(unit_end(arcsine, l, -kIaCap, kIaCap), unit_end(arcsine, u, -kIaCap, kIaCap), lo, up);
}

void ia_acos(double l, double u, double *lo, double *up) {
  ia_finish(unit_end(arccosine, u, kIaCap, -kIaCap), unit_end(arccosine, l, kIaCap, -kIaCap),
            lo, up);
}

void ia_atan(double l, double u, double *lo, double *up) {
  ia_finish(std::atan(l), std::atan(u), lo, up);
}
void ia_sinh(double l, double u, double *lo, double *up) {
  ia_finish(std::sinh(l), std::sinh(u), lo, up);
}
void ia_tanh(double l, double u, double *lo, double *up) {
  ia_finish(std::tanh(l), std::tanh(u), lo, up);
}
void ia_asinh(double l, double u, double *lo, double *up) {
  ia_finish(ev_asinh(l), ev_asinh(u), lo, up);
}

void ia_cosh(double l, double u, double *lo, double *up) {
  if (l >= 0.0) return ia_finish(std::cosh(l), std::cosh(u), lo, up);
  if (u > 0.0) return ia_finish(1.0, std::max(std::cosh(l), std::cosh(u)), lo, up);
  ia_finish(std::cosh(u), std::cosh(l), lo, up);
}

void ia_acosh(double l, double u, double *lo, double *up) {
  const double high = u > 1.0 ? ev_acosh(u) : (u == 1.0 ? 0.0 : kIaCap);
  const double low = l > 1.0 ? ev_acosh(l) : (l == 0.0 ? 0.0 : -kIaCap);
  ia_finish(low, high, lo, up);
}

void ia_atanh(double l, double u, double *lo, double *up) {
  ia_finish(unit_end(ev_atanh, l, -kIaCap, kIaCap), unit_end(ev_atanh, u, -kIaCap, kIaCap), lo, up);
}

void ia_atan2(double la, double ua, double lb, double ub, double *lo, double *up) {
  double tl = 0.0, tu = 0.0, pl = 0.0, pu = 0.0, ql = 0.0, qu = 0.0;
  ia_div(lb, ub, la, ua, &tl, &tu);
  const double al = std::atan(tl), au = std::atan(tu);
  sign_range(la, ua, &pl, &pu);
  sign_range(lb, ub, &ql, &qu);
  double wl = ia_round_down(pu == 1.0 ? 0.0 : 1.0 - pu);
  double wu = ia_round_up(pl == 1.0 ? 0.0 : 1.0 - pl);
  ia_div(wl, wu, 2.0, 2.0, &wl, &wu);
  ia_mul(wl, wu, ql, qu, &wl, &wu);
  ia_mul(wl, wu, kPi, kPi, &wl, &wu);
  double l = ia_round_down(al + wl), u = ia_round_up(au + wu);
  // The formula gives 0 where q is 0 and p negative, where the value is pi, and values
  // just below that axis come near -pi: such a box reaches both ends of the value range.
  if (la < 0.0 && lb <= 0.0 && ub >= 0.0) {
    l = std::min(l, -kPi);
    u = std::max(u, kPi);
  }
  ia_finish(l, u, lo, up);
}
