// The elastic filter: its driver (the shared filter run with this row search) and its
// necessary-row search.
//
// The search minimises the total violation of the augmented model under the L-one
// norm.  Every row whose elastic column is positive at the optimum takes part in the
// infeasibility: its elastic column is fixed at zero (the row becomes hard) and the
// model is solved again.  When the hard rows can no longer be satisfied together they
// contain an IIS.  The set is not reduced further; it is the method's result, or the
// candidate list of a following deletion filter.
#include <cmath>
#include <cstdio>
#include <vector>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

bool point_found(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_UNBOUNDED || status == KX_STATUS_FEASIBLE ||
         status == KX_STATUS_LOCAL_OPTIMAL;
}

// Fixes elastic column j at zero when its value is above the tolerance; true when it
// was fixed.
bool fix_if_positive(KXmodel model, const IisWork *w, const double *x, int len, int j) {
  if (j < 0 || j >= len || !(std::fabs(x[j]) > w->feas_tol)) return false;
  const double zero = 0.0;
  return KXmodifyUpperBounds(model, 1, &j, &zero) == 0;
}

}  // namespace

int iis_filter_elastic(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                       int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                       void *) {
  const IisFilterPlan plan{/*use_ltf=*/0, /*zero_counts=*/1, iis_elastic_step};
  return iis_run_filter(model, plan, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                        cols, bound_types);
}

int iis_elastic_step(KXmodel model, IisWork *w, int *, int *n_iis_rows, int *rows, int *,
                     int *) {
  if (w->norm != IIS_NORM_ONE_OBJ) return 0;
  if (!n_iis_rows || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisResult *r = iis_result_of(model);
  if (!r) return KXERR_USER_INTERRUPT;
  const int m = w->n_rows, n = w->n_cols;
  w->phase = 1;
  if (iis_logs_at(model, w, 1)) w->trace_rows = 0;
  std::snprintf(w->tag, sizeof w->tag, "%s", "-");
  if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
  // The search reads the elastic values of each optimum.
  struct WantsOptimum {
    IisWork *w;
    ~WantsOptimum() { w->wants_optimum = 0; }
  } wantsOptimum{w};
  w->wants_optimum = 1;

  // Entry of each row in the ranked list, and whether the row is in rows already.
  std::vector<int> entryOf(static_cast<size_t>(m) + 1, -1);
  for (int k = 0; k < m; ++k)
    if (w->row_list[k].index >= 0 && w->row_list[k].index < m) entryOf[w->row_list[k].index] = k;
  std::vector<char> listed(static_cast<size_t>(m) + 1, 0);
  for (int k = 0; k < *n_iis_rows; ++k)
    if (rows[k] >= 0 && rows[k] < m) listed[rows[k]] = 1;
  std::vector<double> mipX;

  for (;;) {
    if (iis_trace_now(model, w, 0) < 0) return KXERR_USER_INTERRUPT;
    int verdict = -1;
    int rc = iis_solve_subproblem(model, w, &verdict);
    if (rc) return rc;
    int status = 0;
    rc = KXgetInfo(model, w->has_integers ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, &status);
    if (rc) return rc;

    if (!point_found(status)) {
      // A solve that ended without a point and without a verdict (a status such as
      // "infeasible or unbounded" that its repeats did not settle, or a stop at the
      // integer sub-solve's own limit) proves nothing of the hard rows: the rows made
      // hard so far are the partial result.
      if (verdict < 0) return KXERR_NUMERICAL_INSTABILITY;
      // The hard rows cannot be satisfied together: they hold an IIS.  The other rows
      // are switched off, so that the bound search that follows judges the bounds by
      // the hard rows alone and not by the violation left on the others.
      for (int k = 0; k < m; ++k) {
        if (w->row_list[k].state == 1) continue;
        (void)iis_drop_row(model, w, w->row_list[k].index);
        w->row_list[k].state = 0;
        ++r->nDroppedRows;
        --r->nActiveNodes;
      }
      if (iis_trace_now(model, w, 1) < 0) return KXERR_USER_INTERRUPT;
      r->nActiveNodes -= *n_iis_rows;
      return 0;
    }

    const double *x = nullptr;
    int len = 0;
    if (w->has_integers) {
      mipX.assign(static_cast<size_t>(w->aug_cols > 0 ? w->aug_cols : 1), 0.0);
      if (KXgetMIPPrimalSolution(model, mipX.data()) == 0) {
        x = mipX.data();
        len = w->aug_cols;
      }
    } else if (const LpNlpSolution *s = model->pSolution) {
      x = s->padX;
      len = s->nVarsHeld;
    }

    int fixed = 0;
    if (x) {
      for (int row = 0; row < m; ++row) {
        bool hard = fix_if_positive(model, w, x, len, n + row);
        if (w->saved_row_types[row] == 'E') {
          const int e = iis_eq_position(w, row);
          if (e >= 0 && fix_if_positive(model, w, x, len, n + m + e)) hard = true;
        }
        if (!hard) continue;
        ++fixed;
        if (entryOf[row] >= 0) w->row_list[entryOf[row]].state = 1;
        if (!listed[row]) {
          listed[row] = 1;
          rows[*n_iis_rows] = row;
          ++*n_iis_rows;
        }
      }
    }
    // A pass that fixes nothing would repeat the same solve for ever: the augmented
    // model has a point without violation, so the rows made hard so far are the
    // partial result.
    if (fixed == 0) return KXERR_NUMERICAL_INSTABILITY;
  }
}
