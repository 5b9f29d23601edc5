// Quadratic terms of the reduced model: kept terms renumbered, the shares of fixed
// columns moved into the linear data.
#include <algorithm>
#include <cmath>
#include <new>

#include "presolve/presolve_ctx.h"

int pre_split_quad_terms(KXmodel model, const LpPresolveCtx *ctx, const std::vector<int> &rowMap,
                         const std::vector<int> &newIndex, std::vector<double> *rhs,
                         std::vector<double> *cost, double *objConstant, QuadSplit *out) {
  const BbLpData *w = ctx->work;
  int nq = 0;
  if (KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  *out = QuadSplit();
  if (nq <= 0) return 0;
  try {
    std::vector<int> kr(nq), c1(nq), c2(nq);
    std::vector<double> q(nq);
    if (KXgetQCData(model, kr.data(), c1.data(), c2.data(), q.data()) != 0)
      return KXERR_INTERNAL_ERROR;
    const int newCols = static_cast<int>(std::count_if(newIndex.begin(), newIndex.end(),
                                                       [](int t) { return t >= 0; }));
    struct Lin {
      int col, row;
      double value;
    };
    std::vector<Lin> lin;
    for (int t = 0; t < nq; ++t) {
      const int k = kr[t], i = c1[t], j = c2[t];
      if (i < 0 || j < 0 || i >= w->nModelCols || j >= w->nModelCols || k < -1 || k >= w->nRows)
        return KXERR_INTERNAL_ERROR;
      if (q[t] == 0.0) continue;
      if (k >= 0 && rowMap[k] < 0) continue;  // the row is gone with its terms
      const bool iLive = newIndex[i] >= 0, jLive = newIndex[j] >= 0;
      if (iLive && jLive) {
        out->rows.push_back(k < 0 ? -1 : rowMap[k]);
        out->cols1.push_back(newIndex[i]);
        out->cols2.push_back(newIndex[j]);
        out->values.push_back(q[t]);
        continue;
      }
      if (!iLive && !jLive) {
        const double xi = ctx->lb[i], xj = ctx->lb[j];
        const double v = i == j ? 0.5 * q[t] * xi * xi : q[t] * xi * xj;
        if (k < 0) *objConstant += v;
        else (*rhs)[k] -= v;
        continue;
      }
      // One fixed column: its value turns the product into a linear term of the other.
      const int fixedCol = iLive ? j : i, liveCol = iLive ? i : j;
      const double v = q[t] * ctx->lb[fixedCol];
      if (k < 0) (*cost)[liveCol] += v;
      else if (std::fabs(v) > w->zeroTol) lin.push_back({newIndex[liveCol], rowMap[k], v});
    }
    if (!lin.empty()) {
      out->linearStart.assign(newCols + 1, 0);
      for (const Lin &e : lin) out->linearStart[e.col + 1] += 1;
      for (int t = 0; t < newCols; ++t) out->linearStart[t + 1] += out->linearStart[t];
      out->linear.resize(lin.size());
      std::vector<int> pos(out->linearStart.begin(), out->linearStart.end() - 1);
      for (const Lin &e : lin) out->linear[pos[e.col]++] = {e.row, e.value};
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
