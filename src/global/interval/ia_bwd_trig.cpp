// Backward steps of the trigonometric operators.  SIN and COS narrow the operand's
// window to the hull of the points where the function takes the ends of w, when exactly
// one point of each end lies in the window (then the hull holds every compatible
// value); otherwise they leave it.  The hull ends are rounded outward.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;

double period_index(double xl) {
  double k = 0.0;
  std::modf(xl / kTwoPi, &k);
  return xl < 0.0 ? k - 1.0 : k;
}

// The shift of s into the window [xl, xu] (with the tolerance), or false.
bool locate(double s, double k0, double xl, double xu, double *at) {
  for (int j = 0; j < 4; ++j) {
    const double t = s + kTwoPi * (k0 - 1.0 + j);
    if (t >= xl - 1e-10 && t <= xu + 1e-10) {
      *at = t;
      return true;
    }
  }
  return false;
}

// The located points of the two solution pairs (pa of the lower end, pb of the upper);
// narrows x to their hull when exactly one point of each pair lies in the window.
int narrow_by_points(const double pa[2], const double pb[2], double *xl, double *xu) {
  const double k0 = period_index(*xl);
  double found[4];
  int n = 0, na = 0, nb = 0;
  for (int i = 0; i < 2; ++i)
    if (locate(pa[i], k0, *xl, *xu, &found[n])) ++n, ++na;
  for (int i = 0; i < 2; ++i)
    if (locate(pb[i], k0, *xl, *xu, &found[n])) ++n, ++nb;
  if (n != 2 || na != 1 || nb != 1) return 0;
  const double lo = std::min(found[0], found[1]), hi = std::max(found[0], found[1]);
  return ia_bwd_narrow(ia_round_down(lo), ia_round_up(hi), xl, xu);
}

}  // namespace

int ia_bwd_sin(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-1.0, 1.0, &a, &b)) return 3;
  if (*xu - *xl >= kTwoPi || (a == -1.0 && b == 1.0)) return 0;
  const double t = std::asin(a), u = std::asin(b);
  const double pa[2] = {t >= 0 ? t : -kPi - t, t >= 0 ? kPi - t : t};
  const double pb[2] = {u >= 0 ? u : -kPi - u, u >= 0 ? kPi - u : u};
  return narrow_by_points(pa, pb, xl, xu);
}

int ia_bwd_cos(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-1.0, 1.0, &a, &b)) return 3;
  if (*xu - *xl >= kTwoPi || (a == -1.0 && b == 1.0)) return 0;
  const double al = std::acos(a), be = std::acos(b);
  const double pa[2] = {al, -al}, pb[2] = {be, -be};
  return narrow_by_points(pa, pb, xl, xu);
}

int ia_bwd_tan(double wl, double wu, double *xl, double *xu) {
  if (*xu - *xl >= kPi) return 0;
  const double k0 = period_index(*xl);
  for (int j = 0; j < 4; ++j) {
    const double p = kTwoPi * k0 - kThreeHalfPi + j * kPi;
    if (p >= *xl && p <= *xu) return 0;
  }
  if (!(*xl > -kHalfPi && *xu < kHalfPi)) return 0;
  return ia_bwd_narrow(ia_round_down(std::atan(wl)), ia_round_up(std::atan(wu)), xl, xu);
}

int ia_bwd_asin(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-kHalfPi, kHalfPi, &a, &b)) return 3;
  if (ia_bwd_narrow(-1.0, 1.0, xl, xu)) return 3;
  return ia_bwd_narrow(ia_round_down(std::sin(a)), ia_round_up(std::sin(b)), xl, xu);
}

int ia_bwd_acos(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(0.0, kPi, &a, &b)) return 3;
  if (ia_bwd_narrow(-1.0, 1.0, xl, xu)) return 3;
  return ia_bwd_narrow(ia_round_down(std::cos(b)), ia_round_up(std::cos(a)), xl, xu);
}

namespace {

// The end of x's candidate from an end of w in [-pi/2, pi/2].  The double pi/2 lies
// below the true pi/2 and every x beyond about 1.6e16 has the arc tangent pi/2 in
// doubles, so an end of w at +-pi/2 leaves x unbounded on that side.
double atan_inverse_low(double a) { return a <= -kHalfPi ? -kIaCap : ia_round_down(std::tan(a)); }
double atan_inverse_high(double b) { return b >= kHalfPi ? kIaCap : ia_round_up(std::tan(b)); }

}  // namespace

int ia_bwd_atan(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-kHalfPi, kHalfPi, &a, &b)) return 3;
  return ia_bwd_narrow(atan_inverse_low(a), atan_inverse_high(b), xl, xu);
}

int ia_bwd_atan2(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  if (*xl <= 0.0) return 0;
  double a = wl, b = wu;
  if (ia_bwd_narrow(-kHalfPi, kHalfPi, &a, &b)) return 3;
  // The ratio y / x starts as the quotient of the ranges.
  double rl = 0.0, ru = 0.0, cl = 0.0, ch = 0.0;
  ia_div(*yl, *yu, *xl, *xu, &rl, &ru);
  if (ia_bwd_narrow(atan_inverse_low(a), atan_inverse_high(b), &rl, &ru)) return 3;
  ia_div(*yl, *yu, rl, ru, &cl, &ch);
  if (ia_bwd_narrow(cl, ch, xl, xu)) return 3;
  ia_div(*yl, *yu, *xl, *xu, &cl, &ch);
  if (ia_bwd_narrow(cl, ch, &rl, &ru)) return 3;
  // The ratio is only multiplied from here on, so an end at 0 stays: moving it off zero
  // would drop the compatible points with y = 0.
  if (rl < 0.0 && ru > 0.0) return 0;
  ia_mul(*xl, *xu, rl, ru, &cl, &ch);
  if (ia_bwd_narrow(cl, ch, yl, yu)) return 3;
  ia_div(*yl, *yu, *xl, *xu, &cl, &ch);
  double tl = rl, tu = ru;
  return ia_bwd_narrow(cl, ch, &tl, &tu);
}
