// The frame that the relaxation routines of one-operand operators share: fold the
// operand, find or make the result column, write its atomic row (mode 1) or the
// operator's cut rows (other modes), rewrite the instruction in place, and undo the
// counts on failure.
#include <cmath>

#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "env/options/gop_options.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Reduces one operator application in the instruction code to a single column or number.
// rlx_unary_frame carries the state in an RlxFrame: the fold sets x and the operand's range, w
// receives the result column, and rules supplies what differs between operators. Rows and cuts are
// written while the original span is still intact, because the span is overwritten last.
// rlx_envelope and rlx_operand_column work on the same frame for the cut step. stack->nvars is
// left at 1 for a variable and 0 for a constant.
int shared_fold(RlxFrame &f, bool *finished) {
  int isConst = 0, count = 1, x = -1;
  double value = 0.0;
  const int rc = rlx2_fold_subexpr(0, f.model, f.set, f.index, f.s, f.pos, &x, &value, &f.lo,
                                   &f.hi, &isConst, &count);
  if (rc) return rc;
  if (isConst) {
    f.stack->nvars[*f.top] = 0;
    *finished = true;
    return 0;
  }
  f.x = x;
  return 0;
}

// x integer and w not: w takes an integer type.
void integer_result(RlxFrame &f) {
  NlpVarData *v = f.model->pInstructList->pVars;
  if (f.x < 0 || f.w < 0 || !lin_is_integer_type(v->pachType[f.x]) ||
      lin_is_integer_type(v->pachType[f.w]))
    return;
  // Bounds of exactly 0 and 1 give 'B'; a result in [0, 5] becomes 'I'.
  v->pachType[f.w] = v->padLower[f.w] == 0.0 && v->padUpper[f.w] == 1.0 ? 'B' : 'I';
}

}  // namespace

// The span passed on ends at pos + 1 so that it includes the operator itself; without options the
// tolerance is 1e-6.
int rlx_envelope(RlxFrame &f, double l, double u, int secant, int convex) {
  const GopOptions *g = f.model->pGopOptions;
  return lin_add_envelope_cuts(f.model, f.w, f.set, g ? g->dBoxTol : 1e-6, f.x, l, u, f.s,
                               f.pos + 1, secant, convex, 1);
}

int rlx_unary_frame(KXmodel model, int set, int index, int pos, RlxOperandStack *stack, int *top,
                    int mode, const RlxUnaryRules &rules) {
  RlxFrame f{model, set, index, pos, mode, stack, top, stack->start[*top], -1, 0.0, 0.0,
             false, -1, 0};
  // Mode 0 only reports that a variable comes out; nothing is folded or rewritten.
  if (mode == 0) {
    stack->nvars[*top] = 1;
    return 0;
  }
  InstructionList *il = model->pInstructList;
  NlpVarData *vars = il->pVars;
  CodeBlock *block = rlx_block(model, set);
  const int cols0 = vars->nCount, added0 = vars->nAdded, funcs0 = block->nFuncs;
  f.op = block->paiCode[pos];
  const GopOptions *g = model->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10;
  bool finished = false, isAtomicRow = false;
  int number = 0;  // a number operand replacing the instruction, 0 = none
  bool haveNumber = false;
  int rc = rules.fold ? rules.fold(f, &finished) : shared_fold(f, &finished);
  if (!rc && finished) return 0;
  if (!rc) {
    // The result column.
    if (model->nGopFuncCount != 0 && set == 1 && index >= 0 && pos + 2 < block->nCodeUsed &&
        block->paiCode[pos + 1] == EP_PUSH_VAR && block->paiCode[pos + 2] >= 0 &&
        block->paiCode[pos + 2] < vars->nCount) {
      // The operator is followed by a push of a column, so this row is that column's own
      // definition: the column is reused, and the row is blanked at the end.
      f.w = block->paiCode[pos + 2];
      isAtomicRow = true;
    } else if (model->relax_row_base != 0) {
      f.w = rlx_search_atomic_rows(model, block->paiCode, f.s, pos + 1);
    }
    const bool found = f.w >= 0;
    if (!found) {
      double v = 0.0, a = -1e30, b = 1e30;
      if (rlx_eval_span(model, set, f.s, pos + 1, &v, &a, &b) != 0) {
        a = -1e30, b = 1e30;
        v = 0.0;
      }
      if (rules.nonnegativeResult && a < 0.0) a = 0.0;
      // A result fixed at 0, 1 or -1 uses a fixed number index and adds nothing to pNumbers;
      // another nearly fixed range is stored as its midpoint.
      if (a == b && (a == 0.0 || a == 1.0 || a == -1.0)) {
        number = a == 0.0 ? -8 : a == 1.0 ? -6 : -7;
        haveNumber = true;
      } else if (gop_reldiff(2, b, a, flt) < 10 * flt) {
        rc = lin_add_number(il->pNumbers, 0.5 * (a + b), &number);
        haveNumber = true;
      } else {
        // The interval layer caps ends at 1e300; columns take the library's infinity.
        lin_clamp_infinity(&a);
        lin_clamp_infinity(&b);
        rc = lin_add_variable(vars, a, b, 'C', &f.w);
        if (!rc) vars->padStart[f.w] = std::isfinite(v) && v >= a && v <= b ? v : 0.5 * (a + b);
      }
    }
    if (!rc && !haveNumber) {
      // In mode 1 a column that already existed keeps its type.
      if (rules.integerResult && (!found || mode != 1)) integer_result(f);
      if (mode == 1) {
        if (!found) {
          // Appends the row "expression - w = 0". A column that was found is already defined by a
          // row, so no second one is written.
          rc = lin_copy_instructions(block, il->pRows, f.s, pos + 1);
          rc = rc ? rc : lin_emit(il->pRows, EP_PUSH_VAR, f.w);
          rc = rc ? rc : lin_emit(il->pRows, EP_MINUS, 0);
          rc = rc ? rc : lin_add_function(il->pRows, 'E');
        }
      } else if (rules.cuts) {
        rc = rules.cuts(f);
      }
    }
  }
  if (rc) {
    stack->nvars[*top] = 1;
    // Columns are only appended here, so putting the counts back drops whatever a failed attempt
    // added.
    vars->nCount = cols0;
    vars->nAdded = added0;
    block->nFuncs = funcs0;
    return rc;
  }
  int *code = block->paiCode;
  if (isAtomicRow) {
    rlx_blank(block, f.s, block->paiEnd[index]);
    stack->nvars[*top] = 0;
    return 0;
  }
  // The replacement takes two slots and the rest of the span is blanked, so later instructions
  // keep their positions.
  code[f.s] = haveNumber ? EP_PUSH_NUM : EP_PUSH_VAR;
  code[f.s + 1] = haveNumber ? number : f.w;
  rlx_blank(block, f.s + 2, pos + 1);
  stack->nvars[*top] = haveNumber ? 0 : 1;
  return 0;
}

