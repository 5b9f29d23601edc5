// The objective-bound cut of the root from the strong-branching log.
#pragma once

#include "mip/tree/strong_branch.h"

// 1 when a "BOBJ" cut was added or the objective cut row was created, else 0 (the best
// bound may have been raised).
int bnb_objective_bound_cut(BnbContext *ctx, int node, const SbLog *log, int column, double z,
                            int depth);
