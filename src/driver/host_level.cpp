/*
 * Folds markers from the model and its option records into one answer, modifying nothing.
 */
#include "driver/host_level.h"

#include "env/options/gop_options.h"
#include "model/model.h"
#include "env/options/lp_options.h"

int opt_is_host_level(KXmodel model) {
  if (!model) return 0;
  const LpOptions *lp = model->pLpOptions;
  // A missing option record counts as unmarked; the later tests still decide.
  if (lp && (lp->nBnbMode || lp->nNlpIterMode || lp->nDualSolveMode)) return 0;
  if (model->pGopOptions && model->pGopOptions->flg_in_gop) return 0;
  if (model->nInMultistart || model->nInstructLoading) return 0;
  return 1;
}
