// Tangent rules of SIN, COS and TAN: a range within one piece of constant curvature
// gets the tangent of that side; a range across several pieces gets tangents only when
// the cut point lies in a quarter at the range's ends, where the tangent stays on the
// right side of the curve over the whole range.
#include <cmath>

#include "global/interval/tan_branch.h"
#include "global/relax/tgc.h"
#include "model/model.h"
#include "nlp/reform/cuts.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool in_co(double v, double a, double b) { return v >= a && v < b; }  // [a, b)
bool in_oc(double v, double a, double b) { return v > a && v <= b; }  // (a, b]
bool in_cc(double v, double a, double b) { return v >= a && v <= b; }

struct Trig {
  TgcCall &c;
  int first, w, k;
  double lo, hi;
};

// The violation test and the tangent over [pl, pu] with the side, then the multipoint
// tangents around the cut point.
int tangent_on(Trig &t, double pl, double pu, int side) {
  TgcCall &c = t.c;
  return tgc_tangent(c, t.first, t.w, t.k, pl, pu, c.x[t.k], side, true);
}

// The operand, the movement and the defining row; false when no cut is possible.
bool prepare(TgcCall &c, Trig *t, int *rc) {
  int b = 0, e = 0;
  tgc_span1(c, &b, &e);
  TgcOperand o;
  *rc = tgc_operand(c, b, e, &o);
  tgc_pop(c, 1);
  if (*rc || o.col < 0 || !tgc_moved(c, o.col)) return false;
  const int w = tgc_defined_column(c);
  if (w < 0) return false;
  t->first = b;
  t->w = w;
  t->k = o.col;
  t->lo = o.lo;
  t->hi = o.hi;
  return true;
}

double frame_of(double v) {
  double m = std::trunc(v / (2 * kPi));
  if (v < 0) m -= 1;
  return 2 * kPi * m;
}

// Value and derivative of the application with the column's start at v.
int end_slope(Trig &t, double v, double *f, double *g) {
  NlpVarData *vars = t.c.A->pInstructList->pVars;
  double *pt = vars->padStart;
  const double kept = pt[t.k];
  pt[t.k] = v;
  double gg = 0.0;
  const int rc = KXexecuteInstruct(t.c.A, 2, 1, -1, t.k, t.first, t.c.pos + 1, pt, nullptr, nullptr,
                                   f, &gg, nullptr, nullptr);
  pt[t.k] = kept;
  *g = gg;
  return rc;
}

