// The model's cut pool: every cutting plane that branch and bound keeps for a model,
// held as extra rows beside the model's own rows.  Cut k is row m + k of the working
// model while the pool is merged into it (KXoptimize merges before and unmerges after
// each solve), and an inactive cut keeps its row with type 'N', so that switching a
// cut on or off is a change of one row type and the kept simplex work can be patched
// instead of being rebuilt.
//
// Every operation takes the model and finds the pool through it; an index outside
// 0 .. count - 1 in a list is skipped without error.  Results are 0 or an error code
// (2001 out of memory, 2024 a column that is not part of the cut).
#pragma once

#include <cstdint>

#include "kavor.h"

struct LMatrix;

// Flag bits of a cut.
enum {
  CUT_FLAG_SKIP = 8,      // never selected, listed, tested or switched by the scans
  CUT_FLAG_COUNTED = 16,  // counts in the statistics
  CUT_FLAG_CLIQUE = 32,   // clique cut: kept in the active-slack list while basic
  CUT_FLAG_BINARY = 64,   // every kept column is binary
  CUT_FLAG_MARKED = 128   // left out of the slack tests; its fixed columns never fold
};

struct CutPool {
  LMatrix *rows;           // row-wise: vector k holds cut k's entries, contiguous
  int *columnCounts;       // per model column: pool entries placed behind the column
  char *sense;             // 'L', 'G' or 'E' ('N' only inside a deletion)
  double *rhs;
  double *boundSlack;      // 1e30: none recorded
  double *maxAbsCoef;
  signed char *state;      // 0 inactive, 1 active (other values >= 0 kept as given)
  std::uint8_t *flags;     // CUT_FLAG_*
  std::uint8_t *cutClass;  // CUT_CLASS_*
  int *age;                // consecutive solves with the cut's row basic
  int count;
  int capacity;
  int columnCountsLength;  // model columns columnCounts was sized for
  int *changeList;         // merged row indices, then their new type characters
  int changeListCapacity;
};

// ---- Creation, growth and release -------------------------------------------------
CutPool *pool_alloc();
int pool_grow(KXmodel model, int addCuts, int addNonzeros);
void pool_reserve_nnz(KXmodel model, int need);
int pool_trim(KXmodel model);
void pool_free_rows(KXmodel model);

// ---- Adding and reading cuts ------------------------------------------------------
int pool_add_cuts(KXmodel model, int n, const signed char *states, const char *senses,
                  const int *starts, const double *values, const int *indices, const double *rhs,
                  int keepTiny, int maxCuts);
void pool_get_count(KXmodel model, int *countOut, signed char *statesOut);
void pool_get_cut(KXmodel model, int k, int *stateOut, int *flagsOut, int *classOut,
                  char *senseOut, int *nnzOut, int *indicesOut, double *valuesOut,
                  double *rhsOut);
void pool_peek_cut(KXmodel model, int k, int *stateOut, char *senseOut, int *classOut,
                   int *nnzOut, const int **indexPtrOut, const double **valuePtrOut,
                   double *rhsOut);
void pool_get_senses(KXmodel model, int n, const int *list, char *out);
void pool_get_rhs(KXmodel model, int n, const int *list, double *out);
void pool_get_flags(KXmodel model, int n, const int *list, int *out);
double pool_get_bound_slack(KXmodel model, int k);
double pool_get_max_coef(KXmodel model, int k);

// ---- Edits of the pool alone ------------------------------------------------------
void pool_set_flags(KXmodel model, int n, const int *list, const int *bits);
void pool_clear_flags(KXmodel model, int n, const int *list, const int *bits);
void pool_set_class(KXmodel model, int n, const int *list, const int *classes);
void pool_mark_cut(KXmodel model, int k);
void pool_lower_bound_slack(KXmodel model, int k, double value);
void pool_reset_ages(KXmodel model);
void pool_age_cuts(KXmodel model, const int *rowStatus);
int pool_set_cut_coef(KXmodel model, int k, int column, double value);
int pool_replace_cut(KXmodel model, int k, int nnz, double rhs, const int *indices,
                     const double *values, char sense, int cutClass);
int pool_widen_cuts(KXmodel model, const int *extra);
int pool_rewrite_cut(KXmodel model, int k, char sense, double rhs, int n, const int *indices,
                     const double *values, int *marker);
void pool_refresh_cut(KXmodel model, int k);

// ---- The pool in the working model ------------------------------------------------
// Merge and unmerge around a solve; 0 or an error code.
int pool_merge_into_model(KXmodel model);
void pool_unmerge_from_model(KXmodel model);
// Pool entries of column j (model not merged): count and pointers to the merged row
// indices and values.
int pool_column_entries(KXmodel model, int j, int *countOut, const int **rowIndicesOut,
                        const double **valuesOut);
int pool_activate_cuts(KXmodel model, int n, const int *list);
int pool_deactivate_cuts(KXmodel model, int n, const int *list);
int pool_update_active(KXmodel model, const int *rowStatus, int minAge, int noDeactivate,
                       int minLength);
int pool_set_senses(KXmodel model, int n, const int *list, const char *senses);
int pool_set_rhs(KXmodel model, int n, const int *list, const double *values);
int pool_delete_cuts(KXmodel model, int n, const int *list);
// Forgets the row-type changes recorded in the change list.
void pool_clear_changed_rows(KXmodel model);

// ---- Scans --------------------------------------------------------------------------
// Global bounds of the working model's columns, against which the scans fold fixed
// columns into stored cuts.  A null pointer folds nothing into the stored rows.
struct CutFoldBounds {
  const double *lb;
  const double *ub;
};
int pool_select_violated(KXmodel model, const double *x, const double *lb, const double *ub,
                         int *list, int *countOut, int limit, double tol, int maxLength,
                         const CutFoldBounds *global);
int pool_cut_is_slack(KXmodel model, const double *x, int k, int force, double tol1, double tol2);
struct CutSlackPair {
  int index;
  double magnitude;
};
int pool_list_slack_active(KXmodel model, const double *x, const double *lb, const double *ub,
                           CutSlackPair *pairs, int *countOut, int limit, double tol,
                           int minLength, const CutFoldBounds *global);
int pool_list_slack_inactive(KXmodel model, int *list, int *countOut, int limit, int minLength,
                             const double *x, double tol);
// Inactive counted cuts of at least minLength entries, neither skipped nor marked nor
// equations, whose slack at x normalised by max(1, |rhs|, max |a|) exceeds tol, in pool
// order, at most limit of them.  1 when any was listed.
int pool_select_loose_cuts(KXmodel model, int *list, int *countOut, int limit, int minLength,
                           int unused, const double *x, double tol);
int pool_list_removable(KXmodel model, int start, int *list, int *countOut, int limit,
                        int minLength, int longLength, int minAge, const double *x, double tol);
int pool_list_class_cuts(KXmodel model, int *list, int *countOut, int limit, int mode,
                         const double *x, double tol, int cutClass);
void pool_update_bound_slack(KXmodel model, int from, const double *lb, const double *ub);
int pool_fold_fixed_columns(KXmodel model, int newest, const double *lb, const double *ub,
                            const int *columnStatus, int keep);
