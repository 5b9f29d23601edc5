// Far column bounds of quadratic and conic problems.  The homogeneous method starts in
// the middle of a column's box, so a finite bound of large magnitude (from about 1e6 on
// for data of order one, where the start's objective and slacks dwarf the data by ten
// orders) puts the start so far from any solution that the iterations stall.  Such a
// problem is first solved without those bounds: a relaxation, whose verified
// infeasibility holds for the problem as well, and whose optimum is the problem's when
// it lies within the bounds left out.  Any other outcome (a ray, a point beyond a far
// bound, no verdict) sends the problem to the solve with every bound.
// Linear problems keep their own road: a barrier without a verdict hands over to the
// simplex, which meets no such start.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/msk/engine/conic.h"

namespace ipm {

namespace {

// Bounds of larger magnitude are far: beyond the points where the iterations on data of
// moderate size end, and two orders below the magnitudes at which the start stalls them.
// Leaving out a bound that turns out to matter costs one relaxed solve, never the answer.
constexpr double kFarBound = 1e4;

bool far(double v) { return std::fabs(v) > kFarBound; }

// prob without its far column bounds; false when it has none.  Fixed columns keep theirs.
bool drop_far_bounds(const Problem &prob, Problem &out) {
  bool any = false;
  for (int j = 0; j < prob.n && !any; ++j) {
    const BoundType t = prob.colType[j];
    any = ((t == kLower || t == kRanged) && far(prob.blx[j])) ||
          ((t == kUpper || t == kRanged) && far(prob.bux[j]));
  }
  if (!any) return false;
  out = prob;
  for (int j = 0; j < prob.n; ++j) {
    const BoundType t = prob.colType[j];
    if (t == kFixed || t == kFree) continue;
    const bool lo = (t == kLower || t == kRanged) && !far(prob.blx[j]);
    const bool up = (t == kUpper || t == kRanged) && !far(prob.bux[j]);
    out.colType[j] = lo && up ? kRanged : lo ? kLower : up ? kUpper : kFree;
  }
  return true;
}

// The relaxation's answer stands for the problem: a verified infeasibility, or an
// optimum within every bound that was left out (the bounds kept were the relaxation's).
bool answer_stands(const Problem &prob, const Result &r) {
  if (r.status == kPrimalInfeasible) return r.certificate;
  if (r.status != kOptimal && r.status != kNearOptimal) return false;
  if (r.x.size() != static_cast<size_t>(prob.n)) return false;
  for (int j = 0; j < prob.n; ++j) {
    const BoundType t = prob.colType[j];
    if ((t == kLower || t == kRanged) && far(prob.blx[j]) && !(r.x[j] >= prob.blx[j]))
      return false;
    if ((t == kUpper || t == kRanged) && far(prob.bux[j]) && !(r.x[j] <= prob.bux[j]))
      return false;
  }
  return true;
}

}  // namespace

int solve(const Problem &prob, const Options &opt, Result &res) {
  const bool lp = prob.q.rowIndex.empty() && prob.qrows.empty() && prob.cones.empty();
  const char *why = nullptr;
  if (lp || validate(prob, &why) != 0) return solve_as_given(prob, opt, res);
  try {
    Problem relaxed;
    if (!drop_far_bounds(prob, relaxed)) return solve_as_given(prob, opt, res);
    if (opt.log && opt.verbosity >= 1)
      opt.log("Barrier: far column bounds left out for a first solve.", opt.logUser);
    const double t0 = now_seconds();
    if (int rc = solve_as_given(relaxed, opt, res)) return rc;
    if (answer_stands(prob, res)) return 0;
    if (res.status == kStopped || res.status == kTimeLimit) return 0;
    if (opt.log && opt.verbosity >= 1)
      opt.log("Barrier: no answer without the far bounds; solving with every bound.",
              opt.logUser);
    const int iters = res.iterations;
    Options o = opt;
    if (opt.maxTime >= 0.0) o.maxTime = std::max(0.0, opt.maxTime - (now_seconds() - t0));
    if (int rc = solve_as_given(prob, o, res)) return rc;
    res.iterations += iters;
    res.time = now_seconds() - t0;
    return 0;
  } catch (const std::bad_alloc &) {
    res.status = kNumericalFailure;
    return 2001;
  }
}

}  // namespace ipm
