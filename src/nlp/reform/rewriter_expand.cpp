// The rewriter's expansions of the vector, lookup and data-fitting operators into
// elementary operators, and the test of two proportional linear spans.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/gop_options.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/rewrite.h"
#include "runtime/mem.h"

namespace {

// Operators are expanded by lifting the already rewritten operand code off the end of the output
// and writing it back, repeated as needed, with elementary operators between.
// lin_rw_expand_vector_op does this through the shared scratch buffer and then merges the operand
// entries, while lin_expand_lsq keeps its own copy of its single operand. The proportionality test
// writes no code: it lends the row block each span in turn, has the evaluator collect the linear
// terms and compares the two lists. The model fields it borrows are restored before it returns.
constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// The k operands of the operator at r.p, moved aside into the scratch buffer.
struct Operands {
  // Holds one offset more than there are operands, so that at[k + 1] also ends the last one.
  std::vector<int> at;
  int put(LinRewrite &r, int k) const { return lin_rw_put(r, at[k], at[k + 1]); }
};

int take(LinRewrite &r, long long k, Operands *ops) {
  // The depth is checked in 64 bits before k is narrowed to int.
  if (k < 1 || k - 1 > r.top) return kBad;
  return lin_rw_take_operands(r, r.top - static_cast<int>(k) + 1, &ops->at);
}

// With top = 6 and k = 5, top becomes 2 and the classes of entries 2 to 6 are still there to be
// read. Entry 2 keeps its output start, and r.p moves onto the last count word.
int finish(LinRewrite &r, long long k, int operandWords) {
  r.top -= static_cast<int>(k) - 1;
  int cls = 0;
  for (int i = r.top; i < r.top + k; ++i) cls = std::max(cls, r.stack->panClass[i]);
  r.stack->panClass[r.top] = cls;
  r.p += operandWords;
  return 0;
}

}  // namespace

int lin_rw_expand_vector_op(LinRewrite &r, int word) {
  const int words = word == EP_SUMPROD || word == EP_VLOOKUP ? 2 : 1;
  if (r.p + words >= r.to) return kBad;
  // 64-bit counts keep n * second and 2 * n + 1 from overflowing before the range check below.
  const long long n = r.code[r.p + 1], second = words == 2 ? r.code[r.p + 2] : 0;
  if (n < 1) return kBad;
  long long k = n;
  if (word == EP_SUMPROD) {
    if (second < 1) return kBad;
    k = n * second;
  } else if (word == EP_SUMIF || word == EP_VLOOKUP) {
    // One value to compare, n keys and n results: operand 0, operands 1 to n and operands n + 1 to
    // 2n.
    k = 2 * n + 1;
  }
  if (k > 0x7fffffffLL) return kBad;
  Operands o;
  int rc = take(r, k, &o);
  if (rc) return rc;
  // Both helpers do nothing once rc is set, so the long chains below need a single check at the
  // end.
  auto w = [&](int x) { return rc ? rc : (rc = lin_rw_word(r, x)); };
  auto put = [&](long long i) { return rc ? rc : (rc = o.put(r, static_cast<int>(i))); };
  switch (word) {
    case EP_VMULT:
      put(0);
      // For three operands this writes A, B, EP_MULTIPLY, C, EP_MULTIPLY.
      for (long long i = 1; i < n; ++i) put(i), w(EP_MULTIPLY);
      break;
    case EP_SUMPROD:
      // Element i of vector j is operand i + n·j.
      for (long long i = 0; i < n; ++i) {
        // With n = 2 and two vectors, the output is operands 0 and 2 multiplied, operands 1 and 3
        // multiplied, then EP_PLUS.
        for (long long j = 0; j < second; ++j) {
          put(i + n * j);
          if (j > 0) w(EP_MULTIPLY);
        }
        if (i > 0) w(EP_PLUS);
      }
      break;
    case EP_SUMIF:
      // Each comparison acts as a factor of 1 or 0 on its result operand. The n products stay on
      // the evaluation stack until EP_SUM with count n adds them.
      for (long long i = 1; i <= n; ++i) put(i), put(0), w(EP_EQUAL), put(n + i), w(EP_MULTIPLY);
      w(EP_SUM), w(static_cast<int>(n));
      break;
    default:  // EP_VLOOKUP: nested conditionals, 1e30 when nothing matches
      if (second == 0) {
        // Exact match: every key contributes a condition and its result, and the first equal key
        // wins. The final number is the innermost alternative.
        for (long long i = 1; i <= n; ++i) put(0), put(i), w(EP_EQUAL), put(n + i);
        w(EP_PUSH_NUM), w(-3);
      } else {
        // Range match, which relies on ascending keys. For keys 10, 20, 30 and the value 25, the
        // first key above it is the third, so the second result, operand n + 2, is taken. Values
        // below the first key get the no-match number, and those not below the last key get
        // operand 2n.
        put(0), put(1), w(EP_LTHAN), w(EP_PUSH_NUM), w(-3);
        for (long long i = 2; i <= n; ++i) put(0), put(i), w(EP_LTHAN), put(n + i - 1);
        put(2 * n);
      }
      // Both forms wrote n conditions, so n EP_IF words close the nesting.
      for (long long i = 0; i < n; ++i) w(EP_IF);
      break;
  }
  if (rc) return rc;
  return finish(r, k, words);
}

