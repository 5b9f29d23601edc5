// Big-M linearisations of ABS, MIN, MAX, SIGN, FLOOR, NOT, the comparisons, EQUAL,
// NOT_EQUAL, AND, OR and IF.  Each adds its auxiliary variables, appends its rows to
// the row block and overwrites the operator's sub-expression by a push of the result
// variable followed by EP_NO_OP words, which the compaction removes later.
#include "nlp/reform/linearize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nlp/reform/builders.h"

namespace linz {

int start(const LinWalk &w, int k) { return w.stack->paiInput[k]; }
int end(const LinWalk &w, int k, int p) { return k < *w.top ? w.stack->paiInput[k + 1] : p; }
int var(LinWalk &w, int j) { return lin_emit(w.rb, EP_PUSH_VAR, j); }
int num(LinWalk &w, int operand) { return lin_emit(w.rb, EP_PUSH_NUM, operand); }
int op(LinWalk &w, int code) { return lin_emit(w.rb, code, 0); }
int copy(LinWalk &w, int from, int to) { return lin_copy_instructions(w.fb, w.rb, from, to); }
int close(LinWalk &w, char type) { return lin_add_function(w.rb, type); }
int times(LinWalk &w, int k, int v, int combine) {
  int rc = num(w, k);
  rc = rc ? rc : var(w, v);
  rc = rc ? rc : op(w, EP_MULTIPLY);
  return rc ? rc : op(w, combine);
}
int plus_var(LinWalk &w, int v) {
  int rc = var(w, v);
  return rc ? rc : op(w, EP_PLUS);
}
int minus_var(LinWalk &w, int v) {
  int rc = var(w, v);
  return rc ? rc : op(w, EP_MINUS);
}
double bigM(const LinWalk &w) { return w.constants ? w.constants[0] : 1e5; }
int add(LinWalk &w, char type, double lo, double up, int *index) {
  return lin_add_variable(w.vars, lo, up, type, index);
}

Saved save(const LinWalk &w) {
  return Saved{w.vars->nCount, w.vars->nAdded, w.vars->nIntCount, w.fb->nFuncs};
}

int fail(LinWalk &w, const Saved &s, int rc) {
  w.vars->nCount = s.vars;
  w.vars->nAdded = s.added;
  w.vars->nIntCount = s.ints;
  w.fb->nFuncs = s.funcs;
  return rc;
}

void replace(LinWalk &w, int s, int last, int v) {
  w.fb->paiCode[s] = EP_PUSH_VAR;
  w.fb->paiCode[s + 1] = v;
  lin_blank_code_range(w.fb, s + 2, last + 1);
}

bool is_binary_push(const LinWalk &w, int from, int to, int *v) {
  const int *c = w.fb->paiCode;
  if (to - from < 2 || c[from] != EP_PUSH_VAR) return false;
  for (int q = from + 2; q < to; ++q)
    if (c[q] != EP_NO_OP) return false;
  const int j = c[from + 1];
  if (j < 0 || j >= w.vars->nCount || w.vars->pachType[j] != 'B') return false;
  if (v) *v = j;
  return true;
}

}  // namespace linz

using namespace linz;

namespace {

double delta(const LinWalk &w) { return w.constants ? std::fabs(w.constants[1]) : 0.0; }

// The largest magnitude of g1 - g2 over the variables' bounds; HUGE_VAL when unknown.
double difference(const LinWalk &w, int s1, int e1, int s2, int e2) {
  double l1 = 0.0, u1 = 0.0, l2 = 0.0, u2 = 0.0;
  if (!range_of(w, s1, e1, &l1, &u1) || !range_of(w, s2, e2, &l2, &u2)) return HUGE_VAL;
  return std::max(std::fabs(u1 - l2), std::fabs(u2 - l1));
}

// delta * (a - b) combined into the row.
int delta_diff(LinWalk &w, int a, int b, int combine) {
  int rc = num(w, -2);
  rc = rc ? rc : var(w, a);
  rc = rc ? rc : var(w, b);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : op(w, EP_MULTIPLY);
  return rc ? rc : op(w, combine);
}

}  // namespace

