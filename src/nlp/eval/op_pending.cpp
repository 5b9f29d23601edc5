// Operators whose own rules the evaluator does not have (the least-squares code).  In a
// symbolic pass each marks the variables of its operands nonlinear and gives the value
// 0, so that models using them still load and classify as nonlinear; any other work
// answers 2067, as for a code without a rule.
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
  *operands = inl_operator_pops(code);
  return *operands >= 0;
}

}  // namespace

int ev_op_pending(EvalCall &c, int code) {
  if (!c.symbolic()) return kBad;
  long long k = 0, words = 0;
  if (!shape(c, code, &k, &words)) return kBad;
  c.pos += static_cast<int>(words);
  if (k < 1 || k > c.top + 1LL) return kBad;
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
