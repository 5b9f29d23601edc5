// Reuse of sub-expressions by the relaxation routines: the interval evaluation of a
// code span, the fold of an operand span into a number or a single column, and the
// searches for a row that already defines a span.
#include <algorithm>
#include <cmath>

#include "global/reldiff.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "env/options/gop_options.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"

namespace {

constexpr double kMachineWidth = 2.220446049250313e-15;

// Widest relative range that the fold may take for a single point. The box tolerance
// is a user setting that may be as coarse as 1; it decides how narrow a box is worth
// branching, but a range that wide is no point: put in as one number, it would let
// the relaxation's bound rise above the function's least value over the box, and the
// box would be closed at a floor that is no lower bound.
constexpr double kFoldWidthCap = 1e-6;

// The column of a row whose last three words are EP_PUSH_VAR c EP_MINUS, else -1.
int row_tail_column(const CodeBlock *rows, int i, int nvars) {
  const int b = rows->paiBegin[i], e = rows->paiEnd[i];
  if (e - b < 4) return -1;
  const int *c = rows->paiCode;
  if (c[e - 1] != EP_MINUS || c[e - 3] != EP_PUSH_VAR) return -1;
  const int w = c[e - 2];
  return w >= 0 && w < nvars ? w : -1;
}

// The rebuild shortcut: while the atomic rows themselves are relaxed, the column of
// the span that ends at `end` is the one its atomic row names right after it.  Taken
// only when that word really is a column push of the row block.
int tail_column(KXmodel m, const CodeBlock *block, int end) {
  const InstructionList *il = m->pInstructList;
  if (block != il->pRows || end < 0 || end + 1 >= block->nCodeUsed) return -1;
  if (block->paiCode[end] != EP_PUSH_VAR) return -1;
  const int w = block->paiCode[end + 1];
  return w >= 0 && w < il->pVars->nCount ? w : -1;
}

}  // namespace

CodeBlock *rlx_block(KXmodel model, int set) {
  InstructionList *il = model->pInstructList;
  return set == 0 ? il->pObjectives : il->pRows;
}

void rlx_blank(CodeBlock *block, int from, int to) {
  for (int p = from; p < to; ++p) {
    if (block->paiCode[p] == EP_NO_OP) continue;
    block->paiCode[p] = EP_NO_OP;
    ++block->nBlanked;
  }
}

int rlx_eval_span(KXmodel model, int set, int begin, int end, double *value, double *lower,
                  double *upper) {
  NlpVarData *v = model->pInstructList->pVars;
  double val = 0.0, lo = -1e30, hi = 1e30;
  const int rc = KXexecuteInstruct(model, 3, set, -1, 0, begin, end, v->padStart, v->padLower,
                                   v->padUpper, &val, nullptr, &lo, &hi);
  // A domain fault at the current point leaves the range valid.
  if (rc != 0 && rc != 11) return rc;
  if (std::isnan(lo) || std::isnan(hi)) lo = -1e30, hi = 1e30;
  if (value) *value = val;
  *lower = lo;
  *upper = hi;
  return 0;
}

int rlx_search_atomic_rows(KXmodel m, const int *code, int begin, int end) {
  if (m->relax_row_base == 0) return -1;
  const InstructionList *il = m->pInstructList;
  const CodeBlock *rows = il->pRows;
  for (int i = m->relax_row_base; i < rows->nFuncs; ++i) {
    if (rows->panMark && (rows->panMark[i] & 2)) continue;
    const int w = row_tail_column(rows, i, il->pVars->nCount);
    if (w < 0) continue;
    if (rlx_match_subexpr(il->pNumbers, il->padConstants, il->pStrings, code, rows->paiCode,
                          rows->paiBegin[i], rows->paiEnd[i] - 3, begin, end))
      return w;
  }
  return -1;
}

int rlx2_match_subexpr_rows(const NumberTable *numbers, const double *constants,
                            const StringTable *strings, const CodeBlock *rows, const int *words,
                            int begin, int end, int *col) {
  if (!col) return KXERR_ILLEGAL_NULL_POINTER;
  *col = -1;
  if (!rows || !rows->paiCode || !words) return 0;
  for (int i = 0; i < rows->nFuncs; ++i) {
    const int rb = rows->paiBegin[i];
    int re = rows->paiEnd[i];
    while (re > rb && rows->paiCode[re - 1] == EP_NO_OP) --re;
    if (re - rb < 4 || rows->paiCode[re - 1] != EP_MINUS || rows->paiCode[re - 3] != EP_PUSH_VAR)
      continue;
    if (rlx_match_subexpr(numbers, constants, strings, rows->paiCode, words, begin, end, rb,
                          re - 3)) {
      *col = rows->paiCode[re - 2];
      return 0;
    }
  }
  return 0;
}

