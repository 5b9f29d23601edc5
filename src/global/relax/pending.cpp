// Least bodies of the relaxation routines whose relaxations are not built yet: the
// hyperbolic operators, ATAN2, LOGB, TRUNC, the queueing and finance operators, XEXPNAX
// and the normal cdf, loss, log-cdf, density and inverse operators answer 2067 (the
// pass stops and the derived model is discarded); the sum routine and
// the normal-distribution routines only merge their operand entries.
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
RLX_UNSUPPORTED(rlx2_fpa)
RLX_UNSUPPORTED(rlx2_fpl)
RLX_UNSUPPORTED(rlx2_pel)
RLX_UNSUPPORTED(rlx2_peb)
RLX_UNSUPPORTED(rlx2_pps)
RLX_UNSUPPORTED(rlx2_xexpnax)
RLX_UNSUPPORTED(rlx2_psn)
RLX_UNSUPPORTED(rlx2_psl)
RLX_UNSUPPORTED(rlx2_normdens)
RLX_UNSUPPORTED(rlx2_normsinv)
RLX_UNSUPPORTED(rlx2_lnpsnx)


// Two entries become one whose count is the sum of both.
int rlx_plus_minus(KXmodel, int, int, int, RlxOperandStack *st, int *top, int) {
  --*top;
  st->nvars[*top] += st->nvars[*top + 1];
  return 0;
}

namespace {
int merge_three(RlxOperandStack *st, int *top, int mode) {
  if (mode == 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  *top -= 2;
  st->nvars[*top] = -2;
  return 0;
}
}  // namespace

int rlx2_normpdf(KXmodel, int, int, int, RlxOperandStack *st, int *top, int mode) {
  return merge_three(st, top, mode);
}
int rlx2_normcdf(KXmodel, int, int, int, RlxOperandStack *st, int *top, int mode) {
  return merge_three(st, top, mode);
}
