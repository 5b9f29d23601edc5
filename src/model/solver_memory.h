// Release of a model's derived solver data (simplex work, external-solver data,
// interior-point task, presolved model and its record, matrix copies, cached row
// lengths, name tables), in whole or in the parts that model edits need.
//
// The name tables varHash, conHash and coneHash are built with their own names/text
// fields as the owner arrays, so releasing a built table frees those two arrays, then
// the table, then clears the record and its built flag.
#pragma once

#include "kavor.h"

struct NameHash;

// The simplex work alone (nothing when there is none).
void opt_free_simplex_work(KXmodel model);
// Steps 7 and 8: the presolved model and its postsolve record.
void opt_discard_presolved_model(KXmodel model);
// Simplex work, external-solver data, interior-point task, presolved model, record.
void opt_free_solver_work(KXmodel model);
// pNlpMat1, then pNlpMat2 with pNlpMat3.
void opt_free_matrix_copies(KXmodel model);
// The row name table and the cached row lengths.
void opt_free_row_names(KXmodel model);
void opt_free_col_name_hash(KXmodel model);
void opt_free_row_name_hash(KXmodel model);
void opt_free_cone_name_hash(KXmodel model);

// Frees a name table built with its own names/text as owner arrays and clears it.
void opt_release_name_table(NameHash *table, int *built);
