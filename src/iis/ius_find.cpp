// KXfindIUS: the irreducible unbounded set of a model that its last solve left
// unbounded, a set of columns with which the model stays unbounded and without any
// one of which (fixed at zero) it is bounded.
//
// A pure LP takes its candidates from the ray of the primal simplex method; other
// models, and the default otherwise, test the columns one at a time.  A model with
// integers is first studied through its LP relaxation.  Every setting the run
// overrides, and the column types, are back when it returns.
#include <cstdio>
#include <vector>

#include "driver/info/items.h"
#include "iis/iis_caller_lp.h"
#include "iis/iis_caller_mip.h"
#include "iis/iis_model_kind.h"
#include "iis/ius_find.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/guard.h"
#include "runtime/timestamp.h"

namespace {

bool refused_status(int s) {
  return s == KX_STATUS_OPTIMAL || s == KX_STATUS_BASIC_OPTIMAL || s == KX_STATUS_INFEASIBLE ||
         s == KX_STATUS_FEASIBLE || s == KX_STATUS_INFORUNB || s == KX_STATUS_LOCAL_OPTIMAL;
}

// The settings a run overrides, put back by the destructor.
class Settings {
 public:
  explicit Settings(KXmodel model) : model_(model) {}
  ~Settings() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      (void)KXsetModelIntParameter(model_, it->first, it->second);
  }
  Settings(const Settings &) = delete;
  Settings &operator=(const Settings &) = delete;

  // Reads the setting and sets value; a failed read or write is returned only when
  // checked.
  int override_int(int id, int value, bool checked) {
    int old = 0;
    int rc = KXgetModelIntParameter(model_, id, &old);
    if (rc) return checked ? rc : 0;
    saved_.push_back({id, old});
    rc = KXsetModelIntParameter(model_, id, value);
    return checked ? rc : 0;
  }

 private:
  KXmodel model_;
  std::vector<std::pair<int, int>> saved_;
};

// The column types of a model with integers, removed for the relaxation and put back
// on every exit.  The caller's integer result is kept aside meanwhile, since a load of
// column types drops it.
class RelaxationTypes {
 public:
  explicit RelaxationTypes(KXmodel model) : model_(model) {}
  ~RelaxationTypes() { (void)put_back(); }
  RelaxationTypes(const RelaxationTypes &) = delete;
  RelaxationTypes &operator=(const RelaxationTypes &) = delete;

  int remove(int n) {
    types_.assign(static_cast<size_t>(n) + 1, '\0');
    int rc = KXgetVarType(model_, types_.data());
    if (rc) return rc;
    keptMip_ = model_->pMipSolution;
    model_->pMipSolution = nullptr;
    removed_ = true;
    return KXloadVarType(model_, nullptr);
  }

  int put_back() {
    if (!removed_) return 0;
    removed_ = false;
    const int rc = KXloadVarType(model_, types_.data());
    if (keptMip_) {
      mdl_free_mip_solution(&model_->pMipSolution);
      model_->pMipSolution = keptMip_;
      keptMip_ = nullptr;
    }
    return rc;
  }

 private:
  KXmodel model_;
  std::vector<char> types_;
  MipSolution *keptMip_ = nullptr;
  bool removed_ = false;
};

void log_text(KXmodel model, const char *text) {
  int print = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_PRINT_LEVEL, &print);
  if (print >= 1 && model->pfLogRelay) model->pfLogRelay(model, text, model->pvLogData);
}

// Methods 0 and 5 take the candidates of the simplex's ray on a linear model without
// integers (model class 10); every other case runs the column deletion filter.
bool candidates_by_simplex_ray(int method, int modelClass) {
  return (method == 0 || method == 5) && modelClass == 10;
}

