// Relaxation of the comparisons (=, <>, <=, >=, <, >) and of NOT: a binary result tied
// to its operands by complementary indicators and big-M rows; strict relations and
// inequality are separated by a small tolerance.
#include <cmath>

#include "global/interval/interval.h"
#include "global/relax/rlx_app.h"

namespace {

// Operand bounds of this size or more count as infinite; no big-M coefficient is built from them.
double mlim(const RlxTols &t) { return (1.0 + t.box) * t.bndlim; }

bool big(const RlxOperand &o, double M) { return std::fabs(o.lo) >= M || std::fabs(o.hi) >= M; }

// (x - y) - M·ind [± eps] (side) 0
int bigm_row(KXmodel m, const RlxOperand &x, const RlxOperand &y, double M, int ind, int epsOp,
             double eps, char side) {
  // With ind = 0 the M term vanishes and the row holds x - y against 0, shifted by eps. With ind =
  // 1 the limit moves out to the extreme that the operand bounds allow, so the row no longer
  // binds.
  RlxRow r(m);
  r.operand(x).operand(y).op(EP_MINUS).num(M).var(ind).op(EP_MULTIPLY).op(EP_MINUS);
  if (epsOp) r.num(eps).op(epsOp);
  return r.close(side);
}

// A constant gets the point interval of its value, so callers can compare ranges and form M
// without asking which operand is constant. A failed fold of x leaves y unfolded.
int two_operands(RlxApp &a, RlxOperand &x, RlxOperand &y, int *count) {
  int rc = rlx_app_fold(a, 0, x, count);
  rc = rc ? rc : rlx_app_fold(a, 1, y, count);
  if (x.isConst) x.lo = x.hi = x.value;
  if (y.isConst) y.lo = y.hi = y.value;
  return rc;
}

// The result column: found, or a new binary; 0 or the error of the evaluation.
int result(RlxApp &a, int evalFails) {
  int rc = rlx_app_search(a);
  if (!rc && !a.found) rc = rlx_app_make(a, 'B', evalFails, true);
  return rc;
}

// A number needs no rows, mode 1 works with the defining row instead, and level 3 writes none. A
// found column is not excluded: it still gets its rows here.
bool rows_wanted(const RlxApp &a) {
  return !a.isNumber && a.mode != 1 && rlx_level(a.mode) != 3;
}

// Two row patterns serve four operators: g means x >= y (or x > y) and h is its complement, with w
// in one role and the new binary v in the other. For x <= y, w is h and g means x > y.
int compare_rows(RlxApp &a, int op, const RlxOperand &x, const RlxOperand &y, double eps) {
  KXmodel m = a.m;
  const double M = mlim(rlx_tols(m));
  if (big(x, M) || big(y, M)) return 0;
  int v = -1;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &v);
  if (rc) return rc;
  const bool firstPair = op == EP_GTOREQ || op == EP_LTHAN;
  const bool wIsG = op == EP_GTOREQ || op == EP_GTHAN;
  const int g = wIsG ? a.w : v, h = wIsG ? v : a.w;
  if ((rc = RlxRow(m).var(g).var(h).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E'))) return rc;
  if (firstPair) {
    // g = 0 forces x <= y - eps and h = 0 forces x >= y, so equality falls to g. With x in [0, 10]
    // and y in [3, 5], M1 = 7 + eps and M2 = -5: at indicator 1 the rows only repeat the extremes
    // of x - y.
    const double M1 = x.hi - y.lo + eps, M2 = x.lo - y.hi;
    if (std::fabs(M1) < M && (rc = bigm_row(m, x, y, M1, g, EP_PLUS, eps, 'L'))) return rc;
    if (std::fabs(M2) < M && (rc = bigm_row(m, x, y, M2, h, 0, 0.0, 'G'))) return rc;
  } else {
    // Equality now falls to h: g = 0 forces x <= y, h = 0 forces x >= y + eps. The eps therefore
    // enters M2 instead of M1. Leaving out a row whose M is too large only loosens the relaxation.
    const double M1 = x.hi - y.lo, M2 = x.lo - y.hi - eps;
    if (std::fabs(M1) < M && (rc = bigm_row(m, x, y, M1, g, 0, 0.0, 'L'))) return rc;
    if (std::fabs(M2) < M && (rc = bigm_row(m, x, y, M2, h, EP_MINUS, eps, 'G'))) return rc;
  }
  return 0;
}

int eq_rows(RlxApp &a, bool eq, const RlxOperand &x, const RlxOperand &y) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  const double M = mlim(t), eps = t.delta;
  if (big(x, M) || big(y, M) || ia_overlap_test(x.lo, x.hi, y.lo, y.hi) == 1) return 0;
  int other = -1, p = -1, q = -1;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &other);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &p);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &q);
  if (rc) return rc;
  // e means equal and n unequal, whichever of them w is. The second row splits n into p (x above
  // y) and q (x below y), so at most one of the two can be 1.
  const int e = eq ? a.w : other, n = eq ? other : a.w;
  rc = RlxRow(m).var(e).var(n).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  rc = rc ? rc : RlxRow(m).var(p).var(q).op(EP_PLUS).var(n).op(EP_MINUS).close('E');
  if (rc) return rc;
  const double M1 = x.hi - y.lo, M2 = x.lo - y.hi;
  if (std::fabs(M1) < M) {
    // Reads x - y <= M1·p + eps·(e - q): at most eps when equal, at most -eps when q = 1, and only
    // the bound M1 when p = 1.
    rc = RlxRow(m).operand(x).operand(y).op(EP_MINUS).num(M1).var(p).op(EP_MULTIPLY)
             .op(EP_MINUS).num(eps).var(e).var(q).op(EP_MINUS).op(EP_MULTIPLY).op(EP_MINUS)
             .close('L');
    if (rc) return rc;
  }
  if (std::fabs(M2) < M) {
    // The mirror image, x - y >= M2·q - eps·(e - p): at least -eps when equal, at least eps when p
    // = 1, slack when q = 1.
    rc = RlxRow(m).operand(x).operand(y).op(EP_MINUS).num(M2).var(q).op(EP_MULTIPLY)
             .op(EP_MINUS).num(eps).var(e).var(p).op(EP_MINUS).op(EP_MULTIPLY).op(EP_PLUS)
             .close('G');
  }
  return rc;
}

