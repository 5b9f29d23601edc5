// KXfindIIS: the irreducible infeasible set of a model that its last solve left
// infeasible.
//
// The driver checks that the question makes sense for the last solve, classifies the
// model, puts it into a quiet state for many re-solves (settings saved and
// overridden, a maximisation turned into a minimisation), secures a simplex basis for
// a pure LP, runs the filter method the parameters name, reports, and restores every
// setting it changed.  The result stays in the model's IIS record.
#include <cstdio>

#include "driver/info/items.h"
#include "iis/iis_caller_lp.h"
#include "iis/iis_caller_mip.h"
#include "iis/iis_model_kind.h"
#include "iis/iis_pending.h"
#include "iis/iis_relay.h"
#include "iis/iis_settings.h"
#include "iis/iis_unmet_member.h"
#include "iis/iis_work.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/errors.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "runtime/timestamp.h"

namespace {

// 0 when the last solve left a status that an IIS can explain.
int check_last_solve(KXmodel model, const IisModelKind &k) {
  int status = 0, rc;
  // A model without integer columns that was last solved by the MIP solve keeps its
  // status in the MIP record only (that solve leaves the LP record as it found it).
  const bool mipSolved = !k.integers() && !model->pSolution && model->pMipSolution;
  if (k.integers() || mipSolved) {
    if (!model->pMipSolution) return KXERR_INFORMATION_NOT_AVAILABLE;
    rc = KXgetInfo(model, KX_IINFO_MIP_STATUS, &status);
  } else {
    if (!model->pSolution) return KXERR_INFORMATION_NOT_AVAILABLE;
    rc = KXgetInfo(model, KX_IINFO_MODEL_STATUS, &status);
  }
  if (rc) return rc;
  switch (status) {
    case KX_STATUS_OPTIMAL:
    case KX_STATUS_BASIC_OPTIMAL:
    case KX_STATUS_UNBOUNDED:
    case KX_STATUS_FEASIBLE:
    case KX_STATUS_LOCAL_OPTIMAL: return KXERR_INFORMATION_NOT_AVAILABLE;
    default: return 0;
  }
}

int iis_print_level(KXmodel model) {
  int v = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_PRINT_LEVEL, &v);
  return v;
}

void log_text(KXmodel model, const char *fmt, const char *text) {
  if (iis_print_level(model) > 0) iis_log(model, fmt, text);
}

// One solve of the basis search, its predecessor's iterations added to the totals.
int counted_solve(KXmodel model, IisResult *r, int method, int *status) {
  if (const LpNlpSolution *s = model->pSolution) {
    r->dSimIter += s->dSimIter;
    r->dBarIter += s->dBarIter;
  }
  ++r->nLpCount;
  return KXoptimize(model, method, status);
}

bool is_stop(int rc) {
  return rc == KXERR_ITERATION_LIMIT_REACHED || rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT;
}

// A re-solve that ran out of memory says so; any other failure, or a status that no
// IIS explains, ends the run with 2015.
int judge_resolve(int rc, int status) {
  if (rc != 0) return iis_failed_call(rc);
  if (status != KX_STATUS_INFEASIBLE && status != KX_STATUS_LOCAL_INFEASIBLE) return KXERR_INTERNAL_ERROR;
  return 0;
}

// A basis for the filters of a pure LP: the one the model holds, or that of a re-solve
// with presolve off.  0, or 2015 / the solver's stop code / 2001.
int secure_basis(KXmodel model, IisResult *r, int *buffer, int n) {
  if (KXgetBasis(model, nullptr, nullptr) == 0)
    return KXgetBasis(model, buffer, buffer + n) ? KXERR_INTERNAL_ERROR : 0;
  log_text(model, "\n%s\n", "Optimizing original model with presolver off...");
  (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0);
  (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 2);
  int method = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_TOPOPT, &method);
  int status = 0;
  int rc = counted_solve(model, r, method, &status);
  if (is_stop(rc)) return rc;
  if (rc == 0 && status == KX_STATUS_INFORUNB) {
    rc = KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status);
    if (is_stop(rc)) return rc;
  }
  rc = judge_resolve(rc, status);
  if (rc) return rc;
  (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (KXgetBasis(model, nullptr, nullptr) != 0 && method != KX_METHOD_PRIMAL_SIMPLEX) {
    // A barrier re-solve that ends infeasible leaves no basis; the primal simplex
    // (the barrier's fallback) gives one, and the same verdict.
    rc = counted_solve(model, r, KX_METHOD_PRIMAL_SIMPLEX, &status);
    if (is_stop(rc)) return rc;
    rc = judge_resolve(rc, status);
    if (rc) return rc;
  }
  return KXgetBasis(model, buffer, buffer + n) ? KXERR_INTERNAL_ERROR : 0;
}

