// Relaxation of the logical operators AND, OR, VAND, VOR (a binary result tied to one
// indicator per undecided operand) and of IF(P, T, E) (a binary z for "P is nonzero",
// its complement z', and the parts aT and aE of the result that T and E give).
#include <cmath>
#include <vector>

#include "global/relax/rlx_app.h"

namespace {

bool exactly(const RlxOperand &o, double v) { return o.lo == v && o.hi == v; }
// True when the operand is certainly nonzero, which the logical operators read as true; exactly(o,
// 0.0) is the certain false.
bool excludes_zero(const RlxOperand &o) { return o.lo > 0 || o.hi < 0; }
bool integral_operand(KXmodel m, const RlxOperand &o) {
  return o.isConst ? o.value == std::floor(o.value) : rlx_is_int_col(m, o.col);
}

// The application becomes operand o (a column or a constant).
int take_operand(RlxApp &a, const RlxOperand &o) {
  // The column comes first because col is -1 for a constant. A constant that has a number index
  // reuses that entry, and only the rest go by value.
  if (o.col >= 0) {
    rlx_app_column(a, o.col);
    return 0;
  }
  if (o.numIdx != kRlxNoNumber) {
    rlx_app_number(a, o.numIdx);
    return 0;
  }
  return rlx_app_value(a, o.value);
}

// For a result whose possible values are all integers. Bounds of exactly 0 and 1 give a binary,
// any others a general integer; a column that is already integral keeps its type.
void type_integer(KXmodel m, int w) {
  NlpVarData *v = m->pInstructList->pVars;
  if (rlx_is_int_col(m, w)) return;
  v->pachType[w] = v->padLower[w] == 0.0 && v->padUpper[w] == 1.0 ? 'B' : 'I';
}

int and_or_rows(RlxApp &a, bool conj, const std::vector<RlxOperand> &ops) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  const double B = (t.box + 1.0) * t.bndlim;
  for (const RlxOperand &o : ops) {
    if (o.isConst && std::fabs(o.value) >= B) return 0;
    if (!o.isConst && (std::fabs(o.lo) >= B || std::fabs(o.hi) >= B)) return 0;
  }
  std::vector<int> z;
  int rc = 0;
  for (const RlxOperand &o : ops) {
    // Constants can be left out: the caller has already settled an AND with a 0 and an OR with a
    // nonzero constant, so those remaining do not affect the result.
    if (o.isConst) continue;
    const bool undecided = o.hi <= o.lo || (o.lo <= 0 && 0 <= o.hi && !(o.lo == 0 && o.hi == 0));
    if (!undecided) continue;
    int c = o.col;
    // A binary operand column serves as its own indicator; any other gets a new one.
    if (!rlx_is_binary_col(m, c) && (rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &c))) return rc;
    z.push_back(c);
    // AND gives w <= c for each indicator, OR gives w >= c.
    if ((rc = RlxRow(m).var(a.w).var(c).op(EP_MINUS).close(conj ? 'L' : 'G'))) return rc;
  }
  RlxRow r(m);
  r.var(a.w);
  for (int c : z) r.var(c).op(EP_MINUS);
  const int K = static_cast<int>(z.size());
  // The closing row is w >= sum(c) - (K - 1) for AND and w <= sum(c) for OR. With three indicators
  // AND reads w >= c1 + c2 + c3 - 2, which forces w to 1 only when all three are 1.
  if (conj && K > 1) r.num(K - 1).op(EP_PLUS);
  return r.close(conj ? 'G' : 'L');
}

