// The circular and hyperbolic functions, their inverses and the two-argument arc
// tangent.  Angles are in radians.  The inverse functions give H and a domain fault
// outside their domains; at a domain's edge the derivative factor is +-H.
#include <cmath>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

struct Unary {
  double v = 0.0, f = 0.0;
  bool fault = false;
};

Unary evaluate(int code, double x, double H) {
  Unary u;
  auto outside = [&](double factor) {
    u.v = H;
    u.f = factor;
    u.fault = true;
  };
  switch (code) {
    case EP_SIN:
      u = {std::sin(x), std::cos(x), false};
      break;
    case EP_COS:
      u = {std::cos(x), 0.0 - std::sin(x), false};
      break;
    case EP_TAN:
      u = {std::tan(x), 1.0 / (std::cos(x) * std::cos(x)), false};
      break;
    case EP_ATAN:
      u = {std::atan(x), 1.0 / (1.0 + x * x), false};
      break;
    case EP_ASIN:
    case EP_ACOS: {
      const double s = code == EP_ASIN ? 1.0 : -1.0;
      if (std::fabs(x) > 1.0) {
        outside(s * H);
      } else {
        u.v = code == EP_ASIN ? std::asin(x) : std::acos(x);
        u.f = std::fabs(x) == 1.0 ? s * H : s / std::sqrt(1.0 - x * x);
      }
      break;
    }
    case EP_SINH:
      u = {std::sinh(x), std::cosh(x), false};
      break;
    case EP_COSH:
      u = {std::cosh(x), std::sinh(x), false};
      break;
    case EP_TANH:
      // tanh itself: the quotient sinh / cosh is inf / inf = NaN beyond |x| = 710.
      u = {std::tanh(x), 1.0 / std::cosh(x) / std::cosh(x), false};
      break;
    case EP_ASINH:
      // hypot and the factored x^2 - 1 below keep the slopes from overflow (x^2 beyond
      // 1e308 gave 0) and, next to 1, from cancellation.
      u = {ev_asinh(x), 1.0 / std::hypot(x, 1.0), false};
      break;
    case EP_ACOSH:
      if (x < 1.0) {
        outside(H);
      } else {
        u.v = ev_acosh(x);
        u.f = x == 1.0 ? H : 1.0 / (std::sqrt(x - 1.0) * std::sqrt(x + 1.0));
      }
      break;
    default:  // EP_ATANH
      if (x < -1.0 || x > 1.0) {
        outside(H);
      } else {
        u.v = ev_atanh(x);
        u.f = x == 1.0 || x == -1.0 ? H : 1.0 / (1.0 - x * x);
      }
      break;
  }
  return u;
}

void unary_interval(int code, double l, double u, double *lo, double *up) {
  switch (code) {
    case EP_SIN: ia_sin(l, u, lo, up); break;
    case EP_COS: ia_cos(l, u, lo, up); break;
    case EP_TAN: ia_tan(l, u, lo, up); break;
    case EP_ATAN: ia_atan(l, u, lo, up); break;
    case EP_ASIN: ia_asin(l, u, lo, up); break;
    case EP_ACOS: ia_acos(l, u, lo, up); break;
    case EP_SINH: ia_sinh(l, u, lo, up); break;
    case EP_COSH: ia_cosh(l, u, lo, up); break;
    case EP_TANH: ia_tanh(l, u, lo, up); break;
    case EP_ASINH: ia_asinh(l, u, lo, up); break;
    case EP_ACOSH: ia_acosh(l, u, lo, up); break;
    default: ia_atanh(l, u, lo, up); break;
  }
}

}  // namespace

int ev_op_trig_unary(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) return ev_nonlinear_merge(c, i, i, code);
  if (c.work != EV_WORK_NONE) {
    const Unary u = evaluate(code, c.val()[i], ev_huge(c));
    if (int rc = ev_deriv_unary(c, i, u.f)) return rc;
    if (c.taylor()) {
      const int rc = u.fault ? der_taylor_zero(c.m, i) : der_taylor_unary(c.m, i, code, c.order);
      if (rc) return rc;
    }
    c.val()[i] = u.v;
    if (u.fault) c.fault()[i] = 1;
  }
  if (c.interval) unary_interval(code, c.lower()[i], c.upper()[i], &c.lower()[i], &c.upper()[i]);
  return 0;
}

int ev_op_atan2(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  if (c.symbolic() && (ev_has_vars(c, i) || ev_has_vars(c, j)))
    return ev_nonlinear_pair(c, i, j, code);
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i], b = c.val()[j];
    if (a == 0.0 && b == 0.0) {
      // The angle of the origin: H with a fault; the tape node keeps its shape.
      if (int rc = ev_binary_fault(c, i, j)) return rc;
      c.fault()[i] = 1;
      c.kind()[i] = inl_string_operands_ok(c.kind()[i], c.kind()[j], code);
    } else {
      const double r = a * a + b * b;
      if (int rc = ev_deriv_binary(c, i, -b / r, a / r)) return rc;
      if (c.taylor())
        if (int rc = der_taylor_two_arg(c.m, i, j, code, c.order)) return rc;
      c.val()[i] = ev_atan2(b, a);
      ev_combine(c, i, j, code);
    }
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    ia_atan2(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
  }
  return 0;
}
