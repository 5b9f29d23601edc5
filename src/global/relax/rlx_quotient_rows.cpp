// The relaxation rows of a quotient w = x/y, written around the quotient column.
#include <cmath>
#include <vector>

#include "env/options/lp_options.h"
#include "global/reldiff.h"
#include "global/relax/rlx_quotient.h"
#include "nlp/reform/cuts.h"

namespace {

// Builds the linear rows, and a closing envelope or tangent, that tie a quotient column to its
// numerator and divisor. The entry routine copies columns and bounds into one record, which the
// helpers read to append rows to the model. Scaling comes first because it may swap the columns
// and bounds in that record. Product bounds follow, then the treatment of a divisor range touching
// zero, which decides whether fraction bounds are written, and last the mean cuts and the final
// cut.
struct Q {
  KXmodel m;
  RlxTols t;
  double delta;
  int w, x, xIdx, y;
  double nl, nu, dl, du, wl, wu;
  // A fixed numerator has no column, so its number index is pushed instead and the row builders
  // need no separate case.
  RlxRow &num_x(RlxRow &r) const { return x >= 0 ? r.var(x) : r.idx(xIdx); }
};

// x - b·y (side) 0
int product_bound(const Q &q, double b, char side) {
  RlxRow r(q.m);
  q.num_x(r);
  return r.num(b).var(q.y).op(EP_MULTIPLY).op(EP_MINUS).close(side);
}

// w - cx·x + cy·y - c0 (side) 0
int fraction_row(const Q &q, int cxIdx, double cy, double c0, char side) {
  RlxRow r(q.m);
  r.var(q.w).idx(cxIdx);
  q.num_x(r);
  r.op(EP_MULTIPLY).op(EP_MINUS).num(cy).var(q.y).op(EP_MULTIPLY).op(EP_PLUS).num(c0);
  return r.op(EP_MINUS).close(side);
}

// Both ends of the divisor range must be nonzero, because their reciprocals become the
// coefficients of x. The caller skips this step when the range touches zero, so exactly one of neg
// and pos holds.
int fraction_bounds(const Q &q) {
  int il = 0, iu = 0;
  int rc = rlx_number(q.m, 1.0 / q.dl, &il);
  rc = rc ? rc : rlx_number(q.m, 1.0 / q.du, &iu);
  if (rc) return rc;
  const double dl = q.dl, du = q.du, nl = q.nl, nu = q.nu, d = q.delta;
  // A row whose y term is vanishing or huge, or whose divisor end is too near zero, is left out by
  // returning 0, and the remaining candidates are still tried.
  const auto try_row = [&](double gate, double bound, bool useDl, double cy, double c0,
                           char side) {
    const double g = std::fabs(gate);
    if (!(g > 1e-29 && g < 0.1 * 1e30) || std::fabs(bound) < d) return 0;
    return fraction_row(q, useDl ? il : iu, cy, c0, side);
  };
  // Groups 1 and 2 use the upper numerator bound, 3 and 4 the lower one.
  const bool neg = du < 0, pos = dl > 0;
  double a = nu;
  if (((neg && a >= 0) || (pos && a < 0)) && std::fabs(du) >= d) {
    rc = try_row(a / (du * du) * du, du, false, a / (du * du), a / du, 'L');
    rc = rc ? rc : try_row(a / (dl * dl) * du, du, false, a / (dl * dl), (a + a) / dl - a / du, 'L');
    rc = rc ? rc : try_row(a / (dl * du) * dl, dl, true, a / (dl * du), a / du, 'G');
    if (rc) return rc;
  }
  if ((neg && a < 0) || (pos && a >= 0)) {
    // With y in [1, 2] and nu = 4 this gives w - 0.5x + 2y - 4 <= 0, which is tight at (4, 1),
    // where w = 4, and at (4, 2), where w = 2.
    rc = try_row(a / (dl * du) * du, du, false, a / (dl * du), a / dl, 'L');
    rc = rc ? rc : try_row(a / (dl * dl) * dl, dl, true, a / (dl * dl), a / dl, 'G');
    // The constant (a + a)/du - a/dl makes the row tight at x = a, y = du. For the same numbers it
    // is 0, and w - x + y >= 0 holds with equality at (4, 2).
    rc = rc ? rc : try_row(a / (du * du) * dl, dl, true, a / (du * du), (a + a) / du - a / dl, 'G');
    if (rc) return rc;
  }
  a = nl;
  if ((neg && a >= 0) || (pos && a < 0)) {
    rc = try_row(a / (dl * dl) * dl, dl, true, a / (dl * dl), a / dl, 'L');
    rc = rc ? rc : try_row(a / (du * du) * dl, dl, true, a / (du * du), (a + a) / du - a / dl, 'L');
    rc = rc ? rc : try_row(a / (dl * du) * du, du, false, a / (dl * du), a / dl, 'G');
    if (rc) return rc;
  }
  if ((neg && a < 0) || (pos && a >= 0)) {
    rc = try_row(a / (dl * du) * dl, dl, true, a / (dl * du), a / du, 'L');
    rc = rc ? rc : try_row(a / (du * du) * du, du, false, a / (du * du), a / du, 'G');
    rc = rc ? rc : try_row(a / (dl * dl) * du, du, false, a / (dl * dl), (a + a) / dl - a / du, 'G');
  }
  return rc;
}

// Cuts from the mean inequality on x = w·y.
int mean_cuts(const Q &q) {
  const double box = q.t.box, flt = q.t.flt, d = q.delta;
  // Any positive rho gives a valid cut; the ratio of the ranges balances the two terms. The clamp
  // also turns the infinite ratio of a one-point range of w into 1/box.
  double rho = std::fabs(q.du - q.dl) / std::fabs(q.wu - q.wl);
  rho = std::fmin(std::fmax(rho, box), 1.0 / box);
  const double wl = q.wl, wu = q.wu;
  const auto finish = [&](RlxRow &r, double P, double Qv, bool plusC2) {
    if (P - Qv >= box) {
      // rho·w + y >= 2·sqrt(rho·x), and the concave root is replaced by its chord over the
      // numerator range. For rho = 1 and x in [1, 4], c1 = 4/3 and c2 = 2/3, giving 2 at x = 1 and
      // 4 at x = 4. A narrow range would make the division unstable, so the other branch uses the
      // smaller root as a constant.
      const double c1 = 2 * (P * std::sqrt(Qv) - Qv * std::sqrt(P)) / (P - Qv);
      const double c2 = 2 * rho * (std::sqrt(P) - std::sqrt(Qv)) / (P - Qv);
      r.num(c1).op(EP_MINUS).num(c2);
      q.num_x(r);
      r.op(EP_MULTIPLY).op(plusC2 ? EP_PLUS : EP_MINUS);
    } else {
      r.num(2 * std::sqrt(std::fmin(P, Qv))).op(EP_MINUS);
    }
    return r.close('G');
  };
  if (q.nl >= 0 && ((wl >= 0 && q.dl >= d) || (wu <= 0 && q.du <= -d))) {
    RlxRow r(q.m);
    r.num(rho).var(q.w).op(EP_MULTIPLY).var(q.y).op(EP_PLUS);
    if (wu <= 0 && q.du <= 0) r.op(EP_NEGATE);
    return finish(r, rho * q.nu, rho * q.nl, false);
  }
  // Here w and y have opposite signs, so their difference replaces the sum, and the chord runs
  // over -x, which turns the sign of the x term.
  if (q.nu <= 0 && ((wl >= 0 && q.du <= -flt) || (wu <= 0 && q.du >= flt))) {
    RlxRow r(q.m);
    r.num(rho).var(q.w).op(EP_MULTIPLY).var(q.y).op(EP_MINUS);
    if (wu <= 0 && q.dl >= 0) r.op(EP_NEGATE);
    return finish(r, -rho * q.nl, -rho * q.nu, true);
  }
  return 0;
}

// Moves a point into the open range; the old value is kept for putting it back.
void into(double *v, double lo, double hi) {
  if (!(*v > lo && *v < hi)) *v = 0.5 * (lo + hi);
}

int final_cut(const Q &q, const RlxApp &a, bool scaled, bool pole) {
  KXmodel m = q.m;
  NlpVarData *vars = m->pInstructList->pVars;
  const double nl = q.nl, nu = q.nu, dl = q.dl, du = q.du;
  if (gop_reldiff(2, nu, nl, q.t.flt) < q.t.flt) {
    // The envelope reads the quotient's own code, which scaled columns do not carry.
    if (scaled || !(nl > 0 || nu < 0) || !(dl >= 0 || du <= 0)) return 0;
    const double ky = vars->padStart[q.y], kx = q.x >= 0 ? vars->padStart[q.x] : 0.0;
    into(&vars->padStart[q.y], dl, du);
    if (q.x >= 0) into(&vars->padStart[q.x], nl, nu);
    // The second derivative of n/y is 2n/y³, so the curve is convex when numerator and divisor
    // share a sign and concave otherwise.
    const int convex = (nl > 0 && dl >= 0) || (nu < 0 && du <= 0);
    int rc = lin_add_envelope_cuts(m, q.w, a.set, q.t.box, q.y, dl, du, a.first, a.end,
                                   pole ? 0 : 1, convex, 1);
    vars = m->pInstructList->pVars;
    vars->padStart[q.y] = ky;
    if (q.x >= 0) vars->padStart[q.x] = kx;
    return rc == 11 ? 0 : rc;
  }
  if (q.x < 0 || !(nl > 0 || nu < 0) || !(dl > 0 || du < 0)) return 0;
  const double kx = vars->padStart[q.x], ky = vars->padStart[q.y];
  into(&vars->padStart[q.x], nl, nu);
  into(&vars->padStart[q.y], dl, du);
  int rc = 0;
  if (vars->padStart[q.x] != 0.0 && vars->padStart[q.y] != 0.0) {
    CodeBlock *rows = m->pInstructList->pRows;
    // The expression is written into the row code only as scratch input for the tangent builder;
    // no row is closed on it.
    const int s = rows->nCodeUsed;
    const double sl = std::sqrt(std::fabs(nl)), su = std::sqrt(std::fabs(nu));
    // For positive x this is ((x + sqrt(nl·nu))/(sqrt(nl) + sqrt(nu)))²/y, which equals x/y at
    // both numerator ends and lies below it in between for y > 0. With x in [1, 4] and y = 1, x =
    // 2 gives 16/9 against 2.
    RlxRow g(m);
    g.var(q.x).num(sl * su).op(EP_PLUS).num(sl + su).op(EP_DIVIDE).num(2.0).op(EP_POWER);
    g.var(q.y).op(EP_DIVIDE);
    if (nu <= 0) g.op(EP_NEGATE);
    rc = g.rc;
    const int e = rows->nCodeUsed;
    if (!rc) {
      const int cols[2] = {q.x, q.y};
      const double lo[2] = {nl, dl}, hi[2] = {nu, du};
      const int side = (nl > 0 && dl > 0) || (nu < 0 && du < 0) ? 1 : 0;
      rc = lin_add_multivar_tangent_row(m, 1, s, e, m->pInstructList->pVars->padStart, q.w, 2,
                                        cols, lo, hi, side);
    }
    rows = m->pInstructList->pRows;
    // Blanking keeps the positions of code appended after the scratch span, which cutting the
    // block back would lose.
    for (int p = s; p < e && p < rows->nCodeUsed; ++p) rows->paiCode[p] = EP_NO_OP;
  }
  vars = m->pInstructList->pVars;
  vars->padStart[q.x] = kx;
  vars->padStart[q.y] = ky;
  return rc == 11 ? 0 : rc;
}

// The scale must be positive to keep the bounds in order. The added row c - s·cs = 0 ties the copy
// to its source.
int scaled_copy(KXmodel m, int c, double s, int *cs) {
  const NlpVarData *v = m->pInstructList->pVars;
  int rc = rlx_new_col(m, v->padLower[c] / s, v->padUpper[c] / s, 'C', v->padStart[c] / s, cs);
  return rc ? rc : RlxRow(m).var(c).num(s).var(*cs).op(EP_MULTIPLY).op(EP_MINUS).close('E');
}

}  // namespace

