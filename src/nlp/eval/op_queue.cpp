// The two-operand financial, queueing and Poisson operators: the present values of an
// annuity (FPA) and of one payment (FPL) at a rate a over b periods, the Erlang loss and
// waiting probabilities (PEL, PEB) of a load a and b servers, and for a Poisson mean a
// the distribution function (PPS), the mass (PSDENS), the linear loss (PPL) and the
// quantile (PPSINV) at b.  A negative operand gives 1e30 and a fault, and so does a
// negative result; a failing Poisson distribution call delivers 1e30 and stops the
// evaluation after the operator.
#include <cmath>
#include <limits>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/op_dist.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kFault = 1e30;

void interval(EvalCall &c, int code, int i) {
  double *lo = c.lower(), *up = c.upper();
  const int j = i + 1;
  switch (code) {
    case EP_FPA: ia_fpa(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]); break;
    case EP_FPL: ia_fpl(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]); break;
    case EP_PEL: ia_pel(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]); break;
    case EP_PEB: ia_peb(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]); break;
    case EP_PPS: ia_pps(lo[i], up[i], lo[j], up[j], &lo[i], &up[i]); break;
    default:
      lo[i] = -kFault;
      up[i] = kFault;
      break;
  }
}

// The present values, in closed form.
void present_value(int code, double a, double b, double *v, double *p1, double *p2) {
  if (code == EP_FPA) {
    if (a == 0.0) {
      *v = b;
      *p1 = kFault;
      *p2 = 0.0;
      return;
    }
    // 1 - (1 + a)^-b and ln(1 + a) through expm1 and log1p: formed directly they lose
    // every digit for small rates (a rate of 1e-17 gave 0 in place of b).
    // No periods discount nothing, also at an infinite rate (where -b l is 0 * inf).
    const double l = std::log1p(a), t = b == 0.0 ? 0.0 : -b * l, q = std::exp(t);
    // A subnormal rate has too few digits for the quotient; the factor is b there to
    // the last digit (its first correction is b (b + 1) a / 2).
    *v = a < std::numeric_limits<double>::min() ? b : -std::expm1(t) / a;
    // The rate slope is a difference of two terms near b / a; for small a b its series
    // -b (b + 1) / 2 + b (b + 1) (b + 2) a / 3 is used, accurate to about (a b)^2.
    if (std::fabs(a) * (b + 3.0) < 1e-6)
      *p1 = b * (b + 1.0) * (-0.5 + (b + 2.0) * a / 3.0);
    else
      *p1 = (b * q / (1.0 + a) - *v) / a;
    *p2 = l / a * q;
    return;
  }
  if (a == 0.0 || b == 0.0) {
    *v = 1.0;
    *p1 = *p2 = kFault;
    return;
  }
  *v = std::pow(1.0 + a, -b);
  *p1 = -b * std::pow(1.0 + a, -1.0 - b);
  *p2 = -std::log(1.0 + a) * *v;
}

using Routine = int (*)(int, const double *, const double *, const double *, const double *,
                        double *, double *);

// The Poisson operators: false when a call fails.
bool poisson(int code, double a, double b, bool deriv, double *v, double *p1, double *p2) {
  const double h = ev_fd_step(a);
  if (code == EP_PPSINV) {
    int n = 0;
    if (!ev_dist_ok(KXcalcCdfInversePoisson(b, a, &n))) return false;
    *v = n;
    if (!deriv) return true;
    double hi = 0.0, lo = 0.0;
    int m = 0;
    if (!ev_dist_ok(KXcalcCdfPoisson(ev_next_int(n), a, &hi)) ||
        !ev_dist_ok(KXcalcCdfPoisson(n, a, &lo)) ||
        !ev_dist_ok(KXcalcCdfInversePoisson(b, a + h, &m)))
      return false;
    *p2 = 1.0 / (hi - lo);
    *p1 = (m - static_cast<double>(n)) / h;
    return true;
  }
  const auto P = code == EP_PPS ? KXcalcCdfPoisson : KXcalcPdfPoisson;
  const int k = ev_trunc_int(b);
  if (!ev_dist_ok(P(k, a, v))) return false;
  if (!deriv) return true;
  double up = 0.0, hi = 0.0, lo = 0.0;
  if (!ev_dist_ok(P(k, a + h, &up))) return false;
  if (P(ev_next_int(k), a, &hi) != 0 || P(k, a, &lo) != 0) return false;
  *p1 = (up - *v) / h;
  *p2 = hi - lo;
  return true;
}

}  // namespace

int ev_op_queue(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  // No Taylor rule: coefficients through the operator would not describe the function.
  if (c.taylor()) return kBad;
  const int i = --c.top, j = i + 1;
  if (c.interval) interval(c, code, i);
  if (c.work == EV_WORK_NONE) return 0;
  if (c.symbolic() && (ev_has_vars(c, i) || ev_has_vars(c, j))) return ev_nonlinear_pair(c, i, j, code);
  const double a = c.val()[i], b = c.val()[j];
  const double Da = c.forward() ? c.der()[i] : 0.0, Db = c.forward() ? c.der()[j] : 0.0;
  const bool deriv = c.work == EV_WORK_DERIVATIVE;
  int faults = c.fault()[i] + c.fault()[j];
  c.kind()[i] = inl_string_operands_ok(c.kind()[i], c.kind()[j], code);
  if (a < 0 || b < 0) {
    // Outside the domain: 1e30 with a fault; the tape keeps its shape with partials 1e30.
    c.fault()[i] = faults + 1;
    c.val()[i] = kFault;
    if (c.forward()) c.der()[i] = kFault;
    if (c.reverse()) return der_tape_push(c.m, 2, i, &c.tape, kFault, kFault);
    return 0;
  }
  double v = 0.0, p1 = 0.0, p2 = 0.0;
  switch (code) {
    case EP_FPA: case EP_FPL:
      present_value(code, a, b, &v, &p1, &p2);
      if (c.forward()) c.der()[i] = p1 * Da + p2 * Db;
      break;
    case EP_PEL: case EP_PEB: case EP_PPL: {
      const Routine r = code == EP_PEL ? ev_op_pel : code == EP_PEB ? ev_op_peb : ev_op_ppl;
      int rc = 0;
      if (c.reverse()) {
        const double one = 1.0, zero = 0.0;
        rc = r(c.work, &a, &b, &one, &zero, &v, &p1);
        if (!rc) rc = r(c.work, &a, &b, &zero, &one, &v, &p2);
      } else {
        double d = 0.0;
        rc = r(c.work, &a, &b, &Da, &Db, &v, &d);
        if (c.forward()) c.der()[i] = d;
      }
      if (rc) {
        c.fault()[i] += 1;
        return EV_DOMAIN_FAULT;
      }
      break;
    }
    default:  // the Poisson operators
      if (!poisson(code, a, b, deriv, &v, &p1, &p2)) {
        c.status = EV_DOMAIN_FAULT;
        faults += 1;
        v = kFault;
        p1 = p2 = kFault;
        if (c.forward()) c.der()[i] = (Da + Db) * kFault;
      } else if (c.forward()) {
        c.der()[i] = p1 * Da + p2 * Db;
      }
      break;
  }
  c.fault()[i] = faults;
  if (v <= -ev_zero(c)) {
    c.fault()[i] += 1;
    v = kFault;
    p1 = p2 = kFault;
    if (c.forward()) c.der()[i] = kFault;
  }
  c.val()[i] = v;
  if (c.reverse()) return der_tape_push(c.m, 2, i, &c.tape, p1, p2);
  return 0;
}
