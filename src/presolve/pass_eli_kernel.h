// Elimination kernels shared by the doubleton-equality reduction and the 'eli' pass:
// the pivot choice for one column, the acceptance check of a substitution and the
// substitution itself on the working model, with its undo record.
#pragma once

#include "presolve/presolve_ctx.h"

struct EliPivot {
  int row = -1;        // pivot row, -1 for none
  double coef = 0.0;   // coefficient of the column in the pivot row
  bool isFree = false; // the column is free or its rows imply its bounds
};

// Picks the equality row through which column j would be substituted out: rows with at
// most maxRowLen live entries whose coefficient of j is large enough (threshold of the
// row's largest magnitude; doubleton rows always qualify).  True when j may go: a pivot
// row exists and j is free or implied free, or the pivot row is a doubleton.
bool pre_eli_choose_pivot(LpPresolveCtx *ctx, int j, int maxRowLen, double threshold,
                          EliPivot *out);

// Checks the substitution of j through row p: every changed coefficient must stay
// numerically safe, and for a doubleton row whose column j is bounded the bounds moved
// onto the other column must leave a range.  *fill receives the net change in
// nonzeros.  True when acceptable.
bool pre_eli_check(LpPresolveCtx *ctx, int p, int j, double apj, bool isFree, int *fill);

// Substitutes j out through row p and removes both, pushing the column-from-row record
// (with the other column of a doubleton row as partner when j is not free) and the
// removed-row record.  PRE_R_REMOVED, or PRE_R_NOMEM.
int pre_eli_substitute(LpPresolveCtx *ctx, int p, int j, double apj, bool isFree);
