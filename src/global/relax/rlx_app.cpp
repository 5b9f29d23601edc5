// The shared frame of the relaxation routines with several operands (see rlx_app.h).
#include "global/relax/rlx_app.h"

#include <cmath>

#include "env/options/gop_options.h"
#include "global/reldiff.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"

// Gives the relaxation routines for operators with several operands their common steps. An RlxApp
// is filled by rlx_app_init, operands are folded to a column or a constant, and the result is
// either found in an existing row or made and defined by a new one. The finishing calls then put
// one push in place of the application and merge its n stack entries into one, so spans must be
// read before them. rlx_app_init also saves the counts that rlx_app_fail restores, and RlxRow
// writes further rows, holding on to the first error.
RlxTols rlx_tols(KXmodel m) {
  const GopOptions *g = m->pGopOptions;
  RlxTols t{1e-10, 1e-6, 1e-4, 1e-7, 1e10, 1, 1};
  if (g) {
    t.flt = g->dFltTol;
    t.box = g->dBoxTol;
    t.wid = g->dWidTol;
    t.delta = g->dDeltaTol;
    t.bndlim = g->dBndLim;
    t.optMode = g->opt_model_mode;
    t.subout = g->nSuboutMode;
  }
  return t;
}

void rlx_app_init(RlxApp &a, KXmodel m, int set, int index, int opWord, int pos, int n,
                  RlxOperandStack *st, int *top, int mode) {
  a.m = m;
  a.set = set;
  a.index = index;
  a.mode = mode;
  a.st = st;
  a.top = top;
  a.n = n;
  a.opWord = opWord;
  // The n operands are the top entries of the stack: with *top = 4 and n = 3 they are entries 2, 3
  // and 4, and the application starts where entry 2 does.
  a.first = st->start[*top - n + 1];
  a.end = pos + 1;
  NlpVarData *v = m->pInstructList->pVars;
  a.cols0 = v->nCount;
  a.added0 = v->nAdded;
  a.funcs0 = rlx_block(m, set)->nFuncs;
  a.ints0 = v->nIntCount;
}

CodeBlock *rlx_app_block(const RlxApp &a) { return rlx_block(a.m, a.set); }

void rlx_app_span(const RlxApp &a, int k, int *begin, int *end) {
  // An operand ends where the next begins, and the last one at the operator word. The index rests
  // on *a.top, so this works only until a finishing call lowers it.
  const int f = *a.top - a.n + 1;
  *begin = a.st->start[f + k];
  *end = k < a.n - 1 ? a.st->start[f + k + 1] : a.opWord;
}

int rlx_app_fold(RlxApp &a, int k, RlxOperand &o, int *varCount) {
  rlx_app_span(a, k, &o.begin, &o.end);
  int isConst = 0;
  const int rc = rlx2_fold_subexpr(0, a.m, a.set, a.index, o.begin, o.end, &o.col, &o.value,
                                   &o.lo, &o.hi, &isConst, varCount);
  if (rc) return rc;
  o.isConst = isConst != 0;
  o.numIdx = kRlxNoNumber;
  if (o.isConst) {
    // A column of -1 makes RlxRow::operand take a number branch; numIdx lets it push the existing
    // table entry again.
    o.col = -1;
    const int *code = rlx_app_block(a)->paiCode;
    if (o.end - o.begin >= 2 && code[o.begin] == EP_PUSH_NUM) o.numIdx = code[o.begin + 1];
  }
  return 0;
}

int rlx_app_search(RlxApp &a) {
  InstructionList *il = a.m->pInstructList;
  int w = -1, ft = 0;
  double lo = 0.0, hi = 0.0;
  const int rc = rlx2_find_aux_row(a.m, rlx_app_block(a), il->pRows, il->pVars, a.first, a.end,
                                   -1, &w, &lo, &hi, &ft);
  if (rc) return rc;
  a.found = w >= 0;
  a.fromTail = a.found && ft != 0;
  if (a.found) {
    a.w = w;
    a.wl = lo;
    a.wu = hi;
  }
  return 0;
}

