// Reductions that the pass loop calls but that do not reduce yet: implied-bound fixing
// and forcing rows.  Their postsolve needs the dual of the forcing row chosen from all
// of its columns' reduced costs, which no undo record provides yet.
// Each reports that it changed nothing, so the loop runs its other passes as usual.
#include "presolve/presolve_ctx.h"

int pre_forcing_rows(LpPresolveCtx *) { return PRE_R_NONE; }
int pre_implied_fix_cols(LpPresolveCtx *) { return PRE_R_NONE; }
