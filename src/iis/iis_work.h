// The working state of one IIS filter run and the routines the filters share.
//
// A filter run changes the caller's model in place: the costs become 0, every row gets
// elastic columns (or, under the original-row norm, is switched off by its type), and
// rows and bounds are switched off and on one at a time and the model re-solved.  Every
// exit restores the model.  m and n are the row and column counts when the run starts.
#pragma once

#include <vector>

#include "kavor.h"
#include "model/model.h"

struct IisResult;

// Infeasibility norms (KX_IPARAM_IIS_INFEAS_NORM).
enum IisNorm {
  IIS_NORM_FREE = 0,     // chosen by model kind
  IIS_NORM_ONE_OBJ = 1,  // L-one violation in the objective
  IIS_NORM_INF_OBJ = 2,  // largest violation in the objective
  IIS_NORM_ONE_ORG = 3,  // rows switched off by their type, no elastic columns
  IIS_NORM_ONE_BND = 4   // elastic columns opened by their upper bound
};

// Filter methods (KX_IPARAM_IIS_METHOD).
enum IisMethod {
  IIS_METHOD_DEFAULT = 0,
  IIS_METHOD_DELETION = 1,
  IIS_METHOD_ADDITIVE = 2,
  IIS_METHOD_GEN_BINARY = 3,
  IIS_METHOD_DFS_BINARY = 4,
  IIS_METHOD_FAST_SCAN = 5,
  IIS_METHOD_ELASTIC = 6
};

// Entry of the ranked row and column lists.  state: -1 undecided, 0 dropped (not in
// the IIS), 1 kept (in the IIS).
struct IisRankEntry {
  int index;
  int key;
  int state;
};

struct IisWork {
  int phase;  // search under way: 1, 2, 4 or 8 (the bit of the level); 0 before
  int n_rows, n_cols;
  int nnz, qc_nnz, nlp_nnz, nlpobj_nnz, n_bin, n_int, cone_nnz;
  char *saved_row_types;  // m+1
  char *saved_col_types;  // n+1
  double *saved_costs, *saved_lower, *saved_upper;  // n each
  double objconst0;
  // The objective's quadratic coefficients at the start, in the order of the model's
  // quadratic terms; they are 0 during the run, like the costs.
  double *saved_obj_qc;
  int n_obj_qc;
  int *col_status;  // n+2m+1: working basis of the augmented model
  int *row_status;  // 3m+1
  int *ltf_row_order, *ltf_col_order, *ltf_row_pos, *ltf_col_pos;  // with level bit 16
  int last_status;
  double feas_tol;
  int aug_rows, aug_cols, aug_nnz, aug_qc_nnz, aug_nlp_nnz, aug_nlpobj_nnz;
  int n_elastic;      // m + n_eq_rows, 0 under norm 3
  int *elastic_cols;  // n+2m
  double elastic_weight;
  int n_eq_rows;
  int *eq_rows;  // m+1, ascending
  int *col_index, *row_index;  // 0..n-1 and 0..m-1
  IisRankEntry *row_list, *col_list;
  double *scratch;  // n+2m
  int row_pos, col_pos;
  int trace_rows;
  double trace_clock;
  int use_sfilter, use_efilter, use_gop;
  int has_integers, has_nonlinear, is_pure_lp, has_quadratic, has_cones;
  int norm;
  int print_level;
  int method;
  int n_solves;
  int level;
  int rank_mode;  // 2 row order by the lower-triangular form, 1 by row length, 0 as is
  KXmdlCallbackFn saved_callback;
  void *saved_cb_data;
  int first_solve;
  // Set while the caller of a sub-solve reads the optimal elastic point itself, not
  // only the verdict (the elastic filter's row search): an undecided integer solve is
  // then not settled as a feasibility problem (iis_solve_subproblem).
  int wants_optimum;
  int top_method, top_fallback, reopt_method, reopt_fallback;
  double slice_rhs;
  // What the augmentation added, so that the restore removes exactly that.
  int n_added_cols;
  int n_added_rows;
  char tag[64];  // text of the latest decision, shown in the trace table
};

// ---- State (iis_state.cpp) ------------------------------------------------------

// Allocates the arrays of the state for n_rows, n_cols and level; 0 or 2001.
int iis_alloc_state(KXmodel model, IisWork *w);
// Frees every array of the state and clears its pointers.
void iis_free_state(IisWork *w);
// The IIS record of the model, or of its parent model; null when neither has one.
IisResult *iis_result_of(KXmodel model);

// Comparison functions for the standard sort and binary-search routines.
int iis_cmp_key_desc(const void *a, const void *b);
int iis_cmp_index_asc(const void *a, const void *b);
int iis_cmp_int_asc(const void *a, const void *b);

