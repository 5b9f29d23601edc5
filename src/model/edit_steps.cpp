// Shared closing steps of model edits (see edit_steps.h).
#include "model/edit_steps.h"

#include "driver/host_level.h"
#include "driver/info/model_stats.h"
#include "model/load_common.h"
#include "env/options/lp_options.h"
#include "mip/cut_pool.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "simplex/simplex_work.h"

ExtSolverRecord *mdl_ext_record(KXmodel m) { return m->pEnv ? m->pEnv->extSolver : nullptr; }

void mdl_drop_presolve(KXmodel m) { opt_discard_presolved_model(m); }

void mdl_release_solver(KXmodel m) { KXfreeSolverMemory(m); }

void mdl_release_analyses(KXmodel m) {
  mdl_free_block_structure(&m->pBlockStructure);
  // A search that is running owns its record and writes to it after every sub-solve;
  // the edits its own sub-solves make (branch and bound on the full model deletes
  // coefficients) must not free it under it.
  if (m->pIisResult && !m->pIisResult->nDone) mdl_free_iis_record(&m->pIisResult);
  if (m->pIusResult && !m->pIusResult->nDone) mdl_free_ius_record(&m->pIusResult);
}

void mdl_cut_pool_stale(KXmodel m) {
  if (m->pCutPool) m->nCutPoolMergeCurrent = 0;
}

void mdl_stats_stale(KXmodel m) {
  if (m->pModelStats && opt_is_host_level(m)) m->pModelStats->nStatsValid = 0;
}

void mdl_reset_solution_partial(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return;
  s->nModelStatus = KX_STATUS_LOADED;
  if (s->nPrimalStatus != KX_STATUS_UNLOADED) s->nPrimalStatus = KX_STATUS_UNKNOWN;
  s->nMethodPlus1 = 0;
}

void mdl_reset_solution(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  if (!s) return;
  if (s->nBasisStatus != KX_STATUS_UNLOADED) s->nBasisStatus = KX_STATUS_LOADED;
  mdl_reset_solution_partial(m);
}

void mdl_mip_status_unknown(KXmodel m) {
  if (!mdl_is_working_copy(m) && m->pMipSolution) m->pMipSolution->nMipStatus = KX_STATUS_UNKNOWN;
}

void mdl_drop_mip_solution(KXmodel m) {
  if (!mdl_is_working_copy(m)) mdl_free_mip_solution(&m->pMipSolution);
}

SimplexWork *mdl_patchable_work(KXmodel m) {
  SimplexWork *w = m->pSimplexWork;
  if (!w) return nullptr;
  // A working model whose cut pool is held apart keeps the pool's rows in its
  // context after the model's own rows.
  const int poolRows = !m->nCutPoolMerged && m->nCutPoolMergeCurrent && m->pCutPool &&
                               m->pLpOptions && m->pLpOptions->nCutRowsInLp
                           ? m->pCutPool->count
                           : 0;
  if (w->nCannotPatch || w->n != m->nVars || w->m != m->nCons + poolRows) {
    mdl_release_solver(m);
    return nullptr;
  }
  return w;
}

void mdl_nlp_objective_changed(KXmodel m) {
  mdl_cut_pool_stale(m);
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution(m);
  mdl_drop_presolve(m);
  mdl_release_solver(m);
  opt_free_matrix_copies(m);
  mdl_mip_status_unknown(m);
  mdl_release_analyses(m);
}
