// Far column bounds of quadratic and conic problems.  The homogeneous method starts in
// the middle of a column's box, so a finite bound of large magnitude (from about 1e6 on
// for data of order one, where the start's objective and slacks dwarf the data by ten
// orders) puts the start so far from any solution that the iterations stall.  Such a
// problem is first solved without those bounds: a relaxation, whose verified
// infeasibility holds for the problem as well, and whose optimum is the problem's when
// it lies within the bounds left out.  Any other outcome (a ray, a point beyond a far
// bound, no verdict) first fixes the columns without quadratic terms that head for a far
// bound at it (an optimum there is as far from the start as the bound), the rows their
// values move far out left out as well; that answer stands when it meets those rows and
// the fixed columns' duals have their bounds' signs.  Otherwise the problem goes to the
// solve with every bound.
// Linear problems keep their own road: a barrier without a verdict hands over to the
// simplex, which meets no such start.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/far_bounds.h"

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

// Marks the columns that appear in a quadratic term (of the objective or of a row) or
// in a cone.
std::vector<char> curved_columns(const Problem &prob) {
  std::vector<char> curved(static_cast<size_t>(prob.n), 0);
  auto mark = [&](const CscMatrix &q) {
    if (q.colStart.empty()) return;
    for (int c = 0; c < prob.n; ++c)
      for (int k = q.colStart[c]; k < q.colStart[c + 1]; ++k)
        if (q.value[k] != 0.0) curved[c] = curved[q.rowIndex[k]] = 1;
  };
  mark(prob.q);
  for (const QuadRow &r : prob.qrows) mark(r.q);
  for (const Cone &c : prob.cones)
    for (int m : c.members) curved[m] = 1;
  return curved;
}

// The relaxation without its far bounds pinned: columns without quadratic terms (and
// outside cones) that the relaxed answer took beyond a far bound, or whose cost pushes
// them towards one, fixed there.  side[j] is +1 (pinned at its upper bound), -1 (at its
// lower one) or 0; shift is the objective term of the pinned values.
bool pin_far_bounds(const Problem &prob, const Problem &relaxed, const Result &r, Problem &out,
                    std::vector<int> &side, double &shift) {
  const bool point = r.x.size() == static_cast<size_t>(prob.n) && !r.certificate;
  side.assign(static_cast<size_t>(prob.n), 0);
  shift = 0.0;
  bool any = false;
  out = relaxed;
  const std::vector<char> curved = curved_columns(prob);
  for (int j = 0; j < prob.n; ++j) {
    const BoundType t = prob.colType[j];
    const bool farUp = (t == kUpper || t == kRanged) && far(prob.bux[j]);
    const bool farLo = (t == kLower || t == kRanged) && far(prob.blx[j]);
    if (curved[j]) continue;
    if (farUp && ((point && r.x[j] > prob.bux[j]) || prob.c[j] < 0.0)) side[j] = 1;
    else if (farLo && ((point && r.x[j] < prob.blx[j]) || prob.c[j] > 0.0)) side[j] = -1;
    if (!side[j]) continue;
    // The column's value moves into the row bounds and into an objective term set aside
    // (it has no quadratic term; kept out of the solve, whose relative gap it would
    // loosen), and the column itself is fixed at zero: the start meets no value of its
    // magnitude.
    const double v = side[j] > 0 ? prob.bux[j] : prob.blx[j];
    shift += prob.c[j] * v;
    if (!prob.a.colStart.empty())
      for (int k = prob.a.colStart[j]; k < prob.a.colStart[j + 1]; ++k) {
        const int i = prob.a.rowIndex[k];
        out.blc[i] -= prob.a.value[k] * v;
        out.buc[i] -= prob.a.value[k] * v;
      }
    out.colType[j] = kFixed;
    out.blx[j] = out.bux[j] = 0.0;
    any = true;
  }
  if (!any || prob.a.colStart.empty()) return any;
  // A row the pinned values moved to far bounds (one of 1e10 for terms of order one) is
  // left out as the far column bounds are: the answer must meet it.
  std::vector<char> moved(static_cast<size_t>(prob.m), 0);
  for (int j = 0; j < prob.n; ++j)
    if (side[j])
      for (int k = prob.a.colStart[j]; k < prob.a.colStart[j + 1]; ++k)
        if (prob.a.value[k] != 0.0) moved[prob.a.rowIndex[k]] = 1;
  for (int i = 0; i < prob.m; ++i) {
    const BoundType t = out.rowType[i];
    if (!moved[i] || t == kFree || t == kFixed) continue;
    if ((t == kLower || t == kRanged) && !far(out.blc[i])) continue;
    if ((t == kUpper || t == kRanged) && !far(out.buc[i])) continue;
    out.rowType[i] = kFree;
    for (size_t r = 0; r < out.qrows.size(); ++r)
      if (out.qrows[r].row == i) {
        out.qrows.erase(out.qrows.begin() + static_cast<long>(r));
        break;
      }
  }
  return true;
}

