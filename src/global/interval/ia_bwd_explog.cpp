// Backward steps of the exponential, the natural and base-10 logarithms, x log x in
// both bases and the logarithm to a base.  A final
// narrowing that is empty only at infinity (the candidate beyond 1e30 where the operand
// reaches 1e30) leaves the operand.
#include <algorithm>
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

namespace {

// The natural or base-10 logarithm of [p, q], end by end (-1e300 at 0 and below).
void log_range(bool ten, double p, double q, double *lo, double *hi) {
  auto lg = [ten](double v) { return ten ? std::log10(v) : std::log(v); };
  *lo = p > kIaCap ? kIaCap : (p > 0.0 ? ia_round_down(lg(p)) : -kIaCap);
  *hi = q > kIaCap ? kIaCap : (q > 0.0 ? ia_round_up(lg(q)) : (q == 0.0 ? -kIaCap : kIaCap));
}

// A range kept off zero as a divisor: one that ends at 0 moves to +-1e-29.
void off_zero(double *lo, double *hi) {
  if (*lo < 0.0 && *hi == 0.0) {
    *hi = -1e-29;
    *lo = std::min(*lo, -1e-29);
  } else if (*lo == 0.0 && *hi > 0.0) {
    *lo = 1e-29;
    *hi = std::max(*hi, 1e-29);
  }
}

bool straddles(double lo, double hi) { return lo < 0.0 && 0.0 < hi; }

// [*lo, *hi] narrowed by the product or the quotient of two ranges.
int by_mul(double al, double ah, double bl, double bh, double *lo, double *hi) {
  double cl = 0.0, ch = 0.0;
  ia_mul(al, ah, bl, bh, &cl, &ch);
  return ia_bwd_narrow(cl, ch, lo, hi);
}
int by_div(double al, double ah, double bl, double bh, double *lo, double *hi) {
  double cl = 0.0, ch = 0.0;
  ia_div(al, ah, bl, bh, &cl, &ch);
  return ia_bwd_narrow(cl, ch, lo, hi);
}

// w = x t with t = log(x), alternating between x and t.  The point x = 0 (value 0) is
// kept whenever w holds 0.
int bwd_xlogx(bool ten, double wl, double wu, double *xl, double *xu) {
  auto inverse = ten ? ia_bwd_log10 : ia_bwd_ln;
  double tl = 0.0, th = 0.0;
  log_range(ten, *xl, *xu, &tl, &th);
  if (by_div(wl, wu, tl, th, xl, xu)) return 3;
  if (by_div(wl, wu, *xl, *xu, &tl, &th)) return 3;
  if (inverse(tl, th, xl, xu)) return 3;
  double vl = wl, vu = wu;
  if (!straddles(tl, th)) {
    off_zero(&tl, &th);
    if (by_mul(*xl, *xu, tl, th, &vl, &vu)) return 3;
    if (by_div(vl, vu, *xl, *xu, &tl, &th)) return 3;
  }
  if (inverse(tl, th, xl, xu)) return 3;
  if (straddles(*xl, *xu)) return 0;
  // The last narrowing works on x kept off zero; the point 0 (value 0) is added back
  // when w holds 0.
  const bool zero = *xl <= 0.0 && vl <= 0.0 && 0.0 <= vu;
  double al = *xl, ah = *xu;
  off_zero(&al, &ah);
  int rc = by_mul(tl, th, al, ah, &vl, &vu);
  rc = rc ? rc : by_div(vl, vu, tl, th, &al, &ah);
  if (zero) {
    *xl = 0.0;
    *xu = rc ? 0.0 : ah;
    return 0;
  }
  if (rc) return 3;
  *xl = al, *xu = ah;
  return 0;
}

// x (or y) from the range P of its base-10 logarithm.
int from_log10(double pl, double ph, double *xl, double *xu) {
  if (ia_bwd_narrow(0.0, kIaCap, xl, xu)) return 3;
  double cl = 0.0, ch = 0.0;
  ia_pow(10.0, 10.0, pl, ph, &cl, &ch);
  return narrow_at_infinity(cl, ch, xl, xu);
}

}  // namespace

namespace {

// bwd_xlogx keeps the logarithm t off zero, which drops x = 1 (t = 0, value 0): when w
// holds 0 and x holds 1, that point is added back to the narrowed range.
int bwd_xlogx_with_one(bool ten, double wl, double wu, double *xl, double *xu) {
  const bool one = wl <= 0.0 && 0.0 <= wu && *xl <= 1.0 && 1.0 <= *xu;
  const int rc = bwd_xlogx(ten, wl, wu, xl, xu);
  if (!one) return rc;
  if (rc) {
    *xl = *xu = 1.0;
    return 0;
  }
  *xl = std::min(*xl, 1.0);
  *xu = std::max(*xu, 1.0);
  return 0;
}

}  // namespace

int ia_bwd_xlnx(double wl, double wu, double *xl, double *xu) {
  return bwd_xlogx_with_one(false, wl, wu, xl, xu);
}

int ia_bwd_xlog10x(double wl, double wu, double *xl, double *xu) {
  return bwd_xlogx_with_one(true, wl, wu, xl, xu);
}

// w = log(x) / log(y), through P = log10 x = w Q with Q = log10 y.
int ia_bwd_logb(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  double pl = 0.0, ph = 0.0, ql = 0.0, qh = 0.0, vl = wl, vu = wu;
  log_range(true, *xl, *xu, &pl, &ph);
  log_range(true, *yl, *yu, &ql, &qh);
  if (!straddles(ql, qh)) {
    off_zero(&ql, &qh);
    if (by_mul(vl, vu, ql, qh, &pl, &ph)) return 3;
    if (by_div(pl, ph, vl, vu, &ql, &qh)) return 3;
  }
  if (by_div(pl, ph, ql, qh, &vl, &vu)) return 3;
  if (by_div(pl, ph, vl, vu, &ql, &qh)) return 3;
  if (!straddles(vl, vu)) {
    off_zero(&vl, &vu);
    if (by_mul(ql, qh, vl, vu, &pl, &ph)) return 3;
    if (by_div(pl, ph, ql, qh, &vl, &vu)) return 3;
  }
  if (from_log10(pl, ph, xl, xu)) return 3;
  return from_log10(ql, qh, yl, yu);
}
