// Single locking row test of a probe side.  The objective wants column k to move in
// one direction and exactly one row r (holding k and one other column c) stops it.
// Any point of the side where k could still move one unit (or, for a continuous k, at
// all) within r is improved by moving k, and k never passes the bound the side implied
// for it; so the side may assume that r stops k one unit beyond that bound, which bounds
// c.  The argument maps every point of the side to a no-worse one, so a side found
// infeasible this way has no feasible point at all.
//
// Everything that could stop k besides r must be seen: every row of k counts (a row
// that is slack now counts unless it stays slack when k moves one unit further), an
// equality or nonlinear row ends the test, and so does a conflict-graph edge on the
// literal k moves to, since an edge need not follow from the rows.  The probed column
// and columns whose bound an earlier dual step of the side set are never moved.
#include <cmath>

#include "presolve/mip/probe.h"

namespace {

// Smallest integer strictly above v, and largest strictly below (within 1e-9 of an
// integer, v counts as that integer only when it is exactly integral).
double int_above(double v) { return v == std::floor(v) ? v + 1.0 : std::floor(v - 1e-9) + 1.0; }
double int_below(double v) { return v == std::ceil(v) ? v - 1.0 : std::ceil(v + 1e-9) - 1.0; }

}  // namespace

int mprb_locking_row_test(ProbeState &S, int k, int j, int side, int *moved, int *infeasible) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const double z = S.z;
  *moved = -1;
  if (k == j || S.dualMark[k] || ctx->colCount[k] <= 0 || !mpre_col_reducible(ctx, k)) return 0;
  if (lp->colFlags[k] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) return 0;
  const double obj = lp->objSign * ctx->cost[k];
  // Case A: k wants up and the down side lowered its upper bound; case B: the mirror.
  const bool up = !side && obj < -z && ctx->ub[k] < S.savedUb[k] - 0.5;
  const bool down = side && obj > z && ctx->lb[k] > S.savedLb[k] + 0.5;
  if (!up && !down) return 0;
  const double dir = up ? 1.0 : -1.0;  // the direction k wants to move
  const bool k01 = mpre_is_int(ctx, k) && S.savedLb[k] == 0.0 && S.savedUb[k] == 1.0;
  if (k01 && mprb_literal_has_edges(S, k, up ? 1.0 : 0.0)) return 0;
  int locking = -1, nLocking = 0, nOther = 0;
  double aLock = 0.0;
  for (const MpreEntry &e : lp->colMatrix[k]) {
    const int r = e.index;
    const double a = e.value;
    if (a == 0.0 || mpre_row_removed(ctx, r)) continue;
    if (lp->rowFlags[r] & BB_ROW_NONLINEAR) return 0;
    const int s = lp->rowSense[r];
    if (s == BB_SENSE_N) continue;
    if (s == BB_SENSE_E) return 0;
    mprb_fresh_row(ctx, r);
    const double sa = (s == BB_SENSE_G ? -1.0 : 1.0) * a;
    if (sa * dir > 0.0) {
      // The move raises the row's side: it stops k unless it stays slack when k's
      // bound moves one unit further.
      const int n = lp->termCount[r];
      const bool slack = s == BB_SENSE_L ? lp->maxCount[r] == n - 1 && lp->maxResidual[r] - a * dir > z
                                         : lp->minCount[r] == n - 1 && lp->minResidual[r] - a * dir < -z;
      if (slack) continue;
      ++nLocking;
      locking = r;
      aLock = a;
    } else {
      ++nOther;
    }
  }
  if (nLocking != 1 || nOther == 0) return 0;
  const int r = locking;
  if (lp->termCount[r] != 3) return 0;
  int c = -1;
  double aC = 0.0;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    if (e.index == k || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (c >= 0) return 0;
    c = e.index;
    aC = e.value;
  }
  if (c < 0 || c == j || !mpre_col_reducible(ctx, c)) return 0;
  if (lp->colFlags[c] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) return 0;
  const double sg = lp->rowSense[r] == BB_SENSE_G ? -1.0 : 1.0;
  const double beyond = up ? ctx->ub[k] + 1.0 : ctx->lb[k] - 1.0;
  // Where r is tight with k one unit beyond its bound; c lies strictly beyond v.
  const double v = (sg * ctx->rhs[r] - beyond * sg * aLock) / (sg * aC);
  if (!std::isfinite(v) || std::fabs(v) >= 1e8) return 0;
  const bool lower = sg * aC > 0.0;
  const double lb = ctx->lb[c], ub = ctx->ub[c];
  if (mpre_is_int(ctx, c)) {
    const double b = lower ? int_above(v) : int_below(v);
    if (lower ? b <= lb : b >= ub) return 0;
    if (lower ? b > ub : b < lb) {
      *infeasible = 1;
      return 1;
    }
    if (lower) mpre_set_lb(ctx, c, b);
    else mpre_set_ub(ctx, c, b);
  } else {
    if (std::fabs(v) >= 1000.0 || (lower ? v <= lb + 1e-5 : v >= ub - 1e-5)) return 0;
    const double other = lower ? ub : lb;
    if (lower ? v > other + (std::fabs(other) + 1.0) * S.ft : v < other - (std::fabs(other) + 1.0) * S.ft) {
      *infeasible = 1;
      return 1;
    }
    if (lower) mpre_set_lb(ctx, c, std::min(v, ub));
    else mpre_set_ub(ctx, c, std::max(v, lb));
  }
  if (!S.dualMark[c]) S.dualMark[c] = 1, S.dualList.push_back(c);
  *moved = c;
  return 1;
}
