// The relaxation search of the coefficient-reduction separator: entries far from their
// bound spoil the violation of a reduced cut, so some of them are fixed at the top (their
// terms leave the row and the right-hand side drops by their weight), which relaxes the
// covering row and keeps every cut formed from it valid.  The routes, in order of
// preference: keep only the near entries, or keep the near entries and fix a few more
// greedily; otherwise the row goes to the cut formation as it stands.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/sep/cofr.h"

namespace {

bool visited(const CofrRow &R, int k) { return !R.marked[k] && R.a[k] != 0.0 && R.c[k] != 0.0; }

bool bounded(const CofrRow &R, int k, double B) { return R.a[k] < 0.0 ? R.d[k] <= B : R.d[k] < B; }

double weight(const CofrRow &R, int k) { return std::fabs(R.a[k]) * R.d[k]; }

void fix_top(CofrRow &R, int k) {
  R.beta -= weight(R, k);
  R.c[k] = 0.0;
  --R.cnt;
  if (R.integral[k]) --R.icnt;
}

// The greedy fixings: the farthest entries within (5t, 10t] while the violation per unit
// of right-hand side does not drop, at most five; 'held' entries (weight w, distance z)
// stay in the row and take their share off every violation.
struct Greedy {
  std::vector<int> chosen;
  double lambda = 0.0, V = 0.0;
};

Greedy greedy_fixings(CofrRow &R, double lambda, double heldWeight, double heldZ) {
  const double t = R.t, tiny = R.tiny();
  auto violation = [&](double l) {
    return cofr_violation(R, l, 10.0 * t, R.BIG) - std::min(l, heldWeight) * heldZ;
  };
  Greedy g;
  g.lambda = lambda;
  g.V = violation(lambda);
  double zp = 0.0;
  int p = cofr_pick_fix(R, g.lambda, tiny, 5.0 * t, 10.0 * t, R.BIG, &zp);
  while (p >= 0 && g.chosen.size() < 5) {
    R.marked[p] = 1;
    const double l2 = g.lambda - weight(R, p), V2 = violation(l2);
    if (g.V / std::max(g.lambda, 1.0) > V2 / std::max(l2, 1.0)) {
      R.marked[p] = 0;
      break;
    }
    g.chosen.push_back(p);
    g.lambda = l2;
    g.V = V2;
    p = cofr_pick_fix(R, g.lambda, tiny, 5.0 * t, 10.0 * t, R.BIG, &zp);
  }
  return g;
}

void unmark(CofrRow &R, const std::vector<int> &list) {
  for (int k : list) R.marked[k] = 0;
}

bool near_route(CofrRow &R) {
  const double Rn = R.beta - R.Wmid, tiny = R.tiny();
  if (Rn > tiny && cofr_violation(R, Rn, 5.0 * R.t, R.BIG) / Rn > R.v) {
    cofr_fix_far_entries(R, 5.0 * R.t, R.BIG);
    return true;
  }
  return false;
}

bool greedy_route(CofrRow &R) {
  Greedy g = greedy_fixings(R, R.beta - R.Wmid + R.Wlow, 0.0, 0.0);
  if (g.V > R.v * g.lambda) {
    cofr_fix_far_entries(R, 10.0 * R.t, R.BIG);
    unmark(R, g.chosen);
    for (int k : g.chosen) fix_top(R, k);
    return true;
  }
  unmark(R, g.chosen);
  return R.beta - R.Wmid >= R.tiny() && near_route(R);
}

}  // namespace

double cofr_violation(const CofrRow &R, double lambda, double tau, double B) {
  double v = lambda;
  for (int k = 0; k < R.n; ++k) {
    if (!visited(R, k)) continue;
    const double zk = R.z(k);
    const bool near = R.a[k] < 0.0 ? (R.d[k] > B || zk <= tau) : (R.y[k] <= tau || R.d[k] >= B);
    if (!near) continue;
    const double w = std::fabs(R.a[k]);
    v -= (R.integral[k] ? std::min(lambda, w) : w) * zk;
  }
  return v;
}

void cofr_fix_far_entries(CofrRow &R, double tau, double B) {
  for (int k = 0; k < R.n; ++k) {
    if (!visited(R, k) || !(R.z(k) > tau) || !bounded(R, k, B)) continue;
    fix_top(R, k);
  }
}

int cofr_pick_fix(const CofrRow &R, double lambda, double theta, double lo, double hi, double B, double *zOut) {
  int best = -1;
  double bestZ = 0.0;
  for (int k = 0; k < R.n; ++k) {
    if (!visited(R, k) || !R.integral[k] || !bounded(R, k, B)) continue;
    const double zk = R.z(k);
    if (!(zk > lo && zk <= hi) || !(lambda - weight(R, k) >= theta)) continue;
    if (best < 0 || zk > bestZ) {
      best = k;
      bestZ = zk;
    }
  }
  if (best >= 0) *zOut = bestZ;
  return best;
}

void cofr_relax(CofrRow &R) {
  const double t = R.t, tiny = R.tiny();
  const double Rr = R.beta - R.Wmid, R2 = Rr + R.Wlow;
  if (R.Snear > 0.25 || R.Wmid <= t) return;
  if (Rr >= tiny) (void)near_route(R);
  else if (R2 > tiny && 1.0 - R.Zlow > std::max(R.v, 0.25)) (void)greedy_route(R);
}
