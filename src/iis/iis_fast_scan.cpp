// The fast scan filter of pure linear models.
//
// With its costs removed, the dual of an infeasible LP has a ray: row multipliers
// whose combination of the rows proves the infeasibility.  The filter builds the dual
// model, adds one row that fixes the scale of that certificate, solves it once, and
// takes the rows with nonzero multipliers as the rows of the set and the bounds that
// the same solution supports as its bounds.  The sufficiency searches then run on the
// caller's model, augmented under the run's norm.  Every exit gives the caller's model
// back its costs, bounds and size and deletes the dual model.
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "iis/iis_work.h"
#include "model/hook_forward.h"
#include "model/solution.h"

namespace {

// The run's two working states and the dual model; the destructor finishes the run
// when an exit skipped finish().
class FastScan {
 public:
  explicit FastScan(KXmodel model) : model_(model) {}
  ~FastScan() { (void)finish(0); }
  FastScan(const FastScan &) = delete;
  FastScan &operator=(const FastScan &) = delete;

  int run(int *n_suf_rows, int *n_iis_rows, int *rows, int *n_suf_bounds, int *n_iis_bounds,
          int *cols, int *bound_types);
  int finish(int code);

 private:
  int prepare();

  KXmodel model_;
  KXmodel dual_ = nullptr;
  IisWork S_{}, D_{};
  bool costsChanged_ = false;
  bool done_ = false;
  std::vector<double> dualCosts_;
};

int FastScan::prepare() {
  KXmodel m = model_;
  IisResult *r = m->pIisResult;
  int rc = iis_work_init(m, &S_);
  if (rc) return rc;
  S_.elastic_weight = 1.0;
  const int n = S_.n_cols;
  rc = iis_save_model(m, &S_);
  if (rc) return rc;

  // The caller's costs are 0 while the dual is built and while the searches run.
  costsChanged_ = true;
  if (n > 0) {
    const std::vector<double> zeros(static_cast<size_t>(n), 0.0);
    rc = KXmodifyObjective(m, n, S_.col_index, zeros.data());
    if (rc) return rc;
  }

  int err = 0;
  dual_ = KXcreateModel(m->pEnv, &err);
  if (!dual_) return KXERR_INTERNAL_ERROR;
  rc = KXgetDualModel(m, dual_);
  if (rc) return rc;
  D_.elastic_weight = 1.0;
  D_.first_solve = 1;
  D_.saved_callback = m->pfCallback;
  D_.saved_cb_data = m->pvCbData;
  rc = iis_add_cone_slice_row(dual_, &D_);
  if (rc) return rc;
  if (iis_read_sizes(dual_, &D_)) return KXERR_INTERNAL_ERROR;

  // The dual's solves count and report in the caller's record and log.
  dual_->pIisResult = r;
  mdl_forward_hooks(dual_, m, HOOK_PROGRESS | HOOK_LOG);
  (void)KXloadBasis(dual_, nullptr, nullptr);

  int basisRc = 0;
  rc = iis_apply_kind_defaults(m, &D_, &basisRc);
  if (!rc) rc = iis_apply_kind_defaults(m, &S_, &basisRc);
  if (!rc) rc = iis_choose_solve_methods(dual_, &D_);
  if (rc) return rc;

  const int dn = D_.n_cols;
  dualCosts_.assign(static_cast<size_t>(dn) + 1, 0.0);
  rc = KXgetLPData(dual_, nullptr, nullptr, dualCosts_.data(), nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr);
  if (rc) return rc;
  return 0;
}

int FastScan::run(int *n_suf_rows, int *n_iis_rows, int *rows, int *n_suf_bounds,
                  int *n_iis_bounds, int *cols, int *bound_types) {
  KXmodel m = model_;
  IisResult *r = m->pIisResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (const LpNlpSolution *s = m->pSolution) {
    r->dSimIter = s->dSimIter;
    r->dBarIter = s->dBarIter;
  }
  for (int *count : {n_iis_rows, n_suf_rows, n_iis_bounds, n_suf_bounds})
    if (count) *count = 0;
  int rc = prepare();
  if (rc) return rc;
  int level = 0;
  (void)KXgetModelIntParameter(m, KX_IPARAM_IIS_ANALYZE_LEVEL, &level);
  const bool boundScan = (level & (2 | 8)) != 0;

  iis_log_header(m, &S_);
  std::snprintf(S_.tag, sizeof S_.tag, "%s", "O");
  if (iis_trace_now(m, &S_, 1) < 0) return KXERR_USER_INTERRUPT;
  if (iis_logs_at(m, &S_, 1)) iis_log(m, "%s", "\n\nSearching for necessary constraints.\n");
  rc = iis_fast_scan_rows(m, &S_, dual_, &D_, n_iis_rows, rows);
  if (rc) return rc;

  if (boundScan) {
    if (iis_logs_at(m, &S_, 1)) iis_log(m, "%s", "\n\nSearching for necessary variable bounds.\n");
    rc = iis_bounds_from_dual(dual_, m, &S_, n_suf_bounds, n_iis_bounds, cols, bound_types,
                              dualCosts_.data());
    if (rc) return rc;
    iis_phase_summary(m, &S_, 2);
  }

  rc = iis_reset_full_model(m, &S_, S_.saved_lower, S_.saved_upper);
  if (!rc) rc = iis_build_augmented(m, &S_);
  if (!rc) rc = iis_choose_solve_methods(m, &S_);
  if (rc) return rc;

  if (level & 4) {
    if (iis_logs_at(m, &S_, 1)) iis_log(m, "%s", "\n\nSearching for sufficient constraints.\n");
    r->nActiveNodes = r->nIisRows + ((boundScan && (level & 8)) ? r->nIisBnds : 0);
    rc = iis_sufficient_rows(m, &S_, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                             S_.eq_rows, S_.n_eq_rows);
    if (rc) return rc;
    iis_phase_summary(m, &S_, 4);
  }
  if (boundScan && (level & 8)) {
    if (iis_logs_at(m, &S_, 1)) iis_log(m, "%s", "\n\nSearching for sufficient variable bounds.\n");
    r->nActiveNodes = r->nIisBnds;
    rc = iis_sufficient_bounds(m, &S_, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                               cols, bound_types, S_.saved_lower, S_.saved_upper);
    if (rc) return rc;
    iis_phase_summary(m, &S_, 8);
  }
  return 0;
}

int FastScan::finish(int code) {
  if (done_) return code;
  done_ = true;
  KXmodel m = model_;
  if (dual_) {
    const LpNlpSolution *ds = dual_->pSolution;
    if (LpNlpSolution *s = m->pSolution; s && ds) {
      s->dSimIter += ds->dSimIterSum;
      s->dBarIter += ds->dBarIterSum;
    }
    dual_->pIisResult = nullptr;
    (void)KXdeleteModel(&dual_);
  }
  int bad = 0;
  if (costsChanged_) {
    const bool typesSaved = S_.n_rows > 0 && S_.saved_row_types && S_.saved_row_types[0] != '\0';
    bad = iis_restore_model(m, &S_, typesSaved);
  } else {
    bad = iis_restore_model(m, nullptr, false);
  }
  if (IisResult *r = m->pIisResult) r->pFilterState = nullptr;
  iis_free_state(&S_);
  return iis_restore_code(bad, code);
}

}  // namespace

