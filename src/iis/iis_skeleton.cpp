// The run that the deletion, elastic and binary-search filters share: initialise the
// state, save and augment the model, solve the augmented model once, run the method's
// row search and the bound and sufficiency searches, and restore the model.
//
// The restore runs once on every exit through one guard; a restoring call that the
// model refuses turns the run's result into 2015 (2001 when memory ran out).
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/mps_format.h"
#include "iis/iis_work.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

// Puts the caller's model back: objective, bounds, size, row and column types.
class RestoreGuard {
 public:
  RestoreGuard(KXmodel model, IisWork *w) : model_(model), w_(w) {}
  ~RestoreGuard() { (void)finish(0); }
  RestoreGuard(const RestoreGuard &) = delete;
  RestoreGuard &operator=(const RestoreGuard &) = delete;

  void mark_saved() { saved_ = true; }

  // Restores once and returns the run's code, or 2015 when a restoring call failed.
  int finish(int code) {
    if (done_) return code;
    done_ = true;
    const int bad = restore();
    if (IisResult *r = model_->pIisResult) r->pFilterState = nullptr;
    iis_free_state(w_);
    return iis_restore_code(bad, code);
  }

 private:
  int restore() { return iis_restore_model(model_, saved_ ? w_ : nullptr, types_saved_); }

 public:
  bool types_saved_ = false;

 private:
  KXmodel model_;
  IisWork *w_;
  bool saved_ = false;
  bool done_ = false;
};

int read_augmented_counts(KXmodel model, IisWork *w) {
  const struct {
    int item;
    int *to;
  } counts[] = {{KX_IINFO_NUM_CONS, &w->aug_rows},          {KX_IINFO_NUM_VARS, &w->aug_cols},
                {KX_IINFO_NUM_NONZ, &w->aug_nnz},           {KX_IINFO_NUM_QC_NONZ, &w->aug_qc_nnz},
                {KX_IINFO_NUM_NLP_NONZ, &w->aug_nlp_nnz}, {KX_IINFO_NUM_NLPOBJ_NONZ, &w->aug_nlpobj_nnz}};
  for (const auto &c : counts)
    if (KXgetInfo(model, c.item, c.to)) return KXERR_INTERNAL_ERROR;
  return 0;
}

void build_ranked_lists(KXmodel model, IisWork *w) {
  const int m = w->n_rows, n = w->n_cols;
  for (int i = 0; i < m; ++i) {
    int key = i;
    if (w->rank_mode == 2 && w->ltf_row_pos) {
      key = w->ltf_row_pos[i];
    } else if (w->rank_mode == 1) {
      int nnz = 0;
      (void)KXgetLPConstraintDatai(model, i, nullptr, nullptr, &nnz, nullptr, nullptr);
      key = nnz;
    }
    w->row_list[i] = IisRankEntry{i, key, -1};
  }
  if (w->rank_mode == 1 && m > 1) {
    std::qsort(w->row_list, static_cast<size_t>(m), sizeof(IisRankEntry), iis_cmp_key_desc);
    for (int i = 0; i < m; ++i) w->row_list[i].key = w->row_list[i].index;
  }
  // Keys -j sorted largest first leave the columns in ascending order.
  for (int j = 0; j < n; ++j) w->col_list[j] = IisRankEntry{j, -j, -1};
}

// The first solve of the augmented model.  0 when it is infeasible; 2019 when it is
// feasible (the model is not infeasible) or gives no verdict; another code on failure.
int first_solve(KXmodel model, IisWork *w, int basisFlag) {
  int rc = iis_warm_start(model, w, basisFlag);
  if (rc) return rc;
  int verdict = -1;
  rc = iis_solve_subproblem(model, w, &verdict);
  if (rc) return rc;
  if (verdict < 0) return KXERR_NUMERICAL_INSTABILITY;
  if (verdict == 1) {
    if (iis_logs_at(model, w, 2)) {
      iis_log(model, "\nAugmented model is not infeasible (status = %d.) ", w->last_status);
      (void)mps_write_file(model, "erraug.mps", 1, false);
    }
    return KXERR_NUMERICAL_INSTABILITY;
  }
  if (w->is_pure_lp) {
    // The basis of this solve becomes the warm start of the searches.  A barrier solve
    // without crossover (an infeasible end) leaves none: the starting basis loaded
    // above stays the warm start, and the searches go on.
    rc = KXgetBasis(model, w->col_status, w->row_status);
    if (rc == KXERR_INFORMATION_NOT_AVAILABLE) return 0;
    if (rc) return rc;
    if (w->norm == IIS_NORM_ONE_BND)
      for (int k = 0; k < w->n_elastic; ++k) w->col_status[w->n_cols + k] = KX_BASTYPE_ATLO;
  }
  return 0;
}

