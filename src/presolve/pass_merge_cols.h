// Merging of two parallel columns, shared by the 'dcp' pass and the column singletons
// of one row.
#pragma once

#include "presolve/presolve_ctx.h"

// Column j1 (a_1 = alpha a_2 over the live rows, c_1 = alpha c_2, checked by the
// caller) is merged into column j2: j2 stands for x_2 + alpha x_1 with the bounds of
// that sum, j1 goes, and the merged-column record lets postsolve split the value.
// The activities of j2's rows are rebuilt unless resetRows is false: then they are only
// flagged inexact, and the caller rebuilds them (pre_reset_column_rows) once after a run
// of merges into the same column.  PRE_R_REMOVED or PRE_R_NOMEM.
int pre_merge_parallel_cols(LpPresolveCtx *ctx, int j1, int j2, double alpha,
                            bool resetRows = true);
// Rebuilds the activities of column j's live rows that are flagged inexact.
void pre_reset_column_rows(LpPresolveCtx *ctx, int j);
