// Trial moves and pair shifts of the second search's repair pass: a move evaluated by
// the rows it newly violates and repairs, and a column moved onto its violated rows
// with the rows it then breaks repaired through their designated columns, all or
// nothing.  A residual on the side that a row's side flags leave free is excused.
#include <algorithm>
#include <cmath>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

// Scans the column for row i. found separates an absent entry from a stored coefficient of zero,
// which both give 0.0.
double coef_in(const BbLpData *lp, int k, int i, bool *found) {
  for (const BbEntry &e : lp->colMatrix[k])
    if (e.index == i) {
      *found = true;
      return e.value;
    }
  *found = false;
  return 0.0;
}

}  // namespace

// Returns the number of violated rows after moving j to v, or -1 when a row forbids the move. With
// allAfter zero, rows that were already violated are not counted. On -1, *repaired is left
// unwritten. x and R are not changed.
int rnd_pre_eval_move(const BbLpData *lp, const double *x, const double *R, double v, int j, int skip, double tol,
                      int *repaired, int allAfter) {
  const double d = v - x[j];
  int nviol = 0, nrep = 0;
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (i == skip || !rnd_pre_tracked_row(lp, i)) continue;
    // R holds right-hand side minus activity, so a step d lowers it by coefficient times d.
    const double before = R[i], after = R[i] - e.value * d;
    const bool was = rnd_pre_side_violated(lp, i, before, tol), is = rnd_pre_side_violated(lp, i, after, tol);
    if (is && !(was && allAfter == 0)) ++nviol;
    if (!is && was) ++nrep;
    const int cls = lp->rowClass[i];
    // A class 1 row rejects a residual that grows by more than 0.5 even if it still holds; classes
    // 15 and 3 reject it only when they end up violated.
    if (std::fabs(after) > std::fabs(before) + 0.5 && (cls == 1 || (is && (cls == 15 || cls == 3)))) return -1;
  }
  if (repaired) *repaired = nrep;
  return nviol;
}

// Runs two passes so that a refusal changes nothing: the first checks each repair against the
// unchanged x and R, the second carries them out. A return of 0 comes only from the first pass.
int rnd_pre_fix_by_designated(const BbLpData *lp, const double *lb, const double *ub, double *x, double *R, int j,
                              double tol, const int *rowFixer) {
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (!rnd_pre_tracked_row(lp, i) || !rnd_pre_side_violated(lp, i, R[i], tol)) continue;
    // rowFixer stores the column index plus one with a sign, and 0 for none: both 5 and -5 name
    // column 4.
    const int k = rowFixer[i] == 0 ? -1 : std::abs(rowFixer[i]) - 1;
    if (k < 0 || k == j) return 0;
    bool in = false;
    const double ak = coef_in(lp, k, i, &in);
    if (!in || ak == 0.0) return 0;
    // The value that brings the residual to zero. With R = -2, ak = 4 and x[k] = 3 it is (-2 + 12)
    // / 4 = 2.5.
    const double v = (R[i] + x[k] * ak) / ak;
    if (v < lb[k] || v > ub[k]) return 0;
    if (!rnd_pre_move_ok(lp, x, R, v, k, -1, tol, 1)) return 0;
  }
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    // Tested again because a repair made earlier in this pass may have mended or broken this row.
    // For the same reason the new value is clamped to the bounds below.
    if (!rnd_pre_tracked_row(lp, i) || !rnd_pre_side_violated(lp, i, R[i], tol)) continue;
    const int k = rowFixer[i] == 0 ? -1 : std::abs(rowFixer[i]) - 1;
    if (k < 0) continue;
    if (k == j) return 1;
    bool in = false;
    const double ak = coef_in(lp, k, i, &in);
    if (!in || ak == 0.0) continue;
    rnd_pre_set_value(lp, x, R, std::max(lb[k], std::min(ub[k], (R[i] + x[k] * ak) / ak)), k);
  }
  return 1;
}

int rnd_pre_shift_pair(int j, const BbLpData *lp, const double *lb, const double *ub, double tol, double *x,
                       double *R, const int *rowFixer) {
  const double x0 = x[j];
  double lo = lb[j], hi = ub[j];
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    if (!rnd_pre_tracked_row(lp, i) || rnd_pre_side_flags(lp, i) || rnd_pre_row_ok(lp->rowSense[i], R[i], tol)) continue;
    const int s = lp->rowSense[i];
    if (s == BB_SENSE_E) return 0;
    // v is the value of j at which this row is tight. For a <= row with a = 2, R = -3 and x0 = 5,
    // v = 3.5 becomes the new upper limit hi.
    const double a = e.value, t = s * a, v = x0 + R[i] / a;
    if (t > 0) {
      if (lo - tol > v) return 0;
      hi = std::min(hi, v);
    } else if (t < 0) {
      if (v >= hi + tol) return 0;
      lo = std::max(lo, v);
    }
  }
  if (lo - tol > x0) rnd_pre_set_value(lp, x, R, lo, j);
  else if (x0 > hi + tol) rnd_pre_set_value(lp, x, R, hi, j);
  else return 1;
  if (rnd_pre_fix_by_designated(lp, lb, ub, x, R, j, tol, rowFixer) == 1) return 1;
  // Resetting j alone restores x and R, since a refused repair has moved no other column.
  rnd_pre_set_value(lp, x, R, x0, j);
  return 0;
}
