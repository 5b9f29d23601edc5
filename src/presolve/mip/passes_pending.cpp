// Passes of the MIP presolve that change nothing yet: the loop and the driver call
// them at their places, so that each can take its reductions in later.
#include "presolve/mip/mip_presolve.h"

int mpre_final_gub_passes(MipPresolveCtx *, MipPresolveCounts *) { return MPRE_NONE; }

