// Stages, sample sizes and the names of stages, scenarios, stochastic parameters and
// chance constraints, with the default names of those that were never named, and the
// reverse lookups by name.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/solver_memory.h"
#include "runtime/guard.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_query.h"

namespace {

// Answers queries about stages, sample sizes and names, and finds indices by name. Names lie in
// one text block per kind, reached through an offsets array, and a missing block makes the name
// getters fall back on a numbered default. The reverse lookups know only stored names: they share
// one search over a hash table that is built on first use and then kept, marked by a built flag
// beside it. Stage numbers are returned in the host's order even after the core has been
// reordered.
const char *list_name(const NameList &n, int i) {
  if (!n.text || !n.offsets || i < 0 || i >= n.count) return nullptr;
  return n.text + n.offsets[i];
}

// Index of name among the first count names of a kind, through the kind's hash table,
// which the first lookup fills with every non-empty name (a name given twice keeps its
// first index).  A failed fill leaves the table released and unbuilt.
int hash_find(NameHash *table, int *built, int count, const char *(*at)(const void *, int), const void *owner,
              const char *name, int *index) {
  if (!*built) {
    // Clears whatever the table still holds before it is filled again, since the flag says only
    // that it is not usable.
    opt_release_name_table(table, built);
    int rc = io_hash_create(table, &table->names, &table->text, static_cast<std::uint32_t>(count > 0 ? count : 0));
    for (int i = 0; !rc && i < count; ++i) {
      // The callback hides how each kind stores its names; a null or empty name is skipped, so
      // that index cannot be found by name.
      const char *n = at(owner, i);
      if (!n || !n[0]) continue;
      const int r = io_hash_insert(table, n, i, &table->names, &table->text);
      // A name already present is no failure; every other negative answer is taken as lack of
      // memory.
      if (r < 0 && r != IO_HASH_PRESENT) rc = KXERR_NOT_ENOUGH_MEMORY;
    }
    if (rc) {
      opt_release_name_table(table, built);
      return rc;
    }
    *built = 1;
  }
  int value = -1;
  // The index is written only on a hit. The public lookups set it to -1 beforehand, which is what
  // the host sees after a miss.
  if (io_hash_lookup(table, name, &value) < 0) return KXERR_INDEX_OUT_OF_RANGE;
  *index = value;
  return 0;
}

const char *model_stage_name(KXmodel m, int k) {
  if (!m->pachStageNames || !m->paiStageNameOfs || k < 0 || k >= m->nStages) return nullptr;
  return m->pachStageNames + m->paiStageNameOfs[k];
}

// The name lookups answer 2009 while a callback location is negative.
bool lookups_blocked(KXmodel m) { return m->nCbLocation < 0; }

int copy_int_array(const int *src, int n, int *out) {
  // A negative count is taken as 0, because the conversion to size_t would otherwise turn it into
  // a huge length.
  std::memcpy(out, src, sizeof(int) * static_cast<size_t>(n > 0 ? n : 0));
  return 0;
}

// Stages of the rows (or columns) by the host's index.  Once the core has been put in
// stage order the stored stages follow the stage-ordered positions, so each entry goes
// back to the row (column) that sits at its position.
int copy_stages(const StocStruct &st, const int *stages, int n, const int *order, int count, int *out) {
  // The order is applied only when it covers exactly the stored stages; otherwise they are copied
  // as they stand.
  if (!(st.sflags & SP_SF_ORDERED) || !order || n != count) return copy_int_array(stages, n, out);
  // order[k] is the host's index of the item at position k, so it selects the target. Order 2, 0,
  // 1 with stages 0, 0, 1 fills the output as 0, 1, 0.
  for (int k = 0; k < n; ++k) out[order[k]] = stages[k];
  return 0;
}

}  // namespace

int sp_get_spar_name(StocData *s, int k, char *buf) {
  // The buffer is emptied before any check, so a failing call leaves an empty string instead of
  // old text.
  if (buf) buf[0] = '\0';
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!buf) return KXERR_ILLEGAL_NULL_POINTER;
  int count = 0;
  // The parameter table gives the count when there is one; otherwise the general info query
  // supplies it, and its failure is reported as a bad index.
  if (s->stoc.spar_table) {
    count = s->stoc.spar_table->count;
  } else if (sp_get_info(s, KX_IINFO_NUM_SPARS, -1, &count)) {
    return KXERR_INDEX_OUT_OF_RANGE;
  }
  if (k < 0 || k >= count) return KXERR_INDEX_OUT_OF_RANGE;
  // Stored names count only together with the parameter table. Without it, or for a parameter
  // beyond the name list, the default applies: k = 7 gives SP000007.
  const char *n = s->stoc.spar_table ? list_name(s->spar_names, k) : nullptr;
  if (n) std::strcpy(buf, n);
  else std::snprintf(buf, 16, "SP%06d", k);
  return 0;
}

