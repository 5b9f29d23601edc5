// Factorable decomposition of instruction lists: every function is walked once with a
// degree per operand (0 constant, 1 linear, 2 quadratic); sums and linear operations
// keep the largest degree, products are kept while their degree stays at most 2, and
// every other nonlinear operator gets single variables or numbers as operands and is
// itself replaced by a variable.  A replaced span becomes an auxiliary variable w defined
// by the row span - w = 0 (reused when an equal definition row exists).
#include <algorithm>
#include <cmath>
#include <new>

#include "env/options/gop_options.h"
#include "global/relax/relax.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_helpers.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/quadmode.h"
#include "runtime/mem.h"

namespace {

// A range whose relative width is at most this counts as a single value whatever the options say.
constexpr double kMachineWidth = 2.220446049250313e-15;

CodeBlock *block_of(KXmodel m, int set) {
  return set == 0 ? m->pInstructList->pObjectives : m->pInstructList->pRows;
}

// The class array is optional, so without it the class is dropped. The walk stores 2 for a
// quadratic function and 0 for a lower degree; rows defined by lin_atomize_result get 1.
void set_class(CodeBlock *b, int f, int cls) {
  if (b->panNonlinear && f >= 0 && f < b->nCap) b->panNonlinear[f] = cls;
}

// Operands of the operator at pos for the generic operator rule; -1 for none.
int operand_count(const int *code, int pos) {
  switch (code[pos]) {
    case EP_NOT: case EP_ABS: case EP_SQRT: case EP_LOG: case EP_LN: case EP_SIN: case EP_COS:
    case EP_TAN: case EP_ATAN: case EP_ASIN: case EP_ACOS: case EP_EXP: case EP_PSN: case EP_PSL:
    case EP_LGM: case EP_SIGN: case EP_FLOOR: case EP_RAND: case EP_NORMDENS: case EP_SINH:
    case EP_COSH: case EP_TANH: case EP_ASINH: case EP_ACOSH: case EP_ATANH: case EP_LOGX:
    case EP_LNX: case EP_NORMSINV: case EP_INT: case EP_LNPSNX: case EP_LNCPSN: case EP_ERF:
      return 1;
    case EP_EQUAL: case EP_NOT_EQUAL: case EP_LTOREQ: case EP_GTOREQ: case EP_LTHAN:
    case EP_GTHAN: case EP_AND: case EP_OR: case EP_ATAN2: case EP_MOD: case EP_FPA: case EP_FPL:
    case EP_PEL: case EP_PEB: case EP_PPS: case EP_PPL: case EP_PTD: case EP_PCX: case EP_WRAP:
    case EP_EXPOINV: case EP_LOGB: case EP_TRUNC: case EP_XEXPNAX: case EP_ROUND:
    case EP_ROUNDUP: case EP_ROUNDDOWN:
      return 2;
    case EP_IF: case EP_PBN: case EP_PFS: case EP_PFD: case EP_NORMINV: case EP_UNIFINV:
    case EP_NORMPDF: case EP_NORMCDF:
      return 3;
    case EP_PHG: case EP_TRIAINV:
      return 4;
    // These operators carry their operand count in the word after the opcode.
    case EP_USER: case EP_MIN: case EP_MAX: case EP_NPV: case EP_VAND: case EP_VOR:
    case EP_MULTINV:
      return code[pos + 1];
    case EP_VLOOKUP:
      // A count word of 3 means 7 operands.
      return 2 * code[pos + 1] + 1;
    default:
      return -1;
  }
}

// The generic operator rule: operands first to last, then the whole operation.
int operator_rule(KXmodel m, CodeBlock *b, int set, int pos, int last, int count,
                  ExprStack *st) {
  // The operands fill the top of the stack, so with top = 4 and count = 3 the first one is entry
  // 2.
  const int j = st->top - count + 1;
  if (count < 1 || j < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  for (int k = 0; k < count; ++k) {
    const int s = st->start[j + k];
    // An operand ends where the next one starts, and the last ends at the operator. This holds
    // while operands are being replaced because replacements keep the length of the span, so the
    // recorded starts stay valid.
    const int e = k + 1 < count ? st->start[j + k + 1] : pos;
    int deg = st->tag[j + k], isConst = 0, idx = 0;
    if (int rc = lin_atomize_span(m, b, set, &deg, s, e, &isConst, &idx)) return rc;
    st->tag[j + k] = deg;
  }
  // The stack is cut back to the first operand, whose start now covers the whole operation and
  // whose tag receives the degree of the result.
  st->top = j;
  return lin_atomize_result(m, b, set, last, st, j);
}

int product_rule(KXmodel m, CodeBlock *b, int set, int pos, ExprStack *st) {
  if (st->top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  const int L = st->top - 1, R = st->top;
  const int s = st->tag[L] + st->tag[R];
  int isConst = 0, idx = 0, rc = 0;
  // Degrees add under multiplication. x·y gives 1 + 1 = 2 and stays; x·(y·z) gives 3, so y·z is
  // replaced by a variable and the product is quadratic again.
  if (s <= 2) {
    st->tag[L] = s;
  } else if (st->tag[L] == 1) {
    int deg = st->tag[R];
    if ((rc = lin_atomize_span(m, b, set, &deg, st->start[R], pos, &isConst, &idx))) return rc;
    // The right factor is now a number or a single variable, which leaves a linear or a quadratic
    // product.
    st->tag[L] = isConst ? 1 : 2;
  } else {
    int deg = st->tag[L];
    if ((rc = lin_atomize_span(m, b, set, &deg, st->start[L], st->start[R], &isConst, &idx)))
      return rc;
    // A left factor that turns out constant only scales the right one, whose degree then stands,
    // and the right factor needs no replacement.
    if (isConst) {
      st->tag[L] = st->tag[R];
    } else if (st->tag[R] == 1) {
      st->tag[L] = 2;
    } else {
      // Both factors were quadratic: the left is already a variable, so the right one must become
      // a variable or a number too.
      deg = st->tag[R];
      if ((rc = lin_atomize_span(m, b, set, &deg, st->start[R], pos, &isConst, &idx))) return rc;
      st->tag[L] = isConst ? 1 : 2;
    }
  }
  st->top = L;
  return 0;
}

int square_rule(KXmodel m, CodeBlock *b, int set, int pos, ExprStack *st) {
  if (st->top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  const int T = st->top, s = st->start[T];
  // The square of a linear operand is quadratic as it stands, so its code is left alone.
  if (st->tag[T] == 1) {
    st->tag[T] = 2;
    return 0;
  }
  double v = 0.0, lo = 0.0, hi = 0.0;
  if (int rc = rlx_eval_span(m, set, s, pos, &v, &lo, &hi)) return rc;
  InstructionList *il = m->pInstructList;
  if (lin_range_fixed(m, lo, hi)) {
    if (v < lo || v > hi) v = 0.5 * (lo + hi);
    if (pos - s < 2) return KXERR_INTERNAL_ERROR;
    int k = b->paiCode[s + 1];
    if (!lin_single_push(b, s, pos, EP_PUSH_NUM)) {
      if (lin_add_number(il->pNumbers, v, &k)) return KXERR_NOT_ENOUGH_MEMORY;
    }
    // The square is folded into one number, and the replacement runs through pos so that the
    // operator goes with its operand: 3 squared becomes a single push of 9.
    const double c = lin_constant_value(il->pNumbers, il->padConstants, k);
    int kk = -1;
    if (lin_add_number(il->pNumbers, c * c, &kk)) return KXERR_NOT_ENOUGH_MEMORY;
    lin_replace_span(b, s, pos + 1, EP_PUSH_NUM, kk);
    st->tag[T] = 0;
    return 0;
  }
  if (!(lin_single_push(b, s, pos, EP_PUSH_VAR) && lo < hi)) {
    int w = -1;
    double wl = 0, wu = 0;
    if (int rc = rlx2_find_aux_row(m, b, il->pRows, il->pVars, s, pos, -1, &w, &wl, &wu, nullptr))
      return rc;
    if (w < 0) {
      if (int rc = lin_define_span(m, b, s, pos, lo, hi, v, st->tag[T] == 2 ? 2 : 0, &w)) return rc;
    }
    lin_replace_span(b, s, pos, EP_PUSH_VAR, w);
  }
  // The square follows the variable's push directly.
  b->paiCode[s + 2] = EP_SQR;
  // The old operator word is blanked with the rest of the operand. For s = 10 and pos = 16 the
  // push takes 10 and 11, the square 12, and 13 to 16 are blanked; with pos = 12 the range is
  // empty.
  lin_blank_code_range(b, s + 3, pos + 1);
  st->tag[T] = 2;
  return 0;
}

}  // namespace

// The relative width of the range is tested, not the absolute one. The looser float tolerance
// applies only when the model has options and nSuboutMode is nonzero.
bool lin_range_fixed(KXmodel m, double lo, double hi) {
  const GopOptions *g = m->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10;
  const double d = gop_reldiff(2, hi, lo, flt);
  return d <= kMachineWidth || (g && g->nSuboutMode != 0 && d < flt);
}

// EP_NO_OP words after the push are accepted, so a longer span that was reduced to one push
// earlier is still recognised.
bool lin_single_push(const CodeBlock *b, int begin, int end, int code) {
  if (end - begin < 2 || b->paiCode[begin] != code) return false;
  for (int p = begin + 2; p < end; ++p)
    if (b->paiCode[p] != EP_NO_OP) return false;
  return true;
}

// The span must hold at least two words. Its length does not change, which keeps the function's
// bounds and the positions on the expression stack valid while the walk goes on.
int lin_replace_span(CodeBlock *b, int begin, int end, int code, int operand) {
  b->paiCode[begin] = code;
  b->paiCode[begin + 1] = operand;
  lin_blank_code_range(b, begin + 2, end);
  return 0;
}

// The span is copied into the new row, so this has to run before the caller overwrites the span.
// The block b may itself be the row block. A failure partway leaves the variable in place;
// lin_factor_function resets the variable counts.
int lin_define_span(KXmodel m, const CodeBlock *b, int begin, int end, double lo, double hi,
                    double start, int cls, int *w) {
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  CodeBlock *rows = il->pRows;
  if (lin_add_variable(vars, lo, hi, 'C', w)) return KXERR_NOT_ENOUGH_MEMORY;
  vars->padStart[*w] = start;
  int rc = lin_copy_instructions(b, rows, begin, end);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, *w);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'E');
  if (rc) return rc;
  set_class(rows, rows->nFuncs - 1, cls);
  return 0;
}

// The span ends as a number with degree 0 or as a single variable with degree 1, and index names
// that number or variable. The incoming degree matters only for the class of a new definition row.
int lin_atomize_span(KXmodel m, CodeBlock *b, int set, int *degree, int begin, int end,
                     int *isConst, int *index) {
  InstructionList *il = m->pInstructList;
  double v = 0.0, lo = 0.0, hi = 0.0;
  *isConst = 0;
  if (int rc = rlx_eval_span(m, set, begin, end, &v, &lo, &hi)) return rc;
  if (lin_range_fixed(m, lo, hi)) {
    *isConst = 1;
    // The point value can lie outside the range computed for the span; the middle of the range is
    // then the constant.
    if (v < lo || v > hi) v = 0.5 * (lo + hi);
    if (end - begin < 2) return KXERR_INTERNAL_ERROR;
    if (lin_single_push(b, begin, end, EP_PUSH_NUM)) {
      *index = b->paiCode[begin + 1];
    } else {
      if (lin_add_number(il->pNumbers, v, index)) return KXERR_NOT_ENOUGH_MEMORY;
      lin_replace_span(b, begin, end, EP_PUSH_NUM, *index);
    }
    *degree = 0;
    return 0;
  }
  if (lin_single_push(b, begin, end, EP_PUSH_VAR) && lo < hi) {
    *index = b->paiCode[begin + 1];
    *degree = 1;
    return 0;
  }
  int w = -1;
  double wl = 0, wu = 0;
  // A row that already defines the same expression supplies its variable; w stays negative when
  // there is none.
  if (int rc = rlx2_find_aux_row(m, b, il->pRows, il->pVars, begin, end, -1, &w, &wl, &wu, nullptr))
    return rc;
  if (w < 0) {
    if (int rc = lin_define_span(m, b, begin, end, lo, hi, v, *degree == 2 ? 2 : 0, &w)) return rc;
    int col = -1;
    char type = 'C';
    // The new row is the last one, hence nFuncs - 1. The reported type is taken over only if it
    // concerns w and w is still continuous.
    if (lin_eval_subexpression(m, il->pRows->nFuncs - 1, &col, &type) && col == w &&
        il->pVars->pachType[w] == 'C') {
      il->pVars->pachType[w] = type;
      ++il->pVars->nIntCount;
    }
  }
  lin_replace_span(b, begin, end, EP_PUSH_VAR, w);
  *degree = 1;
  *index = w;
  return 0;
}

// Unlike lin_atomize_span, this replaces the operator along with its operands, and a failed
// evaluation does not stop it: the result then gets the range -1e30 to 1e30.
int lin_atomize_result(KXmodel m, CodeBlock *b, int set, int last, ExprStack *st, int entry) {
  InstructionList *il = m->pInstructList;
  const int s = st->start[entry], e = last + 1;
  int w = -1;
  double wl = 0, wu = 0;
  if (int rc = rlx2_find_aux_row(m, b, il->pRows, il->pVars, s, e, -1, &w, &wl, &wu, nullptr))
    return rc;
  if (w >= 0) {
    lin_replace_span(b, s, e, EP_PUSH_VAR, w);
    st->tag[entry] = 1;
    return 0;
  }
  double v = 0.0, lo = -1e30, hi = 1e30;
  if (rlx_eval_span(m, set, s, e, &v, &lo, &hi) != 0) {
    lo = -1e30, hi = 1e30;
    v = 0.0;  // no usable point value: the variable starts at 0
  }
  // Results of exactly 0, 1 and -1 use the reserved number indices -8, -6 and -7, so nothing is
  // added to the number table.
  if ((lo == 0.0 && hi == 0.0) || (lo == 1.0 && hi == 1.0) || (lo == -1.0 && hi == -1.0)) {
    lin_replace_span(b, s, e, EP_PUSH_NUM, lo == 0.0 ? -8 : (lo == 1.0 ? -6 : -7));
    st->tag[entry] = 0;
    return 0;
  }
  const GopOptions *g = m->pGopOptions;
  const double flt = g ? g->dFltTol : 1e-10;
  if (gop_reldiff(2, hi, lo, flt) >= 10.0 * flt) {
    // An unusable start value becomes the point of the range nearest 0: 2 for [2, 5], 0 for [-3,
    // 4] and -2 for [-5, -2].
    if (!std::isfinite(v) || v < lo || v > hi) v = std::max(lo, std::min(hi, 0.0));
    if (int rc = lin_define_span(m, b, s, e, lo, hi, v, 1, &w)) return rc;
    lin_replace_span(b, s, e, EP_PUSH_VAR, w);
    st->tag[entry] = 1;
  } else {
    int k = -1;
    // The range is too narrow to be worth a variable, so its middle stands for the result.
    if (lin_add_number(il->pNumbers, 0.5 * (lo + hi), &k)) return KXERR_NOT_ENOUGH_MEMORY;
    lin_replace_span(b, s, e, EP_PUSH_NUM, k);
    st->tag[entry] = 0;
  }
  return 0;
}

// The stack holds the start and degree of each operand still open. Spans are rewritten in place,
// so begin and end, read once, remain right although definition rows are appended during the walk.
int lin_factor_function(KXmodel m, int set, int index, ExprStack *st) {
  if (set != 0 && set != 1) return KXERR_INTERNAL_ERROR;
  InstructionList *il = m->pInstructList;
  CodeBlock *b = block_of(m, set);
  const int begin = b->paiBegin[index], end = b->paiEnd[index];
  st->top = -1;
  if (begin >= end) {
    set_class(b, index, 0);
    return 0;
  }
  for (int pos = begin; pos < end;) {
    const int c = b->paiCode[pos];
    int next = pos + 1, rc = 0;
    const int varsBefore = il->pVars->nCount, addedBefore = il->pVars->nAdded;
    const int funcsBefore = b->nFuncs;
    switch (c) {
      case EP_NO_OP: break;
      case EP_PI: case EP_FALSE: case EP_TRUE: st->push(pos, 0); break;
      case EP_PUSH_NUM: case EP_PUSH_STR: case EP_PUSH_SVAR:
        st->push(pos, 0);
        next = pos + 2;
        break;
      case EP_PUSH_VAR:
        st->push(pos, 1);
        next = pos + 2;
        break;
      case EP_PLUS: case EP_MINUS:
        if (st->top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        // A sum is as nonlinear as its worst term: x·y + z has degree 2. The left entry survives
        // because its start covers both operands.
        st->tag[st->top - 1] = std::max(st->tag[st->top - 1], st->tag[st->top]);
        --st->top;
        break;
      case EP_PERCENT: case EP_POSATE: case EP_NEGATE: case EP_RADIANS: case EP_DEGREES:
        if (st->top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        break;
      case EP_SUM: case EP_AVG: {
        const int n = b->paiCode[pos + 1];
        const int j = st->top - n + 1;
        if (n < 1 || j < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        for (int k = j + 1; k <= st->top; ++k) st->tag[j] = std::max(st->tag[j], st->tag[k]);
        st->top = j;
        next = pos + 2;
        break;
      }
      // This word pair leaves the stack untouched; compact_block removes it later.
      case EP_USRCOD: next = pos + 2; break;
      case EP_MULTIPLY: rc = product_rule(m, b, set, pos, st); break;
      case EP_SQR: rc = square_rule(m, b, set, pos, st); break;
      case EP_DIVIDE:
        if (st->top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        rc = lin_factor_divide(m, b, set, pos, st, st->top - 1);
        // The rule works on the left operand's entry, so only the right one is popped, and only on
        // success.
        if (!rc) --st->top;
        break;
      case EP_POWER:
        if (st->top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        rc = lin_factor_power(m, b, set, pos, st, st->top - 1);
        if (!rc) --st->top;
        break;
      case EP_VMULT: {
        const int n = b->paiCode[pos + 1];
        if (n < 1 || st->top - n + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        rc = lin_factor_vmult(m, b, set, n, pos, st, st->top - n + 1);
        if (!rc) st->top -= n - 1;
        next = pos + 2;
        break;
      }
      case EP_SUMPROD: {
        const int a = b->paiCode[pos + 1], bb = b->paiCode[pos + 2];
        // The two words give the shape of the operands: 2 and 3 mean 6 entries, of which 5 are
        // popped.
        const int n = a * bb;
        if (n < 1 || st->top - n + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        rc = lin_factor_sumprod(m, b, set, a, pos, st, st->top - n + 1);
        if (!rc) st->top -= n - 1;
        next = pos + 3;
        break;
      }
      case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VPUSH_STR: return KXERR_INTERNAL_ERROR;
      default: {
        const int n = operand_count(b->paiCode, pos);
        if (n < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        const bool counted = lin_has_one_operand_word(c) || lin_has_two_operand_words(c);
        // Count words belong to the operation, so last must reach them: they are copied into the
        // definition row and replaced with the rest, and the walk continues behind them.
        const int last = c == EP_VLOOKUP ? pos + 2 : (counted ? pos + 1 : pos);
        if (n < 1 || st->top - n + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        rc = operator_rule(m, b, set, pos, last, n, st);
        next = last + 1;
        break;
      }
    }
    if (rc) {
      // The variables and functions of this operator are dropped.
      il->pVars->nCount = varsBefore;
      il->pVars->nAdded = addedBefore;
      b->nFuncs = funcsBefore;
      return rc;
    }
    pos = next;
  }
  // A well-formed function leaves exactly one entry, and its degree decides the class.
  if (st->top != 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  set_class(b, index, st->tag[0] == 2 ? 2 : 0);
  return 0;
}

namespace {

// Copies the code of every function down without EP_NO_OP and EP_USRCOD words.
int compact_block(CodeBlock *b) {
  int at = 0;
  for (int i = 0; i < b->nFuncs; ++i) {
    // Both bounds are read before paiBegin[i] is overwritten with the new position.
    const int s = b->paiBegin[i], e = b->paiEnd[i];
    b->paiBegin[i] = at;
    for (int p = s; p < e;) {
      const int c = b->paiCode[p];
      // The length is held between 1 and the words left, so the loop always advances and never
      // reads past the function's end.
      const int len = std::max(1, std::min(lin_instruction_length(b->paiCode, p), e - p));
      if (c != EP_NO_OP && c != EP_USRCOD)
        for (int k = 0; k < len; ++k) b->paiCode[at++] = b->paiCode[p + k];
      p += len;
    }
    b->paiEnd[i] = at;
    b->panLength[i] = at - b->paiBegin[i];
  }
  // The entry after the last function marks where the next one will start.
  b->paiBegin[b->nFuncs] = at;
  b->nCodeUsed = at;
  b->nBlanked = 0;
  return 0;
}

int size_list(int **list, int *cap, int *count, int n) {
  mem_free(list);
  // The extra element keeps the allocation nonempty for a block without functions.
  if (mem_calloc_ints(list, static_cast<mem_count_t>(n) + 1, MEM_HERE)) {
    *cap = *count = 0;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  *cap = n + 1;
  *count = 0;
  return 0;
}

}  // namespace

int lin_factor_functions(KXmodel m) {
  InstructionList *il = m->pInstructList;
  if (!il || !m->nInstructLoaded || !il->pObjectives || !il->pRows || !il->pVars)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  if (!lin_block_code_usable(obj) || !lin_block_code_usable(rows))
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  if (size_list(&m->paiLnzObjList, &m->nLnzObjCap, &m->nLnzObjCount, obj->nFuncs) ||
      size_list(&m->paiLnzRowList, &m->nLnzRowCap, &m->nLnzRowCount, rows->nFuncs))
    return KXERR_NOT_ENOUGH_MEMORY;
  // One stack serves all functions, since lin_factor_function empties it at the start of each.
  ExprStack st;
  // Rows appended while the functions are walked are definition rows: not walked.
  const int n = rows->nFuncs;
  for (int i = 0; i < obj->nFuncs; ++i) {
    const int before = rows->nFuncs;
    if (int rc = lin_factor_function(m, 0, i, &st)) return rc;
    // The mark records that the walk added a definition row; a function that only reused existing
    // rows stays unmarked.
    if (rows->nFuncs > before) m->paiLnzObjList[i] = 1;
  }
  for (int i = 0; i < n; ++i) {
    const int before = rows->nFuncs;
    if (int rc = lin_factor_function(m, 1, i, &st)) return rc;
    if (rows->nFuncs > before) m->paiLnzRowList[i] = 1;
  }
  // Compaction moves code, so it waits until both walks are done. It also covers the definition
  // rows, whose copied spans may contain blanks.
  compact_block(obj);
  compact_block(rows);
  return 0;
}
