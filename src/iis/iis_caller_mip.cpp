/*
 * Swaps the model's MIP record for a newly made one that is given the old status, objective,
 * bound, feasibility and count fields, and swaps the original back if the column count still
 * matches.
 */
#include "iis/iis_caller_mip.h"

#include "model/model.h"
#include "model/solution.h"

int CallerMipResult::keep() {
  MipSolution *own = model_->pMipSolution;
  if (!own || kept_) return 0;
  model_->pMipSolution = nullptr;
  if (mdl_init_mip_solution(model_) != 0) {
    model_->pMipSolution = own;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The analysis reads the status and the iteration counts of the last solve.
  MipSolution *s = model_->pMipSolution;
  s->nMipStatus = own->nMipStatus;
  s->dMipObj = own->dMipObj;
  s->dBestBound = own->dBestBound;
  s->dPfeas = own->dPfeas;
  s->dIntPfeas = own->dIntPfeas;
  s->dSimIter = own->dSimIter;
  s->dBarIter = own->dBarIter;
  s->dNlpIter = own->dNlpIter;
  s->nLpCount = own->nLpCount;
  s->nBranchCount = own->nBranchCount;
  kept_ = own;
  // Only the number of columns is remembered, so changed bounds or column types do not stop the
  // record from returning.
  cols_ = model_->nVars;
  return 0;
}

void CallerMipResult::put_back() {
  if (!kept_) return;
  mdl_free_mip_solution(&model_->pMipSolution);
  if (model_->nVars == cols_)
    model_->pMipSolution = kept_;
  else
    mdl_free_mip_solution(&kept_);
  kept_ = nullptr;
}
