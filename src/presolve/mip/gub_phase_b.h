// Phase B of the 'spg' step: one general row against the GUB items of its binaries.
#pragma once

#include "presolve/mip/gub_item_work.h"
#include "presolve/mip/mip_presolve.h"

// Row r (not a set row) against the GUB items that hold its binaries: unit rows (class
// 1) and cover rows (classes 4, 22) go to their routines against the equality set rows
// of their items; other rows take out or shift the equality set rows that lie in them;
// then r's entries are split into GUB groups and groups of their own, conflict edges
// are drawn from cover and unit rows, a redundant r goes, and r is tightened by its
// group-wise activity (forced groups, bounds and fixings, coefficients, and the short
// rows over its own binaries).  marked: the closing pass over the rows flagged for it
// (markedRows null there); uncovered: a row without GUB groups is still tightened when
// it is an inequality of class 1, 2 or 23.  W.touched (cleared on entry outside the
// marked pass; may be null) receives the columns fixed.  W.realWork must hold 2 len
// doubles and 2 len ints for a row of len entries; a row it cannot hold is left alone.
// 0 nothing changed, 1 changed, 2 changed and r's coefficients rewritten, 3 memory, a
// negative value when the model is infeasible, or a failing status passed on.
int gub_general_row_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W, int marked,
                           int *markedRows, int uncovered);
