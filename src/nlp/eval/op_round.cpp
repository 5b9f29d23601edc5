// The piecewise and rounding operators: abs, sign, the integer parts, truncation and
// rounding to decimal places, the remainder and the wrap.  Steps are given slope 1 in
// their main argument; the digits argument of the rounding operators gets the slope
// ln(10) (a - result) of a shift of the cut.  A near-zero divisor of MOD and WRAP is a
// domain fault.
#include <algorithm>
#include <cmath>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

double snapped(const EvalCall &c, double x) {
  double k = 0.0;
  ev_snap_int(&x, ev_constants(c), &k, nullptr);
  return k;
}

double int_part(double x) {
  double whole = 0.0;
  std::modf(x, &whole);
  return whole;
}

// The rounding value of TRUNC and the three rounding codes.
double rounded(const EvalCall &c, int code, double a, double n) {
  n = n > 14.0 ? 14.0 : std::max(n, -14.0);
  double r = 0.0;
  switch (code) {
    case EP_TRUNC: {
      const double p = std::pow(10.0, snapped(c, n));
      r = snapped(c, a * p) / p;
      break;
    }
    case EP_ROUND: ev_round(a, n, ev_constants(c), &r); break;
    case EP_ROUNDUP: ev_roundup(a, n, ev_constants(c), &r); break;
    default: ev_rounddown(a, n, ev_constants(c), &r); break;
  }
  return r;
}

// The range of ROUND and ROUNDUP, which do not truncate: for a fixed digit count both
// are non-decreasing in a, so the range is spanned by the operator's own values at the
// ends of a over every digit count the (clamped, snapped) digit range can give.
void rounded_range(const EvalCall &c, int code, double la, double ua, double lb, double ub,
                   double *lo, double *up) {
  const double nl = std::floor(std::min(std::max(lb, -14.0), 14.0)) - 1.0;
  const double nu = std::ceil(std::min(std::max(ub, -14.0), 14.0)) + 1.0;
  double l = rounded(c, code, la, std::max(nl, -14.0));
  double u = rounded(c, code, ua, std::max(nl, -14.0));
  for (double n = std::max(nl, -14.0) + 1.0; n <= std::min(nu, 14.0); n += 1.0) {
    l = std::min(l, rounded(c, code, la, n));
    u = std::max(u, rounded(c, code, ua, n));
  }
  *lo = ia_round_down(l);
  *up = ia_round_up(u);
}

}  // namespace

int ev_op_round_unary(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) return ev_nonlinear_merge(c, i, i, code);
  // The steps have no Taylor rule: their coefficients would not describe them.
  if (code != EP_ABS && c.taylor()) return kBad;
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i];
    double v = 0.0, f = 1.0;
    switch (code) {
      case EP_ABS:
        v = std::fabs(a);
        f = a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
        break;
      case EP_SIGN: v = a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0); break;
      case EP_FLOOR: v = snapped(c, a); break;
      default: v = snapped(c, a) - (a < 0 ? 1.0 : 0.0); break;  // EP_INT
    }
    if (int rc = ev_deriv_unary(c, i, f)) return rc;
    if (c.taylor())
      if (int rc = der_taylor_unary(c.m, i, code, c.order)) return rc;
    c.val()[i] = v;
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    switch (code) {
      case EP_ABS: ia_abs(lo[i], up[i], &lo[i], &up[i]); break;
      case EP_SIGN: ia_sign(lo[i], up[i], &lo[i], &up[i]); break;
      case EP_FLOOR: ia_floor(lo[i], up[i], &lo[i], &up[i]); break;
      default: ia_int(lo[i], up[i], &lo[i], &up[i]); break;
    }
  }
  return 0;
}

int ev_op_round_binary(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  if (c.symbolic() && (ev_has_vars(c, i) || ev_has_vars(c, j)))
    return ev_nonlinear_pair(c, i, j, code);
  if (code == EP_WRAP && c.taylor()) return kBad;
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i], b = c.val()[j];
    const bool remainder = code == EP_MOD || code == EP_WRAP;
    if (remainder && std::fabs(b) < ev_zero(c)) {
      if (int rc = ev_binary_fault(c, i, j)) return rc;
      c.fault()[i] = code == EP_MOD ? 1 : c.fault()[i] + 1;
      c.kind()[i] = inl_string_operands_ok(c.kind()[i], c.kind()[j], code);
    } else {
      double v = 0.0, p2 = 0.0;
      if (remainder) {
        const double q = int_part(code == EP_MOD ? a / b : (a - 1.0) / b);
        v = a - b * q;
        p2 = -q;
      } else {
        v = rounded(c, code, a, b);
        p2 = std::log(10.0) * (a - v);
      }
      if (int rc = ev_deriv_binary(c, i, 1.0, p2)) return rc;
      if (c.taylor()) ev_taylor_constant(c, i, j, v);
      c.val()[i] = v;
      ev_combine(c, i, j, code);
    }
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    if (code == EP_MOD)
      ia_mod(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
    else if (code == EP_WRAP)
      ia_wrap(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
    else if (code == EP_ROUND || code == EP_ROUNDUP)
      rounded_range(c, code, lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
    else
      ia_round_digits(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
  }
  return 0;
}