int lin_linearize_abs(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int t = *w.top, s = start(w, t), e = p;
  // p and n are the positive and negative parts of g: M must reach |g|.
  BigM bm;
  int pp, n, a, b, rc = size_big_m(w, magnitude(w, s, e), &bm);
  const double M = bm.value;
  rc = rc ? rc : add(w, 'C', 0.0, M, &pp);
  rc = rc ? rc : add(w, 'C', 0.0, M, &n);
  rc = rc ? rc : add(w, 'C', 0.0, M, &a);
  rc = rc ? rc : add(w, 'B', 0.0, 1.0, &b);
  // a - p - n = 0
  rc = rc ? rc : var(w, a);
  rc = rc ? rc : minus_var(w, pp);
  rc = rc ? rc : minus_var(w, n);
  rc = rc ? rc : close(w, 'E');
  // p - M b <= 0
  rc = rc ? rc : var(w, pp);
  rc = rc ? rc : times(w, bm.operand, b, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // n - M + M b <= 0
  rc = rc ? rc : var(w, n);
  rc = rc ? rc : num(w, bm.operand);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, b, EP_PLUS);
  rc = rc ? rc : close(w, 'L');
  // g - p + n = 0
  rc = rc ? rc : copy(w, s, e);
  rc = rc ? rc : minus_var(w, pp);
  rc = rc ? rc : plus_var(w, n);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  replace(w, s, p, a);
  return 0;
}

int lin_linearize_min_max(LinWalk &w, int p, int k) {
  const Saved sv = save(w);
  const bool isMin = w.fb->paiCode[p] == EP_MIN;
  const int t = *w.top, low = t - k + 1, s = start(w, low);
  // z lies in the hull of the operands, and the row of an operand whose binary is 1
  // must hold at the distance of z from it: M must reach the width of the hull.
  double hullLo = HUGE_VAL, hullHi = -HUGE_VAL;
  bool known = true;
  for (int j = low; j <= t && known; ++j) {
    double lo = 0.0, hi = 0.0;
    known = range_of(w, start(w, j), end(w, j, p), &lo, &hi);
    hullLo = std::min(hullLo, lo);
    hullHi = std::max(hullHi, hi);
  }
  const double width =
      known ? std::max(hullHi - hullLo, std::max(std::fabs(hullLo), std::fabs(hullHi))) : HUGE_VAL;
  BigM bm;
  int z, rc = size_big_m(w, width, &bm);
  const double M = bm.value;
  rc = rc ? rc : add(w, 'C', -M, M, &z);
  std::vector<int> b(k, -1);
  for (int j = 0; j < k && !rc; ++j) rc = add(w, 'B', 0.0, 1.0, &b[j]);
  // Operands from the top of the stack down.
  for (int j = 0; j < k && !rc; ++j) {
    const int e = t - j, gs = start(w, e), ge = end(w, e, p);
    rc = var(w, z);
    rc = rc ? rc : copy(w, gs, ge);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : close(w, isMin ? 'L' : 'G');
    rc = rc ? rc : var(w, z);
    rc = rc ? rc : times(w, bm.operand, b[j], isMin ? EP_PLUS : EP_MINUS);
    rc = rc ? rc : copy(w, gs, ge);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : close(w, isMin ? 'G' : 'L');
  }
  for (int j = 0; j < k && !rc; ++j) {
    rc = var(w, b[j]);
    if (!rc && j > 0) rc = op(w, EP_PLUS);
  }
  if (!rc) {
    int operand = -8;
    if (k - 1 == 1) operand = -6;
    else if (k - 1 != 0) rc = lin_add_number(w.numbers, k - 1.0, &operand);
    rc = rc ? rc : num(w, operand);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : close(w, 'E');
  }
  if (rc) return fail(w, sv, rc);
  replace(w, s, p + 1, z);  // the count word goes too
  *w.top = low;
  return 0;
}

