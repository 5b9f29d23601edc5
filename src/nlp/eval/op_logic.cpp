// The logical operators and IF.  Truth values are 1.0 and 0.0; AND and OR are
// differentiated as the product and the sum of their operands, NOT and the constants
// as constants, and IF as the smoothed selection w (t - e) + e, w the truth of the
// condition.  The branch that IF does not take was evaluated like any operand, but its
// faults and kind are dropped.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

int and_or(EvalCall &c, int code, int L, int M) {
  if (c.set > 1) return KXERR_ERROR_IN_INPUT;
  if (c.symbolic() && (ev_has_vars(c, L) || ev_has_vars(c, M))) return ev_nonlinear_pair(c, L, M, code);
  const bool isAnd = code == EP_AND;
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[L], b = c.val()[M];
    const double p1 = isAnd ? b : 1.0, p2 = isAnd ? a : 1.0;
    if (c.forward()) c.der()[L] = p1 * c.der()[L] + p2 * c.der()[M];
    if (c.reverse()) {
      const int levels[2] = {L, M};
      const double partials[2] = {p1, p2};
      if (int rc = ev_tape_node(c, 2, levels, partials, L)) return rc;
    }
    const double v = (isAnd ? (a > 0 && b > 0) : (a > 0 || b > 0)) ? 1.0 : 0.0;
    if (c.taylor()) {
      if (int rc = der_taylor_two_arg(c.m, L, M, isAnd ? EP_MULTIPLY : EP_PLUS, c.order)) return rc;
      // The vector's value is the truth value, as on the stack, so that the operators
      // above differentiate at the same point as the forward method.
      c.tv(L)[1] = v;
    }
    c.val()[L] = v;
    ev_combine(c, L, M, code);
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    const double l[2] = {lo[L], lo[M]}, u[2] = {up[L], up[M]};
    if (isAnd)
      ia_and(l, u, 2, &lo[L], &up[L]);
    else
      ia_or(l, u, 2, &lo[L], &up[L]);
  }
  return 0;
}

// Moves a level's symbolic lists to another level.
void move_lists(EvalCall &c, int from, int to) {
  c.vlist()[to] = c.vlist()[from];
  c.link()[to] = c.link()[from];
  c.vlist()[from] = -1;
  c.link()[from] = -1;
}

// The symbolic step of IF with a variable condition.
int if_nonlinear(EvalCall &c, int cond, int then, int other) {
  InstructionList *il = c.il;
  c.nl = 1;
  c.opflag = 1;
  int *vl = c.vlist();
  for (const int b : {then, other}) {
    int merged = -1;
    if (ev_merge_var_lists(&c.opflag, &vl[cond], &vl[b], &merged, il)) return KXERR_INTERNAL_ERROR;
    vl[cond] = merged;
    vl[b] = -1;
  }
  ev_drop_quadratic(c, std::max({cond, then, other}));
  ev_note_opcode(c.m, EP_IF);
  c.val()[cond] = 0.0;
  int *f = c.fault(), *k = c.kind();
  if (f[then] > 0 && f[other] > 0) f[cond] += f[then] + f[other];
  if (k[cond] != 0)
    k[cond] = -1;
  else
    k[cond] = k[then] == 0 && k[other] == 0 ? 0 : (k[then] == 1 && k[other] == 1 ? 1 : -1);
  return 0;
}

int if_taylor(EvalCall &c, int cond, int then, int other, int scratch) {
  InstructionList *il = c.il;
  if (ev_grow_ints(&il->evVarListHead, static_cast<long long>(scratch) + 1) ||
      der_grow_taylor_work(c.ws, scratch + 1, c.ws->evTaylorWork.nCols))
    return KXERR_NOT_ENOUGH_MEMORY;
  int copy = -1;
  if (ev_copy_var_list(il, c.vlist()[other], &copy)) return KXERR_NOT_ENOUGH_MEMORY;
  c.vlist()[scratch] = copy;
  const double *e = c.tv(other);
  std::copy(e, e + c.L, c.tv(scratch));
  if (int rc = der_taylor_two_arg(c.m, then, other, EP_MINUS, c.order)) return rc;
  if (int rc = der_taylor_two_arg(c.m, cond, then, EP_MULTIPLY, c.order)) return rc;
  return der_taylor_two_arg(c.m, cond, scratch, EP_PLUS, c.order);
}

}  // namespace