// Position of row r in eq_rows, or -1.
int iis_eq_position(const IisWork *w, int r);

// Adds the iteration counts of a solve's solution record, when there is one, to an
// IIS or IUS record.
template <class Record, class Solution>
void iis_add_iterations(Record *r, const Solution *s) {
  if (!s) return;
  r->dSimIter += s->dSimIter;
  r->dBarIter += s->dBarIter;
  r->dNlpIter += s->dNlpIter;
}

// ---- Options and model-kind defaults (iis_defaults.cpp) --------------------------

// Reads the model's sizes into w: columns, rows and the counts of nonzeros, binary and
// integer columns.  0, or the code of the first read that fails.
int iis_read_sizes(KXmodel model, IisWork *w);
int iis_work_init(KXmodel model, IisWork *w);
// *basisRc: for a pure LP the result of copying the model's basis (0 when copied).
int iis_apply_kind_defaults(KXmodel model, IisWork *w, int *basisRc);
int iis_choose_solve_methods(KXmodel model, IisWork *w);
const char *iis_norm_name(int norm);
const char *iis_method_name(int method);

// ---- Sub-problem solves (iis_subsolve.cpp, iis_dual_bounds.cpp) -----------------

// One solve of the working model; *verdict 1 feasible, 0 infeasible, -1 undecided.
int iis_solve_subproblem(KXmodel model, IisWork *w, int *verdict);
int iis_classify_solution(KXmodel model, IisWork *w);
int iis_add_cone_slice_row(KXmodel dual, IisWork *w);
int iis_bounds_from_dual(KXmodel dual, KXmodel model, IisWork *w, int *n_suf_bounds,
                         int *n_iis_bounds, int *cols, int *bound_types,
                         const double *dual_costs);

// ---- Augmented model (iis_augment.cpp) -------------------------------------------

int iis_build_augmented(KXmodel model, IisWork *w);
int iis_drop_row(KXmodel model, IisWork *w, int r);
int iis_enforce_row(KXmodel model, IisWork *w, int r);

// ---- Warm start (iis_warm_start.cpp) ----------------------------------------------

int iis_warm_start(KXmodel model, IisWork *w, int basisFlag);

// ---- Trace table, header and summaries (iis_trace.cpp) ---------------------------

