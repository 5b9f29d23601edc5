// The recession linear program of a convex quadratic program (qp_recession.h).
#include "platform/msk/engine/qp_recession.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "platform/msk/engine/conic.h"
#include "platform/msk/engine/residual.h"

namespace ipm {

namespace {

// Entries of the direction below this share of its largest are dropped before the check:
// the linear program's rounding, not part of a ray.
constexpr double kDropShare = 1e-11;
// A row or Q d entry may miss zero by this share of the size of its terms.
constexpr double kTermShare = 1e-9;
// The gain c'd must be this share of the size of its terms at least.
constexpr double kGainShare = 1e-6;

// Recession cone of a bound pair: free sides stay free, finite ones become 0.
BoundType recession(BoundType t) {
  switch (t) {
    case kLower: return kLower;
    case kUpper: return kUpper;
    case kFree: return kFree;
    default: return kFixed;
  }
}

// Whether d (largest entry one) is a ray of unboundedness of p on p's own data.  Cone
// members must be zero: the linear program keeps them there (the cone's apex).
bool holds(const Problem &p, const std::vector<double> &d) {
  const int n = p.n, m = p.m;
  for (const Cone &k : p.cones)
    for (int j : k.members)
      if (d[j] != 0.0) return false;
  double gain = 0.0, gainSize = 0.0;
  for (int j = 0; j < n; ++j) {
    gain -= p.c[j] * d[j];
    gainSize += std::fabs(p.c[j] * d[j]);
    const BoundType t = p.colType[j];
    if (finite_lower(t) && d[j] < 0.0) return false;
    if (finite_upper(t) && d[j] > 0.0) return false;
  }
  if (!(gain > 0.0) || gain <= kGainShare * gainSize) return false;
  // Q d = 0, entry by entry against the terms that make it up (lower triangle stored).
  std::vector<double> qd(n, 0.0), qs(n, 0.0);
  const bool hasQ = !p.q.colStart.empty();  // a linear objective may leave Q unstored
  for (int j = 0; hasQ && j < n; ++j)
    for (int k = p.q.colStart[j]; k < p.q.colStart[j + 1]; ++k) {
      const int i = p.q.rowIndex[k];
      const double v = p.q.value[k];
      qd[i] += v * d[j];
      qs[i] += std::fabs(v * d[j]);
      if (i != j) {
        qd[j] += v * d[i];
        qs[j] += std::fabs(v * d[i]);
      }
    }
  for (int j = 0; j < n; ++j)
    if (std::fabs(qd[j]) > kTermShare * qs[j] && std::fabs(qd[j]) > kTermShare * gain)
      return false;
  // The objective along x + t d gains t (c'd + x'Q d): Q d must not give back the gain.
  double dqd = 0.0;
  for (int j = 0; j < n; ++j) dqd += d[j] * qd[j];
  if (!(std::fabs(dqd) <= kTermShare * gain)) return false;
  std::vector<double> ad(m, 0.0), as(m, 0.0);
  if (!p.a.colStart.empty())
    for (int j = 0; j < n; ++j)
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
        ad[p.a.rowIndex[k]] += p.a.value[k] * d[j];
        as[p.a.rowIndex[k]] += std::fabs(p.a.value[k] * d[j]);
      }
  for (int i = 0; i < m; ++i) {
    const BoundType t = p.rowType[i];
    const double tol = kTermShare * as[i];
    if (finite_lower(t) && ad[i] < -tol) return false;
    if (finite_upper(t) && ad[i] > tol) return false;
  }
  return true;
}

}  // namespace

