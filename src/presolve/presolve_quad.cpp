// Quadratic terms of the reduced model: kept terms renumbered, the shares of fixed
// columns moved into the linear data; and the values that the quadratic rows take when
// every column is gone.
#include <algorithm>
#include <cmath>
#include <new>

#include "model/queries.h"
#include "presolve/presolve_ctx.h"

int pre_split_quad_terms(KXmodel model, const LpPresolveCtx *ctx, const std::vector<int> &rowMap,
                         const std::vector<int> &newIndex, std::vector<double> *rhs,
                         std::vector<double> *cost, double *objConstant, QuadSplit *out) {
  const BbLpData *w = ctx->work;
  *out = QuadSplit();
  QcTermList qt;
  if (mdl_read_qc_terms(model, &qt) != 0) return KXERR_INTERNAL_ERROR;
  const int nq = static_cast<int>(qt.row.size());
  if (nq <= 0) return 0;
  try {
    const std::vector<int> &kr = qt.row, &c1 = qt.col1, &c2 = qt.col2;
    const std::vector<double> &q = qt.value;
    const std::vector<int> &subst = ctx->quadAdd.substituted;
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
      // A product with a column that 'spq' substituted out lives on in the added terms.
      if (!subst.empty() && (subst[i] || subst[j])) continue;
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
      else if (std::fabs(v) > w->coefTol) lin.push_back({newIndex[liveCol], rowMap[k], v});
    }
    // The 'spq' terms join the objective's; equal pairs are summed (a load would take
    // their mean) and pairs that cancel are dropped.
    const QuadAddTerms &qa = ctx->quadAdd;
    for (int t = 0; t < qa.count(); ++t) {
      const int i = newIndex[qa.col1[t]], j = newIndex[qa.col2[t]];
      if (i < 0 || j < 0) return KXERR_INTERNAL_ERROR;
      out->rows.push_back(-1);
      out->cols1.push_back(i);
      out->cols2.push_back(j);
      out->values.push_back(qa.value[t]);
    }
    if (qa.count() > 0) {
      struct Term {
        int row, c1, c2;
        double v;
      };
      std::vector<Term> all;
      for (size_t t = 0; t < out->rows.size(); ++t)
        all.push_back({out->rows[t], std::min(out->cols1[t], out->cols2[t]),
                       std::max(out->cols1[t], out->cols2[t]), out->values[t]});
      std::sort(all.begin(), all.end(), [](const Term &a, const Term &b) {
        return a.row != b.row ? a.row < b.row : a.c1 != b.c1 ? a.c1 < b.c1 : a.c2 < b.c2;
      });
      out->rows.clear();
      out->cols1.clear();
      out->cols2.clear();
      out->values.clear();
      for (size_t t = 0; t < all.size();) {
        size_t e = t;
        double sum = 0.0;
        while (e < all.size() && all[e].row == all[t].row && all[e].c1 == all[t].c1 &&
               all[e].c2 == all[t].c2)
          sum += all[e++].v;
        if (sum != 0.0) {
          out->rows.push_back(all[t].row);
          out->cols1.push_back(all[t].c1);
          out->cols2.push_back(all[t].c2);
          out->values.push_back(sum);
        }
        t = e;
      }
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

int pre_fixed_quad_row_values(KXmodel model, const LpPresolveCtx *ctx, std::vector<double> *value) {
  const BbLpData *w = ctx->work;
  QcTermList qt;
  try {
    value->assign(static_cast<size_t>(w->nRows), 0.0);
    if (mdl_read_qc_terms(model, &qt) != 0) return KXERR_INTERNAL_ERROR;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const int nq = static_cast<int>(qt.row.size());
  const std::vector<int> &subst = ctx->quadAdd.substituted;
  for (int t = 0; t < nq; ++t) {
    const int k = qt.row[t], i = qt.col1[t], j = qt.col2[t];
    if (i < 0 || j < 0 || i >= w->nModelCols || j >= w->nModelCols || k < -1 || k >= w->nRows)
      return KXERR_INTERNAL_ERROR;
    // Objective terms, terms of removed rows and products that 'spq' moved elsewhere
    // do not count here.
    if (k < 0 || qt.value[t] == 0.0 || !pre_row_live(ctx, k)) continue;
    if (!subst.empty() && (subst[i] || subst[j])) continue;
    const double xi = ctx->lb[i], xj = ctx->lb[j];
    (*value)[k] += i == j ? 0.5 * qt.value[t] * xi * xi : qt.value[t] * xi * xj;
  }
  return 0;
}