// Whether the model with integers is still unbounded when every column outside the
// set that its relaxation gave is fixed at zero.  Fixing them can leave no integer
// point (3 y = 5 once the continuous x0 of that row is fixed), so the relaxation's set
// is not always one of the model.  When it is, it is irreducible for the model too:
// fixing one more column bounds the relaxation, and with it the model.  1 unbounded,
// 0 bounded or infeasible, -1 not known (a fixing the model refuses, such as one of a
// semicontinuous column, or a solve without verdict), 2001 when memory ran out.  The
// caller's integer result and every bound are back when it returns.
int set_keeps_model_unbounded(KXmodel model, IusResult *r, int n) {
  std::vector<char> inSet(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < r->nIusCols; ++k)
    if (r->paiCols[k] >= 0 && r->paiCols[k] < n) inSet[r->paiCols[k]] = 1;
  std::vector<double> lower(static_cast<size_t>(n) + 1), upper(static_cast<size_t>(n) + 1);
  if (KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, lower.data(), upper.data()))
    return -1;
  std::vector<int> fixed;
  for (int j = 0; j < n; ++j)
    if (!inSet[j]) fixed.push_back(j);
  const int nf = static_cast<int>(fixed.size());
  std::vector<double> zeros(static_cast<size_t>(nf) + 1, 0.0), lo(nf + 1), up(nf + 1);
  for (int k = 0; k < nf; ++k) {
    lo[k] = lower[fixed[k]];
    up[k] = upper[fixed[k]];
  }
  MipSolution *kept = model->pMipSolution;
  model->pMipSolution = nullptr;
  int status = 0, rc = 0;
  if (nf > 0) {
    rc = KXmodifyLowerBounds(model, nf, fixed.data(), zeros.data());
    if (!rc) rc = KXmodifyUpperBounds(model, nf, fixed.data(), zeros.data());
  }
  if (!rc) {
    rc = KXsolveMIP(model, &status);
    iis_add_iterations(r, model->pMipSolution);
    ++r->nMipCount;
  }
  if (nf > 0) {
    (void)KXmodifyLowerBounds(model, nf, fixed.data(), lo.data());
    (void)KXmodifyUpperBounds(model, nf, fixed.data(), up.data());
  }
  mdl_free_mip_solution(&model->pMipSolution);
  model->pMipSolution = kept;
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  if (rc) return -1;
  switch (status) {
    case KX_STATUS_UNBOUNDED: return 1;
    case KX_STATUS_OPTIMAL:
    case KX_STATUS_BASIC_OPTIMAL:
    case KX_STATUS_FEASIBLE:
    case KX_STATUS_INFEASIBLE: return 0;
    default: return -1;
  }
}

// The analysis of a model with integers: through its LP relaxation first.  A set that
// the column deletion filter found there is kept when it leaves the model itself
// unbounded, or when that cannot be told; when it leaves the model bounded or
// infeasible, the model is analysed as it stands.  The candidates of the simplex ray
// are reported as they are, as for a linear program.  Memory that runs out on the way
// ends the run with 2001: the analysis of the model as it stands is no stand-in for a
// relaxation that could not be solved or analysed.
int integer_model(KXmodel model, IusResult *r, int nLevel, int lpStatus, int n) {
  RelaxationTypes types(model);
  int code = types.remove(n);
  if (code) return code;
  int method = 0, modelType = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_METHOD, &method);
  (void)KXgetInfo(model, KX_IINFO_MODEL_TYPE, &modelType);
  const bool byRay = candidates_by_simplex_ray(method, modelType);
  int status = lpStatus;
  if (status != KX_STATUS_UNBOUNDED) {
    log_text(model, "\nSolving the LP relaxation ... ");
    code = KXoptimize(model, KX_METHOD_AUTO, &status);
    if (code == KXERR_NOT_ENOUGH_MEMORY) return code;
  }
  if (status == KX_STATUS_UNBOUNDED) {
    log_text(model, "\nSearching for an IUS in the unbounded LP relaxation ...");
    // The analysis adds the counts of this solve to the record.
    r->nHasInt = 0;
    code = ius_run_analysis(model, nLevel);
    r->nHasInt = 1;
    if (code == KXERR_NOT_ENOUGH_MEMORY) return code;
  }
  code = types.put_back();
  if (code) return code;
  if (r->nIusCols > 0 && !byRay) {
    code = set_keeps_model_unbounded(model, r, n);
    if (code == KXERR_NOT_ENOUGH_MEMORY) return code;
    if (code == 0) r->nIusCols = r->nSufCols = 0;
  }
  if (r->nIusCols > 0) return 0;
  return ius_run_analysis(model, nLevel);
}

