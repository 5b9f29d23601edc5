// Least bodies of the relaxation routines whose relaxations are not built yet: the
// hyperbolic operators, ATAN2, LOGB and TRUNC answer 2067 (the pass stops and the
// derived model is discarded); the sum routine only merges its operand entries.
#include "global/relax/relax.h"

#define RLX_UNSUPPORTED(name)                                                        \
  int name(KXmodel, int, int, int, RlxOperandStack *, int *, int) {                  \
    return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;                                              \
  }

RLX_UNSUPPORTED(rlx_sinh)
RLX_UNSUPPORTED(rlx_cosh)
RLX_UNSUPPORTED(rlx_tanh)
RLX_UNSUPPORTED(rlx_asinh)
RLX_UNSUPPORTED(rlx_acosh)
RLX_UNSUPPORTED(rlx_atanh)
RLX_UNSUPPORTED(rlx_atan2)
RLX_UNSUPPORTED(rlx_logb)
RLX_UNSUPPORTED(rlx_trunc)


// Two entries become one whose count is the sum of both.
int rlx_plus_minus(KXmodel, int, int, int, RlxOperandStack *st, int *top, int) {
  --*top;
  st->nvars[*top] += st->nvars[*top + 1];
  return 0;
}
