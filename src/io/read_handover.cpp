// Derived-data clean-up and statistics marking for the readers' model hand-over.
#include "io/read_handover.h"

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"

void read_drop_derived(KXmodel m) {
  // Derived data of the (empty) model that was there before no longer fits it.
  KXfreeSolverMemory(m);
  KXfreeHashMemory(m);
  mdl_free_lp_solution(&m->pSolution);
  mdl_free_mip_solution(&m->pMipSolution);
  mdl_free_gop_solution(&m->pGopSolution);
  if (m->pModelStats) m->pModelStats->nStatsValid = 0;
}

void read_mark_stats(KXmodel m) {
  if (m->pModelStats && opt_is_host_level(m)) m->pModelStats->nStatsValid = 1;
}
