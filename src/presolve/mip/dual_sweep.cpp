// Dual reductions over row thresholds.  None is made yet: the sweep reports that
// nothing changed, so the group goes on with its other steps.
#include "presolve/mip/mip_presolve.h"

int mpre_dual_reductions(MipPresolveCtx *, MipPresolveCounts *, int) { return MPRE_NONE; }
