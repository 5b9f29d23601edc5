// Relaxations of the operators defined from zero up: LOG and LN (concave), LGM, LOGX
// and LNX (convex), SQRT (concave).  They fold their operand themselves: the lower end
// of a logarithm's operand range reaching 0 is raised to the float tolerance, a narrow
// operand counts as constant, and a range below zero makes the relaxation infeasible.
#include <cmath>

#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "env/options/gop_options.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"

namespace {

double flt_tol(KXmodel m) { return m->pGopOptions ? m->pGopOptions->dFltTol : 1e-10; }
double box_tol(KXmodel m) { return m->pGopOptions ? m->pGopOptions->dBoxTol : 1e-6; }

// An operand range reaching 0 or below starts at the float tolerance: the operators
// fail at 0 (x ln x is held the same way).  A range that starts above 0 keeps its
// lower end, however small: the operator is defined there, and raising the end would
// cut off the graph between it and the tolerance (ln x below ln 1e-10).  For the same
// reason a logarithm's range reaching 0 starts at 0: the logarithm falls without bound
// towards 0, and a range raised to the tolerance would give a finite bound (ln 1e-10)
// to a term that takes every value below it.
void raise_to_flt(RlxFrame &f) {
  if (f.op == EP_SQRT || f.lo > 0.0) return;
  const double t = flt_tol(f.model);
  if (!(f.lo < t && t <= f.hi)) return;
  f.lo = f.op == EP_LN || f.op == EP_LOG ? 0.0 : t;
}

int own_fold(RlxFrame &f, bool *finished) {
  KXmodel m = f.model;
  CodeBlock *block = rlx_block(m, f.set);
  double v = 0.0;
  int rc = rlx_eval_span(m, f.set, f.s, f.pos, &v, &f.lo, &f.hi);
  if (rc) return rc;
  int *code = block->paiCode;
  if (f.op == EP_SQRT && f.lo == f.hi && (f.lo == 1.0 || f.lo == 0.0)) {
    code[f.s] = EP_PUSH_NUM;
    code[f.s + 1] = f.lo == 1.0 ? -6 : -8;
    rlx_blank(block, f.s + 2, f.pos + 1);
    *finished = true;
    return 0;
  }
  raise_to_flt(f);
  if (gop_reldiff(2, f.hi, f.lo, flt_tol(m)) < box_tol(m)) {
    f.noCuts = true;
    return 0;
  }
  bool single = false;
  if ((rc = rlx_operand_column(f, &single))) return rc;
  if (single) raise_to_flt(f);
  return 0;
}

int domain_cuts(RlxFrame &f) {
  if (f.noCuts || f.x < 0) return 0;
  KXmodel m = f.model;
  InstructionList *il = m->pInstructList;
  double lo = f.lo, hi = f.hi;
  if (lo < 0.0) {
    if (hi < 0.0) {
      // x >= 0, which no point of the operand range meets.
      int rc = lin_emit(il->pRows, EP_PUSH_VAR, f.x);
      return rc ? rc : lin_add_function(il->pRows, 'G');
    }
    lo = 0.0;
  }
  if (rlx_level(f.mode) == 3) return 0;
  const GopOptions *g = m->pGopOptions;
  if (g && g->opt_model_mode == 2) {
    const double lim = (1.0 + g->dFltTol) * g->dBndLim;
    if (std::fabs(lo) >= lim || std::fabs(hi) >= lim) return 0;
  }
  double l = lo, u = hi;
  int secant = 1, convex = 0;
  switch (f.op) {
    case EP_LN:
    case EP_LOG: {
      const double c = f.op == EP_LN ? 1e-29 : 1e-29 / std::log(10.0);
      if (lo < c && c < hi) l = c;
      if (hi == 1e10) u = 1.1e10;
      secant = l == lo;
      break;
    }
    case EP_SQRT: {
      const double c = 2.4999999999999996e-59;
      if (lo < c && c < hi) l = c;
      secant = l == lo;
      break;
    }
    default: convex = 1; break;
  }
  return rlx_envelope(f, l, u, secant, convex);
}

const RlxUnaryRules kRules{own_fold, domain_cuts, false};

}  // namespace

int rlx_log(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, kRules);
}

int rlx_lgm(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, kRules);
}

int rlx_sqrt(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, kRules);
}