int rlx2_find_aux_row(KXmodel model, const CodeBlock *block, const CodeBlock *,
                      const NlpVarData *vars, int begin, int end, int, int *col, double *lower,
                      double *upper, int *fromTail) {
  if (!model || !block || !vars || !col) return KXERR_ILLEGAL_NULL_POINTER;
  *col = -1;
  if (fromTail) *fromTail = 0;
  if (model->relax_row_base == 0) return 0;
  int w = -1;
  if (model->nGopFuncCount != 0) {
    w = tail_column(model, block, end);
    if (w >= 0 && fromTail) *fromTail = 1;
  }
  if (w < 0) w = rlx_search_atomic_rows(model, block->paiCode, begin, end);
  if (w >= 0) {
    *col = w;
    if (lower) *lower = vars->padLower[w];
    if (upper) *upper = vars->padUpper[w];
  }
  return 0;
}

int rlx2_fold_subexpr(int, KXmodel m, int set, int index, int begin, int end, int *col,
                      double *value, double *lower, double *upper, int *isConst, int *varCount) {
  InstructionList *il = m->pInstructList;
  CodeBlock *block = rlx_block(m, set);
  NlpVarData *vars = il->pVars;
  int *code = block->paiCode;
  bool single = end - begin >= 2;
  for (int p = begin + 2; p < end && single; ++p) single = code[p] == EP_NO_OP;
  double v = 0.0, lo = 0.0, hi = 0.0;
  int rc = rlx_eval_span(m, set, begin, end, &v, &lo, &hi);
  if (rc) return rc;
  const GopOptions *g = m->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10, box = g ? g->dBoxTol : 1e-6;
  const int flags = index >= 0 && block->panMark && index < block->nFuncs ? block->panMark[index] : 0;
  const double d = gop_reldiff(2, hi, lo, flt);
  const double tol = std::min((flags & 6) ? flt : box, kFoldWidthCap);
  // A lone column with room between its bounds stays the column: it keeps its own
  // bounds, and the rest of the relaxation, where the column is not folded, ties it to
  // the same value. Put in as a number, the operand could take no other value than
  // that one while the column elsewhere takes another, and a box whose only feasible
  // points lie at a bound the number misses would relax to an empty set.
  const bool column = single && code[begin] == EP_PUSH_VAR && hi > lo;
  const bool point = d <= kMachineWidth || (!column && g && g->nSuboutMode != 0 && d < tol);
  *lower = lo;
  *upper = hi;
  if (point) {
    *isConst = 1;
    *col = -1;
    *value = v >= lo && v <= hi ? v : 0.5 * (lo + hi);
    const bool isNumber = single && code[begin] == EP_PUSH_NUM;
    if (end - begin > 1 && !isNumber) {
      int k = 0;
      if ((rc = lin_add_number(il->pNumbers, *value, &k))) return rc;
      code[begin] = EP_PUSH_NUM;
      code[begin + 1] = k;
      rlx_blank(block, begin + 2, end);
    }
    if (varCount) --*varCount;
    return 0;
  }
  *isConst = 0;
  if (column) {
    const int c = code[begin + 1];
    *col = c;
    *lower = vars->padLower[c];
    *upper = vars->padUpper[c];
    return 0;
  }
  int w = -1;
  double wl = lo, wu = hi;
  if ((rc = rlx2_find_aux_row(m, block, il->pRows, vars, begin, end, -1, &w, &wl, &wu, nullptr)))
    return rc;
  if (w < 0) {
    lin_clamp_infinity(&lo);
    lin_clamp_infinity(&hi);
    *lower = lo;
    *upper = hi;
    if ((rc = lin_add_variable(vars, lo, hi, 'C', &w))) return rc;
    vars->padStart[w] = std::isfinite(v) ? v : 0.5 * (lo + hi);
    rc = lin_copy_instructions(block, il->pRows, begin, end);
    rc = rc ? rc : lin_emit(il->pRows, EP_PUSH_VAR, w);
    rc = rc ? rc : lin_emit(il->pRows, EP_MINUS, 0);
    rc = rc ? rc : lin_add_function(il->pRows, 'E');
    if (rc) return rc;
    code = block->paiCode;  // the row block may have grown
  } else {
    *lower = wl;
    *upper = wu;
  }
  int ic = -1;
  char type = 'C';
  if (lin_eval_subexpression(m, il->pRows->nFuncs - 1, &ic, &type) && ic >= 0 &&
      ic < vars->nCount)
    vars->pachType[ic] = type;
  *col = w;
  code[begin] = EP_PUSH_VAR;
  code[begin + 1] = w;
  rlx_blank(block, begin + 2, end);
  return 0;
}
