// Relaxation of MOD and WRAP by rewriting: x MOD y = x - y·FLOOR(x / y) and
// WRAP(x, y) = ((x - 1) MOD y) + 1, one new column and one defining row per step, each
// nonlinear step row handed back to the dispatcher, which relaxes it with the routine
// of its operator.
#include <cmath>

#include "global/relax/rlx_app.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Closes the step expression emitted since code position s with a new column c that
// carries its interval; relaxes the row when asked.
int close_step(RlxApp &a, int s, bool relax, int *c) {
  KXmodel m = a.m;
  CodeBlock *rows = m->pInstructList->pRows;
  double v = 0.0, lo = -1e30, hi = 1e30;
  int rc = rlx_eval_rows(m, s, rows->nCodeUsed, &v, &lo, &hi);
  if (rc) return rc;
  lin_clamp_infinity(&lo);
  lin_clamp_infinity(&hi);
  if (lo > hi) lo = hi;
  if ((rc = rlx_new_col(m, lo, hi, 'C', v, c))) return rc;
  if ((rc = RlxRow(m).var(*c).op(EP_MINUS).close('E'))) return rc;
  return relax ? rlx_app_relax_last_row(a, rlx_level(a.mode)) : 0;
}

int mod_steps(RlxApp &a, const RlxOperand &x, const RlxOperand &y, int w) {
  KXmodel m = a.m;
  CodeBlock *rows = m->pInstructList->pRows;
  int r = -1, f = -1, p = -1;
  int s = rows->nCodeUsed;
  RlxRow q(m);
  int rc = q.operand(x).operand(y).op(EP_DIVIDE).rc;
  rc = rc ? rc : close_step(a, s, true, &r);
  if (rc) return rc;
  s = m->pInstructList->pRows->nCodeUsed;
  rc = RlxRow(m).var(r).op(EP_FLOOR).rc;
  rc = rc ? rc : close_step(a, s, true, &f);
  if (rc) return rc;
  s = m->pInstructList->pRows->nCodeUsed;
  rc = RlxRow(m).operand(y).var(f).op(EP_MULTIPLY).rc;
  rc = rc ? rc : close_step(a, s, !y.isConst, &p);
  if (rc) return rc;
  return RlxRow(m).operand(x).var(p).op(EP_MINUS).var(w).op(EP_MINUS).close('E');
}

int wrap_steps(RlxApp &a, const RlxOperand &x, const RlxOperand &y, int w) {
  KXmodel m = a.m;
  int sh = -1, b = -1;
  int s = m->pInstructList->pRows->nCodeUsed;
  int rc = RlxRow(m).operand(x).idx(-6).op(EP_MINUS).rc;
  rc = rc ? rc : close_step(a, s, false, &sh);
  if (rc) return rc;
  s = m->pInstructList->pRows->nCodeUsed;
  rc = RlxRow(m).var(sh).operand(y).op(EP_MOD).rc;
  rc = rc ? rc : close_step(a, s, true, &b);
  if (rc) return rc;
  return RlxRow(m).var(b).idx(-6).op(EP_PLUS).var(w).op(EP_MINUS).close('E');
}

int remainder(KXmodel m, bool wrap, int set, int index, int pos, RlxOperandStack *st, int *top,
              int mode) {
  RlxApp a{};
  RlxOperand x, y;
  int count = 2, rc = 0;
  if (rlx_app_begin_two(a, m, set, index, pos, st, top, mode, x, y, &count, &rc)) return rc;
  if (!x.isConst && !y.isConst && x.col == y.col) {
    if (wrap) rlx_app_column(a, x.col);
    else rlx_app_number(a, -8);
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, count);
    if (!a.isNumber) {
      const RlxTols t = rlx_tols(m);
      const double M = (1.0 + t.flt) * t.bndlim;
      const bool big = std::fabs(x.lo) >= M || std::fabs(x.hi) >= M || std::fabs(y.lo) >= M ||
                       std::fabs(y.hi) >= M;
      if (mode == 1) rc = rlx_app_define(a);
      else if (rlx_level(mode) != 3 && !big)
        rc = wrap ? wrap_steps(a, x, y, a.w) : mod_steps(a, x, y, a.w);
      if (rc) return rlx_app_fail(a, rc, count);
    }
  }
  rlx_app_finish(a);
  return 0;
}

}  // namespace

int rlx2_mod(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return remainder(m, false, set, index, pos, st, top, mode);
}

int rlx2_wrap(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return remainder(m, true, set, index, pos, st, top, mode);
}
