// The model status, result code and write-back decision that a finished simplex run's
// internal status stands for; shared by the fresh solve and re-optimisation.
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"

// A model without a solution record drops the status silently; the mapping below still sets its
// outputs for it.
void spx_set_model_status(KXmodel model, int status) {
  if (model->pSolution) model->pSolution->nModelStatus = status;
}

// *result is written only for the limit, interrupt and default cases, so the caller must
// initialise it. *write is set on every path, and false comes back only for a status with no case
// of its own.
bool spx_map_final_status(KXmodel model, int stat, int *result, bool *write) {
  *write = true;
  switch (stat) {
    case SPX_STAT_RUNNING: spx_set_model_status(model, KX_STATUS_LOADED); *write = false; break;
    case SPX_STAT_OPTIMAL: spx_set_model_status(model, KX_STATUS_BASIC_OPTIMAL); break;
    case SPX_STAT_INFEASIBLE: spx_set_model_status(model, KX_STATUS_INFEASIBLE); break;
    case SPX_STAT_INF_OR_UNB: spx_set_model_status(model, KX_STATUS_INFORUNB); break;
    case SPX_STAT_UNBOUNDED: spx_set_model_status(model, KX_STATUS_UNBOUNDED); break;
    // A limit reports an error yet leaves *write true, unlike an interrupt.
    case SPX_STAT_ITERLIMIT:
      spx_set_model_status(model, KX_STATUS_LOADED);
      *result = KXERR_ITERATION_LIMIT_REACHED;
      break;
    case SPX_STAT_TIMELIMIT:
      spx_set_model_status(model, KX_STATUS_LOADED);
      *result = KXERR_TIME_LIMIT_REACHED;
      break;
    case SPX_STAT_INTERRUPT:
      spx_set_model_status(model, KX_STATUS_LOADED);
      *result = KXERR_USER_INTERRUPT;
      *write = false;
      break;
    case SPX_STAT_CUTOFF: spx_set_model_status(model, KX_STATUS_CUTOFF); break;
    // SPX_STAT_NUMERIC ends here too; the model status keeps its earlier value.
    default:
      *result = KXERR_INTERNAL_ERROR;
      *write = false;
      return false;
  }
  return true;
}
