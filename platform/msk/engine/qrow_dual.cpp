// Least-squares refit of the multipliers of active quadratic rows held as cones.
#include "platform/msk/engine/qrow_dual.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/msk/engine/dense_chol.h"
#include "platform/msk/engine/face_pullback.h"
#include "platform/msk/engine/residual.h"

namespace ipm {

namespace {

// Rows refitted together at most: the normal matrix is dense.
constexpr int kMaxRefitRows = 64;

double max_abs(const std::vector<double> &v) {
  double r = 0.0;
  for (double e : v) r = std::max(r, std::fabs(e));
  return r;
}

}  // namespace

bool refit_qrow_duals(const Problem &p, const ConicForm &cf, Result &res) {
  const int n = p.n;
  if (p.qrows.empty() || res.x.size() != (size_t)n || res.y.size() != (size_t)p.m) return false;
  // The rows to refit: cone rows at their bound with a multiplier of the bound's sign.
  std::vector<size_t> cand;
  for (size_t k = 0; k < p.qrows.size() && k < cf.qrowBlock.size(); ++k) {
    const int i = p.qrows[k].row;
    if (cf.qrowBlock[k] >= 0 && p.rowType[i] == kUpper && res.y[i] < 0.0) cand.push_back(k);
  }
  if (cand.empty() || cand.size() > (size_t)kMaxRefitRows) return false;
  std::vector<int> rows;
  std::vector<std::vector<double>> grad;
  for (size_t k : cand) {
    const QuadRow &qr = p.qrows[k];
    const int i = qr.row;
    std::vector<double> g(n, 0.0);
    add_q_times(qr.q, n, res.x, g);
    double xqx = 0.0, lin = 0.0;
    for (int j = 0; j < n; ++j) xqx += res.x[j] * g[j];
    if (!p.a.colStart.empty())
      for (int j = 0; j < n; ++j)
        for (int t = p.a.colStart[j]; t < p.a.colStart[j + 1]; ++t)
          if (p.a.rowIndex[t] == i) {
            g[j] += p.a.value[t];
            lin += std::fabs(p.a.value[t] * res.x[j]);
          }
    const double size = 1.0 + std::fabs(p.buc[i]) + lin + 0.5 * std::fabs(xqx);
    if (p.buc[i] - res.xc[i] > 1e-6 * size) continue;  // not at its bound
    rows.push_back(i);
    grad.push_back(std::move(g));
  }
  const int k = (int)rows.size();
  if (k == 0) return false;
  // The stationarity residual at the returned point and duals.
  std::vector<double> r = stationarity_residual(p, res);
  const double before = max_abs(r);
  // The step dy of least residual |r - G dy|: G'G dy = G'r.
  std::vector<double> a((size_t)k * k, 0.0), dy(k, 0.0);
  for (int s = 0; s < k; ++s) {
    for (int j = 0; j < n; ++j) dy[s] += grad[s][j] * r[j];
    for (int t = 0; t <= s; ++t) {
      double v = 0.0;
      for (int j = 0; j < n; ++j) v += grad[s][j] * grad[t][j];
      a[(size_t)s * k + t] = a[(size_t)t * k + s] = v;
    }
  }
  // A pivot that is not clearly positive leaves the duals as they are.
  double top = 0.0;
  for (int s = 0; s < k; ++s) top = std::max(top, a[(size_t)s * k + s]);
  if (!(top > 0.0) || !dense_cholesky(a, k, 1e-13 * top)) return false;
  dense_cholesky_solve(a, k, dy);
  for (int s = 0; s < k; ++s)
    if (!std::isfinite(dy[s]) || !(res.y[rows[s]] + dy[s] < 0.0)) return false;
  for (int s = 0; s < k; ++s)
    for (int j = 0; j < n; ++j) r[j] -= dy[s] * grad[s][j];
  if (!(max_abs(r) < before)) return false;
  for (int s = 0; s < k; ++s) {
    res.y[rows[s]] += dy[s];
    res.suc[rows[s]] -= dy[s];
  }
  measure_residuals(p, res);
  return true;
}

}  // namespace ipm