int run(KXmodel model, IisWork *w, RestoreGuard &guard, const IisFilterPlan &plan,
        int *n_suf_rows, int *n_iis_rows, int *rows, int *n_suf_bounds, int *n_iis_bounds,
        int *cols, int *bound_types) {
  int rc = iis_work_init(model, w);
  if (rc) return rc;
  IisResult *r = model->pIisResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int m = w->n_rows, n = w->n_cols, level = w->level;
  if (level & 1) r->nActiveNodes += m;
  if (level & 4) r->nActiveNodes += m;
  if (level & 2) r->nActiveNodes += n;
  if (level & 8) r->nActiveNodes += n;
  if (!(level & 15)) return KXERR_ERROR_IN_INPUT;

  rc = iis_save_model(model, w);
  if (rc) return rc;
  guard.mark_saved();

  if (plan.use_ltf && w->ltf_row_pos) {
    rc = KXLtf(model, w->ltf_col_order, w->ltf_row_order, w->ltf_col_pos, w->ltf_row_pos);
    if (rc) return rc;
  }
  // Binary columns lose their bounds in the bound search; they stay integer.
  if (model->pachVarTypes)
    for (int j = 0; j < n; ++j)
      if (model->pachVarTypes[j] == 'B') model->pachVarTypes[j] = 'I';

  int basisFlag = 0;
  rc = iis_apply_kind_defaults(model, w, &basisFlag);
  if (rc) return rc;
  int useEFilter = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_USE_EFILTER, &useEFilter);
  if (useEFilter == 0) {
    if (w->has_integers)
      iis_add_iterations(r, model->pMipSolution);
    else
      iis_add_iterations(r, model->pSolution);
  }
  rc = iis_choose_solve_methods(model, w);
  if (rc) return rc;
  rc = iis_build_augmented(model, w);
  guard.types_saved_ = m > 0 && w->saved_row_types[0] != '\0';
  if (rc) return rc;
  rc = read_augmented_counts(model, w);
  if (rc) return rc;

  iis_log_header(model, w);
  if (iis_logs_at(model, w, 3)) iis_log(model, "%s", "\nReoptimizing augmented model...\n");
  rc = first_solve(model, w, basisFlag);
  if (rc) return rc;

  build_ranked_lists(model, w);
  if (plan.zero_counts) {
    if (n_iis_rows) *n_iis_rows = 0;
    if (n_suf_rows) *n_suf_rows = 0;
    if (n_iis_bounds) *n_iis_bounds = 0;
    if (n_suf_bounds) *n_suf_bounds = 0;
  }

  if (level & 1) {
    if (iis_logs_at(model, w, 1)) iis_log(model, "%s", "\n\nSearching for necessary constraints.\n");
    rc = plan.rows(model, w, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds);
    if (rc) return rc;
    iis_poll(model);
    iis_phase_summary(model, w, 1);
  }
  if (level & (2 | 8)) {
    if (iis_logs_at(model, w, 1)) iis_log(model, "%s", "\n\nSearching for necessary variable bounds.\n");
    rc = iis_bound_step(model, w, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds, cols,
                        bound_types, w->saved_lower, w->saved_upper, w->eq_rows, w->n_eq_rows);
    if (rc) return rc;
    iis_poll(model);
    iis_phase_summary(model, w, 2);
  }
  rc = iis_reset_full_model(model, w, w->saved_lower, w->saved_upper);
  if (rc) return rc;
  if (level & 4) {
    if (iis_logs_at(model, w, 1)) iis_log(model, "%s", "\n\nSearching for sufficient constraints.\n");
    r->nActiveNodes = r->nIisRows + ((level & 8) ? r->nIisBnds : 0);
    rc = iis_sufficient_rows(model, w, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                             w->eq_rows, w->n_eq_rows);
    if (rc) return rc;
    iis_poll(model);
    iis_phase_summary(model, w, 4);
  }
  if (level & 8) {
    if (iis_logs_at(model, w, 1)) iis_log(model, "%s", "\n\nSearching for sufficient variable bounds.\n");
    r->nActiveNodes = r->nIisBnds;
    rc = iis_sufficient_bounds(model, w, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
                               cols, bound_types, w->saved_lower, w->saved_upper);
    if (rc) return rc;
    iis_poll(model);
    iis_phase_summary(model, w, 8);
  }
  return 0;
}

}  // namespace

void iis_poll(KXmodel model) {
  const IisResult *r = iis_result_of(model);
  if (!r) return;
  (void)env_callback_dispatch(model, r->tsStart, -1.0, KX_LOC_IIS, 1);
}

int iis_run_filter(KXmodel model, const IisFilterPlan &plan, int *n_suf_rows, int *n_iis_rows,
                   int *rows, int *n_suf_bounds, int *n_iis_bounds, int *cols,
                   int *bound_types) {
  if (!n_iis_rows && !rows) return KXERR_ILLEGAL_NULL_POINTER;
  IisWork w{};
  RestoreGuard guard(model, &w);
  int rc;
  try {
    rc = run(model, &w, guard, plan, n_suf_rows, n_iis_rows, rows, n_suf_bounds, n_iis_bounds,
             cols, bound_types);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  return guard.finish(rc);
}
