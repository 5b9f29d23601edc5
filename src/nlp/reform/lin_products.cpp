// Products and powers met by the linearisation walk: a row stating x·y = 0 (or a sign
// of x·y) becomes a binary disjunction, a product with a binary factor becomes a new
// variable with four big-M rows, and a binary variable raised to a positive number
// becomes the variable itself.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// The sense a slack ending states for the product: "z PLUS" says product = z (so 'E'
// for z fixed at 0, 'G' for z >= 0), "NEGATE z PLUS" says product = -z ('L' for
// z >= 0).  flip reverses both (the zero number written before the product, which
// negates the difference).  0 when the ending says nothing.
char slack_sense(const LinWalk &w, int q, int end, bool flip) {
  const int *c = w.fb->paiCode;
  auto bounds = [&](int v, double *l, double *u) {
    if (v < 0 || v >= w.vars->nCount) return false;
    *l = w.vars->padLower[v], *u = w.vars->padUpper[v];
    return true;
  };
  double l = 0.0, u = 0.0;
  char s = 0;
  if (end == q + 3 && c[q] == EP_PUSH_VAR && c[q + 2] == EP_PLUS && bounds(c[q + 1], &l, &u))
    s = l == 0.0 && u == 0.0 ? 'E' : (l >= 0.0 ? 'G' : 0);
  else if (end == q + 4 && c[q] == EP_NEGATE && c[q + 1] == EP_PUSH_VAR && c[q + 3] == EP_PLUS &&
           bounds(c[q + 2], &l, &u))
    s = l >= 0.0 ? 'L' : 0;
  if (flip && s) s = s == 'G' ? 'L' : (s == 'L' ? 'G' : 'E');
  return s;
}

// A row k tying the slack z to w: "z zero MINUS NEGATE" (or "zero z MINUS NEGATE") and a
// slack ending, searched cyclically after row i.
char linked_sense(const LinWalk &w, int i, int z) {
  CodeBlock *rb = w.rb;
  const int n = rb->nFuncs;
  LinWalk k = w;
  k.fb = rb;
  for (int s = 1; s < n; ++s) {
    const int r = (i + s) % n;
    const int b = rb->paiBegin[r], e = rb->paiEnd[r];
    if (rb->pachType[r] != 'E' || (e - b != 9 && e - b != 10)) continue;
    const int *c = rb->paiCode;
    const bool zFirst = c[b] == EP_PUSH_VAR && c[b + 1] == z && zero_number(k, b + 2);
    const bool zeroFirst = zero_number(k, b) && c[b + 2] == EP_PUSH_VAR && c[b + 3] == z;
    if ((!zFirst && !zeroFirst) || c[b + 4] != EP_MINUS || c[b + 5] != EP_NEGATE) continue;
    if (const char sense = slack_sense(k, b + 6, e, zeroFirst)) return sense;
  }
  return 0;
}

// The sign of x·y that the row states, or 0.
char row_sense(const LinWalk &w, int p) {
  const int *c = w.fb->paiCode;
  const int b = w.fb->paiBegin[w.func], e = w.fb->paiEnd[w.func];
  const bool afterZero = p - 6 == b && zero_number(w, b);
  if ((p - 4 != b && !afterZero) || c[p - 4] != EP_PUSH_VAR || c[p - 2] != EP_PUSH_VAR) return 0;
  if (afterZero)  // zero, x y MULTIPLY, MINUS, NEGATE, ending
    return p + 3 <= e && c[p + 1] == EP_MINUS && c[p + 2] == EP_NEGATE ? slack_sense(w, p + 3, e, true)
                                                                       : 0;
  // x y MULTIPLY, zero, MINUS, NEGATE, ending.
  if ((e == p + 8 || e == p + 9) && zero_number(w, p + 1) && c[p + 3] == EP_MINUS &&
      c[p + 4] == EP_NEGATE)
    return slack_sense(w, p + 5, e, false);
  // x y MULTIPLY, NEGATE, z PLUS, with z tied to a slack by another row.
  if (e == p + 5 && c[p + 1] == EP_NEGATE && c[p + 2] == EP_PUSH_VAR && c[p + 4] == EP_PLUS &&
      w.rb->nFuncs >= 2)
    return linked_sense(w, w.func, c[p + 3]);
  // The product alone, or plus or minus a zero number: the row's own type.
  const bool alone = e == p + 1;
  const bool withZero = e == p + 4 && zero_number(w, p + 1) &&
                        (c[p + 3] == EP_PLUS || c[p + 3] == EP_MINUS);
  const char t = w.fb->pachType[w.func];
  return (alone || withZero) && (t == 'E' || t == 'L' || t == 'G') ? t : 0;
}

}  // namespace

