// Parameter access on a model.  The values live in the model's copies of the option
// blocks and time limit and in fields of the model record; the table-driven routine
// of params.cpp checks and stores them, and this file adds what a change means for
// the model: solver memory and instruction lists that depend on the objective sense,
// the kept simplex work context, the reduced model of presolve, the stochastic data
// and an installed external solver.
#include <climits>

#include "driver/ext_solver.h"
#include "env/env.h"
#include "env/params.h"
#include "model/model.h"
#include "runtime/guard.h"
#include "env/options/nlp_options.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/records.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"
#include "stoch/stoc_info.h"

namespace {

// A kept work context runs with tolerances inside this interval.
constexpr double kWorkTolMin = 1e-11;
constexpr double kWorkTolMax = 1e-4;

void model_blocks(KXmodel m, ParamBlocks *b) {
  *b = ParamBlocks();
  b->level = PAR_LEVEL_MODEL;
  b->timeLimit = m->pdTimeLimit;
  b->lp = m->pLpOptions;
  b->mip = m->pMipOptions;
  b->nlp = m->pNlpOptions;
  b->gop = m->pGopOptions;
  b->iis = m->pIisOptions;
  b->model.objSense = &m->nObjSense;
  b->model.objPrintMul = &m->dObjPrintMul;
  b->model.solReportStyle = &m->nSolReportStyle;
  b->model.instructLoadType = &m->nInstructLoadType;
  b->model.stringLenLimit = &m->nStringLenLimit;
  b->model.useNameData = &m->nUseNameData;
}

// The work's integer iteration limit for a stored limit: truncated, with "none"
// (negative) and values beyond the int range reading INT_MAX.
int work_iteration_limit(double limit) {
  if (!(limit >= 0.0) || limit >= 2147483647.0) return INT_MAX;
  return static_cast<int>(limit);
}

// With a loaded instruction list, switching automatic derivatives on installs the
// instruction-list evaluator's gradient (or Hessian) routine as the model's routine,
// and switching them off removes it again when it is still the evaluator's (a host's
// own routine stays); a failure keeps the parameter's old value.
int update_derivative_routine(KXmodel m, int id, int value) {
  if (!m->pInstructList || !m->nInstructLoaded || !m->pNlpOptions) return 0;
  const bool gradient = id == KX_IPARAM_NLP_AUTODERIV;
  const int previous = gradient ? m->pNlpOptions->nAutoDeriv : m->pNlpOptions->nAutoHess;
  if (value != 0) {
    return gradient ? KXsetGradcalc(m, ev_gradcalc_callback, nullptr, -1, nullptr)
                    : KXsetHessdccalc(m, ev_hessian_callback, nullptr);
  }
  if (previous == 0) return 0;
  if (gradient && m->pfGradcalc == reinterpret_cast<KXmdlAnyFn>(&ev_gradcalc_callback))
    return KXsetGradcalc(m, nullptr, nullptr, -1, nullptr);
  if (!gradient && m->pfHessdc == reinterpret_cast<KXmdlAnyFn>(&ev_hessian_callback))
    return KXsetHessdccalc(m, nullptr, nullptr);
  return 0;
}

// Copies a stored limit or cutoff into the kept work context.
void write_through_work(KXmodel m, int id) {
  SimplexWork *w = m->pSimplexWork;
  const LpOptions *lp = m->pLpOptions;
  if (!w || !lp) return;
  switch (id) {
    case KX_IPARAM_LP_ITRLMT:
    case KX_DPARAM_LP_ITRLMT:
      w->nIterLimit = work_iteration_limit(lp->dIterLimit);
      break;
    case KX_IPARAM_SOLVER_TIMLMT:
    case KX_DPARAM_SOLVER_TIMLMT:
      if (m->pdTimeLimit) w->dTimeLimit = *m->pdTimeLimit;
      break;
    case KX_DPARAM_SOLVER_CUTOFFVAL:
      w->dCutoff = lp->dCutoff;
      w->nUseCutoff = lp->nUseCutoff;
      break;
    case KX_IPARAM_SOLVER_USECUTOFFVAL:
      w->nUseCutoff = lp->nUseCutoff;
      break;
    default:
      break;
  }
}

bool is_work_tolerance(int id) {
  return id == KX_DPARAM_SOLVER_FEASTOL || id == KX_DPARAM_SOLVER_OPTTOL;
}

ExtSolverRecord *ext_record(KXmodel m) {
  if (!m || !m->pExtSolverData || !m->pEnv) return nullptr;
  return m->pEnv->extSolver;
}

}  // namespace

