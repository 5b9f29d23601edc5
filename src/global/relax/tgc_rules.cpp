// Tangent rules of the convex and concave operators, the quotient, the power, the
// probability of waiting and XEXPNAX: at the cut point, when the point violates the
// application's relation, a tangent row on the side where the function is convex (w >=
// tangent) or concave (w <= tangent), and with the degree flag more tangents spread over
// the range.  The trigonometric rules are in tgc_rules_trig.cpp.
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "global/reldiff.h"
#include "global/relax/tgc.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "nlp/reform/il_helpers.h"
#include "random/dist_root.h"

// Each operator's rule follows the same path: read the operand spans from the stack, analyse them,
// pop the operands, then decide whether a cut is due and on which side. The pop comes before the
// early returns, so the walk's stack stays balanced when no cut is made. A cut needs an operand
// column that moved since the previous pass, a known curvature over its range, and a row that
// equates the application with a column w. Rules that shift the point, the bounds or the end of
// the code put them back before returning, because later rules share them.
double tgc_flt(KXmodel m) { return m && m->pGopOptions ? m->pGopOptions->dFltTol : 1e-10; }
double tgc_box(KXmodel m) { return m && m->pGopOptions ? m->pGopOptions->dBoxTol : 1e-6; }

namespace {

// Treats return code 11 of a row builder as success without a row, so the walk goes on.
int skip11(int rc) { return rc == 11 ? 0 : rc; }
// The difference keeps its sign, so callers that want a distance take the absolute value.
double d2(KXmodel m, double a, double b) { return gop_reldiff(2, a, b, tgc_flt(m)); }
const CodeBlock *rows_of(KXmodel m) { return m->pInstructList->pRows; }
NlpVarData *vars_of(KXmodel m) { return m->pInstructList->pVars; }

}  // namespace

// Sorts an operand into one of three cases: constant, single column, or compound. mid is set for a
// column alone, and a compound operand keeps col -1, which makes the rules pass over it or use the
// other operand.
int tgc_operand(TgcCall &c, int b, int e, TgcOperand *o) {
  o->begin = b;
  o->end = e;
  const int *code = rows_of(c.A)->paiCode;
  bool single = e - b >= 2;
  // Padding after a column push does not turn it into a compound operand.
  for (int p = b + 2; p < e && single; ++p) single = code[p] == EP_NO_OP;
  double v = 0.0, lo = -1e30, hi = 1e30;
  if (int rc = rlx_eval_span(c.A, 1, b, e, &v, &lo, &hi)) return rc;
  o->lo = lo;
  o->hi = hi;
  o->value = v;
  o->col = -1;
  // A range narrower than ten tolerances counts as constant and takes its midpoint as value. This
  // test comes before the column test, so a column fixed by its bounds is treated as a number.
  o->constant = d2(c.A, hi, lo) < 10 * tgc_flt(c.A);
  if (o->constant) {
    o->value = 0.5 * (lo + hi);
    return 0;
  }
  const NlpVarData *vars = vars_of(c.A);
  if (single && code[b] == EP_PUSH_VAR && lo < hi && code[b + 1] >= 0 && code[b + 1] < vars->nCount) {
    o->col = code[b + 1];
    // The column's own bounds replace those found by the evaluation.
    o->lo = vars->padLower[o->col];
    o->hi = vars->padUpper[o->col];
    o->mid = 0.5 * (o->lo + o->hi);
  }
  return 0;
}

void tgc_span1(const TgcCall &c, int *b, int *e) {
  *b = c.st->start[*c.top];
  *e = c.pos;
}

void tgc_spans2(const TgcCall &c, int *b0, int *e0, int *b1, int *e1) {
  *b0 = c.st->start[*c.top - 1];
  *e0 = c.st->start[*c.top];
  *b1 = *e0;
  *e1 = c.pos;
}

int tgc_first(const TgcCall &c, int operands) { return c.st->start[*c.top - operands + 1]; }

void tgc_pop(TgcCall &c, int operands) {
  *c.top -= operands - 1;
  // The slot that remains is the first operand's, so its start marks the whole application. The
  // count 1 marks the result as varying for the operators that follow.
  c.st->nvars[*c.top] = 1;
}