int find_ius(KXmodel model, int nLevel) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  mdl_free_ius_record(&model->pIusResult);
  int code = mdl_alloc_ius_record(model);
  if (code) return code;
  IusResult *r = model->pIusResult;
  IisModelKind kind;
  if (iis_read_model_kind(model, &kind)) return KXERR_INTERNAL_ERROR;
  r->nHasInt = kind.integers();
  r->nHasQuad = kind.quadratic();
  r->nHasNonlinear = kind.nonlinear();
  r->nHasCone = kind.cones();
  r->nIsLp = !r->nHasInt && !r->nHasQuad && !r->nHasNonlinear && !r->nHasCone;
  r->tsStart = tim_now();

  int status = 0, lpStatus = 0;
  if (r->nHasInt) {
    if (!model->pMipSolution) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (KXgetInfo(model, KX_IINFO_MODEL_STATUS, &lpStatus)) lpStatus = 0;
    code = KXgetInfo(model, KX_IINFO_MIP_STATUS, &status);
  } else {
    if (!model->pSolution) return KXERR_INFORMATION_NOT_AVAILABLE;
    code = KXgetInfo(model, KX_IINFO_MODEL_STATUS, &status);
  }
  if (code) return code;
  if (refused_status(status)) return KXERR_INFORMATION_NOT_AVAILABLE;

  Settings settings(model);
  int print = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_IIS_PRINT_LEVEL, &print);
  (void)settings.override_int(KX_IPARAM_LP_PRINTLEVEL, print, false);
  for (int id : {KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL, KX_IPARAM_MIP_PREPRINTLEVEL,
                 KX_IPARAM_SOLVER_RESTART, KX_IPARAM_GOP_USE_NLPSOLVE, KX_IPARAM_GOP_LSOLBRANLIM})
    (void)settings.override_int(id, 0, false);
  code = settings.override_int(KX_IPARAM_SOLVER_IUSOL, 1, true);
  if (!code) code = settings.override_int(KX_IPARAM_ALLOW_CNTRLBREAK, 1, true);
  if (!code) code = KXsetModelIntParameter(model, KX_IPARAM_IUS_ANALYZE_LEVEL, nLevel);
  // The model answers with its own integer result after the run, not with that of the
  // last sub-solve.
  CallerMipResult callerMip(model);
  if (!code) code = callerMip.keep();
  // Likewise with its own continuous result, when the run leaves the model's data as
  // it found it.
  CallerLpResult callerLp(model);
  if (!code) code = callerLp.keep();
  if (code) return code;

  // The record stays marked running until the end, so that the edits of the run
  // (column types, bounds) do not release it.
  r->nDone = 1;
  if (!r->nHasInt)
    code = ius_run_analysis(model, nLevel);
  else
    code = integer_model(model, r, nLevel, lpStatus, kind.nVars);
  r->nStatus = code;
  model->nLastError = code;
  r->nDone = 0;
  return code;
}

}  // namespace

int ius_run_analysis(KXmodel model, int nLevel) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  IusResult *r = model->pIusResult;
  if (!r) return KXERR_INFORMATION_NOT_AVAILABLE;
  IisWork w{};
  if (iis_read_sizes(model, &w)) return KXERR_INTERNAL_ERROR;
  w.is_pure_lp = r->nIsLp;
  w.has_integers = r->nHasInt;
  w.has_quadratic = r->nHasQuad;
  w.has_nonlinear = r->nHasNonlinear;
  w.has_cones = r->nHasCone;
  w.saved_callback = model->pfCallback;
  w.saved_cb_data = model->pvCbData;
  w.first_solve = 1;
  w.top_method = KX_METHOD_AUTO;
  // The simplex methods solve linear programs only: a quadratic or conic model is
  // re-solved with the free choice, like a nonlinear one.
  const bool simplexModel = !w.has_nonlinear && !w.has_quadratic && !w.has_cones;
  w.reopt_method = simplexModel ? KX_METHOD_DUAL_SIMPLEX : KX_METHOD_AUTO;
  w.use_gop = 0;
  w.level = nLevel;

  if (w.has_integers)
    iis_add_iterations(r, model->pMipSolution);
  else
    iis_add_iterations(r, model->pSolution);
  int code = KXgetModelIntParameter(model, KX_IPARAM_IIS_PRINT_LEVEL, &w.print_level);
  int modelType = 0, method = 0;
  if (!code) code = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &modelType);
  if (!code) code = KXgetModelIntParameter(model, KX_IPARAM_IIS_METHOD, &method);
  if (code) return code;

  if (candidates_by_simplex_ray(method, modelType))
    code = ius_from_simplex_ray(model, &r->nSufCols, &r->nIusCols, r->paiCols, nullptr);
  else
    code = ius_deletion_filter(model, &w, &r->nSufCols, &r->nIusCols, r->paiCols);
  if (!code) (void)KXgetModelIntParameter(model, KX_IPARAM_IUS_ANALYZE_LEVEL, &r->nAnalysisLevel);

  (void)env_callback_dispatch(model, r->tsStart, -1.0, KX_LOC_SOLVE_END, 1);
  const char *title = code ? "IUS (partial) results" : " IUS final results   ";
  r->tsElapsed = tim_diff(tim_now(), r->tsStart);
  if (w.print_level >= 1 && model->pfLogRelay) {
    int nodes = r->nLpCount;
    if (r->nNlpCount > nodes) nodes = r->nNlpCount;
    if (r->nMipCount > nodes) nodes = r->nMipCount;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "\n\n*** %s ***\n\n"
                  "Number of necessary  columns = %8d \n"
                  "Number of sufficient columns = %8d \n"
                  "Simplex iters                = %8g (%g)\n"
                  "Barrier iters                = %8g\n"
                  "Nonlinear iters              = %8g\n"
                  "Number of nodes              = %8d\n"
                  "Time (sec.)                  = %8d\n\n",
                  title, r->nIusCols, r->nSufCols, r->dSimIter, 0.0, r->dBarIter, r->dNlpIter,
                  nodes, tim_seconds(r->tsElapsed));
    model->pfLogRelay(model, text, model->pvLogData);
  }
  return code;
}

KXAPI int KXfindIUS(KXmodel pModel, int nLevel) {
  return run_model_change(pModel, [&] { return find_ius(pModel, nLevel); });
}
