// Information items of the LP/NLP solution record, the live simplex figures, the
// reduced model of presolve and the instruction lists, with KXgetSolutionInfo.
#include <cmath>

#include "driver/info/items.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"

namespace {

int no_record(int item, void *result, KXmodel m) {
  switch (item) {
    case KX_DINFO_POBJ:
    case KX_DINFO_MSW_POBJ:
    case KX_DINFO_IPM_POBJ: info_put_double(result, info_primal_bound(m)); break;
    case KX_DINFO_DOBJ:
    case KX_DINFO_IPM_DOBJ: info_put_double(result, info_dual_bound(m)); break;
    case KX_DINFO_PINFEAS:
    case KX_DINFO_DINFEAS:
    case KX_DINFO_IPM_PINFEAS:
    case KX_DINFO_IPM_DINFEAS: info_put_double(result, kInfoHuge); break;
    case KX_IINFO_REFACTOR_OK:
    case KX_IINFO_REFACTOR_STABLE:
    case KX_IINFO_REFACTOR_TOTAL: info_put_int(result, 0); break;
    default: break;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

bool is_lp_item(int item) {
  return (item >= KX_IINFO_METHOD && item <= KX_DINFO_IPM_DINFEAS) ||
         item == KX_IINFO_CONCURRENT_OPTIMIZER || item == KX_DINFO_BAR_ITER ||
         item == KX_DINFO_SIM_ITER || item == KX_DINFO_NLP_ITER ||
         (item >= KX_IINFO_MSW_SIM_ITER && item <= KX_DINFO_MSW_NLP_ITER &&
          item != 22004) ||
         (item >= KX_IINFO_REFACTOR_OK && item <= KX_IINFO_REFACTOR_TOTAL);
}

// The interior-point items: available with quadratic terms, with
// KX_IPARAM_SOLVER_IPMSOL, or once an interior-point status was recorded.
int ipm_item(KXmodel m, const LpNlpSolution *s, int item, void *result) {
  const bool qpPath = m->nQCnnz != 0 || (m->pLpOptions && m->pLpOptions->nIpmSol != 0);
  if (!qpPath && s->nIpmStatus == KX_STATUS_UNLOADED) return no_record(item, result, m);
  // A solve that keeps the interior point as its only solution (quadratic terms, cones,
  // or no crossover) leaves its figures in the first group and records no interior
  // status; the second group then holds nothing of that solve.
  const bool second = qpPath && s->nIpmStatus != KX_STATUS_UNLOADED;
  switch (item) {
    case KX_IINFO_IPM_STATUS:
      info_put_int(result, qpPath ? s->nPrimalStatus : s->nIpmStatus);
      break;
    case KX_DINFO_IPM_POBJ: info_put_double(result, qpPath ? s->dPobj : s->dIpmPobj); break;
    case KX_DINFO_IPM_DOBJ: info_put_double(result, second ? s->dIpmDobj : s->dDobj); break;
    case KX_DINFO_IPM_PINFEAS:
      info_put_double(result, second ? s->dIpmPinfeas : s->dPinfeas);
      break;
    case KX_DINFO_IPM_DINFEAS:
      info_put_double(result, second ? s->dIpmDinfeas : s->dDinfeas);
      break;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  return 0;
}

int lp_item(KXmodel m, int item, void *result) {
  if (item == KX_IINFO_MODEL_STATUS)
    return opt_get_model_status_info(m, static_cast<int *>(result));
  const LpNlpSolution *s = m->pSolution;
  if (!s) return no_record(item, result, m);
  switch (item) {
    case KX_IINFO_METHOD: info_put_int(result, s->nMethodPlus1 - 1); return 0;
    case KX_DINFO_POBJ: info_put_double(result, s->dPobj); return 0;
    case KX_DINFO_DOBJ: info_put_double(result, s->dDobj); return 0;
    case KX_DINFO_PINFEAS: info_put_double(result, s->dPinfeas); return 0;
    case KX_DINFO_DINFEAS: info_put_double(result, s->dDinfeas); return 0;
    case KX_IINFO_PRIMAL_STATUS: info_put_int(result, s->nPrimalStatus); return 0;
    case KX_IINFO_DUAL_STATUS: info_put_int(result, s->nDualStatus); return 0;
    case KX_IINFO_BASIC_STATUS: info_put_int(result, s->nBasisStatus); return 0;
    case KX_IINFO_BAR_ITER: info_put_int(result, info_trunc(s->dBarIter)); return 0;
    case KX_IINFO_SIM_ITER: info_put_int(result, info_trunc(s->dSimIter)); return 0;
    case KX_IINFO_NLP_ITER: info_put_int(result, info_trunc(s->dNlpIter)); return 0;
    case KX_DINFO_BAR_ITER: info_put_double(result, s->dBarIter); return 0;
    case KX_DINFO_SIM_ITER: info_put_double(result, s->dSimIter); return 0;
    case KX_DINFO_NLP_ITER: info_put_double(result, s->dNlpIter); return 0;
    case KX_IINFO_ELAPSED_TIME: info_put_int(result, tim_seconds(s->tsElapsed)); return 0;
    case KX_DINFO_MSW_POBJ: info_put_double(result, s->dMswPobj); return 0;
    case KX_IINFO_MSW_PASS: info_put_int(result, s->nMswPass); return 0;
    case KX_IINFO_MSW_NSOL: info_put_int(result, s->nMswNsol); return 0;
    case KX_IINFO_IPM_STATUS:
    case KX_DINFO_IPM_POBJ:
    case KX_DINFO_IPM_DOBJ:
    case KX_DINFO_IPM_PINFEAS:
    case KX_DINFO_IPM_DINFEAS: return ipm_item(m, s, item, result);
    case KX_IINFO_CONCURRENT_OPTIMIZER:
      if (s->nConcurrentWinner == 0) return KXERR_INFORMATION_NOT_AVAILABLE;
      info_put_int(result, s->nConcurrentWinner > 0 ? s->nConcurrentWinner : 0);
      return 0;
    case KX_IINFO_MSW_SIM_ITER: info_put_int(result, info_trunc(s->dMswSimIter)); return 0;
    case KX_IINFO_MSW_BAR_ITER: info_put_int(result, info_trunc(s->dMswBarIter)); return 0;
    case KX_IINFO_MSW_NLP_ITER: info_put_int(result, info_trunc(s->dMswNlpIter)); return 0;
    case KX_DINFO_MSW_SIM_ITER: info_put_double(result, s->dMswSimIter); return 0;
    case KX_DINFO_MSW_BAR_ITER: info_put_double(result, s->dMswBarIter); return 0;
    case KX_DINFO_MSW_NLP_ITER: info_put_double(result, s->dMswNlpIter); return 0;
    case KX_IINFO_NLP_LAST_STATUS: info_put_int(result, s->nNlpStatus); return 0;
    case KX_IINFO_REFACTOR_OK: info_put_int(result, s->anSpxCount[0]); return 0;
    case KX_IINFO_REFACTOR_STABLE: info_put_int(result, s->anSpxCount[1]); return 0;
    case KX_IINFO_REFACTOR_TOTAL: info_put_int(result, s->anSpxCount[2]); return 0;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

// Live figures of the simplex work record: the two iteration counters, the running
// objectives and infeasibilities.
struct SimplexLive {
  double iterLast;
  double iterTotal;
  double pobj;
  double dobj;
  double pinf;
  double dinf;
};

// The running figures of the simplex work, read from its current basis when they are
// asked for (a progress callback queries them; the iteration loops pay nothing).  Values
// are in the work's scaled space; the objective is the model's (sense and constant
// applied), the infeasibilities are sums over the violated bounds of the basic
// variables and over the reduced costs of the nonbasic columns of the wrong sign.
// At a basis the primal and the dual objective coincide: c'x with the nonbasic columns
// at their bounds equals y'b plus the bound terms of the reduced costs.
// countsOnly: only the two iteration counters are wanted (the factorisations ask for
// them each time); the basis is checked as for the full figures but nothing is summed.
bool simplex_live_values(KXmodel m, SimplexLive *out, bool countsOnly) {
  const SimplexWork *w = m->pSimplexWork;
  if (!w || !w->panStatus || !w->padLower || !w->padUpper || !w->padCost) return false;
  const int n = w->n, nm = n + w->m;
  // Every basic entry must name a position of the basic values.
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (st >= 0 && (!w->padXB || st >= w->m)) return false;
  }
  *out = SimplexLive{};
  out->iterLast = w->dPivots;
  out->iterTotal = w->dIterOffset;
  if (countsOnly) return true;
  const double inf = w->dInf;
  double obj = 0.0, pinf = 0.0, dinf = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    const double lo = w->padLower[j], up = w->padUpper[j];
    double x;
    if (st >= 0) {
      x = w->padXB[st];
      if (w->nXBRelative && lo > -inf) x += lo;
      if (x < lo - w->dFeasTol) pinf += lo - x;
      else if (x > up + w->dFeasTol) pinf += x - up;
    } else {
      if (st == SPX_ATLO)
        x = lo;
      else if (st == SPX_ATUP || st == SPX_FIXED)
        x = up;
      else
        x = 0.0;
      // Only the structural columns: when a run ends the entries of the logicals are
      // overwritten with the row duals, whose sign convention differs.
      if (w->padDj && j < n && st != SPX_FIXED) {
        const double d = w->padDj[j];
        if (st == SPX_ATLO && d < -w->dOptTol) dinf -= d;
        else if (st == SPX_ATUP && d > w->dOptTol) dinf += d;
        else if ((st == SPX_FREE || st == SPX_FREE2) && std::fabs(d) > w->dOptTol)
          dinf += std::fabs(d);
      }
    }
    if (j < n && x != 0.0) obj += w->padCost[j] * x;
  }
  const double costScale = w->dCostScale != 0.0 ? w->dCostScale : 1.0;
  const double value = w->nSense * (obj / costScale + w->dObjConst);
  out->pobj = value;
  out->dobj = value;
  out->pinf = pinf;
  out->dinf = dinf;
  return true;
}

int simplex_item(KXmodel m, int item, void *result) {
  SimplexLive live{};
  const bool countsOnly = item == KX_IINFO_SPX_ITER || item == KX_DINFO_SPX_ITER;
  const bool have = m->pSimplexWork && simplex_live_values(m, &live, countsOnly);
  if (!have) {
    if (item == KX_IINFO_SPX_ITER)
      info_put_int(result, 0);
    else
      info_put_double(result, 0.0);
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  switch (item) {
    case KX_IINFO_SPX_ITER:
      info_put_int(result, info_trunc(live.iterLast) + info_trunc(live.iterTotal));
      break;
    case KX_DINFO_SPX_ITER: info_put_double(result, live.iterLast + live.iterTotal); break;
    case KX_DINFO_SPX_POBJ: info_put_double(result, live.pobj); break;
    case KX_DINFO_SPX_DOBJ: info_put_double(result, live.dobj); break;
    case KX_DINFO_SPX_PINFEAS: info_put_double(result, live.pinf); break;
    default: info_put_double(result, live.dinf); break;
  }
  return 0;
}

// Sizes of the reduced model: 2009 on an unloaded model, while nCbLocation is
// negative, or with neither a MIP nor an LP/NLP record.
int reduced_size(KXmodel m, int item, int *result) {
  if (m->nLoadState == KX_STATUS_UNLOADED || m->nCbLocation < 0)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  if (const MipSolution *mip = m->pMipSolution) {
    switch (item) {
      case KX_IINFO_NUM_RDCONS: *result = mip->nRdCons; break;
      case KX_IINFO_NUM_RDVARS: *result = mip->nRdVars; break;
      case KX_IINFO_NUM_RDNONZ: *result = mip->nRdNonz; break;
      default: *result = mip->nRdInt; break;
    }
    return 0;
  }
  if (const LpNlpSolution *s = m->pSolution) {
    switch (item) {
      case KX_IINFO_NUM_RDCONS: *result = s->nRdCons; break;
      case KX_IINFO_NUM_RDVARS: *result = s->nRdVars; break;
      case KX_IINFO_NUM_RDNONZ: *result = s->nRdNonz; break;
      default: *result = 0; break;
    }
    return 0;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

int reduced_item(KXmodel m, int item, void *result) {
  // Rows, columns and nonzeros of a model without any record: nothing to report, and
  // no error either.
  if (item != KX_IINFO_NUM_RDINT && !m->pMipSolution && !m->pSolution) return 0;
  return reduced_size(m, item, static_cast<int *>(result));
}

int instruct_item(KXmodel m, int item, void *result) {
  if (!m->nInstructAnalysed) return KXERR_INFORMATION_NOT_AVAILABLE;
  const InstructionList *il = m->pInstructList;
  switch (item) {
    case KX_DINFO_INST_VAL_MIN_COEF: info_put_double(result, m->dInstMinCoef); return 0;
    case KX_IINFO_INST_VARNDX_MIN_COEF: info_put_int(result, m->nInstMinCoefVar); return 0;
    case KX_IINFO_INST_CONNDX_MIN_COEF: info_put_int(result, m->nInstMinCoefCon); return 0;
    case KX_DINFO_INST_VAL_MAX_COEF: info_put_double(result, m->dInstMaxCoef); return 0;
    case KX_IINFO_INST_VARNDX_MAX_COEF: info_put_int(result, m->nInstMaxCoefVar); return 0;
    case KX_IINFO_INST_CONNDX_MAX_COEF: info_put_int(result, m->nInstMaxCoefCon); return 0;
    default: break;
  }
  // The remaining items count what the instruction list holds.
  if (!il) return KXERR_INFORMATION_NOT_AVAILABLE;
  switch (item) {
    case KX_IINFO_LEN_INSTRUCT:
      info_put_int(result, (il->pObjectives ? il->pObjectives->nCodeUsed : 0) +
                               (il->pRows ? il->pRows->nCodeUsed : 0));
      break;
    case KX_IINFO_NUM_NUMBERS: info_put_int(result, il->pNumbers ? il->pNumbers->nCount : 0); break;
    case KX_IINFO_NLP_CALL_FUN: info_put_int(result, il->nFunEvals); break;
    case KX_IINFO_NLP_CALL_DEV: info_put_int(result, il->nDevEvals); break;
    default: info_put_int(result, il->nHesEvals); break;
  }
  return 0;
}

bool is_instruct_item(int item) {
  return (item >= KX_DINFO_INST_VAL_MIN_COEF && item <= KX_IINFO_INST_CONNDX_MAX_COEF) ||
         item == KX_IINFO_LEN_INSTRUCT || item == KX_IINFO_NUM_NUMBERS ||
         (item >= KX_IINFO_NLP_CALL_FUN && item <= KX_IINFO_NLP_CALL_HES);
}

}  // namespace

int opt_info_lp(KXmodel model, int item, void *result, int *rc) {
  if (item >= KX_IINFO_NUM_RDCONS && item <= KX_IINFO_NUM_RDINT) {
    *rc = reduced_item(model, item, result);
    return 1;
  }
  if (is_instruct_item(item)) {
    *rc = instruct_item(model, item, result);
    return 1;
  }
  if (item >= KX_IINFO_SPX_ITER && item <= KX_DINFO_SPX_DINFEAS) {
    *rc = simplex_item(model, item, result);
    return 1;
  }
  if (is_lp_item(item)) {
    *rc = lp_item(model, item, result);
    return 1;
  }
  return 0;
}

KXAPI int KXgetSolutionInfo(KXmodel pModel, int *pnMethod, int *pnElapsed, int *pnSimIter,
                            int *pnBarIter, int *pnNlpIter, int *pnPrimStatus,
                            int *pnDualStatus, int *pnBasStatus, double *pdPobj,
                            double *pdDobj, double *pdPinf, double *pdDinf) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = pModel->pSolution;
  if (!s) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int elapsed = tim_seconds(s->tsElapsed);
  const bool noSolve = s->nPrimalStatus == KX_STATUS_UNLOADED ||
                       s->nPrimalStatus == KX_STATUS_LOADED ||
                       (s->nPrimalStatus == KX_STATUS_UNKNOWN && s->nMethodPlus1 == 0);
  if (noSolve) {
    if (s->nMethodPlus1 != -1) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (pnMethod) *pnMethod = -1;
    if (pnElapsed) *pnElapsed = elapsed;
    if (pnSimIter) *pnSimIter = 0;
    if (pnBarIter) *pnBarIter = 0;
    if (pnNlpIter) *pnNlpIter = 0;
    if (pnPrimStatus) *pnPrimStatus = KX_STATUS_UNLOADED;
    if (pnDualStatus) *pnDualStatus = KX_STATUS_UNLOADED;
    if (pnBasStatus) *pnBasStatus = KX_STATUS_UNLOADED;
    if (pdPobj) *pdPobj = 0.0;
    if (pdDobj) *pdDobj = 0.0;
    if (pdPinf) *pdPinf = 0.0;
    if (pdDinf) *pdDinf = 0.0;
    return 0;
  }
  const int method = s->nMethodPlus1 - 1;
  if (pnMethod) *pnMethod = method < -1 ? -1 : method;
  if (pnElapsed) *pnElapsed = elapsed;
  if (pnSimIter) *pnSimIter = info_trunc(s->dSimIter);
  if (pnBarIter) *pnBarIter = info_trunc(s->dBarIter);
  if (pnNlpIter) *pnNlpIter = info_trunc(s->dNlpIter);
  if (pnPrimStatus) *pnPrimStatus = s->nPrimalStatus;
  if (pnDualStatus) *pnDualStatus = s->nDualStatus;
  if (pnBasStatus) *pnBasStatus = s->nBasisStatus;
  if (pdPobj) *pdPobj = s->dPobj;
  if (pdDobj) *pdDobj = s->dDobj;
  if (pdPinf) *pdPinf = s->dPinfeas;
  if (pdDinf) *pdDinf = s->dDinfeas;
  return 0;
}