int qp_recession_ray(const Problem &p, const Options &opt, double t0, std::vector<double> &d,
                     bool *found) {
  *found = false;
  if (!p.qrows.empty() || (p.q.rowIndex.empty() && p.cones.empty())) return 0;
  const int n = p.n, m = p.m;
  try {
    // Which columns Q touches: only their rows of Q d enter the linear program.
    std::vector<char> inQ(n, 0);
    const bool hasQ = !p.q.colStart.empty();  // a linear objective may leave Q unstored
    for (int j = 0; hasQ && j < n; ++j)
      for (int k = p.q.colStart[j]; k < p.q.colStart[j + 1]; ++k)
        if (p.q.value[k] != 0.0) inQ[j] = inQ[p.q.rowIndex[k]] = 1;
    std::vector<int> qrow(n, -1);
    int mq = 0;
    for (int j = 0; j < n; ++j)
      if (inQ[j]) qrow[j] = m + mq++;
    Problem lp;
    lp.n = n;
    lp.m = m + mq;
    lp.c = p.c;
    lp.colType.resize(n);
    lp.blx.assign(n, 0.0);
    lp.bux.assign(n, 0.0);
    for (int j = 0; j < n; ++j) {
      const BoundType t = recession(p.colType[j]);
      lp.colType[j] = t == kFixed ? kFixed : kRanged;
      lp.blx[j] = t == kLower || t == kFixed ? 0.0 : -1.0;
      lp.bux[j] = t == kUpper || t == kFixed ? 0.0 : 1.0;
    }
    // Cone members stay at the apex: a direction along the columns outside the cones
    // (free columns through equality rows, say) leaves the KKT systems of the
    // iterations singular, so that the iterates collapse without ever forming it.
    for (const Cone &k : p.cones)
      for (int j : k.members) {
        lp.colType[j] = kFixed;
        lp.blx[j] = lp.bux[j] = 0.0;
      }
    lp.rowType.resize(lp.m, kFixed);
    lp.blc.assign(lp.m, 0.0);
    lp.buc.assign(lp.m, 0.0);
    for (int i = 0; i < m; ++i) lp.rowType[i] = recession(p.rowType[i]);
    // Columns of [A; Q]: Q is symmetric, so column j of the full Q is row j of it.
    std::vector<std::vector<std::pair<int, double>>> qcol(n);
    for (int j = 0; hasQ && j < n; ++j)
      for (int k = p.q.colStart[j]; k < p.q.colStart[j + 1]; ++k) {
        const int i = p.q.rowIndex[k];
        const double v = p.q.value[k];
        if (v == 0.0) continue;
        qcol[j].push_back({qrow[i], v});
        if (i != j) qcol[i].push_back({qrow[j], v});
      }
    lp.a.rows = lp.m;
    lp.a.cols = n;
    lp.a.colStart.assign(1, 0);
    for (int j = 0; j < n; ++j) {
      if (!p.a.colStart.empty())
        for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
          lp.a.rowIndex.push_back(p.a.rowIndex[k]);
          lp.a.value.push_back(p.a.value[k]);
        }
      std::sort(qcol[j].begin(), qcol[j].end());
      for (size_t k = 0; k < qcol[j].size(); ++k) {
        // Entries of the same position (from both triangles) are summed.
        if (k + 1 < qcol[j].size() && qcol[j][k + 1].first == qcol[j][k].first) {
          qcol[j][k + 1].second += qcol[j][k].second;
          continue;
        }
        lp.a.rowIndex.push_back(qcol[j][k].first);
        lp.a.value.push_back(qcol[j][k].second);
      }
      lp.a.colStart.push_back(static_cast<int>(lp.a.rowIndex.size()));
    }
    Options o = opt;
    o.log = nullptr;
    o.verbosity = 0;
    o.progress = nullptr;
    o.crossover = true;  // a vertex: its zeros are exact
    if (opt.maxTime >= 0.0) o.maxTime = std::max(0.0, opt.maxTime - (now_seconds() - t0));
    Result r;
    if (int rc = solve(lp, o, r)) return rc;
    if (r.status != kOptimal || r.x.size() != static_cast<size_t>(n)) return 0;
    std::vector<double> ray(r.x);
    double big = 0.0;
    for (double v : ray) big = std::max(big, std::fabs(v));
    if (!(big > 0.0) || !std::isfinite(big)) return 0;
    for (double &v : ray) {
      v /= big;
      if (std::fabs(v) <= kDropShare) v = 0.0;
    }
    if (!holds(p, ray)) return 0;
    d = std::move(ray);
    *found = true;
    return 0;
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

void set_recession_answer(const Problem &p, std::vector<double> &&d, Result &res) {
  res.status = kDualInfeasible;
  res.certificate = true;
  res.primalInfeasibleToo = false;
  res.hasBasis = false;
  res.x = std::move(d);
  res.xc.assign(static_cast<size_t>(p.m), 0.0);
  add_a_times(p, res.x, res.xc);
  res.y.assign(static_cast<size_t>(p.m), 0.0);
  res.slc = res.suc = res.y;
  res.slx.assign(static_cast<size_t>(p.n), 0.0);
  res.sux = res.snx = res.slx;
}

}  // namespace ipm
