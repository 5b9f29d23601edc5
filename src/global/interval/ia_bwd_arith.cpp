// The narrowing step shared by every backward routine, and the backward routines of
// the product, the quotient, the square, the square root, the absolute value and the
// powers with a number exponent or base.  Candidate ends are rounded outward, so that
// a narrowed range never loses an operand value whose image lies in w's range.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"
#include "global/reldiff.h"

namespace {

bool touch(double u, double v) { return gop_reldiff(2, u, v, 1e-10) >= -1e-10; }

// The narrowing of [l, h] by [cl, ch] without writing it: true and the piece, or false.
bool piece(double cl, double ch, double l, double h, double *pl, double *ph) {
  double a = l, b = h;
  if (ia_bwd_narrow(cl, ch, &a, &b)) return false;
  *pl = a;
  *ph = b;
  return true;
}

// Two mirrored candidates [cl, ch] and [-ch, -cl] for the positive and the negative
// root of an even power; x becomes the hull of the pieces that are not empty.
// keepInfinite keeps an end of 1e30 (or -1e30) of a one-sided piece.
int two_pieces(double cl, double ch, double *xl, double *xu, bool keepInfinite) {
  double pl = 0.0, ph = 0.0, nl = 0.0, nh = 0.0;
  const bool pos = *xu >= 0.0 && piece(cl, ch, *xl, *xu, &pl, &ph);
  const bool neg = *xl <= 0.0 && piece(-ch, -cl, *xl, *xu, &nl, &nh);
  if (pos && neg) {
    *xl = std::min(pl, nl);
    *xu = std::max(ph, nh);
  } else if (pos) {
    *xl = pl;
    if (!(keepInfinite && *xu == 1e30)) *xu = ph;
  } else if (neg) {
    *xu = nh;
    if (!(keepInfinite && *xl == -1e30)) *xl = nl;
  } else {
    return 3;
  }
  return 0;
}

// A clipped copy of w: w narrowed to [lo, hi].
int clip(double lo, double hi, double *wl, double *wu) { return ia_bwd_narrow(lo, hi, wl, wu); }

}  // namespace

int ia_bwd_narrow(double cl, double ch, double *lo, double *hi) {
  const double L = *lo, H = *hi;
  if (L > ch && touch(ch, L)) ch = L;
  if (cl > H && touch(H, cl)) cl = H;
  if (L > ch || cl > H) return 3;
  *lo = std::max(L, cl);
  *hi = std::min(H, ch);
  return 0;
}

int ia_bwd_mul(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  double cl = 0.0, ch = 0.0;
  ia_div(wl, wu, *yl, *yu, &cl, &ch);
  if (ia_bwd_narrow(cl, ch, xl, xu)) return 3;
  ia_div(wl, wu, *xl, *xu, &cl, &ch);
  return ia_bwd_narrow(cl, ch, yl, yu);
}

int ia_bwd_div(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  if (*yl < 0.0 && *yu > 0.0) return 0;
  if (*yl < 0.0 && *yu == 0.0) {
    *yu = -1e-29;
    *yl = std::min(*yl, -1e-29);
  } else if (*yl == 0.0 && *yu > 0.0) {
    *yl = 1e-29;
    *yu = std::max(*yu, 1e-29);
  }
  double cl = 0.0, ch = 0.0;
  ia_mul(wl, wu, *yl, *yu, &cl, &ch);
  if (ia_bwd_narrow(cl, ch, xl, xu)) return 3;
  ia_div(*xl, *xu, wl, wu, &cl, &ch);
  return ia_bwd_narrow(cl, ch, yl, yu);
}

int ia_bwd_sqr(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (clip(0.0, kIaCap, &a, &b)) return 3;
  const double rl = a > 0.0 ? ia_round_down(std::sqrt(a)) : (a == 0.0 ? 0.0 : -kIaCap);
  const double rh = b > 0.0 ? ia_round_up(std::sqrt(b)) : (b == 0.0 ? 0.0 : kIaCap);
  return two_pieces(rl, rh, xl, xu, b == 1e30);
}

int ia_bwd_sqrt(double wl, double wu, double *xl, double *xu) {
  double a = wl, b = wu;
  if (clip(0.0, kIaCap, &a, &b)) return 3;
  if (ia_bwd_narrow(0.0, kIaCap, xl, xu)) return 3;
  double pl = 0.0, ph = 0.0;
  ia_pow(a, b, 2.0, 2.0, &pl, &ph);
  if (ia_bwd_narrow(pl, ph, xl, xu) == 0) return 0;
  if ((pl >= 1e30 && *xu >= 1e30) || (ph <= -1e30 && *xl <= -1e30)) return 0;
  return 3;
}

int ia_bwd_abs(double wl, double wu, double *xl, double *xu) {
  double cl = 0.0, ch = 0.0;
  if (wl >= 0.0) {
    if (*xl >= 0.0) {
      cl = wl;
      ch = wu;
    } else if (*xu <= 0.0) {
      cl = -wu;
      ch = -wl;
    } else if (*xu == wl && *xl > -wl) {
      cl = ch = wl;
    } else if (*xl == -wl && *xu < wl) {
      cl = ch = -wl;
    } else if (*xl > -wl && *xu < wl) {
      return 3;
    } else {
      cl = -wu;
      ch = wu;
    }
  } else if (wu > 0.0) {
    cl = -wu;
    ch = wu;
  } else if (wu == 0.0) {
    cl = ch = 0.0;
  } else {
    return 3;
  }
  return ia_bwd_narrow(cl, ch, xl, xu);
}

int ia_bwd_pow_const_exponent(double wl, double wu, double *xl, double *xu, double c) {
  double ip = 0.0;
  const bool integer = std::modf(c, &ip) == 0.0;
  double half = 0.0;
  const bool even = integer && std::modf(std::fabs(ip) * 0.5, &half) == 0.0;
  const double r = 1.0 / c;
  double pl = 0.0, ph = 0.0, rw = 0.0;
  ia_pow(wl, wu, r, r, &pl, &ph);
  if (wl < 0.0 && std::modf(r, &rw) != 0.0) pl = -kIaCap;
  if (even) return two_pieces(pl, ph, xl, xu, false);
  if (ia_bwd_narrow(pl, ph, xl, xu) == 0) return 0;
  if (c <= 0.0 || c >= 1.0) return 3;
  if ((pl >= 1e30 && *xu >= 1e30) || (ph <= -1e30 && *xl <= -1e30)) return 0;
  return 3;
}

int ia_bwd_pow_const_base(double wl, double wu, double c, double *yl, double *yu) {
  if (c <= 0.0) return 0;
  const double ll = c > kIaCap ? kIaCap : ia_round_down(std::log(c));
  const double lh = c > kIaCap ? kIaCap : ia_round_up(std::log(c));
  double ql = 0.0, qh = 0.0;
  if (wl > kIaCap)
    ql = kIaCap;
  else
    ql = wl <= 0.0 ? -kIaCap : ia_round_down(std::log(wl));
  if (wu > kIaCap)
    qh = kIaCap;
  else if (wu <= 0.0)
    qh = wu == 0.0 ? -kIaCap : kIaCap;
  else
    qh = ia_round_up(std::log(wu));
  double cl = 0.0, ch = 0.0;
  ia_div(ql, qh, ll, lh, &cl, &ch);
  return ia_bwd_narrow(cl, ch, yl, yu);
}

int ia_bwd_none(double, double, double *, double *, double *, double *) { return 0; }
