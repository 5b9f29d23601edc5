// Operators whose own rules the evaluator does not have yet (the elementary, special,
// logical, aggregate, vector and distribution operators) and the least-squares code.
// In a symbolic pass each marks the variables of its operands nonlinear and gives the
// value 0 (EP_SUM adds its operands as EP_PLUS does), so that models using them still load and classify as nonlinear; any other
// work answers 2067, as for a code without a rule.
//
// An operator without variable operands has a constant the pass cannot compute: it
// leaves a marked node without variable (-1) in its level's list, which keeps every
// operator above it nonlinear, and which the end of the pass takes out again (a
// function whose result would be linear apart from it answers 2029).
#include "model/model.h"
#include "nlp/eval/eval_ops.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// Operands and operand words of the code at the position; false when its words run
// past the stretch or a count is out of range.
bool shape(const EvalCall &c, int code, long long *operands, long long *words) {
  auto word = [&](int k) -> long long { return c.code[c.pos + k]; };
  auto have = [&](long long k) { return c.pos + k < c.end; };
  *words = 0;
  switch (code) {
    case EP_PI:
    case EP_TRUE:
    case EP_FALSE:
      *operands = 0;
      return true;
    case EP_USRCOD:
      *operands = 0;
      *words = 1;
      return have(1);
    case EP_SUMPROD: {
      if (!have(2)) return false;
      const long long n = word(1), k = word(2);
      *operands = n * k;
      *words = 2;
      return n >= 1 && k >= 1;
    }
    case EP_SUMIF:
    case EP_VLOOKUP: {
      *words = code == EP_VLOOKUP ? 2 : 1;
      if (!have(*words)) return false;
      const long long n = word(1);
      *operands = 2 * n + 1;
      return n >= 1;
    }
    case EP_LSQ: {
      if (!have(2)) return false;
      const long long a = word(1), b = word(2);
      if (a < 0 || b < 0) return false;
      *words = 2 + a + (a + 1) * b;
      *operands = 1;
      return have(*words);
    }
    default:
      break;
  }
  if (lin_has_one_operand_word(code)) {
    if (!have(1)) return false;
    *operands = word(1);
    *words = 1;
    return *operands >= 1;
  }
  *operands = inl_operator_pops(code);
  return *operands >= 0;
}

}  // namespace

int ev_op_pending(EvalCall &c, int code) {
  if (!c.symbolic()) return kBad;
  long long k = 0, words = 0;
  if (!shape(c, code, &k, &words)) return kBad;
  c.pos += static_cast<int>(words);
  if (code == EP_USRCOD) return 0;
  if (code == EP_PI) return ev_push_constant(c, 3.141592653589793, 0, 0);
  if (code == EP_TRUE || code == EP_FALSE)
    return ev_push_constant(c, code == EP_TRUE ? 1.0 : 0.0, 0, 0);
  if (code == EP_VMULT && k == 1) return c.top >= 0 ? 0 : kBad;
  if (code == EP_SUM) {
    // A sum is linear: its operands add as by EP_PLUS, from the top down.
    if (k > c.top + 1LL) return kBad;
    for (long long j = 1; j < k; ++j)
      if (int rc = ev_op_plus_minus(c, EP_PLUS)) return rc;
    return 0;
  }
  if (k < 1 || k > c.top + 1LL) {
    if (k == 0) {
      // An operand-free operator of unknown value.
      if (int rc = ev_push_constant(c, 0.0, 0, 0)) return rc;
      k = 1;
    } else {
      return kBad;
    }
  }
  const int base = c.top - static_cast<int>(k) + 1;
  bool vars = false;
  for (int j = base; j <= c.top; ++j) vars = vars || c.vlist()[j] >= 0;
  if (!vars) {
    int node = -1;
    if (ev_take_node(c.il, -1, 1.0, 1, &node)) return KXERR_NOT_ENOUGH_MEMORY;
    c.vlist()[base] = node;
  }
  const int last = c.top;
  if (int rc = ev_nonlinear_merge(c, base, last, code)) return rc;
  c.top = base;
  return 0;
}
