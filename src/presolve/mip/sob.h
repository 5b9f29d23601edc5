// The 'sob' passes over rows with one binary beside other columns.
#pragma once

#include "presolve/mip/mip_presolve.h"

// Rows with one binary and parallel other parts: a row that the other of a pair makes
// redundant (over the values of the binaries, or over those a shared set row allows)
// goes.  0 nothing, 1 rows removed.
int mprb_sob_first(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Index + 1 of the only live packing set row holding both columns j and k, 0 when none
// or more than one; *complA / *complB say that the row holds the complement of j / k.
int mprb_common_set_row(const MipPresolveCtx *ctx, int j, int k, int *complA, int *complB);
// Continuous columns switched on by a binary of their own and parallel in every other
// row: implications between their indicator literals, and groups of three or more with
// equal costs and bounds merged into one column and a counter (record 14).  0, 1, 3.
int mprb_sob_switched_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// The literal of binary j (j + 1, or -(j + 1) for its complement) that must be true for
// column y to be positive, from j's only row y <= M x (or M (1 - x)) with M >= ub(y);
// 0 when j's row is not such a row.
int mprb_indicator_literal(const MipPresolveCtx *ctx, int j, int y);
