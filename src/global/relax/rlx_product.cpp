// Relaxation of the product of two sub-expressions, w = x·y: McCormick rows, sign rows
// for factors of one sign, a disjunction when w's bounds fix the product's sign, an
// exact binary expansion of a small-range integer factor, and two cuts from the mean
// inequality when w's bounds are tighter than the product of the factor ranges.
// Factors or products with huge bounds are first rescaled through new columns.
#include <cmath>
#include <vector>

#include "env/options/lp_options.h"
#include "global/relax/rlx_app.h"
#include "nlp/reform/il_helpers.h"

namespace {

// Turns one product into a column with linear rows around it. The entry routine folds both
// factors, keeps the product as it is when one is constant, and otherwise finds or makes the
// result column. Mode 1 then adds just the defining row, while the other modes pass copies of the
// factor ranges to the row builder. That builder may swap factors and result for scaled columns,
// so the rows after that step have to use its local values. A code noted on the way is reported
// for the operator at the end.
constexpr double kEps0 = 1.0 / 1e30;

struct Factor {
  int col;
  double lo, hi;
};

// Bits of an integer factor: 0 binary-like, n for a range up to 127, -1 otherwise.
// The count always covers the range: 2^n - 1 >= range.
int bit_count(KXmodel m, const Factor &f, const RlxTols &t) {
  const char type = m->pInstructList->pVars->pachType[f.col];
  if (type == 'B') return 0;
  if (type != 'I') return -1;
  const double r = f.hi - f.lo;
  if (r <= 1.0 + t.box) return 0;
  if (r > 127.0) return -1;
  const int q = static_cast<int>(std::log(r) / std::log(2.0));
  int nb = q > t.flt ? q + 1 : q;
  while (std::ldexp(1.0, nb) - 1.0 < r - t.box) ++nb;
  return nb;
}

// x - s·x' = 0 with x' on x's bounds divided by s.
int scaled_copy(KXmodel m, int x, double s, int *xs) {
  const NlpVarData *v = m->pInstructList->pVars;
  int rc = rlx_new_col(m, v->padLower[x] / s, v->padUpper[x] / s, 'C', v->padStart[x] / s, xs);
  if (rc) return rc;
  return RlxRow(m).var(x).num(s).var(*xs).op(EP_MULTIPLY).op(EP_MINUS).close('E');
}

// factor - bound·indicator (side) 0
int bound_row(KXmodel m, int f, int bound, int z, char side) {
  return RlxRow(m).var(f).idx(bound).var(z).op(EP_MULTIPLY).op(EP_MINUS).close(side);
}

// Holds indices into the number table, not the bound values themselves.
struct Bounds {
  int xl, xu, yl, yu;
};

// The disjunction rows of the case (1 zero product, 2 same signs, 3 opposite signs).
int disjunction(KXmodel m, int kind, const Factor &x, const Factor &y, const Bounds &b) {
  int z1 = -1, z2 = -1;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &z1);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &z2);
  rc = rc ? rc : RlxRow(m).var(z1).var(z2).op(EP_PLUS).idx(-6).op(EP_MINUS).close('E');
  if (rc) return rc;
  // For a zero product one binary scales both bounds of x and the other both bounds of y, so one
  // factor is forced to 0. For equal signs z1 = 1 leaves x and y at 0 or above and z2 = 1 leaves
  // both at 0 or below. For opposite signs the roles on y are swapped.
  const int ax = z1, bx = kind == 1 ? z1 : z2;
  const int ay = kind == 1 ? z2 : kind == 2 ? z1 : z2;
  const int by = kind == 1 ? z2 : kind == 2 ? z2 : z1;
  rc = bound_row(m, x.col, b.xu, ax, 'L');
  rc = rc ? rc : bound_row(m, x.col, b.xl, bx, 'G');
  rc = rc ? rc : bound_row(m, y.col, b.yu, ay, 'L');
  return rc ? rc : bound_row(m, y.col, b.yl, by, 'G');
}

