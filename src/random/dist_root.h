// Bracketing root finder of the distribution functions, by reverse communication: the
// caller owns the search record, evaluates its function at each trial point and calls
// dist_root_step once per point.  dist_root_search is the common loop around it.
#pragma once

#include <cmath>

#include "kavor.h"

// Slot 0 the newest trial point, slot 1 the reference point (later the lower end of the
// bracket), slot 2 the other end.  S holds the side of each point (+1 where F > 0, -1
// where F <= 0, 0 outside the box) and, in S[3], the phase (0 converged or not started).
struct DistRootRecord {
  double X[4];
  double F[4];
  double D[4];
  int S[4];
};

// One step: reads the record with slot 0 evaluated at X[0] and writes the next trial
// point into X[0], or sets the phase to 0 when X[0] is the root.  Always returns 0.
int dist_root_step(double *X, double *F, double *D, int *S);

// Steps of one search.
constexpr int DIST_ROOT_MAX_STEPS = 2000;

// Stores g's value at x into slot 0, with the side and bound distance of the box
// [lo, hi]; a point outside the box is not evaluated.
template <typename G>
void dist_root_eval_slot0(DistRootRecord &r, G &g, double lo, double hi, int *last) {
  const double x = r.X[0];
  // A trial point that is not a number counts as outside: evaluating it would let the
  // entry test (whose bound is then not a number either) accept it as a root.
  if (!(x >= lo && x <= hi)) {
    r.S[0] = 0;
    r.D[0] = x < lo ? x - lo : x - hi;
    return;
  }
  int st = 0;
  r.F[0] = g(x, &st);
  *last = st;
  if (r.F[0] > 0) {
    r.S[0] = 1;
    r.D[0] = x - lo;
  } else {
    r.S[0] = -1;
    r.D[0] = x - hi;
  }
}

// Searches a zero of g over [lo, hi] from two start points.  g(x, &status) returns the
// function value and the status of its evaluation.  *point receives the last trial
// point in every case; *last_status the status of the most recent evaluation.  Returns
// 0 on convergence and 2349 after DIST_ROOT_MAX_STEPS steps.
template <typename G>
int dist_root_search(G g, double lo, double hi, double start1, double start2, double *point,
                     int *last_status) {
  DistRootRecord r{};
  // Both start points are evaluated, without the box test.  A non-zero status of the
  // first stays the search's status until a later evaluation replaces it, as if the
  // search had stopped there.
  int last = 0;
  for (int i = 0; i < 2; ++i) {
    const double x = i == 0 ? start1 : start2;
    int st = 0;
    const double f = g(x, &st);
    if (i == 0 || last == 0) last = st;
    r.X[i] = x;
    r.F[i] = f;
    r.S[i] = f > 0 ? 1 : -1;
    r.D[i] = f > 0 ? x - lo : x - hi;
  }
  r.S[3] = 0;
  int rc = KXERR_ROOT_FINDING_ITERATION_LIMIT;
  for (int step = 0; step < DIST_ROOT_MAX_STEPS; ++step) {
    dist_root_step(r.X, r.F, r.D, r.S);
    if (r.S[3] == 0) {
      rc = 0;
      break;
    }
    dist_root_eval_slot0(r, g, lo, hi, &last);
  }
  *point = r.X[0];
  if (last_status) *last_status = last;
  return rc;
}

// The root of g on [lo, hi] by bisection, given a sign change over the interval (g > 0
// at lo exactly when pos_at_lo).  Ends when the interval no longer shrinks.  The tail
// limits fall back on it where the search above meets its step cap on a monotone
// density.
template <typename G>
double dist_root_bisect(G &g, double lo, double hi, bool pos_at_lo) {
  for (int i = 0; i < 4000; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    int st = 0;
    if ((g(mid, &st) > 0) == pos_at_lo)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}
