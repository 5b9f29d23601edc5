// The square root, the logarithms, the exponential, log-gamma, x log x, pi, the
// logarithm to a base and b exp(-a / b).  Arguments at the edge of a domain give a
// finite substitute (0, -H, or the slope 1e15 as derivative) without a fault; arguments
// outside it give H and a domain fault on the level.  The intervals of the root and
// the logarithms are clamped on the global optimiser's derived models.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kMaxDouble = 1.7976931348623157e308;
constexpr double kExpLimit = 709.782712893384;

int opt_mode(const EvalCall &c) { return c.m->pGopOptions ? c.m->pGopOptions->opt_model_mode : 1; }

// Mode 2 of the global optimiser: ends beyond the infinity are pulled back to it.
void clamp_mode2(bool operandUnbounded, double *lo, double *up) {
  if (operandUnbounded) *up = 1e30;
  if (*lo >= 1e30) *lo = *up = 1e30;
  *up = std::min(*up, 1e30);
  if (*up <= -1e30) *lo = *up = -1e30;
  *lo = std::max(*lo, -1e30);
}

// Mode -2: a logarithm is kept at or above the logarithm g of 1e-30.
void clamp_mode_minus2(double g, double *lo, double *up) {
  if (*lo >= 1e30) *lo = *up = 1e30;
  *up = std::min(*up, 1e30);
  if (*up <= g) *lo = *up = g;
  if (*lo <= g) *lo = g;
}

// The outcome of a one-operand rule at x: the value, the local derivative, whether
// the level gets a domain fault, and whether its Taylor vector is reset.
struct Unary {
  double v = 0.0, f = 0.0;
  bool fault = false, zero = false;
};

int evaluate(const EvalCall &c, int code, double x, Unary *u) {
  const double H = ev_huge(c), S = ev_slope(c), ln10 = std::log(10.0);
  auto outside = [&](double value, double factor) {
    u->v = value;
    u->f = factor;
    u->zero = true;
    u->fault = true;
  };
  switch (code) {
    case EP_SQRT:
      if (x < 0) {
        outside(H, H);
      } else {
        u->v = std::sqrt(x);
        u->f = u->v == 0.0 ? S : 1.0 / (2.0 * u->v);
      }
      return 0;
    case EP_LOG:
    case EP_LN:
    case EP_LOGX:
    case EP_LNX: {
      const bool xlog = code == EP_LOGX || code == EP_LNX, ten = code == EP_LOG || code == EP_LOGX;
      if (x == 0.0) {
        u->v = xlog ? 0.0 : -H;
        u->f = S;
        u->zero = true;
      } else if (x < 0) {
        outside(H, H);
      } else if (xlog) {
        u->f = ten ? (std::log(x) + 1.0) / ln10 : std::log(x) + 1.0;
        u->v = ten ? x * std::log10(x) : x * std::log(x);
      } else {
        u->f = ten ? 1.0 / (ln10 * x) : 1.0 / x;
        u->v = ten ? std::log10(x) : std::log(x);
      }
      return 0;
    }
    case EP_EXP:
      if (x > kExpLimit) {
        if (c.symbolic()) return EV_DOMAIN_FAULT;
        u->v = kMaxDouble;
        u->fault = true;
      } else {
        u->v = std::exp(x);
      }
      u->f = u->v;
      return 0;
    case EP_LGM: {
      const double one = 1.0;
      const int rc = ev_log_gamma(c.work, &x, &one, &u->v, &u->f);
      if (rc == EV_DOMAIN_FAULT) {
        u->v = 1e30;
        u->f = 1e30;
        u->fault = true;
      } else if (rc) {
        return rc;
      }
      return 0;
    }
    default:
      return kBad;
  }
}

