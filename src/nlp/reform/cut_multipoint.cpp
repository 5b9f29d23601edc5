// Tangents at several points of an interval, placed on a grid and where the slope of
// the term changes most, and secants between neighbouring integers for a term whose
// argument takes only integer values.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"

namespace {

// Grid point j of [left, right] for K = 2^depth and the shrink factor.
double grid_point(double left, double right, int K, int j, double sigma) {
  // With sigma 0 the points are evenly spaced and rise with j; a positive sigma lowers the weight
  // of left and moves the points toward right. On [0, 8] with K = 4, point 1 is 2 for sigma 0 and
  // 2.3 for sigma 0.05.
  const double c = (K - j) * (1.0 - sigma);
  return (left * c + (K - c) * right) / K;
}

// The point where f' reaches the target slope between a and b (regula falsi on f').
int refine(const LinTerm &t, const CutTols &tol, double a, double b, double ga, double gb,
           double target, double *q) {
  for (int it = 0; it < 100 && b - a > tol.box; ++it) {
    double p = a + (b - a) * (target - ga) / (gb - ga);
    // The midpoint replaces a step that lands within the box tolerance of an end, or one made from
    // nearly equal slopes, where the division can give a huge or non-finite p.
    if (p - a < tol.box || b - p < tol.box || std::fabs(gb - ga) < tol.flt || !std::isfinite(p))
      p = (a + b) / 2;
    double fp = 0.0, gp = 0.0;
    if (int rc = lin_term_eval(t, p, &fp, &gp)) return rc;
    *q = p;
    if (std::fabs(gp - target) < tol.box) break;
    // The part kept is the one whose end slopes enclose the target: with ga = 0, target = 3 and gp
    // = 5 the point sought lies left of p, so p becomes the new b.
    if ((gp - target) * (target - ga) > 0) {
      b = p;
      gb = gp;
    } else if ((gp - target) * (target - gb) > 0) {
      a = p;
      ga = gp;
    }
  }
  return 0;
}

// The secant of the term through two points of x, each evaluated (value only).
int secant(const LinTerm &t, int w, double tol, double a, double b, char side) {
  // The two points may come in either order, since neither the slope nor the width test of
  // lin_emit_secant_row depends on it.
  double fa = 0.0, fb = 0.0;
  int rc = lin_term_eval(t, a, &fa, nullptr);
  rc = rc ? rc : lin_term_eval(t, b, &fb, nullptr);
  if (rc) return rc;
  InstructionList *il = t.model->pInstructList;
  return lin_emit_secant_row(il->pRows, il->pNumbers, tol, w, t.x, a, fa, b, fb, side);
}

}  // namespace

// A cast difference would not do here: 0.3 - 0.1 as an int is 0 and would make two distinct points
// equal.
int lin_compare_doubles(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int lin_add_multipoint_tangent_cuts(KXmodel model, KXmodel second, int w, double left,
                                    double middle, double right, int set, int x, int begin,
                                    int end, char side, int depth, int mode) {
  if (!model || !model->pInstructList || depth < 0) return KXERR_ILLEGAL_NULL_POINTER;
  if (depth > 20) depth = 20;
  const CutTols tol = cut_tols(model);
  const LinTerm t{model, set, begin, end, x};
  const int K = 1 << depth;
  const double sigma = mode == 1 ? 0.05 : 0.0;
  std::vector<double> A, B;
  A.reserve(3 * static_cast<size_t>(K) + 1);
  B.reserve(static_cast<size_t>(K) + 1);
  double mid = middle;
  for (int j = 1; j < K; ++j) {
    const double p = grid_point(left, right, K, j, sigma);
    if (j == K / 2) mid = p;
    if (std::fabs(p - middle) > tol.box) A.push_back(p);
  }
  B = {left, right};
  double q = mid;
  for (int level = 1; level <= depth; ++level) {
    // The loop walks a copy because B grows inside it. Sorting B after the level makes neighbours
    // adjacent again for the next one.
    const std::vector<double> pairs = B;
    for (size_t k = 0; k + 1 < pairs.size(); ++k) {
      const double a = pairs[k], b = pairs[k + 1];
      double fa = 0.0, ga = 0.0, fb = 0.0, gb = 0.0;
      int rc = lin_term_eval(t, a, &fa, &ga);
      rc = rc ? rc : lin_term_eval(t, b, &fb, &gb);
      if (rc) return rc;
      const double target = (1 + sigma) * ga + 0.5 * (1 - sigma) * gb;
      // A pair no wider than the tolerance has no room for a new point: it contributes
      // nothing (repeating an earlier point would only add the same tangent again).
      if (b - a <= tol.box) continue;
      if ((rc = refine(t, tol, a, b, ga, gb, target, &q))) return rc;
      if (level == 1 && std::fabs(q - mid) <= tol.box) break;
      B.push_back(q);
      if (std::fabs(q - middle) > tol.box) A.push_back(q);
    }
    std::qsort(B.data(), B.size(), sizeof(double), lin_compare_doubles);
  }
  if (!A.empty()) std::qsort(A.data(), A.size(), sizeof(double), lin_compare_doubles);
  int status = 0;
  for (const double p : A) {
    if (std::fabs(p - left) <= tol.box || std::fabs(p - right) <= tol.box ||
        std::fabs(p - middle) <= tol.box)
      continue;
    double f = 0.0, g = 0.0;
    status = lin_term_eval(t, p, &f, &g);
    if (status) continue;
    // The tangent is moved outward by the float tolerance, down for a 'G' row and up for 'L', to
    // leave room for rounding in f.
    f += side == 'G' ? -tol.flt : tol.flt;
    int rc = 0;
    if (mode == 0) {
      InstructionList *il = model->pInstructList;
      rc = lin_emit_tangent_row(il->pRows, il->pNumbers, w, x, p, f, g, side);
    } else if (mode == 1 && second && second->pInstructList && std::fabs(f) <= 1e29 &&
               std::fabs(g) <= 1e22) {
      CodeBlock *b = second->pInstructList->pRows;
      const int before = b->nFuncs;
      rc = lin_emit_tangent_row(b, second->pInstructList->pNumbers, w, x, p, f, g, side);
      // The emitter also returns 0 when it skips a row, so the count decides whether the LP row
      // may follow; lin_add_lp_cut_row stores its right side at the block's last function. For f =
      // 9, g = 6, p = 3 that side is 9 - 18 = -9.
      if (!rc && b->nFuncs == before + 1) {
        const int cols[2] = {w, x};
        const double coefs[2] = {1.0, -g};
        rc = lin_add_lp_cut_row(second, b, side, 2, cols, coefs, f - g * p);
      }
    }
    if (rc && rc != 11) return rc;
  }
  return status;
}

int lin_add_piecewise_secants(KXmodel model, int, double left, double middle, double right,
                              int set, int x, int begin, int end, char, int depth, int mode) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  const NlpVarData *v = model->pInstructList->pVars;
  if (x < 0 || x >= v->nCount || right - left <= 1) return 0;
  if (depth < 0) depth = 0;
  if (depth > 20) depth = 20;
  const CutTols tol = cut_tols(model);
  const int K = 1 << depth;
  const double sigma = mode == 1 ? 0.05 : 0.0;
  std::vector<double> pts;
  pts.reserve(static_cast<size_t>(K) + 1);
  for (int j = 1; j < K; ++j) {
    const double p = lin_round_near(grid_point(left, right, K, j, sigma), tol.flt);
    if (std::fabs(p - middle) > tol.box) pts.push_back(p);
  }
  if (!pts.empty()) std::qsort(pts.data(), pts.size(), sizeof(double), lin_compare_doubles);
  // The breakpoints are evaluated; the secants of the neighbouring integers are the
  // caller's rows, so none is added here.
  const LinTerm t{model, set, begin, end, x};
  for (const double p : pts) {
    // On [0, 4] only p = 2 passes: 1 and 3 are exactly one unit from an end and fail the strict
    // test.
    if (!(left + 1 < p && p < right - 1)) continue;
    double f = 0.0;
    const int rc = lin_term_eval(t, p, &f, nullptr);
    if (rc && rc != 11) return rc;
  }
  return 0;
}

