// KXlinearizeModel: multiplies out the products of sums with binary variables, walks
// every nonlinear objective and row of an instruction-list model and replaces its
// nonsmooth and logical operators, and its products with binary variables, by auxiliary
// variables and big-M rows; then drops the blanked words.
#include <algorithm>
#include <cmath>
#include <new>

#include "model/model.h"
#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/linearize.h"
#include "nlp/reform/pending.h"
#include "nlp/reform/terms.h"

namespace {

bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }

bool one_operand(int c) {
  static const int list[] = {1015, 1016, 1017, 1053, 1064, 1085, 1086, 1088, 1089,
                             1096, 1097, 1161, 1162, 1166};
  for (int x : list)
    if (c == x) return true;
  return in(c, 1019, 1021) || in(c, 1023, 1025) || in(c, 1027, 1030) || in(c, 1035, 1037) ||
         in(c, 1077, 1083);
}

bool two_operand(int c) {
  static const int list[] = {1067, 1084, 1087, 1098, 1105, 1106, 1110, 1111, 1117, 1118,
                             1128, 1129, 1136, 1142, 1143, 1146, 1150, 1156, 1157};
  for (int x : list)
    if (c == x) return true;
  return in(c, 1040, 1048) || in(c, 1163, 1165);
}

bool three_operand(int c) {
  static const int list[] = {1065, 1068, 1093, 1094, 1112, 1113, 1115, 1116, 1137, 1144,
                             1145, 1147, 1149, 1159, 1160};
  for (int x : list)
    if (c == x) return true;
  return in(c, 1049, 1051) || in(c, 1100, 1104) || in(c, 1107, 1109) || in(c, 1119, 1127) ||
         in(c, 1131, 1134) || in(c, 1139, 1141) || in(c, 1151, 1155);
}

bool four_operand(int c) {
  return c == 1052 || c == 1066 || c == 1114 || c == 1130 || c == 1135 || c == 1148 ||
         c == 1158;
}

// True when each of the k operands of the MIN or MAX at p has a finite range.
bool operands_known(const LinWalk &w, int p, int k) {
  const int t = *w.top;
  for (int j = t - k + 1; j <= t; ++j)
    if (!linz::range_known(w, linz::start(w, j), linz::end(w, j, p))) return false;
  return true;
}

struct Walker {
  LinWalk w;
  int &top;
  int *mark() { return w.stack->panClass; }