// v = vl + sum 2^k z_k; u_k = z_k·o relaxed by the dispatcher; w = vl·o + sum 2^k u_k.
int expand(RlxApp &a, const Factor &v, const Factor &o, int nbits, int w, int level) {
  KXmodel m = a.m;
  // The small margin keeps a lower bound such as 3.0000000001 from rounding up to 4.
  const double vl = std::ceil(v.lo - 1e-9);
  std::vector<int> z(nbits, -1), u(nbits, -1);
  int rc = 0;
  for (int k = 0; k < nbits && !rc; ++k) rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &z[k]);
  if (rc) return rc;
  RlxRow r(m);
  // For a factor in [2, 7] with 3 bits the row reads 2 + z0 + 2·z1 + 4·z2 - v = 0. Bit patterns
  // above the upper bound are excluded by the bound of v itself.
  r.num(vl);
  for (int k = 0; k < nbits; ++k) r.num(std::ldexp(1.0, k)).var(z[k]).op(EP_MULTIPLY).op(EP_PLUS);
  if ((rc = r.var(v.col).op(EP_MINUS).close('E'))) return rc;
  for (int k = 0; k < nbits; ++k) {
    CodeBlock *rows = m->pInstructList->pRows;
    const int s = rows->nCodeUsed;
    RlxRow p(m);
    // The row stays open while its product is evaluated, and is closed once the column for it
    // exists.
    if ((rc = p.var(z[k]).var(o.col).op(EP_MULTIPLY).rc)) return rc;
    double val = 0.0, lo = -1e30, hi = 1e30;
    if ((rc = rlx_eval_rows(m, s, rows->nCodeUsed, &val, &lo, &hi))) return rc;
    lin_clamp_infinity(&lo);
    lin_clamp_infinity(&hi);
    if ((rc = rlx_new_col(m, lo, hi, 'C', val, &u[k]))) return rc;
    if ((rc = p.var(u[k]).op(EP_MINUS).close('E'))) return rc;
    if ((rc = rlx_app_relax_last_row(a, level))) return rc;
  }
  RlxRow q(m);
  q.num(vl).var(o.col).op(EP_MULTIPLY);
  for (int k = 0; k < nbits; ++k)
    q.num(std::ldexp(1.0, k)).var(u[k]).op(EP_MULTIPLY).op(EP_PLUS);
  return q.var(w).op(EP_MINUS).close('E');
}

// w - b·x - a·y + a·b (side) 0
int mccormick(KXmodel m, int w, int x, int y, int b, int a, char side) {
  return RlxRow(m)
      .var(w).idx(b).var(x).op(EP_MULTIPLY).op(EP_MINUS)
      .idx(a).var(y).op(EP_MULTIPLY).op(EP_MINUS)
      .idx(a).idx(b).op(EP_MULTIPLY).op(EP_PLUS)
      .close(side);
}

// w - c·f (side) 0 for a sign row
int sign_row(KXmodel m, int w, double c, int f, char side) {
  return RlxRow(m).var(w).num(c).var(f).op(EP_MULTIPLY).op(EP_MINUS).close(side);
}