int lin_linearize_sign(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int s = start(w, *w.top);
  // n and p are the negative and positive parts of g.
  BigM bm;
  int bn, bp, bz, sg, n, pp, rc = size_big_m(w, magnitude(w, s, p), &bm);
  const double M = bm.value;
  rc = rc ? rc : add(w, 'B', 0, sign_switch_upper(w, s, p, true), &bn);
  rc = rc ? rc : add(w, 'B', 0, sign_switch_upper(w, s, p, false), &bp);
  rc = rc ? rc : add(w, 'B', 0, 1, &bz);
  rc = rc ? rc : add(w, 'C', -1, 1, &sg);
  rc = rc ? rc : add(w, 'C', 0, M, &n);
  rc = rc ? rc : add(w, 'C', 0, M, &pp);
  // g + n - p = 0
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : plus_var(w, n);
  rc = rc ? rc : minus_var(w, pp);
  rc = rc ? rc : close(w, 'E');
  // bp - bn - s = 0
  rc = rc ? rc : var(w, bp);
  rc = rc ? rc : minus_var(w, bn);
  rc = rc ? rc : minus_var(w, sg);
  rc = rc ? rc : close(w, 'E');
  // bn + bp + bz - 1 = 0
  rc = rc ? rc : var(w, bn);
  rc = rc ? rc : plus_var(w, bp);
  rc = rc ? rc : plus_var(w, bz);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  // n - delta bn >= 0; n - M bn <= 0; p - delta bp >= 0; p - M bp <= 0
  const int pairs[2][2] = {{n, bn}, {pp, bp}};
  for (const auto &q : pairs) {
    rc = rc ? rc : var(w, q[0]);
    rc = rc ? rc : times(w, -2, q[1], EP_MINUS);
    rc = rc ? rc : close(w, 'G');
    rc = rc ? rc : var(w, q[0]);
    rc = rc ? rc : times(w, bm.operand, q[1], EP_MINUS);
    rc = rc ? rc : close(w, 'L');
  }
  if (rc) return fail(w, sv, rc);
  replace(w, s, p, sg);
  return 0;
}

int lin_linearize_floor(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int s = start(w, *w.top);
  // y is within 1 of g.
  BigM bm;
  int y, bneg, bpos, rc = size_big_m(w, magnitude(w, s, p) + 1.0, &bm);
  const double M = bm.value;
  rc = rc ? rc : add(w, 'I', -M, M, &y);
  rc = rc ? rc : add(w, 'B', 0, 1, &bneg);
  rc = rc ? rc : add(w, 'B', 0, 1, &bpos);
  // bneg + bpos - 1 = 0
  rc = rc ? rc : var(w, bneg);
  rc = rc ? rc : plus_var(w, bpos);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  // y - g + 1 - delta >= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_PLUS);
  rc = rc ? rc : num(w, -2);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'G');
  // y - g - 1 + delta <= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : num(w, -2);
  rc = rc ? rc : op(w, EP_PLUS);
  rc = rc ? rc : close(w, 'L');
  // y + M bneg >= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : times(w, bm.operand, bneg, EP_PLUS);
  rc = rc ? rc : close(w, 'G');
  // y - g - M bneg <= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, bneg, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // y - M bpos <= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : times(w, bm.operand, bpos, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // y - g + M bpos >= 0
  rc = rc ? rc : var(w, y);
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, bpos, EP_PLUS);
  rc = rc ? rc : close(w, 'G');
  if (rc) return fail(w, sv, rc);
  replace(w, s, p, y);
  return 0;
}

