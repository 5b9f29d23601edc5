// Services that later parts of the stochastic solver complete; until then they do what
// the loading code needs of them.
#include "stoch/stoc_pending.h"

#include "model/model.h"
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
