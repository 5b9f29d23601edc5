// The standard normal operators of one argument: the distribution function PSN, the
// linear loss PSL, the density NORMDENS, the quantile NORMSINV and the logarithms of
// the distribution function and of its complement.  A probability outside [0, 1] gives
// 1e30 and a fault; a negative distribution function, loss or density (which rounding
// alone could give) is delivered as 0 with a fault.
#include <algorithm>
#include <cmath>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kFault = 1e30;

// Range of ln Phi over [l, u] from the same tail-accurate routine as the values, so
// that it encloses them: ln Phi is increasing, its ends are widened by a relative
// 1e-12 (more than the routine's error); a lower end at -infinity becomes -1e300, an
// upper end at NaN 0.
void log_cdf_range(double l, double u, double *lo, double *up) {
  constexpr double kCap = 1e300, kRel = 1e-12;
  double a = 0.0, b = 0.0, ratio = 0.0;
  ev_log_std_normal(l, &a, &ratio);
  ev_log_std_normal(u, &b, &ratio);
  a = std::isfinite(a) ? a - kRel * std::fabs(a) : -kCap;
  b = std::isfinite(b) ? std::min(0.0, b + kRel * std::fabs(b)) : (b < 0 ? -kCap : 0.0);
  ia_finish(std::max(a, -kCap), std::max(b, -kCap), lo, up);
}

void interval(EvalCall &c, int code, int i) {
  double *lo = c.lower(), *up = c.upper();
  const double l = lo[i], u = up[i];
  switch (code) {
    case EP_PSN: ia_psn(l, u, &lo[i], &up[i]); break;
    case EP_PSL: ia_psl(l, u, &lo[i], &up[i]); break;
    case EP_NORMDENS: ia_normdens(l, u, &lo[i], &up[i]); break;
    case EP_NORMSINV: ia_normsinv(l, u, &lo[i], &up[i]); break;
    case EP_LNPSNX: log_cdf_range(l, u, &lo[i], &up[i]); break;
    default: log_cdf_range(-u, -l, &lo[i], &up[i]); break;  // EP_LNCPSN: 1 - Phi(x) = Phi(-x)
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
        case EP_LNPSNX: ev_log_std_normal(x, &v, &f); break;
        default:  // EP_LNCPSN: ln(1 - Phi(x)) = ln Phi(-x)
          ev_log_std_normal(-x, &v, &f);
          f = -f;
          break;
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
