// add_recur_tgcuts: at a point, the tangent rows of every nonlinear defining row of the
// relaxation model (one walk per row, the rule of each operator), the rows of pending
// recorded cuts, the deletion of slack cut rows, the declared-convexity cuts and the
// semidefinite cuts of the product cliques, all added to the convex model.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/relax/tgc.h"
#include "model/model.h"
#include "nlp/reform/reform_records.h"

namespace {

// Simulates the evaluation of each selected row's postfix code: a stack slot keeps where an
// operand's code starts and how many column references it holds, so an operator with a rule knows
// its operand spans and whether they vary. recur_tgcuts picks the rows and lends tgc_cut_row one
// shared stack and a private copy of the point; the rules add rows to the convex model while the
// walk goes on. The cut table is handled after the walks: pending entries regain their rows, slack
// rows are deleted and the entries renumbered, and then the property and clique steps append new
// entries.
constexpr double kTiny = 2.220446049250313e-16;

// Requiring at least one row also serves the cut table: a new cut's row index is the row count
// before it is added, so it is above 0, the value that marks an entry as pending.
bool loaded(KXmodel m) {
  return m && m->nInstructLoaded && m->pInstructList && m->pInstructList->pRows &&
         m->pInstructList->pVars && m->nVars > 0 && m->nCons > 0;
}

// Keeps spare room above the new top: with capacity 100 and top 98 the stack grows to 200 and the
// 99 used slots are copied. On failure the old stack is left as it was.
int push(RlxOperandStack *st, int *top, int start, int refs) {
  if (st->capacity <= *top + 2) {
    RlxOperandStack grown{};
    if (rlx_stack_create(&grown, 2 * st->capacity)) return KXERR_NOT_ENOUGH_MEMORY;
    for (int i = 0; i <= *top; ++i) {
      grown.start[i] = st->start[i];
      grown.nvars[i] = st->nvars[i];
    }
    // The stack object is overwritten in place, so the guard and the TgcCall that point to it stay
    // valid across growth; pointers to its arrays do not.
    rlx_stack_free(st);
    *st = grown;
  }
  ++*top;
  st->start[*top] = start;
  st->nvars[*top] = refs;
  return 0;
}

// n slots become one (the first's start, the sum of the counts); n = 0 leaves a
// constant slot at the operator.
int merge(RlxOperandStack *st, int *top, int n, int pos) {
  if (n <= 0) return push(st, top, pos, 0);
  // Fewer slots than operands means malformed code. Otherwise, with top 4, n = 3 and counts 1, 0,
  // 2, slots 2 to 4 collapse into slot 2 with count 3, and its start already marks the beginning
  // of the whole application.
  if (*top - n + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  int sum = 0;
  for (int i = *top - n + 1; i <= *top; ++i) sum += st->nvars[i];
  *top -= n - 1;
  st->nvars[*top] = sum;
  return 0;
}

// Operators that leave the top slot as it is: they yield no cut, and the result varies exactly
// when the operand did.
bool pass_through(int c) {
  switch (c) {
    case EP_NOT: case EP_PERCENT: case EP_POSATE: case EP_NEGATE: case EP_ATAN: case EP_ASIN:
    case EP_ACOS: case EP_PSN: case EP_SIGN: case EP_FLOOR: case EP_RAND: case EP_NORMDENS:
    case EP_SINH: case EP_TANH: case EP_ASINH: case EP_ATANH: case EP_NORMSINV: case EP_INT:
    case EP_RADIANS: case EP_DEGREES: case EP_ERF: case EP_NO_OP:
      return true;
    default: return false;
  }
}

// Number of slots a plain operator joins; 0 tells the walk that the operator is not handled here,
// which ends as a syntax error.
int merge_count(int c) {
  switch (c) {
    case EP_PLUS: case EP_MINUS: case EP_MULTIPLY: case EP_ATAN2: case EP_LOGB: case EP_TRUNC:
    case EP_ROUND: case EP_ROUNDUP: case EP_ROUNDDOWN: case EP_MOD: case EP_WRAP: case EP_FPA:
    case EP_FPL: case EP_PEL: case EP_PPS: case EP_PPL: case EP_PTD: case EP_PCX: case EP_EXPOINV:
      return 2;
    case EP_PBN: case EP_PFS: case EP_PFD: case EP_NORMINV: case EP_UNIFINV: case EP_NORMPDF:
    case EP_NORMCDF:
      return 3;
    case EP_PHG: case EP_TRIAINV: return 4;
    default: break;
  }
  // Relies on the comparison operators having consecutive codes from EP_EQUAL to EP_GTHAN.
  if (c >= EP_EQUAL && c <= EP_GTHAN) return 2;
  return 0;
}

// 1 for a convex operator, 0 for a concave one, -1 for no univariate rule. The walk passes the
// value on to tgc_cut_univariate, where it decides the side of the tangent.
int convex_rule(int c) {
  switch (c) {
    case EP_ABS: case EP_EXP: case EP_PSL: case EP_LGM: case EP_SQR: case EP_COSH: case EP_LOGX:
    case EP_LNX:
      return 1;
    case EP_SQRT: case EP_LOG: case EP_LN: case EP_ACOSH: case EP_LNPSNX: case EP_LNCPSN: return 0;
    default: return -1;
  }
}

// Inline words that follow an operator. The scan has to step over them, since a column index or a
// count may equal the code of an operator that has a rule.
int operand_words(int c) {
  switch (c) {
    case EP_PUSH_NUM: case EP_PUSH_VAR: case EP_PUSH_STR: case EP_PUSH_SVAR: case EP_USRCOD:
    case EP_MIN: case EP_MAX: case EP_VAND: case EP_VOR: case EP_USER: case EP_SUM: case EP_AVG:
    case EP_NPV: case EP_MULTINV: case EP_VMULT: case EP_SUMIF:
      return 1;
    case EP_SUMPROD: case EP_VLOOKUP: return 2;
    default: return 0;
  }
}

bool rule_operator(int c) {
  return convex_rule(c) >= 0 || c == EP_SIN || c == EP_COS || c == EP_TAN || c == EP_DIVIDE ||
         c == EP_POWER || c == EP_PEB || c == EP_XEXPNAX;
}

// Whether row i of the block holds an operator that has a cut rule.
bool has_rule_operator(const CodeBlock *rows, int i) {
  const int *code = rows->paiCode;
  for (int p = rows->paiBegin[i]; p < rows->paiEnd[i]; ++p) {
    const int c = code[p];
    if (rule_operator(c)) return true;
    if (c == EP_VPUSH_NUM || c == EP_VPUSH_VAR || c == EP_VPUSH_STR) {
      // A vector push is followed by its count and that many words. With a count of 3, p moves on
      // by 4 to the last of them, and the loop's own step reaches the next operator.
      p += 1 + (p + 1 < rows->paiEnd[i] ? std::max(code[p + 1], 0) : 0);
      continue;
    }
    p += operand_words(c);
  }
  return false;
}

// The pending entries of the table get their rows again.
int add_pending(KXmodel C, KXmodel A, TangentCutTable *t) {
  KXmodel G = A->gop_top_model;
  const PropertyChangeList *p = G && G->pInstructList ? G->pInstructList->pPropertyChanges : nullptr;
  const ProductTable *pt = A->pInstructList->pProductTable;
  std::vector<double> coef;
  std::vector<int> cols;
  for (int e = 0; e < t->count; ++e) {
    // In the table, 0 means pending, -1 means no row in the convex model, and a positive number is
    // the row's index there.
    if (t->row[e] != 0) continue;
    const TangentCutEntry &en = t->entries[e];
    coef.clear();
    cols.clear();
    if (en.kind == 1 && p && en.source >= 0 && en.source < p->nCount) {
      const PropertyPattern &pat = p->paPattern[en.source];
      // A negative function index stands for the objective, whose cut has one more coefficient for
      // the objective column. tgc_add_property_cuts stored that column just past the nCols pattern
      // columns.
      const int n = pat.nCols + (p->paiFunc[en.source] < 0 ? 1 : 0);
      // An entry that no longer fits its source is retired with -1, so later passes do not try it
      // again.
      if (n != en.nCoef || !pat.paiCols) {
        t->row[e] = -1;
        continue;
      }
      for (int j = 0; j < n; ++j) cols.push_back(pat.paiCols[j]), coef.push_back(en.coef[j]);
    } else if (en.kind == 2 && pt && en.source >= 0 && en.source < static_cast<int>(pt->groups.size()) &&
               static_cast<int>(pt->groups[static_cast<size_t>(en.source)].slots.size()) == en.nCoef) {
      const ProductGroup &g = pt->groups[static_cast<size_t>(en.source)];
      for (int q = 0; q < en.nCoef; ++q) {
        const int c = g.slots[static_cast<size_t>(q)];
        // Clique coefficients are stored per slot, including slots that have no product column.
        // These and the negligible ones are left out, and slots that share a column are summed
        // into one row entry.
        if (std::fabs(en.coef[q]) <= kTiny || c < 0) continue;
        const auto at = std::find(cols.begin(), cols.end(), c);
        if (at != cols.end()) coef[static_cast<size_t>(at - cols.begin())] += en.coef[q];
        else cols.push_back(c), coef.push_back(en.coef[q]);
      }
    } else {
      t->row[e] = -1;
      continue;
    }
    bool valid = true;
    // Columns come from the global or relaxation model, so each must also exist in the convex
    // model, which may have fewer.
    for (int c : cols) valid = valid && c >= 0 && c < C->nVars;
    if (!valid) {
      t->row[e] = -1;
      continue;
    }
    const char type[2] = {en.sense, 0};
    const int starts[2] = {0, static_cast<int>(cols.size())};
    double rhs = en.rhs;
    // The row count before the append is the new row's index; it is stored once the append has
    // succeeded, so a failed call leaves the entry pending.
    const int row = C->nCons;
    if (int rc = KXaddConstraints(C, 1, type, nullptr, starts, coef.data(), cols.data(), &rhs)) return rc;
    t->row[e] = row;
  }
  return 0;
}

int recur_tgcuts(KXmodel C, KXmodel A, const double *x, double *xprev, int addDeg) {
  if (!loaded(C) || !loaded(A)) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  const NlpVarData *av = A->pInstructList->pVars;
  // The rules move single coordinates of the point for a moment: they work on a copy.
  std::vector<double> pt(x, x + av->nCount);
  RlxOperandStack st{};
  if (rlx_stack_create(&st, 100)) return KXERR_NOT_ENOUGH_MEMORY;
  struct Guard {
    RlxOperandStack *s;
    ~Guard() { rlx_stack_free(s); }
  } guard{&st};
  const CodeBlock *rows = A->pInstructList->pRows;
  // Rows below relax_row_base are not walked.
  for (int i = std::max(A->relax_row_base, 0); i < rows->nFuncs; ++i) {
    // The loader marks the rows it read; the defining rows that the relaxation appended
    // during the load carry no mark, so a row holding an operator with a cut rule is
    // walked as well.
    const bool marked = rows->panNonlinear && rows->panNonlinear[i];
    if (!marked && !has_rule_operator(rows, i)) continue;
    // The top is passed by value as -1, so each row starts with an empty stack while the storage
    // is reused.
    if (int rc = tgc_cut_row(C, A, pt.data(), xprev, 1, i, &st, -1, addDeg)) return rc;
  }
  if (TangentCutTable *t = tgc_table_of(A)) {
    if (int rc = add_pending(C, A, t)) return rc;
    // Runs after the pending rows are back, so that their fresh indices are renumbered together
    // with the others when rows are deleted.
    if (int rc = tgc_delete_slack_rows(C, A)) return rc;
  }
  KXmodel G = A->gop_top_model;
  if (G && G->pInstructList && G->pInstructList->pPropertyChanges &&
      G->pInstructList->pPropertyChanges->nCount > 0) {
    // Gets the caller's point x, not the working copy used by the rules.
    if (int rc = tgc_add_property_cuts(C, A, G, x)) return rc;
  }
  const ProductTable *ptab = A->pInstructList->pProductTable;
  if (ptab && !ptab->groups.empty())
    if (int rc = tgc_add_clique_psd_cuts(C, A, x)) return rc;
  return 0;
}

}  // namespace

int tgc_cut_row(KXmodel C, KXmodel A, double *x, const double *xprev, int set, int row,
                RlxOperandStack *st, int top, int addDeg) {
  const CodeBlock *rows = A->pInstructList->pRows;
  if (set != 1 || row < 0 || row >= rows->nFuncs) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  const int begin = rows->paiBegin[row], end = rows->paiEnd[row];
  if (end <= begin) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  CodeBlock *crows = C->pInstructList->pRows;
  const int funcs0 = crows->nFuncs;
  // The call holds the address of this function's own top, so when a rule pops its operands the
  // walk sees the new top at once.
  TgcCall call{C, A, x, xprev, row, 0, st, &top, addDeg};
  int rc = 0;
  // An error set in any case ends the walk through the loop condition, which is why the cases can
  // continue without testing rc.
  for (int pos = begin; pos < end && !rc; ++pos) {
    const int c = rows->paiCode[pos];
    call.pos = pos;
    switch (c) {
      case EP_PI: case EP_FALSE: case EP_TRUE: rc = push(st, &top, pos, 0); continue;
      case EP_PUSH_NUM: case EP_PUSH_VAR: case EP_PUSH_STR: case EP_PUSH_SVAR:
        rc = push(st, &top, pos, c == EP_PUSH_VAR ? 1 : 0);
        // Skips the inline word, which would otherwise be read as an operator.
        ++pos;
        continue;
      case EP_VPUSH_NUM: case EP_VPUSH_VAR: case EP_VPUSH_STR: {
        const int n = pos + 1 < end ? rows->paiCode[pos + 1] : 0;
        for (int k = 0; k < n && !rc; ++k) rc = push(st, &top, pos + 2 + k, c == EP_VPUSH_VAR ? 1 : 0);
        pos += 1 + std::max(n, 0);
        continue;
      }
      case EP_USRCOD: ++pos; continue;
      case EP_IF: {
        if (top < 2) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        // With a constant condition one branch decides. The condition's code is evaluated at the
        // start point and the result takes the count of the third operand for 0, of the second
        // otherwise. Counts 0, 2, 0 with condition value 0 give 0, so an enclosing operator treats
        // the IF as constant.
        if (st->nvars[top - 2] == 0) {
          double v = 0.0;
          const NlpVarData *av = A->pInstructList->pVars;
          rc = KXexecuteInstruct(A, 1, 1, -1, -1, st->start[top - 2], st->start[top - 1], av->padStart,
                                 nullptr, nullptr, &v, nullptr, nullptr, nullptr);
          if (rc) return rc;
          st->nvars[top - 2] = v == 0.0 ? st->nvars[top] : st->nvars[top - 1];
        } else {
          // A varying condition can select either branch, so all three counts add up.
          st->nvars[top - 2] += st->nvars[top - 1] + st->nvars[top];
        }
        top -= 2;
        continue;
      }
      case EP_AND: case EP_OR: rc = merge(st, &top, 2, pos); continue;
      case EP_MIN: case EP_MAX: case EP_VAND: case EP_VOR:
        rc = merge(st, &top, pos + 1 < end ? rows->paiCode[pos + 1] : 0, pos);
        ++pos;
        continue;
      case EP_USER: case EP_SUM: case EP_AVG: case EP_NPV: case EP_MULTINV: case EP_VMULT:
      case EP_SUMIF: case EP_VLOOKUP: case EP_SUMPROD: {
        const int a = pos + 1 < end ? rows->paiCode[pos + 1] : 0;
        const int b = pos + 2 < end ? rows->paiCode[pos + 2] : 0;
        // Slots taken from the inline words: SUMPROD with 2 and 3 joins 6 slots and then skips two
        // words, while SUMIF with 2 joins 5 and skips one. A single slot needs no merging.
        const int n = c == EP_SUMIF || c == EP_VLOOKUP ? 2 * a + 1 : c == EP_SUMPROD ? a * b : a;
        if (n != 1) rc = merge(st, &top, n, pos);
        pos += c == EP_SUMPROD || c == EP_VLOOKUP ? 2 : 1;
        continue;
      }
      case EP_SIN: case EP_COS: case EP_TAN:
        if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        if (st->nvars[top] != 0) rc = c == EP_SIN ? tgc_cut_sin(call) : c == EP_COS ? tgc_cut_cos(call) : tgc_cut_tan(call);
        continue;
      case EP_DIVIDE: case EP_POWER: case EP_PEB: case EP_XEXPNAX: {
        if (top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
        // A quotient is ruled by its divisor alone, so a varying numerator over a constant divisor
        // is merely merged. The other three need a rule when either operand varies.
        const bool ruled = c == EP_DIVIDE ? st->nvars[top] != 0 : st->nvars[top] != 0 || st->nvars[top - 1] != 0;
        if (!ruled) rc = merge(st, &top, 2, pos);
        else if (c == EP_DIVIDE) rc = tgc_cut_divide(call);
        else if (c == EP_POWER) rc = tgc_cut_power(call);
        else if (c == EP_PEB) rc = tgc_cut_peb(call);
        else rc = tgc_cut_xexpnax(call);
        continue;
      }
      default: break;
    }
    if (const int conv = convex_rule(c); conv >= 0) {
      if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      // A constant operand needs no rule, and its slot already serves as the result.
      if (st->nvars[top] != 0) rc = tgc_cut_univariate(call, conv);
      continue;
    }
    if (pass_through(c)) continue;
    if (const int n = merge_count(c)) {
      rc = merge(st, &top, n, pos);
      continue;
    }
    return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
  if (rc) return rc;
  // Well-formed code leaves exactly one slot, which also confirms that each rule popped the right
  // number of operands.
  if (top != 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  // Cut rows of a flagged row carry its flag word.
  const CodeBlock *ar = A->pInstructList->pRows;
  // The mark is added to whatever the new rows already carry, from the function count taken before
  // the walk onwards.
  const int f = ar->panMark ? ar->panMark[row] : 0;
  if (f != 0 && crows->nFuncs > funcs0 && crows->panMark)
    for (int i = funcs0; i < crows->nFuncs; ++i) crows->panMark[i] += f;
  return 0;
}

// Turns an allocation failure of the vectors into an error code. Rows added to the convex model
// before an error are not taken back.
int add_recur_tgcuts(KXmodel C, KXmodel A, const double *x, double *xprev, int addDeg) {
  try {
    return recur_tgcuts(C, A, x, xprev, addDeg);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