bool tgc_moved(const TgcCall &c, int k) {
  // A missing column counts as not moved, so callers can pass -1 and get no cut.
  if (k < 0) return false;
  return std::fabs(d2(c.A, c.x[k], c.xprev[k])) >= tgc_box(c.A);
}

int tgc_defined_column(const TgcCall &c) {
  const CodeBlock *rows = rows_of(c.A);
  if (c.row < 0 || c.row >= rows->nFuncs) return -1;
  const int end = rows->paiEnd[c.row];
  const int *code = rows->paiCode;
  // The operator must be followed by exactly a column push, its index and MINUS as the row's last
  // word: an operator at 10 needs the row to end at 14. Applications nested deeper in a row fail
  // this and yield no cut.
  if (end - 1 - c.pos != 3 || code[c.pos + 1] != EP_PUSH_VAR || code[c.pos + 3] != EP_MINUS) return -1;
  const int w = code[c.pos + 2];
  return w >= 0 && w < vars_of(c.A)->nCount ? w : -1;
}

namespace {

// Value and derivative in k of code [first, pos + 1) of the relaxation model's rows.
int eval_app(const TgcCall &c, int first, const double *pt, int k, double *f, double *g) {
  double gg = 0.0;
  const int rc = KXexecuteInstruct(c.A, g ? 2 : 1, 1, -1, g ? k : -1, first, c.pos + 1, pt, nullptr,
                                   nullptr, f, g ? &gg : nullptr, nullptr, nullptr);
  if (g) *g = gg;
  return rc;
}

// True when both points evaluate and the cut point meets the relation of the side.
bool satisfied(const TgcCall &c, int first, int w, int k, int side) {
  double fp = 0.0, gp = 0.0, fx = 0.0, gx = 0.0;
  if (eval_app(c, first, c.xprev, k, &fp, &gp) || eval_app(c, first, c.x, k, &fx, &gx)) return false;
  return side == 1 ? fx <= c.x[w] : c.x[w] <= fx;
}

}  // namespace

int tgc_tangent(TgcCall &c, int first, int w, int k, double lo, double hi, double mid, int side,
                bool violation) {
  if (violation && satisfied(c, first, w, k, side)) return 0;
  // The tangent builder takes the convex model first, while the multipoint and secant builders
  // take the relaxation model first.
  int rc = lin_add_tangent_cut(c.C, c.A, 1, first, c.pos + 1, c.x, w, k, lo, hi, side);
  if (rc) return rc;
  if (c.addDeg > 0)
    rc = skip11(lin_add_multipoint_tangent_cuts(c.A, c.C, w, lo, mid, hi, 1, k, first, c.pos + 1,
                                                side == 1 ? 'G' : 'L', 3, 1));
  return rc;
}

namespace {

// The point t where the curve of the application reaches x[w], or false.
bool level_point(TgcCall &c, int op, int first, int w, int k, double lo, double hi, double *t) {
  const double v = c.x[w];
  switch (op) {
    case EP_SQRT: *t = v * v; return true;
    case EP_LOG: *t = std::pow(10.0, v); return std::isfinite(*t);
    case EP_LN: *t = std::exp(v); return std::isfinite(*t);
    case EP_EXP:
      if (!(v > 0.0)) return false;
      *t = std::log(v);
      return true;
    case EP_SQR:
      // A square reaches the level at two points; the one on the current point's side is chosen,
      // so x = -3 with w = 4 gives -2.
      if (!(v >= 0.0)) return false;
      *t = c.x[k] < 0 ? -std::sqrt(v) : std::sqrt(v);
      return true;
    // On one side of zero the absolute value is a straight line, so a tangent at the level point
    // there would repeat the first.
    case EP_ABS: return false;
    default: break;
  }
  const double kept = c.x[k];
  // Evaluates at a trial operand value by writing it into the point, and restores the old value
  // each time.
  auto g = [&](double at, int *status) {
    c.x[k] = at;
    double f = 0.0;
    *status = eval_app(c, first, c.x, -1, &f, nullptr);
    c.x[k] = kept;
    return f - v;
  };
  int status = 0;
  double root = 0.0;
  const int rc = dist_root_search(g, lo, hi, kept, lo, &root, &status);
  c.x[k] = kept;
  if (rc || status) return false;
  *t = root;
  return true;
}

bool is_integer_col(KXmodel m, int k) {
  const char t = vars_of(m)->pachType[k];
  return t == 'I' || t == 'B';
}

}  // namespace