int lin_expand_lsq(KXmodel model, CodeBlock *block, LinOperandStack *stack, int top,
                   const int *code, int *pos, int to) {
  if (!model || !model->pInstructList || !block || !stack || !code || !pos) return KXERR_ILLEGAL_NULL_POINTER;
  const int p = *pos;
  if (to <= p + 2) return kBad;
  const long long a = code[p + 1], b = code[p + 2];
  // The counts are followed by a variable words and b rows of a + 1 words. With a = 2 and b = 3
  // the last word is at p + 13, which must lie before to. The sum is formed in 64 bits.
  if (a < 0 || b < 0 || to <= p + 2 + a + b * (a + 1)) return kBad;
  const NlpVarData *vars = model->pInstructList->pVars;
  const int nVars = vars ? vars->nCount : 0;
  // The operand expression E, moved aside, and the parameter number of each variable.
  const int start = stack->paiOutput[top], len = block->nCodeUsed - start;
  int *expr = nullptr, *param = nullptr;
  if (mem_malloc_ints(&expr, static_cast<mem_count_t>(len) + 1, MEM_HERE) ||
      mem_malloc_ints(&param, static_cast<mem_count_t>(nVars) + 1, MEM_HERE)) {
    mem_free(&expr);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (len > 0) std::memcpy(expr, block->paiCode + start, sizeof(int) * static_cast<size_t>(len));
  for (int j = 0; j < nVars; ++j) param[j] = -1;
  for (long long k = 0; k < a; ++k) {
    const int v = code[p + 3 + k];
    // If a variable is listed twice, its later position counts.
    if (v >= 0 && v < nVars) param[v] = static_cast<int>(k);
  }
  // The rows are written over the operand's old place, which is why it had to be copied first.
  block->nCodeUsed = start;
  int rc = 0;
  auto w = [&](int x) { return rc ? rc : (rc = lin_emit_word(block, x)); };
  for (long long j = 0; j < b && !rc; ++j) {
    const int *row = code + p + 3 + a + j * (a + 1);
    // Going instruction by instruction keeps an operand word that happens to equal EP_PUSH_VAR
    // from being taken for a push.
    for (int q = 0; q < len && !rc;) {
      const int word = expr[q];
      if (word == EP_PUSH_VAR && q + 1 < len && expr[q + 1] >= 0 && expr[q + 1] < nVars &&
          param[expr[q + 1]] >= 0) {
        w(EP_PUSH_NUM), w(row[param[expr[q + 1]]]);
        q += 2;
        continue;
      }
      int n = word == EP_LSQ && q + 2 < len
                  ? static_cast<int>(3 + expr[q + 1] + (expr[q + 1] + 1LL) * expr[q + 2])
                  : lin_instruction_length(expr, q);
      // The clamp makes every pass advance by at least one word and stay inside the copy.
      n = std::max(1, std::min(n, len - q));
      for (int t = 0; t < n; ++t) w(expr[q + t]);
      q += n;
    }
    // The last word of a row is the number subtracted from the expression. From the second row on,
    // EP_PLUS adds the square to the running sum.
    w(EP_PUSH_NUM), w(row[a]), w(EP_MINUS), w(EP_SQR);
    if (j > 0) w(EP_PLUS);
  }
  // No data rows: the sum of no squares.
  if (b == 0) w(EP_PUSH_NUM), w(-8);
  // Both arrays are freed before rc is tested, so a failed append does not leak them. *pos is then
  // left unchanged.
  mem_free(&expr);
  mem_free(&param);
  if (rc) return rc;
  *pos = static_cast<int>(p + 2 + a + b * (a + 1));
  return 0;
}

namespace {

struct Terms {
  double value = 0.0;
  std::vector<std::pair<int, double>> list;  // (variable, coefficient) in evaluator order
  bool ok = false;
};

// The constant part and linear terms of a span of the row block's code; not ok for a
// failed evaluation or a nonlinear term.
Terms linear_terms(KXmodel m, int from, int to) {
  Terms t;
  InstructionList *il = m->pInstructList;
  double v = 0.0;
  const int rc = KXexecuteInstruct(m, 0, 1, -1, 0, from, to, il->pVars->padStart, nullptr,
                                   nullptr, &v, nullptr, nullptr, nullptr);
  if (rc) return t;
  t.value = v;
  t.ok = true;
  // A head of -1 means an empty list, as for a constant span.
  const int head = il->evVarListHead.pData ? il->evVarListHead.pData[0] : -1;
  for (int k = head; k >= 0; k = il->evNodeNext.pData[k]) {
    if (il->evNodeAux.pData[k]) t.ok = false;
    t.list.emplace_back(il->evNodeVar.pData[k], il->evNodeCoef.pData[k]);
  }
  // The terms were copied first because the nodes now return to the free list. Resetting the head
  // keeps the next span's evaluation from finding this list.
  if (il->evVarListHead.pData) {
    ev_free_node_list(head, &il->nFreeHead, il->evNodeNext.pData);
    il->evVarListHead.pData[0] = -1;
    ev_free_stack_lists(&il->evLevelLink, 0, &il->nFreeHead, &il->evNodeNext, &il->evNodeAux);
  }
  return t;
}

}  // namespace

int lin_spans_proportional(KXmodel model, const int *codeA, const int *codeB, int fromA, int toA,
                           int fromB, int toB, double *ratio) {
  if (!model || !model->pInstructList || !model->pInstructList->pRows) return 0;
  InstructionList *il = model->pInstructList;
  CodeBlock *rows = il->pRows;
  const double tol = model->pGopOptions ? model->pGopOptions->dFltTol : 1e-10;
  // These fields are saved because the evaluator reads its code from the row block. Pointing that
  // block at the caller's arrays lets spans from any block be tested.
  const int loaded = model->nInstructLoaded, used = rows->nCodeUsed;
  int *const kept = rows->paiCode;
  model->nInstructLoaded = 1;
  rows->nCodeUsed = std::max(toA, toB);
  rows->paiCode = const_cast<int *>(codeA);
  const Terms A = linear_terms(model, fromA, toA);
  rows->paiCode = const_cast<int *>(codeB);
  const Terms B = A.ok ? linear_terms(model, fromB, toB) : Terms{};
  // Restored ahead of every return below, so the borrowed pointer does not stay in the model.
  rows->paiCode = kept;
  rows->nCodeUsed = used;
  model->nInstructLoaded = loaded;
  if (!A.ok || !B.ok) return 0;
  // A zero span on either side gives ratio 0 without comparing terms, which suits multiply, where
  // the product is zero in both cases.
  if ((A.list.empty() && A.value == 0.0) || (B.list.empty() && B.value == 0.0)) {
    *ratio = 0.0;
    return 1;
  }
  if (A.list.size() != B.list.size() || A.list.empty()) return 0;
  double c = 0.0;
  size_t first = 0;
  // For 2 + x and 6 + 3x the constants give c = 3, and every coefficient is then checked against
  // it. Without constants, the first coefficients set c and checking starts at the second. One
  // zero constant alone rules out proportionality.
  if (A.value != 0.0 && B.value != 0.0) {
    c = B.value / A.value;
  } else if (A.value == 0.0 && B.value == 0.0) {
    if (A.list[0].first != B.list[0].first || A.list[0].second == 0.0) return 0;
    c = B.list[0].second / A.list[0].second;
    first = 1;
  } else {
    return 0;
  }
  // Terms are matched by position, so the same variables in a different order count as not
  // proportional. The zero test also protects the division.
  for (size_t k = first; k < A.list.size(); ++k) {
    if (A.list[k].first != B.list[k].first || A.list[k].second == 0.0) return 0;
    if (std::fabs(gop_reldiff(2, c, B.list[k].second / A.list[k].second, tol)) > tol) return 0;
  }
  *ratio = c;
  return 1;
}