int sp_get_scenario_name(StocData *s, int j, char *buf) {
  if (buf) buf[0] = '\0';
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!buf) return KXERR_ILLEGAL_NULL_POINTER;
  // Once names are stored, j must lie within both the explicit scenarios and the name list.
  // Without names no range applies and the number is simply formatted: 12 gives _SC000012.
  if (s->scen_names.text && s->scen_names.count > 0) {
    if (j < 0 || j >= s->tree.nexplicit || j >= s->scen_names.count) return KXERR_INDEX_OUT_OF_RANGE;
    std::strcpy(buf, list_name(s->scen_names, j));
    return 0;
  }
  std::snprintf(buf, 24, "_SC%06d", j);
  return 0;
}

int sp_stage_name_or_default(StocData *s, int k, char *buf) {
  if (buf) buf[0] = '\0';
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!buf) return KXERR_ILLEGAL_NULL_POINTER;
  const int rc = KXgetStageName(s->model, k, buf);
  // Only the answer that no names are available leads to the default, such as TIME0003 for k = 3.
  // A bad index in a model with named stages is returned as an error.
  if (rc != KXERR_INFORMATION_NOT_AVAILABLE) return rc;
  std::snprintf(buf, 24, "TIME%04d", k);
  return 0;
}

int sp_cc_name_or_default(StocData *s, int k, char *buf) {
  if (buf) buf[0] = '\0';
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!buf) return KXERR_ILLEGAL_NULL_POINTER;
  // Follows the scenario names: stored names bring a range check against both the constraints and
  // the list, while an unnamed set formats any k, so 4 gives CC000004.
  if (s->cc_names.text && s->cc_names.count > 0) {
    if (k < 0 || k >= s->chance.count || k >= s->cc_names.count) return KXERR_INDEX_OUT_OF_RANGE;
    std::strcpy(buf, list_name(s->cc_names, k));
    return 0;
  }
  std::snprintf(buf, 24, "CC%06d", k);
  return 0;
}

KXAPI int KXgetSampleSizes(KXmodel pModel, int *panSampleSize) {
  return run_guarded([&] {
    if (!pModel || !panSampleSize) return KXERR_ILLEGAL_NULL_POINTER;
    const StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (s->stoc.nstages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
    if (!s->stoc.sample_sizes) return KXERR_INFORMATION_NOT_AVAILABLE;
    // One entry per stage is copied, so the host's array must hold nstages values.
    return copy_int_array(s->stoc.sample_sizes, s->stoc.nstages, panSampleSize);
  });
}

KXAPI int KXgetConstraintStages(KXmodel pModel, int *panStage) {
  return run_guarded([&] {
    if (!pModel || !panStage) return KXERR_ILLEGAL_NULL_POINTER;
    const StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (s->stoc.nstages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
    if (!s->stoc.row_stage) return KXERR_INFORMATION_NOT_AVAILABLE;
    // Passes both the number of stored stages and the core's row count, since the reordering is
    // undone only when they agree.
    return copy_stages(s->stoc, s->stoc.row_stage, s->stoc.nrow_stage, s->stoc.row_order, s->stoc.nrows, panStage);
  });
}

KXAPI int KXgetVariableStages(KXmodel pModel, int *panStage) {
  return run_guarded([&] {
    if (!pModel || !panStage) return KXERR_ILLEGAL_NULL_POINTER;
    const StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    if (s->stoc.nstages < 1) return KXERR_STAGE_NUMBER_NOT_SET;
    if (!s->stoc.col_stage) return KXERR_INFORMATION_NOT_AVAILABLE;
    return copy_stages(s->stoc, s->stoc.col_stage, s->stoc.ncol_stage, s->stoc.col_order, s->stoc.ncols, panStage);
  });
}

KXAPI int KXgetStageName(KXmodel pModel, int nIndex, char *pachName) {
  return run_guarded([&] {
    // These tests come before the index check on purpose: the default-name function relies on this
    // code whenever names are missing or lookups are blocked.
    if (!pModel || !pModel->pachStageNames || !pModel->paiStageNameOfs || pModel->nStages < 1 ||
        lookups_blocked(pModel))
      return KXERR_INFORMATION_NOT_AVAILABLE;
    if (nIndex < 0 || nIndex >= pModel->nStages) return KXERR_INDEX_OUT_OF_RANGE;
    if (!pachName) return KXERR_ILLEGAL_NULL_POINTER;
    // The text is copied with its terminator and no length limit, so the host's buffer must have
    // room for the longest stage name.
    std::strcpy(pachName, model_stage_name(pModel, nIndex));
    return 0;
  });
}

KXAPI int KXgetStageIndex(KXmodel pModel, const char *pszName, int *pnIndex) {
  return run_guarded([&] {
    // Set before any check, so every failing path with a valid pointer leaves -1.
    if (pnIndex) *pnIndex = -1;
    if (!pModel || !pModel->pStocData || !pModel->pachStageNames || !pModel->paiStageNameOfs ||
        lookups_blocked(pModel))
      return KXERR_INFORMATION_NOT_AVAILABLE;
    if (!pszName || !pnIndex) return KXERR_ILLEGAL_NULL_POINTER;
    // The model itself is the owner handed to the callback; the cast only undoes the const added
    // by the shared signature.
    return hash_find(
        &pModel->stageHash, &pModel->nStageHashBuilt, pModel->nStages,
        [](const void *o, int k) { return model_stage_name(static_cast<KXmodel>(const_cast<void *>(o)), k); },
        pModel, pszName, pnIndex);
  });
}

KXAPI int KXgetScenarioName(KXmodel pModel, int jScenario, char *pachName) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return sp_get_scenario_name(pModel->pStocData, jScenario, pachName);
  });
}