int lin_linearize_not(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int s = start(w, *w.top);
  BigM bm;
  int bneg, bpos, r, nz, rc = size_big_m(w, magnitude(w, s, p) + delta(w), &bm);
  // bneg = 1 needs g <= -delta and bpos = 1 needs g >= delta.  A sign the operand's
  // range excludes is closed: otherwise g = 0 reads as nonzero with the other switch
  // only delta/M off its bound, far inside any integrality tolerance.
  double lo = 0.0, hi = 0.0;
  const bool known = range_of(w, s, p, &lo, &hi);
  rc = rc ? rc : add(w, 'B', 0, known && lo >= 0.0 ? 0 : 1, &bneg);
  rc = rc ? rc : add(w, 'B', 0, known && hi <= 0.0 ? 0 : 1, &bpos);
  rc = rc ? rc : add(w, 'B', 0, 1, &r);
  rc = rc ? rc : add(w, 'B', 0, 1, &nz);
  // g + delta bneg - delta r - M bpos <= 0
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : times(w, -2, bneg, EP_PLUS);
  rc = rc ? rc : times(w, -2, r, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, bpos, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // g - delta bpos + delta r + M bneg >= 0
  rc = rc ? rc : copy(w, s, p);
  rc = rc ? rc : times(w, -2, bpos, EP_MINUS);
  rc = rc ? rc : times(w, -2, r, EP_PLUS);
  rc = rc ? rc : times(w, bm.operand, bneg, EP_PLUS);
  rc = rc ? rc : close(w, 'G');
  // bneg + bpos - nz = 0
  rc = rc ? rc : var(w, bneg);
  rc = rc ? rc : plus_var(w, bpos);
  rc = rc ? rc : minus_var(w, nz);
  rc = rc ? rc : close(w, 'E');
  // r + nz - 1 = 0
  rc = rc ? rc : var(w, r);
  rc = rc ? rc : plus_var(w, nz);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  replace(w, s, p, r);
  return 0;
}

int lin_linearize_comparison(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int code = w.fb->paiCode[p];
  const int t = *w.top, s1 = start(w, t - 1), e1 = start(w, t), s2 = e1, e2 = p;
  BigM bm;
  int b1, b2, rc = size_big_m(w, difference(w, s1, e1, s2, e2) + delta(w), &bm);
  const ComparisonBounds bd = comparison_bounds(w, code, s1, e1, s2, e2);
  rc = rc ? rc : add(w, 'B', bd.lo1, bd.up1, &b1);
  rc = rc ? rc : add(w, 'B', bd.lo2, bd.up2, &b2);
  // g1 - g2 - M b1 [+ delta] <= 0
  rc = rc ? rc : copy(w, s1, e1);
  rc = rc ? rc : copy(w, s2, e2);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, b1, EP_MINUS);
  if (!rc && (code == EP_GTOREQ || code == EP_LTHAN)) {
    rc = num(w, -2);
    rc = rc ? rc : op(w, EP_PLUS);
  }
  rc = rc ? rc : close(w, 'L');
  // g2 - g1 - M b2 [+ delta] <= 0
  rc = rc ? rc : copy(w, s2, e2);
  rc = rc ? rc : copy(w, s1, e1);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, b2, EP_MINUS);
  if (!rc && (code == EP_LTOREQ || code == EP_GTHAN)) {
    rc = num(w, -2);
    rc = rc ? rc : op(w, EP_PLUS);
  }
  rc = rc ? rc : close(w, 'L');
  // b2 + b1 - 1 = 0
  rc = rc ? rc : var(w, b2);
  rc = rc ? rc : plus_var(w, b1);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  replace(w, s1, p, code == EP_LTOREQ || code == EP_LTHAN ? b2 : b1);
  *w.top = t - 1;
  return 0;
}

