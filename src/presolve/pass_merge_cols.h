// Merging of two parallel columns, shared by the 'dcp' pass and the column singletons
// of one row.
#pragma once

#include <algorithm>
#include <cmath>

#include "presolve/presolve_ctx.h"

// Whether c1 = alpha c2 closely enough to merge column 1 into column 2.  The merged
// column prices x_1 at alpha c2, so the costs must agree relative to their size and not
// only to within an absolute tolerance: a column of wide range multiplies any
// difference (a zero cost against 1e-13 on a free column is no match).
inline bool pre_costs_in_ratio(double c1, double alpha, double c2) {
  const double merged = alpha * c2, gap = std::fabs(c1 - merged);
  return gap <= 1e-12 * (1.0 + std::fabs(c1)) &&
         gap <= 1e-12 * std::max(std::fabs(c1), std::fabs(merged));
}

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
