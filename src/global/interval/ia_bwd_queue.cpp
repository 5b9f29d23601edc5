// Backward steps of the Erlang loss and waiting probabilities, the Poisson distribution
// function and the two present values.  None is inverted: each checks w against the
// operator's values and keeps both operands in the domain [0, 1e30].
#include <algorithm>

#include "global/interval/ia_backward.h"

namespace {

int clip_both(double wl, double wu, double top, double *xl, double *xu, double *yl, double *yu) {
  double a = wl, b = wu;
  if (ia_bwd_narrow(0.0, top, &a, &b)) return 3;
  if (ia_bwd_narrow(0.0, 1e30, xl, xu)) return 3;
  return ia_bwd_narrow(0.0, 1e30, yl, yu);
}

}  // namespace

// The waiting probability is 1 for a load at or above the server count: only a w below
// 1 asks for a load below the servers.
int ia_bwd_peb(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  if (clip_both(wl, wu, 1.0, xl, xu, yl, yu)) return 3;
  if (wu >= 1.0) return 0;
  if (*xl > *yu) return 3;
  *xu = std::min(*xu, *yu);
  *yl = std::max(*yl, *xl);
  return 0;
}

int ia_bwd_pel(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return clip_both(wl, wu, 1.0, xl, xu, yl, yu);
}

int ia_bwd_pps(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return clip_both(wl, wu, 1.0, xl, xu, yl, yu);
}

int ia_bwd_fpl(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return clip_both(wl, wu, 1.0, xl, xu, yl, yu);
}

int ia_bwd_fpa(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  return clip_both(wl, wu, 1e30, xl, xu, yl, yu);
}
