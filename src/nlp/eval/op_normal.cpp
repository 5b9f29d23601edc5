// The standard normal operators of one argument: the distribution function PSN, the
// linear loss PSL, the density NORMDENS, the quantile NORMSINV and the logarithms of
// the distribution function and of its complement.  A probability outside [0, 1] gives
// 1e30 and a fault; a negative distribution function, loss or density (which rounding
// alone could give) is delivered as 0 with a fault.
#include <algorithm>
#include <cmath>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kFault = 1e30;

void interval(EvalCall &c, int code, int i) {
  double *lo = c.lower(), *up = c.upper();
  const double l = lo[i], u = up[i];
  double sl = 0.0, su = 0.0;
  switch (code) {
    case EP_PSN: ia_psn(l, u, &lo[i], &up[i]); break;
    case EP_PSL: ia_psl(l, u, &lo[i], &up[i]); break;
    case EP_NORMDENS: ia_normdens(l, u, &lo[i], &up[i]); break;
    case EP_NORMSINV: ia_normsinv(l, u, &lo[i], &up[i]); break;
    case EP_LNPSNX:
      ia_psn(l, u, &sl, &su);
      ia_ln(sl, su, &lo[i], &up[i]);
      break;
    default:  // EP_LNCPSN: 1 - Phi(x) = Phi(-x)
      ia_psn(-u, -l, &sl, &su);
      ia_ln(sl, su, &lo[i], &up[i]);
      break;
  }
}

}  // namespace

int ev_op_normal(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  // No Taylor rule: coefficients through the operator would not describe the function.
  if (c.taylor()) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) return ev_nonlinear_merge(c, i, i, code);
  if (c.work != EV_WORK_NONE) {
    const double x = c.val()[i];
    double v = 0.0, f = 0.0;
    bool fault = false;
    if (code == EP_NORMSINV) {
      if (x < 0 || x > 1) {
        v = f = kFault;
        fault = true;
      } else {
        const double zero = 0.0, one = 1.0;
        if (int rc = ev_normsinv(c.work, &x, &zero, &one, &one, &zero, &zero, &v, &f)) return rc;
      }
    } else {
      double cdf = 0.0, pdf = 0.0, loss = 0.0;
      if (int rc = ev_std_normal(&x, &cdf, &pdf, &loss)) return rc;
      switch (code) {
        case EP_PSN: v = cdf; f = pdf; break;
        case EP_PSL: v = loss; f = cdf - 1.0; break;
        case EP_NORMDENS: v = pdf; f = -std::min(8.0, std::max(-8.0, x)) * pdf; break;
        case EP_LNPSNX: v = std::log(cdf); f = pdf / cdf; break;
        default: v = std::log(1.0 - cdf); f = -pdf / (1.0 - cdf); break;  // EP_LNCPSN
      }
    }
    if (c.work == EV_WORK_DERIVATIVE)
      if (int rc = ev_deriv_unary(c, i, f)) return rc;
    if ((code == EP_PSN || code == EP_PSL || code == EP_NORMDENS) && v <= -ev_zero(c)) {
      v = 0.0;
      fault = true;
    }
    c.val()[i] = v;
    if (fault) c.fault()[i] += 1;
  }
  if (c.interval) interval(c, code, i);
  return 0;
}