int periodic(TgcCall &c, bool sine) {
  Trig t{c, 0, -1, -1, 0.0, 0.0};
  int rc = 0;
  if (!prepare(c, &t, &rc)) return rc;
  const double lo = t.lo, hi = t.hi, P = kPi, xk = c.x[t.k];
  const double b1 = frame_of(lo), b2 = frame_of(hi);
  const bool same = b2 == b1, next = std::fabs(b2 - (b1 + 2 * P)) < 1e-12 * std::fmax(1.0, std::fabs(b2));
  auto within = [&](double a, double b) { return lo >= a && hi <= b; };
  int side = -1;
  if (sine) {
    if (within(b1, b1 + P)) side = 0;
    else if (within(b1 + P, b1 + 2 * P)) side = 1;
  } else {
    if (within(b1, b1 + P / 2) || within(b1 + 3 * P / 2, b1 + 5 * P / 2)) side = 0;
    else if (within(b1 + P / 2, b1 + 3 * P / 2)) side = 1;
  }
  if (side >= 0) return tangent_on(t, lo, hi, side);
  const NlpVarData *vars = c.A->pInstructList->pVars;
  const double L = vars->padLower[t.k], U = vars->padUpper[t.k];
  double fL = 0.0, gL = 0.0, fU = 0.0, gU = 0.0;
  if ((rc = end_slope(t, L, &fL, &gL)) || (rc = end_slope(t, U, &fU, &gU))) return rc;
  const double s = U > L ? (fU - fL) / (U - L) : 0.0;
  const bool up = gL <= s && s <= gU, down = gU <= s && s <= gL;
  if (sine) {
    const bool skip = in_oc(lo, b1 + P / 2, b1 + 2 * P) && up &&
                      ((same && in_cc(hi, b2 + P, b2 + 2 * P)) || (next && in_co(hi, b2, b2 + P / 2)));
    if (!skip) {
      if (in_co(lo, b1, b1 + P / 2) && in_cc(xk, lo, hi) && in_co(xk, b1, b1 + P / 2) &&
          (rc = tangent_on(t, lo, std::fmin(hi, b1 + P / 2), 0)))
        return rc;
      if (in_oc(hi, b2 + P / 2, b2 + P) && in_cc(xk, lo, hi) && in_oc(xk, b2 + P / 2, b2 + P) &&
          (rc = tangent_on(t, std::fmax(lo, b2 + P / 2), hi, 0)))
        return rc;
    }
    if (in_co(hi, b2, b2 + 3 * P / 2) && down &&
        ((same && in_cc(lo, b1, b1 + P)) || (next && in_oc(lo, b1 + 3 * P / 2, b1 + 2 * P))))
      return 0;
    if (in_co(lo, b1 + P, b1 + 3 * P / 2) && in_cc(xk, lo, hi) && in_co(xk, b1 + P, b1 + 3 * P / 2) &&
        (rc = tangent_on(t, lo, std::fmin(hi, b1 + 3 * P / 2), 1)))
      return rc;
    if (in_oc(hi, b2 + 3 * P / 2, b2 + 2 * P) && in_cc(xk, lo, hi) && xk > b2 + 3 * P / 2 &&
        xk < b2 + 2 * P)
      return tangent_on(t, std::fmax(lo, b2 + 3 * P / 2), hi, 1);
    if (hi == b2 && xk == b2) return tangent_on(t, std::fmax(lo, b2 - P / 2), hi, 1);
    return 0;
  }
  const bool skip = in_oc(lo, b1, b1 + 3 * P / 2) && up &&
                    ((same && in_cc(hi, b2 + P / 2, b2 + 2 * P)) || (next && hi == b2));
  if (!skip) {
    if (in_co(lo, b1 + 3 * P / 2, b1 + 2 * P) && in_cc(xk, lo, hi) &&
        in_co(xk, b1 + 3 * P / 2, b1 + 2 * P) && (rc = tangent_on(t, lo, std::fmin(hi, b1 + 2 * P), 0)))
      return rc;
    if (in_oc(hi, b2, b2 + P / 2) && in_cc(xk, lo, hi) && in_oc(xk, b2, b2 + P / 2) &&
        (rc = tangent_on(t, std::fmax(lo, b2), hi, 0)))
      return rc;
  }
  if ((in_oc(lo, b1 + P, b1 + 2 * P) && in_co(hi, b1 + 3 * P / 2, b1 + 3 * P)) ||
      (in_cc(lo, b1, b1 + P / 2) && in_co(hi, b1, b1 + P) && down))
    return 0;
  if (in_co(lo, b1 + P / 2, b1 + P) && in_cc(xk, lo, hi) && in_co(xk, b1 + P / 2, b1 + P) &&
      (rc = tangent_on(t, lo, std::fmin(hi, b1 + P), 1)))
    return rc;
  if (in_oc(hi, b2 + P, b2 + 3 * P / 2) && in_cc(xk, lo, hi) && in_oc(xk, b2 + P, b2 + 3 * P / 2))
    return tangent_on(t, std::fmax(lo, b2 + P), hi, 1);
  return 0;
}

}  // namespace

int tgc_cut_sin(TgcCall &c) { return periodic(c, true); }
int tgc_cut_cos(TgcCall &c) { return periodic(c, false); }

int tgc_cut_tan(TgcCall &c) {
  Trig t{c, 0, -1, -1, 0.0, 0.0};
  int rc = 0;
  if (!prepare(c, &t, &rc)) return rc;
  const double nl = tan_branch(t.lo), nh = tan_branch(t.hi);
  if (!(std::fabs(nh - nl) < 1e-6)) return 0;
  const double cpt = nl * kPi;
  int side = -1;
  if (cpt <= t.lo && t.hi <= cpt + kPi / 2) side = 1;
  else if (t.hi <= cpt && cpt - kPi / 2 <= t.lo) side = 0;
  // A range around the branch's inflection point is neither convex nor concave: a
  // tangent there would cut off points on its convex side, so none is added.
  if (side < 0) return 0;
  return tangent_on(t, t.lo, t.hi, side);
}
