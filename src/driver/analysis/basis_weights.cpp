// Scales by which the range scans weigh entries of the kept basis's solves.
//
// A range scan drops the entries of a solved vector that are too small to trust,
// comparing each one, as an entry of a well-scaled problem, with the pivot tolerance.
// When the kept work holds scale factors, those of its scaled problem are used.  When
// it holds none (scaling switched off, or a road such as the explicit dual that
// finishes on an unscaled work), the model's own units would decide instead: a column
// whose entries are all tiny would lose every entry that limits a move, and the ranges
// would come out too wide.  Such a work is weighed by the factors that the LP scaling
// gives its matrix, the scaling a scaled solve would have worked with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/analysis/basis_ops.h"
#include "driver/lp_scaling.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"

namespace {

bool external_engine(KXmodel m) {
  return m->pLpOptions && m->pLpOptions->nUseExternal && m->pEnv && m->pEnv->extSolver;
}

// The kept internal work when it fits the model and holds no scale factors.
const SimplexWork *unscaled_work(KXmodel m) {
  if (external_engine(m)) return nullptr;
  const SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != m->nVars || w->m < 0 || !w->panStatus || !w->paiHead) return nullptr;
  if (w->padRowScale || w->padColScale) return nullptr;
  if (w->n > 0 && (!w->paiColStart || !w->panColCount)) return nullptr;
  return w;
}

double usable(double s) {
  s = std::fabs(s);
  return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

// Factors of the scaling of w's matrix, in the convention of opt_basis_var_scale;
// false when the scaling could not be made.
bool scaling_factors(const SimplexWork *w, std::vector<double> &out) {
  const int n = w->n, m = w->m;
  int nnz = 0;
  for (int j = 0; j < n; ++j) {
    const int end = w->paiColStart[j] + w->panColCount[j];
    if (end > nnz) nnz = end;
  }
  if (nnz > 0 && (!w->paiColIndex || !w->padColValue)) return false;
  std::vector<double> values(w->padColValue, w->padColValue + nnz);
  std::vector<double> l(static_cast<std::size_t>(n) + 1, 0.0), u(l), c(l);
  std::vector<double> b(static_cast<std::size_t>(m) + 1, 0.0);
  double *R = nullptr, *S = nullptr;
  const int rc = opt_scale_lp(m, n, w->paiColStart, w->panColCount, w->paiColIndex,
                              values.data(), l.data(), u.data(), b.data(), c.data(), &R, &S,
                              nullptr, 1e30, 0, 1, 1, nullptr, nullptr);
  if (rc < 0) return false;
  for (int j = 0; j < n; ++j) out[j] = usable(S ? S[j] : 1.0);
  for (int i = 0; i < m; ++i) out[n + i] = usable(R && R[i] != 0.0 ? 1.0 / R[i] : 1.0);
  mem_free(&R);
  mem_free(&S);
  return true;
}

}  // namespace

std::vector<double> opt_basis_weigh_scales(KXmodel model) {
  const int rows = std::max(model->nCons, opt_basis_row_count(model));
  const int total = model->nVars + rows;
  std::vector<double> out(static_cast<std::size_t>(total) + 1, 1.0);
  const SimplexWork *w = unscaled_work(model);
  if (w && w->n + w->m == total && scaling_factors(w, out)) return out;
  for (int v = 0; v < total; ++v) out[v] = opt_basis_var_scale(model, v);
  return out;
}
