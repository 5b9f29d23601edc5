// Steps that the loaders and the additions of quadratic, cone, set and semicontinuous
// data share: marking a stored solution as out of date, dropping the integer solution
// and releasing derived solver data.
#pragma once

#include "model/model.h"

// A code of the data interface that has no message text.
constexpr int MDL_ERR_ROW_HAS_QC_TERMS = 2062;    // a row already has quadratic terms

// True for a model that holds no data (nothing was loaded, or it was cleared): the
// loaders of per-column and per-row data (bases, priorities, start points, types,
// names, block structures) refuse it with 2009 instead of loading empty lists.
inline bool mdl_has_no_data(KXmodel m) { return m && m->nLoadState == KX_STATUS_UNLOADED; }

// True on the working model of a branch-and-bound solve.
bool mdl_is_working_copy(KXmodel m);

// True while the cut pool's rows are part of the model's LP.
bool mdl_pool_rows_merged(KXmodel m);

// When a solution record exists: model status 14, primal status 12 unless it is 13,
// method field 0, then the record is re-sized to the model.  0, or 2001 when the
// re-size fails (the record is then gone).
int mdl_mark_solution_stale(KXmodel m);

// The closing steps of the quadratic, cone, set and semicontinuous loaders: the
// stored solution marked out of date, the integer solution dropped unless the pool
// rows are merged, the solver memory released.  0 or 2001 (from the re-size).
int mdl_load_closing(KXmodel m);

// KX_IPARAM_NLP_CONVEX of the model (kept in its MIP options).
void mdl_set_nlp_convex(KXmodel m, int value);

// Larger of a capacity and a count, at least 1: the size of a per-column or per-row
// array.
inline int mdl_cap(int alloc, int count) {
  const int c = alloc > count ? alloc : count;
  return c > 0 ? c : 1;
}

// Copies n sets (types, optional cardinalities, members between consecutive starts)
// into the new set arrays from set index `first` and member position `pos`; returns
// the member position after the last one copied.
int mdl_copy_sets(int n, int first, int pos, const char *types, const int *card,
                  const int *starts, const int *members, char *newTypes, int *newCard,
                  int *newBeg, int *newLen, int *newCols);

// Frees the model's set arrays and puts the new ones in their place (counts are the
// caller's).
void mdl_install_set_arrays(KXmodel m, char *types, int *card, int *beg, int *len, int *cols);
