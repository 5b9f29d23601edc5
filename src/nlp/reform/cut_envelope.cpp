// Envelopes of univariate terms w = f(x) over a box [l, u]: tangents and the secant of a
// term of one curvature, the envelope of a term whose curvature changes once, and the
// envelope tied to an anchor point outside the box.
#include <cmath>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"

namespace {

// Emits the row of the line through (p, f) with slope g. Callers pass side 'G' where f is convex
// and the line bounds w from below, and 'L' where it is concave.
int tangent(KXmodel m, int w, int x, double p, double f, double g, char side) {
  InstructionList *il = m->pInstructList;
  return lin_emit_tangent_row(il->pRows, il->pNumbers, w, x, p, f, g, side);
}

// The tangent at p, when f can be evaluated there; *ok tells whether it could.
int tangent_at(const LinTerm &t, int w, double p, char side, bool *ok) {
  // A point where f fails gives 0 and no row, so the return code alone does not tell whether a
  // tangent was added.
  double f = 0.0, g = 0.0;
  *ok = lin_term_eval(t, p, &f, &g) == 0;
  return *ok ? tangent(t.model, w, t.x, p, f, g, side) : 0;
}

// Turns code 11 into success, so that a row call ending with it does not stop the cuts that
// follow; other codes pass through.
int skip11(int rc) { return rc == 11 ? 0 : rc; }

// The search of lin_find_tangent_from_point; *accepted tells whether the bisection
// found a touching point at all.
int tangent_from_point(KXmodel model, int set, int x, double x0, double f0, double l, double u,
                       int begin, int end, int *kind, double *touch, double *slope,
                       bool *accepted) {
  const CutTols tol = cut_tols(model);
  const LinTerm t{model, set, begin, end, x};
  *kind = 0;
  *accepted = false;
  double fx = 0.0, fl = 0.0, gl = 0.0, fu = 0.0, gu = 0.0;
  // f must be defined at the anchor and at both ends. The value at x0 serves as that check alone;
  // the search works with the caller's f0.
  int rc = lin_term_eval(t, x0, &fx, nullptr);
  rc = rc ? rc : lin_term_eval(t, l, &fl, &gl);
  rc = rc ? rc : lin_term_eval(t, u, &fu, &gu);
  if (rc) return rc;
  // An anchor inside the box has no tangent to look for; kind stays 0 to say so.
  if (x0 >= l && x0 <= u) {
    *touch = 0.0;
    *slope = 0.0;
    return 0;
  }
  // The curvature is read from the end slopes: a slope that does not fall from l to u means
  // convex. This holds for a term of one curvature on the box.
  const bool convex = gu >= gl, right = u <= x0;
  *kind = convex ? 1 : -1;
  double lo = l, hi = u, p = 0.0, fp = 0.0, gp = 0.0;
  for (int it = 0; it < 100 && hi - lo > tol.box; ++it) {
    const double m = (lo + hi) / 2;
    double fm = 0.0, gm = 0.0;
    if ((rc = lin_term_eval(t, m, &fm, &gm))) return rc;
    // Value at x0 of the tangent taken at m. For convex f it rises as m moves towards x0, so
    // bisection finds where it reaches f0. With x^2 on [0, 2] and the anchor (3, 5), it is 6m -
    // m^2, which reaches 5 at m = 1.
    const double tm = fm + gm * (x0 - m);
    const bool accept = convex ? f0 - tm > tol.flt : tm - f0 > tol.flt;
    // An accepted point passes the anchor on the outer side of f by more than the tolerance; the
    // search then moves closer to the anchor.
    if (accept) {
      p = m, fp = fm, gp = gm;
      *accepted = true;
      (right ? lo : hi) = m;
    } else {
      (right ? hi : lo) = m;
    }
  }
  // The line joins the anchor to the accepted tangent's value at the near end of the box. The
  // tangent misses f0 slightly, and a line through the anchor with the tangent's own slope could
  // cut into f; this one stays on the tangent's outer side over the box.
  const double end_ = right ? u : l;
  *touch = p;
  *slope = (f0 - (fp + gp * (end_ - p))) / (x0 - end_);
  return 0;
}

}  // namespace

