// A rotated cone whose leading member t2 is held at 0 by its bounds (a column fixed at 0,
// or a branch that took it there) asks 0 >= |w|^2: its remaining members are 0 and t1
// is only nonnegative.  The cone itself has no interior there, and a problem that
// cannot meet w = 0 is infeasible without a certificate the homogeneous method can
// find: t2 of 1e-9 and t1 of 1e9 come as close to feasible as wanted, so the iterations
// run out along that path and end without a verdict, or near optimal at such a point.
// With the cone written as the bounds it stands for, such a problem has the plain
// certificate of its linear part, or of a member whose own bounds cross the ones the
// cone asks.  The barrier's entry point (entry.cpp) solves every problem as given
// first; only a solve that ends without an answer or only near optimal is followed by
// the one with those cones written as bounds, whose verdict then stands.
#include "platform/msk/engine/zero_head.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/msk/engine/far_bounds.h"
#include "platform/msk/engine/conic.h"

namespace ipm {

namespace {

constexpr double kLendLimit = 1e6;

double lower_of(const Problem &p, int j) { return finite_lower(p.colType[j]) ? p.blx[j] : -HUGE_VAL; }
double upper_of(const Problem &p, int j) {
  const BoundType t = p.colType[j];
  return t == kFixed ? p.blx[j] : finite_upper(t) ? p.bux[j] : HUGE_VAL;
}

// Sets column j's bounds to [lo, up] (lo may be -inf, up +inf), with the type they give.
void set_bounds(Problem &p, int j, double lo, double up) {
  const bool fl = lo > -HUGE_VAL, fu = up < HUGE_VAL;
  if (fl && fu && lo == up) {
    p.colType[j] = kFixed;
    p.blx[j] = p.bux[j] = lo;
  } else {
    p.colType[j] = fl && fu ? kRanged : fl ? kLower : fu ? kUpper : kFree;
    if (fl) p.blx[j] = lo;
    if (fu) p.bux[j] = up;
  }
}

// How far outside its cones a near optimal point of the form of bounds may lie, in
// distance, to stand for the problem as given.
constexpr double kNearConeMiss = 1e-6;

// The largest distance by which the members of a cone of p at x lie outside it: for a
// quadratic cone |w| - x1, for a rotated one |w| - sqrt(2 t1 t2) (or the amount a leading
// member is below 0).  Not divided by the members' size.
double cone_absolute_miss(const Problem &p, const std::vector<double> &x) {
  if (x.size() != static_cast<size_t>(p.n)) return HUGE_VAL;
  double worst = 0.0;
  for (const Cone &k : p.cones) {
    const size_t tail = k.type == kRotatedCone ? 2 : 1;
    if (k.members.size() < tail) continue;
    double w2 = 0.0;
    for (size_t q = tail; q < k.members.size(); ++q) w2 += x[k.members[q]] * x[k.members[q]];
    const double a = x[k.members[0]], b = tail == 2 ? x[k.members[1]] : 0.0;
    const double head = tail == 2 ? std::sqrt(2.0 * std::max(a, 0.0) * std::max(b, 0.0)) : a;
    double miss = std::sqrt(w2) - head;
    if (tail == 2) miss = std::max(miss, -std::min(a, b));
    if (!(miss <= worst)) worst = miss;
  }
  return worst;
}

bool zero_head(const Problem &p, const Cone &k) {
  return k.type == kRotatedCone && k.members.size() >= 2 &&
         (upper_of(p, k.members[0]) <= 0.0 || upper_of(p, k.members[1]) <= 0.0);
}

}  // namespace

bool drop_zero_head_cones(const Problem &prob, Problem &reduced, int *crossing, double *gap) {
  *crossing = -1;
  *gap = 0.0;
  if (prob.colType.size() != static_cast<size_t>(prob.n)) return false;
  bool any = false;
  for (const Cone &k : prob.cones) any = any || zero_head(prob, k);
  if (!any) return false;
  // The bounds of each member of such a cone: its own within [0, +inf) for the leading
  // members, within [0, 0] for the others.
  std::vector<std::pair<int, std::pair<double, double>>> bounds;
  std::vector<Cone> kept;
  for (const Cone &k : prob.cones) {
    if (!zero_head(prob, k)) {
      kept.push_back(k);
      continue;
    }
    for (size_t q = 0; q < k.members.size(); ++q) {
      const int j = k.members[q];
      const double lo = std::max(lower_of(prob, j), 0.0);
      const double up = q < 2 ? upper_of(prob, j) : std::min(upper_of(prob, j), 0.0);
      if (lo > up) {
        *crossing = j;
        *gap = lo - up;
        return true;
      }
      bounds.push_back({j, {lo, up}});
    }
  }
  reduced = prob;
  reduced.cones = std::move(kept);
  for (const auto &b : bounds) set_bounds(reduced, b.first, b.second.first, b.second.second);
  return true;
}

bool zero_head_members_off(const Problem &prob, const std::vector<double> &x, double tol) {
  if (x.size() != static_cast<size_t>(prob.n) || prob.colType.size() != x.size()) return false;
  for (const Cone &k : prob.cones) {
    if (!zero_head(prob, k)) continue;
    for (size_t q = 2; q < k.members.size(); ++q)
      if (!(std::fabs(x[k.members[q]]) <= tol)) return true;
  }
  return false;
}

void restore_zero_head_duals(const Problem &prob, const Problem &reduced, Result &res) {
  if (res.slx.size() != static_cast<size_t>(prob.n) || res.sux.size() != res.slx.size()) return;
  res.snx.resize(res.slx.size(), 0.0);
  std::vector<char> kept(static_cast<size_t>(prob.n), 0);
  for (const Cone &k : reduced.cones)
    for (int j : k.members) kept[j] = 1;
  for (const Cone &k : prob.cones) {
    if (kept[k.members[0]]) continue;
    for (int j : k.members) {
      // A side whose reduced bound is the column's own keeps its multiplier.
      const bool ownLower = lower_of(prob, j) == lower_of(reduced, j);
      const bool ownUpper = upper_of(prob, j) == upper_of(reduced, j);
      if (!ownLower) res.snx[j] += res.slx[j], res.slx[j] = 0.0;
      if (!ownUpper) res.snx[j] -= res.sux[j], res.sux[j] = 0.0;
    }
    // The remaining members' multipliers w ask 2 s1 s2 >= |w|^2 of the leading ones.  A
    // leading member at 0 by its own bounds lends what is missing from its bound
    // multiplier: at 0, that multiplier and the cone's act alike.
    double w2 = 0.0;
    for (size_t q = 2; q < k.members.size(); ++q) w2 += res.snx[k.members[q]] * res.snx[k.members[q]];
    if (w2 == 0.0) continue;
    const int t1 = k.members[0], t2 = k.members[1];
    const bool z1 = upper_of(prob, t1) <= 0.0, z2 = upper_of(prob, t2) <= 0.0;
    // A multiplier that would have to grow far beyond the others is not lent: the cone's
    // dual is then left as the solve gave it.
    const double size = 1.0 + std::fabs(res.snx[t1]) + std::fabs(res.snx[t2]) + std::sqrt(w2);
    auto lend = [&](int j, double want) {
      const double delta = want - res.snx[j];
      if (!(delta > 0.0) || want > kLendLimit * (size + res.slx[j] + res.sux[j])) return;
      const double net = res.slx[j] - res.sux[j] - delta;
      res.snx[j] = want;
      res.slx[j] = std::max(net, 0.0);
      res.sux[j] = std::max(-net, 0.0);
    };
    if (z2 && res.snx[t1] > 0.0) lend(t2, w2 / (2.0 * res.snx[t1]));
    else if (z1 && res.snx[t2] > 0.0) lend(t1, w2 / (2.0 * res.snx[t2]));
    else if (z1 && z2) lend(t1, std::sqrt(0.5 * w2)), lend(t2, std::sqrt(0.5 * w2));
  }
}

int retry_zero_head_cones(const Problem &prob, const Options &opt, double t0, Result &res) {
  try {
    Problem reduced;
    int crossing = -1;
    double gap = 0.0;
    if (!drop_zero_head_cones(prob, reduced, &crossing, &gap)) return 0;
    const int iters = res.iterations;
    if (crossing >= 0) {
      // The member's bounds and the ones its cone asks cross: both bound duals 1, the
      // certificate's value the distance between them.
      res = Result();
      res.status = kPrimalInfeasible;
      res.certificate = true;
      for (auto *v : {&res.xc, &res.y, &res.slc, &res.suc}) v->assign(static_cast<size_t>(prob.m), 0.0);
      for (auto *v : {&res.x, &res.slx, &res.sux, &res.snx}) v->assign(static_cast<size_t>(prob.n), 0.0);
      res.slx[crossing] = res.sux[crossing] = 1.0;
      res.dualObj = gap;
      if (opt.log && opt.verbosity >= 1)
        opt.log("Barrier: a member of a rotated cone held at 0 cannot take the value the cone asks.",
                opt.logUser);
    } else {
      if (opt.log && opt.verbosity >= 1)
        opt.log("Barrier: no answer; rotated cones with a leading member at 0 written as bounds.",
                opt.logUser);
      Result again;
      bool verdict = false;
      if (int rc = solve_reformed(reduced, opt, t0, again, &verdict)) return rc;
      // A first solve that failed outright gives way to a near optimal end of the form of
      // bounds too: a problem whose optimum is approached but not attained (t1 run out as
      // t2 goes to 0 in a cone that is kept) ends no better than that in either form.
      // Near optimal is judged against the size of the point; such a point has members
      // far out, so it must also meet the cones to an absolute distance.
      const bool nearOverFailure = res.status == kNumericalFailure &&
                                   again.status == kNearOptimal &&
                                   cone_absolute_miss(prob, again.x) <= kNearConeMiss;
      if (!verdict && !nearOverFailure) return 0;
      restore_zero_head_duals(prob, reduced, again);
      res = std::move(again);
    }
    res.iterations += iters;
    res.time = now_seconds() - t0;
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