// A violated point gets a tangent at its own operand value and a second where the curve meets the
// height x[w]. For w = x² at x = 3, w = 4 these are w >= 6x - 9 and, at 2, w >= 4x - 4; both
// exclude the point.
int tgc_cut_univariate(TgcCall &c, int convex) {
  const int op = rows_of(c.A)->paiCode[c.pos];
  int b = 0, e = 0;
  tgc_span1(c, &b, &e);
  TgcOperand o;
  int rc = tgc_operand(c, b, e, &o);
  tgc_pop(c, 1);
  if (rc) return rc;
  const int k = o.col, w = tgc_defined_column(c);
  if (k < 0 || !tgc_moved(c, k) || w < 0) return 0;
  const int side = convex ? 1 : 0;
  if (satisfied(c, b, w, k, side)) return 0;
  rc = lin_add_tangent_cut(c.C, c.A, 1, b, c.pos + 1, c.x, w, k, o.lo, o.hi, side);
  if (rc) return rc;
  double t = 0.0;
  // A level point outside the column's bounds is ignored.
  if (level_point(c, op, b, w, k, o.lo, o.hi, &t) && t >= o.lo && t <= o.hi) {
    const double kept = c.x[k];
    c.x[k] = t;
    rc = lin_add_tangent_cut(c.C, c.A, 1, b, c.pos + 1, c.x, w, k, o.lo, o.hi, side);
    // Restored before the error test, so the shared point is intact on both paths.
    c.x[k] = kept;
    if (rc) return rc;
  }
  const char sense = side == 1 ? 'G' : 'L';
  if (c.addDeg > 0 &&
      (rc = skip11(lin_add_multipoint_tangent_cuts(c.A, c.C, w, o.lo, o.mid, o.hi, 1, k, b, c.pos + 1,
                                                   sense, 3, 1))))
    return rc;
  // Integer columns get further tangents at integer values and, with the degree flag, piecewise
  // secants, which are built on the relaxation model.
  if (is_integer_col(c.A, k)) {
    if ((rc = skip11(lin_add_tangent_cuts_at_integers(c.C, c.A, 1, b, c.pos + 1, c.x, w, k, o.lo,
                                                      o.hi, side))))
      return rc;
    if (c.addDeg > 0)
      (void)lin_add_piecewise_secants(c.A, w, o.lo, o.mid, o.hi, 1, k, b, c.pos + 1, sense, 3, 1);
  }
  return 0;
}