// Formats one message and hands it to the model's log callback, when it has one.
void iis_log(KXmodel model, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// True when the model has a log callback and the run's print level is at least level.
bool iis_logs_at(KXmodel model, const IisWork *w, int level);
void iis_log_header(KXmodel model, IisWork *w);
// Rows and bounds still under test, by the search under way.
void iis_under_test(const IisWork *w, const IisResult *r, int *rows, int *bounds);
int iis_trace_line(KXmodel model, IisWork *w, int location, const int *n_iis_rows,
                   const int *n_iis_bounds, const int *n_suf_rows, const int *n_suf_bounds,
                   int rows_under_test, int bounds_under_test, const char *tag, int force);
// The trace line with the counts of the IIS record and the state's own tag; -1 when
// the model has neither an IIS record nor a parent model.
int iis_trace_now(KXmodel model, IisWork *w, int force);
void iis_phase_summary(KXmodel model, IisWork *w, int bit);
// Sets the state's tag (formatted only at print level 3 or more with a log callback).
void iis_set_tag(KXmodel model, IisWork *w, const char *fmt, int index);

// ---- Skeleton of the filter drivers (iis_skeleton.cpp) ---------------------------

// The necessary-row search of a method.
typedef int (*IisRowSearch)(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows,
                            int *rows, int *n_suf_bounds, int *n_iis_bounds);

struct IisFilterPlan {
  int use_ltf;         // rank rows by the lower-triangular form when the level asks
  int zero_counts;     // clear the four counts before the searches
  IisRowSearch rows;   // the necessary-row search
};

int iis_run_filter(KXmodel model, const IisFilterPlan &plan, int *n_suf_rows, int *n_iis_rows,
                   int *rows, int *n_suf_bounds, int *n_iis_bounds, int *cols,
                   int *bound_types);

// Allocates the state's arrays (iis_alloc_state), numbers the n columns and m rows in
// order, and saves the model's objective constant, costs, bounds and column types
// into the state.  0, or the code of the first call that fails.
int iis_save_model(KXmodel model, IisWork *w);

// Puts the caller's model back from the state: objective constant, costs and bounds
// of the n columns, the columns and rows the augmentation added, the row types (when
// rowTypesSaved) and the column types; and moves the pending iteration counters of
// the model's solution into its totals.  A null state moves the counters only.  Each
// part is put back even when another one fails.  0, or the code of the last restoring
// call that failed.
int iis_restore_model(KXmodel model, IisWork *w, bool rowTypesSaved);

// The code of a run that ended with code and whose restore gave bad: code after a
// restore without failure, 2001 when the restore ran out of memory, else 2015.
int iis_restore_code(int bad, int code);

// The code of a run that a call of the interface failed with rc: a failed allocation
// stays 2001 (the caller can free memory and try again), every other failure is 2015.
inline int iis_failed_call(int rc) {
  return rc == KXERR_NOT_ENOUGH_MEMORY ? KXERR_NOT_ENOUGH_MEMORY : KXERR_INTERNAL_ERROR;
}

// Puts the bounds of the first n columns back from lower and upper, changing only the
// columns whose bound differs: the bounds of a semicontinuous column cannot be set
// (the model refuses a whole call that names one), and the filters never change
// them.  0, or the code of a refused call.
int iis_put_back_bounds(KXmodel model, int n, const double *lower, const double *upper);

// Whether column j is semicontinuous: its bounds belong to its restriction, like an
// integer column's integrality, and stay in force through the analysis.
bool iis_is_semicontinuous(KXmodel model, int j);

// Polls the dispatcher once, forced, at the IIS location.
void iis_poll(KXmodel model);

// ---- Bound and sufficiency searches (iis_bounds.cpp, iis_sufficient.cpp) --------

int iis_bound_step(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                   int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                   const double *saved_lower, const double *saved_upper, int *eq_rows,
                   int n_eq_rows);
int iis_reset_full_model(KXmodel model, IisWork *w, const double *saved_lower,
                         const double *saved_upper);
int iis_sufficient_rows(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                        int *n_suf_bounds, int *n_iis_bounds, int *eq_rows, int n_eq_rows);
int iis_sufficient_bounds(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows,
                          int *rows, int *n_suf_bounds, int *n_iis_bounds, int *cols,
                          int *bound_types, const double *saved_lower,
                          const double *saved_upper);

// ---- Deletion filter (iis_deletion.cpp, iis_sensitivity.cpp) ---------------------

int iis_filter_deletion(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                        int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                        void *reserved);
int iis_deletion_step(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                      int *n_suf_bounds, int *n_iis_bounds);
int iis_sensitivity_filter(KXmodel model, IisWork *w, int start, int *n_dropped);
// The largest coefficient size of each of the first m rows over the model's first n
// columns, at least 1: the factor by which a row's dual price is judged.
std::vector<double> iis_row_sizes(KXmodel model, int m, int n);
// True when the latest sub-solve ended at an optimal point, whose prices the
// sensitivity passes may use.
inline bool iis_solution_is_optimal(const IisWork *w) {
  return w->last_status == KX_STATUS_OPTIMAL || w->last_status == KX_STATUS_BASIC_OPTIMAL;
}

// ---- Elastic filter (iis_elastic.cpp) ---------------------------------------------

int iis_filter_elastic(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                       int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                       void *reserved);
// Fixes the elastic columns that carry violation until the hard rows are infeasible
// together.  0 (at once under a norm other than L-one), 2023 from the trace printer,
// the code of a failed sub-solve, or 2019 when a pass finds no violation to fix.
int iis_elastic_step(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                     int *n_suf_bounds, int *n_iis_bounds);

// ---- Fast scan filter (iis_fast_scan.cpp) -----------------------------------------

// The row scan: solves the dual model (state D) and appends the caller's rows whose
// multipliers are not zero to rows.  A dual solution without a nonzero value is solved
// once more with every dual cost -1.0; a second one ends with 2019.
int iis_filter_fast_scan(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                         int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                         void *reserved);
int iis_fast_scan_rows(KXmodel model, IisWork *S, KXmodel dual, IisWork *D, int *n_iis_rows,
                       int *rows);

// ---- Binary-search filters (iis_gbs.cpp, iis_dfbs.cpp) -----------------------------

int iis_filter_gbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                   int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                   void *reserved);
int iis_filter_dfbs(KXmodel model, int *n_suf_rows, int *n_iis_rows, int *rows,
                    int *n_suf_bounds, int *n_iis_bounds, int *cols, int *bound_types,
                    void *reserved);
// The necessary-row searches; each writes the IIS rows into rows and their count into
// n_iis_rows.  0, 2001, 2015, 2023, 2019 for a sub-solve without verdict, or the
// code of a failed sub-solve or basis load.
int iis_gbs_step(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                 int *n_suf_bounds, int *n_iis_bounds);
int iis_dfbs_step(KXmodel model, IisWork *w, int *n_suf_rows, int *n_iis_rows, int *rows,
                  int *n_suf_bounds, int *n_iis_bounds);