int if_rows(RlxApp &a, const RlxOperand &P, const RlxOperand &T, const RlxOperand &E) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  const double B = (t.box + 1.0) * t.bndlim, cap = 1.0000000000000001e+29;
  if (std::fabs(P.lo) >= B || std::fabs(P.hi) >= B) return 0;
  for (double v : {T.lo, T.hi, E.lo, E.hi})
    if (std::fabs(v) >= cap) return 0;
  int pl = 0, ph = 0, tl = 0, th = 0, el = 0, eh = 0;
  int rc = rlx_number(m, P.lo, &pl);
  rc = rc ? rc : rlx_number(m, P.hi, &ph);
  rc = rc ? rc : rlx_number(m, T.lo, &tl);
  rc = rc ? rc : rlx_number(m, T.hi, &th);
  rc = rc ? rc : rlx_number(m, E.lo, &el);
  rc = rc ? rc : rlx_number(m, E.hi, &eh);
  if (rc) return rc;
  // A binary P is itself the indicator z, so the rows that tie z to P are needed only for other
  // types.
  const bool pBinary = m->pInstructList->pVars->pachType[P.col] == 'B';
  int z = P.col, zc = -1, aT = -1, aE = -1, y1 = -1, y2 = -1;
  if (!pBinary) rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &z);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &zc);
  // The bounds are symmetric so that they hold 0, the value a part takes when its branch is not
  // chosen: T in [2, 5] gives aT in [-5, 5].
  const double MT = std::fmax(std::fabs(T.lo), std::fabs(T.hi));
  const double ME = std::fmax(std::fabs(E.lo), std::fabs(E.hi));
  rc = rc ? rc : rlx_new_col(m, -MT, MT, 'C', 0.0, &aT);
  rc = rc ? rc : rlx_new_col(m, -ME, ME, 'C', 0.0, &aE);
  rc = rc ? rc : RlxRow(m).var(z).var(zc).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  rc = rc ? rc
          : RlxRow(m).var(a.w).var(aT).op(EP_MINUS).var(aE).op(EP_MINUS).close('E');
  if (rc) return rc;
  if (!pBinary) {
    const double d = t.delta;
    rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &y1);
    rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &y2);
    // z = 1 splits into y1 (P negative) and y2 (P positive). The next two rows then give pl <= P
    // <= -d for y1 = 1, d <= P <= ph for y2 = 1, and -d <= P <= d when z = 0.
    rc = rc ? rc : RlxRow(m).var(y1).var(y2).op(EP_PLUS).var(z).op(EP_MINUS).close('E');
    rc = rc ? rc
            : RlxRow(m).var(P.col).var(y1).idx(pl).op(EP_MULTIPLY).op(EP_MINUS).num(d)
                  .var(y2).var(zc).op(EP_MINUS).op(EP_MULTIPLY).op(EP_MINUS).close('G');
    rc = rc ? rc
            : RlxRow(m).var(P.col).var(y2).idx(ph).op(EP_MULTIPLY).op(EP_MINUS).num(d)
                  .var(y1).var(zc).op(EP_MINUS).op(EP_MULTIPLY).op(EP_PLUS).close('L');
    if (rc) return rc;
  }
  // aT is T when z' = 0 (z = 1) and 0 when z = 0; aE is E when z' = 1 and 0 otherwise.
  const auto part = [&](int col, int other, int own, int hiIdx, int loIdx, const RlxOperand &V) {
    // The first two rows give V - hi·other <= col <= V - lo·other, the last two lo·own <= col <=
    // hi·own. With V in [2, 5], own = 1 and other = 0 force col = V; own = 0 and other = 1 force
    // col = 0, and V - 5 <= 0 <= V - 2 still holds.
    int r = RlxRow(m).var(col).var(other).idx(hiIdx).op(EP_MULTIPLY).op(EP_PLUS).operand(V)
                .op(EP_MINUS).close('G');
    r = r ? r : RlxRow(m).var(col).var(other).idx(loIdx).op(EP_MULTIPLY).op(EP_PLUS).operand(V)
                    .op(EP_MINUS).close('L');
    r = r ? r : RlxRow(m).var(col).var(own).idx(hiIdx).op(EP_MULTIPLY).op(EP_MINUS).close('L');
    return r ? r : RlxRow(m).var(col).var(own).idx(loIdx).op(EP_MULTIPLY).op(EP_MINUS).close('G');
  };
  rc = part(aT, zc, z, th, tl, T);
  return rc ? rc : part(aE, z, zc, eh, el, E);
}

}  // namespace

