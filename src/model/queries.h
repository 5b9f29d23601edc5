// Internal helpers of the model data getters.
#pragma once

#include <vector>

#include "model/hook_forward.h"
#include "model/model.h"

// Bound of column j into *value (required).  0, 2010, 2009 (not loaded or a negative
// callback location) or 2012.
int mdl_get_lower_bound_j(KXmodel model, int j, double *value);
int mdl_get_upper_bound_j(KXmodel model, int j, double *value);

// The common refusal of the getters: 2010 for a null model, 2009 when the model is not
// loaded or a callback forbids data queries (negative nCbLocation), else 0.
int mdl_query_check(KXmodel model);

// Size of a name text as the getters define it: the start of the last name plus its
// length plus 1; 0 when there are no members or no names.
int mdl_name_text_size(const int *offsets, const char *text, int count);

// Makes the per-column scan positions and per-row entry counts used by the row
// queries when they do not exist yet.  0 or 2001.
int mdl_make_row_scan_block(KXmodel model);

// Finds row i among column j's entries, starting from and updating the column's
// scan position; returns the position inside the column, or -1 when the row has no
// entry there.  The column's row indices must be ascending.
int mdl_scan_column_for_row(KXmodel model, int j, int i);

// The model's quadratic terms as the getters give them (row -1 is the objective).
struct QcTermList {
  std::vector<int> row, col1, col2;
  std::vector<double> value;
};
// Fills out (empty lists when the model has no terms); 0, 2001, or the getters' error.
int mdl_read_qc_terms(KXmodel model, QcTermList *out);

// A sub-model (reduced, block, scenario work model) takes the host's progress callback
// and log hooks from the model it stands for, as that model holds them now.
// It forwards them from then on: a host's later change on that model reaches it.
inline void mdl_take_progress_log_hooks(KXmodel dst, KXmodel src) {
  mdl_forward_hooks(dst, src, HOOK_PROGRESS | HOOK_LOG);
}

// Entries of column j: its stored length, or the distance to the next column's start
// when the model keeps no lengths.
inline int mdl_col_length(KXmodel m, int j) {
  return m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - m->paiAcols[j];
}

// Whether some column of the model's matrix holds an entry.
inline bool mdl_matrix_has_entries(KXmodel m) {
  for (int j = 0; j < m->nVars; ++j)
    if (mdl_col_length(m, j) > 0) return true;
  return false;
}