int rlx_quotient_rows(RlxQuotient &in) {
  RlxApp &a = in.a;
  KXmodel m = a.m;
  const RlxTols t = rlx_tols(m);
  // Working on a copy keeps the scaled columns and shifted divisor ends out of the caller's
  // record.
  Q q{m, t, 1.1 * t.delta, a.w, in.x, in.xIdx, in.y, in.nl, in.nu, in.dl, in.du, a.wl, a.wu};
  NlpVarData *vars = m->pInstructList->pVars;
  if (q.du - q.dl <= t.box) return 0;
  if ((q.nl == 0 && q.nu == 0) || (q.wl == 0 && q.wu == 0)) {
    vars->padLower[q.w] = vars->padUpper[q.w] = 0.0;
    return 0;
  }
  int rc = 0;
  const double Lbig = (1.0 + t.flt) * t.bndlim;
  const double M = std::fmax(std::fmax(std::fabs(q.nl), std::fabs(q.nu)),
                             std::fmax(std::fabs(q.dl), std::fabs(q.du)));
  bool scaled = false;
  if (M >= Lbig) {
    const double feas = m->pLpOptions ? m->pLpOptions->dFeasTol : 1e-7;
    // Bounds too large for scaling to keep within the feasibility tolerance get no rows at all.
    if (M > Lbig / feas) return 0;
    scaled = true;
    double sx = 1.0, sy = 1.0;
    int c = -1;
    const double mx = std::fmax(std::fabs(q.nl), std::fabs(q.nu));
    if (q.x >= 0 && mx >= Lbig) {
      sx = mx / Lbig;
      if ((rc = scaled_copy(m, q.x, sx, &c))) return rc;
      q.x = c;
      q.nl = m->pInstructList->pVars->padLower[c];
      q.nu = m->pInstructList->pVars->padUpper[c];
    }
    const double my = std::fmax(std::fabs(q.dl), std::fabs(q.du));
    if (my >= Lbig) {
      sy = my / Lbig;
      if ((rc = scaled_copy(m, q.y, sy, &c))) return rc;
      q.y = c;
      q.dl = m->pInstructList->pVars->padLower[c];
      q.du = m->pInstructList->pVars->padUpper[c];
    }
    // (x/sx)/(y/sy) = w/(sx/sy), so sx = 10 and sy = 2 divide w by 5. A fixed numerator is not
    // scaled and keeps sx = 1.
    if ((rc = scaled_copy(m, q.w, sx / sy, &c))) return rc;
    q.w = c;
    q.wl = m->pInstructList->pVars->padLower[c];
    q.wu = m->pInstructList->pVars->padUpper[c];
  }
  if (q.dl > t.flt || q.du < -t.flt) {
    // Multiplying w <= wu by y gives x <= wu·y for positive y and reverses for negative y, hence
    // the swapped sides.
    const bool pos = q.dl >= t.flt;
    if (std::fabs(q.wu) < 1e22 && (rc = product_bound(q, q.wu, pos ? 'L' : 'G'))) return rc;
    if (std::fabs(q.wl) < 1e22 && (rc = product_bound(q, q.wl, pos ? 'G' : 'L'))) return rc;
  }
  // A divisor range that reaches 0 leaves the quotient without a bound on the side of
  // the pole (1/y over [0, 1] takes every value above 1).  Rows built for |y| >= d alone
  // would cut off the points with 0 < |y| < d, where the quotient passes every bound,
  // and a relaxation that ends there would pass an unbounded objective off as optimal.
  // A range that crosses 0 keeps w's own bounds and gets no row; a range that ends at 0
  // gets only the rows that hold on the whole open side: the mean cuts and the tangents
  // of the envelope, not the fraction bounds or the envelope's secant.
  const double d = q.delta;
  bool pole = false;
  if (q.dl <= 0 && 0 <= q.du) {
    if (q.dl < 0 && q.du > 0) return 0;
    pole = true;
    // Only the copied bound moves off zero, so the later cuts can divide by it; the divisor column
    // keeps its own bounds.
    if (q.dl == 0) {
      q.dl = d;
    } else {
      q.du = -d;
    }
  }
  if (!pole && (rc = fraction_bounds(q))) return rc;
  double v = 0.0, lo = 0.0, hi = 0.0;
  if ((rc = rlx_eval_span(m, a.set, a.first, a.end, &v, &lo, &hi))) return rc;
  if ((rc = mean_cuts(q))) return rc;
  return final_cut(q, a, scaled, pole);
}
