// The instruction-list side of the model edits: while a model's instruction lists are
// the master copy of its functions, row types, bounds, new columns and deleted rows
// and columns are written to the lists as well, so that the lists and the model's
// data describe the same model.
#pragma once

#include <vector>

#include "model/model.h"

// True when the edits of rows, columns and bounds go to the lists too (the lists are
// the master copy and the model takes no part in a global solve); bounds also not
// while a branch-and-bound, local nonlinear or multistart solve works on the model.
bool mdl_inst_follows_edits(KXmodel model);
bool mdl_inst_follows_bounds(KXmodel model);

// The new row types of the rows that the lists hold.
void mdl_inst_row_types(KXmodel model, int n, const int *rows, const char *types);
// The new bounds, unclamped, of the columns that the lists hold.
void mdl_inst_bounds(KXmodel model, int n, const int *cols, const double *vals, bool lower);

// Columns appended to the model (the model already holds them): their variables, and
// their costs and coefficients as linear terms at the end of the objective and of their
// rows.  0, 2001, or 2024 for a type other than 'C', 'I' and 'B'.
int mdl_inst_add_columns(KXmodel model, int nOld, int n, const char *types, const int *starts,
                         const int *lengths, const double *values, const int *rows,
                         const double *costs, const double *lower, const double *upper);

// True when changed linear coefficients go to the lists (mdl_inst_linear_terms).
bool mdl_inst_takes_terms(KXmodel model);
// Changed linear coefficients of functions that the lists hold: for each k, the term
// delta[k] x_cols[k] goes to the end of function funcs[k] (objective block when
// objective is set, row block otherwise); zero deltas add nothing.  Not while a
// branch-and-bound, local nonlinear, dual or multistart solve works on the model, nor
// while the model's data are reloaded from the lists: those edits are not the host's.
// 0 or 2001.
int mdl_inst_linear_terms(KXmodel model, bool objective, int n, const int *funcs, const int *cols,
                          const double *delta);

// Unmarks (map entry -1) the columns that a deletion must keep: those that occur
// nonlinearly, and those that the code names in a vector or least-squares operand,
// which cannot be rewritten.  The map is renumbered and *marked counted again.
void mdl_inst_protect_columns(KXmodel model, std::vector<int> &map, int *marked);
// After the model's columns went: the variable table is compacted and the code
// rewritten through map (old column -> new column, -1 deleted).  0 or an error code.
int mdl_inst_delete_columns(KXmodel model, const std::vector<int> &map);
// After the model's rows went: the functions of the deleted rows leave the lists.
void mdl_inst_delete_rows(KXmodel model, const std::vector<int> &map);