KXAPI int KXsetModelParameter(KXmodel pModel, int nParameter, void *pvValue) {
  if (!pModel || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
  ParamBlocks blocks;
  model_blocks(pModel, &blocks);
  int err = 0;
  const ParamDef *def = par_set_handler(&blocks, nParameter, &err);
  if (!def) return err;
  err = par_check_value(&blocks, def, pvValue);
  if (err) return err;

  // Work that has to happen before the value is stored.
  switch (nParameter) {
    case KX_IPARAM_OBJSENSE:
      // The sense is the model's data: a solve that runs a host callback of the model
      // works with it.
      if (guard_host_call_running(pModel)) return KXERR_INTERNAL_ERROR;
      // Everything a solver kept was built for the old sense.
      if (*static_cast<int *>(pvValue) != pModel->nObjSense) KXfreeSolverMemory(pModel);
      break;
    case KX_IPARAM_NLP_AUTODERIV:
    case KX_IPARAM_NLP_AUTOHESS:
      err = update_derivative_routine(pModel, nParameter, *static_cast<int *>(pvValue));
      if (err) return err;
      break;
    case KX_DPARAM_SOLVER_FEASTOL:
    case KX_DPARAM_SOLVER_OPTTOL:
      if (pModel->pSimplexWork) {
        // The caller learns the value that is actually used.
        double *tol = static_cast<double *>(pvValue);
        *tol = *tol < kWorkTolMin ? kWorkTolMin : (*tol < kWorkTolMax ? *tol : kWorkTolMax);
      }
      break;
    default:
      break;
  }

  err = par_store_value(&blocks, def, pvValue);
  if (err) return err;

  // Work that follows from the stored value.
  if (nParameter == KX_IPARAM_OBJSENSE) {
    InstructionList *list = pModel->pInstructList;
    CodeBlock *objective = list ? list->pObjectives : nullptr;
    if (objective && objective->pachType && objective->nFuncs > 0)
      objective->pachType[0] = pModel->nObjSense == KX_MAX ? 'G' : 'L';
  } else if (nParameter == KX_IPARAM_USE_NAMEDATA) {
    // Stochastic data, when the model has some, keeps its own copy.
    if (pModel->pStocData) (void)sp_set_int_option(pModel->pStocData, nParameter, pModel->nUseNameData);
  } else if (is_work_tolerance(nParameter)) {
    if (SimplexWork *w = pModel->pSimplexWork) {
      const double tol = *static_cast<double *>(pvValue);
      if (nParameter == KX_DPARAM_SOLVER_FEASTOL)
        w->dFeasTol = tol;
      else
        w->dOptTol = tol;
    }
  } else {
    write_through_work(pModel, nParameter);
  }

  // The reduced model of presolve is solved with the same settings; it accepts what
  // its parent accepted, and its answer changes nothing here.
  if (pModel->pPresolvedModel && pModel->pPresolvedModel != pModel)
    (void)KXsetModelParameter(pModel->pPresolvedModel, nParameter, pvValue);
  return 0;
}

KXAPI int KXgetModelParameter(KXmodel pModel, int nParameter, void *pvValue) {
  if (!pModel || !pvValue) return KXERR_ILLEGAL_NULL_POINTER;
  ParamBlocks blocks;
  model_blocks(pModel, &blocks);
  return par_get_value(&blocks, nParameter, pvValue);
}

// The typed setters hand forwarded identifiers to an installed external solver
// before the model checks the value, so the solver may see values that the model
// then refuses.
KXAPI int KXsetModelIntParameter(KXmodel pModel, int nParameter, int nValue) {
  const bool own = par_is_int_param(nParameter) != 0;
  if (!own && !sp_is_int_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  ExtSolverRecord *ext = ext_record(pModel);
  if (ext && ext->setIntParam && par_is_forwarded(nParameter))
    (void)ext->setIntParam(pModel, pModel->pExtSolverData, nParameter, nValue);
  if (own) return KXsetModelParameter(pModel, nParameter, &nValue);
  return KXsetModelStocParameter(pModel, nParameter, &nValue);
}

KXAPI int KXsetModelDouParameter(KXmodel pModel, int nParameter, double dValue) {
  const bool own = par_is_double_param(nParameter) != 0;
  if (!own && !sp_is_dou_param(nParameter)) return KXERR_PARAMETER_OUT_OF_RANGE;
  ExtSolverRecord *ext = ext_record(pModel);
  if (ext && ext->setDouParam && par_is_forwarded(nParameter))
    (void)ext->setDouParam(pModel, pModel->pExtSolverData, nParameter, dValue);
  if (own) return KXsetModelParameter(pModel, nParameter, &dValue);
  return KXsetModelStocParameter(pModel, nParameter, &dValue);
}

KXAPI int KXgetModelIntParameter(KXmodel pModel, int nParameter, int *pnValue) {
  if (par_is_int_param(nParameter)) return KXgetModelParameter(pModel, nParameter, pnValue);
  if (sp_is_int_param(nParameter)) return KXgetModelStocParameter(pModel, nParameter, pnValue);
  return KXERR_PARAMETER_OUT_OF_RANGE;
}

KXAPI int KXgetModelDouParameter(KXmodel pModel, int nParameter, double *pdValue) {
  if (par_is_double_param(nParameter)) return KXgetModelParameter(pModel, nParameter, pdValue);
  if (sp_is_dou_param(nParameter)) return KXgetModelStocParameter(pModel, nParameter, pdValue);
  return KXERR_PARAMETER_OUT_OF_RANGE;
}
