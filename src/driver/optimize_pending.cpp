// Stand-ins for the roads of the continuous solve that the library does not provide
// yet (explicit dual, decomposed solve, quadratic and nonlinear path, interior-point
// bridge), for the cut-pool merge and for the solution statistics report.  They are
// not exported; the real subsystems replace this file.
#include "driver/optimize_pending.h"

#include "model/model.h"
#include "model/solution.h"

int opt_solve_decomposed(KXmodel model, int, int decompositionType) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (decompositionType != 2) return KXERR_INVALID_DECOMPOSITION_TYPE;
  return 0;
}

int opt_solve_qp_nlp(KXmodel model, int) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  return KXERR_SOLVER_TYPE_NOT_KNOWN;
}

int opt_mosek_optimize(KXmodel model, int, int) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pSolution) {
    const int rc = mdl_init_lp_solution(model);
    if (rc) return rc;
  }
  model->pSolution->nConcurrentWinner = 0;
  model->nLastError = KXERR_COULD_NOT_OPEN_FILE;
  return KXERR_COULD_NOT_OPEN_FILE;
}

int pool_merge_into_model(KXmodel) { return 0; }

void pool_unmerge_from_model(KXmodel) {}
