/*
 * Answers integer queries about a model's dimensions, its data statistics and its status,
 * returning 0 or an error code and writing the value through the result pointer. The size and
 * statistics families each pair a predicate that recognises an item with a getter that answers it;
 * outside the dimension items the two keep separate switches, so a new item has to be entered in
 * both. Size values come from one KXgetDimensions call, from model fields or from a short scan of
 * the model, while statistics come from a record that is refreshed on demand.
 */
#include "driver/info/size.h"

#include <cmath>
#include <cstring>

#include "driver/info/model_stats.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// This is 2^-52, the double-precision machine epsilon. The comparison is strict, so a coefficient
// of exactly this size counts as zero.
constexpr double kObjCoefTol = 2.220446049250313e-16;

// Which of the KXgetDimensions outputs an item reports; -1 for other items.
enum DimSlot {
  kDimVars,
  kDimCons,
  kDimCones,
  kDimNonz,
  kDimQC,
  kDimConeNz,
  kDimNlp,
  kDimNlpObj,
  kDimVarNames,
  kDimConNames,
  kDimConeNames,
  // Has to stay last: it is the length of the array in opt_get_size_info that the slots index.
  kDimCount
};

// The predicate and the getter both go through this mapping, so a case added here is recognised
// and answered together, as long as its slot is also filled by the KXgetDimensions call.
int dimension_slot(int item) {
  switch (item) {
    case KX_IINFO_NUM_CONS: return kDimCons;
    case KX_IINFO_NUM_VARS: return kDimVars;
    case KX_IINFO_NUM_NONZ: return kDimNonz;
    case KX_IINFO_NUM_QC_NONZ: return kDimQC;
    case KX_IINFO_NUM_NLP_NONZ: return kDimNlp;
    case KX_IINFO_NUM_NLPOBJ_NONZ: return kDimNlpObj;
    case KX_IINFO_LEN_VARNAMES: return kDimVarNames;
    case KX_IINFO_LEN_CONNAMES: return kDimConNames;
    case KX_IINFO_NUM_CONES: return kDimCones;
    case KX_IINFO_NUM_CONE_NONZ: return kDimConeNz;
    case KX_IINFO_LEN_CONENAMES: return kDimConeNames;
    default: return -1;
  }
}

// Counts a column once even when it is in both parts of the objective. With linear coefficients
// {0, 3, 0} and nonlinear positions {0, 1, 1} the result is 2: column 1 by either test, column 2
// by the nonlinear one. A null array adds nothing.
int objective_column_count(KXmodel m) {
  int n = 0;
  for (int j = 0; j < m->nVars; ++j) {
    const bool linear = m->padC && std::fabs(m->padC[j]) > kObjCoefTol;
    const bool nonlinear = m->paiNLPobjPos && m->paiNLPobjPos[j] != 0;
    if (linear || nonlinear) ++n;
  }
  return n;
}

// The offset of the last stage plus its length and terminator gives the size of the whole text,
// which relies on that name lying last in the buffer. Names "S1" and "S22" at offsets 0 and 3 give
// 3 + 3 + 1 = 7.
int stage_name_text_size(KXmodel m) {
  if (!m->paiStageNameOfs || !m->pachStageNames || m->nStages < 1) return 0;
  const int last = m->paiStageNameOfs[m->nStages - 1];
  return last + static_cast<int>(std::strlen(m->pachStageNames + last)) + 1;
}

}  // namespace

int opt_is_size_info_item(int item) {
  if (dimension_slot(item) >= 0) return 1;
  switch (item) {
    case KX_IINFO_NUM_NLP_CONS:
    case KX_IINFO_NUM_NLP_VARS:
    case KX_IINFO_NUM_QC_ROWS:
    case KX_IINFO_NUM_QC_VARS:
    case KX_IINFO_NUM_OBJ_VARS:
    case KX_IINFO_LEN_STAGENAMES: return 1;
    default: return 0;
  }
}

