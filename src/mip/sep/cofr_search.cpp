// The relaxation search of the coefficient-reduction separator: entries far from their
// bound spoil the violation of a reduced cut, so some of them are fixed at the top (their
// terms leave the row and the right-hand side drops by their weight), which relaxes the
// covering row and keeps every cut formed from it valid.  The routes, in order of
// preference: keep only the near entries; keep the near entries and fix a few more
// greedily; keep one or two chosen entries of intermediate distance; and the threshold
// passes, which fix entries lying close to the top of their range.
#include <algorithm>
#include <cmath>
#include <initializer_list>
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

// The integral live entries of bounded range beyond 5t that the candidate scans visit.
bool scan_entry(const CofrRow &R, int k) {
  return visited(R, k) && R.integral[k] && bounded(R, k, R.BIG) && R.z(k) > 5.0 * R.t;
}

// A candidate held by the scans: position, distance and right-hand side.
struct Held {
  int k = -1;
  double z = 0.0, rhs = 0.0;
  // Takes k when none is held, when it is nearer by more than t, or when it is as near
  // and leaves a smaller right-hand side.
  void offer(int q, double zq, double rq, double t) {
    if (k < 0 || zq < z - t || (std::fabs(zq - z) < t && rq < rhs)) {
      k = q;
      z = zq;
      rhs = rq;
    }
  }
};

// The best entry that alone could stay in the row beside the near ones: base + its weight
// above tiny and its distance below zmax.
Held scan_single(const CofrRow &R, double base, double zmax) {
  Held b;
  const double tiny = R.tiny();
  for (int k = 0; k < R.n; ++k) {
    if (!scan_entry(R, k)) continue;
    const double zk = R.z(k), rk = base + weight(R, k);
    if (rk > tiny && zk < zmax) b.offer(k, zk, rk, R.t);
  }
  return b;
}

// Keeps the held entries in the row and fixes every other far entry at the top.
void keep_and_fix_far(CofrRow &R, std::initializer_list<int> keep, double tau) {
  for (int k : keep) R.marked[k] = 1;
  cofr_fix_far_entries(R, tau, R.BIG);
  for (int k : keep) R.marked[k] = 0;
}

bool candidate_route(CofrRow &R, bool enableA) {
  const double t = R.t, v = R.v, tiny = R.tiny();
  const double Rr = R.beta - R.Wmid, R2 = Rr + R.Wlow;
  Held B, A;
  int W = -1;
  double wW = 0.0, zW = 0.0;
  for (int k = 0; k < R.n; ++k) {
    if (!scan_entry(R, k)) continue;
    const double zk = R.z(k), wk = weight(R, k), rk = Rr + wk;
    if (rk > tiny) {
      if (zk < 1.0 - v - 10.0 * t) B.offer(k, zk, rk, t);
      continue;
    }
    if (enableA && zk > 10.0 * t && R2 + wk > tiny && zk < 1.0 - v - 10.0 * t - R.Zlow) A.offer(k, zk, R2 + wk, t);
    if (zk < 0.5 && 2.0 * wk > std::fabs(Rr) &&
        (W < 0 || wk > wW + t || (std::fabs(wk - wW) <= t && zk < zW))) {
      W = k;
      wW = wk;
      zW = zk;
    }
  }
  if (B.k >= 0) {
    const double V = cofr_violation(R, B.rhs, 5.0 * t, R.BIG) - std::min(B.rhs, std::fabs(R.a[B.k])) * B.z;
    if (V > v * B.rhs) {
      keep_and_fix_far(R, {B.k}, 5.0 * t);
      return true;
    }
  }
  if (A.k >= 0) {
    Greedy g = greedy_fixings(R, R2 + weight(R, A.k), std::fabs(R.a[A.k]), A.z);
    if (g.V > v * g.lambda) {
      keep_and_fix_far(R, {A.k}, 10.0 * t);
      unmark(R, g.chosen);
      for (int k : g.chosen) fix_top(R, k);
      return true;
    }
    unmark(R, g.chosen);
  }
  if (W >= 0) {
    R.marked[W] = 1;
    const Held B2 = scan_single(R, Rr + wW, 1.0 - v - zW);
    if (B2.k >= 0) {
      const double V = cofr_violation(R, B2.rhs, 5.0 * t, R.BIG) -
                       std::min(B2.rhs, std::fabs(R.a[B2.k])) * B2.z - std::min(B2.rhs, std::fabs(R.a[W])) * zW;
      if (V > v * B2.rhs) {
        keep_and_fix_far(R, {B2.k}, 5.0 * t);
        R.marked[W] = 0;
        return true;
      }
    }
    R.marked[W] = 0;
  }
  return false;
}