int lin_add_secant_cuts_integer_arg(KXmodel model, int w, int set, double tol, int x, double l,
                                    double u, int begin, int end, int secantFlag, int convex,
                                    int depth) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  const NlpVarData *v = model->pInstructList->pVars;
  if (x < 0 || x >= v->nCount) return 0;
  const CutTols tl = cut_tols(model);
  // For a convex term the line through two neighbouring integers lies on or below the graph at the
  // other integers, but above it between the two. For x² through 1 and 2 it is 3x - 2: 7 against 9
  // at x = 3, yet 2.5 against 2.25 at x = 1.5. The 'G' rows therefore hold only where x is an
  // integer.
  const char lower = convex == 1 ? 'G' : 'L', closing = convex == 1 ? 'L' : 'G';
  double ll = lin_round_near(l, tl.flt);
  const double uu = lin_round_near(u, tl.flt), xx = lin_round_near(v->padStart[x], tl.flt);
  const LinTerm t{model, set, begin, end, x};
  const bool continuous = v->pachType[x] == 'C';
  auto skip11 = [](int rc) { return rc == 11 ? 0 : rc; };
  // A continuous x in a box this narrow gets one equality row in place of the bounding pair. For
  // [0.5, 1], ll is 0 and uu is 1 = u, so the row runs from 0.5 to 1.
  if (continuous && u - l >= tol &&
      (uu == ll || (uu - ll <= 1 && u - l <= 1 && uu == u)))
    return skip11(secant(t, w, tol, l, u, 'E'));
  // Rounding toward zero puts ll below a positive fractional l; this step makes it the first
  // integer inside the box, so l = 1.4 with u = 5 gives 2.
  if (l > ll && ll + 1 >= l && u >= ll + 1) ll += 1;
  int rc = 0;
  if (uu > ll && (rc = skip11(secant(t, w, tol, ll, ll + 1, lower)))) return rc;
  if (ll + 1 < uu && (rc = skip11(secant(t, w, tol, uu, uu - 1, lower)))) return rc;
  // The secants on both sides of the start value are added only when they differ from those at the
  // ends: with ll = 0 and uu = 4 that means xx = 2.
  if (ll < xx - 1 && xx + 1 < uu) {
    if ((rc = skip11(secant(t, w, tol, xx, xx - 1, lower)))) return rc;
    if ((rc = skip11(secant(t, w, tol, xx, xx + 1, lower)))) return rc;
  }
  if (uu - ll >= 2 &&
      (rc = skip11(lin_add_piecewise_secants(model, w, ll, xx, uu, set, x, begin, end, lower,
                                             depth, 0))))
    return rc;
  if (!secantFlag) return 0;
  const bool whole = continuous || uu - ll <= 0;
  return skip11(secant(t, w, tol, whole ? l : ll, whole ? u : uu, closing));
}
