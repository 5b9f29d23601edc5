// Stochastic parameters of an instruction-list core: their stages and values, and the
// set-up of the core (stage blocks for an LP core; for an instruction-list core a
// working copy of the programs whose parameter operands point into value pools).
#include <vector>

#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "stoch/ilist_core.h"
#include "stoch/stage_blocks.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"

namespace {

// The parameter table that the instruction-list loader records: its entries with their
// code positions, sorted by parameter.
const VarOccurrenceTable *loader_table(KXmodel m) {
  if (!m->pInstructList || !m->nInstructLoaded) return nullptr;
  const VarOccurrenceTable *t = m->pInstructList->pOccurrences;
  return t && t->paEntries && t->nCount > 0 ? t : nullptr;
}

// Stages deduced for the rows and columns left without one.
int deduce_stages(KXmodel m, StocStruct *st, const int *sparStage) {
  std::vector<int> rows(st->row_stage, st->row_stage + st->nrow_stage);
  std::vector<int> cols(st->col_stage, st->col_stage + st->ncol_stage);
  int rc = KXdeduceStages(m, st->nstages, rows.data(), cols.data(), sparStage);
  if (rc) return rc;
  for (int i = 0; i < st->nrow_stage; ++i) {
    if (st->row_stage[i] == -1) {
      if (rows[i] < 0 || rows[i] >= st->nstages) return KXERR_INTERNAL_ERROR;
      st->row_stage[i] = rows[i];
      ++st->stage_nrows[rows[i]];
    } else if (st->row_stage[i] != rows[i]) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  for (int j = 0; j < st->ncol_stage; ++j) {
    if (st->col_stage[j] == -1) {
      if (cols[j] < 0 || cols[j] >= st->nstages) return KXERR_INTERNAL_ERROR;
      st->col_stage[j] = cols[j];
      ++st->stage_ncols[cols[j]];
    } else if (st->col_stage[j] != cols[j]) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  st->sflags &= ~SP_SF_NO_STAGE;
  return 0;
}

int load_stoc_par_data(KXmodel m, const int *sparStage, const double *values) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = sp_ensure_record(m);
  if (rc) return rc;
  StocData *s = m->pStocData;
  StocStruct *st = &s->stoc;
  const VarOccurrenceTable *params = loader_table(m);
  if (params) {
    st->sflags |= SP_SF_ILIST;
    rc = spc_copy_loader_table(st, params);
    if (!rc) rc = spc_set_spar_stages(st->spar_table, st->nstages, sparStage, values);
    if (rc) return rc;
  }
  if (st->sflags & SP_SF_NO_STAGE) {
    rc = deduce_stages(m, st, sparStage);
    if (rc) return rc;
  }
  for (int k = 0; st->stage_ncols && st->stage_nrows && k < st->nstages; ++k) {
    if (st->stage_ncols[k] == 0) {
      sp_log(s, 1, "\n***Warning: No columns were assigned to stage %d.\n", k);
      return KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE;
    }
    if (st->stage_nrows[k] == 0) sp_log(s, 1, "\n***Warning: No rows were assigned to stage %d.\n", k);
  }
  rc = params ? spc_setup_core_mpi(st, m) : spc_build_stage_blocks(st, m);
  if (rc) return rc;
  return spc_init_stage_arrays(st, &s->tree);
}

}  // namespace

int spc_set_spar_stages(SparTable *t, int nstages, const int *stages, const double *values) {
  if (!t || t->count <= 0 || !t->entries) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  if (!stages) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < t->count; ++k) {
    if (stages[k] < 0 || stages[k] >= nstages) return KXERR_INVALID_STAGE_INDEX;
    t->entries[k].stage = stages[k];
    t->entries[k].value = values ? values[k] : 0.0;
  }
  return 0;
}

KXAPI int KXloadStocParData(KXmodel pModel, const int *paiSparStage, const double *padVals) {
  return run_model_change(pModel, [&] { return load_stoc_par_data(pModel, paiSparStage, padVals); });
}
