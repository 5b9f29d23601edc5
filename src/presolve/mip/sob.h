// The 'sob' passes over rows with one binary beside other columns.
#pragma once

#include <vector>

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

// A row with one binary that says w >= ratio * lit for the common rest w of its group
// (lit: the binary j, or ~j for its complement).
struct MprbSobRecord {
  int lit;
  int row;
  int cand;
  double ratio;
};
int mprb_cmp_ratio_asc(const void *p, const void *q);
// The rows of recs whose literals a covering row makes at least k true: w becomes a new
// column with lower bound max(k-th smallest ratio, restLow) (restLow: w with every
// column at its lower bound); 0, 1 rows removed, 2 rows removed and the column added.
int mprb_sob_cover_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<MprbSobRecord> recs,
                         double restLow);
// The rewriting of a covered group (recs sorted by ratio): *removed and *added say what
// was done; nothing changes when there is no room for the new column.
void mprb_sob_aggregate_rest(MipPresolveCtx *ctx, MipPresolveCounts *counts, int k, double restLow,
                             std::vector<MprbSobRecord> &recs, int *removed, int *added);
