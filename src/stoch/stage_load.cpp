// Stages of a stochastic program: the number of stages and the stage of every row and
// column of the core, with the counts per stage.
#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

// Storing the count leaves the stage arrays and per-stage counts of an earlier load as they are;
// the row and column setters rebuild them.
int spc_set_num_stages(StocStruct *st, int n) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  if (n < 1) return KXERR_INVALID_CORE_STAGE_NUMBER;
  st->nstages = n;
  return 0;
}

namespace {

// Fills the stage array of the rows (or columns) and their count per stage.
int set_stages(StocStruct *st, int count, const int *stages, int **stageArr, int *stageLen,
               int **perStage) {
  // Needs the stage count first, since it bounds the valid stages and sizes the per-stage counts.
  if (!st || !stages) return KXERR_ILLEGAL_NULL_POINTER;
  if (st->nstages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
  if (count < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
  if (sp_grow(stageArr, *stageLen, count)) return KXERR_NOT_ENOUGH_MEMORY;
  *stageLen = count;
  // The old counts may have been sized for another number of stages, so they are allocated anew
  // and counting starts from zero.
  mem_free(perStage);
  if (sp_calloc(perStage, st->nstages)) return KXERR_NOT_ENOUGH_MEMORY;
  // With nstages 3, stages {0, 1, 1, -1} give the counts {1, 2, 0}: an entry of -1 is counted in
  // no stage, so the counts can sum to less than count.
  for (int i = 0; i < count; ++i) {
    const int s = stages[i];
    if (s < -1 || s >= st->nstages) return KXERR_INVALID_STAGE_INDEX;
    if (s == -1) {
      (*stageArr)[i] = -1;
      st->sflags |= SP_SF_NO_STAGE;
    } else {
      (*stageArr)[i] = s;
      ++(*perStage)[s];
    }
  }
  return 0;
}

}  // namespace

int spc_set_row_stages(StocStruct *st, int count, const int *stages) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  return set_stages(st, count, stages, &st->row_stage, &st->nrow_stage, &st->stage_nrows);
}

int spc_set_col_stages(StocStruct *st, int count, const int *stages) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  return set_stages(st, count, stages, &st->col_stage, &st->ncol_stage, &st->stage_ncols);
}

int sp_element_stage(const StocStruct *st, int index, int which) {
  if (!st || index < 0) return -1;
  const int *beg = which == 3 ? st->stage_row_beg : st->stage_col_beg;
  if (beg) {
    // The first stage whose end lies above index holds it. With begins {0, 2, 5}, index 2 is not
    // below 2 but is below 5, so stage 1. An empty stage has equal begin and end and is passed
    // over.
    for (int s = 0; s < st->nstages; ++s)
      if (index < beg[s + 1]) return s;
    return -1;
  }
  const int *arr = which == 3 ? st->row_stage : st->col_stage;
  const int len = which == 3 ? st->nrow_stage : st->ncol_stage;
  if (!arr || index >= len) return -1;
  return arr[index];
}

int sp_ensure_record(KXmodel model) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  // An existing record is kept, so stages and counts can be loaded by separate calls.
  return model->pStocData ? 0 : sp_stoc_create(model);
}

KXAPI int KXsetNumStages(KXmodel pModel, int numStages) {
  return run_model_change(pModel, [&] {
    int rc = sp_ensure_record(pModel);
    if (!rc) rc = spc_set_num_stages(&pModel->pStocData->stoc, numStages);
    // The model's own count follows only once the structure has accepted the value; a rejected one
    // changes neither.
    if (!rc) pModel->nStages = numStages;
    return rc;
  });
}

KXAPI int KXloadConstraintStages(KXmodel pModel, const int *paiStagesCons) {
  return run_model_change(pModel, [&] {
    const int rc = sp_ensure_record(pModel);
    if (rc) return rc;
    // The length comes from the model, so the caller's array must hold nCons entries.
    return spc_set_row_stages(&pModel->pStocData->stoc, pModel->nCons, paiStagesCons);
  });
}

KXAPI int KXloadVariableStages(KXmodel pModel, const int *paiStagesVars) {
  return run_model_change(pModel, [&] {
    const int rc = sp_ensure_record(pModel);
    if (rc) return rc;
    return spc_set_col_stages(&pModel->pStocData->stoc, pModel->nVars, paiStagesVars);
  });
}

KXAPI int KXloadStageData(KXmodel pModel, int numStages, const int *paiStagesCons,
                          const int *paiStagesVars) {
  return run_model_change(pModel, [&] {
    int rc = sp_ensure_record(pModel);
    if (rc) return rc;
    StocStruct *st = &pModel->pStocData->stoc;
    // The count goes first because both setters check their stages against it. If the column load
    // fails, the rows are not loaded, but the new count stays.
    rc = spc_set_num_stages(st, numStages);
    if (rc) return rc;
    pModel->nStages = numStages;
    rc = spc_set_col_stages(st, pModel->nVars, paiStagesVars);
    if (!rc) rc = spc_set_row_stages(st, pModel->nCons, paiStagesCons);
    return rc;
  });
}