int rlx2_and_or(KXmodel m, int op, int set, int index, int pos, int n, RlxOperandStack *st,
                int *top, int mode) {
  const bool conj = op == EP_AND || op == EP_VAND;
  const bool counted = op == EP_VAND || op == EP_VOR;
  RlxApp a{};
  // The counted forms carry a count word after the operator, so their operator word lies one
  // before pos.
  rlx_app_init(a, m, set, index, counted ? pos - 1 : pos, pos, n, st, top, mode);
  std::vector<RlxOperand> ops(n);
  // common is -2 until a column is seen, then that column, and -1 once two differ. count follows
  // the operands that are still columns, for the failure paths.
  int count = n, trues = 0, zeros = 0, undecided = -1, common = -2;
  for (int k = 0; k < n; ++k) {
    RlxOperand &o = ops[k];
    const int rc = rlx_app_fold(a, k, o, &count);
    if (rc) return rlx_app_fail(a, rc, count);
    if (o.isConst) o.lo = o.hi = o.value;
    // One certain 0 settles an AND and one certain nonzero an OR, so the operands after it are not
    // folded.
    if (conj && exactly(o, 0.0)) {
      rlx_app_number(a, -8);
      return 0;
    }
    if (!conj && excludes_zero(o)) {
      rlx_app_number(a, -6);
      return 0;
    }
    if (conj && excludes_zero(o)) ++trues;
    else if (!conj && exactly(o, 0.0)) ++zeros;
    else undecided = o.col;
    if (!o.isConst) common = common == -2 || common == o.col ? o.col : -1;
  }
  if (common >= 0) {
    rlx_app_column(a, common);
    return 0;
  }
  const int decided = conj ? trues : zeros;
  if (decided == n) {
    rlx_app_number(a, conj ? -6 : -8);
    return 0;
  }
  // With n - 1 operands decided, undecided can only be the one left. AND of a column in [2, 3] and
  // a binary b is therefore b itself.
  if (decided == n - 1 && undecided >= 0 && rlx_is_binary_col(m, undecided) &&
      m->pInstructList->pVars->pachType[undecided] == 'B') {
    rlx_app_column(a, undecided);
    return 0;
  }
  int rc = rlx_app_search(a);
  if (rc) return rlx_app_fail(a, rc, count);
  // In mode 1 a found column is complete as it stands; in the other modes it still goes on to its
  // rows.
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'B', 0, true))) return rlx_app_fail(a, rc, count);
    if (!a.isNumber) {
      if (mode == 1) rc = rlx_app_define(a);
      else if (rlx_level(mode) != 3) rc = and_or_rows(a, conj, ops);
      if (rc) return rlx_app_fail(a, rc, count);
    }
  }
  rlx_app_finish(a);
  return 0;
}

int rlx2_if(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 3, st, top, mode);
  RlxOperand P, T, E;
  int count = 3;
  int rc = rlx_app_fold(a, 0, P, &count);
  if (rc) return rlx_app_fail(a, rc, count);
  if (P.isConst) {
    // T and E have not been folded yet, so count still includes both of them.
    rlx_app_keep(a, count);
    return 0;
  }
  if ((rc = rlx_app_fold(a, 1, T, &count)) || (rc = rlx_app_fold(a, 2, E, &count)))
    return rlx_app_fail(a, rc, count);
  if (T.isConst) T.lo = T.hi = T.value;
  if (E.isConst) E.lo = E.hi = E.value;
  // A column can have a decided range too: P fixed at 0 selects E, and a P that cannot be 0
  // selects T.
  if (exactly(P, 0.0)) return take_operand(a, E);
  if (excludes_zero(P)) return take_operand(a, T);
  if (m->pInstructList->pVars->pachType[P.col] == 'B') {
    if (exactly(T, 1.0) && exactly(E, 0.0)) {
      rlx_app_column(a, P.col);
      return 0;
    }
    // IF(P, 0, 1) is the complement of P: the new binary z is tied by 1 - P - z = 0 and replaces
    // the application.
    if (exactly(T, 0.0) && exactly(E, 1.0)) {
      int z = -1;
      rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.0, &z);
      rc = rc ? rc
              : RlxRow(m).idx(-6).var(P.col).op(EP_MINUS).var(z).op(EP_MINUS).close('E');
      if (rc) return rlx_app_fail(a, rc, count);
      rlx_app_column(a, z);
      return 0;
    }
  }
  if (!T.isConst && !E.isConst && T.col == E.col) {
    rlx_app_column(a, T.col);
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, count);
    if (!a.isNumber) {
      // The result equals T or E, so it is integral when both are.
      if (integral_operand(m, T) && integral_operand(m, E)) type_integer(m, a.w);
      if (mode == 1) rc = rlx_app_define(a);
      else if (rlx_level(mode) != 3) rc = if_rows(a, P, T, E);
      if (rc) return rlx_app_fail(a, rc, count);
    }
  }
  rlx_app_finish(a);
  return 0;
}
