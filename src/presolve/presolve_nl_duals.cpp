// Reduced costs and row slacks of a restored solution of a nonlinear model.  The
// model's linear data hold, at the columns of nonlinear terms, first-order coefficients
// taken at some earlier point; the values at the restored point come from the model's
// evaluation adapter instead: the objective's partials replace the costs of its
// nonlinear columns, and each nonlinear row weighs its partials by its dual in place of
// its coefficients there.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "model/model.h"
#include "model/open_fixed_columns.h"
#include "model/queries.h"
#include "nlp/nlp_eval.h"
#include "presolve/presolve_unwind.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// Whether the matrix entry at position pos of column j is one of j's nonlinear entries.
bool nonlinear_entry(KXmodel m, int j, int pos) {
  if (!m->panNLPcols || !m->paiNLPcols || !m->paiNLPpos) return false;
  const int cnt = m->panNLPcols[j];
  for (int t = 0; t < cnt; ++t)
    if (m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t] == pos) return true;
  return false;
}

}  // namespace

int pre_nlp_reduced_costs(KXmodel model, const double *x, double *d, const double *y) {
  const int n = model->nVars, m = model->nCons;
  if (!model->pNlpMat1 && m > 0) model->pNlpMat1 = util_lmat_nlp_rows(model, 0);
  if (m > 0 && !model->pNlpMat1) return KXERR_NOT_ENOUGH_MEMORY;
  std::vector<double> work;
  std::vector<int> objCols;
  try {
    work.assign(static_cast<size_t>(n > 0 ? n : 1), 0.0);
    objCols.assign(static_cast<size_t>(n > 0 ? n : 1), 0);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int nObj = 0;
  if (model->nNLPobj <= 0 || KXgetNLPObjectiveData(model, &nObj, objCols.data(), nullptr) != 0)
    nObj = 0;

  for (int j = 0; j < n; ++j) d[j] = model->padC[j];
  for (int k = 0; k < nObj; ++k)
    if (objCols[k] >= 0 && objCols[k] < n) d[objCols[k]] = 0.0;
  for (int j = 0; j < n; ++j) {
    const int b = model->paiAcols[j];
    for (int q = b; q < b + mdl_col_length(model, j); ++q)
      if (!nonlinear_entry(model, j, q)) d[j] -= model->padAcoef[q] * y[model->paiArows[q]];
  }

  const KXfuncEvalFunc_t f = adapter(model);
  if (!f) return 0;
  // Memory for the copies is taken here; without it the fixed columns keep no partials.
  std::unique_ptr<OpenFixedColumns> open;
  try {
    open = std::make_unique<OpenFixedColumns>(model);
  } catch (const std::bad_alloc &) {
    open.reset();
  }
  int newPoint = 1;
  double value = 0.0;
  double *px = const_cast<double *>(x);
  if (nObj > 0) {
    for (int k = 0; k < nObj; ++k) work[objCols[k]] = 0.0;
    int errors = 0;
    (void)f(model, model->pvFuncEvalData, 0, -1, 2, px, newPoint, objCols.data(), nObj, &value,
            work.data(), &errors);
    newPoint = 0;
    if (errors == 0)
      for (int k = 0; k < nObj; ++k) d[objCols[k]] += work[objCols[k]];
  }
  const LMatrix *P = model->pNlpMat1;
  for (int i = 0; P && i < P->count && i < m; ++i) {
    const int b = P->begin[i], len = P->begin[i + 1] - b;
    if (len <= 0) continue;
    int *cols = P->index + b;
    for (int k = 0; k < len; ++k) work[cols[k]] = 0.0;
    int errors = 0;
    (void)f(model, model->pvFuncEvalData, 0, i, 2, px, newPoint, cols, len, &value, work.data(),
            &errors);
    newPoint = 0;
    // A row whose partials failed leaves its columns without its term.
    if (errors == 0)
      for (int k = 0; k < len; ++k) d[cols[k]] -= y[i] * work[cols[k]];
  }
  return 0;
}

void pre_nlp_restore_terms(KXmodel model, const double *x, double *s, double *d,
                           const double *y, std::vector<double> *gradOut) {
  const int n = model->nVars;
  std::vector<double> linear;
  if (gradOut) {
    try {
      linear.assign(d, d + n);
    } catch (const std::bad_alloc &) {
      linear.clear();
    }
  }
  (void)pre_nlp_reduced_costs(model, x, d, y);
  if (s) {
    int errors = 0;
    (void)nlp_constraint_values(model, x, s, &errors, 0, 0);
  }
  if (!gradOut) return;
  gradOut->clear();
  if (linear.empty()) return;
  try {
    gradOut->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc &) {
    gradOut->clear();
    return;
  }
  for (int j = 0; j < n; ++j) (*gradOut)[j] = d[j] - linear[j];
}
