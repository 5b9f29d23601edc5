// The two-piece formulation of Y = X^p over [lo, hi] split at one point: a binary per
// piece, X and Y the sums of the selected piece's parts, each nonlinear row relaxed
// again by the dispatcher.
#include <algorithm>
#include <cmath>

#include "global/interval/interval.h"
#include "global/relax/rlx_app.h"
#include "global/relax/rlx_grid.h"

// Creates the columns of both pieces first, then links them by rows. The binaries sum to 1, so
// exactly one piece is active; its part of X is x_i·b_i and its part of Y is y_i when b_i is 1 and
// 0 otherwise, with y_i = x_i^p. The linear sum rows stand as they are, while product, power and
// choice rows go back to the dispatcher as soon as they are closed, because it works on the last
// row. The first failing call stops the sequence and its code is returned.
int rlx2_power_split(KXmodel m, RlxOperandStack *st, int *top, int level, int Y, int X,
                     double x0, double lo, double hi, double, double p) {
  if (!m || !m->pInstructList || !st || !top) return KXERR_ILLEGAL_NULL_POINTER;
  const double e = rlx_tols(m).wid;
  double s = 0.5 * (lo + hi);
  // Zero is preferred when it lies inside by at least e, since the curvature or sign of a power
  // can change there; next comes x0, then the midpoint. For [-2, 6] the split is 0; for [1, 9] it
  // is 4 when x0 = 4 and 5 when x0 = 1.
  if (lo + e <= 0 && 0 <= hi - e) s = 0.0;
  else if (lo + e <= x0 && x0 <= hi - e) s = x0;
  double a1 = 0, a2 = 0, c1 = 0, c2 = 0;
  ia_pow(lo, s, p, p, &a1, &a2);
  ia_pow(s, hi, p, p, &c1, &c2);
  a1 = std::max(a1, -1e30), a2 = std::min(a2, 1e30);
  c1 = std::max(c1, -1e30), c2 = std::min(c2, 1e30);
  int b1 = -1, b2 = -1, x1 = -1, x2 = -1, u1 = -1, u2 = -1, y1 = -1, y2 = -1, r1 = -1, r2 = -1;
  int rc = rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &b1);
  rc = rc ? rc : rlx_new_col(m, 0.0, 1.0, 'B', 0.5, &b2);
  rc = rc ? rc : rlx_new_col(m, lo, s, 'C', NAN, &x1);
  rc = rc ? rc : rlx_new_col(m, s, hi, 'C', NAN, &x2);
  // The parts need 0 in their range because the piece not chosen contributes 0: a piece [3, 8]
  // gives x2 in [3, 8] but u2 in [0, 8].
  rc = rc ? rc : rlx_new_col(m, std::min(lo, 0.0), std::max(0.0, s), 'C', NAN, &u1);
  rc = rc ? rc : rlx_new_col(m, std::min(s, 0.0), std::max(0.0, hi), 'C', NAN, &u2);
  rc = rc ? rc : rlx_new_col(m, a1, a2, 'C', NAN, &y1);
  rc = rc ? rc : rlx_new_col(m, c1, c2, 'C', NAN, &y2);
  rc = rc ? rc : rlx_new_col(m, std::min(a1, 0.0), std::max(0.0, a2), 'C', NAN, &r1);
  rc = rc ? rc : rlx_new_col(m, std::min(c1, 0.0), std::max(0.0, c2), 'C', NAN, &r2);
  if (rc) return rc;
  const auto relax = [&]() { return rlx_relax_last_row(m, st, *top, level); };
  const auto sum = [&](int a, int b, int t) {
    RlxRow r(m);
    r.var(a).var(b).op(EP_PLUS);
    if (t < 0) r.idx(-6);
    else r.var(t);
    return r.op(EP_MINUS).close('E');
  };
  const auto prod = [&](int a, int b, int t) {
    const int e2 = RlxRow(m).var(a).var(b).op(EP_MULTIPLY).var(t).op(EP_MINUS).close('E');
    return e2 ? e2 : relax();
  };
  const auto power = [&](int a, int t) {
    const int e2 = RlxRow(m).var(a).num(p).op(EP_POWER).var(t).op(EP_MINUS).close('E');
    return e2 ? e2 : relax();
  };
  const auto pick = [&](int b, int v, int t) {
    const int e2 = RlxRow(m).var(b).var(v).idx(-8).op(EP_IF).var(t).op(EP_MINUS).close('E');
    return e2 ? e2 : relax();
  };
  rc = sum(b1, b2, -1);
  rc = rc ? rc : prod(x1, b1, u1);
  rc = rc ? rc : prod(x2, b2, u2);
  rc = rc ? rc : sum(u1, u2, X);
  rc = rc ? rc : sum(r1, r2, Y);
  rc = rc ? rc : power(x1, y1);
  rc = rc ? rc : power(x2, y2);
  rc = rc ? rc : pick(b1, y1, r1);
  return rc ? rc : pick(b2, y2, r2);
}
