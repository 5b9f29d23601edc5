// Relaxations of the hyperbolic operators: SINH, TANH, ASINH and ATANH by curvature on
// either side of 0 (ATANH after its domain [-1, 1]), COSH by its convex envelope with
// the upper end capped where the function leaves the double range, and ACOSH, whose
// operand is reduced to a column of its own before its concave envelope on [1, hi].
#include <cmath>

#include "env/options/gop_options.h"
#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "nlp/reform/builders.h"

namespace {

int sinh_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, false, 1, 0, 1); }
int tanh_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, false, 0, 1, 0); }
int atanh_cuts(RlxFrame &f) { return rlx_curvature_cuts(f, true, 1, 0, 1); }

int cosh_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3 || f.x < 0) return 0;
  const double cap = std::log(1e29);
  const double h = f.hi > cap && cap > f.lo ? cap : f.hi;
  return rlx_envelope(f, f.lo, h, h == f.hi ? 1 : 0, 1);
}

// The operand of ACOSH as one column: a number span of the exact value 1 settles the
// instruction as 0; a point interval leaves the span (no cuts); otherwise the single
// column pushed, the column of a defining row, or a new column with its defining row.
int acosh_fold(RlxFrame &f, bool *finished) {
  KXmodel m = f.model;
  CodeBlock *block = rlx_block(m, f.set);
  double v = 0.0, lo = 0.0, hi = 0.0;
  int rc = rlx_eval_span(m, f.set, f.s, f.pos, &v, &lo, &hi);
  if (rc) return rc;
  int *code = block->paiCode;
  if (lo == 1.0 && hi == 1.0) {
    code[f.s] = EP_PUSH_NUM;
    code[f.s + 1] = -8;
    rlx_blank(block, f.s + 2, f.pos + 1);
    f.stack->nvars[*f.top] = 0;
    *finished = true;
    return 0;
  }
  const GopOptions *g = m->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10, boxTol = g ? g->dBoxTol : 1e-6;
  f.lo = lo;
  f.hi = hi;
  if (gop_reldiff(2, hi, lo, flt) < boxTol) {
    f.noCuts = true;
    return 0;
  }
  bool single = false;
  return rlx_operand_column(f, &single);
}

int acosh_cuts(RlxFrame &f) {
  if (f.noCuts || f.x < 0) return 0;
  double lo = f.lo, hi = f.hi;
  if (lo < 1.0) {
    if (hi < 1.0) return rlx_infeasible_row(f, -6, 'G');
    lo = 1.0;
  }
  if (rlx_level(f.mode) == 3) return 0;
  const GopOptions *g = f.model->pGopOptions;
  if (g && g->opt_model_mode == 2) {
    const double lim = (1 + g->dFltTol) * g->dBndLim;
    if (std::fabs(lo) >= lim || std::fabs(hi) >= lim) return 0;
  }
  return rlx_envelope(f, lo, hi, 1, 0);
}

}  // namespace

int rlx_sinh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, sinh_cuts, false});
}

int rlx_cosh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, cosh_cuts, false});
}

int rlx_tanh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, tanh_cuts, false});
}

int rlx_asinh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, tanh_cuts, false});
}

int rlx_acosh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{acosh_fold, acosh_cuts, false, true});
}

int rlx_atanh(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, atanh_cuts, false});
}