int opt_get_size_info(KXmodel model, int item, int *result) {
  if (!model || !result) return KXERR_ILLEGAL_NULL_POINTER;
  const int slot = dimension_slot(item);
  if (slot >= 0) {
    // All the dimensions are fetched even though one is wanted, and the caller's result is written
    // only when the call succeeds.
    int v[kDimCount] = {0};
    int rc = KXgetDimensions(model, &v[kDimVars], &v[kDimCons], &v[kDimCones], &v[kDimNonz],
                             &v[kDimQC], &v[kDimConeNz], &v[kDimNlp], &v[kDimNlpObj],
                             &v[kDimVarNames], &v[kDimConNames], &v[kDimConeNames]);
    if (rc) return rc;
    *result = v[slot];
    return 0;
  }
  switch (item) {
    case KX_IINFO_NUM_NLP_CONS: *result = model->nNLPCons; return 0;
    case KX_IINFO_NUM_NLP_VARS: *result = model->nNLPVars; return 0;
    // Both items report the same field, so they cannot differ.
    case KX_IINFO_NUM_QC_ROWS:
    case KX_IINFO_NUM_QC_VARS: *result = model->nQCRows; return 0;
    case KX_IINFO_NUM_OBJ_VARS:
      *result = 0;
      *result = objective_column_count(model);
      return 0;
    case KX_IINFO_LEN_STAGENAMES: *result = stage_name_text_size(model); return 0;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

// A 1 here says only that the item belongs to this family; the getter still fails for a model
// without a statistics record.
int opt_is_stats_info_item(int item) {
  switch (item) {
    case KX_IINFO_NUM_BIN:
    case KX_IINFO_NUM_INT:
    case KX_IINFO_NUM_CONT:
    case KX_IINFO_NUM_CONT_CONS:
    case KX_IINFO_NUM_INT_CONS:
    case KX_IINFO_NUM_BIN_CONS:
    case KX_IINFO_NUM_SETS:
    case KX_IINFO_NUM_SET_NONZ:
    case KX_IINFO_NUM_VARS_CARD:
    case KX_IINFO_NUM_VARS_SOS1:
    case KX_IINFO_NUM_VARS_SOS2:
    case KX_IINFO_NUM_VARS_SOS3:
    case KX_IINFO_NUM_SEMICONT:
    case KX_IINFO_NUM_VARS_SCONT:
    case KX_IINFO_NUM_CONS_L:
    case KX_IINFO_NUM_CONS_E:
    case KX_IINFO_NUM_CONS_G:
    case KX_IINFO_NUM_CONS_R:
    case KX_IINFO_NUM_CONS_N:
    case KX_IINFO_NUM_VARS_LB:
    case KX_IINFO_NUM_VARS_UB:
    case KX_IINFO_NUM_VARS_LUB:
    case KX_IINFO_NUM_VARS_FR:
    case KX_IINFO_NUM_VARS_FX: return 1;
    default: return 0;
  }
}

int opt_get_stats_info(KXmodel model, int item, int *result) {
  if (!model || !result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!model->pModelStats) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!model->pModelStats->nStatsValid) (void)opt_report_class_stats(model);
  const ModelStats *s = model->pModelStats;
  switch (item) {
    case KX_IINFO_NUM_BIN: *result = s->nBin; break;
    case KX_IINFO_NUM_INT: *result = s->nInt; break;
    case KX_IINFO_NUM_CONT: *result = s->nCont; break;
    case KX_IINFO_NUM_CONT_CONS: *result = s->nConsWithCont; break;
    case KX_IINFO_NUM_INT_CONS: *result = s->nConsWithInt; break;
    case KX_IINFO_NUM_BIN_CONS: *result = s->nConsWithBin; break;
    case KX_IINFO_NUM_SETS: *result = s->nSetsStat; break;
    // Adds the member counts of the four set kinds: 2, 3, 0 and 4 members give 9.
    case KX_IINFO_NUM_SET_NONZ:
      *result = s->nCardMembers + s->nSos1Members + s->nSos2Members + s->nSos3Members;
      break;
    case KX_IINFO_NUM_VARS_CARD: *result = s->nCardMembers; break;
    case KX_IINFO_NUM_VARS_SOS1: *result = s->nSos1Members; break;
    case KX_IINFO_NUM_VARS_SOS2: *result = s->nSos2Members; break;
    case KX_IINFO_NUM_VARS_SOS3: *result = s->nSos3Members; break;
    case KX_IINFO_NUM_SEMICONT:
    case KX_IINFO_NUM_VARS_SCONT: *result = s->nSemicont; break;
    case KX_IINFO_NUM_CONS_L: *result = s->nConsL; break;
    case KX_IINFO_NUM_CONS_E: *result = s->nConsE; break;
    case KX_IINFO_NUM_CONS_G: *result = s->nConsG; break;
    case KX_IINFO_NUM_CONS_R: *result = s->nConsR; break;
    case KX_IINFO_NUM_CONS_N: *result = s->nConsN; break;
    case KX_IINFO_NUM_VARS_LB: *result = s->nVarsLb; break;
    case KX_IINFO_NUM_VARS_UB: *result = s->nVarsUb; break;
    case KX_IINFO_NUM_VARS_LUB: *result = s->nVarsBx; break;
    case KX_IINFO_NUM_VARS_FR: *result = s->nVarsFr; break;
    case KX_IINFO_NUM_VARS_FX: *result = s->nVarsFx; break;
    // An item outside this family leaves the result untouched, though the statistics may already
    // have been refreshed by then.
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  return 0;
}

int opt_get_model_status_info(KXmodel model, int *result) {
  if (!model || !result) return KXERR_ILLEGAL_NULL_POINTER;
  *result = model->pSolution ? model->pSolution->nModelStatus : model->nLoadState;
  return 0;
}
