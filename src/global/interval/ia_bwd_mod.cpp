// Backward steps of the remainder and the wrap.  The remainder w of x by y comes from
// x = p + w with p = y q, where q is the integer part (toward zero) of r = x / y; the
// routine narrows local ranges of x, y, r, q, p and w in turn, each candidate rounded
// outward, and writes back only x and y.  The wrap is the remainder of x - 1 shifted
// back up by 1.
#include <cmath>

#include "global/interval/ia_backward.h"
#include "global/interval/interval.h"

namespace {

struct Range {
  double lo, hi;
};

int narrow(Range c, Range *r) { return ia_bwd_narrow(c.lo, c.hi, &r->lo, &r->hi); }

Range sum(Range a, Range b) {
  Range c{0, 0};
  ia_add(a.lo, a.hi, b.lo, b.hi, &c.lo, &c.hi);
  return c;
}
Range difference(Range a, Range b) {
  Range c{0, 0};
  ia_sub(a.lo, a.hi, b.lo, b.hi, &c.lo, &c.hi);
  return c;
}
Range product(Range a, Range b) {
  Range c{0, 0};
  ia_mul(a.lo, a.hi, b.lo, b.hi, &c.lo, &c.hi);
  return c;
}
Range quotient(Range a, Range b) {
  Range c{0, 0};
  ia_div(a.lo, a.hi, b.lo, b.hi, &c.lo, &c.hi);
  return c;
}

double whole(double v) {
  double w = 0.0;
  std::modf(v, &w);
  return w;
}

// Keeps a divisor off zero as the quotient's backward step does.
void off_zero(Range *y) {
  if (y->lo < 0.0 && y->hi == 0.0) {
    y->hi = -1e-29;
    y->lo = y->lo < -1e-29 ? y->lo : -1e-29;
  } else if (y->lo == 0.0 && y->hi > 0.0) {
    y->lo = 1e-29;
    y->hi = y->hi > 1e-29 ? y->hi : 1e-29;
  }
}

int mod_ranges(Range w, Range *x, Range *y) {
  Range X = *x, Y = *y, W = w;
  Range R = quotient(X, Y);
  Range Q{whole(R.lo), whole(R.hi)};
  Range P = product(Y, Q);
  if (narrow(difference(X, P), &W)) return 3;
  for (int round = 0; round < 3; ++round) {
    if (narrow(sum(P, W), &X)) return 3;
    if (narrow(difference(X, W), &P)) return 3;
    if (narrow(quotient(P, Q), &Y)) return 3;
    if (narrow(quotient(P, Y), &Q)) return 3;
    // The reals whose integer part lies in Q.
    if (ia_bwd_floor(Q.lo, Q.hi, &R.lo, &R.hi)) return 3;
    if (Y.lo < 0.0 && 0.0 < Y.hi) continue;
    off_zero(&Y);
    if (narrow(product(R, Y), &X)) return 3;
    if (narrow(quotient(X, R), &Y)) return 3;
  }
  *x = X;
  *y = Y;
  return 0;
}

}  // namespace

int ia_bwd_mod(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  Range x{*xl, *xu}, y{*yl, *yu};
  if (mod_ranges({wl, wu}, &x, &y)) return 3;
  *xl = x.lo, *xu = x.hi, *yl = y.lo, *yu = y.hi;
  return 0;
}

int ia_bwd_wrap(double wl, double wu, double *xl, double *xu, double *yl, double *yu) {
  const Range one{1.0, 1.0};
  Range x = difference({*xl, *xu}, one), y{*yl, *yu};
  if (mod_ranges(difference({wl, wu}, one), &x, &y)) return 3;
  const Range back = sum(x, one);
  if (ia_bwd_narrow(back.lo, back.hi, xl, xu)) return 3;
  *yl = y.lo, *yu = y.hi;
  return 0;
}