// Makes the operand a plain column in f.x. An operand that is already one pushed variable is used
// as it is, and *single is true; otherwise a column y stands for it, found or added with the row
// "operand - y = 0", and the operand's code becomes a push of y. In both cases f.lo and f.hi end
// as the range of that column.
int rlx_operand_column(RlxFrame &f, bool *single) {
  KXmodel m = f.model;
  InstructionList *il = m->pInstructList;
  CodeBlock *block = rlx_block(m, f.set);
  NlpVarData *vars = il->pVars;
  int *code = block->paiCode;
  *single = f.pos - f.s >= 2 && code[f.s] == EP_PUSH_VAR;
  for (int p = f.s + 2; p < f.pos && *single; ++p) *single = code[p] == EP_NO_OP;
  // An operand whose folded range has no width does not take this shortcut, even if it is a lone
  // variable.
  if (*single && f.hi > f.lo) {
    f.x = code[f.s + 1];
    f.lo = vars->padLower[f.x];
    f.hi = vars->padUpper[f.x];
    return 0;
  }
  *single = false;
  int x = -1, rc = 0;
  if (m->nGopFuncCount == 0 && m->relax_row_base != 0) x = rlx_search_atomic_rows(m, code, f.s, f.pos);
  if (x >= 0) {
    f.lo = vars->padLower[x];
    f.hi = vars->padUpper[x];
  } else {
    double v = 0.0;
    if ((rc = rlx_eval_span(m, f.set, f.s, f.pos, &v, &f.lo, &f.hi))) return rc;
    lin_clamp_infinity(&f.lo);
    lin_clamp_infinity(&f.hi);
    if ((rc = lin_add_variable(vars, f.lo, f.hi, 'C', &x))) return rc;
    vars->padStart[x] = std::isfinite(v) ? v : 0.5 * (f.lo + f.hi);
    // The operand is copied before its span is overwritten below; the other order would define x
    // by itself.
    rc = lin_copy_instructions(block, il->pRows, f.s, f.pos);
    rc = rc ? rc : lin_emit(il->pRows, EP_PUSH_VAR, x);
    rc = rc ? rc : lin_emit(il->pRows, EP_MINUS, 0);
    rc = rc ? rc : lin_add_function(il->pRows, 'E');
    if (rc) return rc;
    // Read again because the appends may have moved the code array.
    code = block->paiCode;
  }
  f.x = x;
  code[f.s] = EP_PUSH_VAR;
  code[f.s + 1] = x;
  rlx_blank(block, f.s + 2, f.pos);
  return 0;
}
