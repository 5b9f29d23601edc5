// Quadratic-mode reformulation driver (a relaxation pass of mode 1 with
// KX_IPARAM_GOP_QUADMD set) and its first step, the folding of fixed variables and
// constant sub-expressions into numbers.
#include "nlp/reform/quadmode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/relax/relax.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"

// Folds constant parts of the objective and row code into single number pushes, then drives the
// rest of the quadratic reformulation. The operator table here tells the folding walk how many
// operands each code pops, and the walk keeps a stack of spans in the new code, each tagged
// constant or variable. A span whose operands are all constant is evaluated at once and
// overwritten by its value. The driver runs folding, factoring, lifting and product completion in
// that order, each working in place on the code blocks the step before it left.
int lin_operator_stack_kind(const int *code, int pos) {
  const int c = code[pos];
  switch (c) {
    case EP_PLUS: case EP_MINUS: case EP_MULTIPLY: case EP_DIVIDE: case EP_POWER: case EP_EQUAL:
    case EP_NOT_EQUAL: case EP_LTOREQ: case EP_GTOREQ: case EP_LTHAN: case EP_GTHAN: case EP_AND:
    case EP_OR: case EP_ATAN2: case EP_MOD: case EP_FPA: case EP_FPL: case EP_PEL: case EP_PEB:
    case EP_PPS: case EP_PPL: case EP_PTD: case EP_PCX: case EP_WRAP: case EP_EXPOINV:
    case EP_LOGB: case EP_TRUNC: case EP_XEXPNAX: case EP_ROUND: case EP_ROUNDUP:
    case EP_ROUNDDOWN:
      return 2;
    case EP_NOT: case EP_PERCENT: case EP_POSATE: case EP_NEGATE: case EP_ABS: case EP_SQRT:
    case EP_LOG: case EP_LN: case EP_SIN: case EP_COS: case EP_TAN: case EP_ATAN: case EP_ASIN:
    case EP_ACOS: case EP_EXP: case EP_PSN: case EP_PSL: case EP_LGM: case EP_SIGN:
    case EP_FLOOR: case EP_RAND: case EP_NORMDENS: case EP_SQR: case EP_SINH: case EP_COSH:
    case EP_TANH: case EP_ASINH: case EP_ACOSH: case EP_ATANH: case EP_LOGX: case EP_LNX:
    case EP_NORMSINV: case EP_INT: case EP_LNPSNX: case EP_LNCPSN: case EP_RADIANS:
    case EP_DEGREES: case EP_ERF:
      return 1;
    case EP_IF: case EP_PBN: case EP_PFS: case EP_PFD: case EP_NORMINV: case EP_UNIFINV:
    case EP_NORMPDF: case EP_NORMCDF:
      return 3;
    case EP_PHG: case EP_TRIAINV: return 4;
    case EP_PI: case EP_FALSE: case EP_TRUE: return 0;
    // These operators carry their operand count in the word after the code, so that word must be
    // readable at pos + 1.
    case EP_USER: case EP_SUM: case EP_AVG: case EP_MIN: case EP_MAX: case EP_NPV: case EP_VAND:
    case EP_VOR: case EP_MULTINV: case EP_VMULT:
      return code[pos + 1];
    case EP_SUMIF: return 2 * code[pos + 1] + 1;
    // Both dimensions count: operand words 2 and 3 mean 6 popped operands.
    case EP_SUMPROD: return code[pos + 1] * code[pos + 2];
    case EP_VLOOKUP: return 2 * code[pos + 1] + 1;
    case EP_PUSH_NUM: case EP_PUSH_VAR: case EP_PUSH_STR: case EP_PUSH_SVAR:
    case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VPUSH_STR:
      return -3;
    case EP_USRCOD: case EP_NO_OP: return -2;
    default: return -1;
  }
}

