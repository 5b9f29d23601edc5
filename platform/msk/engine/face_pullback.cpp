// A convex quadratic problem whose optimal face has no end (a direction d with P d = 0,
// c'd = 0 that the constraints allow, such as a free column and a column bounded on one
// side moving together inside a square of their difference) has no central path: the
// barrier term keeps falling along d, and the iterates run out along it, to 1e10 within
// a few iterations.  The point is optimal in exact arithmetic, but its objective and row
// activities are sums of terms of 1e20 that cancel, so any value read off it (by the
// caller, or by a postsolve that evaluates the full model there) is lost to rounding.
// The point is moved back along d to where it is of the data's size; its objective and
// duals do not change along d, and the new point is checked like the old.
#include "platform/msk/engine/face_pullback.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ipm {

namespace {

// A point farther out than this many times the data's bounds is taken to lie on the
// run along a face without end; an optimum that far out for any other reason has no
// such direction and is left alone by the checks below.
constexpr double kFarOut = 1e3;

// Primal and dual objectives of an optimum agree to this share of their size.
constexpr double kAgreement = 1e-4;

typedef std::vector<std::pair<int, double>> SparseRow;

// Rows of A (the user's rows) as sparse rows.
std::vector<SparseRow> rows_of_a(const Problem &p) {
  std::vector<SparseRow> r(static_cast<size_t>(p.m));
  if (p.a.colStart.empty()) return r;
  for (int j = 0; j < p.n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      r[p.a.rowIndex[k]].push_back({j, p.a.value[k]});
  return r;
}

// Rows of the full symmetric Q from its lower triangle.
std::vector<SparseRow> rows_of_q(const Problem &p) {
  std::vector<SparseRow> r(static_cast<size_t>(p.n));
  for (int j = 0; j < p.n; ++j)
    for (int k = p.q.colStart[j]; k < p.q.colStart[j + 1]; ++k) {
      const int i = p.q.rowIndex[k];
      r[i].push_back({j, p.q.value[k]});
      if (i != j) r[j].push_back({i, p.q.value[k]});
    }
  return r;
}

double dot(const SparseRow &r, const std::vector<double> &x) {
  double s = 0.0;
  for (const auto &e : r) s += e.second * x[e.first];
  return s;
}

// Moves d by the least change (on the columns it keeps) that makes M d = 0 for the
// rows of M, each scaled to unit length: conjugate gradients on M M' y = M d.
void project_out(std::vector<SparseRow> M, const std::vector<char> &keep, std::vector<double> &d) {
  for (auto &row : M) {
    SparseRow kept;
    double nn = 0.0;
    for (const auto &e : row)
      if (keep[e.first] && e.second != 0.0) {
        kept.push_back(e);
        nn += e.second * e.second;
      }
    nn = std::sqrt(nn);
    for (auto &e : kept) e.second /= nn;
    row = std::move(kept);
  }
  M.erase(std::remove_if(M.begin(), M.end(), [](const SparseRow &r) { return r.empty(); }),
          M.end());
  const int m = static_cast<int>(M.size()), n = static_cast<int>(d.size());
  if (m == 0) return;
  auto times_mt = [&](const std::vector<double> &y, std::vector<double> &x) {
    std::fill(x.begin(), x.end(), 0.0);
    for (int i = 0; i < m; ++i)
      for (const auto &e : M[i]) x[e.first] += e.second * y[i];
  };
  std::vector<double> r(m), y(m, 0.0), p, mp(m), w(n);
  for (int i = 0; i < m; ++i) r[i] = dot(M[i], d);
  p = r;
  double rr = 0.0;
  for (double v : r) rr += v * v;
  for (int it = 0; it < 2 * m + 10 && rr > 1e-32; ++it) {
    times_mt(p, w);
    double pmp = 0.0;
    for (double v : w) pmp += v * v;
    if (!(pmp > 0.0)) break;
    const double a = rr / pmp;
    double rr2 = 0.0;
    for (int i = 0; i < m; ++i) {
      mp[i] = dot(M[i], w);
      y[i] += a * p[i];
      r[i] -= a * mp[i];
      rr2 += r[i] * r[i];
    }
    for (int i = 0; i < m; ++i) p[i] = r[i] + rr2 / rr * p[i];
    rr = rr2;
  }
  times_mt(y, w);
  for (int j = 0; j < n; ++j)
    if (keep[j]) d[j] -= w[j];
}

// Row activities, objectives and residuals of the point res.x with the duals in res.
void evaluate(const Problem &p, const std::vector<SparseRow> &arows,
              const std::vector<SparseRow> &qrows, Result &res) {
  const int n = p.n, m = p.m;
  res.xc.assign(static_cast<size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) res.xc[i] = dot(arows[i], res.x);
  double lin = p.cfix, xqx = 0.0;
  for (int j = 0; j < n; ++j) {
    lin += p.c[j] * res.x[j];
    xqx += res.x[j] * dot(qrows[j], res.x);
  }
  res.primalObj = lin + 0.5 * xqx;
  // The dual objective from the bound multipliers themselves.
  double dob = p.cfix - 0.5 * xqx;
  for (int i = 0; i < m; ++i) {
    if (finite_lower(p.rowType[i])) dob += p.blc[i] * res.slc[i];
    if (finite_upper(p.rowType[i])) dob -= (p.rowType[i] == kFixed ? p.blc[i] : p.buc[i]) * res.suc[i];
  }
  for (int j = 0; j < n; ++j) {
    if (finite_lower(p.colType[j])) dob += p.blx[j] * res.slx[j];
    if (finite_upper(p.colType[j])) dob -= (p.colType[j] == kFixed ? p.blx[j] : p.bux[j]) * res.sux[j];
  }
  res.dualObj = dob;
  measure_residuals(p, res);
}

}  // namespace

bool quadratic_objective_only(const Problem &p) {
  return !p.q.rowIndex.empty() && p.qrows.empty() && p.cones.empty();
}

bool objectives_agree(const Result &res) {
  const double gap = std::fabs(res.primalObj - res.dualObj);
  const double size = 1.0 + std::max(std::fabs(res.primalObj), std::fabs(res.dualObj));
  return std::isfinite(gap) && gap <= kAgreement * size;
}

bool pull_back_along_face(const Problem &p, const Options &opt, Result &res) {
  const int n = p.n, m = p.m;
  if (!quadratic_objective_only(p)) return false;
  if (res.certificate || (res.status != kOptimal && res.status != kNearOptimal)) return false;
  if (static_cast<int>(res.x.size()) != n || static_cast<int>(res.slx.size()) != n ||
      static_cast<int>(res.slc.size()) != m)
    return false;
  double scale = 1.0, cmax = 0.0;
  for (int i = 0; i < m; ++i) {
    if (finite_lower(p.rowType[i])) scale = std::max(scale, 1.0 + std::fabs(p.blc[i]));
    if (finite_upper(p.rowType[i]) && p.rowType[i] != kFixed)
      scale = std::max(scale, 1.0 + std::fabs(p.buc[i]));
  }
  for (int j = 0; j < n; ++j) {
    if (finite_lower(p.colType[j])) scale = std::max(scale, 1.0 + std::fabs(p.blx[j]));
    if (finite_upper(p.colType[j]) && p.colType[j] != kFixed)
      scale = std::max(scale, 1.0 + std::fabs(p.bux[j]));
    cmax = std::max(cmax, std::fabs(p.c[j]));
  }
  double big = 0.0;
  for (double v : res.x) big = std::max(big, std::fabs(v));
  if (!std::isfinite(big) || !(big > kFarOut * scale)) return false;

  const std::vector<SparseRow> arows = rows_of_a(p), qrows = rows_of_q(p);
  // Rows whose activity must not move: equalities and rows at a bound.
  std::vector<SparseRow> held(qrows);
  held.push_back({});
  for (int j = 0; j < n; ++j)
    if (p.c[j] != 0.0) held.back().push_back({j, p.c[j]});
  for (int i = 0; i < m; ++i) {
    const BoundType t = p.rowType[i];
    const double v = res.xc.size() == static_cast<size_t>(m) ? res.xc[i] : 0.0;
    const bool atLower = finite_lower(t) && std::fabs(v - p.blc[i]) <= 1e-7 * (1.0 + std::fabs(p.blc[i]));
    const bool atUpper = finite_upper(t) && std::fabs(v - p.buc[i]) <= 1e-7 * (1.0 + std::fabs(p.buc[i]));
    if (t == kFixed || atLower || atUpper) held.push_back(arows[i]);
  }

  for (double share : {1e-8, 1e-6, 1e-4}) {
    // The direction: the entries of the point that are of the size of its largest.
    std::vector<char> keep(static_cast<size_t>(n), 0);
    std::vector<double> d(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
      if (std::fabs(res.x[j]) > share * big) {
        keep[j] = 1;
        d[j] = res.x[j] / big;
      }
    project_out(held, keep, d);
    double dmax = 0.0, dd = 0.0, xd = 0.0;
    for (int j = 0; j < n; ++j) {
      dmax = std::max(dmax, std::fabs(d[j]));
      dd += d[j] * d[j];
      xd += res.x[j] * d[j];
    }
    if (!std::isfinite(dmax) || dmax < 0.5 || !(xd > 0.0)) continue;
    // Back along d: to the point nearest the origin on the line, unless a bound comes
    // first.
    double step = xd / dd;
    for (int j = 0; j < n; ++j) {
      if (d[j] > 0.0 && finite_lower(p.colType[j]))
        step = std::min(step, std::max(0.0, (res.x[j] - p.blx[j]) / d[j]));
      if (d[j] < 0.0 && finite_upper(p.colType[j]))
        step = std::min(step, std::max(0.0, (res.x[j] - p.bux[j]) / d[j]));
    }
    for (int i = 0; i < m; ++i) {
      double ad = 0.0, size = 0.0;
      for (const auto &e : arows[i]) {
        ad += e.second * d[e.first];
        size += std::fabs(e.second * d[e.first]);
      }
      if (std::fabs(ad) <= 1e-12 * size) continue;  // the row keeps its activity
      const double v = res.xc[i];
      if (ad > 0.0 && finite_lower(p.rowType[i])) step = std::min(step, std::max(0.0, (v - p.blc[i]) / ad));
      if (ad < 0.0 && finite_upper(p.rowType[i])) step = std::min(step, std::max(0.0, (v - p.buc[i]) / ad));
    }
    Result r = res;
    double newBig = 0.0;
    for (int j = 0; j < n; ++j) {
      if (keep[j]) r.x[j] = res.x[j] - step * d[j];
      newBig = std::max(newBig, std::fabs(r.x[j]));
    }
    if (!(newBig < 0.01 * big)) continue;  // the bounds leave the point far out
    evaluate(p, arows, qrows, r);
    const double size = 1.0 + std::fabs(r.primalObj);
    // The old point's residuals, read where its terms cancel, are allowances only up to
    // the agreement share.
    const double pinfTol =
        std::max(std::min(res.primalInf, kAgreement * scale), opt.tolPfeas * scale);
    const double dinfTol =
        std::max(std::min(res.dualInf, kAgreement * (1.0 + cmax)), opt.tolDfeas * (1.0 + cmax));
    // The new point stands on its own: feasible, its duals stationary, its objective
    // within the gap of theirs.  The gap may be as wide as the old point's when that was
    // a near optimum, never wider than the answers the engine calls optimal.
    const double gapTol =
        std::max(std::max(1e-6, 100.0 * opt.tolRelGap) * size,
                 std::min(std::fabs(res.primalObj - res.dualObj), kAgreement * size));
    if (r.primalInf <= pinfTol && r.dualInf <= dinfTol &&
        std::fabs(r.primalObj - r.dualObj) <= gapTol) {
      res = std::move(r);
      return true;
    }
  }
  return false;
}

}  // namespace ipm