int tgc_cut_divide(TgcCall &c) {
  int b0 = 0, e0 = 0, b1 = 0, e1 = 0;
  tgc_spans2(c, &b0, &e0, &b1, &e1);
  TgcOperand a, d;
  int rc = tgc_operand(c, b0, e0, &a);
  rc = rc ? rc : tgc_operand(c, b1, e1, &d);
  tgc_pop(c, 2);
  if (rc) return rc;
  // A constant or compound divisor gives no cut.
  if (d.constant || d.col < 0) return 0;
  double alo = a.constant ? a.value : a.lo, ahi = a.constant ? a.value : a.hi;
  if (!a.constant && a.col < 0) return 0;
  // An end at exactly 0 is moved to 1e-10, so that the strict sign tests below accept a range such
  // as [0, 5].
  if (alo == 0.0 && ahi >= 1e-10) alo = 1e-10;
  if (ahi == 0.0 && alo <= -1e-10) ahi = -1e-10;
  int mk = -1;
  // The numerator is preferred when it has moved; otherwise the divisor must have.
  if (a.constant) mk = d.col;
  else mk = tgc_moved(c, a.col) ? a.col : d.col;
  if (!tgc_moved(c, mk)) return 0;
  const int w = tgc_defined_column(c);
  if (w < 0) return 0;
  const double blo = d.lo, bhi = d.hi;
  // With a practically fixed numerator the quotient is a function of the divisor alone, and
  // one-column tangents are enough.
  const bool narrow = a.constant || d2(c.A, ahi, alo) < tgc_flt(c.A);
  if (narrow) {
    if (!((alo > 0 || ahi < 0) && (blo >= 0 || bhi <= 0))) return 0;
    // Equal signs of numerator and divisor make the quotient convex in the divisor, opposite signs
    // concave.
    const bool convex = (alo > 0 && blo >= 0) || (ahi < 0 && bhi <= 0);
    const double av = a.constant ? a.value : c.x[a.col];
    if (c.x[d.col] == 0.0) return 0;
    const double q = av / c.x[d.col];
    if (convex ? q < c.x[w] : c.x[w] < q) return 0;
    const int side = convex ? 1 : 0;
    if ((rc = lin_add_tangent_cut(c.C, c.A, 1, b0, c.pos + 1, c.x, w, d.col, blo, bhi, side))) return rc;
    if (c.addDeg > 0)
      rc = skip11(lin_add_multipoint_tangent_cuts(c.A, c.C, w, blo, 0.5 * (blo + bhi), bhi, 1, d.col,
                                                  b0, c.pos + 1, convex ? 'G' : 'L', 3, 1));
    return rc;
  }
  // Here both ranges must stay clear of zero, and the point itself must not be zero in either
  // column.
  if (!((alo > 0 || ahi < 0) && (blo > 0 || bhi < 0)) || c.x[a.col] == 0.0 || c.x[d.col] == 0.0)
    return 0;
  const bool convex = (alo > 0 && blo > 0) || (ahi < 0 && bhi < 0);
  const double r1 = std::sqrt(std::fabs(alo)), r2 = std::sqrt(std::fabs(ahi));
  // For a positive numerator, ((a + √(lo·hi)) / (√lo + √hi))² / d replaces a / d. With a in [1, 4]
  // it is ((a + 2) / 3)² / d: exact at 1 and 4, and 16/9 instead of 2 over d at a = 2. Unlike a /
  // d it is convex in both columns for positive d, so a tangent plane can be used.
  const double uv = std::pow((c.x[a.col] + r1 * r2) / (r1 + r2), 2) / c.x[d.col];
  if (convex ? uv < c.x[w] : uv > c.x[w]) return 0;
  // The under-estimator written for a moment at the end of the rows' code.
  CodeBlock *rows = c.A->pInstructList->pRows;
  NumberTable *nums = c.A->pInstructList->pNumbers;
  const int used = rows->nCodeUsed;
  rc = lin_emit(rows, EP_PUSH_VAR, a.col);
  rc = rc ? rc : lin_emit_push_number(rows, nums, r1 * r2);
  rc = rc ? rc : lin_emit(rows, EP_PLUS, 0);
  rc = rc ? rc : lin_emit_push_number(rows, nums, r1 + r2);
  rc = rc ? rc : lin_emit(rows, EP_DIVIDE, 0);
  rc = rc ? rc : lin_emit_push_number(rows, nums, 2.0);
  rc = rc ? rc : lin_emit(rows, EP_POWER, 0);
  rc = rc ? rc : lin_emit(rows, EP_PUSH_VAR, d.col);
  rc = rc ? rc : lin_emit(rows, EP_DIVIDE, 0);
  if (!rc && ahi <= 0) rc = lin_emit(rows, EP_NEGATE, 0);
  const int end = rows->nCodeUsed;
  if (!rc) {
    const int cols[2] = {a.col, d.col};
    const double lo[2] = {alo, blo}, up[2] = {ahi, bhi};
    rc = lin_add_multivar_tangent_cut(c.C, c.A, 1, used, end, c.x, w, 2, cols, lo, up, convex ? 1 : 0);
  }
  // There is no return between taking used and this line, so the borrowed code is blanked and
  // released after errors too, and the block ends where it did before.
  for (int p = used; p < rows->nCodeUsed; ++p) rows->paiCode[p] = EP_NO_OP;
  rows->nCodeUsed = used;
  return rc;
}

