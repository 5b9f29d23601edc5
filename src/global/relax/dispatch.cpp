// The per-instruction dispatcher of the relaxation passes: walks a function's postfix
// code with an operand stack and hands each operator application whose operands depend
// on columns to the relaxation routine of that operator.
#include <cstdio>
#include <cstdlib>

#include "global/relax/relax.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Tells which operand counts must be nonzero before a routine is called. The count on top belongs
// to the last operand, so kDivisor looks at the divisor alone: x / 4 is only merged, while 4 / x
// goes to the routine.
enum Guard { kUnary, kEither, kBoth, kSum, kDivisor };

// One operator's dispatch rule: operands is how many stack entries it consumes, and noted says
// whether a successful call at mode 2 or above is recorded in the model's relaxed-operator list.
struct Entry {
  int code;
  RlxRoutine routine;
  Guard guard;
  int operands;
  bool noted;
};

// Several codes may share one routine, which can tell them apart by the operator word at pos. A
// two-operand code whose guard fails is merged, and a one-operand code whose guard fails leaves
// its entry untouched.
const Entry kTable[] = {
    {EP_PLUS, rlx_plus_minus, kSum, 2, false},
    {EP_MINUS, rlx_plus_minus, kSum, 2, false},
    {EP_MULTIPLY, rlx2_multiply, kBoth, 2, false},
    {EP_DIVIDE, rlx2_divide, kDivisor, 2, true},
    {EP_POWER, rlx2_power, kEither, 2, true},
    {EP_EQUAL, rlx2_eq_ne, kEither, 2, true},
    {EP_NOT_EQUAL, rlx2_eq_ne, kEither, 2, true},
    {EP_LTOREQ, rlx2_compare, kEither, 2, true},
    {EP_GTOREQ, rlx2_compare, kEither, 2, true},
    {EP_LTHAN, rlx2_compare, kEither, 2, true},
    {EP_GTHAN, rlx2_compare, kEither, 2, true},
    {EP_MOD, rlx2_mod, kEither, 2, true},
    {EP_FPA, rlx2_fpa, kEither, 2, true},
    {EP_FPL, rlx2_fpl, kEither, 2, true},
    {EP_PEL, rlx2_pel, kEither, 2, true},
    {EP_PEB, rlx2_peb, kEither, 2, true},
    {EP_PPS, rlx2_pps, kEither, 2, true},
    {EP_WRAP, rlx2_wrap, kEither, 2, true},
    {EP_XEXPNAX, rlx2_xexpnax, kEither, 2, true},
    {EP_ATAN2, rlx_atan2, kEither, 2, true},
    {EP_LOGB, rlx_logb, kEither, 2, true},
    {EP_TRUNC, rlx_trunc, kEither, 2, true},
    {EP_ABS, rlx_abs, kUnary, 1, true},
    {EP_SQR, rlx_sqr, kUnary, 1, true},
    {EP_EXP, rlx_exp, kUnary, 1, true},
    {EP_ERF, rlx_erf, kUnary, 1, true},
    {EP_LOG, rlx_log, kUnary, 1, true},
    {EP_LN, rlx_log, kUnary, 1, true},
    {EP_LGM, rlx_lgm, kUnary, 1, true},
    {EP_LOGX, rlx_lgm, kUnary, 1, true},
    {EP_LNX, rlx_lgm, kUnary, 1, true},
    {EP_SQRT, rlx_sqrt, kUnary, 1, true},
    {EP_SIN, rlx_sin, kUnary, 1, true},
    {EP_COS, rlx_cos, kUnary, 1, true},
    {EP_TAN, rlx_tan, kUnary, 1, true},
    {EP_ASIN, rlx_asin, kUnary, 1, true},
    {EP_ACOS, rlx_acos, kUnary, 1, true},
    {EP_ATAN, rlx_atan, kUnary, 1, true},
    {EP_SINH, rlx_sinh, kUnary, 1, true},
    {EP_COSH, rlx_cosh, kUnary, 1, true},
    {EP_TANH, rlx_tanh, kUnary, 1, true},
    {EP_ASINH, rlx_asinh, kUnary, 1, true},
    {EP_ACOSH, rlx_acosh, kUnary, 1, true},
    {EP_ATANH, rlx_atanh, kUnary, 1, true},
    {EP_NOT, rlx2_not, kUnary, 1, true},
    {EP_PSN, rlx2_psn, kUnary, 1, true},
    {EP_PSL, rlx2_psl, kUnary, 1, true},
    {EP_SIGN, rlx2_sign, kUnary, 1, true},
    {EP_FLOOR, rlx2_floor, kUnary, 1, true},
    {EP_NORMDENS, rlx2_normdens, kUnary, 1, true},
    {EP_NORMSINV, rlx2_normsinv, kUnary, 1, true},
    {EP_INT, rlx2_int, kUnary, 1, true},
    {EP_LNPSNX, rlx2_lnpsnx, kUnary, 1, true},
    {EP_LNCPSN, rlx2_lnpsnx, kUnary, 1, true},
};