// z is 1 when x is 0 within eps. Otherwise n = 1 splits into c (x negative) and d (x positive): c
// = 1 gives xl <= x <= -eps, d = 1 gives eps <= x <= xu, and z = 1 gives -eps <= x <= eps.
int not_rows(RlxApp &a, const RlxOperand &x) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  if (big(x, mlim(t))) return 0;
  const double eps = t.delta;
  const int z = a.w;
  int n = -1, c = -1, d = -1, xl = 0, xu = 0;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &n);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &c);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &d);
  rc = rc ? rc : rlx_number(m, x.lo, &xl);
  rc = rc ? rc : rlx_number(m, x.hi, &xu);
  rc = rc ? rc : RlxRow(m).var(z).var(n).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  rc = rc ? rc : RlxRow(m).var(c).var(d).op(EP_PLUS).var(n).op(EP_MINUS).close('E');
  rc = rc ? rc
          : RlxRow(m).var(x.col).var(c).idx(xl).op(EP_MULTIPLY).op(EP_MINUS).num(eps).var(d)
                .var(z).op(EP_MINUS).op(EP_MULTIPLY).op(EP_MINUS).close('G');
  rc = rc ? rc
          : RlxRow(m).var(x.col).var(d).idx(xu).op(EP_MULTIPLY).op(EP_MINUS).num(eps).var(c)
                .var(z).op(EP_MINUS).op(EP_MULTIPLY).op(EP_PLUS).close('L');
  return rc;
}

}  // namespace

