// Flow cover selection: a ratio greedy gives a first cover of inflows (C+) and outflows
// (C-) whose capacities exceed the right-hand side, which is trimmed and improved by
// four exchange steps.  The excess lambda = cap(C+) - cap(C-) - b goes on to the lifting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/vbound.h"
#include "mip/sep/flow/flow_internal.h"

namespace flowsep {

namespace {

bool inflow(const FlowSet &fs, int k) { return fs.sign[k] > 0; }
bool outflow(const FlowSet &fs, int k) { return fs.sign[k] < 0; }

// The key is kept in float, so the sort orders values only to float precision. The exchanges that
// follow it compare the double values again before they change the cover.
struct Keyed {
  int k;
  float key;
};
void sort_keyed(std::vector<Keyed> &l) {
  std::sort(l.begin(), l.end(), [](const Keyed &p, const Keyed &q) { return p.key < q.key; });
}

// 6. An inflow of capacity near lambda outside the cover with a larger flow value
// replaces one inside.
void equal_capacity_exchange(FlowSet &fs, double tol2, double eps) {
  // Taken once on entry: the capacity window stays fixed although fs.lambda moves with each swap.
  // Both flows of a swap lie within tol2 of lam, so one swap shifts lambda by at most 2 * tol2.
  const double lam = fs.lambda;
  std::vector<int> A;
  std::vector<Keyed> B;
  for (int k = 0; k < fs.K; ++k) {
    if (!inflow(fs, k) || fs.cap[k] < lam - tol2 || fs.cap[k] > lam + tol2) continue;
    if (fs.cov[k] == 1 && fs.cap[k] > 10.0 * tol2) A.push_back(k);
    if (fs.cov[k] == 0 && fs.flow[k] > eps && fs.cap[k] >= 10.0 * tol2)
      B.push_back({k, static_cast<float>(fs.flow[k])});
  }
  if (A.empty() || B.empty()) return;
  auto argmax_from = [&](size_t t) {
    size_t best = t;
    for (size_t q = t + 1; q < A.size(); ++q)
      if (fs.flow[A[q]] > fs.flow[A[best]]) best = q;
    return best;
  };
  if (B.size() == 1) {
    const size_t p = argmax_from(0);
    const int a = A[p], c = B[0].k;
    if (fs.flow[c] > fs.flow[a]) {
      fs.cov[a] = 0;
      fs.cov[c] = 1;
      fs.lambda += fs.cap[c] - fs.cap[a];
    }
    return;
  }
  sort_keyed(B);
  const size_t lim = std::min(A.size(), B.size());
  for (size_t t = 0; t < lim; ++t) {
    const size_t p = argmax_from(t);
    const int a = A[p], c = B[B.size() - 1 - t].k;
    // B is walked from its largest flow down and A offers its largest remaining flow, so once a
    // pair brings no gain, later pairs bring none either.
    if (fs.flow[c] <= fs.flow[a]) break;
    fs.cov[a] = 0;
    fs.cov[c] = 1;
    fs.lambda += fs.cap[c] - fs.cap[a];
    // The prefix A[0..t] holds the flows just swapped in. Moving the unused A[t] into slot p keeps
    // it available to argmax_from(t + 1), and no swapped-in flow is thrown out again.
    A[p] = A[t];
    A[t] = c;
  }
}

// 7. A smaller inflow whose flow value pays for the loss of the cover's largest flow.
void scored_exchange(FlowSet &fs, double tol2) {
  const double lam = fs.lambda;
  int a = -1;
  bool anyB = false;
  double s1 = 0.0, s2 = 0.0;
  for (int k = 0; k < fs.K; ++k) {
    if (inflow(fs, k)) {
      // The flow to leave: the largest flow value among cover inflows of capacity at most lam +
      // tol2. With a newcomer of capacity above tol2, the new lambda lam - cap[a] + cap[c] stays
      // positive.
      if (fs.cov[k] == 1 && fs.cap[k] <= lam + tol2 && (a < 0 || fs.flow[k] > fs.flow[a])) a = k;
      if (fs.cov[k] == 0 && fs.cap[k] > tol2 && fs.cap[k] < lam - tol2) anyB = true;
      if (fs.cov[k] == 1 && fs.cap[k] >= lam - tol2) s1 += 1.0 - fs.bval[k];
    } else if (fs.cov[k] == 0 && fs.flow[k] >= fs.bval[k] * (lam - tol2)) {
      s2 += fs.bval[k];
    }
  }
  if (a < 0 || !anyB) return;
  int best = -1;
  double bestScore = 0.0;
  for (int c = 0; c < fs.K; ++c) {
    if (!inflow(fs, c) || fs.cov[c] != 0 || !(fs.cap[c] > tol2 && fs.cap[c] < lam - tol2)) continue;
    if (!(fs.cap[c] < lam - 10.0 * tol2)) continue;
    // Flow lost or won by the swap, plus the drop of lambda to about cap[c], weighted by s1 + s2.
    // With lam = 5, flow[a] = 3, cap[c] = 2, flow[c] = 1 and s1 + s2 = 1 the score is -2 + 3 = 1,
    // so the swap pays.
    const double score = (fs.flow[c] - fs.flow[a]) + (lam - fs.cap[c]) * (s1 + s2);
    if (score > 0.0 && score > bestScore) best = c, bestScore = score;
  }
  if (best >= 0 && bestScore > 1e-4) {
    fs.cov[a] = 0;
    fs.cov[best] = 1;
    fs.lambda = lam - fs.cap[a] + fs.cap[best];
  }
}

}  // namespace

// 8. An outflow joins C- together with inflows that run near their capacity.
int flow_cover_outflow_exchange(FlowSet &fs, double eps, double tol2) {
  // The cover is written only after the last gain test, so a return of 0 leaves fs as it was.
  const double lam = fs.lambda;
  int o = -1;
  double wo = 0.0, sigma = 0.0, s = 0.0;
  std::vector<Keyed> P;
  for (int k = 0; k < fs.K; ++k) {
    if (outflow(fs, k)) {
      if (fs.cov[k] != 0) continue;
      // w is what the outflow costs when it joins C-; the cheapest one is kept as o.
      const double w = fs.cap[k] - std::fmin(fs.bval[k] * lam, fs.flow[k]);
      if (o < 0 || w < wo) o = k, wo = w;
    } else if (fs.cov[k] == 0 && 1.01 * fs.flow[k] > fs.cap[k]) {
      P.push_back({k, static_cast<float>(fs.cap[k])});
      sigma += fs.cap[k];
    } else if (fs.cov[k] == 1 && fs.cap[k] >= lam) {
      s += 1.0 - fs.bval[k];
    }
  }
  if (P.empty() || o < 0) return 0;
  double lam2 = lam + sigma - fs.cap[o];
  // The exchange must lower lambda yet keep it above tol2. The drop earns something only through
  // s, the sum of 1 - bval over cover inflows of capacity at least lam.
  if (!(tol2 < lam2 && lam2 < lam && s > 1e-4)) return 0;
  // With lam = 6, one inflow of capacity 4, cap[o] = 7, wo = 5 and s = 1: lam2 = 6 + 4 - 7 = 3 and
  // gain = 4 - 5 + 3 * 1 = 2.
  double gain = sigma - wo + (lam - lam2) * s;
  if (P.size() > 1) {
    sort_keyed(P);
    size_t p = 0;
    while (p < P.size()) {
      const int i = P[p].k;
      const double l3 = lam2 - fs.cap[i];
      if (l3 <= tol2) break;
      const double g3 = (sigma - fs.cap[i]) - wo + (lam - l3) * s;
      if (g3 > gain) {
        // Leaving this inflow out raises the gain, so the last entry takes its slot. p stays put
        // because that entry has not been tested here yet.
        P[p] = P.back();
        P.pop_back();
        lam2 = l3;
        gain = g3;
        sigma -= fs.cap[i];
      } else {
        ++p;
      }
    }
  }
  for (const Keyed &e : P)
    if (fs.cap[e.k] > lam2) gain += (fs.cap[e.k] - lam2) * (1.0 - fs.bval[e.k]);
  if (!(gain > eps)) return 0;
  for (const Keyed &e : P) fs.cov[e.k] = 1;
  fs.cov[o] = 1;
  // sigma shrank with every inflow dropped from P, so this equals lam2.
  fs.lambda = lam - fs.cap[o] + sigma;
  return 1;
}

// 9. A cover inflow alone on its binary gives way to an inflow on a binary that
// already switches cover flows.
int flow_cover_binary_exchange(const View &v, FlowSet &fs, double tol2) {
  FlowScratch &sc = scratch(v.ctx);
  // Shared scratch indexed by column, counted on to be zero on entry. For each binary, use counts
  // its cover inflows and sum adds up their capacities.
  std::vector<int> &use = sc.binUse;
  std::vector<double> &sum = sc.binSum;
  const int n = v.n;
  const CutWorkspace *w = v.w;
  std::vector<std::pair<int, int>> listed;  // (binary, its first cover flow)
  auto own_binary = [&](int k) {
    // vubLiteral is one-based with 0 for none, hence the - 1, and it has entries for columns only.
    // Callers must therefore sort out slack terms (column[k] >= n) first.
    int y = fs.bin[k] >= 0 ? fs.bin[k] : w->vubLiteral[fs.column[k]] - 1;
    return (y >= 0 && y < n && v.binary(y)) ? y : -1;
  };
  for (int k = 0; k < fs.K; ++k) {
    if (fs.cov[k] != 1 || fs.sign[k] != 1 || fs.column[k] >= n) continue;
    const int y = own_binary(k);
    if (y < 0) continue;
    if (use[static_cast<size_t>(y)] == 0) listed.emplace_back(y, k);
    use[static_cast<size_t>(y)] += 1;
    sum[static_cast<size_t>(y)] += fs.cap[k];
  }
  int changed = 0;
  // Each accepted exchange clears use of one listed binary and nothing in the loop raises a count,
  // so there are at most as many exchanges as listed binaries.
  for (;;) {
    int o = -1, yo = -1;
    for (const auto &e : listed)
      if (use[static_cast<size_t>(e.first)] == 1 && fs.cov[e.second] == 1 &&
          (yo < 0 || sum[static_cast<size_t>(e.first)] < sum[static_cast<size_t>(yo)]))
        yo = e.first, o = e.second;
    if (o < 0) break;
    const double lam = fs.lambda;
    const double valueO = fs.flow[o] + (1.0 - fs.bval[o]) * std::fmax(fs.cap[o] - lam, 0.0);
    int take = -1;
    for (int k = 0; k < fs.K && take < 0; ++k) {
      if (fs.cov[k] != 0 || fs.sign[k] != 1 || fs.column[k] >= n) continue;
      const int col = fs.column[k];
      // A column without a usable partner stands as its own switch, and must then itself be binary
      // to pass the test below.
      int yk = col;
      if (w->vubLiteral[col] != 0 && !(w->colMark[col] & CUT_VB_COEF_UPPER))
        yk = fs.bin[k] >= 0 ? fs.bin[k] : w->vubLiteral[col] - 1;
      if (yk < 0 || yk >= n || use[static_cast<size_t>(yk)] <= 0) continue;
      const double sy = sum[static_cast<size_t>(yk)];
      // The newcomer must lift its binary's total to at least lambda, leave the new lambda above
      // tol2, and be no larger than the flow it replaces, so lambda never grows.
      if (!(fs.cap[k] + sy >= lam && fs.cap[k] + lam - fs.cap[o] > tol2 && fs.cap[k] <= fs.cap[o])) continue;
      if (!v.binary(yk)) continue;
      // The growth of the part of the binary's total above lambda. With lam = 5, sy = 3 and cap[k]
      // = 4 the total goes from 3 to 7, so ck = 4 - 5 + 3 = 2.
      const double ck = sy >= lam ? fs.cap[k] : fs.cap[k] - lam + sy;
      const double valueK = fs.flow[k] + (1.0 - fs.bval[k]) * ck;
      if (valueK > valueO) take = k;
    }
    if (take < 0) break;
    fs.cov[take] = 1;
    fs.cov[o] = 0;
    use[static_cast<size_t>(yo)] = 0;
    fs.lambda = lam - fs.cap[o] + fs.cap[take];
    changed = 1;
  }
  // Only listed binaries were touched, so clearing these puts the scratch back at rest without a
  // pass over all columns.
  for (const auto &e : listed) {
    use[static_cast<size_t>(e.first)] = 0;
    sum[static_cast<size_t>(e.first)] = 0.0;
  }
  return changed;
}

// Adds candidates of status 1 to the cover until *Q reaches T. On false the candidates ran out,
// and cov and *Q keep what was added so far.
bool greedy_cover_fill(FlowSet &fs, double T, double *Q) {
  if (!(*Q < T)) return true;
  // The candidates in a heap whose top is the least (ratio, index): the flows join in
  // the order of repeated scans for the least ratio, without the scans.
  std::vector<int> heap;
  for (int k = 0; k < fs.K; ++k)
    if (fs.status[k] == 1 && fs.cov[k] == 0 && fs.ratio[k] < 1e8) heap.push_back(k);
  const std::vector<double> &ratio = fs.ratio;
  // The standard heap keeps its largest element on top, so the order is reversed; equal ratios go
  // to the smaller index, which keeps the result deterministic.
  auto later = [&ratio](int p, int q) { return ratio[p] > ratio[q] || (ratio[p] == ratio[q] && p > q); };
  std::make_heap(heap.begin(), heap.end(), later);
  while (*Q < T) {
    if (heap.empty()) return false;
    std::pop_heap(heap.begin(), heap.end(), later);
    const int best = heap.back();
    heap.pop_back();
    fs.cov[best] = 1;
    *Q += fs.cap[best];
  }
  return true;
}

// False when an inflow carrying flow has capacity 1e30 or more, when the capacities cannot reach
// T, or when the final excess is not above eps. cov and lambda may then be half built and must not
// be used.
bool choose_cover(const View &v, FlowSet &fs) {
  const double eps = v.cutTol;
  const double big = (1.0 - eps) * 1e8;
  const int K = fs.K;
  double bp = fs.b, S = 0.0;
  // 1. Classification.
  for (int k = 0; k < K; ++k) {
    fs.status[k] = 0;
    fs.cov[k] = 0;
    fs.ex[k] = 0;
    fs.ratio[k] = 1e8;
  }
  for (int k = 0; k < K; ++k) {
    if (outflow(fs, k)) {
      if (fs.cap[k] < big) {
        // Outflows enter the knapsack complemented: their capacity moves to the right-hand side,
        // and cov = 1 means left out of C- until step 5 flips it. Outflows already at capacity get
        // no candidate status and so end up in C-.
        bp += fs.cap[k];
        if (fs.flow[k] < fs.cap[k]) {
          fs.status[k] = 1;
          fs.ratio[k] = fs.bval[k] / fs.cap[k];
          S += fs.cap[k];
        }
      } else {
        // Too large to add to bp; the flip in step 5 turns this into 0, so it stays out of C-.
        fs.cov[k] = 1;
      }
    } else if (fs.flow[k] > eps) {
      if (fs.cap[k] >= 1e30) return false;
      if (!(fs.cap[k] > 0.0)) continue;
      fs.ratio[k] = (1.0 - fs.bval[k]) / fs.cap[k];
      // Flow clearly below cap * bval: held in reserve, and promoted in step 2, smallest gap
      // first, only when the other capacities fall short of T.
      if (fs.flow[k] <= fs.cap[k] * fs.bval[k] - eps) {
        fs.status[k] = 2;
      } else {
        fs.status[k] = 1;
        S += fs.cap[k];
      }
    }
  }
  const double tol2 = (std::fabs(bp) + 1.0) * eps;
  const double T = bp + eps;
  // 2. Reserve.
  while (S < T) {
    int best = -1;
    double bv = big;
    for (int k = 0; k < K; ++k) {
      if (fs.status[k] != 2 || !(fs.cap[k] < 1e30)) continue;
      const double val = fs.cap[k] * fs.bval[k] - fs.flow[k];
      if (val < bv) bv = val, best = k;
    }
    if (best < 0) return false;
    fs.status[best] = 1;
    S += fs.cap[best];
  }
  // 3. Greedy cover.
  double Q = 0.0;
  for (int k = 0; k < K; ++k)
    if (fs.status[k] == 1 && fs.ratio[k] < eps) {
      fs.cov[k] = 1;
      Q += fs.cap[k];
    }
  if (!greedy_cover_fill(fs, T, &Q)) return false;
  // 4. Trim.
  {
    std::vector<Keyed> l;
    for (int k = 0; k < K; ++k)
      if (fs.cov[k] == 1 && fs.ratio[k] < eps && Q - fs.cap[k] > bp + tol2)
        l.push_back({k, static_cast<float>(fs.cap[k])});
    sort_keyed(l);
    // Q falls with each removal, so the test is repeated. With bp = 6 and capacities 1, 2 and 4 (Q
    // = 10), 1 and 2 go and 4 stays, since 7 - 4 would fall below bp.
    for (const Keyed &e : l)
      if (fs.cov[e.k] == 1 && fs.ratio[e.k] < eps && Q - fs.cap[e.k] > bp + tol2) {
        fs.cov[e.k] = 0;
        Q -= fs.cap[e.k];
      }
  }
  // 5. Orientation.
  for (int k = 0; k < K; ++k)
    if (outflow(fs, k)) fs.cov[k] = 1 - fs.cov[k];
  // Q counts the outflows left out of C- and bp counts all finite ones, so the difference is
  // cap(C+) - cap(C-) - b. With b = 4, inflows 5 and 3 and an outflow of 2 in C-: 8 - 6 = 2.
  fs.lambda = Q - bp;
  // 6.-9. Exchanges.
  equal_capacity_exchange(fs, tol2, eps);
  scored_exchange(fs, tol2);
  (void)flow_cover_outflow_exchange(fs, eps, tol2);
  (void)flow_cover_binary_exchange(v, fs, tol2);
  // The excess of the cover as it stands.
  double lam = -fs.b;
  // Summed afresh from cov, so rounding from the incremental updates in the exchanges does not
  // reach the lifting.
  for (int k = 0; k < K; ++k) {
    if (fs.cov[k] != 1) continue;
    if (inflow(fs, k)) lam += fs.cap[k];
    else lam -= fs.cap[k];
  }
  fs.lambda = lam;
  return lam > eps;
}

}  // namespace flowsep