const Entry *find_entry(int code) {
  for (const Entry &e : kTable)
    if (e.code == code) return &e;
  return nullptr;
}

// Makes room for at least one more entry above top. With capacity 8, top 5 passes (8 > 7) and top
// 6 doubles it to 16. Doubling cannot leave 0, so the stack must start with a positive capacity.
int grow(RlxOperandStack *st, int top) {
  if (st->capacity > top + 2) return 0;
  const int cap = 2 * st->capacity;
  if (mem_realloc_ints(&st->start, cap, MEM_HERE) != 0 ||
      mem_realloc_ints(&st->nvars, cap, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  // Raised only after both arrays have grown; if the second reallocation fails, capacity still
  // describes the shorter array.
  st->capacity = cap;
  return 0;
}

// The stack does not store its own top: the caller holds it as an index, and -1 means empty. Room
// is made before the index moves, so a failed push leaves *top as it was.
int push(RlxOperandStack *st, int *top, int start, int nvars) {
  if (grow(st, *top)) return KXERR_NOT_ENOUGH_MEMORY;
  ++*top;
  st->start[*top] = start;
  st->nvars[*top] = nvars;
  return 0;
}

// k entries become the first of them with the sum of their counts.
int merge(RlxOperandStack *st, int *top, int k, int pos) {
  // An operator with no operands still yields one result, entered as a constant that starts at the
  // operator word.
  if (k <= 0) return push(st, top, pos, 0);
  if (*top - k + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  int sum = 0;
  for (int i = *top - k + 1; i <= *top; ++i) sum += st->nvars[i];
  *top -= k - 1;
  // start is left alone: operand spans lie side by side in postfix code, so the first operand's
  // start is also the start of the combined span. Counts 1, 0, 2 with k = 3 become one entry with
  // count 3.
  st->nvars[*top] = sum;
  return 0;
}

// These leave the stack as it stands. An entry holds only where its span starts, so the operator
// word joins the span without any update.
bool no_routine_unary(int c) {
  return c == EP_PERCENT || c == EP_POSATE || c == EP_NEGATE || c == EP_RAND ||
         c == EP_RADIANS || c == EP_DEGREES;
}

// Operand count of the operators that are merged without a routine; 0 means the code is not one of
// them and the walk goes on testing.
int merge_count(int c) {
  switch (c) {
    case EP_PPL: case EP_PTD: case EP_PCX: case EP_EXPOINV: return 2;
    case EP_PBN: case EP_PFS: case EP_PFD: case EP_NORMINV: case EP_UNIFINV: return 3;
    case EP_PHG: case EP_TRIAINV: return 4;
    default: return 0;
  }
}

// Must be tested before the table lookup, because a code that is merely absent from the table
// passes through without an error.
bool unsupported(int c) {
  return c == EP_LSQ || c == 1099 || (c >= EP_PBT && c <= EP_WBDENS) || c == EP_ROUND ||
         c == EP_ROUNDUP || c == EP_ROUNDDOWN;
}

// EP_IF with a constant condition: the branch the condition picks gives the count.
int constant_if(KXmodel m, int set, RlxOperandStack *st, int *top) {
  if (*top < 2) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  const int first = *top - 2;
  const NlpVarData *v = m->pInstructList->pVars;
  double value = 0.0;
  // The condition's span ends where the next entry starts, so the two start values bound it. It is
  // evaluated at the current point in padStart.
  const int rc = KXexecuteInstruct(m, 1, set, -1, 0, st->start[first], st->start[first + 1],
                                   v->padStart, nullptr, nullptr, &value, nullptr, nullptr,
                                   nullptr);
  // Code 11 is a domain fault at the point and does not stop the walk. value starts at 0.0, so a
  // fault that stores nothing selects the last entry.
  if (rc && rc != 11) return rc;
  // Entries are condition, branch for nonzero, branch for zero. With counts 0, 2, 5 a condition of
  // 1.0 leaves count 2. The code words are not changed, and the result still starts at the
  // condition.
  const int n = value == 0.0 ? st->nvars[first + 2] : st->nvars[first + 1];
  *top = first;
  st->nvars[first] = n;
  return 0;
}

}  // namespace

int rlx_stack_create(RlxOperandStack *st, int capacity) {
  st->capacity = capacity;
  // Both pointers are cleared before the first allocation, so the failure path never passes an
  // indeterminate pointer to rlx_stack_free.
  st->start = st->nvars = nullptr;
  if (mem_malloc_ints(&st->start, capacity, MEM_HERE) != 0 ||
      mem_malloc_ints(&st->nvars, capacity, MEM_HERE) != 0) {
    rlx_stack_free(st);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

void rlx_stack_free(RlxOperandStack *st) {
  mem_free(&st->start);
  mem_free(&st->nvars);
  st->capacity = 0;
}

void rlx_note_operator(KXmodel m, int code) {
  if (!m->paiRelaxedOps) return;
  for (int i = 0; i < m->nRelaxedOpCount; ++i)
    if (m->paiRelaxedOps[i] == code) return;
  // A full list drops further codes silently; the array is not grown here.
  if (m->nRelaxedOpCount >= m->nRelaxedOpCap) return;
  m->paiRelaxedOps[m->nRelaxedOpCount++] = code;
}

int rlx_cmp_int(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  // Compares instead of subtracting, since x - y could overflow for values of opposite sign.
  return x < y ? -1 : x > y ? 1 : 0;
}

int rlx_dump_rows(KXmodel m, const char *path) {
  if (!m || !path || !m->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  FILE *fp = std::fopen(path, "w");
  if (!fp) return KXERR_COULD_NOT_OPEN_FILE;
  const CodeBlock *rows = m->pInstructList->pRows;
  for (int i = 0; i < rows->nFuncs; ++i) {
    std::fprintf(fp, "Row -- %d\n", i);
    // Words are printed raw, so operand words and EP_NO_OP blanks appear in the same column as
    // operators.
    for (int p = rows->paiBegin[i]; p < rows->paiEnd[i]; ++p)
      std::fprintf(fp, "\t%d\n", rows->paiCode[p]);
  }
  std::fclose(fp);
  return 0;
}

// top is the index of the caller's last entry and is taken by value, so the caller's copy does not
// move. Mode 0 does nothing, mode -1 serves the sum operators, and positive modes serve the other
// table entries.
int rlx_relax_instruction(KXmodel m, int set, int index, int begin, int end,
                          RlxOperandStack *st, int top, int mode) {
  CodeBlock *block = rlx_block(m, set);
  if (index >= 0) {
    begin = block->paiBegin[index];
    end = block->paiEnd[index];
  }
  const CodeBlock *rows = m->pInstructList->pRows;
  // The row count and stack height on entry; the checks after the loop compare against them.
  const int r0 = rows->nFuncs, t0 = top;
  if (mode == 0) return 0;
  bool any = false;
  int rc = 0;
  for (int pos = begin; pos < end && !rc; ++pos) {
    // paiCode is read afresh through the block at each step, because a routine may append rows and
    // so move the row block's array.
    const int c = block->paiCode[pos];
    if (c == EP_NO_OP) continue;
    // Stays false for a span made wholly of EP_NO_OP, which then is not required to leave a
    // result.
    any = true;
    if (c < 1001 || c > 1166 || unsupported(c)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    if (c == EP_PI || c == EP_FALSE || c == EP_TRUE || c == EP_PUSH_NUM || c == EP_PUSH_VAR ||
        c == EP_PUSH_STR || c == EP_PUSH_SPAR) {
      rc = push(st, &top, pos, c == EP_PUSH_VAR ? 1 : 0);
      // Steps over the operand word, which would otherwise be read as an operator code.
      if (c != EP_PI && c != EP_FALSE && c != EP_TRUE) ++pos;
      continue;
    }
    if (c == EP_VPUSH_NUM || c == EP_VPUSH_VAR || c == EP_VPUSH_STR) {
      // Layout is operator, n, then n words, and each element gets its own entry. With the
      // operator at 10 and n = 3, entries start at 12, 13 and 14, and pos ends at 14 for the loop
      // to move on to 15.
      const int n = pos + 1 < end ? block->paiCode[pos + 1] : 0;
      for (int e = 0; e < n && !rc; ++e) rc = push(st, &top, pos + 2 + e, c == EP_VPUSH_VAR ? 1 : 0);
      pos += 1 + n;
      continue;
    }
    if (c == EP_USRCOD) {
      ++pos;
      continue;
    }
    if (no_routine_unary(c)) continue;
    if (const int k = merge_count(c)) {
      rc = merge(st, &top, k, pos);
      continue;
    }
    if (c == EP_USER || c == EP_SUM || c == EP_AVG || c == EP_NPV || c == EP_MULTINV ||
        c == EP_VMULT || c == EP_SUMIF || c == EP_SUMPROD || c == EP_VLOOKUP) {
      const int a = pos + 1 < end ? block->paiCode[pos + 1] : 0;
      const int b = pos + 2 < end ? block->paiCode[pos + 2] : 0;
      // Turns the words after the operator into an operand count: EP_SUMPROD with 2 and 3 takes 6
      // entries, EP_SUMIF with 2 takes 5. EP_VLOOKUP's second word does not enter the count but
      // must still be skipped.
      const int k = c == EP_SUMIF ? 2 * a + 1 : c == EP_SUMPROD ? a * b : c == EP_VLOOKUP ? 2 * a + 1 : a;
      rc = merge(st, &top, k, pos);
      pos += c == EP_SUMPROD || c == EP_VLOOKUP ? 2 : 1;
      continue;
    }
    if (c == EP_NORMPDF || c == EP_NORMCDF) {
      if (top < 2) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      // Called in every nonzero mode without testing the counts, so the routine itself must cope
      // with constant operands.
      rc = (c == EP_NORMPDF ? rlx2_normpdf : rlx2_normcdf)(m, set, index, pos, st, &top, mode);
      continue;
    }
    if (c == EP_IF) {
      if (top < 2) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      // Only the condition's count is tested. A constant condition goes to constant_if even when
      // the branches depend on columns, as does every EP_IF in a negative mode.
      if (mode > 0 && st->nvars[top - 2] != 0) {
        rc = rlx2_if(m, set, index, pos, st, &top, mode);
        if (!rc && mode >= 2) rlx_note_operator(m, c);
      } else {
        rc = constant_if(m, set, st, &top);
      }
      continue;
    }
    if (c == EP_AND || c == EP_OR || c == EP_VAND || c == EP_VOR || c == EP_MIN || c == EP_MAX) {
      const bool counted = c != EP_AND && c != EP_OR;
      const int k = counted ? (pos + 1 < end ? block->paiCode[pos + 1] : 0) : 2;
      if (top - k + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      bool dependent = false;
      for (int i = top - k + 1; i <= top && k > 0; ++i) dependent = dependent || st->nvars[i] != 0;
      // Position of the instruction's last word: the count word for the counted forms, the
      // operator itself for EP_AND and EP_OR.
      const int at = counted ? pos + 1 : pos;
      if (mode > 0 && dependent) {
        rc = c == EP_MIN   ? rlx2_min(m, set, index, at, k, st, &top, mode)
             : c == EP_MAX ? rlx2_max(m, set, index, at, k, st, &top, mode)
                           : rlx2_and_or(m, c, set, index, at, k, st, &top, mode);
        if (!rc && mode >= 2) rlx_note_operator(m, c);
      } else {
        rc = merge(st, &top, k, pos);
      }
      if (counted) ++pos;
      continue;
    }
    const Entry *e = find_entry(c);
    if (!e) {
      // Operators of one operand without a routine leave the stack alone.
      continue;
    }
    if (top - e->operands + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    bool call = false;
    // When a guard fails, the code stays as written. For 3 * x the counts are 0 and 1, so kBoth
    // does not call and the merge leaves one entry with count 1.
    switch (e->guard) {
      case kUnary: call = mode > 0 && st->nvars[top] != 0; break;
      case kEither: call = mode > 0 && (st->nvars[top] != 0 || st->nvars[top - 1] != 0); break;
      case kBoth: call = mode > 0 && st->nvars[top] != 0 && st->nvars[top - 1] != 0; break;
      case kSum: call = mode == -1 && st->nvars[top] != 0 && st->nvars[top - 1] != 0; break;
      case kDivisor: call = mode > 0 && st->nvars[top] != 0; break;
    }
    if (call) {
      // The routine must itself reduce the operands to one entry through &top, as rlx_plus_minus
      // does; nothing is merged after a call.
      rc = e->routine(m, set, index, pos, st, &top, mode);
      if (!rc && mode >= 2 && e->noted) rlx_note_operator(m, c);
    } else if (e->operands == 2) {
      rc = merge(st, &top, 2, pos);
    }
  }
  if (rc) return rc;
  // A complete expression leaves exactly one entry more than it found: from an empty stack at -1,
  // top must end at 0.
  if (any && top != t0 + 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  // Rows appended during the walk take over the mark of the function they came from, added to any
  // mark they already have. A bare span (index -1) has no mark to pass on.
  if (index >= 0 && rows->nFuncs > r0) {
    const CodeBlock *b = rlx_block(m, set);
    const int v = b->panMark ? b->panMark[index] : 0;
    CodeBlock *rw = m->pInstructList->pRows;
    if (v != 0 && rw->panMark)
      for (int i = r0; i < rw->nFuncs; ++i) rw->panMark[i] += v;
  }
  return 0;
}
