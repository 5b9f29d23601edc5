// Closing steps shared by the model data loaders.
#include "model/load_common.h"

#include "mip/mip_options.h"
#include "model/solution.h"
#include "simplex/lp_options.h"

bool mdl_is_working_copy(KXmodel m) { return m->pLpOptions && m->pLpOptions->nBnbMode != 0; }

bool mdl_pool_rows_merged(KXmodel m) { return m->pLpOptions && m->pLpOptions->nCutRowsInLp != 0; }

int mdl_mark_solution_stale(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return 0;
  s->nModelStatus = KX_STATUS_LOADED;
  if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
  s->nMethodPlus1 = 0;
  return mdl_resize_lp_solution(m);
}

int mdl_load_closing(KXmodel m) {
  const int rc = mdl_mark_solution_stale(m);
  if (!mdl_pool_rows_merged(m) && m->pMipSolution) mdl_free_mip_solution(&m->pMipSolution);
  KXfreeSolverMemory(m);
  return rc;
}

void mdl_set_nlp_convex(KXmodel m, int value) {
  if (m->pMipOptions) m->pMipOptions->nNlpConvex = value;
}
