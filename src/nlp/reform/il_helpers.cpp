// Operator classes, accepted statuses and errors, truncations and the implied-integer
// test of an equality row.
#include "nlp/reform/il_helpers.h"

#include <cmath>

#include "model/model.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/records.h"
#include "nlp/reform/lin_services.h"

namespace {

bool in(int code, int lo, int hi) { return code >= lo && code <= hi; }

}  // namespace

// The ranges include both ends, and a code in a gap between them counts as linear: 1022 lies
// between 1021 and 1023 and gives 0.
int lin_is_nonlinear_op(int c) {
  return in(c, 1003, 1005) || in(c, 1019, 1021) || in(c, 1023, 1029) || c == 1031 ||
         in(c, 1035, 1037) || in(c, 1039, 1054) || in(c, 1064, 1069) || in(c, 1077, 1089) ||
         c == 1093 || c == 1094 || in(c, 1096, 1098) || in(c, 1100, 1160) || in(c, 1163, 1166);
}

int lin_is_logical_op(int c) {
  switch (c) {
    case EP_ABS:
    case EP_IF:
    case EP_SIGN:
    case EP_FLOOR:
    case EP_MIN:
    case EP_MAX:
    case EP_VAND:
    case EP_VOR:
    case EP_INT:
    case -EP_MULTIPLY: return 1;
    // Relies on the comparison and logic codes lying together from EP_EQUAL to EP_NOT; a code
    // placed between them joins both this set and the discontinuous one.
    default: return in(c, EP_EQUAL, EP_NOT);
  }
}

int lin_is_discontinuous_op(int c) {
  switch (c) {
    case EP_ATAN2:
    case EP_IF:
    case EP_SIGN:
    case EP_FLOOR:
    case EP_PEB:
    case EP_MIN:
    case EP_MAX:
    case EP_VAND:
    case EP_VOR:
    case EP_INT: return 1;
    default: return in(c, EP_EQUAL, EP_NOT);
  }
}

int lin_is_queue_op(int c) {
  return c == EP_PEL || c == EP_PEB || c == EP_PPS || c == EP_PPSINV || c == EP_PSDENS;
}

int lin_is_periodic_op(int c) {
  switch (c) {
    case EP_SIN:
    case EP_COS:
    case EP_TAN:
    case EP_MOD:
    case EP_PSN:
    case EP_PSL:
    case EP_SIGN:
    case EP_WRAP:
    case EP_NORMDENS:
    case EP_LNPSNX:
    case EP_LNCPSN: return 1;
    default: return 0;
  }
}

int lin_status_has_solution(int s) { return s == 1 || s == 2 || s == 5 || s == 7 || s == 8; }
int lin_status_is_1_or_2(int s) { return s == 1 || s == 2; }
// 3 and 9 end a solve without a usable point, so a caller must still ask lin_status_has_solution
// before it reads one.
int lin_status_is_solved(int s) { return lin_status_has_solution(s) || s == 3 || s == 9; }

int lin_is_tolerated_error(int e) {
  switch (e) {
    case 0:
    case 2016:
    case 2017:
    case 2018:
    case 2019:
    case 2021:
    case 2037:
    case 2038:
    case 2039: return 1;
    default: return 0;
  }
}

int lin_is_integer_type(char t) { return t == 'I' || t == 'B'; }

void lin_clamp_infinity(double *v) {
  if (!v) return;
  if (*v > 1e30) *v = 1e30;
  if (*v < -1e30) *v = -1e30;
}

double lin_trunc_tol(double x, double tol) {
  double whole = 0.0;
  const double frac = std::modf(x, &whole);
  // std::modf gives both parts the sign of x, so the step follows that sign: with tol 0.001,
  // 2.9995 becomes 3 and -2.9995 becomes -3, while 2.5 becomes 2.
  if (std::fabs(frac) >= 1.0 - tol) whole += frac > 0 ? 1.0 : -1.0;
  return whole;
}

int lin_trunc_int(double x) {
  // Converting NaN to int is undefined, so it is caught before the cast.
  if (std::isnan(x)) return 0;
  double whole = 0.0;
  const double frac = std::modf(x, &whole);
  if (std::fabs(frac) >= 0.9999999999) whole += frac > 0 ? 1.0 : -1.0;
  if (std::fabs(whole) >= 2147483647.0) return 2147483647;
  return static_cast<int>(whole);
}

namespace {

// Steps 3 to 5 of the test over the term list of a symbolic pass.
int integral_column(const InstructionList *il, int head, int *column, char *type) {
  const NlpVarData *v = il->pVars;
  int candidate = -1;
  for (int k = head; k >= 0; k = il->evNodeNext.pData[k]) {
    if (il->evNodeAux.pData[k]) return 0;
    const double a = il->evNodeCoef.pData[k];
    const int j = il->evNodeVar.pData[k];
    const bool integer = j >= 0 && j < v->nCount && lin_is_integer_type(v->pachType[j]);
    if (a == 1.0 || a == -1.0) {
      if (j < 0 || j >= v->nCount) return 0;
      if (integer) continue;
      // A second continuous column ends the test: in x + y = 1 neither has to be whole.
      if (candidate >= 0) return 0;
      candidate = j;
    } else {
      // A continuous column with another coefficient fails too: 2x + i = 0 with i = 1 gives x =
      // -0.5.
      if (!integer) return 0;
      if (a != 0.0 && std::floor(a) != a) return 0;
    }
  }
  // With no continuous column there is nothing to derive. The outputs are written only past this
  // point, so a failed test leaves the caller's values alone.
  if (candidate < 0) return 0;
  if (column) *column = candidate;
  if (type)
    *type = v->padLower[candidate] == 0.0 && v->padUpper[candidate] == 1.0 ? 'B' : 'I';
  return 1;
}

}  // namespace

int lin_eval_subexpression(KXmodel model, int row, int *column, char *type) {
  if (!model || !model->pInstructList) return 0;
  InstructionList *il = model->pInstructList;
  const CodeBlock *rows = il->pRows;
  int *head = il->evVarListHead.pData;
  // Cleared before the pass so that the clean-up below cannot mistake an old head for this row's
  // list.
  if (head) *head = -1;
  if (!rows || !il->pVars || row < 0 || row >= rows->nFuncs) return 0;
  if (il->pVars->nIntCount < 1 || rows->pachType[row] != 'E') return 0;
  double constant = 0.0;
  int result = 0;
  const int rc = KXexecuteInstruct(model, 0, 1, -1, 0, rows->paiBegin[row], rows->paiEnd[row],
                                   il->pVars->padStart, nullptr, nullptr, &constant, nullptr,
                                   nullptr, nullptr);
  head = il->evVarListHead.pData;
  // A fractional constant breaks the argument: x + i = 2.5 makes x fractional for every whole i.
  if (rc == 0 && head && std::floor(constant) == constant && *head >= 0)
    result = integral_column(il, *head, column, type);
  // Runs also after an evaluator error, so nodes already linked go back to the free list and the
  // head is left empty.
  if (head && *head >= 0) {
    ev_free_node_list(*head, &il->nFreeHead, il->evNodeNext.pData);
    *head = -1;
  }
  return result;
}