// M and M_frac over the live entries, as the classification computes them.
void recompute_weights(CofrRow &R) {
  R.M = R.Mfrac = 0.0;
  for (int k = 0; k < R.n; ++k) {
    if (R.c[k] == 0.0) continue;
    const double w = R.weight(k);
    if (w < 0.0) continue;
    R.M = std::max(R.M, w);
    if (R.z(k) > R.t) R.Mfrac = std::max(R.Mfrac, w);
  }
}

// Fixes at the top every live entry that 'close' accepts while the right-hand side stays
// above tiny.
template <typename Close>
void fix_close_entries(CofrRow &R, Close close) {
  const double tiny = R.tiny();
  for (int k = 0; k < R.n; ++k)
    if (R.c[k] != 0.0 && close(k) && R.beta - weight(R, k) > tiny) fix_top(R, k);
}

// The refinement of a row with entries above beta: an entry near its top whose fixing
// lowers beta to beta' costs |c| (d - z) of violation and gains what the entries with
// coefficients in (beta', beta] gain from the lower reduction level.
void refine(CofrRow &R) {
  const double beta = R.beta;
  double Bsum = 0.0, Ssum = 0.0;
  int cand[10], nc = 0;
  for (int k = 0; k < R.n; ++k) {
    if (R.c[k] == 0.0) continue;
    const double w = !R.integral[k] ? 0.0 : R.a[k] < 0.0 ? std::fabs(R.c[k]) : R.weight(k);
    const double zk = R.z(k);
    if (w > beta) {
      Bsum += zk * beta;
    } else if (w > 0.0) {
      Ssum += std::fabs(R.c[k]) * zk;
      if (w < beta - 1e-4 && R.a[k] < beta - 1e-4 && zk > R.d[k] - 10.0 * R.t) {
        if (nc == 10) return;
        cand[nc++] = k;
      }
    }
  }
  if (nc == 0 || !(Bsum < beta - 1e-4) || !(Ssum > 1e-5)) return;
  for (int s = 0; s < nc; ++s) {
    int best = -1;
    double bestCost = 0.0;
    for (int q = s; q < nc; ++q) {
      const int k = cand[q];
      if (!(weight(R, k) < R.beta - 1e-4)) continue;
      // The cost reads the entry's distance from its lower bound (y, which is the
      // distance from the upper bound for a column without a finite lower bound).
      const double cost = std::fabs(R.c[k]) * (R.d[k] - R.y[k]);
      if (best < 0 || cost < bestCost) {
        best = q;
        bestCost = cost;
      }
    }
    if (best < 0) return;
    std::swap(cand[s], cand[best]);
    const int p = cand[s];
    const double b1 = R.beta - weight(R, p);
    double gain = 0.0;
    for (int q = 0; q < R.n; ++q) {
      if (q == p || R.c[q] == 0.0) continue;
      const double cq = std::fabs(R.c[q]), zq = R.z(q);
      if (R.kind[q] != 0 && R.c[q] > 0.0) {
        const double w = cq * R.mult[q];
        if (w > b1 && w <= R.beta) gain += zq * (cq - b1 / R.mult[q]);
      } else if (R.integral[q] && cq <= R.beta && cq > b1) {
        gain += (cq - b1) * zq;
      }
    }
    if (gain > bestCost) fix_top(R, p);
  }
}

void threshold_route(CofrRow &R) {
  const double t = R.t;
  if (R.Mfrac < R.beta && 10.0 * t <= 0.45) {
    for (int i = 0;; ++i) {
      const double theta = 10.0 * t + 0.1 * i;
      if (theta > 0.45) break;
      fix_close_entries(R, [&](int k) { return R.z(k) >= (1.0 - theta) * R.d[k]; });
      recompute_weights(R);
      if (R.Mfrac > R.beta + (std::fabs(R.beta) + 1.0) * t) break;
    }
  }
  if (R.beta <= R.tiny()) return;
  if (R.beta + 1e-5 > R.M && R.beta < R.BIG && R.M > t && R.G > 1e-5) {
    fix_close_entries(R, [&](int k) { return R.a[k] < 0.0 ? R.y[k] < 10.0 * t : R.y[k] >= R.d[k] - 10.0 * t; });
    recompute_weights(R);
    return;
  }
  if (R.M > R.beta + 1e-5 && R.beta < R.BIG && R.G > 1e-5) refine(R);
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
  if (R.beta - R.Wmid < R.tiny()) return !R.candidateRoute || candidate_route(R, false);
  return near_route(R);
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
  bool done;
  if (R.Snear > 0.25 || R.Wmid <= t) done = false;
  else if (Rr >= tiny) done = near_route(R);
  else if (R2 <= tiny) done = !R.candidateRoute || candidate_route(R, true);
  else if (1.0 - R.Zlow <= std::max(R.v, 0.25)) done = !R.candidateRoute || candidate_route(R, false);
  else done = greedy_route(R);
  // Without the candidate route its rows go to the cut formation as they stand.
  if (!done && R.thresholdRoute) threshold_route(R);
}
