// Backward steps of the exponential and the natural and base-10 logarithms.  A final
// narrowing that is empty only at infinity (the candidate beyond 1e30 where the operand
// reaches 1e30) leaves the operand.
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"

namespace {

int narrow_at_infinity(double cl, double ch, double *xl, double *xu) {
  if (ia_bwd_narrow(cl, ch, xl, xu) == 0) return 0;
  if ((cl >= 1e30 && *xu >= 1e30) || (ch <= -1e30 && *xl <= -1e30)) return 0;
  return 3;
}

}  // namespace

int ia_bwd_exp(double wl, double wu, double *xl, double *xu) {
  if (wu <= 0.0) return 3;
  const double a = wl > 0.0 ? wl : 0.0;
  const double cl = a > kIaCap ? kIaCap : (a > 0.0 ? ia_round_down(std::log(a)) : -kIaCap);
  const double ch = wu > kIaCap ? kIaCap : ia_round_up(std::log(wu));
  return ia_bwd_narrow(cl, ch, xl, xu);
}

int ia_bwd_ln(double wl, double wu, double *xl, double *xu) {
  if (ia_bwd_narrow(0.0, kIaCap, xl, xu)) return 3;
  return narrow_at_infinity(ia_round_down(std::exp(wl)), ia_round_up(std::exp(wu)), xl, xu);
}

int ia_bwd_log10(double wl, double wu, double *xl, double *xu) {
  if (ia_bwd_narrow(0.0, kIaCap, xl, xu)) return 3;
  double cl = 0.0, ch = 0.0;
  ia_pow(10.0, 10.0, wl, wu, &cl, &ch);
  return narrow_at_infinity(cl, ch, xl, xu);
}