int lin_linearize_equality(LinWalk &w, int p) {
  const Saved sv = save(w);
  const bool equal = w.fb->paiCode[p] == EP_EQUAL;
  const int t = *w.top, s1 = start(w, t - 1), e1 = start(w, t), s2 = e1, e2 = p;
  BigM bm;
  int bp, bn, nz, eq, rc = size_big_m(w, difference(w, s1, e1, s2, e2) + delta(w), &bm);
  // bp = 1 needs g2 - g1 >= delta and bn = 1 needs g2 - g1 <= -delta.  A side the range
  // of g2 - g1 excludes is closed, as for NOT: (x != 0) on x >= 0 was met at x = 0 with
  // bp only delta/M above 0.
  double l1 = 0.0, u1 = 0.0, l2 = 0.0, u2 = 0.0;
  const bool known = range_of(w, s1, e1, &l1, &u1) && range_of(w, s2, e2, &l2, &u2);
  rc = rc ? rc : add(w, 'B', 0, known && u2 - l1 <= 0.0 ? 0 : 1, &bp);
  rc = rc ? rc : add(w, 'B', 0, known && l2 - u1 >= 0.0 ? 0 : 1, &bn);
  rc = rc ? rc : add(w, 'B', 0, 1, &nz);
  rc = rc ? rc : add(w, 'B', 0, 1, &eq);
  // g2 - g1 - delta (bp - eq) + M bn >= 0
  rc = rc ? rc : copy(w, s2, e2);
  rc = rc ? rc : copy(w, s1, e1);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : delta_diff(w, bp, eq, EP_MINUS);
  rc = rc ? rc : times(w, bm.operand, bn, EP_PLUS);
  rc = rc ? rc : close(w, 'G');
  // g2 - g1 + delta (bn - eq) - M bp <= 0
  rc = rc ? rc : copy(w, s2, e2);
  rc = rc ? rc : copy(w, s1, e1);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : delta_diff(w, bn, eq, EP_PLUS);
  rc = rc ? rc : times(w, bm.operand, bp, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // bp + bn - nz = 0
  rc = rc ? rc : var(w, bp);
  rc = rc ? rc : plus_var(w, bn);
  rc = rc ? rc : minus_var(w, nz);
  rc = rc ? rc : close(w, 'E');
  // nz + eq - 1 = 0
  rc = rc ? rc : var(w, nz);
  rc = rc ? rc : plus_var(w, eq);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  replace(w, s1, p, equal ? eq : nz);
  *w.top = t - 1;
  return 0;
}

// One AND or OR pair over the stack entries lower and upper (= lower + 1), whose code
// ends at end; the result replaces both.
int lin_linearize_and_or(LinWalk &w, int p, bool isAnd, int lower, int upper, int end) {
  (void)p;
  const Saved sv = save(w);
  const int s1 = start(w, lower), e1 = start(w, upper), s2 = e1, e2 = end;
  const double inf = w.constants ? w.constants[2] : 1e30;
  // u and w are the positive and negative parts of each operand.
  BigM bm;
  int u[2], wv[2], sa[2], sb[2], tt[2], zc, z;
  int rc = size_big_m(w, std::max(magnitude(w, s1, e1), magnitude(w, s2, e2)), &bm);
  const int gs[2] = {s1, s2}, ge[2] = {e1, e2};
  for (int k = 0; k < 2 && !rc; ++k) {
    // At an integral switch one part is zero, so u <= max(hi, 0) and w <= max(-lo, 0).
    // Closing the part an operand cannot reach matters: on a nonnegative operand (a
    // comparison's binary) an open w lets u = w = delta/2 pass for g = 0 with a switch
    // only delta/(2M) off its bound, which no integrality tolerance catches.
    double lo = 0.0, hi = 0.0;
    const bool known = range_of(w, gs[k], ge[k], &lo, &hi);
    rc = add(w, 'C', 0, known ? std::max(hi, 0.0) : inf, &u[k]);
    rc = rc ? rc : add(w, 'C', 0, known ? std::max(-lo, 0.0) : inf, &wv[k]);
  }
  for (int k = 0; k < 2 && !rc; ++k) {
    rc = add(w, 'B', 0, 1, &sa[k]);
    rc = rc ? rc : add(w, 'B', 0, 1, &sb[k]);
  }
  for (int k = 0; k < 2 && !rc; ++k) rc = add(w, 'B', 0, 1, &tt[k]);
  rc = rc ? rc : add(w, 'B', 0, 1, &zc);
  rc = rc ? rc : add(w, 'B', 0, 1, &z);
  for (int k = 0; k < 2 && !rc; ++k) {
    // g - u + w = 0; u - M s <= 0; w - M s' <= 0; s + s' - 1 = 0
    rc = copy(w, gs[k], ge[k]);
    rc = rc ? rc : minus_var(w, u[k]);
    rc = rc ? rc : plus_var(w, wv[k]);
    rc = rc ? rc : close(w, 'E');
    rc = rc ? rc : var(w, u[k]);
    rc = rc ? rc : times(w, bm.operand, sa[k], EP_MINUS);
    rc = rc ? rc : close(w, 'L');
    rc = rc ? rc : var(w, wv[k]);
    rc = rc ? rc : times(w, bm.operand, sb[k], EP_MINUS);
    rc = rc ? rc : close(w, 'L');
    rc = rc ? rc : var(w, sa[k]);
    rc = rc ? rc : plus_var(w, sb[k]);
    rc = rc ? rc : num(w, -6);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : close(w, 'E');
  }
  // u + w - delta t >= 0 (both), then u + w - M t <= 0 (both)
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 2 && !rc; ++k) {
      rc = var(w, u[k]);
      rc = rc ? rc : plus_var(w, wv[k]);
      rc = rc ? rc : times(w, pass == 0 ? -2 : bm.operand, tt[k], EP_MINUS);
      rc = rc ? rc : close(w, pass == 0 ? 'G' : 'L');
    }
  // AND: t1 + t2 - z - 1 <= 0, t1 - z >= 0, t2 - z >= 0; OR the opposite senses
  // without the constant.
  rc = rc ? rc : var(w, tt[0]);
  rc = rc ? rc : plus_var(w, tt[1]);
  rc = rc ? rc : minus_var(w, z);
  if (!rc && isAnd) {
    rc = num(w, -6);
    rc = rc ? rc : op(w, EP_MINUS);
  }
  rc = rc ? rc : close(w, isAnd ? 'L' : 'G');
  for (int k = 0; k < 2 && !rc; ++k) {
    rc = var(w, tt[k]);
    rc = rc ? rc : minus_var(w, z);
    rc = rc ? rc : close(w, isAnd ? 'G' : 'L');
  }
  // z + zc - 1 = 0
  rc = rc ? rc : var(w, z);
  rc = rc ? rc : plus_var(w, zc);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  replace(w, s1, end, z);
  *w.top = lower;
  return 0;
}

