// The host's user function, the user-code marker and the pseudo-random operator.  The
// user function is called on the argument levels themselves and differentiated by
// central differences of step KX_DPARAM_NLP_PSTEP_FINITEDIFF, one-sided where one
// perturbed call fails; a failing call gives 1e30 and one fault.
#include <vector>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

void whole_line(EvalCall &c, int i) {
  if (!c.interval) return;
  c.lower()[i] = -1e30;
  c.upper()[i] = 1e30;
}

}  // namespace

int ev_op_user(EvalCall &c, int code) {
  if (!c.m->pfUsercalc) return KXERR_USER_FUNCTION_NOT_SUPPLIED;
  long long count = 0;
  if (ev_count_word(c, &count) || count < 1 || count - 1 > c.top) return kBad;
  ++c.pos;
  // The host's routine enters Taylor work as a constant: coefficients through it would
  // not describe the function.
  if (c.taylor()) return kBad;
  const int n = static_cast<int>(count), f = c.top - n + 1, last = c.top;
  if (c.symbolic()) {
    if (ev_any_vars(c, f, last)) {
      if (int rc = ev_nonlinear_top(c, code, n, f)) return rc;
      c.kind()[f] = 0;
      return 0;
    }
    for (int j = f + 1; j <= last; ++j) c.fault()[f] += c.fault()[j];
    c.top = f;
    c.val()[f] = 0.0;
    c.kind()[f] = 0;
    return 0;
  }
  c.top = f;
  if (c.work == EV_WORK_NONE) {
    whole_line(c, f);
    return 0;
  }
  const KXusercalcFunc_t routine = reinterpret_cast<KXusercalcFunc_t>(c.m->pfUsercalc);
  void *data = c.m->pvUsercalcData;
  double *args = c.val() + f;
  double y0 = 0.0;
  const int r0 = routine(c.m, n, args, data, &y0);
  if (c.work == EV_WORK_DERIVATIVE) {
    double h = c.m->pNlpOptions ? c.m->pNlpOptions->dPstepFiniteDiff : 5e-7;
    if (!(h > 0.0)) h = 5e-7;
    std::vector<double> partial(static_cast<size_t>(n), 0.0);
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
      if (c.forward() && c.der()[f + k] == 0.0) continue;
      const double x = args[k];
      double yp = 0.0, ym = 0.0;
      args[k] = x + h;
      const int r1 = routine(c.m, n, args, data, &yp);
      args[k] = x - h;
      const int r2 = routine(c.m, n, args, data, &ym);
      args[k] = x;
      double p = 0.0;  // both perturbed calls failed: no slope is known
      if (r1 == 0 && r2 == 0)
        p = ((yp - ym) * 0.5) / h;
      else if (r1 == 0)
        p = (yp - y0) / h;
      else if (r2 == 0)
        p = (y0 - ym) / h;
      partial[k] = p;
      if (c.forward()) sum += p * c.der()[f + k];
    }
    if (c.forward()) c.der()[f] = sum;
    if (c.reverse()) {
      std::vector<int> levels(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) levels[k] = f + k;
      if (int rc = ev_tape_node(c, n, levels.data(), partial.data(), f)) return rc;
    }
  }
  if (r0 != 0) {
    c.val()[f] = 1e30;
    c.fault()[f] = 1;
  } else {
    c.val()[f] = y0;
    for (int j = f + 1; j <= last; ++j) c.fault()[f] += c.fault()[j];
  }
  c.kind()[f] = 0;
  whole_line(c, f);
  return 0;
}

int ev_op_usrcod(EvalCall &c, int) {
  if (c.pos + 1 >= c.end) return kBad;
  ++c.pos;
  return 0;
}

int ev_op_rand(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) return ev_nonlinear_merge(c, i, i, code);
  // A random number has no Taylor rule.
  if (c.taylor()) return kBad;
  if (c.work != EV_WORK_NONE) {
    double s = c.val()[i], y = 0.0;
    ev_rand(&s, &y);
    if (int rc = ev_deriv_unary(c, i, 0.0)) return rc;
    c.val()[i] = y;
  }
  whole_line(c, i);
  return 0;
}