int lin_find_envelope_tangent(KXmodel model, int set, int x, double s, double l, double u,
                              int begin, int end, int direction, int curvature, double *touch,
                              double *anchor, double *anchorValue, double *slope) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  const CutTols tol = cut_tols(model);
  const LinTerm t{model, set, begin, end, x};
  // Direction 1 anchors the line at u and looks for the touching point in [l, s]; direction 0
  // anchors it at l and looks in [s, u].
  const double a = direction == 1 ? u : l, b = direction == 1 ? l : u;
  double touchV = 0.0, slopeV = 0.0, fa = 0.0;
  // Writes the wanted outputs on success and failure alike, so they hold defined values after
  // either.
  auto deliver = [&](int rc) {
    if (touch) *touch = touchV;
    if (anchor) *anchor = a;
    if (anchorValue) *anchorValue = fa;
    if (slope) *slope = slopeV;
    return rc;
  };
  int rc = lin_term_eval(t, a, &fa, nullptr);
  if (rc) return deliver(rc);
  // With the change of curvature not strictly inside the box there is no second stretch to touch,
  // and the secant between the ends is returned.
  if (s >= u || s <= l) {
    double fb = 0.0;
    rc = lin_term_eval(t, b, &fb, nullptr);
    if (!rc) slopeV = (fa - fb) / (a - b);
    touchV = b;
    return deliver(rc);
  }
  double fb = 0.0, gb = 0.0;
  touchV = b;
  if ((rc = lin_term_eval(t, b, &fb, &gb))) return deliver(rc);
  const double tb = fb + gb * (a - b);
  // If the tangent at the far end b already passes the anchor value, no point between b and s can
  // touch, and the line from a to b is the envelope.
  if ((curvature == 1 && tb - fa > tol.flt) || (curvature == 0 && fa - tb > tol.flt)) {
    slopeV = (fa - fb) / (a - b);
    return deliver(0);
  }
  // For x^3 on [-1, 2] with s = 0, direction 0 and curvature 1, the search runs over [0, 2]. The
  // tangent at m takes the value -2m^3 - 3m^2 at -1, which equals f(-1) = -1 at m = 0.5, so the
  // slope is 0.75.
  double lo = direction == 1 ? l : s, hi = direction == 1 ? s : u;
  double p = b, fp = fb, gp = gb;
  for (int it = 0; it < 100 && hi - lo > tol.box; ++it) {
    const double m = (lo + hi) / 2;
    double fm = 0.0, gm = 0.0;
    // If f fails at a trial point, the last accepted point is delivered with slope 0 and the error
    // code.
    if ((rc = lin_term_eval(t, m, &fm, &gm))) {
      touchV = p;
      slopeV = 0.0;
      return deliver(rc);
    }
    const double tm = fm + gm * (a - m);
    const bool accept = (curvature == 1 && fa - tm > tol.flt) || (curvature == 0 && tm - fa > tol.flt);
    if (accept) {
      p = m, fp = fm, gp = gm;
      (direction == 1 ? lo : hi) = m;
    } else {
      (direction == 1 ? hi : lo) = m;
    }
  }
  touchV = p;
  // The slope runs from the anchor to the tangent's value at s, not at p, so the small gap left by
  // the bisection tilts the line away from f on the curved stretch.
  slopeV = (fa - (fp + gp * (s - p))) / (a - s);
  return deliver(0);
}

int lin_add_envelope_cuts(KXmodel model, int w, int set, double tol, int x, double l, double u,
                          int begin, int end, int secantFlag, int convex, int depth) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lin_is_variable(model, x)) return KXERR_ERROR_IN_INPUT;
  if (u - l < tol) return 0;
  const LinTerm t{model, set, begin, end, x};
  const NlpVarData *v = model->pInstructList->pVars;
  // A convex term lies above its tangents and below its secant, so the two kinds of row need
  // opposite sides; a concave term swaps them.
  const char tside = convex == 1 ? 'G' : 'L', sside = convex == 1 ? 'L' : 'G';
  bool secant = secantFlag != 0, ok = false;
  int rc = 0;
  double sl = l, fsl = 0.0, su = u, fsu = 0.0;
  // One end: its tangent, or the tangent at a point moved inside when f fails there.
  auto end_point = [&](double e, double inner, double *fe) -> double {
    double f = 0.0, g = 0.0;
    if (lin_term_eval(t, e, &f, &g) == 0) {
      *fe = f;
      rc = skip11(tangent(model, w, x, e, f, g, tside));
      return e;
    }
    // The value may exist where the slope does not, as for a square root at 0. The secant can then
    // still use this end; without a value it is dropped.
    if (lin_term_eval(t, e, &f, nullptr) == 0)
      *fe = f;
    else
      secant = false;
    rc = skip11(tangent_at(t, w, inner, tside, &ok));
    return inner;
  };
  // The inner point lies the fraction tol of the width inside: for [0, 10] and tol 0.01 it is 0.1.
  // Errors of the lambda arrive through rc, so it is tested after each call.
  const double left = end_point(l, tol * u + (1 - tol) * l, &fsl);
  if (rc) return rc;
  const double right = end_point(u, tol * left + (1 - tol) * u, &fsu);
  if (rc) return rc;
  // The third tangent goes to the start value of x, or to the middle when that value is outside
  // the stretch or too close to an end to give a different row.
  double mid = v->padStart[x];
  if (mid <= left + tol || mid >= right - tol) mid = (left + right) / 2;
  if ((rc = skip11(tangent_at(t, w, mid, tside, &ok)))) return rc;
  if (right - left > 10 * tol &&
      (rc = skip11(lin_add_multipoint_tangent_cuts(model, nullptr, w, left, mid, right, set, x,
                                                   begin, end, tside, depth, 0))))
    return rc;
  if (secant) {
    InstructionList *il = model->pInstructList;
    // The secant runs between the true ends l and u even when an end tangent was moved inside,
    // because a shorter chord would not bound f over the whole box.
    if ((rc = skip11(lin_emit_secant_row(il->pRows, il->pNumbers, tol, w, x, sl, fsl, su, fsu,
                                         sside))))
      return rc;
  }
  if (v->pachType[x] == 'I' || v->pachType[x] == 'B')
    return lin_add_secant_cuts_integer_arg(model, w, set, tol, x, l, u, begin, end, 0, convex,
                                           depth);
  return 0;
}