KXAPI int KXgetScenarioIndex(KXmodel pModel, const char *pszName, int *pnIndex) {
  return run_guarded([&] {
    if (pnIndex) *pnIndex = -1;
    if (!pModel || !pModel->pStocData || lookups_blocked(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
    StocData *s = pModel->pStocData;
    if (!s->scen_names.text || s->scen_names.count <= 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (!pszName || !pnIndex) return KXERR_ILLEGAL_NULL_POINTER;
    // The smaller count keeps out names without a scenario and scenarios without a name. It
    // matters only when the table is built; later lookups reuse the table as filled.
    const int n = s->tree.nexplicit < s->scen_names.count ? s->tree.nexplicit : s->scen_names.count;
    return hash_find(
        &s->scen_hash, &s->scen_hash_used, n,
        [](const void *o, int k) { return list_name(*static_cast<const NameList *>(o), k); }, &s->scen_names,
        pszName, pnIndex);
  });
}

KXAPI int KXgetStocParName(KXmodel pModel, int nIndex, char *pachName) {
  return run_guarded([&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    if (!pModel->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    return sp_get_spar_name(pModel->pStocData, nIndex, pachName);
  });
}

KXAPI int KXgetStocParIndex(KXmodel pModel, const char *pszName, int *pnIndex) {
  return run_guarded([&] {
    if (pnIndex) *pnIndex = -1;
    if (!pModel || !pModel->pStocData || lookups_blocked(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
    StocData *s = pModel->pStocData;
    // The parameter table is needed as well as the names, because its count limits the indices a
    // lookup can return.
    if (!s->spar_names.text || s->spar_names.count <= 0 || !s->stoc.spar_table)
      return KXERR_INFORMATION_NOT_AVAILABLE;
    if (!pszName || !pnIndex) return KXERR_ILLEGAL_NULL_POINTER;
    const int n = s->stoc.spar_table->count < s->spar_names.count ? s->stoc.spar_table->count : s->spar_names.count;
    return hash_find(
        &s->spar_hash, &s->spar_hash_used, n,
        [](const void *o, int k) { return list_name(*static_cast<const NameList *>(o), k); }, &s->spar_names,
        pszName, pnIndex);
  });
}

KXAPI int KXgetStocParData(KXmodel pModel, int *paiStages, double *padVals) {
  return run_guarded([&] {
    if (!pModel || !padVals) return KXERR_ILLEGAL_NULL_POINTER;
    const StocData *s = pModel->pStocData;
    if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    const StocParList *pl = s->spars;
    if (!pl) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
    // Entry k of both arrays describes the same parameter. The stages are optional, the values are
    // not, and each array needs room for the list's count.
    for (int k = 0; k < pl->count; ++k) {
      if (paiStages) paiStages[k] = pl->stage[k];
      padVals[k] = pl->value[k];
    }
    return 0;
  });
}
