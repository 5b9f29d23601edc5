// Relaxations of SIN, COS and TAN.  Sine and cosine change curvature every half period:
// a range within one arch gets the envelope of that arch; a mixed range gets an upper
// side (rows w <= line) and a lower side (rows w >= line) from the chord when its slope
// shows it valid, else from tangents at ends on a stretch of the right curvature and
// secants through fixed points at height 1 or -1 one radian inside the next arch.
// Tangent is relaxed only within one branch between two poles.
#include <cmath>

#include "global/interval/tan_branch.h"
#include "global/relax/relax.h"
#include "model/model.h"
#include "env/options/gop_options.h"
#include "nlp/reform/cuts.h"

namespace {

// Bounds the result column of SIN, COS or TAN by linear rows over the operand's range. Each entry
// point hands its cut function to rlx_unary_frame. For sine and cosine, periodic_cuts places both
// ends of the range in their periods, sends a range of one curvature to rlx_envelope, and
// otherwise fills a Mixed, whose tangent and secant write the rows that sin_mixed or cos_mixed
// choose. Both write the upper side before the lower one and stop at the first nonzero rc.
constexpr double kHalfPi = 1.5707963267948966, kPi = 3.141592653589793,
                 k3HalfPi = 4.71238898038469, k2Pi = 6.283185307179586,
                 k5HalfPi = 7.853981633974483, k3Pi = 9.42477796076938,
                 k7HalfPi = 10.995574287564276;

// The period of v: k and its start b = k·2π.
void period(double v, double *k, double *b) {
  // modf cuts toward zero, so negative values step down one more period: v = -1 gives k = -1 and b
  // = -2π. An exact negative multiple such as -2π gets k = -2 and so sits at the upper end b + 2π,
  // which is why many tests below include that end.
  double kk = 0.0;
  std::modf(v * 0.5 / kPi, &kk);
  if (v < 0) kk -= 1.0;
  *k = kk;
  *b = kk * k2Pi;
}

// Rows of the mixed case: the end values, the chord slope and the row builders.
struct Mixed {
  // periodic_cuts fills this struct by position, so the order of the fields must match its
  // initializer.
  RlxFrame &f;
  double l, u, fl, gl, fu, gu, sigma, x0;
  double kL, kU;
  double bL, bU;
  int eval(double at, double *v, double *g) {
    const LinTerm t{f.model, f.set, f.s, f.pos + 1, f.x};
    return lin_term_eval(t, at, v, g);
  }
  int tangent(double p, char side) {
    double v = 0.0, g = 0.0;
    int rc = eval(p, &v, &g);
    if (rc) return rc;
    InstructionList *il = f.model->pInstructList;
    return lin_emit_tangent_row(il->pRows, il->pNumbers, f.w, f.x, p, v, g, side);
  }
  int secant(double p1, double q1, double p2, double q2, char side) {
    InstructionList *il = f.model->pInstructList;
    const double tol = f.model->pGopOptions ? f.model->pGopOptions->dBoxTol : 1e-6;
    return lin_emit_secant_row(il->pRows, il->pNumbers, tol, f.w, f.x, p1, q1, p2, q2, side);
  }
};

int sin_mixed(Mixed &m) {
  const double l = m.l, u = m.u, bL = m.bL, bU = m.bU, x0 = m.x0;
  const double kL = m.kL, kU = m.kU;
  // The current point may lie outside the range; its extra tangents are added just when it is
  // inside.
  const bool xin = l <= x0 && x0 <= u;
  int rc = 0;
  // Upper side.
  if (bL + kHalfPi < l && l <= bL + k2Pi &&
      ((kU == kL && bU + kPi <= u && u <= bU + k2Pi) ||
       (kU == kL + 1 && bU <= u && u < bU + kHalfPi)) &&
      m.gl <= m.sigma && m.sigma <= m.gu) {
    // The chord lies above the sine when the curve leaves l no steeper than the chord and arrives
    // at u at least as steeply. For l = 2, u = 6 the slopes are -0.416 <= -0.297 <= 0.960, so this
    // one row is the whole upper side.
    if ((rc = m.secant(l, m.fl, u, m.fu, 'L'))) return rc;
  } else {
    // The stretch ends at the crest because a rising tangent stays above the curve all the way to
    // the right, while one taken past the crest falls and would cut off the next arch.
    if (bL <= l && l < bL + kHalfPi) {
      if ((rc = m.tangent(l, 'L'))) return rc;
      if (xin && bL <= x0 && x0 < bL + kHalfPi && (rc = m.tangent(x0, 'L'))) return rc;
    } else if (bL + kHalfPi < l && l <= bL + k2Pi && u >= bL + k2Pi) {
      // This is 2π + 1 past bL, where the sine is about 0.841; using height 1 lifts the line above
      // the arch it enters.
      const double P = bL + 7.283185307179586;
      if ((rc = m.secant(l, m.fl, P, 1.0, 'L'))) return rc;
      if (P <= u && u < bL + k5HalfPi && (rc = m.secant(P, 1.0, u, m.fu, 'L'))) return rc;
    }
    // The same choice seen from u, with the falling half of the arch valid for tangents toward the
    // left.
    if (bU + kHalfPi < u && u <= bU + kPi) {
      if ((rc = m.tangent(u, 'L'))) return rc;
      if (xin && bU + kHalfPi < x0 && x0 <= bU + kPi && (rc = m.tangent(x0, 'L'))) return rc;
    } else if (bU + kPi <= u && u <= bU + k2Pi && l <= bU + kPi) {
      const double P = bU + 2.141592653589793;
      if ((rc = m.secant(P, 1.0, u, m.fu, 'L'))) return rc;
      if (bU + kHalfPi < l && l <= P && (rc = m.secant(l, m.fl, P, 1.0, 'L'))) return rc;
    } else if (bU <= u && u < bU + kHalfPi && l <= bU - kPi) {
      // u is on the rising half of its arch, so the line is anchored one radian before the end of
      // the previous arch, at bU - π.
      const double P = bU - kPi - 1.0;
      if ((rc = m.secant(P, 1.0, u, m.fu, 'L'))) return rc;
      if (bU - k3HalfPi < l && l <= P && (rc = m.secant(l, m.fl, P, 1.0, 'L'))) return rc;
    }
  }
  // Lower side.
  if (bU <= u && u < bU + k3HalfPi &&
      ((kU == kL && bL <= l && l <= bL + kPi) ||
       (kU == kL + 1 && bL + k3HalfPi < l && l <= bL + k2Pi)) &&
      m.gu <= m.sigma && m.sigma <= m.gl)
    return m.secant(l, m.fl, u, m.fu, 'G');
  // Reached when the chord is not valid from below. On this falling convex stretch a tangent stays
  // under the rest of the range.
  if (bL + kPi <= l && l < bL + k3HalfPi) {
    if ((rc = m.tangent(l, 'G'))) return rc;
    if (xin && bL + kPi <= x0 && x0 < bL + k3HalfPi && (rc = m.tangent(x0, 'G'))) return rc;
  } else if (bL <= l && l < bL + kPi && u >= bL + kPi) {
    const double P = bL + 4.141592653589793;
    if ((rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
    if (P <= u && u < bL + k3HalfPi && (rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
  } else if (bL + k3HalfPi < l && l < bL + k2Pi && u >= bL + k3Pi) {
    // l is already past its own trough, so the line aims at the next one: 3π + 1 past bL, one
    // radian into the following convex stretch.
    const double P = bL + 10.42477796076938;
    if ((rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
    if (P <= u && u < bL + k7HalfPi && (rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
  }
  // A range ending exactly on a period start belongs to the rising convex stretch that finishes
  // there, hence the separate test u == bU.
  if ((bU + k3HalfPi < u && u <= bU + k2Pi) || u == bU) {
    if ((rc = m.tangent(u, 'G'))) return rc;
    if (xin && ((bU + k3HalfPi < x0 && x0 < bU + k2Pi) || (x0 == u && u == bU)) &&
        (rc = m.tangent(x0, 'G')))
      return rc;
  } else if (bU <= u && u < bU + k3HalfPi && l <= bU) {
    const double P = bU - 1.0;
    if ((rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
    if (bU - kHalfPi < l && l <= P && (rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
  }
  return 0;
}

int cos_mixed(Mixed &m) {
  const double l = m.l, u = m.u, bL = m.bL, bU = m.bU, x0 = m.x0;
  const double kL = m.kL, kU = m.kU;
  const bool xin = l <= x0 && x0 <= u;
  int rc = 0;
  // Upper side.
  if (bL < l && l <= bL + k3HalfPi &&
      ((kU == kL && bU + kHalfPi <= u && u <= bU + k2Pi) || (kU == kL + 1 && u == bU)) &&
      m.gl <= m.sigma && m.sigma <= m.gu) {
    if ((rc = m.secant(l, m.fl, u, m.fu, 'L'))) return rc;
  } else {
    if (bL + k3HalfPi <= l && l < bL + k2Pi) {
      if ((rc = m.tangent(l, 'L'))) return rc;
      if (xin && bL + k3HalfPi <= x0 && x0 < bL + k2Pi && (rc = m.tangent(x0, 'L'))) return rc;
    } else if (bL < l && l <= bL + k3HalfPi && u >= bL + k3HalfPi) {
      // One radian past 3π/2, where the cosine turns concave again.
      const double P = bL + 5.71238898038469;
      if ((rc = m.secant(l, m.fl, P, 1.0, 'L'))) return rc;
      if (P <= u && u < bL + k2Pi && (rc = m.secant(P, 1.0, u, m.fu, 'L'))) return rc;
    }
    if (bU < u && u <= bU + kHalfPi) {
      if ((rc = m.tangent(u, 'L'))) return rc;
      if (xin && bU < x0 && x0 <= bU + kHalfPi && (rc = m.tangent(x0, 'L'))) return rc;
    } else if (bU + kHalfPi <= u && u < bU + k2Pi && l <= bU + kHalfPi) {
      // One radian before π/2, the end of the concave stretch that opens u's period.
      const double P = bU + 0.5707963267948966;
      if ((rc = m.secant(P, 1.0, u, m.fu, 'L'))) return rc;
      if (bU < l && l <= P && (rc = m.secant(l, m.fl, P, 1.0, 'L'))) return rc;
    }
  }
  // Lower side.
  if (((bL + kPi < l && l <= bL + k2Pi && bL + k3HalfPi <= u && u < bL + k3Pi) ||
       (bL <= l && l <= bL + kHalfPi && bL <= u && u < bL + kPi)) &&
      m.gu <= m.sigma && m.sigma <= m.gl)
    return m.secant(l, m.fl, u, m.fu, 'G');
  if (bL + kHalfPi <= l && l < bL + kPi) {
    if ((rc = m.tangent(l, 'G'))) return rc;
    if (xin && bL + kHalfPi <= x0 && x0 < bL + kPi && (rc = m.tangent(x0, 'G'))) return rc;
  } else if (bL <= l && l < bL + kHalfPi && u >= bL + kHalfPi) {
    const double P = bL + 2.5707963267948966;
    if ((rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
    if (P <= u && u < bL + kPi && (rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
  } else if (bL + kPi < l && l < bL + k3HalfPi && u >= bL + k5HalfPi) {
    // The next convex stretch starts at 5π/2 past bL; the anchor is one radian inside it.
    const double P = bL + 8.853981633974483;
    if ((rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
    if (P <= u && u < bL + k3Pi && (rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
  }
  if (bU + kPi < u && u <= bU + k3HalfPi) {
    if ((rc = m.tangent(u, 'G'))) return rc;
    if (xin && bU + kPi < x0 && x0 <= bU + k3HalfPi && (rc = m.tangent(x0, 'G'))) return rc;
  } else if (bU <= u && u < bU + kPi && l <= bU - kHalfPi) {
    // The previous convex stretch ends at bU - π/2; the anchor is one radian before that, where
    // the cosine is about -0.841.
    const double P = bU - kHalfPi - 1.0;
    if ((rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
    if (bU - kPi < l && l <= P && (rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
  } else if (bU + k3HalfPi <= u && u <= bU + k2Pi && l <= bU + k3HalfPi) {
    const double P = bU + 3.7123889803846897;
    if ((rc = m.secant(P, -1.0, u, m.fu, 'G'))) return rc;
    if (bU + kPi < l && l <= P && (rc = m.secant(l, m.fl, P, -1.0, 'G'))) return rc;
  }
  return 0;
}

int periodic_cuts(RlxFrame &f, bool sine) {
  if (rlx_level(f.mode) == 3 || f.x < 0) return 0;
  const double l = f.lo, u = f.hi;
  double kL = 0, kU = 0;
  double bL = 0.0, bU = 0.0;
  period(l, &kL, &bL);
  period(u, &kU, &bU);
  bool concave, convex;
  if (sine) {
    concave = bL <= l && l <= bL + kPi && bL <= u && u <= bL + kPi;
    convex = bL + kPi <= l && l <= bL + k2Pi && bL + kPi <= u && u <= bL + k2Pi;
  } else {
    // The concave arch of the cosine straddles the period boundary, so u is measured from bL and
    // may lie in the next period: l = 5, u = 7 passes, since 4.712 <= 5 and 7 <= 7.854.
    concave = (bL <= l && l <= bL + kHalfPi && bL <= u && u <= bL + kHalfPi) ||
              (bL + k3HalfPi <= l && l <= bL + k2Pi && bL + k3HalfPi <= u && u <= bL + k5HalfPi);
    convex = bL + kHalfPi <= l && l <= bL + k3HalfPi && bL + kHalfPi <= u && u <= bL + k3HalfPi;
  }
  if (concave || convex) return rlx_envelope(f, l, u, 1, convex ? 1 : 0);
  NlpVarData *v = f.model->pInstructList->pVars;
  Mixed m{f, l, u, 0, 0, 0, 0, 0, v->padStart[f.x], kL, kU, bL, bU};
  int rc = m.eval(l, &m.fl, &m.gl);
  rc = rc ? rc : m.eval(u, &m.fu, &m.gu);
  if (rc) return rc;
  // A range of zero width would divide by zero, so its slope is set to 0.
  m.sigma = u > l ? (m.fu - m.fl) / (u - l) : 0.0;
  return sine ? sin_mixed(m) : cos_mixed(m);
}

int sin_cuts(RlxFrame &f) { return periodic_cuts(f, true); }
int cos_cuts(RlxFrame &f) { return periodic_cuts(f, false); }

int tan_cuts(RlxFrame &f) {
  if (rlx_level(f.mode) == 3 || f.x < 0) return 0;
  const double kl = tan_branch(f.lo), ku = tan_branch(f.hi);
  // Ends on different branches have a pole between them, where tan is unbounded on both sides, so
  // no line can bound it. The branch numbers are doubles and are compared with a tolerance.
  if (std::fabs(ku - kl) >= 1e-6) return 0;
  // Within a branch tan is concave below its inflection point k·π and convex above; a
  // range on one side of it gets the envelope of that side (the convex-concave builder
  // expects the inflection point inside the range).
  const double s = kl * kPi;
  if (f.hi <= s) return rlx_envelope(f, f.lo, f.hi, 1, 0);
  if (f.lo >= s) return rlx_envelope(f, f.lo, f.hi, 1, 1);
  const int rc = lin_add_univariate_cuts(f.model, f.w, f.set, f.x, f.lo, f.hi, kl * kPi, f.s,
                                         f.pos + 1, 1, 0);
  // Code 11 from the builder counts as no rows added, not as a failure.
  return rc == 11 ? 0 : rc;
}

}  // namespace

// The last rule is false here, unlike for SQR, because the sine of an integer is in general not an
// integer; the same goes for cosine and tangent.
int rlx_sin(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, sin_cuts, false});
}

int rlx_cos(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, cos_cuts, false});
}

int rlx_tan(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  return rlx_unary_frame(m, set, index, pos, st, top, mode, RlxUnaryRules{nullptr, tan_cuts, false});
}
