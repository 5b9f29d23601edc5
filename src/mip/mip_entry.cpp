// The MIP entry point: it resets the model's previous MIP results and hands over to
// the driver; and the block-decomposed solve step of the driver.
#include "decomp/block.h"
#include "driver/data_check.h"
#include "env/options/lp_options.h"
#include "mip/bnb.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

void mip_free_result_arrays(MipSolution *s) {
  mem_free(&s->padDj);
  mem_free(&s->padY);
  mem_free(&s->panRstatus);
  mem_free(&s->panCstatus);
  s->nValuesCons = s->nValuesVars = 0;
}

void mip_free_scratch(KXmodel m) {
  if (m->paiWork3) {
    mem_free(&m->paiWork3);
    m->nWork3Alloc = 0;
  }
}

int mip_solve_decomposed(KXmodel model, int *solved) {
  *solved = 0;
  int type = 0;
  if (KXgetModelIntParameter(model, KX_IPARAM_DECOMPOSITION_TYPE, &type) != 0) return 0;
  if (type == 3) return dec_solve_mip_linked_blocks(model);
  if (type != 2) return 0;
  // The block solve reports a solved model by a known MIP status; a status the model
  // held before (a start point's) comes back when nothing was solved.
  MipSolution *ms = model->pMipSolution;
  const int before = ms ? ms->nMipStatus : KX_STATUS_UNKNOWN;
  if (ms) ms->nMipStatus = KX_STATUS_UNKNOWN;
  const int err = dec_solve_mip_by_blocks(model, 2);
  ms = model->pMipSolution;
  if (ms && ms->nMipStatus != KX_STATUS_UNKNOWN) *solved = 1;
  else if (ms) ms->nMipStatus = before;
  return err;
}

static int solve_mip(KXmodel pModel, int *pnStatus) {
  const TimeStamp start = tim_now();
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return KXERR_MODEL_DATA_NOT_LOADED;
  if (const int e = opt_check_data_numbers(pModel, pnStatus)) return e;
  try {
    if (MipSolution *s = pModel->pMipSolution) {
      mip_free_result_arrays(s);
      s->dTimeToStop = 0.0;
      s->nLpCount = s->nBranchCount = 0;
      s->dSimIter = s->dBarIter = s->dNlpIter = 0.0;
      s->anRefactor[0] = s->anRefactor[1] = s->anRefactor[2] = 0;
      s->nActiveNodes = 0;
    }
    if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
    mip_free_scratch(pModel);
    KXfreeSolverMemory(pModel);
    return mip_solve_driver(pModel, pnStatus, start, 1);
  } catch (const std::bad_alloc &) {
    pModel->nLastError = KXERR_NOT_ENOUGH_MEMORY;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXsolveMIP(KXmodel pModel, int *pnStatus) {
  return run_model_change(pModel, [&] { return solve_mip(pModel, pnStatus); });
}