int tgc_cut_power(TgcCall &c) {
  int b0 = 0, e0 = 0, b1 = 0, e1 = 0;
  tgc_spans2(c, &b0, &e0, &b1, &e1);
  TgcOperand a, p;
  int rc = tgc_operand(c, b0, e0, &a);
  rc = rc ? rc : tgc_operand(c, b1, e1, &p);
  tgc_pop(c, 2);
  if (rc) return rc;
  const int w = tgc_defined_column(c);
  if (w < 0) return 0;
  if (a.constant && !p.constant) {
    // A constant positive base makes the power convex in its exponent, whatever the exponent's
    // range.
    if (!(a.value > 0 && a.lo > 0) || p.col < 0 || !tgc_moved(c, p.col)) return 0;
    return tgc_tangent(c, b0, w, p.col, p.lo, p.hi, p.mid, 1, true);
  }
  if (a.constant || !p.constant || a.col < 0 || !tgc_moved(c, a.col)) return 0;
  const double e = p.value, alo = a.lo, ahi = a.hi;
  double ip = 0.0;
  const bool integer = std::modf(e, &ip) == 0.0;
  double half = 0.0;
  const bool even = integer && std::modf(std::fabs(e) / 2.0, &half) == 0.0;
  int side = -1;
  // Picks the curvature from the exponent and the base's range, with -1 for no cut. Exponent 3 on
  // [-2, 5] changes curvature and gives none, on [0, 5] it is convex; -2 is convex on [1, 4] but
  // gives none across zero; 0.5 is concave.
  if (e == 0.0) side = -1;
  else if (e > 0 && e < 1) side = 0;
  else if (integer && !even) side = ahi <= 0 ? 0 : alo >= 0 ? 1 : -1;
  else if (even && e > 0) side = 1;
  else if (even) side = (alo >= 0 || ahi <= 0) ? 1 : -1;
  else side = alo >= 0 ? 1 : -1;
  if (side < 0) return 0;
  double f = 0.0;
  // The violation is tested here at the current point, so tgc_tangent is told to skip its own
  // test.
  if (eval_app(c, b0, c.x, -1, &f, nullptr) == 0 && (side == 0 ? c.x[w] <= f : f <= c.x[w])) return 0;
  return tgc_tangent(c, b0, w, a.col, alo, ahi, a.mid, side, false);
}