// The two mean cuts: r·x + y >= 2 sqrt(r·w) (same signs) or r·x - y >= 2 sqrt(-r·w)
// (opposite signs), with the square root replaced by its secant over w's range.
int mean_cuts(KXmodel m, const Factor &x, const Factor &y, int w, double wl, double wu,
              double ql, double qu, const RlxTols &t) {
  // The cuts can add something only when w is held more tightly than the factor ranges imply.
  if (!(wl > ql + t.flt || wu < qu - t.flt)) return 0;
  if (wl >= -t.flt && wu < t.flt) return 0;
  // The ratio of the widths brings r·x and y to the same spread; the clamp keeps the coefficient
  // within [box, 1/box].
  double r = std::fabs(y.hi - y.lo) / std::fabs(x.hi - x.lo);
  r = std::fmin(std::fmax(r, t.box), 1.0 / t.box);
  const bool pos = x.lo >= 0 && y.lo >= 0, neg = x.hi <= 0 && y.hi <= 0;
  if (wl >= 0 && (pos || neg)) {
    const double L = r * wl, H = r * wu;
    RlxRow row(m);
    row.num(r).var(x.col).op(EP_MULTIPLY).var(y.col).op(EP_PLUS);
    // Two non-positive factors are negated so that the mean inequality applies to their sizes.
    if (neg) row.op(EP_NEGATE);
    if (H - L >= t.box) {
      // The square root is concave, so its secant lies below it and the cut stays valid. With r =
      // 1 and w in [1, 4], c1 = 4/3 and c2 = 2/3, which gives x + y >= 2 at w = 1 and >= 4 at w =
      // 4.
      const double c1 = 2 * (H * std::sqrt(L) - L * std::sqrt(H)) / (H - L);
      const double c2 = 2 * r * (std::sqrt(H) - std::sqrt(L)) / (H - L);
      row.num(c1).op(EP_MINUS).num(c2).var(w).op(EP_MULTIPLY).op(EP_MINUS);
    } else {
      // Over an almost empty range the secant would divide by nearly 0, so the smaller root serves
      // as a constant.
      row.num(2 * std::sqrt(std::fmin(L, H))).op(EP_MINUS);
    }
    return row.close('G');
  }
  const bool xpyn = x.lo >= 0 && y.hi <= 0, xnyp = x.hi <= 0 && y.lo >= 0;
  if (wu <= 0 && (xpyn || xnyp)) {
    // The signs are turned, so A belongs to the lower bound and is the larger of the two; w
    // therefore enters the row with the opposite sign.
    const double A = -r * wl, B = -r * wu;
    RlxRow row(m);
    row.num(r).var(x.col).op(EP_MULTIPLY).var(y.col).op(EP_MINUS);
    if (xnyp) row.op(EP_NEGATE);
    if (A - B >= t.box) {
      const double c1 = 2 * (A * std::sqrt(B) - B * std::sqrt(A)) / (A - B);
      const double c2 = 2 * r * (std::sqrt(A) - std::sqrt(B)) / (A - B);
      row.num(c1).op(EP_MINUS).num(c2).var(w).op(EP_MULTIPLY).op(EP_PLUS);
    } else {
      row.num(2 * std::sqrt(std::fmin(A, B))).op(EP_MINUS);
    }
    return row.close('G');
  }
  return 0;
}