int dispatch(KXmodel model, IisResult *r, const IisSettings &settings) {
  int method = 0;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_IIS_METHOD, &method);
  if (rc) return rc;
  int *suf = &r->nSufRows, *iis = &r->nIisRows, *rows = r->paiRows;
  int *sufB = &r->nSufBnds, *iisB = &r->nIisBnds, *cols = r->paiCols, *types = r->panBndTypes;
  switch (method) {
    case IIS_METHOD_DEFAULT:
    case IIS_METHOD_DELETION:
      return iis_filter_deletion(model, suf, iis, rows, sufB, iisB, cols, types, nullptr);
    case IIS_METHOD_GEN_BINARY:
      return iis_filter_gbs(model, suf, iis, rows, sufB, iisB, cols, types, nullptr);
    case IIS_METHOD_DFS_BINARY:
      return iis_filter_dfbs(model, suf, iis, rows, sufB, iisB, cols, types, nullptr);
    case IIS_METHOD_FAST_SCAN: {
      if (!r->nIsLp) return KXERR_FEATURE_NOT_YET_SUPPORTED;
      int pre = 0;
      if (iis_saved_lp_prelevel(&settings, &pre)) (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, pre);
      return iis_filter_fast_scan(model, suf, iis, rows, sufB, iisB, cols, types, nullptr);
    }
    case IIS_METHOD_ELASTIC:
      return iis_filter_elastic(model, suf, iis, rows, sufB, iisB, cols, types, nullptr);
    default: return KXERR_FEATURE_NOT_YET_SUPPORTED;
  }
}

// The optional elastic pre-filter: the elastic filter at analysis level 1 leaves the
// rows from which the deletion filter starts.
int elastic_prefilter(KXmodel model, IisResult *r) {
  int useE = 0, method = 0;
  if (KXgetModelIntParameter(model, KX_IPARAM_IIS_USE_EFILTER, &useE) ||
      KXgetModelIntParameter(model, KX_IPARAM_IIS_METHOD, &method))
    return KXERR_INTERNAL_ERROR;
  if (useE != 1 || method != IIS_METHOD_DELETION) return 0;
  int level = 0;
  int rc = KXgetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, &level);
  if (!rc) rc = KXsetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, 1);
  if (rc) return rc;
  const int frc = iis_filter_elastic(model, &r->nSufRows, &r->nIisRows, r->paiRows, &r->nSufBnds,
                                     &r->nIisBnds, r->paiCols, r->panBndTypes, nullptr);
  rc = KXsetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, level);
  return frc ? frc : rc;
}

void log_summary(KXmodel model, const IisResult *r, const char *title) {
  int nodes = r->nLpCount;
  if (r->nNlpCount > nodes) nodes = r->nNlpCount;
  if (r->nMipCount > nodes) nodes = r->nMipCount;
  char text[1024];
  std::snprintf(text, sizeof text,
                "\n*** %s ***\n\n"
                "Number of necessary  rows   = %8d \n"
                "Number of sufficient rows   = %8d \n"
                "Number of necessary  bounds = %8d \n"
                "Number of sufficient bounds = %8d \n"
                "Simplex iters               = %8g (%g)\n"
                "Barrier iters               = %8g\n"
                "Nonlinear iters             = %8g\n"
                "Number of nodes             = %8d\n"
                "Time (sec.)                 = %8d\n\n",
                title, r->nIisRows - r->nSufRows, r->nSufRows, r->nIisBnds - r->nSufBnds,
                r->nSufBnds, r->dSimIter, 0.0, r->dBarIter, r->dNlpIter, nodes,
                tim_seconds(r->tsElapsed));
  if (model->pfLogRelay) model->pfLogRelay(model, text, model->pvLogData);
}

