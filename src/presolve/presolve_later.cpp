// Reductions that the pass loop calls but that do not reduce yet: column singletons
// of one row, and implied-bound fixing and forcing rows.
// Each reports that it changed nothing, so the loop runs its other passes as usual.
#include "presolve/presolve_ctx.h"

int pre_row_singleton_cols_lp(LpPresolveCtx *, int, const std::vector<int> &) {
  return PRE_R_NONE;
}
int pre_forcing_rows(LpPresolveCtx *) { return PRE_R_NONE; }
int pre_implied_fix_cols(LpPresolveCtx *) { return PRE_R_NONE; }