int lin_linearize_complementarity(LinWalk &w, int p) {
  if (w.set != 1) return 0;
  const char sense = row_sense(w, p);
  if (!sense) return 0;
  const int *c = w.fb->paiCode;
  const int x = c[p - 3], y = c[p - 1];
  const Saved sv = save(w);
  // Each factor must be able to reach its bounds with its binary at 1.
  const auto reach = [&](int v) {
    return std::max(std::fabs(w.vars->padLower[v]), std::fabs(w.vars->padUpper[v]));
  };
  BigM bm;
  int wv, b1, b2, rc = size_big_m(w, std::max(reach(x), reach(y)), &bm);
  const double M = bm.value;
  rc = rc ? rc : add(w, 'C', -M, M, &wv);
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
    rc = rc ? rc : times(w, bm.operand, r.bin, r.upper ? EP_MINUS : EP_PLUS);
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

// A chain of products of single pushes (x y MULTIPLY, then push MULTIPLY ...) gets its
// variables ahead of its numbers and, among the variables, its non-binary ones ahead of
// its binaries, so that the products with binaries come last and each can take a
// linearised product as its other factor.  Factors move as whole two-word pushes.
int lin_reorder_product_chain(LinWalk &w, int p) {
  const int t = *w.top;
  if (t < 1) return 0;
  int *c = w.fb->paiCode;
  const int end = w.fb->paiEnd[w.func];
  const int xs = start(w, t - 1), ys = start(w, t);
  auto push = [&](int q) { return c[q] == EP_PUSH_VAR || c[q] == EP_PUSH_NUM; };
  if (ys - xs != 2 || p - ys != 2 || !push(xs) || !push(ys)) return 0;
  if (p + 3 >= end || c[p] != EP_MULTIPLY || !push(p + 1) || c[p + 3] != EP_MULTIPLY) return 0;
  std::vector<int> pos{xs, ys};
  for (int q = p + 1; q + 2 < end && push(q) && c[q + 2] == EP_MULTIPLY; q += 3) pos.push_back(q);
  auto swap_factors = [&](int i, int j) {
    std::swap(c[pos[i]], c[pos[j]]);
    std::swap(c[pos[i] + 1], c[pos[j] + 1]);
  };
  // Moves the factors that `first` picks ahead of the others among the first n, keeping
  // their order.
  auto partition = [&](int n, auto first) {
    int k = 0;
    while (k < n && first(k)) ++k;
    for (int j = k + 1; j < n; ++j)
      if (first(j)) swap_factors(k++, j);
    return k;
  };
  auto is_var = [&](int i) { return c[pos[i]] == EP_PUSH_VAR; };
  auto not_binary = [&](int i) {
    const int v = c[pos[i] + 1];
    return !(v >= 0 && v < w.vars->nCount && w.vars->pachType[v] == 'B');
  };
  const int nVars = partition(static_cast<int>(pos.size()), is_var);
  partition(nVars, not_binary);
  int *mark = w.stack->panClass;
  mark[t - 1] = is_var(0) ? 1 : 0;
  mark[t] = is_var(1) ? 1 : 0;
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
  // With b at 0 the rows hold w at 0 and g free, with b at 1 they tie w to g: M must
  // reach |g|.
  BigM bm;
  if (int rc = size_big_m(w, xb && yb ? 1.0 : magnitude(w, gs, ge), &bm)) return rc;
  const double M = bm.value;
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
    rc = rc ? rc : times(w, bm.operand, b, k == 0 ? EP_PLUS : EP_MINUS);
    rc = rc ? rc : num(w, bm.operand);
    rc = rc ? rc : op(w, k == 0 ? EP_MINUS : EP_PLUS);
    rc = rc ? rc : close(w, k == 0 ? 'L' : 'G');
  }
  for (int k = 0; k < 2; ++k) {
    rc = rc ? rc : var(w, wv);
    rc = rc ? rc : times(w, bm.operand, b, k == 0 ? EP_MINUS : EP_PLUS);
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