// Steps after the new record exists; every exit goes through the closing sequence.
int run(KXmodel model, int nLevel, const IisModelKind &kind) {
  IisResult *r = model->pIisResult;
  const int n = kind.nVars;
  const int m = mdl_lp_row_count(model) > kind.nCons ? mdl_lp_row_count(model) : kind.nCons;
  int *basis = nullptr;
  int code = mem_malloc_ints(&basis, static_cast<mem_count_t>(n) + m + 1, MEM_HERE);
  if (code) code = KXERR_NOT_ENOUGH_MEMORY;

  // The model answers with the verdict of its own solve after the run, not with that
  // of the last sub-solve; kept before the settings turn a maximisation around.
  CallerLpResult callerLp(model);
  if (!code) code = callerLp.keep();
  IisSettings settings;
  if (!code) {
    model->pfProgressSlot = iis_progress_relay;
    r->nIsLp = kind.pureLp();
    r->nHasInt = kind.integers();
    r->nHasQuad = kind.quadratic();
    r->nHasNonlinear = kind.nonlinear();
    r->nHasCone = kind.cones();
    code = iis_override_settings(model, r, nLevel, kind.nNlpObj, &settings);
  }
  r->nDone = 1;
  r->tsStart = tim_now();
  bool basisSaved = false;
  // A row that no finite point meets or a column without a value is an IIS by itself;
  // the solve's verdict on such a model leaves no basis for the filters.
  const IisUnmetMember unmet = iis_find_unmet_member(model);
  if (!code && unmet.any()) {
    code = iis_settle_unmet_member(model, r, unmet, kind.integers(), kind.pureLp());
  } else {
    if (!code && r->nIsLp) {
      code = secure_basis(model, r, basis, n);
      basisSaved = code == 0;
    }
    if (!code) code = elastic_prefilter(model, r);
    if (!code && r->nIsLp && KXgetBasis(model, nullptr, nullptr) != 0)
      code = KXloadBasis(model, basis, basis + n);
    if (!code) code = dispatch(model, r, settings);
  }

  // Closing sequence.
  model->pfProgressSlot = nullptr;
  r->tsElapsed = tim_diff(tim_now(), r->tsStart);
  const int print = iis_print_level(model);
  if (code) {
    if (print > 0 && model->pfLogRelay) {
      char text[ERR_MESSAGE_MAX + 1] = {0};
      (void)KXgetErrorMessage(model->pEnv, code, text);
      iis_log(model, "\n%s\n", text);
    }
  } else {
    (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_ANALYZE_LEVEL, &r->nAnalysisLevel);
  }
  r->nStatus = code;
  model->nLastError = code;
  (void)env_callback_dispatch(model, r->tsStart, -1.0, KX_LOC_SOLVE_END, 1);
  const char *title = code ? "IIS (partial) results" : " IIS final results   ";
  if (print > 0 && model->pfLogRelay) log_summary(model, r, title);
  if (iis_restore_settings(model, &settings)) code = KXERR_INTERNAL_ERROR;
  // The sub-solves leave the basis of the last working model behind; a later solve of
  // the caller's model starts again from the basis of its own solve, so that it reaches
  // the verdict that solve reached.
  if (basisSaved && KXloadBasis(model, basis, basis + n)) code = KXERR_INTERNAL_ERROR;
  callerLp.put_back();
  mem_free(&basis);
  r->nDone = 0;
  return code;
}

int find_iis(KXmodel model, int nLevel) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  IisModelKind kind;
  int rc = iis_read_model_kind(model, &kind);
  if (rc) return rc;
  rc = check_last_solve(model, kind);
  if (rc) return rc;
  mdl_free_iis_record(&model->pIisResult);
  if (mdl_alloc_iis_record(model)) return KXERR_NOT_ENOUGH_MEMORY;
  // The model answers with its own integer result after the run, not with that of the
  // last sub-solve (or none, once the working model's columns were deleted).
  CallerMipResult callerMip(model);
  if (callerMip.keep()) return KXERR_NOT_ENOUGH_MEMORY;
  return run(model, nLevel, kind);
}

}  // namespace

static int find_iis_call(KXmodel pModel, int nLevel) {
  const int rc = run_guarded([&] { return find_iis(pModel, nLevel); });
  // Whatever ended the run, the model keeps no relay behind.
  if (pModel) pModel->pfProgressSlot = nullptr;
  return rc;
}

KXAPI int KXfindIIS(KXmodel pModel, int nLevel) {
  return run_model_change(pModel, [&] { return find_iis_call(pModel, nLevel); });
}
