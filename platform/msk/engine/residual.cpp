// Products and residuals of a problem at a point.
#include "platform/msk/engine/residual.h"

#include <algorithm>
#include <cmath>

namespace ipm {

void add_q_times(const CscMatrix &q, int n, const std::vector<double> &x, std::vector<double> &y) {
  // An empty colStart stands for a matrix with no entries, so y keeps what it held.
  if (q.colStart.empty()) return;
  for (int j = 0; j < n; ++j)
    for (int k = q.colStart[j]; k < q.colStart[j + 1]; ++k) {
      const int i = q.rowIndex[k];
      y[i] += q.value[k] * x[j];
      // An off-diagonal entry is stored once but acts at (i, j) and (j, i); the diagonal must
      // count once. Stored 2, 1, 3 for [2 1; 1 3] with x = (1, 2) gives y = (4, 7).
      if (i != j) y[j] += q.value[k] * x[i];
    }
}

void add_a_times(const Problem &p, const std::vector<double> &x, std::vector<double> &y) {
  if (p.a.colStart.empty()) return;
  for (int j = 0; j < p.n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      y[p.a.rowIndex[k]] += p.a.value[k] * x[j];
}

std::vector<double> stationarity_residual(const Problem &p, const Result &res) {
  const int n = p.n;
  std::vector<double> qx(n, 0.0);
  add_q_times(p.q, n, res.x, qx);
  std::vector<double> r(n);
  for (int j = 0; j < n; ++j) r[j] = p.c[j] + qx[j] - res.slx[j] + res.sux[j] - res.snx[j];
  if (!p.a.colStart.empty())
    for (int j = 0; j < n; ++j)
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
        r[j] -= p.a.value[k] * res.y[p.a.rowIndex[k]];
  for (const QuadRow &qr : p.qrows) {
    std::vector<double> g(n, 0.0);
    add_q_times(qr.q, n, res.x, g);
    // Only the quadratic part Q_i x of the row's gradient; its linear entries went out with A'y
    // above.
    for (int j = 0; j < n; ++j) r[j] -= res.y[qr.row] * g[j];
  }
  return r;
}

bool lp_dual_residual_fits(const Problem &p, const Options &opt, const Result &res) {
  double cmax = 0.0;
  for (double v : p.c) cmax = std::max(cmax, std::fabs(v));
  // The 1 keeps the limit positive when all costs are zero. A NaN dualInf compares false and so
  // does not fit.
  return res.dualInf <= opt.tolDfeas * opt.tolNearRel * (1.0 + cmax);
}

}  // namespace ipm
