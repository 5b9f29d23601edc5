// Backward steps of the hyperbolic operators: each inverts a monotone function (COSH
// on both signs), with the candidate ends rounded outward.  A narrowing that is empty
// only at infinity (the candidate beyond 1e30 where the operand reaches 1e30) leaves
// the operand.  The inverses come from the math library, whose values are accurate to
// the last bits also where the textbook formulas cancel (asinh of large negative
// numbers, atanh near 0), so that the outward rounding covers their error.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"

namespace {

// The final narrowing with the infinity exception.
int narrow_at_infinity(double cl, double ch, double *xl, double *xu) {
  if (ia_bwd_narrow(cl, ch, xl, xu) == 0) return 0;
  if ((cl >= 1e30 && *xu >= 1e30) || (ch <= -1e30 && *xl <= -1e30)) return 0;
  return 3;
}

double unit_end(double v) {
  if (v > 1.0) return kIaCap;
  if (v < -1.0) return -kIaCap;
  return std::atanh(v);
}

}  // namespace

int ia_bwd_sinh(double wl, double wu, double *xl, double *xu) {
  return narrow_at_infinity(ia_round_down(std::asinh(wl)), ia_round_up(std::asinh(wu)), xl, xu);
}

int ia_bwd_asinh(double wl, double wu, double *xl, double *xu) {
  return narrow_at_infinity(ia_round_down(std::sinh(wl)), ia_round_up(std::sinh(wu)), xl, xu);
}

int ia_bwd_tanh(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(-1.0, 1.0, &a, &b)) return 3;
  return narrow_at_infinity(ia_round_down(unit_end(a)), ia_round_up(unit_end(b)), xl, xu);
}

int ia_bwd_atanh(double wl, double wu, double *xl, double *xu) {
  if (ia_bwd_narrow(-1.0, 1.0, xl, xu)) return 3;
  return narrow_at_infinity(ia_round_down(std::tanh(wl)), ia_round_up(std::tanh(wu)), xl, xu);
}

int ia_bwd_acosh(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(0.0, kIaCap, &a, &b)) return 3;
  if (ia_bwd_narrow(1.0, kIaCap, xl, xu)) return 3;
  double cl = 0.0, ch = 0.0;
  if (a >= 0.0) {
    cl = std::cosh(a);
    ch = std::cosh(b);
  } else if (b <= 0.0) {
    cl = std::cosh(b);
    ch = std::cosh(a);
  } else {
    cl = 1.0;
    ch = std::max(std::cosh(a), std::cosh(b));
  }
  return narrow_at_infinity(ia_round_down(cl), ia_round_up(ch), xl, xu);
}

int ia_bwd_cosh(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(1.0, kIaCap, &a, &b)) return 3;
  const double rh = ia_round_up(b > 1.0 ? std::acosh(b) : (b == 1.0 ? 0.0 : kIaCap));
  const double rl = ia_round_down(a > 1.0 ? std::acosh(a) : (a == 1.0 ? 0.0 : -kIaCap));
  double pl = *xl, ph = *xu, nl = *xl, nh = *xu;
  const bool pos = *xu >= 0.0 && ia_bwd_narrow(rl, rh, &pl, &ph) == 0;
  const bool neg = *xl <= 0.0 && ia_bwd_narrow(-rh, -rl, &nl, &nh) == 0;
  if (pos && neg) {
    *xl = std::min(pl, nl);
    *xu = std::max(ph, nh);
  } else if (pos) {
    *xl = pl;
    *xu = ph;
  } else if (neg) {
    *xl = nl;
    *xu = nh;
  } else {
    return 3;
  }
  return 0;
}
