// Scales by which the range scans weigh entries of the kept basis's solves.
//
// A range scan drops the entries of a solved vector that are too small to trust,
// comparing each one, as an entry of a well-scaled problem, with the pivot tolerance.
// When the kept work is scaled, the factors of its scaled problem are used.  When it
// lacks row or column factors (scaling switched off or done on one side only, or a
// road such as the explicit dual that finishes on an unscaled work), the model's own
// units would decide on that side instead: a column whose entries are all tiny would
// lose every entry that limits a move, and the ranges would come out too wide.  The
// work is then weighed by its own factors times those that the LP scaling gives its
// matrix, so that the entries are judged as in a problem scaled on both sides.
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

// Whether the work's rows (columns) were scaled: the scaling keeps a factor array for
// both sides, all ones on a side that the scale mode leaves out.
bool rows_scaled(const SimplexWork *w) {
  return w->padRowScale && (w->nScaleMode == 1 || w->nScaleMode == 2);
}
bool columns_scaled(const SimplexWork *w) {
  return w->padColScale && (w->nScaleMode == 1 || w->nScaleMode == 3);
}

// The kept internal work when it fits the model and lacks row or column factors.
const SimplexWork *partly_scaled_work(KXmodel m) {
  if (opt_external_engine(m)) return nullptr;
  const SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != m->nVars || w->m < 0 || !w->panStatus || !w->paiHead) return nullptr;
  if (rows_scaled(w) && columns_scaled(w)) return nullptr;
  if (w->n > 0 && (!w->paiColStart || !w->panColCount)) return nullptr;
  return w;
}

double usable(double s) {
  s = std::fabs(s);
  return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

// Factors of the scaling of w's matrix (as w holds it, scaled on one side or not at
// all), in the convention of opt_basis_var_scale; false when the scaling could not be
// made.  Scaling one side alone leaves the other's badly scaled entries as they are,
// and factors for the missing side alone cannot make up for them: both sides are
// scaled again, and the product with w's own factors is a scaling of the model.
bool rescaling_factors(const SimplexWork *w, std::vector<double> &out) {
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
  for (int j = 0; j < n; ++j) out[j] = S ? usable(S[j]) : 1.0;
  for (int i = 0; i < m; ++i) out[n + i] = R && R[i] != 0.0 ? usable(1.0 / R[i]) : 1.0;
  mem_free(&R);
  mem_free(&S);
  return true;
}

}  // namespace

std::vector<double> opt_basis_weigh_scales(KXmodel model) {
  const int rows = std::max(model->nCons, opt_basis_row_count(model));
  const int total = model->nVars + rows;
  std::vector<double> out(static_cast<std::size_t>(total) + 1, 1.0);
  const SimplexWork *w = partly_scaled_work(model);
  if (!w || w->n + w->m != total || !rescaling_factors(w, out))
    std::fill(out.begin(), out.end(), 1.0);
  for (int v = 0; v < total; ++v) out[v] *= opt_basis_var_scale(model, v);
  return out;
}
