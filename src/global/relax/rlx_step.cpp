// Relaxation of the step functions SIGN, FLOOR (integer part toward zero) and INT
// (integer part rounded down): an integer result column tied to the operand by a band
// x - 1 + eps <= w <= x (or its mirror), with a sign split where the operand's range
// holds zero; SIGN splits x into its negative and positive parts with sign binaries.
#include <cmath>

#include "global/relax/rlx_app.h"

namespace {

// Turns one SIGN, FLOOR or INT application into an integer column w and linear rows tying w to its
// operand. The entry points at the bottom differ just in the Step they hand to step(), which folds
// the operand, looks for a column that already stands for the application, makes one if there is
// none, and then either defines it (mode 1) or calls the row builder of that kind. The builders
// chain their calls through rc, so the first failure stops further rows and reaches rlx_app_fail.
enum Step { kSign, kFloor, kInt };

// w - x (side) with the band's constant: +1 - eps ('G') or -1 + eps ('L').
int band_row(KXmodel m, int w, int x, double eps, char side) {
  RlxRow r(m);
  // Index -6 stands for the constant 1. With eps = 1e-6 and x = 3, side 'G' demands w >= 2.000001,
  // which rules out w = 2; without eps both 2 and 3 would pass.
  r.var(w).var(x).op(EP_MINUS).idx(-6).op(side == 'G' ? EP_PLUS : EP_MINUS).num(eps);
  return r.op(side == 'G' ? EP_MINUS : EP_PLUS).close(side);
}

int sign_rows(RlxApp &a, const RlxOperand &x, const RlxTols &t) {
  KXmodel m = a.m;
  const double M = (1.0 + t.box) * t.bndlim;
  if (std::fabs(x.lo) >= M || std::fabs(x.hi) >= M) return 0;
  // Nothing is left to split once the result's bounds admit a single sign.
  if (a.wl > 0 || a.wu < 0 || (a.wl == 0 && a.wu == 0)) return 0;
  const double eps = t.delta, L = std::fabs(x.lo), U = std::fabs(x.hi);
  int n = -1, p = -1, z = -1, u = -1, v = -1;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &n);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &p);
  // z can stay continuous: n + p + z = 1 with binary n and p already forces it to 0 or 1.
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'C', 0.5, &z);
  rc = rc ? rc : rlx_new_col(m, 0.0, L, 'C', 0.5 * L, &u);
  rc = rc ? rc : rlx_new_col(m, 0.0, U, 'C', 0.5 * U, &v);
  rc = rc ? rc : RlxRow(m).var(x.col).var(u).op(EP_PLUS).var(v).op(EP_MINUS).close('E');
  rc = rc ? rc : RlxRow(m).var(a.w).var(n).op(EP_PLUS).var(p).op(EP_MINUS).close('E');
  rc = rc ? rc
          : RlxRow(m).var(n).var(p).op(EP_PLUS).var(z).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  // An indicator of 0 forces its part to 0, an indicator of 1 puts it in [eps, hi]. For x = 2 in
  // [-3, 5], n = 1 would need v = 0 and u = -2, so p = 1, v = 2 and w = 1.
  const auto part = [&](int c, int ind, double hi) {
    int r = RlxRow(m).var(c).num(eps).var(ind).op(EP_MULTIPLY).op(EP_MINUS).close('G');
    return r ? r : RlxRow(m).var(c).num(hi).var(ind).op(EP_MULTIPLY).op(EP_MINUS).close('L');
  };
  rc = rc ? rc : part(u, n, L);
  return rc ? rc : part(v, p, U);
}

int floor_rows(RlxApp &a, const RlxOperand &x, const RlxTols &t) {
  KXmodel m = a.m;
  const double eps = t.delta;
  const int w = a.w;
  int rc = 0;
  // While x keeps one sign, truncation is a single band, below x here and above it in the next
  // case, and needs no binaries.
  if (x.lo >= 0) {
    rc = RlxRow(m).var(w).var(x.col).op(EP_MINUS).close('L');
    return rc ? rc : band_row(m, w, x.col, eps, 'G');
  }
  if (x.hi <= 0) {
    rc = RlxRow(m).var(w).var(x.col).op(EP_MINUS).close('G');
    return rc ? rc : band_row(m, w, x.col, eps, 'L');
  }
  int bn = -1, bp = -1, wl = 0, wu = 0, xl = 0, xu = 0;
  rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &bn);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &bp);
  rc = rc ? rc : rlx_number(m, a.wl, &wl);
  rc = rc ? rc : rlx_number(m, a.wu, &wu);
  rc = rc ? rc : rlx_number(m, x.lo, &xl);
  rc = rc ? rc : rlx_number(m, x.hi, &xu);
  rc = rc ? rc : RlxRow(m).var(bn).var(bp).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  rc = rc ? rc : band_row(m, w, x.col, eps, 'G');
  rc = rc ? rc : band_row(m, w, x.col, eps, 'L');
  // With bn = 0 this row and the next give 0 <= w <= x; with bn = 1 they loosen to w >= a.wl and w
  // <= x - x.lo. The bp pair mirrors them. For x = -2.5 in [-4, 3], bn = 0 would need 0 <= w <=
  // -2.5, so bn = 1 and the bands leave w = -2.
  rc = rc ? rc : RlxRow(m).var(w).idx(wl).var(bn).op(EP_MULTIPLY).op(EP_MINUS).close('G');
  rc = rc ? rc
          : RlxRow(m).var(w).var(x.col).op(EP_MINUS).idx(xl).var(bn).op(EP_MULTIPLY).op(EP_PLUS)
                .close('L');
  rc = rc ? rc : RlxRow(m).var(w).idx(wu).var(bp).op(EP_MULTIPLY).op(EP_MINUS).close('L');
  return rc ? rc
            : RlxRow(m).var(w).var(x.col).op(EP_MINUS).idx(xu).var(bp).op(EP_MULTIPLY)
                  .op(EP_PLUS).close('G');
}

// Rounding down has the same band on both sides of zero: x = -2.5 gives -3.5 + eps <= w <= -2.5,
// hence w = -3 where FLOOR gives -2.
int int_rows(RlxApp &a, const RlxOperand &x, const RlxTols &t) {
  const int rc = RlxRow(a.m).var(a.w).var(x.col).op(EP_MINUS).close('L');
  return rc ? rc : band_row(a.m, a.w, x.col, t.delta, 'G');
}

int step(KXmodel m, Step kind, int set, int index, int pos, RlxOperandStack *st, int *top,
         int mode) {
  if (mode == 0) {
    st->nvars[*top] = 1;
    return 0;
  }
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
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, count);
  // A column found in mode 1 needs no second definition; in the other modes a found column still
  // gets its rows.
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'I', 1, false))) return rlx_app_fail(a, rc, count);
    if (!a.isNumber) {
      const RlxTols t = rlx_tols(m);
      if (mode == 1) rc = rlx_app_define(a);
      else if (rlx_level(mode) != 3)
        rc = kind == kSign ? sign_rows(a, x, t) : kind == kFloor ? floor_rows(a, x, t)
                                                                  : int_rows(a, x, t);
      if (rc) return rlx_app_fail(a, rc, count);
    }
  }
  rlx_app_finish(a);
  return 0;
}

}  // namespace

int rlx2_sign(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return step(m, kSign, set, index, pos, st, top, mode);
}

int rlx2_floor(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return step(m, kFloor, set, index, pos, st, top, mode);
}

int rlx2_int(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return step(m, kInt, set, index, pos, st, top, mode);
}