int tgc_cut_peb(TgcCall &c) {
  int b0 = 0, e0 = 0, b1 = 0, e1 = 0;
  tgc_spans2(c, &b0, &e0, &b1, &e1);
  TgcOperand a, s;
  int rc = tgc_operand(c, b0, e0, &a);
  rc = rc ? rc : tgc_operand(c, b1, e1, &s);
  tgc_pop(c, 2);
  if (rc) return rc;
  if (a.constant && s.constant) return 0;
  NlpVarData *v = vars_of(c.A);
  if (s.col >= 0) {
    const double xc = c.x[s.col];
    // Staying more than 1 away from both bounds keeps the two ends of the secant, n and n + 1,
    // inside the column's range.
    if (!tgc_moved(c, s.col) || !(v->padLower[s.col] + 1 < xc && xc < v->padUpper[s.col] - 1)) return 0;
    if (a.constant ? !(xc >= a.hi) : (a.col < 0 || !(xc >= a.lo))) return 0;
  } else {
    if (a.col < 0 || !tgc_moved(c, a.col) || !(c.x[a.col] <= s.hi)) return 0;
  }
  const int w = tgc_defined_column(c);
  if (w < 0) return 0;
  // Without a column as second operand, the cut is a tangent in the first one.
  if (s.col < 0) {
    double f = 0.0;
    if (eval_app(c, b0, c.x, -1, &f, nullptr) == 0 && !(f > c.x[w])) return 0;
    return tgc_tangent(c, b0, w, a.col, a.lo, a.hi, a.mid, 1, false);
  }
  const int k = s.col;
  const double xc = c.x[k];
  const double n = lin_trunc_tol(xc, tgc_flt(c.A));
  // With a load column, the load is held at its lower end while the secant is made.
  const int la = a.col;
  double kl = 0.0, ku = 0.0, ks = 0.0, kx = 0.0;
  if (la >= 0) {
    kl = v->padLower[la], ku = v->padUpper[la], ks = v->padStart[la], kx = c.x[la];
    // The bounds, start value and point are all set to the lower end. The waiting probability
    // rises with the load, so values taken there stay below those for larger loads. No return may
    // come before the block that restores them.
    v->padLower[la] = v->padUpper[la] = v->padStart[la] = c.x[la] = a.lo;
  }
  double f0 = 0.0, f1 = 0.0;
  c.x[k] = n;
  const int r0 = eval_app(c, b0, c.x, -1, &f0, nullptr);
  c.x[k] = n + 1;
  const int r1 = eval_app(c, b0, c.x, -1, &f1, nullptr);
  c.x[k] = xc;
  if (!r0 && !r1) {
    // Interpolates between the two whole values: at 3.4 with n = 3 it is 0.4·f1 + 0.6·f0. The
    // secant row is written when this exceeds x[w] by more than the box tolerance.
    const double val = (xc - n) * f1 + (n + 1 - xc) * f0;
    if (gop_reldiff(2, val, c.x[w], tgc_flt(c.A)) > tgc_box(c.A)) {
      InstructionList *il = c.C->pInstructList;
      rc = skip11(lin_emit_secant_row(il->pRows, il->pNumbers, tgc_box(c.A), w, k, n, f0, n + 1, f1, 'G'));
    }
  }
  if (!rc && la >= 0 && c.addDeg > 0)
    rc = lin_add_piecewise_secants(c.A, w, a.lo, a.mid, a.hi, 1, la, b0, c.pos + 1, 'G', 3, 1);
  if (la >= 0) {
    v->padLower[la] = kl, v->padUpper[la] = ku, v->padStart[la] = ks;
    c.x[la] = kx;
  }
  return rc;
}

int tgc_cut_xexpnax(TgcCall &c) {
  int b0 = 0, e0 = 0, b1 = 0, e1 = 0;
  tgc_spans2(c, &b0, &e0, &b1, &e1);
  TgcOperand u, v;
  int rc = tgc_operand(c, b0, e0, &u);
  rc = rc ? rc : tgc_operand(c, b1, e1, &v);
  tgc_pop(c, 2);
  if (rc) return rc;
  int mk = -1;
  // If the first operand is no column or has not moved, the second one has to be a column that
  // moved.
  if (u.constant) mk = v.col;
  else mk = u.col >= 0 && tgc_moved(c, u.col) ? u.col : v.col;
  if (mk < 0 || !tgc_moved(c, mk)) return 0;
  const double vlo = v.constant ? v.value : v.lo, vhi = v.constant ? v.value : v.hi;
  int side = -1;
  // The sign of the second operand's range picks the side; a range with zero strictly inside gives
  // no cut.
  if (vlo >= 0) side = 1;
  else if (vhi <= 0) side = 0;
  if (side < 0) return 0;
  const int w = tgc_defined_column(c);
  if (w < 0) return 0;
  double f = 0.0;
  if (eval_app(c, b0, c.x, -1, &f, nullptr) == 0 && (side == 1 ? f <= c.x[w] : c.x[w] <= f)) return 0;
  // Two columns need a tangent plane in both. With one column and a constant the plain tangent is
  // enough, and a compound operand ends in no cut.
  if (u.col >= 0 && v.col >= 0) {
    const int cols[2] = {u.col, v.col};
    const double lo[2] = {u.lo, v.lo}, up[2] = {u.hi, v.hi};
    return lin_add_multivar_tangent_cut(c.C, c.A, 1, b0, c.pos + 1, c.x, w, 2, cols, lo, up, side);
  }
  if (u.col >= 0 && v.constant)
    return lin_add_tangent_cut(c.C, c.A, 1, b0, c.pos + 1, c.x, w, u.col, u.lo, u.hi, side);
  if (u.constant && v.col >= 0)
    return lin_add_tangent_cut(c.C, c.A, 1, b0, c.pos + 1, c.x, w, v.col, v.lo, v.hi, side);
  return 0;
}