namespace {

constexpr double kMachineWidth = 2.220446049250313e-15;

// A column counts as fixed when the relative difference of its bounds is practically zero, so
// bounds that differ only by rounding still qualify. Without global options the tolerance handed
// to the comparison is 1e-10.
bool var_fixed(const KXmodel m, const NlpVarData *v, int j) {
  const double flt = m->pGopOptions ? m->pGopOptions->dFltTol : 1e-10;
  return gop_reldiff(2, v->padUpper[j], v->padLower[j], flt) <= kMachineWidth;
}

int emit(CodeBlock *b, int w) { return lin_emit_word(b, w) ? KXERR_NOT_ENOUGH_MEMORY : 0; }

// Reads old code in [from, to) and appends its folded form to b, so old must not be the block's
// own array. The stack mirrors what the evaluator would hold at each point: one entry per pending
// operand, with the offset where its code begins.
int fold_walk(KXmodel m, int set, CodeBlock *b, const int *old, int from, int to,
              ExprStack *st) {
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  NumberTable *nums = il->pNumbers;
  auto push_number = [&](double v) -> int {
    int k = -1;
    if (lin_add_number(nums, v, &k)) return KXERR_NOT_ENOUGH_MEMORY;
    // The offset is taken before the words are written, because the stack entry has to point at
    // the push itself.
    const int at = b->nCodeUsed;
    int rc = emit(b, EP_PUSH_NUM);
    rc = rc ? rc : emit(b, k);
    if (!rc) st->push(at, 0);
    return rc;
  };
  for (int p = from; p < to;) {
    const int c = old[p];
    const int kind = lin_operator_stack_kind(old, p);
    if (kind == -2) {
      p += c == EP_USRCOD ? 2 : 1;
      continue;
    }
    if (kind == -1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    if (c == EP_PUSH_VAR) {
      const int j = old[p + 1];
      if (j < 0 || j >= vars->nCount) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (var_fixed(m, vars, j)) {
        // The midpoint settles bounds that differ by a rounding error, and it is stored as the
        // start value too, so the column and the number replacing it agree.
        vars->padStart[j] = 0.5 * (vars->padLower[j] + vars->padUpper[j]);
        if (int rc = push_number(vars->padStart[j])) return rc;
      } else {
        const int at = b->nCodeUsed;
        if (emit(b, c) || emit(b, j)) return KXERR_NOT_ENOUGH_MEMORY;
        st->push(at, 1);
      }
      p += 2;
      continue;
    }
    if (c == EP_PUSH_NUM || c == EP_PUSH_STR || c == EP_PUSH_SVAR) {
      const int at = b->nCodeUsed;
      if (emit(b, c) || emit(b, old[p + 1])) return KXERR_NOT_ENOUGH_MEMORY;
      st->push(at, 0);
      p += 2;
      continue;
    }
    if (c == EP_TRUE || c == EP_FALSE) {
      const int at = b->nCodeUsed;
      // The operands -6 and -8 are those lin_add_number gives for 1 and 0, so no table entry is
      // needed.
      if (emit(b, EP_PUSH_NUM) || emit(b, c == EP_TRUE ? -6 : -8)) return KXERR_NOT_ENOUGH_MEMORY;
      st->push(at, 0);
      ++p;
      continue;
    }
    if (c == EP_PI) {
      if (int rc = push_number(3.141592653589793)) return rc;
      ++p;
      continue;
    }
    if (c == EP_VPUSH_NUM || c == EP_VPUSH_VAR || c == EP_VPUSH_STR) {
      // A vector push is split into n scalar pushes, each with its own stack entry, so that
      // operators can count their operands one by one. Three elements take 5 words before and 6
      // after.
      const int n = old[p + 1];
      const int scalar = c == EP_VPUSH_NUM ? EP_PUSH_NUM : (c == EP_VPUSH_VAR ? EP_PUSH_VAR : EP_PUSH_STR);
      for (int k = 0; k < n; ++k) {
        const int operand = old[p + 2 + k];
        if (c == EP_VPUSH_VAR) {
          if (operand < 0 || operand >= vars->nCount) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
          // A fixed column inside a vector becomes a constant entry through push_number, whereas
          // the remaining elements, plain numbers included, are tagged 1 and keep their operator
          // from being folded.
          if (var_fixed(m, vars, operand)) {
            vars->padStart[operand] = 0.5 * (vars->padLower[operand] + vars->padUpper[operand]);
            if (int rc = push_number(vars->padStart[operand])) return rc;
            continue;
          }
        }
        const int at = b->nCodeUsed;
        if (emit(b, scalar) || emit(b, operand)) return KXERR_NOT_ENOUGH_MEMORY;
        st->push(at, 1);  // elements of vectors are not folded
      }
      p += n + 2;
      continue;
    }
    // An operator: written with its operand words, folded when every operand is constant.
    const int len = std::max(1, std::min(lin_instruction_length(old, p), to - p));
    // The operator is written before it is known whether it folds, since the evaluator needs the
    // complete span in the block.
    const int at = b->nCodeUsed;
    for (int k = 0; k < len; ++k)
      if (emit(b, old[p + k])) return KXERR_NOT_ENOUGH_MEMORY;
    const int popped = kind;
    // The result takes the place of the lowest operand. With top = 2 and two operands popped,
    // newTop is 1, and entry 1 then covers everything from its old start through the operator.
    const int newTop = st->top - popped + 1;
    if (newTop < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    bool constant = true;
    for (int k = newTop; k <= st->top && popped > 0; ++k) constant = constant && st->tag[k] == 0;
    const int first = popped > 0 ? st->start[newTop] : at;
    // A list operator with a count of zero pops nothing, so its result is a new entry that starts
    // at the operator itself.
    if (popped == 0) {
      st->push(first, 0);
    } else {
      st->top = newTop;
      st->tag[newTop] = constant ? 0 : 1;
      st->start[newTop] = first;
    }
    if (constant) {
      double v = 0.0;
      if (int rc = KXexecuteInstruct(m, 1, set, -1, 0, first, b->nCodeUsed, vars->padStart,
                                     nullptr, nullptr, &v, nullptr, nullptr, nullptr))
        return rc;
      int k = -1;
      if (lin_add_number(nums, v, &k)) return KXERR_NOT_ENOUGH_MEMORY;
      // Rewinding to the start of the span discards the operands and the operator together. For 3
      // + 4, five words shrink to the two of one push of 7, and the entry stays constant so that
      // an enclosing operator can fold in turn.
      b->nCodeUsed = first;
      if (emit(b, EP_PUSH_NUM) || emit(b, k)) return KXERR_NOT_ENOUGH_MEMORY;
      st->tag[st->top] = 0;
      st->start[st->top] = first;
    }
    p += len;
  }
  return 0;
}

}  // namespace

int lin_fold_function(KXmodel m, int set, CodeBlock *b, const int *old, int from, int to,
                      ExprStack *st) {
  // The stack is shared between functions to reuse its storage, so it has to be emptied for each
  // one.
  st->top = -1;
  const int rc = fold_walk(m, set, b, old, from, to, st);
  if (rc && st->top != 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  return rc;
}

int lin_fold_constants(KXmodel m) {
  InstructionList *il = m->pInstructList;
  try {
    ExprStack st;
    for (int set = 0; set < 2; ++set) {
      CodeBlock *b = set == 0 ? il->pObjectives : il->pRows;
      if (!lin_block_code_usable(b)) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
      // The copy is needed because output can overtake input: EP_PI is one word but becomes a
      // two-word push.
      const std::vector<int> old(b->paiCode, b->paiCode + b->nCodeUsed);
      b->nCodeUsed = 0;
      for (int i = 0; i < b->nFuncs; ++i) {
        // Both limits are read before paiBegin[i] is overwritten with the new offset; they refer
        // to the copy, not to the rewritten code.
        const int from = b->paiBegin[i], to = b->paiEnd[i];
        b->paiBegin[i] = b->nCodeUsed;
        if (int rc = lin_fold_function(m, set, b, old.data(), from, to, &st)) return rc;
        b->paiEnd[i] = b->nCodeUsed;
        b->panLength[i] = b->paiEnd[i] - b->paiBegin[i];
      }
      // The entry after the last function closes the block, marking where the code ends.
      b->paiBegin[b->nFuncs] = b->nCodeUsed;
      b->nBlanked = 0;
    }
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

// Marks at the front of the list become the list of marked indices below n.
void marks_to_list(int *list, int n, int *count) {
  // Compaction works in place because k never exceeds i, so no unread mark is overwritten. Marks
  // 0, 1, 0, 1 become the list 1, 3 with a count of 2; a null list gives a count of 0.
  int k = 0;
  for (int i = 0; i < n && list; ++i)
    if (list[i]) list[k++] = i;
  *count = k;
}

}  // namespace

int lin_reform_quadratic_mode(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = m->pInstructList;
  if (!il || !m->nInstructLoaded || !il->pObjectives || !il->pRows || !il->pVars)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  // The code must be held by the blocks themselves (as derived models hold it).
  if (!lin_block_code_usable(obj) || !lin_block_code_usable(rows))
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  // These counts are taken before factoring can append functions, because the marks set below
  // belong to the original objectives and rows only.
  const int objCount = obj->nFuncs, rowCount = rows->nFuncs;
  NlpOptions *nlp = m->pNlpOptions;
  const int savedQuad = nlp ? nlp->nQuadChk : 0;
  int rc = lin_fold_constants(m);
  if (rc) return rc;
  if ((rc = lin_factor_functions(m))) return rc;
  // The flag is raised only after the early returns above. From here on errors travel in rc
  // instead of returning, so that the saved value is put back at the end.
  if (nlp) nlp->nQuadChk = 1;
  // The limits are frozen after factoring, so rows that lifting appends are not themselves visited
  // by the loops.
  const int objNow = obj->nFuncs, rowsNow = rows->nFuncs;
  for (int i = 0; i < objNow && !rc; ++i) {
    if (!obj->panNonlinear || obj->panNonlinear[i] != 2) continue;
    const int before = rows->nFuncs;
    rc = lin_lift_quadratic(m, 0, i);
    // A grown row count shows that lifting added rows for this function, and only then is it
    // marked.
    if (!rc && rows->nFuncs > before && i < objCount && m->paiLnzObjList) m->paiLnzObjList[i] = 1;
  }
  for (int i = 0; i < rowsNow && !rc; ++i) {
    if (!rows->panNonlinear || rows->panNonlinear[i] != 2) continue;
    const int before = rows->nFuncs;
    rc = lin_lift_quadratic(m, 1, i);
    if (!rc && rows->nFuncs > before && i < rowCount && m->paiLnzRowList) m->paiLnzRowList[i] = 1;
  }
  if (!rc && m->relax_atomic_mark) rc = lin_complete_products(m);
  if (!rc) {
    // Until this point the array holds one mark per function; now it turns into a list of indices
    // with its length. This is skipped after an error.
    marks_to_list(m->paiLnzObjList, std::min(objCount, m->nLnzObjCap), &m->nLnzObjCount);
    marks_to_list(m->paiLnzRowList, std::min(rowCount, m->nLnzRowCap), &m->nLnzRowCount);
  }
  if (nlp) nlp->nQuadChk = savedQuad;
  return rc;
}
