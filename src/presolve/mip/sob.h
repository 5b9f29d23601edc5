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