// Solves the dual and takes the rows whose multipliers are not zero.
int iis_fast_scan_rows(KXmodel model, IisWork *S, KXmodel dual, IisWork *D, int *n_iis_rows,
                       int *rows) {
  IisResult *r = iis_result_of(model);
  if (!r || !rows) return KXERR_ILLEGAL_NULL_POINTER;
  double tol = 0.0;
  (void)KXgetModelDouParameter(dual, KX_DPARAM_SOLVER_FEASTOL, &tol);
  const int dn = D->n_cols, m = S->n_rows;
  bool retried = false;
  const double *y = nullptr;
  for (;;) {
    int verdict = -1;
    const int rc = iis_solve_subproblem(dual, D, &verdict);
    if (rc) return rc;
    const LpNlpSolution *s = dual->pSolution;
    y = s && s->padX && s->nVarsHeld >= dn ? s->padX : nullptr;
    int nonzero = 0;
    for (int j = 0; y && j < dn; ++j)
      if (std::fabs(y[j]) > tol) ++nonzero;
    if (nonzero > 0) break;
    // A solution without a nonzero value proves nothing.  One more solve, with every
    // dual column costing -1.0; a second empty answer ends the run.
    if (retried) return KXERR_NUMERICAL_INSTABILITY;
    retried = true;
    std::vector<int> idx(static_cast<size_t>(dn));
    for (int j = 0; j < dn; ++j) idx[j] = j;
    const std::vector<double> minusOne(static_cast<size_t>(dn), -1.0);
    if (dn > 0 && KXmodifyObjective(dual, dn, idx.data(), minusOne.data()))
      return KXERR_INTERNAL_ERROR;
  }
  S->phase = 1;
  r->nActiveNodes += m;
  for (int i = 0; i < m; ++i) {
    if (std::fabs(y[i]) > tol) {
      if (n_iis_rows) {
        rows[*n_iis_rows] = i;
        ++*n_iis_rows;
      }
    } else {
      ++r->nDroppedRows;
    }
    --r->nActiveNodes;
  }
  iis_phase_summary(model, S, 1);
  return 0;
}

int iis_filter_fast_scan(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                         int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                         void *) {
  if (!rows && !n_iis_rows) return KXERR_ILLEGAL_NULL_POINTER;
  FastScan scan(model);
  int rc;
  try {
    rc = scan.run(n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds, cols, bound_types);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  return scan.finish(rc);
}
