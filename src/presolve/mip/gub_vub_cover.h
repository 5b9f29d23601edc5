// Stage 1 of the 'spg' step: a row whose continuous or general-integer columns are
// switched off by binaries of GUB items.
#pragma once

#include "presolve/mip/gub_item_work.h"
#include "presolve/mip/mip_presolve.h"

// Row r's entries split into GUB groups (the binaries of one item, and the columns that
// W.vubLink ties to a binary of that item through the literal the link names) and groups
// of their own, and the row tightened group-wise (gub_vub_row_tighten) while that asks
// for a repeat.  The row must hold at least one linked column and never a linked column
// together with its binary, nor two columns linked to one binary.  W.touched (cleared
// on entry) receives the columns fixed or tightened.  0 nothing changed (or the row does
// not qualify), 1 changed, or the tightening's status (2, 3, or negative: infeasible).
int gub_vub_row_cover(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, GubItemWork *W);
