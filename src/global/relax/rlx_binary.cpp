// Relaxations of ATAN2, LOGB (argument first, base second) and TRUNC (value first,
// digits second): both operands folded, the application replaced by a number or a
// result column bounded by the operator's interval, its defining row at level 1, and
// for LOGB a row no point meets when an operand lies wholly below 0.
#include "global/relax/rlx_app.h"

namespace {

enum class Op { Atan2, Logb, Trunc };

// A row holding only the operand's push, closed as operand >= 0.
int below_zero_row(KXmodel m, const RlxOperand &o) {
  RlxRow r(m);
  if (o.isConst) r.num(o.value);
  else r.var(o.col);
  return r.close('G');
}

int two_operands(Op op, KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  RlxApp a{};
  RlxOperand x, y;
  int count = 2, rc = 0;
  if (rlx_app_begin_two(a, m, set, index, pos, st, top, mode, x, y, &count, &rc)) return rc;
  if (op == Op::Logb && x.col == y.col) {
    rlx_app_number(a, -6);
    return 0;
  }
  if (op == Op::Trunc && x.isConst && x.value == 0.0) {
    rlx_app_number(a, -8);
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  if (!a.found && (rc = rlx_app_make(a, 'C', 1, false))) return rlx_app_fail(a, rc, count);
  if (!a.isNumber) {
    if (mode == 1) {
      if (!a.found) rc = rlx_app_define(a);
    } else if (op == Op::Logb) {
      if (x.lo < 0 && x.hi < 0) rc = below_zero_row(m, x);
      else if (y.lo < 0 && y.hi < 0) rc = below_zero_row(m, y);
    }
    if (rc) return rlx_app_fail(a, rc, count);
  }
  rlx_app_finish(a);
  return 0;
}

}  // namespace

int rlx_atan2(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return two_operands(Op::Atan2, m, set, index, pos, st, top, mode);
}

int rlx_logb(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return two_operands(Op::Logb, m, set, index, pos, st, top, mode);
}

int rlx_trunc(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return two_operands(Op::Trunc, m, set, index, pos, st, top, mode);
}