int unary_interval(EvalCall &c, int code, int i) {
  double *lo = c.lower(), *up = c.upper();
  const double l = lo[i], u = up[i];
  int rc = 0;
  switch (code) {
    case EP_SQRT: rc = ia_sqrt(l, u, &lo[i], &up[i]); break;
    case EP_LOG: rc = ia_log10(l, u, &lo[i], &up[i]); break;
    case EP_LN: rc = ia_ln(l, u, &lo[i], &up[i]); break;
    case EP_LOGX: rc = ia_xlog10x(l, u, &lo[i], &up[i]); break;
    case EP_LNX: rc = ia_xlnx(l, u, &lo[i], &up[i]); break;
    case EP_LGM: rc = ia_lgm(l, u, &lo[i], &up[i], ev_constants(c)); break;
    default: ia_exp(l, u, &lo[i], &up[i]); return 0;
  }
  if (rc) return rc;
  const bool root = code == EP_SQRT, log = code == EP_LOG || code == EP_LN;
  const int mode = opt_mode(c);
  if ((root || log) && mode == 2) clamp_mode2(u >= 1e30, &lo[i], &up[i]);
  if (log && mode == -2)
    clamp_mode_minus2(code == EP_LOG ? std::log10(1e-30) : std::log(1e-30), &lo[i], &up[i]);
  return 0;
}

}  // namespace

int ev_op_logexp_unary(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) return ev_nonlinear_merge(c, i, i, code);
  // Log-gamma has no Taylor rule: coefficients through it would not describe it.
  if (code == EP_LGM && c.taylor()) return kBad;
  if (c.work != EV_WORK_NONE) {
    Unary u;
    if (int rc = evaluate(c, code, c.val()[i], &u)) return rc;
    if (c.forward() && code == EP_EXP) {
      const double d = u.f * c.der()[i];
      if (!(d >= -kMaxDouble && d <= kMaxDouble)) u.fault = true;
    }
    if (int rc = ev_deriv_unary(c, i, u.f)) return rc;
    if (c.taylor()) {
      const int rc = u.zero && code != EP_EXP ? der_taylor_zero(c.m, i)
                                              : der_taylor_unary(c.m, i, code, c.order);
      if (rc) return rc;
    }
    c.val()[i] = u.v;
    if (u.fault) c.fault()[i] = code == EP_LGM ? c.fault()[i] + 1 : 1;
  }
  if (c.interval) return unary_interval(c, code, i);
  return 0;
}

int ev_op_pi(EvalCall &c, int) { return ev_push_constant(c, 3.141592653589793, 0, 0); }

int ev_op_logexp_binary(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  if (c.symbolic() && (ev_has_vars(c, i) || ev_has_vars(c, j)))
    return ev_nonlinear_pair(c, i, j, code);
  // b exp(-a / b) has no Taylor rule.
  if (code == EP_XEXPNAX && c.taylor()) return kBad;
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    if (code == EP_LOGB)
      ia_logb(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
    else
      ia_xexpnax(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]);
  }
  if (c.work == EV_WORK_NONE) return 0;
  const double a = c.val()[i], b = c.val()[j];
  if (code == EP_LOGB) {
    if (a <= 0 || b <= 0 || b == 1.0) {
      if (int rc = ev_binary_fault(c, i, j)) return rc;
      c.fault()[i] = 1;
      return 0;
    }
    const double la = std::log(a), lb = std::log(b);
    if (int rc = ev_deriv_binary(c, i, 1.0 / (a * lb), -la / (b * lb * lb))) return rc;
    if (c.taylor())
      if (int rc = der_taylor_two_arg(c.m, i, j, code, c.order)) return rc;
    c.val()[i] = la / lb;
  } else {
    double v = 0.0, p1 = 0.0, p2 = 0.0;
    if (b != 0.0) {
      const double e = std::exp(-a / b);
      v = b * e;
      p1 = -e;
      p2 = (a / b + 1.0) * e;
    }
    if (c.forward()) c.der()[i] = b != 0.0 ? ((a / b + 1.0) * c.der()[j] - c.der()[i]) * std::exp(-a / b) : 0.0;
    if (c.reverse())
      if (int rc = der_tape_push(c.m, 2, i, &c.tape, p1, p2)) return rc;
    c.val()[i] = v;
  }
  ev_combine(c, i, j, code);
  return 0;
}