// Steps 9 to 16 of the relaxation around w; *noted becomes -1003 where binaries or
// integrality carry the relaxation.
int product_rows(RlxApp &a, Factor x, Factor y, int *noted) {
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  NlpVarData *vars = m->pInstructList->pVars;
  const int nbx = bit_count(m, x, t), nby = bit_count(m, y, t);
  if (nbx >= 0 || nby >= 0) *noted = -1003;
  const int k = rlx_level(a.mode);
  if (k == 3 || k == 4) return 0;
  double qv = 0.0, ql = -1e30, qh = 1e30;
  if (rlx_eval_span(m, a.set, a.first, a.end, &qv, &ql, &qh)) ql = -1e30, qh = 1e30;
  if (t.optMode != 2 && (std::fabs(ql) >= 1e20 || std::fabs(qh) >= 1e20)) return 0;
  const double Lbig = (1.0 + t.flt) * t.bndlim;
  int w = a.w;
  double wl = a.wl, wu = a.wu;
  int rc = 0;
  const double M = std::fmax(std::fmax(std::fabs(x.lo), std::fabs(x.hi)),
                             std::fmax(std::fabs(y.lo), std::fabs(y.hi)));
  // Large bounds are divided down to Lbig. From x = sx·x' and y = sy·y' follows w = sx·sy·w', so
  // the result gets its own copy with the combined factor.
  if (M >= Lbig) {
    const double feas = m->pLpOptions ? m->pLpOptions->dFeasTol : 1e-7;
    if (M > 1e20 / feas && t.optMode != 2) return 0;
    double sx = 1.0, sy = 1.0;
    for (Factor *f : {&x, &y}) {
      const double mf = std::fmax(std::fabs(f->lo), std::fabs(f->hi));
      if (mf >= Lbig && (t.optMode != 2 || mf >= 0.1 * 1e30)) {
        const double s = mf / Lbig;
        int c = -1;
        if ((rc = scaled_copy(m, f->col, s, &c))) return rc;
        f->col = c;
        f->lo = vars->padLower[c];
        f->hi = vars->padUpper[c];
        (f == &x ? sx : sy) = s;
      }
    }
    int wc = -1;
    if ((rc = scaled_copy(m, w, sx * sy, &wc))) return rc;
    w = wc;
    wl = vars->padLower[wc];
    wu = vars->padUpper[wc];
  }
  // A factor without width needs no rows here, and the width ratios further down would divide by
  // 0.
  if (x.hi - x.lo <= t.flt || y.hi - y.lo <= t.flt) return 0;
  Bounds b{};
  // The bounds are entered in the number table after scaling, so that the rows match the columns
  // they use.
  rc = rlx_number(m, x.lo, &b.xl);
  rc = rc ? rc : rlx_number(m, x.hi, &b.xu);
  rc = rc ? rc : rlx_number(m, y.lo, &b.yl);
  rc = rc ? rc : rlx_number(m, y.hi, &b.yu);
  if (rc) return rc;
  const auto within0 = [](const Factor &f) { return f.lo >= -kEps0 && f.hi <= kEps0; };
  int kind = 0;
  // A disjunction is worth its two binaries only when the bounds of w exclude sign combinations
  // that the factor ranges still allow: with x in [-2, 3], y in [-1, 4] and w >= 0 the case is 2.
  if (wl >= -kEps0 && wu <= kEps0 && !within0(x) && !within0(y)) {
    kind = 1;
  } else if (wl > -kEps0 && !(x.lo >= -kEps0 && y.lo >= -kEps0) &&
             !(x.hi <= kEps0 && y.hi <= kEps0)) {
    kind = 2;
  } else if (wu < kEps0 && (x.lo < -kEps0 || y.hi > kEps0) && (x.hi > kEps0 || y.lo < -kEps0)) {
    kind = 3;
  }
  if (kind) {
    *noted = -1003;
    if ((rc = disjunction(m, kind, x, y, b))) return rc;
  }
  // A factor that is already a single bit blocks the expansion. The products z_k·o built there
  // have such a factor, so they are not expanded again if they come back here.
  if (nbx != 0 && nby != 0 && (nbx > 0 || nby > 0)) {
    // The factor with more bits is expanded, and a count of -1 loses to any integer factor. The
    // resulting row defines w exactly, so the rows below are skipped.
    const bool onX = nbx >= nby;
    return expand(a, onX ? x : y, onX ? y : x, onX ? nbx : nby, w, k);
  }
  if (*noted == 1003) {
    const double rx = x.hi - x.lo, ry = y.hi - y.lo;
    // Widths of very different size would give badly scaled rows, so a purely continuous product
    // is left without them.
    if (std::fabs(rx / ry) >= Lbig || std::fabs(ry / rx) >= Lbig) return 0;
  }
  if (y.lo >= 0 || y.hi <= 0) {
    const bool p = y.lo >= 0;
    // For y >= 0, multiplying x <= x.hi by y gives w <= x.hi·y; for y <= 0 the direction turns.
    // Bounds of 1e20 and more are not used as coefficients.
    if (std::fabs(x.hi) < 1e20 && (rc = sign_row(m, w, x.hi, y.col, p ? 'L' : 'G'))) return rc;
    if (std::fabs(x.lo) < 1e20 && (rc = sign_row(m, w, x.lo, y.col, p ? 'G' : 'L'))) return rc;
  }
  if (x.lo >= 0 || x.hi <= 0) {
    const bool p = x.lo >= 0;
    if (std::fabs(y.hi) < 1e20 && (rc = sign_row(m, w, y.hi, x.col, p ? 'L' : 'G'))) return rc;
    if (std::fabs(y.lo) < 1e20 && (rc = sign_row(m, w, y.lo, x.col, p ? 'G' : 'L'))) return rc;
  }
  // Equal ends of both ranges give the lower estimates, mixed ends the upper ones.
  rc = mccormick(m, w, x.col, y.col, b.yu, b.xu, 'G');
  rc = rc ? rc : mccormick(m, w, x.col, y.col, b.yl, b.xl, 'G');
  rc = rc ? rc : mccormick(m, w, x.col, y.col, b.yu, b.xl, 'L');
  rc = rc ? rc : mccormick(m, w, x.col, y.col, b.yl, b.xu, 'L');
  if (rc) return rc;
  if ((rc = rlx_eval_span(m, a.set, a.first, a.end, &qv, &ql, &qh))) return rc;
  return mean_cuts(m, x, y, w, wl, wu, ql, qh, t);
}

}  // namespace

