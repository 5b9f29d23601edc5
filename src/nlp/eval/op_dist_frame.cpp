// The shared frame of the distribution operators: the operands are the top n levels and
// the result replaces the lowest.  A failing distribution call delivers 1e30 with a
// domain fault and stops the evaluation after the operator; Taylor work is refused,
// since no coefficient rule describes these functions.
#include <cmath>
#include <vector>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/op_dist.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kFault = 1e30;

int to_int(double t) {
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return -1;
  return static_cast<int>(t);
}

void interval(EvalCall &c, int code, int L) {
  if (!c.interval) return;
  double *lo = c.lower(), *up = c.upper();
  if (code == EP_NORMPDF)
    ia_normpdf(lo[L], up[L], lo[L + 1], up[L + 1], lo[L + 2], up[L + 2], &lo[L], &up[L]);
  else if (code == EP_NORMCDF)
    ia_normcdf(lo[L], up[L], lo[L + 1], up[L + 1], lo[L + 2], up[L + 2], &lo[L], &up[L]);
  else {
    lo[L] = -kFault;
    up[L] = kFault;
  }
}

void combine(EvalCall &c, int L, int n, int code) {
  for (int k = 1; k < n; ++k) ev_combine(c, L, L + k, code);
}

}  // namespace

double ev_fd_step(double v) {
  const double a = std::fabs(v);
  return a >= 1e-8 ? 1e-7 * a : 1e-7 * (a + 1.0);
}

int ev_trunc_int(double v) { return to_int(std::trunc(v)); }
int ev_floor_int(double v) { return to_int(std::floor(v)); }
int ev_next_int(int k) { return k < 2147483647 ? k + 1 : -1; }

bool ev_dist_ok(int status) { return status == 0 || status == KXERR_DISTRIBUTION_VALUE_TRUNCATED; }
bool ev_dist_ok_strict(int status) { return status == 0; }

bool ev_dist_diff(const EvDistFn &f, const double *args, int n, int k, double base,
                  bool (*ok)(int), double *partial) {
  double a[4];
  for (int j = 0; j < n; ++j) a[j] = args[j];
  const double h = ev_fd_step(a[k]);
  a[k] += h;
  double v = 0.0;
  if (!ok(f(a, &v))) return false;
  *partial = (v - base) / h;
  return true;
}

bool ev_dist_unit(const EvDistFn &f, const double *args, int n, int k, bool (*ok)(int),
                  double *partial) {
  double a[4];
  for (int j = 0; j < n; ++j) a[j] = args[j];
  const double lower = std::floor(args[k]);
  double hi = 0.0, lo = 0.0;
  a[k] = lower + 1.0;
  if (!ok(f(a, &hi))) return false;
  a[k] = lower;
  if (!ok(f(a, &lo))) return false;
  *partial = hi - lo;
  return true;
}

int ev_dist_case(EvalCall &c, int code, int n, EvDistRule rule, bool negativeCheck) {
  if (c.top < n - 1) return kBad;
  // No Taylor rule: coefficients through the operator would not describe the function.
  if (c.taylor()) return kBad;
  const int L = c.top - n + 1;
  if (c.symbolic() && ev_any_vars(c, L, c.top)) {
    if (int rc = ev_nonlinear_top(c, code, n, L)) return rc;
    combine(c, L, n, code);
    return 0;
  }
  c.top = L;
  if (c.work == EV_WORK_NONE) {
    interval(c, code, L);
    return 0;
  }
  double a[4] = {0.0, 0.0, 0.0, 0.0}, d[4] = {0.0, 0.0, 0.0, 0.0}, P[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < n; ++k) {
    a[k] = c.val()[L + k];
    if (c.forward()) d[k] = c.der()[L + k];
  }
  const bool deriv = c.work == EV_WORK_DERIVATIVE;
  double v = 0.0;
  const int rc = rule(code, a, deriv, &v, P);
  if (rc > 0) return rc;
  int faults = 0;
  for (int k = 0; k < n; ++k) faults += c.fault()[L + k];
  combine(c, L, n, code);
  if (rc == 0) {
    c.fault()[L] = faults;
    if (c.forward()) {
      // Operands that do not move with the variable add nothing, also where their
      // partial is not finite (a zero deviation); a NaN partial of one that moves is a
      // domain fault of the derivative, not a NaN slope returned with status 0.
      double s = 0.0;
      for (int k = 0; k < n; ++k)
        if (d[k] != 0.0) s += d[k] * P[k];
      if (std::isnan(s)) {
        s = kFault;
        c.fault()[L] += 1;
      }
      c.der()[L] = s;
    }
    if (negativeCheck && v <= -ev_zero(c)) {
      v = kFault;
      c.fault()[L] += 1;
      if (c.forward()) c.der()[L] = kFault;
      for (int k = 0; k < n; ++k) P[k] = kFault;
    }
  } else {
    v = kFault;
    c.fault()[L] = faults + 1;
    if (c.forward()) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += d[k];
      c.der()[L] = s * kFault;
    }
    for (int k = 0; k < n; ++k) P[k] = kFault;
    if (rc == EV_DIST_FAIL) c.status = EV_DOMAIN_FAULT;
  }
  c.val()[L] = v;
  if (c.reverse()) {
    int levels[4];
    for (int k = 0; k < n; ++k) levels[k] = L + k;
    if (ev_tape_node(c, n, levels, P, L)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  interval(c, code, L);
  return 0;
}
