// Services that later parts of the stochastic solver complete; until then they do what
// the loading code needs of them.
#include "stoch/stoc_pending.h"

#include <algorithm>
#include <string>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

int spc_init_stage_arrays(StocStruct *st, EventTree *tree) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  const int T = st->nstages;
  if (T > 0) {
    if (!tree->path && sp_calloc(&tree->path, T)) return KXERR_NOT_ENOUGH_MEMORY;
    if (!tree->stage_nspar && sp_calloc(&tree->stage_nspar, T)) return KXERR_NOT_ENOUGH_MEMORY;
    if (!tree->last_stage_flag) {
      if (sp_calloc(&tree->last_stage_flag, T)) return KXERR_NOT_ENOUGH_MEMORY;
      tree->last_stage_flag[T - 1] = 1;
    }
  }
  return sp_export_c_source(tree->back, 0);
}

int spc_apply_spar_core_values(StocStruct *st, KXmodel model, const int *rowPos, const int *colPos) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  StocData *s = st->back;
  if (!s || !s->spars || !s->spars->maps) return 0;
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  const StocParList *pl = s->spars;
  for (int k = 0; k < pl->nmaps; ++k) {
    const SparMap &m = pl->maps[k];
    for (int e = 0; e < m.count; ++e) {
      int r = m.rows[e], c = m.cols[e];
      const double v = m.values[e];
      if (rowPos && r >= 0) r = rowPos[r];
      if (colPos && c >= 0) c = colPos[c];
      int rc = 0;
      if (c == KX_COL_RHS) {
        rc = KXmodifyRHS(model, 1, &r, &v);
      } else if (r == KX_ROW_OBJECTIVE) {
        rc = KXmodifyObjective(model, 1, &c, &v);
      } else if (r == KX_ROW_UPPER_BOUND) {
        rc = KXmodifyUpperBounds(model, 1, &c, &v);
      } else if (r == KX_ROW_LOWER_BOUND) {
        rc = KXmodifyLowerBounds(model, 1, &c, &v);
      } else if (r == KX_ROW_FIXED_BOUND) {
        rc = KXmodifyUpperBounds(model, 1, &c, &v);
        if (!rc) rc = KXmodifyLowerBounds(model, 1, &c, &v);
      } else if (r < 0 || c < 0) {
        rc = KXERR_INTERNAL_ERROR;
      } else {
        rc = KXmodifyAj(model, c, 1, &r, &v);
      }
      if (rc) return rc;
    }
  }
  return 0;
}

bool sp_is_model_structure(KXmodel model, const void *structure) {
  if (!model || !structure) return false;
  for (const StocData *s = model->pStocData; s; s = s->sampled)
    if (structure == static_cast<const void *>(&s->stoc)) return true;
  return false;
}

int sp_export_c_source(StocData *, int) { return 0; }

// Stage deduction from the parameters of an instruction-list model is not available.
KXAPI int KXdeduceStages(KXmodel pModel, int, int *, int *, const int *) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    return KXERR_FEATURE_NOT_YET_SUPPORTED;
  });
}

namespace {

void copy_option_blocks(KXmodel dst, KXmodel src) {
  if (!dst || !src) return;
  if (dst->pLpOptions && src->pLpOptions) *dst->pLpOptions = *src->pLpOptions;
  if (dst->pMipOptions && src->pMipOptions) *dst->pMipOptions = *src->pMipOptions;
  if (dst->pNlpOptions && src->pNlpOptions) *dst->pNlpOptions = *src->pNlpOptions;
  if (dst->pGopOptions && src->pGopOptions) *dst->pGopOptions = *src->pGopOptions;
  if (dst->pIisOptions && src->pIisOptions) *dst->pIisOptions = *src->pIisOptions;
}

}  // namespace

// The probe scenario of an instruction-list core: the working code with the values
// currently bound, loaded as an instruction list (linearised, so that an LP core shows
// its coefficients).  Scenarios of the event tree and the benchmark scenarios come
// with the scenario models.
int spc_load_scenario_model(StocData *s, KXmodel model, int j, int, double *) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (j < -4) return KXERR_INDEX_OUT_OF_RANGE;
  StocStruct *st = &s->stoc;
  if (j != -4 || !(st->sflags & SP_SF_ILIST) || !st->icode || !st->core) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  const InstructionList *il = st->core->pInstructList;
  if (!il || !il->pRows || !il->pVars) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = KXsetModelIntParameter(model, KX_IPARAM_INSTRUCT_LOADTYPE, 1);
  if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_NLP_LINEARZ, 1);
  if (rc) return rc;
  std::vector<int> senses(static_cast<size_t>(std::max(st->nprogs, 1)), st->objsense);
  std::string rowTypes(static_cast<size_t>(st->nrows), 'G');
  if (il->pRows->pachType) rowTypes.assign(il->pRows->pachType, static_cast<size_t>(st->nrows));
  std::string varTypes(static_cast<size_t>(st->ncols), 'C');
  if (il->pVars->pachType) varTypes.assign(il->pVars->pachType, static_cast<size_t>(st->ncols));
  rc = KXloadInstruct(model, st->nrows, st->nprogs, st->ncols, st->npool + st->nxpool, senses.data(),
                      rowTypes.c_str(), varTypes.c_str(), st->icode, st->icode_len + st->icode_extra,
                      nullptr, st->pool, nullptr, st->iprog_a, st->iprog_len,
                      st->nrows > 0 ? st->iprog_beg : nullptr, st->nrows > 0 ? st->iprog_b : nullptr,
                      st->core_vals2, st->core_vals);
  if (rc) return rc;
  copy_option_blocks(model, st->core);
  sp_log(s, 10, "\nLoaded a probe scenario ...");
  return 0;
}
