// The tangent of a nonlinear model at its solution, for the linearised model whose
// ranges stand for the nonlinear ones.  The linear data of a model whose functions are
// evaluated elsewhere (host routines, instruction lists) hold at the nonlinear
// positions whatever was loaded or last written there, not the derivatives at the
// solution, so the ranges install the derivatives themselves and put the loaded
// coefficients back afterwards.
#include "driver/analysis/ranges_tangent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "model/open_fixed_columns.h"
#include "model/solver_memory.h"

namespace {

KXfuncEvalFunc_t evaluator(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// The linear model is solved as an LP, which reads the costs alone: a column of the
// quadratic objective 1/2 x'Qx gets its partial c_j + (Qx)_j as cost.  With the bare
// cost c_j the solution's basis is not optimal for the linear model, whose solve then
// moves to another vertex (or finds it unbounded along a basic column without bounds).
void install_quadratic_objective(KXmodel m, const double *x, TangentSave *save) {
  if (m->nQCnnz <= 0 || m->nQCRows <= 0 || !m->paiQCBlockRow || !m->paiQCBlockBeg ||
      !m->panQCBlockLen)
    return;
  const int n = m->nVars;
  std::vector<double> grad(static_cast<size_t>(n), 0.0);
  std::vector<char> in(static_cast<size_t>(n), 0);
  for (int b = 0; b < m->nQCRows; ++b) {
    if (m->paiQCBlockRow[b] != -1) continue;
    const int beg = m->paiQCBlockBeg[b];
    for (int t = beg; t < beg + m->panQCBlockLen[b]; ++t) {
      const int i = m->paiQCcols1[t], j = m->paiQCcols2[t];
      if (i < 0 || i >= n || j < 0 || j >= n) continue;
      const double q = m->padQCcoef[t];
      grad[i] += q * x[j];
      if (i != j) grad[j] += q * x[i];
      in[i] = in[j] = 1;
    }
  }
  // Room for every save first: a failed allocation then leaves the costs untouched.
  size_t count = 0;
  for (int j = 0; j < n; ++j) count += in[j] ? 1 : 0;
  save->costCols.reserve(save->costCols.size() + count);
  save->costs.reserve(save->costs.size() + count);
  for (int j = 0; j < n; ++j) {
    if (!in[j]) continue;
    save->costCols.push_back(j);
    save->costs.push_back(m->padC[j]);
    m->padC[j] += grad[j];
  }
}

}  // namespace

void ranges_install_tangent(KXmodel m, const double *x, TangentSave *save) {
  if (!x) return;
  install_quadratic_objective(m, x, save);
  const KXfuncEvalFunc_t f = evaluator(m);
  if (!f) {
    if (!save->costCols.empty()) opt_free_solver_work(m);
    return;
  }
  const int n = m->nVars, rows = m->nCons;
  std::vector<double> point(x, x + n), grad(static_cast<size_t>(n), 0.0);
  // A fixed column's coefficients are its partials too.
  OpenFixedColumns open(m);
  int newPoint = 1;
  double value = 0.0;

  if (m->paiNLPobj && m->nNLPobj > 0) {
    std::vector<int> cols(m->paiNLPobj, m->paiNLPobj + m->nNLPobj);
    int errors = 0;
    (void)f(m, m->pvFuncEvalData, 0, -1, 2, point.data(), newPoint, cols.data(),
            static_cast<int>(cols.size()), &value, grad.data(), &errors);
    newPoint = 0;
    bool finite = errors == 0;
    for (int j : cols) finite = finite && std::isfinite(grad[j]);
    if (finite) {
      for (int j : cols) {
        save->costCols.push_back(j);
        save->costs.push_back(m->padC[j]);
        m->padC[j] = grad[j];
      }
    }
  }

  if (!m->paiNLPcols || !m->panNLPcols || !m->paiNLPpos || rows <= 0) {
    if (!save->costCols.empty()) opt_free_solver_work(m);
    return;
  }
  // Row-wise lists of the nonlinear positions: (column, matrix entry).
  std::vector<int> count(static_cast<size_t>(rows) + 1, 0);
  for (int j = 0; j < n; ++j)
    for (int t = 0; t < m->panNLPcols[j]; ++t) {
      const int e = m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t];
      ++count[m->paiArows[e] + 1];
    }
  for (int i = 0; i < rows; ++i) count[i + 1] += count[i];
  std::vector<int> cols(static_cast<size_t>(count[rows])), entries(cols.size());
  std::vector<int> fill(count.begin(), count.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int t = 0; t < m->panNLPcols[j]; ++t) {
      const int e = m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t];
      const int p = fill[m->paiArows[e]]++;
      cols[p] = j;
      entries[p] = e;
    }
  for (int i = 0; i < rows; ++i) {
    const int b = count[i], len = count[i + 1] - b;
    if (len == 0) continue;
    for (int k = b; k < b + len; ++k) grad[cols[k]] = 0.0;
    int errors = 0;
    (void)f(m, m->pvFuncEvalData, 0, i, 2, point.data(), newPoint, cols.data() + b, len, &value,
            grad.data(), &errors);
    newPoint = 0;
    bool finite = errors == 0;
    for (int k = b; k < b + len; ++k) finite = finite && std::isfinite(grad[cols[k]]);
    if (!finite) continue;
    for (int k = b; k < b + len; ++k) {
      save->positions.push_back(entries[k]);
      save->coefs.push_back(m->padAcoef[entries[k]]);
      m->padAcoef[entries[k]] = grad[cols[k]];
    }
  }
  // Factorised simplex state made from the old coefficients no longer holds.
  opt_free_solver_work(m);
}

void ranges_restore_tangent(KXmodel m, const TangentSave &save) {
  // Each save's value is pushed after its index and the model changed after both, so
  // after a failed allocation only the complete pairs count.  Costs go backwards: a
  // column saved twice (quadratic and nonlinear objective) ends with its first cost.
  const size_t saved = std::min(save.costCols.size(), save.costs.size());
  for (size_t k = saved; k-- > 0;) m->padC[save.costCols[k]] = save.costs[k];
  const size_t entries = std::min(save.positions.size(), save.coefs.size());
  for (size_t k = 0; k < entries; ++k)
    m->padAcoef[save.positions[k]] = save.coefs[k];
  if (!save.costCols.empty() || !save.positions.empty()) opt_free_solver_work(m);
}
