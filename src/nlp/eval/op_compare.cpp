// The six comparisons.  Each accepts a relative tolerance of about 1e-14 of one
// operand's magnitude, gives 1.0 or 0.0, and is differentiated as a bump of width 0.05
// around a = b, so that a solver sees a slope near the switch.  Two strings compare by
// their numeric values.
#include <cmath>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kWidth = 0.05;

// Odd in d and zero at d = 0, with its peak at d = 0.05: 20 * exp(-0.5), about 12.13.
double bump(double d) { return (d / kWidth / kWidth) * std::exp(-d * d * 0.5 / kWidth / kWidth); }

}  // namespace

// The power of ten is truncated toward zero: 250 has log10 2.4, so e = 2 and the tolerance is
// 1e-12. Magnitudes up to zero keep e = 0, giving 1e-14 and avoiding the logarithm of 0.
double ev_cmp_tolerance(double x, double zero) {
  double e = 0.0;
  if (std::fabs(x) > zero) std::modf(std::log10(std::fabs(x)), &e);
  return std::pow(10.0, e - 14.0);
}

double ev_cmp_value(int code, double a, double b, double zero) {
  const double ta = ev_cmp_tolerance(a, zero), tb = ev_cmp_tolerance(b, zero);
  bool holds = false;
  switch (code) {
    // Strict comparisons need a margin beyond the tolerance: at a = b = 1 this asks for 1 >= 1 +
    // 1.1e-14 and gives 0.
    case EP_GTHAN: holds = a >= b + 1.1 * tb; break;
    case EP_LTHAN: holds = b >= a + 1.1 * ta; break;
    case EP_GTOREQ: holds = a + 0.5 * ta >= b; break;
    case EP_LTOREQ: holds = b + 1.1 * tb >= a; break;
    case EP_EQUAL: holds = a + 0.5 * ta >= b && b + 1.1 * tb >= a; break;
    default: holds = !(a + 1.1 * ta >= b && b + 1.1 * tb >= a); break;  // EP_NOT_EQUAL
  }
  return holds ? 1.0 : 0.0;
}

void ev_cmp_partials(int code, double a, double b, double *p1, double *p2) {
  if (code == EP_EQUAL || code == EP_NOT_EQUAL) {
    // The signed difference makes the slope vanish at a = b and change sign across it.
    const double k = bump(a - b);
    *p1 = code == EP_EQUAL ? -k : k;
  } else {
    // Shifting by the width puts the peak at a = b, so the ordering comparisons are steepest at
    // the switch and fade on both sides.
    const double k = bump(std::fabs(a - b) + kWidth);
    *p1 = code == EP_GTHAN || code == EP_GTOREQ ? k : -k;
  }
  *p2 = -*p1;
}

// An operand with variables in symbolic work ends in the merge step, before any value or interval
// is computed. Otherwise the result replaces level L, and with EV_WORK_NONE only the interval part
// can run.
int ev_op_compare(EvalCall &c, int code, int L, int M) {
  if (c.set > 1) return KXERR_ERROR_IN_INPUT;
  if (c.symbolic() && (ev_has_vars(c, L) || ev_has_vars(c, M))) return ev_nonlinear_pair(c, L, M, code);
  if (c.work != EV_WORK_NONE) {
    // Copies are kept because level L is both the left operand and the result.
    const double a = c.val()[L], b = c.val()[M];
    double p1 = 0.0, p2 = 0.0;
    ev_cmp_partials(code, a, b, &p1, &p2);
    if (c.forward()) c.der()[L] = p1 * c.der()[L] + p2 * c.der()[M];
    if (c.reverse()) {
      const int levels[2] = {L, M};
      const double partials[2] = {p1, p2};
      // L and M need not be adjacent, so the node names both levels explicitly.
      if (int rc = ev_tape_node(c, 2, levels, partials, L)) return rc;
    }
    if (c.taylor())
      if (int rc = der_taylor_two_arg(c.m, L, M, code, c.order)) return rc;
    c.val()[L] = ev_cmp_value(code, a, b, ev_zero(c));
    ev_combine(c, L, M, code);
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    switch (code) {
      case EP_EQUAL: ia_eq(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
      case EP_NOT_EQUAL: ia_ne(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
      case EP_LTOREQ: ia_le(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
      case EP_GTOREQ: ia_ge(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
      case EP_LTHAN: ia_lt(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
      default: ia_gt(lo[L], up[L], lo[M], up[M], &lo[L], &up[L]); break;
    }
  }
  return 0;
}

int ev_op_equal(EvalCall &c, int L, int M) { return ev_op_compare(c, EP_EQUAL, L, M); }

// The top is an index, so below 1 there are fewer than two operands. The result takes the lower
// level, which becomes the new top.
int ev_op_compare_case(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top;
  return ev_op_compare(c, code, i, i + 1);
}