int rlx_number(KXmodel m, double v, int *index) {
  return lin_add_number(m->pInstructList->pNumbers, v, index);
}

int rlx_new_col(KXmodel m, double lo, double hi, char type, double start, int *c) {
  NlpVarData *v = m->pInstructList->pVars;
  const int rc = lin_add_variable(v, lo, hi, type, c);
  if (rc) return rc;
  // A start that is not finite or lies outside the bounds becomes the midpoint: bounds [0, 4] with
  // start 9 give 2.
  v->padStart[*c] = std::isfinite(start) && start >= lo && start <= hi ? start : 0.5 * (lo + hi);
  return 0;
}

int rlx_app_make(RlxApp &a, char type, int evalFails, bool binary01) {
  double v = 0.0, lo = -1e30, hi = 1e30;
  int rc = rlx_eval_span(a.m, a.set, a.first, a.end, &v, &lo, &hi);
  if (rc) {
    if (evalFails == 0) return rc;
    lo = -1e30, hi = 1e30, v = 0.0;
  }
  const double flt = rlx_tols(a.m).flt;
  // Results fixed at 0, 1 or -1 use reserved indices and add nothing to the number table.
  if (lo == hi && (lo == 0.0 || lo == 1.0 || lo == -1.0)) {
    a.isNumber = true;
    a.number = lo == 0.0 ? -8 : lo == 1.0 ? -6 : -7;
    return 0;
  }
  if (gop_reldiff(2, hi, lo, flt) < 10 * flt) {
    a.isNumber = true;
    return rlx_number(a.m, 0.5 * (lo + hi), &a.number);
  }
  lin_clamp_infinity(&lo);
  lin_clamp_infinity(&hi);
  // Set after the constant tests, so that a result known to be fixed still becomes a number.
  if (binary01) lo = 0.0, hi = 1.0;
  a.wl = lo;
  a.wu = hi;
  a.wv = v;
  return rlx_new_col(a.m, lo, hi, type, v, &a.w);
}

int rlx_app_define(RlxApp &a) {
  CodeBlock *rows = a.m->pInstructList->pRows;
  // Copies the whole application, operator included, so it has to run before rlx_app_finish
  // overwrites it; the closing push of w and EP_MINUS form the layout that rlx2_match_subexpr_rows
  // recognises.
  int rc = lin_copy_instructions(rlx_app_block(a), rows, a.first, a.end);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, a.w);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  return rc ? rc : lin_add_function(rows, 'E');
}

namespace {
void put_word(CodeBlock *b, int p, int word) {
  if (b->paiCode[p] == EP_NO_OP && b->nBlanked > 0) --b->nBlanked;
  b->paiCode[p] = word;
}
}  // namespace

void rlx_app_finish(RlxApp &a) {
  CodeBlock *b = rlx_app_block(a);
  *a.top -= a.n - 1;
  if (a.fromTail) {
    rlx_blank(b, a.first, b->paiEnd[a.index]);
    a.st->nvars[*a.top] = 0;
    return;
  }
  // The code keeps its length: two pushes and EP_MINUS, five words, become one push and three
  // blanked words.
  put_word(b, a.first, a.isNumber ? EP_PUSH_NUM : EP_PUSH_VAR);
  put_word(b, a.first + 1, a.isNumber ? a.number : a.w);
  rlx_blank(b, a.first + 2, a.end);
  a.st->nvars[*a.top] = a.isNumber ? 0 : 1;
}

void rlx_app_number(RlxApp &a, int index) {
  a.isNumber = true;
  a.number = index;
  // Left set, this flag would make rlx_app_finish blank the code instead of writing the number.
  a.fromTail = false;
  rlx_app_finish(a);
}

int rlx_app_value(RlxApp &a, double value) {
  int k = 0;
  const int rc = rlx_number(a.m, value, &k);
  if (rc) return rlx_app_fail(a, rc, a.n);
  rlx_app_number(a, k);
  return 0;
}

void rlx_app_column(RlxApp &a, int c) {
  a.isNumber = false;
  a.w = c;
  a.fromTail = false;
  rlx_app_finish(a);
}

