// The three per-row phases that the 'spg' step hands its item lists to: the cover of a
// row whose continuous columns binaries switch off, phase B on a general row and phase
// A on a set row.  All three share the step's arrays (item lists, position marks, item
// counters, the touched-column list with the group rows after its first n ints, the
// column marks) and leave the marks zero on return.
#pragma once

#include "presolve/mip/mip_presolve.h"

struct MipOptions;

// Row r (class 9, 16, 24 or 25) covered by the GUB items of its binaries and of the
// binaries that switch its linked columns; tightened or removed, columns fixed.  0
// nothing, 1 changed, 2 coefficients rewritten, 3 memory, negative infeasible.
int gub_vub_row_cover(MipPresolveCtx *ctx, int r, int itemCount, int *itemRow, const int *colItemBegin,
                      const int *colItems, int *itemBuf, PresolveRecord *undo, MipPresolveCounts *counts,
                      MipOptions *opts, int *colPos, int *itemHits, double *realWork, int *scratch, int realWorkCap,
                      int scratchCap, int coefOn, int unused, int *touchedCols, int *touchedCount, int *colWork,
                      int *colMark, const int *vubLink);

// Phase B on the general row r: equality set rows cancelled out of r, unit and cover
// rows handed to their routines, r tightened by its group-wise activity.  marked:
// the closing pass over the rows flagged 8 (markedRows null there).  0 nothing, 1
// changed, 2 r's coefficients rewritten, 3 memory, negative infeasible.
int gub_general_row_reduce(MipPresolveCtx *ctx, int r, int unused, int *itemRow, const int *colItemBegin,
                           const int *colItems, int *itemBuf, PresolveRecord *undo, MipPresolveCounts *counts,
                           MipOptions *opts, int *colPos, int *itemHits, double *realWork, int *intWork,
                           int realWorkCap, int intWorkCap, int coefOn, int marked, int *touchedCols,
                           int *touchedCount, int *markedRows, int uncovered, int *colWork, int *colMark);

// Phase A on set row g: the GUB cover of g against the other set rows and items.
// listKeep (the closing pass): touchedCols is appended to without being cleared, and
// every entry is a literal: +(c + 1) (c to 1) or -(c + 1) (c to 0), for the fixings
// left to the caller and, in the same form, for those the phase made itself (the caller
// passes over columns that are no longer live).  stale: the
// item lists no longer describe the model (set rows read from the matrices).
// *closingRequest is set when the closing pass is wanted, *repeat when g grew.  0
// nothing, 1 changed, 4 an equality set row subtracted from another, 3 memory,
// negative infeasible.
int gub_row_overlap_reduce(MipPresolveCtx *ctx, int g, int rowBufCap, int *itemRow, int *rowItem,
                           const int *colItemBegin, const int *colItems, int *itemBuf, PresolveRecord *undo,
                           MipPresolveCounts *counts, MipOptions *opts, int *colPos, int *itemHits, int *colWork,
                           int *colMark, int *rowWork, double *realWork, int *intWork, int recBufCap,
                           int intWorkCap, int unused, int listKeep, int *closingRequest, int *touchedCols,
                           int *touchedCount, int unused2, int stale, int *repeat);