  int push(int p, int m) {
    if (lin_stack_reserve(w.stack, top + 1)) return KXERR_NOT_ENOUGH_MEMORY;
    ++top;
    w.stack->paiInput[top] = p;
    w.stack->panClass[top] = m;
    return 0;
  }
  // Pops n entries, adding their marks into the one that remains.
  int pop_add(int n) {
    if (top - n < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    for (int k = 0; k < n; ++k) mark()[top - n] += mark()[top - k];
    top -= n;
    return 0;
  }
  int pop_keep(int n) {
    if (top - n < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    top -= n;
    return 0;
  }
  int sum_into_lowest(int k) {
    if (k < 1 || top - k + 1 < 0) return -1;
    int s = 0;
    for (int j = 0; j < k; ++j) s += mark()[top - j];
    mark()[top - k + 1] = s;
    return s;
  }
};

int walk(LinWalk &lw, int &top) {
  Walker wk{lw, top};
  LinWalk &w = wk.w;
  const int b = w.fb->paiBegin[w.func], e = w.fb->paiEnd[w.func];
  for (int p = b; p < e; ++p) {
    const int c = w.fb->paiCode[p];
    int rc = 0;
    if (c == EP_NO_OP) continue;
    if (c == EP_PI || c == EP_FALSE || c == EP_TRUE) {
      rc = wk.push(p, 0);
    } else if (c == EP_PUSH_NUM || c == EP_PUSH_VAR || c == EP_PUSH_STR || c == EP_PUSH_SVAR) {
      rc = wk.push(p, c == EP_PUSH_VAR ? 1 : 0);
      ++p;
    } else if (c == EP_ABS) {
      if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      // An operand without a finite range keeps its ABS (see lin_big_m.cpp).
      if (wk.mark()[top] && linz::range_known(w, w.stack->paiInput[top], p)) {
        rc = lin_linearize_abs(w, p);
        if (!rc) wk.mark()[top] = 1;
      }
    } else if (c == EP_MIN || c == EP_MAX) {
      const int k = w.fb->paiCode[p + 1];
      const int s = wk.sum_into_lowest(k);
      if (s < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (s != 0 && operands_known(w, p, k)) {
        rc = lin_linearize_min_max(w, p, k);
        if (!rc) wk.mark()[top] = 1;
      } else {
        // Operands with a variable but without a finite range keep the operator and
        // the mark their sum gave.
        top -= k - 1;
        if (s == 0) wk.mark()[top] = 0;
      }
      ++p;
    } else if (c == EP_MULTIPLY) {
      if (top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (w.set == 1) rc = lin_linearize_complementarity(w, p);
      rc = rc ? rc : lin_reorder_product_chain(w, p);
      rc = rc ? rc : lin_linearize_binary_product(w, p);
      rc = rc ? rc : wk.pop_add(1);
    } else if (c == EP_POWER) {
      if (top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      rc = lin_reduce_binary_power(w, p);
      rc = rc ? rc : wk.pop_add(1);
    } else if (c == EP_PLUS || c == EP_MINUS || c == EP_DIVIDE || c == EP_ATAN2 || c == EP_MOD ||
               two_operand(c)) {
      rc = wk.pop_add(1);
    } else if (c == EP_NOT || c == EP_SIGN || c == EP_FLOOR) {
      if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (w.level >= 2 && wk.mark()[top]) {
        rc = c == EP_NOT ? lin_linearize_not(w, p)
                         : c == EP_SIGN ? lin_linearize_sign(w, p) : lin_linearize_floor(w, p);
        if (!rc) wk.mark()[top] = 1;
      }
    } else if (in(c, EP_EQUAL, EP_GTHAN)) {
      if (top < 1) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (w.level >= 2 && (wk.mark()[top] || wk.mark()[top - 1])) {
        rc = c <= EP_NOT_EQUAL ? lin_linearize_equality(w, p) : lin_linearize_comparison(w, p);
        if (!rc) wk.mark()[top] = 1;
      } else {
        rc = wk.pop_keep(1);
      }
    } else if (c == EP_AND || c == EP_OR || c == EP_VAND || c == EP_VOR) {
      const bool vec = c == EP_VAND || c == EP_VOR;
      const int k = vec ? w.fb->paiCode[p + 1] : 2;
      const bool isAnd = c == EP_AND || c == EP_VAND;
      if (k < 1 || top - k + 1 < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (w.level >= 2) {
        const int s = wk.sum_into_lowest(k);
        if (s != 0 && k >= 2) {
          if (vec) lin_blank_code_range(w.fb, p + 1, p + 2);
          int endPos = p;
          for (int pair = 0; pair < k - 1 && !rc; ++pair) {
            const int consumed = w.stack->paiInput[top];
            rc = lin_linearize_and_or(w, p, isAnd, top - 1, top, endPos);
            endPos = consumed;
          }
          if (!rc) wk.mark()[top] = 1;
        } else {
          top -= k - 1;
          if (s == 0) wk.mark()[top] = 0;
        }
      } else {
        rc = wk.pop_keep(k - 1);
      }
      if (vec) ++p;
    } else if (c == EP_IF) {
      if (top < 2) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      if (w.level >= 2 && wk.mark()[top - 2]) {
        rc = lin_linearize_if(w, p);
        if (!rc) wk.mark()[top] = 1;
      } else if (w.level >= 2) {
        const int cs = w.stack->paiInput[top - 2], ce = w.stack->paiInput[top - 1];
        double v = 0.0;
        KXmodel m = w.model;
        const int loaded = m->nInstructLoaded;
        m->nInstructLoaded = 1;
        (void)KXexecuteInstruct(m, 1, w.set, -1, 0, cs, ce, w.vars->padStart, nullptr, nullptr,
                                &v, nullptr, nullptr, nullptr);
        m->nInstructLoaded = loaded;
        const int keep = (v != 0.0 || std::isnan(v)) ? wk.mark()[top - 1] : wk.mark()[top];
        top -= 2;
        wk.mark()[top] = keep;
      } else {
        rc = wk.pop_keep(2);
      }
    } else if (one_operand(c)) {
      if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    } else if (three_operand(c)) {
      rc = wk.pop_add(2);
    } else if (four_operand(c)) {
      rc = wk.pop_add(3);
    } else if (c == EP_USER || c == EP_SUM || c == EP_AVG || c == EP_NPV || c == EP_MULTINV ||
               c == EP_VMULT || c == EP_MLTNMINV) {
      rc = wk.pop_add(w.fb->paiCode[p + 1] - 1);
      ++p;
    } else if (c == EP_SUMIF) {
      rc = wk.pop_add(2 * w.fb->paiCode[p + 1]);
      ++p;
    } else if (c == EP_VLOOKUP) {
      rc = wk.pop_add(2 * w.fb->paiCode[p + 1]);
      p += 2;
    } else if (c == EP_SUMPROD) {
      rc = wk.pop_add(w.fb->paiCode[p + 1] * w.fb->paiCode[p + 2] - 1);
      p += 2;
    } else if (c == EP_USRCOD) {
      ++p;
    } else if (c == EP_LSQ) {
      if (top < 0) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
      wk.mark()[top] = 2;
      const int a = w.fb->paiCode[p + 1], bb = w.fb->paiCode[p + 2];
      p += 2 + a + (a + 1) * bb;
    } else {
      // Vector pushes and unknown codes cannot be linearised.
      return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    }
    if (rc) return top == 0 ? rc : KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  }
  return top == 0 ? 0 : KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
}

// The lists are sized by the loader to hold every function index.
void note(int *count, int cap, int *list, int index) {
  if (list && *count < cap) list[(*count)++] = index;
}

}  // namespace

int lin_linearize_operators(KXmodel model, int set, int index, LinOperandStack *stack, int level) {
  InstructionList *il = model->pInstructList;
  LinWalk w{};
  w.model = model;
  w.fb = set == 0 ? il->pObjectives : il->pRows;
  w.rb = il->pRows;
  w.vars = il->pVars;
  w.numbers = il->pNumbers;
  w.constants = il->padConstants;
  w.stack = stack;
  int top = -1;
  w.top = &top;
  w.level = level;
  w.set = set;
  w.func = index;
  if (w.fb->paiEnd[index] <= w.fb->paiBegin[index]) return 0;
  return walk(w, top);
}

namespace {

// The expansion pass over one block: a nonlinear function holding a product of a sum
// with binary variables is rewritten as a sum of products (so that each product with a
// binary is linearised on its own); every other function is copied as it stands.
int expand_block(KXmodel model, CodeBlock *b, LinOperandStack *stack) {
  InstructionList *il = model->pInstructList;
  LinWordBuffer snap{};
  if (lin_buffer_create(&snap, std::max(b->nCodeUsed + 4, 100))) return KXERR_NOT_ENOUGH_MEMORY;
  std::copy(b->paiCode, b->paiCode + b->nCodeUsed, snap.paiWords);
  snap.nUsed = b->nCodeUsed;
  b->nCodeUsed = 0;
  int rc = 0;
  // The term lists and the expansion allocate through standard containers: a failure
  // there gives 2001 with the snapshot freed.
  try {
    LinTermLists lists;
    for (int i = 0; i < b->nFuncs && !rc; ++i) {
      int mode = 0;
      if (b->panNonlinear && b->panNonlinear[i]) {
        rc = lin_scan_function_stack(i, 1, snap.paiWords, b, il->pVars, stack, &mode);
        if (rc) break;
      }
      if (mode != 0) {
        rc = lin_expand_products(i, mode, &snap, b, il->pNumbers, il->padConstants, il->pStrings,
                                 stack, &lists);
        continue;
      }
      const int from = b->paiBegin[i], len = b->panLength[i];
      b->paiBegin[i] = b->nCodeUsed;
      rc = lin_copy_code_range(snap.paiWords, b, from, from + len);
      b->paiEnd[i] = b->nCodeUsed;
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc && b->nFuncs < b->nCap) b->paiBegin[b->nFuncs] = b->nCodeUsed;
  lin_buffer_free(&snap);
  return rc;
}

}  // namespace

KXAPI int KXlinearizeModel(KXmodel model, int level) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  if (!il || !model->nInstructLoaded || !il->pObjectives || !il->pRows || !il->pVars)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  const int varsBefore = il->pVars->nCount;
  LinOperandStack stack{};
  if (lin_stack_create(&stack, 100)) return KXERR_NOT_ENOUGH_MEMORY;
  int rc = 0;
  bool any = false;
  CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  try {
    rc = expand_block(model, obj, &stack);
    rc = rc ? rc : expand_block(model, rows, &stack);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int i = 0; i < obj->nFuncs && !rc; ++i) {
    if (!obj->panNonlinear || !obj->panNonlinear[i]) continue;
    const int before = rows->nFuncs;
    rc = lin_linearize_operators(model, 0, i, &stack, level);
    if (!rc && rows->nFuncs > before) {
      any = true;
      note(&model->nLnzObjCount, model->nLnzObjCap, model->paiLnzObjList, i);
    }
  }
  const int existing = rows->nFuncs;
  for (int i = 0; i < existing && !rc; ++i) {
    if (!rows->panNonlinear || !rows->panNonlinear[i]) continue;
    const int before = rows->nFuncs;
    rc = lin_linearize_operators(model, 1, i, &stack, level);
    if (!rc && rows->nFuncs > before) {
      any = true;
      note(&model->nLnzRowCount, model->nLnzRowCap, model->paiLnzRowList, i);
    }
  }
  lin_stack_free(&stack);
  if (rc) return rc;
  const bool rewritten = any || obj->nBlanked || rows->nBlanked || il->pVars->nCount != varsBefore;
  if (any || obj->nBlanked || rows->nBlanked) rc = lin_compact_code_blocks(model, 0);
  // A load derives the model's linear form from the lists after this call; a call on a
  // model already loaded has to do that itself, or the solve would see neither the new
  // rows nor the new columns while the rewritten functions push those columns.
  if (!rc && rewritten && !model->nInstructLoading) rc = inl_refresh_model_form(model);
  return rc;
}