int rlx2_compare(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                 int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  const int op = rlx_block(m, set)->paiCode[pos];
  RlxOperand x, y;
  int count = 2;
  int rc = two_operands(a, x, y, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  if (x.isConst && y.isConst) {
    rlx_app_keep(a, 0);
    return 0;
  }
  const RlxTols t = rlx_tols(m);
  const NlpVarData *v = m->pInstructList->pVars;
  double eps = t.delta;
  if (!x.isConst && v->pachType[x.col] != 'C') eps = t.wid;
  else if (!y.isConst && v->pachType[y.col] != 'C') eps = t.wid;
  const bool less = op == EP_LTOREQ || op == EP_LTHAN;
  if (!x.isConst && !y.isConst && x.col == y.col) {
    // A column compared with itself: the relations that admit equality become the stored 1 (index
    // -6), the strict ones the stored 0 (index -8).
    rlx_app_number(a, op == EP_LTOREQ || op == EP_GTOREQ ? -6 : -8);
    return 0;
  }
  double il = 0.0, iu = 0.0;
  if (ia_intersect(x.lo, x.hi, y.lo, y.hi, &il, &iu) != 0) {
    // The ranges are disjoint, so the relation is decided. With x in [0, 1] and y in [2, 3], below
    // is true: <= and < give 1, >= and > give 0.
    const bool below = y.lo > x.hi;
    rlx_app_number(a, below == less ? -6 : -8);
    return 0;
  }
  const double mi = std::fmax(std::fabs(il), std::fabs(iu));
  // Where the common range excludes 0 and reaches beyond 1 in size, the separation grows with it:
  // a common range of [100, 200] gives 200 times delta.
  if (il * iu > 0 && mi > 1) eps = t.delta * mi;
  if ((rc = result(a, 0))) return rlx_app_fail(a, rc, count);
  // In mode 1 a found column already has its defining row, so just a new one is defined.
  if (mode == 1 && !a.isNumber && !a.found) rc = rlx_app_define(a);
  else if (rows_wanted(a)) rc = compare_rows(a, op, x, y, eps);
  if (rc) return rlx_app_fail(a, rc, count);
  rlx_app_finish(a);
  return 0;
}

int rlx2_eq_ne(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
               int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  const bool eq = rlx_block(m, set)->paiCode[pos] == EP_EQUAL;
  RlxOperand x, y;
  int count = 2;
  int rc = two_operands(a, x, y, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  if (x.isConst && y.isConst) {
    rlx_app_keep(a, 0);
    return 0;
  }
  if (!x.isConst && !y.isConst && x.col == y.col) {
    rlx_app_number(a, eq ? -6 : -8);
    return 0;
  }
  if ((rc = result(a, 0))) return rlx_app_fail(a, rc, count);
  if (mode == 1 && !a.isNumber && !a.found) rc = rlx_app_define(a);
  else if (rows_wanted(a)) rc = eq_rows(a, eq, x, y);
  if (rc) return rlx_app_fail(a, rc, count);
  rlx_app_finish(a);
  return 0;
}

int rlx2_not(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 1, st, top, mode);
  RlxOperand x;
  int count = 1;
  int rc = rlx_app_fold(a, 0, x, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  if (x.isConst) {
    rlx_app_keep(a, 0);
    return 0;
  }
  // Unlike the comparisons, NOT passes 1 here: an evaluator error does not end the relaxation, and
  // the new column is [0, 1] in either case.
  if ((rc = result(a, 1))) return rlx_app_fail(a, rc, count);
  if (mode == 1 && !a.isNumber && !a.found) rc = rlx_app_define(a);
  else if (rows_wanted(a)) rc = not_rows(a, x);
  if (rc) return rlx_app_fail(a, rc, count);
  rlx_app_finish(a);
  return 0;
}