void rlx_app_keep(RlxApp &a, int varRefs) {
  *a.top -= a.n - 1;
  a.st->nvars[*a.top] = varRefs;
}

// Takes back added columns, and functions added to the block being relaxed, by resetting the
// counts, and leaves the stack with one merged entry, as after success.
int rlx_app_fail(RlxApp &a, int rc, int varRefs) {
  NlpVarData *v = a.m->pInstructList->pVars;
  v->nCount = a.cols0;
  v->nAdded = a.added0;
  if (a.ints0 < v->nIntCount) v->nIntCount = a.ints0;
  rlx_app_block(a)->nFuncs = a.funcs0;
  rlx_app_keep(a, varRefs);
  return rc;
}

int rlx_relax_last_row(KXmodel m, RlxOperandStack *st, int top, int level) {
  const CodeBlock *rows = m->pInstructList->pRows;
  return rlx_relax_instruction(m, 1, rows->nFuncs - 1, 0, 0, st, top, level);
}

int rlx_app_relax_last_row(RlxApp &a, int level) {
  return rlx_relax_last_row(a.m, a.st, *a.top, level);
}

bool rlx_is_int_col(KXmodel m, int c) {
  const NlpVarData *v = m->pInstructList->pVars;
  // An index of -1, as a constant operand has, gives false without reading the type.
  return c >= 0 && c < v->nCount && lin_is_integer_type(v->pachType[c]);
}

bool rlx_is_binary_col(KXmodel m, int c) {
  const NlpVarData *v = m->pInstructList->pVars;
  return c >= 0 && c < v->nCount && lin_is_integer_type(v->pachType[c]) &&
         v->padLower[c] == 0.0 && v->padUpper[c] == 1.0;
}

int rlx_eval_rows(KXmodel m, int from, int to, double *value, double *lo, double *hi) {
  return rlx_eval_span(m, 1, from, to, value, lo, hi);
}

RlxRow::RlxRow(KXmodel m) : m_(m) {}

RlxRow &RlxRow::var(int c) {
  // After an error the remaining calls do nothing and close returns that first error, so a chain
  // of calls needs one check at its end.
  if (!rc) rc = lin_emit(m_->pInstructList->pRows, EP_PUSH_VAR, c);
  return *this;
}

RlxRow &RlxRow::num(double v) {
  if (!rc) rc = lin_emit_push_number(m_->pInstructList->pRows, m_->pInstructList->pNumbers, v);
  return *this;
}

RlxRow &RlxRow::idx(int index) {
  if (!rc) rc = lin_emit(m_->pInstructList->pRows, EP_PUSH_NUM, index);
  return *this;
}

RlxRow &RlxRow::op(int code) {
  if (!rc) rc = lin_emit(m_->pInstructList->pRows, code, 0);
  return *this;
}

RlxRow &RlxRow::operand(const RlxOperand &o) {
  if (o.col >= 0) return var(o.col);
  if (o.numIdx != kRlxNoNumber) return idx(o.numIdx);
  return num(o.value);
}

int RlxRow::close(char type) {
  if (!rc) rc = lin_add_function(m_->pInstructList->pRows, type);
  return rc;
}

// Returns true when the application is settled, with *rc as the result, and false when the caller
// has to go on with x and y.
bool rlx_app_begin_two(RlxApp &a, KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                       int mode, RlxOperand &x, RlxOperand &y, int *count, int *rc) {
  *rc = 0;
  *count = 2;
  // Mode 0 only merges the two stack entries; a, x and y stay unset.
  if (mode == 0) {
    --*top;
    st->nvars[*top] = 2;
    return true;
  }
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  *rc = rlx_app_fold(a, 0, x, count);
  if (!*rc) *rc = rlx_app_fold(a, 1, y, count);
  if (*rc) {
    *rc = rlx_app_fail(a, *rc, *count);
    return true;
  }
  // Two constants leave the code as it is, and the merged entry counts no variables.
  if (x.isConst && y.isConst) {
    rlx_app_keep(a, 0);
    return true;
  }
  return false;
}
