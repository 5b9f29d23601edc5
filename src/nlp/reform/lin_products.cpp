// Products and powers met by the linearisation walk: a row stating x·y = 0 (or a sign
// of x·y) becomes a binary disjunction, a product with a binary factor becomes a new
// variable with four big-M rows, and a binary variable raised to a positive number
// becomes the variable itself.
#include <algorithm>

#include "nlp/reform/builders.h"
#include "nlp/reform/linearize.h"

using namespace linz;

namespace {

bool zero_number(const LinWalk &w, int q) {
  const int *c = w.fb->paiCode;
  if (c[q] != EP_PUSH_NUM) return false;
  const int k = c[q + 1];
  return k == -8 || (k >= 0 && lin_operand_value(w.numbers, w.constants, k) == 0.0);
}

bool has_word(const LinWalk &w, int from, int to, int word) {
  for (int q = from; q < to;) {
    if (w.fb->paiCode[q] == word) return true;
    const int len = lin_instruction_length(w.fb->paiCode, q);
    q += len > 0 ? len : 1;
  }
  return false;
}

}  // namespace

int lin_linearize_complementarity(LinWalk &w, int p) {
  if (w.set != 1) return 0;
  const int *c = w.fb->paiCode;
  const int b = w.fb->paiBegin[w.func], e = w.fb->paiEnd[w.func];
  if (p - 4 != b || c[p - 4] != EP_PUSH_VAR || c[p - 2] != EP_PUSH_VAR) return 0;
  // The row is the product alone, or the product plus or minus a zero number: its
  // own type states the sign of x·y.
  const bool alone = e == p + 1;
  const bool withZero = e == p + 4 && zero_number(w, p + 1) &&
                        (c[p + 3] == EP_PLUS || c[p + 3] == EP_MINUS);
  if (!alone && !withZero) return 0;
  const char sense = w.fb->pachType[w.func];
  if (sense != 'E' && sense != 'L' && sense != 'G') return 0;
  const int x = c[p - 3], y = c[p - 1];
  const Saved sv = save(w);
  const double M = bigM(w);
  int wv, b1, b2, rc = add(w, 'C', -M, M, &wv);
  rc = rc ? rc : add(w, 'B', 0, 1, &b1);
  rc = rc ? rc : add(w, 'B', 0, 1, &b2);
  // Four rows "v -/+ M b <=/>= 0", by the sense.
  struct Row {
    int v, bin;
    bool upper;
  };
  Row rows[4];
  if (sense == 'E') {
    rows[0] = {x, b1, true}, rows[1] = {x, b1, false}, rows[2] = {y, b2, true},
    rows[3] = {y, b2, false};
  } else if (sense == 'L') {
    rows[0] = {x, b1, true}, rows[1] = {y, b1, false}, rows[2] = {y, b2, true},
    rows[3] = {x, b2, false};
  } else {
    rows[0] = {x, b1, true}, rows[1] = {y, b1, true}, rows[2] = {x, b2, false},
    rows[3] = {y, b2, false};
  }
  for (const Row &r : rows) {
    rc = rc ? rc : var(w, r.v);
    rc = rc ? rc : times(w, -1, r.bin, r.upper ? EP_MINUS : EP_PLUS);
    rc = rc ? rc : close(w, r.upper ? 'L' : 'G');
  }
  rc = rc ? rc : var(w, b1);
  rc = rc ? rc : var(w, b2);
  rc = rc ? rc : op(w, EP_PLUS);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  // x y MULTIPLY becomes w: the pushes at p-4 and p-2 and the operator.
  int *code = w.fb->paiCode;
  code[p - 4] = EP_PUSH_VAR;
  code[p - 3] = wv;
  lin_blank_code_range(w.fb, p - 2, p + 1);
  return 0;
}

int lin_reorder_product_chain(LinWalk &w, int p) {
  // Chains of products of single pushes are left in their written order; the binary
  // product below still takes a binary factor on either side.
  (void)w;
  (void)p;
  return 0;
}

int lin_linearize_binary_product(LinWalk &w, int p) {
  const int t = *w.top;
  if (t < 1) return 0;
  const int xs = start(w, t - 1), xe = start(w, t), ys = xe, ye = p;
  const int *c = w.fb->paiCode;
  if (!has_word(w, xs, xe, EP_PUSH_VAR) || !has_word(w, ys, ye, EP_PUSH_VAR)) return 0;
  int bx = -1, by = -1;
  const bool xb = is_binary_push(w, xs, xe, &bx), yb = is_binary_push(w, ys, ye, &by);
  if (!xb && !yb) return 0;
  const int b = xb ? bx : by;
  const int gs = xb ? ys : xs, ge = xb ? ye : xe;
  const bool bExact = xb ? xe - xs == 2 : ye - ys == 2;
  const double M = bigM(w);
  double lo = -M, up = M;
  char type = 'C';
  if (xb && yb) {
    type = 'B';
    lo = 0.0;
    up = 1.0;
  } else if (ge - gs == 2 && c[gs] == EP_PUSH_VAR && bExact) {
    const int v = c[gs + 1];
    lo = std::min(0.0, std::max(w.vars->padLower[v], -M));
    up = std::max(0.0, std::min(w.vars->padUpper[v], M));
  }
  const Saved sv = save(w);
  int wv, rc = add(w, type, lo, up, &wv);
  // w - g + M b - M <= 0; w - g - M b + M >= 0; w - M b <= 0; w + M b >= 0
  for (int k = 0; k < 2; ++k) {
    rc = rc ? rc : var(w, wv);
    rc = rc ? rc : copy(w, gs, ge);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : times(w, -1, b, k == 0 ? EP_PLUS : EP_MINUS);
    rc = rc ? rc : num(w, -1);
    rc = rc ? rc : op(w, k == 0 ? EP_MINUS : EP_PLUS);
    rc = rc ? rc : close(w, k == 0 ? 'L' : 'G');
  }
  for (int k = 0; k < 2; ++k) {
    rc = rc ? rc : var(w, wv);
    rc = rc ? rc : times(w, -1, b, k == 0 ? EP_MINUS : EP_PLUS);
    rc = rc ? rc : close(w, k == 0 ? 'L' : 'G');
  }
  if (rc) return fail(w, sv, rc);
  // The operator word stays: the walk pops as for any product; w times nothing is
  // not left behind because the whole span from x's start through p is replaced.
  replace(w, xs, p, wv);
  return 0;
}

int lin_reduce_binary_power(LinWalk &w, int p) {
  const int t = *w.top;
  if (t < 1) return 0;
  const int bs = start(w, t - 1), be = start(w, t), es = be, ee = p;
  const int *c = w.fb->paiCode;
  if (be - bs == 2 && c[bs] == EP_PUSH_NUM) return 0;
  if (ee - es == 2 && c[es] == EP_PUSH_VAR) return 0;
  if (!is_binary_push(w, bs, be, nullptr)) return 0;
  if (c[es] != EP_PUSH_NUM) return 0;
  for (int q = es + 2; q < ee; ++q)
    if (c[q] != EP_NO_OP) return 0;
  if (!(lin_operand_value(w.numbers, w.constants, c[es + 1]) > 0.0)) return 0;
  lin_blank_code_range(w.fb, bs + 2, p + 1);
  return 0;
}