int lin_linearize_if(LinWalk &w, int p) {
  const Saved sv = save(w);
  const int t = *w.top;
  const int cs = start(w, t - 2), ce_ = start(w, t - 1);
  const int ts = ce_, te = start(w, t), es = te, ee = p;
  const int *code = w.fb->paiCode;
  // K is 1 when the condition is known to be 0 or 1.
  int last = ce_ - 1;
  while (last > cs && code[last] == EP_NO_OP) --last;
  bool logical = false;
  for (int q = cs; q < ce_;) {
    const int len = lin_instruction_length(code, q);
    if (code[q] != EP_NO_OP) logical = code[q] >= EP_EQUAL && code[q] <= EP_OR;
    q += len > 0 ? len : 1;
  }
  const bool unit = logical || is_binary_push(w, cs, ce_, nullptr);
  // M must reach each branch's magnitude (a branch that is the infinity constant has
  // its own row without M) and, when the condition is not 0 or 1, the condition's.
  auto is_infinity = [&](int from, int to) {
    return to - from == 2 && code[from] == EP_PUSH_NUM && code[from + 1] == -3;
  };
  double need = unit ? 0.0 : magnitude(w, cs, ce_) + delta(w);
  if (!is_infinity(ts, te)) need = std::max(need, magnitude(w, ts, te));
  if (!is_infinity(es, ee)) need = std::max(need, magnitude(w, es, ee));
  BigM bm;
  int cp, cn, ce, ct, tv, ev, rc = size_big_m(w, need, &bm);
  const int K = unit ? -6 : bm.operand;
  const double M = bm.value;
  rc = rc ? rc : add(w, 'B', 0, 1, &cp);
  rc = rc ? rc : add(w, 'B', 0, 1, &cn);
  rc = rc ? rc : add(w, 'B', 0, 1, &ce);
  rc = rc ? rc : add(w, 'B', 0, 1, &ct);
  rc = rc ? rc : add(w, 'C', -M, M, &tv);
  rc = rc ? rc : add(w, 'C', -M, M, &ev);
  // The then part with ct active, the else part with ce active.
  struct Part {
    int v, from, to, on, off;
  };
  const Part parts[2] = {{tv, ts, te, ct, ce}, {ev, es, ee, ce, ct}};
  for (const Part &q : parts) {
    if (rc) break;
    // Rows emitted so far may have moved the code: read it afresh.
    const int *now = w.fb->paiCode;
    const bool infinite = q.to - q.from == 2 && now[q.from] == EP_PUSH_NUM && now[q.from + 1] == -3;
    if (infinite) {
      rc = var(w, q.v);
      rc = rc ? rc : copy(w, q.from, q.to);
      rc = rc ? rc : var(w, q.on);
      rc = rc ? rc : op(w, EP_MULTIPLY);
      rc = rc ? rc : op(w, EP_MINUS);
      rc = rc ? rc : close(w, 'E');
      continue;
    }
    rc = var(w, q.v);
    rc = rc ? rc : copy(w, q.from, q.to);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : times(w, bm.operand, q.off, EP_PLUS);
    rc = rc ? rc : close(w, 'G');
    rc = rc ? rc : var(w, q.v);
    rc = rc ? rc : copy(w, q.from, q.to);
    rc = rc ? rc : op(w, EP_MINUS);
    rc = rc ? rc : times(w, bm.operand, q.off, EP_MINUS);
    rc = rc ? rc : close(w, 'L');
    rc = rc ? rc : var(w, q.v);
    rc = rc ? rc : times(w, bm.operand, q.on, EP_MINUS);
    rc = rc ? rc : close(w, 'L');
    rc = rc ? rc : var(w, q.v);
    rc = rc ? rc : times(w, bm.operand, q.on, EP_PLUS);
    rc = rc ? rc : close(w, 'G');
  }
  // c - delta (cp - ce) + K cn >= 0; c + delta (cn - ce) - K cp <= 0
  rc = rc ? rc : copy(w, cs, ce_);
  rc = rc ? rc : delta_diff(w, cp, ce, EP_MINUS);
  rc = rc ? rc : times(w, K, cn, EP_PLUS);
  rc = rc ? rc : close(w, 'G');
  rc = rc ? rc : copy(w, cs, ce_);
  rc = rc ? rc : delta_diff(w, cn, ce, EP_PLUS);
  rc = rc ? rc : times(w, K, cp, EP_MINUS);
  rc = rc ? rc : close(w, 'L');
  // cp + cn - ct = 0; ce + ct - 1 = 0
  rc = rc ? rc : var(w, cp);
  rc = rc ? rc : plus_var(w, cn);
  rc = rc ? rc : minus_var(w, ct);
  rc = rc ? rc : close(w, 'E');
  rc = rc ? rc : var(w, ce);
  rc = rc ? rc : plus_var(w, ct);
  rc = rc ? rc : num(w, -6);
  rc = rc ? rc : op(w, EP_MINUS);
  rc = rc ? rc : close(w, 'E');
  if (rc) return fail(w, sv, rc);
  CodeBlock *fb = w.fb;
  fb->paiCode[cs] = EP_PUSH_VAR;
  fb->paiCode[cs + 1] = tv;
  fb->paiCode[cs + 2] = EP_PUSH_VAR;
  fb->paiCode[cs + 3] = ev;
  fb->paiCode[cs + 4] = EP_PLUS;
  lin_blank_code_range(fb, cs + 5, p + 1);
  *w.top = t - 2;
  return 0;
}