int rlx2_multiply(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top,
                  int mode) {
  RlxApp a{};
  rlx_app_init(a, m, set, index, pos, pos, 2, st, top, mode);
  double v = 0.0, l = 0.0, h = 0.0;
  int b0 = 0, e0 = 0, b1 = 0, e1 = 0;
  rlx_app_span(a, 0, &b0, &e0);
  rlx_app_span(a, 1, &b1, &e1);
  // These results are overwritten; the three calls serve to stop on a failing operand before
  // anything is folded.
  int rc = rlx_eval_span(m, set, a.first, a.end, &v, &l, &h);
  rc = rc ? rc : rlx_eval_span(m, set, b0, e0, &v, &l, &h);
  rc = rc ? rc : rlx_eval_span(m, set, b1, e1, &v, &l, &h);
  if (rc) return rlx_app_fail(a, rc, 2);
  RlxOperand X, Y;
  int count = 2;
  if ((rc = rlx_app_fold(a, 0, X, &count)) || (rc = rlx_app_fold(a, 1, Y, &count)))
    return rlx_app_fail(a, rc, 2);
  // With a constant factor the product is linear and stays in the expression; the count passed on
  // covers the factors that are not constant.
  if (X.isConst || Y.isConst) {
    rlx_app_keep(a, 2 - (X.isConst ? 1 : 0) - (Y.isConst ? 1 : 0));
    return 0;
  }
  if ((rc = rlx_app_search(a))) return rlx_app_fail(a, rc, 2);
  int noted = 1003;
  if (!(mode == 1 && a.found)) {
    if (!a.found && (rc = rlx_app_make(a, 'C', 0, false))) return rlx_app_fail(a, rc, 2);
    if (!a.isNumber) {
      NlpVarData *vars = m->pInstructList->pVars;
      if (rlx_is_int_col(m, X.col) && rlx_is_int_col(m, Y.col) && !rlx_is_int_col(m, a.w))
        vars->pachType[a.w] = a.wl == 0.0 && a.wu == 1.0 ? 'B' : 'I';
      if (mode == 1) {
        // A square is written as a power because a product would ignore that both factors are
        // equal: on [-1, 1] it ranges over [-1, 1], the square over [0, 1].
        if (X.col == Y.col)
          rc = RlxRow(m).var(X.col).num(2.0).op(EP_POWER).var(a.w).op(EP_MINUS).close('E');
        else
          rc = rlx_app_define(a);
      } else {
        rc = product_rows(a, Factor{X.col, X.lo, X.hi}, Factor{Y.col, Y.lo, Y.hi}, &noted);
      }
      if (rc) return rlx_app_fail(a, rc, 2);
    }
  }
  rlx_app_finish(a);
  if (rlx_level(mode) >= 2) rlx_note_operator(m, noted);
  return 0;
}
