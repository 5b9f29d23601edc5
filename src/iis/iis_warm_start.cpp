// Starting point of the first solve of the augmented model.
//
// A pure LP starts from the basis of its own last solve with the elastic columns
// nonbasic at their lower bound (and, under the largest violation norm, the rows of
// the bound column basic), so that the first solve starts where that solve ended.  A
// model with nonlinear rows starts from its current point with every elastic column
// at the violation of its row.
#include <vector>

#include "iis/iis_work.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"

namespace {

int nonlinear_start(KXmodel model, IisWork *w) {
  if (w->has_integers || w->norm == IIS_NORM_ONE_ORG) return 0;
  LpNlpSolution *s = model->pSolution;
  const int m = w->n_rows, n = w->n_cols;
  if (!s || !s->padX || !s->padS || s->nVarsHeld < n + w->n_elastic || s->nConsHeld < m) return 0;
  int failures = 0;
  (void)nlp_constraint_values(model, s->padX, s->padS, &failures, 0, 0);
  const double tol = w->feas_tol;
  for (int r = 0; r < m && w->n_elastic > 0; ++r) {
    const double sl = s->padS[r];
    const char t = w->saved_row_types[r];
    if (t == 'L') {
      s->padX[n + r] = sl < -tol ? -sl : 0.0;
    } else if (t == 'G') {
      s->padX[n + r] = sl > tol ? sl : 0.0;
    } else if (t == 'E') {
      const int e = iis_eq_position(w, r);
      if (sl < -tol) s->padX[n + r] = -sl;
      if (sl > tol && e >= 0) s->padX[n + m + e] = sl;
    }
  }
  (void)nlp_constraint_values(model, s->padX, s->padS, &failures, 0, 0);
  return 0;
}

}  // namespace

int iis_warm_start(KXmodel model, IisWork *w, int basisFlag) {
  if (w->has_nonlinear) return nonlinear_start(model, w);
  if (w->has_integers) return 0;
  const int n = w->n_cols, m = w->n_rows, ne = w->n_elastic;
  if (w->norm == IIS_NORM_INF_OBJ) {
    for (int k = 0; k <= ne && ne > 0; ++k) w->col_status[n + k] = KX_BASTYPE_ATLO;
    for (int k = 0; k < ne; ++k) w->row_status[m + k] = KX_BASTYPE_BAS;
  } else if (w->norm == IIS_NORM_ONE_OBJ || w->norm == IIS_NORM_ONE_BND) {
    for (int k = 0; k < ne; ++k) w->col_status[n + k] = KX_BASTYPE_ATLO;
  }
  if (basisFlag) {
    // Without the basis of the model's own last solve there is nothing to start from;
    // the run stops whatever the print level.
    if (iis_logs_at(model, w, 2)) {
      const int status = model->pSolution ? model->pSolution->nModelStatus : 0;
      iis_log(model, "\nSolution status = %d. No basis information is available.\n", status);
    }
    return KXERR_INTERNAL_ERROR;
  }
  // Only a pure LP holds a basis of its own last solve; the zeros of other models
  // would make every column basic, which no solver could start from.
  if (!w->is_pure_lp) return 0;
  return KXloadBasis(model, w->col_status, w->row_status);
}
