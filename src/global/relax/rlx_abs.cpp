// Relaxation of ABS: |x| stated exactly with a binary b choosing the sign of x and
// the two parts p, q of x:  w = p + q,  p <= U·b,  q <= V·(1 - b),  x = p - q.
#include <cmath>

#include "global/relax/relax.h"
#include "model/model.h"
#include "env/options/gop_options.h"
#include "nlp/reform/builders.h"

namespace {

// Adds the rows that make w equal |x| exactly, together with a binary column b and two nonnegative
// columns p and q. rlx_abs passes abs_rows as a rule to rlx_unary_frame; the RlxFrame brings the
// operand x, the result w and the bounds of x. At level 3, or when a bound is too large to serve
// as a coefficient, it adds nothing and returns 0.
int abs_rows(RlxFrame &f) {
  if (rlx_level(f.mode) == 3) return 0;
  KXmodel m = f.model;
  const GopOptions *g = m->pGopOptions;
  // The factor puts the cutoff just above the bound limit, so a bound sitting at the limit still
  // passes.
  const double B = (1.0 + (g ? g->dBoxTol : 1e-6)) * (g ? g->dBndLim : 1e10);
  const double lo = f.lo, hi = f.hi;
  if (std::fabs(lo) >= B || std::fabs(hi) >= B) return 0;
  // For x in [-3, 5], U = 5 and V = 3: b = 1 forces q = 0 and x = p, while b = 0 forces p = 0 and
  // x = -q.
  const double U = std::fmax(0.0, hi), V = std::fmax(0.0, -lo);
  InstructionList *il = m->pInstructList;
  NlpVarData *vars = il->pVars;
  CodeBlock *rows = il->pRows;
  NumberTable *nt = il->pNumbers;
  int b = -1, p = -1, q = -1;
  int rc = lin_add_variable(vars, 0.0, 1.0, 'B', &b);
  // When x cannot change sign one part is fixed at 0: x in [2, 5] gives p in [2, 5] and q in [0,
  // 0].
  rc = rc ? rc : lin_add_variable(vars, std::fmax(0.0, lo), std::fmax(0.0, hi), 'C', &p);
  rc = rc ? rc : lin_add_variable(vars, std::fmax(0.0, -hi), std::fmax(0.0, -lo), 'C', &q);
  if (rc) return rc;
  // w - p - q = 0
  rc = lin_emit(rows, EP_PUSH_VAR, f.w);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, p);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, q);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'E');
  // p - U·b <= 0
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, p);
  rc = rc ? rc : lin_emit_push_number(rows, nt, U);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, b);
  rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'L');
  // q - V + V·b <= 0
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, q);
  rc = rc ? rc : lin_emit_push_number(rows, nt, V);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_emit_push_number(rows, nt, V);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, b);
  rc = rc ? rc : lin_emit(rows, EP_MULTIPLY, 0);
  rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
  rc = rc ? rc : lin_add_function(rows, 'L');
  // x - p + q = 0
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, f.x);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, p);
  rc = rc ? rc : lin_emit(rows, EP_MINUS, 0);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, q);
  rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
  return rc ? rc : lin_add_function(rows, 'E');
}

}  // namespace

int rlx_abs(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, abs_rows, true});
}