int lin_add_univariate_cuts(KXmodel model, int w, int set, int x, double l, double u, double s,
                            int begin, int end, int curvature, int sides) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lin_is_variable(model, x)) return KXERR_ERROR_IN_INPUT;
  const CutTols tol = cut_tols(model);
  const NlpVarData *v = model->pInstructList->pVars;
  const double xl = v->padLower[x], xu = v->padUpper[x];
  const bool first = curvature == 0 || curvature == 2;  // convex, then concave
  int rc = 0;
  for (int part = 0; part < 2; ++part) {
    const bool lowerPart = part == 0;
    // A negative sides asks for the upper part alone, a positive one for the lower part alone, and
    // 0 for both.
    if ((lowerPart && sides < 0) || (!lowerPart && sides > 0)) continue;
    // The anchor lies at the end of the stretch with the other curvature. For a convex, then
    // concave term the lower line is anchored at u and the upper one at l.
    const int direction = lowerPart == first ? 1 : 0;
    double p = 0.0, a = 0.0, fa = 0.0, slope = 0.0;
    rc = lin_find_envelope_tangent(model, set, x, s, l, u, begin, end, direction,
                                   lowerPart ? 1 : 0, &p, &a, &fa, &slope);
    if (rc) {
      // When both parts are wanted, a failure of the lower one does not prevent the upper one.
      if (sides == 0 && lowerPart) continue;
      return rc;
    }
    const char side = lowerPart ? 'G' : 'L';
    if ((rc = tangent(model, w, x, a, fa, slope, side))) return rc;
    // The tangents run over the stretch from the touching point away from the anchor.
    const bool toLower = direction == 1;
    // Secants between neighbouring integers of that stretch would be extended over the
    // stretch of the other curvature, where they can cut the term off: the stretch gets
    // tangents only, also for an integer x.
    char *type = model->pInstructList->pVars->pachType;
    const char kept = type[x];
    type[x] = 'C';
    rc = lin_add_envelope_cuts(model, w, set, tol.box, x, toLower ? xl : p, toLower ? p : xu,
                               begin, end, 0, lowerPart ? 1 : 0, 1);
    // The column's type is put back before rc is looked at, so an error return cannot leave an
    // integer column marked continuous.
    type[x] = kept;
    if ((rc = skip11(rc))) return rc;
  }
  return rc;
}

int lin_find_tangent_from_point(KXmodel model, int set, int x, double x0, double f0, double l,
                                double u, int begin, int end, int *kind, double *touch,
                                double *slope) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  int k = 0;
  double p = 0.0, s = 0.0;
  bool accepted = false;
  const int rc = tangent_from_point(model, set, x, x0, f0, l, u, begin, end, &k, &p, &s, &accepted);
  if (kind) *kind = k;
  // With kind 0 the caller's touch and slope keep their old values, so kind has to be tested
  // before they are read.
  if (k != 0) {
    if (touch) *touch = p;
    if (slope) *slope = s;
  }
  return rc;
}

int lin_add_split_envelope(KXmodel model, int w, int set, int x, double l, double u, double x0,
                           double f0, int begin, int end) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  int kind = 0;
  double p = 0.0, slope = 0.0;
  bool accepted = false;
  int rc = tangent_from_point(model, set, x, x0, f0, l, u, begin, end, &kind, &p, &slope, &accepted);
  // Without a touching point the slope would come from no tangent at all and the row
  // could cut the term off: nothing is added then.
  if (rc || kind == 0 || !accepted) return rc;
  if ((rc = tangent(model, w, x, x0, f0, slope, kind == 1 ? 'G' : 'L'))) return rc;
  const double box = cut_tols(model).box;
  // The line through the anchor covers the stretch between the touching point and the anchor, so
  // the tangents are needed just on the rest, from the far end to p.
  if (x0 >= u)
    return lin_add_envelope_cuts(model, w, set, box, x, l, p, begin, end, 0, kind == 1, 1);
  if (x0 <= l)
    return lin_add_envelope_cuts(model, w, set, box, x, p, u, begin, end, 0, kind == 1, 1);
  return 0;
}
