// Information items of the integer solution record and its statistics (cut counters
// and row classes), with KXgetCurrentMIPSolutionInfo.
#include <cmath>

#include "driver/info/items.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/lp_options.h"

namespace {

// Answers queries for MIP information items from the MipSolution record attached to the model.
// opt_info_mip decides by item number whether a query belongs here, then mip_item sends it down
// one of four paths: the stage, the cut counters, the row classes, or a switch over the model's
// own record, with without_record answering when that record is absent. Cut and row-class items
// read the record picked by stats_record, which may be that of the outer solve.
// KXgetCurrentMIPSolutionInfo bypasses this routing and copies fields straight from the model's
// own record.
constexpr int kCutCounters = 14;

// The record that holds the cut and row-class statistics: that of the outermost MIP
// solve when the model's record links to one, else the model's own.
const MipSolution *stats_record(KXmodel m) {
  const MipSolution *s = m->pMipSolution;
  if (s && s->pOuterMip) return s->pOuterMip;
  return s;
}

int cut_total(const MipSolution *s) {
  // The sum runs in 64 bits because the counters together can exceed int: two counters of
  // 2,000,000,000 add up to 4,000,000,000, which is returned as INT_MAX, 2147483647.
  long long sum = 0;
  for (int i = 0; i < kCutCounters; ++i) sum += s->anCutCount[i];
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Counter (1-based) that a single cut item reports; 0 for the items of the totals and
// for the basis-cut item, which is always 0.
int cut_counter_of(int item) {
  // Counters 2 and 12 have no case, so the item query shows them only inside the total. A new case
  // must stay within 1 to kCutCounters, since the caller uses the number as an index.
  switch (item) {
    case KX_IINFO_MIP_OBJ_CUT: return 1;
    case KX_IINFO_MIP_GUB_COVER_CUTS: return 3;
    case KX_IINFO_MIP_LIFT_CUTS: return 4;
    case KX_IINFO_MIP_FLOW_COVER_CUTS: return 5;
    case KX_IINFO_MIP_GOMORY_CUTS: return 6;
    case KX_IINFO_MIP_GCD_CUTS: return 7;
    case KX_IINFO_MIP_CLIQUE_CUTS:
    case KX_IINFO_MIP_COEF_REDC_CUTS: return 8;
    case KX_IINFO_MIP_DISAGG_CUTS: return 9;
    case KX_IINFO_MIP_PLAN_LOC_CUTS: return 10;
    case KX_IINFO_MIP_LATTICE_CUTS: return 11;
    case KX_IINFO_MIP_KNAPSUR_COVER_CUTS: return 13;
    case KX_IINFO_MIP_CARDGUB_CUTS: return 14;
    default: return 0;
  }
}

int cut_item(KXmodel m, int item, int *result) {
  const MipSolution *s = stats_record(m);
  if (!s || m->nLoadState == KX_STATUS_UNLOADED) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (item == KX_IINFO_MIP_NUM_TOTAL_CUTS || item == KX_IINFO_MIP_CONTRA_CUTS) {
    *result = cut_total(s);
    return 0;
  }
  *result = 0;
  // The Gomory item maps to counter 6 and so reads anCutCount[5]. A mapping of 0 keeps the zero
  // stored above, and the call still succeeds.
  const int k = cut_counter_of(item);
  if (k > 0) *result = s->anCutCount[k - 1];
  return 0;
}

// The item number gives the index: KX_IINFO_MIP_GUB_CONS reads entry 0, the next item entry 1.
// mip_item admits only the range up to KX_IINFO_MIP_CONT_CONS, so the index is never negative;
// item order and array order must change together.
int row_class_item(KXmodel m, int item, int *result) {
  const MipSolution *s = stats_record(m);
  if (!s) {
    *result = 0;
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  *result = s->anConClassCount[item - KX_IINFO_MIP_GUB_CONS];
  return 0;
}

// The objective of the MIP record that the relative gap and the objective item use:
// saved, or current when a solution is available.  False when there is none.
bool mip_objective(const MipSolution *s, double *z) {
  // A saved result decides alone: when its status is not a solution status, the current objective
  // is not tried instead.
  if (s->nSavedFlag) {
    if (!info_is_solution_status(s->nSavedStatus)) return false;
    *z = s->dMipObjSaved;
    return true;
  }
  if (!info_mip_solution_available(s)) return false;
  *z = s->dMipObj;
  return true;
}

// A saved status wins. Otherwise a solution count above 1 is reported as KX_STATUS_FEASIBLE
// whatever the record's status; a count of 0 or 1 leaves that status as it is.
int mip_status(const MipSolution *s) {
  if (s->nSavedFlag) return s->nSavedStatus;
  if (s->nMipStatus != KX_STATUS_FEASIBLE && s->nSolCount > 1) return KX_STATUS_FEASIBLE;
  return s->nMipStatus;
}

// Primal and integer infeasibility.
int mip_feasibility(const MipSolution *s, bool integer, double *result) {
  // The failing paths differ: with a saved result *result is not written, without one it receives
  // kInfoHuge along with the same error code.
  if (s->nSavedFlag) {
    if (!info_is_solution_status(s->nSavedStatus)) return KXERR_INFORMATION_NOT_AVAILABLE;
    *result = integer ? s->dIntPfeasSaved : s->dPfeasSaved;
    return 0;
  }
  if (!info_mip_solution_available(s)) {
    *result = kInfoHuge;
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  *result = integer ? s->dIntPfeas : s->dPfeas;
  return 0;
}

// Distance between objective and bound over the largest of 1, |z| and |b|. With z = 100 and b = 90
// the gap is 10 / 100 = 0.1; with z = 0.5 and b = 0.2 the floor of 1 applies and it is 0.3. The
// value 1e30 means no gap: no record, no objective, or a bound of exactly 1e30 in size.
double relative_gap(const MipSolution *s) {
  double z = 0.0;
  if (!s || !mip_objective(s, &z)) return 1e30;
  const double b = s->dBestBound;
  if (std::fabs(b) == 1e30) return 1e30;
  double scale = 1.0;
  if (std::fabs(z) > scale) scale = std::fabs(z);
  if (std::fabs(b) > scale) scale = std::fabs(b);
  return std::fabs(z - b) / scale;
}

// 2 heuristics, 1 feasibility pump, 3 knapsack sub-model, 4 first cut pass, 5 later
// cut passes, 0 MIP presolve, 6 otherwise.
int mip_stage(const MipSolution *s) {
  // The first match decides, so the order ranks the stages: nHeuLevel 1 with nCutPassCount 3 gives
  // 2, not 5. The presolve mark matters only while nCutPassCount is below 1.
  if (!s) return 6;
  if (s->nHeuLevel > 0) return 2;
  if (s->nFpMark) return 1;
  if (s->nKnapSubMark) return 3;
  if (s->nCutPassCount == 1) return 4;
  if (s->nCutPassCount > 1) return 5;
  if (s->nPresolveMark) return 0;
  return 6;
}

// The range tests rest on the numbering of the item constants. A constant added between two end
// points is claimed here even without a case in mip_item, and then ends in
// KXERR_INFORMATION_NOT_AVAILABLE.
bool is_mip_item(int item) {
  return (item >= KX_IINFO_MIP_STATUS && item <= KX_IINFO_MIP_CONT_CONS) ||
         (item >= KX_DINFO_MIP_TOT_TIME && item <= KX_DINFO_MIP_NLP_ITER) ||
         item == KX_IINFO_MIP_RELAX_SWITCH || item == KX_DINFO_MIP_TIME_HEU ||
         (item >= KX_IINFO_MIP_REFACTOR_OK && item <= KX_IINFO_MIP_REFACTOR_TOTAL);
}

// Items that give a result even without a MIP record.
int without_record(KXmodel m, int item, void *result) {
  // A case that breaks may store a fallback value but still ends in the error code below; a case
  // that returns 0 counts as a full answer. Swapping the two changes what the caller is told, not
  // the stored value.
  switch (item) {
    case KX_DINFO_MIP_OBJ: info_put_double(result, info_primal_bound(m)); break;
    case KX_DINFO_MIP_BESTBOUND: info_put_double(result, info_dual_bound(m)); break;
    case KX_DINFO_MIP_PFEAS:
    case KX_DINFO_MIP_INTPFEAS: info_put_double(result, kInfoHuge); break;
    case KX_IINFO_MIP_AOPTTIMETOSTOP: info_put_int(result, -1); return 0;
    case KX_DINFO_MIP_RELGAP: info_put_double(result, 1e30); return 0;
    case KX_DINFO_MIP_TIME_ROOT:
    case KX_DINFO_MIP_TIME_PRE:
    case KX_DINFO_MIP_TIME_HEU: info_put_double(result, 0.0); return 0;
    case KX_IINFO_MIP_ROOT_INFO: info_put_int(result, 0); return 0;
    case KX_IINFO_MIP_REFACTOR_OK:
    case KX_IINFO_MIP_REFACTOR_STABLE:
    case KX_IINFO_MIP_REFACTOR_TOTAL: info_put_int(result, 0); break;
    default: break;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

int mip_item(KXmodel m, int item, void *result) {
  // The stage is handled ahead of the record test because mip_stage accepts a missing record and
  // answers 6. It is given only while nBnbMode is set in the LP options.
  if (item == KX_IINFO_MIP_STAGE) {
    if (!m->pLpOptions || !m->pLpOptions->nBnbMode) return KXERR_INFORMATION_NOT_AVAILABLE;
    info_put_int(result, mip_stage(m->pMipSolution));
    return 0;
  }
  if (item >= KX_IINFO_MIP_NUM_TOTAL_CUTS && item <= KX_IINFO_MIP_CONTRA_CUTS)
    return cut_item(m, item, static_cast<int *>(result));
  if (item >= KX_IINFO_MIP_GUB_CONS && item <= KX_IINFO_MIP_CONT_CONS)
    return row_class_item(m, item, static_cast<int *>(result));
  const MipSolution *s = m->pMipSolution;
  if (!s) return without_record(m, item, result);
  switch (item) {
    case KX_IINFO_MIP_STATUS: info_put_int(result, mip_status(s)); return 0;
    case KX_DINFO_MIP_OBJ: {
      double z = 0.0;
      if (mip_objective(s, &z)) {
        info_put_double(result, z);
        return 0;
      }
      // The primal bound is stored although the call fails; with a saved result *result stays as
      // it was.
      if (!s->nSavedFlag) info_put_double(result, info_primal_bound(m));
      return KXERR_INFORMATION_NOT_AVAILABLE;
    }
    case KX_DINFO_MIP_BESTBOUND: info_put_double(result, s->dBestBound); return 0;
    case KX_IINFO_MIP_SIM_ITER: info_put_int(result, info_saturate(s->dSimIter)); return 0;
    case KX_IINFO_MIP_BAR_ITER: info_put_int(result, info_trunc(s->dBarIter)); return 0;
    case KX_IINFO_MIP_NLP_ITER: info_put_int(result, info_saturate(s->dNlpIter)); return 0;
    case KX_DINFO_MIP_SIM_ITER: info_put_double(result, s->dSimIter); return 0;
    case KX_DINFO_MIP_BAR_ITER: info_put_double(result, s->dBarIter); return 0;
    case KX_DINFO_MIP_NLP_ITER: info_put_double(result, s->dNlpIter); return 0;
    case KX_IINFO_MIP_BRANCHCOUNT: info_put_int(result, s->nBranchCount); return 0;
    case KX_IINFO_MIP_NEWIPSOL: info_put_int(result, s->nNewIpSol); return 0;
    case KX_IINFO_MIP_LPCOUNT: info_put_int(result, s->nLpCount); return 0;
    case KX_IINFO_MIP_ACTIVENODES: info_put_int(result, s->nActiveNodes); return 0;
    case KX_IINFO_MIP_LTYPE: info_put_int(result, s->nLType); return 0;
    case KX_IINFO_MIP_AOPTTIMETOSTOP:
      info_put_int(result, s->dTimeToStop >= 0.0 ? info_trunc(s->dTimeToStop) : -1);
      return 0;
    case KX_DINFO_MIP_TOT_TIME: info_put_double(result, info_centi_seconds(s->tsTotTime)); return 0;
    case KX_DINFO_MIP_OPT_TIME: info_put_double(result, info_centi_seconds(s->tsOptTime)); return 0;
    case KX_DINFO_MIP_HEU_TIME: info_put_double(result, info_centi_seconds(s->tsHeuTime)); return 0;
    case KX_IINFO_MIP_SOLSTATUS_LAST_BRANCH:
      // A stored -1 becomes an error and is never handed out as a status.
      if (s->nLastBranchStatus == -1) return KXERR_INFORMATION_NOT_AVAILABLE;
      info_put_int(result, s->nLastBranchStatus);
      return 0;
    case KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH:
      if (s->nLastBranchStatus != KX_STATUS_OPTIMAL &&
          s->nLastBranchStatus != KX_STATUS_BASIC_OPTIMAL &&
          s->nLastBranchStatus != KX_STATUS_LOCAL_OPTIMAL)
        return KXERR_INFORMATION_NOT_AVAILABLE;
      info_put_double(result, s->dLastBranchObj);
      return 0;
    case KX_IINFO_MIP_HEU_LEVEL: info_put_int(result, s->nHeuLevel); return 0;
    case KX_DINFO_MIP_PFEAS: return mip_feasibility(s, false, static_cast<double *>(result));
    case KX_DINFO_MIP_INTPFEAS: return mip_feasibility(s, true, static_cast<double *>(result));
    case KX_IINFO_MIP_FP_ITER: info_put_int(result, s->nFpIter); return 0;
    case KX_DINFO_MIP_FP_DIST: info_put_double(result, s->dFpDist); return 0;
    case KX_DINFO_MIP_RELGAP: info_put_double(result, relative_gap(s)); return 0;
    case KX_DINFO_MIP_TIME_ROOT: info_put_double(result, info_seconds_ms(s->tsRoot)); return 0;
    case KX_DINFO_MIP_TIME_PRE: info_put_double(result, info_seconds_ms(s->tsPre)); return 0;
    case KX_DINFO_MIP_TIME_HEU: info_put_double(result, info_seconds_ms(s->tsHeu)); return 0;
    case KX_IINFO_MIP_ROOT_INFO: info_put_int(result, s->nRootInfo); return 0;
    case KX_IINFO_MIP_RELAX_SWITCH: info_put_int(result, s->nRelaxSwitch); return 0;
    case KX_IINFO_MIP_REFACTOR_OK: info_put_int(result, s->anRefactor[0]); return 0;
    case KX_IINFO_MIP_REFACTOR_STABLE: info_put_int(result, s->anRefactor[1]); return 0;
    case KX_IINFO_MIP_REFACTOR_TOTAL: info_put_int(result, s->anRefactor[2]); return 0;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

}  // namespace

// Null is accepted and means no solution. A saved status decides alone; otherwise a solution
// status or a count above 1 is enough, so nSolCount 2 qualifies whatever nMipStatus says.
bool info_mip_solution_available(const MipSolution *s) {
  if (!s) return false;
  if (s->nSavedFlag) return info_is_solution_status(s->nSavedStatus);
  return info_is_solution_status(s->nMipStatus) || s->nSolCount > 1;
}

// The return value tells only whether the item belongs here; success or failure is in *rc, which
// is untouched on 0. A MIP item that fails still returns 1.
int opt_info_mip(KXmodel model, int item, void *result, int *rc) {
  if (!is_mip_item(item)) return 0;
  *rc = mip_item(model, item, result);
  return 1;
}

// Each output pointer may be null and is then skipped. When an error code is returned, no output
// has been written.
KXAPI int KXgetCurrentMIPSolutionInfo(KXmodel pModel, int *pnMIPstatus, double *pdObjval,
                                      double *pdBestBound, double *pdSpxIter,
                                      double *pdBarIter, double *pdNlpIter, int *pnLPcnt,
                                      int *pnBranchCnt, int *pnActivecnt, int *pnCons,
                                      int *pnVars, int *pnAnnz, int *pnInt, int *pnCuts,
                                      int *pnCutsObj, int *pnCutsGub, int *pnCutsLift,
                                      int *pnCutsFlow, int *pnCutsGomory, int *pnCutsGcd,
                                      int *pnCutsClique, int *pnCutsDisagg, int *pnCutsPlanLoc,
                                      int *pnCutsLatice, int *pnCutsCoef) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const MipSolution *s = pModel->pMipSolution;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || !s) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (pnMIPstatus) *pnMIPstatus = mip_status(s);
  // Copied whatever the status is, unlike the objective item, which first goes through
  // mip_objective; read it together with the status output.
  if (pdObjval) *pdObjval = s->nSavedFlag ? s->dMipObjSaved : s->dMipObj;
  if (pdBestBound) *pdBestBound = s->dBestBound;
  if (pdSpxIter) *pdSpxIter = s->dSimIter;
  if (pdBarIter) *pdBarIter = s->dBarIter;
  if (pdNlpIter) *pdNlpIter = s->dNlpIter;
  if (pnLPcnt) *pnLPcnt = s->nLpCount;
  if (pnBranchCnt) *pnBranchCnt = s->nBranchCount;
  if (pnActivecnt) *pnActivecnt = s->nActiveNodes;
  if (pnCons) *pnCons = s->nRdCons;
  if (pnVars) *pnVars = s->nRdVars;
  if (pnAnnz) *pnAnnz = s->nRdNonz;
  if (pnInt) *pnInt = s->nRdInt;
  // Cut counters 2, 1, 3, 4, ..., 12 in the order of the outputs.
  int *const cuts[12] = {pnCuts,       pnCutsObj,    pnCutsGub,    pnCutsLift,
                         pnCutsFlow,   pnCutsGomory, pnCutsGcd,    pnCutsClique,
                         pnCutsDisagg, pnCutsPlanLoc, pnCutsLatice, pnCutsCoef};
  // These numbers are 1-based, hence the -1 below. The first output takes counter 2 itself, not
  // the sum from cut_total, and the counts come from the model's own record even when it links to
  // an outer one. Counters 13 and 14 have no output.
  const int counter[12] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 12; ++i)
    if (cuts[i]) *cuts[i] = s->anCutCount[counter[i] - 1];
  return 0;
}