int ev_op_and(EvalCall &c, int L, int M) { return and_or(c, EP_AND, L, M); }
int ev_op_or(EvalCall &c, int L, int M) { return and_or(c, EP_OR, L, M); }

int ev_op_logic_case(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top;
  return and_or(c, code, i, i + 1);
}

int ev_op_not(EvalCall &c, int code) {
  if (c.top < 0) return kBad;
  const int i = c.top;
  if (c.symbolic() && ev_has_vars(c, i)) {
    const int rc = ev_nonlinear_merge(c, i, i, code);
    c.fault()[i] = 0;
    return rc;
  }
  if (c.work != EV_WORK_NONE) {
    const double v = c.val()[i] == 0.0 ? 1.0 : 0.0;
    if (int rc = ev_deriv_unary(c, i, 0.0)) return rc;
    if (c.taylor()) ev_taylor_constant(c, i, i, v);
    c.val()[i] = v;
  }
  if (c.interval) ia_not(c.lower()[i], c.upper()[i], &c.lower()[i], &c.upper()[i]);
  return 0;
}

int ev_op_truth(EvalCall &c, int code) { return ev_push_constant(c, code == EP_TRUE ? 1.0 : 0.0, 0, 0); }

double ev_if_condition_partial(double cond, double then, double other) {
  const double s = std::fabs(cond - 0.5) + 0.05;
  const double g = std::exp(((0.0 - 0.5 * s) * s) / 0.05 / 0.05);
  return (0.0 - (then - other)) * (((0.0 - s) / 0.05 / 0.05) * g);
}

int ev_op_if(EvalCall &c, int cond, int then, int other, int scratch) {
  if (c.set > 1) return KXERR_ERROR_IN_INPUT;
  const double tol = c.m->pGopOptions ? c.m->pGopOptions->dDeltaTol : 1e-30;
  if (c.symbolic() && ev_has_vars(c, cond)) return if_nonlinear(c, cond, then, other);
  if (c.work != EV_WORK_NONE) {
    const double cv = c.val()[cond], t = c.val()[then], e = c.val()[other];
    const int taken = std::fabs(cv) == 0.0 ? other : then;
    if (c.symbolic()) {
      // A constant condition picks its branch now; the other branch's lists go.
      const int dropped = taken == then ? other : then;
      ev_release_list(c, dropped);
      ev_free_quadratic_list(&c.link()[dropped], c.il);
      ev_release_list(c, cond);
      ev_free_quadratic_list(&c.link()[cond], c.il);
      move_lists(c, taken, cond);
    }
    // The branches are weighted by the truth of the condition, not by its value: a
    // condition such as x0 (any nonzero value selects the then-branch) would otherwise
    // blend both branches' derivatives.  A condition from a comparison is 0 or 1
    // already, so there the weight is its value.
    const double w = taken == then ? 1.0 : 0.0;
    const double pc = ev_if_condition_partial(cv, t, e);
    if (c.forward()) c.der()[cond] = (w * c.der()[then] + pc * c.der()[cond]) + (1.0 - w) * c.der()[other];
    if (c.reverse()) {
      const int levels[3] = {cond, then, other};
      const double partials[3] = {pc, w, 1.0 - w};
      if (int rc = ev_tape_node(c, 3, levels, partials, cond)) return rc;
    }
    if (c.taylor()) {
      // The selection c (t - e) + e needs a 0/1 condition; another value selects as
      // its truth does, and the constant selection has no condition part.
      if (cv != 0.0 && cv != 1.0) ev_taylor_constant(c, cond, cond, w);
      if (int rc = if_taylor(c, cond, then, other, scratch)) return rc;
      c.tv(cond)[1] = c.val()[taken];
    }
    c.val()[cond] = c.val()[taken];
    c.fault()[cond] += c.fault()[taken];
    c.kind()[cond] = c.kind()[cond] == 0 ? c.kind()[taken] : -1;
  }
  if (c.interval) {
    double *lo = c.lower(), *up = c.upper();
    ia_if(&tol, lo[cond], up[cond], lo[then], up[then], lo[other], up[other], &lo[cond], &up[cond]);
  }
  return 0;
}

int ev_op_if_case(EvalCall &c, int) {
  if (c.top < 2) return kBad;
  c.top -= 2;
  const int i = c.top;
  return ev_op_if(c, i, i + 1, i + 2, i + 3);
}
