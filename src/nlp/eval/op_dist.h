// The frame and the difference helpers of the distribution operators of two, three and
// four operands.  A rule computes the operator's value at the operands and, when asked,
// its partials by each operand; the frame does the rest of the operator case: the
// symbolic step, the fault and kind bookkeeping, the forward derivative or the tape
// node, and the interval.
#pragma once

#include <functional>

#include "nlp/eval/eval_ops.h"

// Outcome of a rule, besides 0 (success) and a status that ends the call at once.
constexpr int EV_DIST_FAIL = -1;     // a failing call: domain fault, evaluation stops
constexpr int EV_DIST_COUNTED = -2;  // a fault counted on the level, evaluation goes on

// The step of the forward differences: 1e-7 |v| for |v| >= 1e-8, else 1e-7 (|v| + 1).
double ev_fd_step(double v);
// v truncated toward zero, or floored, as a 32-bit integer; -1 (an integer every
// distribution function refuses as a count or a point) for NaN or a result outside the
// 32-bit range.
int ev_trunc_int(double v);
int ev_floor_int(double v);
// The next integer k + 1, or -1 where it would leave the 32-bit range.
int ev_next_int(int k);

// Success of a distribution call: 0 or a truncated value (2353); strict: 0 alone.
bool ev_dist_ok(int status);
bool ev_dist_ok_strict(int status);

// A value function of the operands (n doubles): writes the value, returns the status.
using EvDistFn = std::function<int(const double *args, double *out)>;

// The forward difference of f in operand k against the base value: false when the call
// fails (by the given success test).
bool ev_dist_diff(const EvDistFn &f, const double *args, int n, int k, double base,
                  bool (*ok)(int), double *partial);
// The unit difference f(floor(v) + 1) - f(floor(v)) in operand k.
bool ev_dist_unit(const EvDistFn &f, const double *args, int n, int k, bool (*ok)(int),
                  double *partial);

// The partials of f over its N operands at a, the value there v: forward (D) and unit (U)
// differences that stop at the first failed call and leave good false.
template <int N>
struct EvDistDiffs {
  const EvDistFn &f;
  const double *a;
  double v;
  bool (*ok)(int);
  bool good = true;
  // The forward difference in operand k, from the operands at (a when null).
  double D(int k, const double *at = nullptr) {
    double p = 0.0;
    if (good && !ev_dist_diff(f, at ? at : a, N, k, v, ok, &p)) good = false;
    return p;
  }
  double U(int k) {
    double p = 0.0;
    if (good && !ev_dist_unit(f, a, N, k, ok, &p)) good = false;
    return p;
  }
};

// A rule: the value at args (n operands) and, in derivative work, the partials.
using EvDistRule = int (*)(int code, const double *args, bool deriv, double *value,
                           double *partials);

// One distribution operator case over the top n levels.  negativeCheck: a value at or
// below -Z becomes 1e30 and a counted fault.
int ev_dist_case(EvalCall &c, int code, int n, EvDistRule rule, bool negativeCheck);

// The rules of the three- and four-operand operators.
int ev_dist3_rule(int code, const double *args, bool deriv, double *value, double *partials);
int ev_dist4_rule(int code, const double *args, bool deriv, double *value, double *partials);