// An optimum of the pinned problem is one of the problem (which is convex) when every
// pinned column's bound dual has that bound's sign, so that the optimality conditions
// hold with the bound in place of the fixing, and the far bounds still left out hold.
bool pinned_answer_stands(const Problem &prob, const Problem &pinned, const std::vector<int> &side,
                          const Options &opt, const Result &r) {
  if (r.status != kOptimal || r.certificate) return false;
  for (int j = 0; j < prob.n; ++j) {
    if (!side[j]) continue;
    const double wrong = side[j] > 0 ? r.slx[j] : r.sux[j];
    if (!(wrong <= opt.tolDfeas * (1.0 + std::fabs(prob.c[j])))) return false;
  }
  if (!answer_stands(prob, r)) return false;
  // The rows left out, at the problem's point (pinned columns at their bounds).
  std::vector<double> x = r.x;
  for (int j = 0; j < prob.n; ++j)
    if (side[j]) x[j] = side[j] > 0 ? prob.bux[j] : prob.blx[j];
  std::vector<double> act(static_cast<size_t>(prob.m), 0.0);
  if (!prob.a.colStart.empty())
    for (int j = 0; j < prob.n; ++j)
      for (int k = prob.a.colStart[j]; k < prob.a.colStart[j + 1]; ++k)
        act[prob.a.rowIndex[k]] += prob.a.value[k] * x[j];
  for (const QuadRow &qr : prob.qrows) {
    double v = 0.0;
    for (int j = 0; j < prob.n; ++j)
      for (int k = qr.q.colStart[j]; k < qr.q.colStart[j + 1]; ++k) {
        const int i = qr.q.rowIndex[k];
        v += qr.q.value[k] * x[i] * x[j] * (i == j ? 0.5 : 1.0);
      }
    act[qr.row] += v;
  }
  for (int i = 0; i < prob.m; ++i) {
    if (pinned.rowType[i] != kFree || prob.rowType[i] == kFree) continue;
    const BoundType t = prob.rowType[i];
    if ((t == kLower || t == kRanged) && !(act[i] >= prob.blc[i])) return false;
    if ((t == kUpper || t == kRanged) && !(act[i] <= prob.buc[i])) return false;
  }
  return true;
}

}  // namespace

int solve_far_bounds_first(const Problem &prob, const Options &opt, Result &res) {
  const bool lp = prob.linear();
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
    int iters = res.iterations;
    Problem pinned;
    std::vector<int> side;
    double shift = 0.0;
    if (pin_far_bounds(prob, relaxed, res, pinned, side, shift)) {
      // An optimum on a far bound is out of the start's reach: the columns the relaxed
      // answer points at a far bound are fixed there, and the answer checked against the
      // signs of their bound duals.
      if (opt.log && opt.verbosity >= 1)
        opt.log("Barrier: columns fixed at their far bounds for a second solve.", opt.logUser);
      Options o = opt;
      if (opt.maxTime >= 0.0) o.maxTime = std::max(0.0, opt.maxTime - (now_seconds() - t0));
      Result r2;
      if (int rc = solve_as_given(pinned, o, r2)) return rc;
      iters += r2.iterations;
      if (pinned_answer_stands(prob, pinned, side, opt, r2)) {
        res = std::move(r2);
        res.primalObj += shift;
        res.dualObj += shift;
        // The pinned columns take their values back, and the rows their terms.
        for (int j = 0; j < prob.n; ++j) {
          if (!side[j]) continue;
          res.x[j] = side[j] > 0 ? prob.bux[j] : prob.blx[j];
          if (!prob.a.colStart.empty() && res.xc.size() == static_cast<size_t>(prob.m))
            for (int k = prob.a.colStart[j]; k < prob.a.colStart[j + 1]; ++k)
              res.xc[prob.a.rowIndex[k]] += prob.a.value[k] * res.x[j];
        }
        res.iterations = iters;
        res.time = now_seconds() - t0;
        return 0;
      }
    }
    if (opt.log && opt.verbosity >= 1)
      opt.log("Barrier: no answer without the far bounds; solving with every bound.",
              opt.logUser);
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

int solve_reformed(const Problem &reformed, const Options &opt, double t0, Result &again,
                   bool *verdict) {
  Options o = opt;
  if (opt.maxTime >= 0.0) o.maxTime = std::max(0.0, opt.maxTime - (now_seconds() - t0));
  const int rc = solve_far_bounds_first(reformed, o, again);
  *verdict = rc == 0 && (again.status == kOptimal || again.status == kPrimalInfeasible ||
                         again.status == kDualInfeasible);
  return rc;
}

}  // namespace ipm
