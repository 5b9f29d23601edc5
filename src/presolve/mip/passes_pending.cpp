// Passes of the MIP presolve that change nothing yet: the loop and the driver call
// them at their places, so that each can take its reductions in later.
#include "presolve/mip/mip_presolve.h"

int mpre_pass_sca(MipPresolveCtx *, PresolveCounts *) { return MPRE_NONE; }
int mpre_final_gub_passes(MipPresolveCtx *, PresolveCounts *) { return MPRE_NONE; }
int mpre_pass_sp2(MipPresolveCtx *, PresolveCounts *) { return MPRE_NONE; }
int mpre_pass_sps(MipPresolveCtx *, PresolveCounts *) { return MPRE_NONE; }
int mpre_pass_spg_final(MipPresolveCtx *, PresolveCounts *) { return MPRE_NONE; }
int mpre_scale_big_costs(MipPresolveCtx *, PresolveCounts *) { return 0; }
