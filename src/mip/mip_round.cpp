// The rounded MIP solution: integer columns rounded into their bounds, optionally
// followed by a re-solve of the continuous columns with the integers fixed.
#include "mip/mip_round.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/mip_fix_point.h"
#include "mip/mip_reform.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

bool mip_row_violation(KXmodel model, const double *x, double *viol) {
  const int m = model->nCons > 0 ? model->nCons : 0;
  std::vector<double> r(static_cast<size_t>(m) + 1, 0.0);
  int failures = 0;
  if (nlp_constraint_values(model, x, r.data(), &failures, 0, 0) != 0 || failures > 0) return false;
  double worst = 0.0;
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes ? model->pachConTypes[i] : 'E';
    const double v = t == 'E' ? std::fabs(r[i]) : t == 'L' ? -r[i] : t == 'G' ? r[i] : 0.0;
    worst = std::max(worst, v);
  }
  *viol = worst;
  return true;
}

bool mip_point_violation(KXmodel model, const double *x, double *viol) {
  double worst = 0.0;
  if (!mip_row_violation(model, x, &worst)) return false;
  const int n = model->nVars > 0 ? model->nVars : 0;
  for (int j = 0; j < n; ++j) worst = std::max({worst, model->padL[j] - x[j], x[j] - model->padU[j]});
  *viol = std::max(worst, mpre_cone_violation(model, x));
  return true;
}

int mpre_round_mip_solution(KXmodel model, const double *xin, double *xout, double *obj,
                            double *viol) {
  const int n = model->nVars > 0 ? model->nVars : 0;
  std::vector<double> x(xin, xin + n);
  x.push_back(0.0);
  const char *types = model->pachVarTypes;
  for (int j = 0; j < n && types; ++j) {
    if (types[j] == 'C' || !(std::fabs(x[j]) < 1e8)) continue;
    double v = mpre_nearest_integer(x[j]);
    // One step back inside the bounds, not a clamp.
    if (v < model->padL[j]) v += 1.0;
    else if (v > model->padU[j]) v -= 1.0;
    x[j] = v;
  }
  // The measure is the rows' and the cones'; a column left outside its bounds is the
  // caller's to test (mip_point_violation).
  double rowViol = 0.0, value = 0.0;
  if (!mip_row_violation(model, x.data(), &rowViol) || KXcalcObjFunc(model, x.data(), &value) != 0)
    return 1;
  *obj = value;
  *viol = std::max(rowViol, mpre_round_cone_violation(model, x.data()));
  if (xout) std::memcpy(xout, x.data(), sizeof(double) * static_cast<size_t>(n));
  return 0;
}

namespace {

// Keeps the model's solution records aside for the re-solve and puts them back, with
// the bounds, the parameters and the model without its set reformulation, on every way
// out.
class RoundResolveScope {
 public:
  explicit RoundResolveScope(KXmodel model) : model_(model) {
    lp_ = model->pSolution;
    mip_ = model->pMipSolution;
    KXfreeSolverMemory(model);
    model->pSolution = nullptr;
  }
  ~RoundResolveScope() {
    KXfreeSolverMemory(model_);
    mdl_free_lp_solution(&model_->pSolution);
    if (fixing) (void)mip_apply_int_fixing(model_, *fixing, false);
    if (params) params->restore();
    if (reformed) mip_undo_reformulation(model_);
    mem_free(&work);
    model_->nLastError = 0;
    if (model_->pMipSolution != mip_) mdl_free_mip_solution(&model_->pMipSolution);
    model_->pSolution = lp_;
    model_->pMipSolution = mip_;
  }
  RoundResolveScope(const RoundResolveScope &) = delete;
  RoundResolveScope &operator=(const RoundResolveScope &) = delete;
  void detach_mip() { model_->pMipSolution = nullptr; }

  const IntFixing *fixing = nullptr;
  ResolveParams *params = nullptr;
  bool reformed = false;
  double *work = nullptr;  // the point extended by the reformulation's binaries

 private:
  KXmodel model_;
  LpNlpSolution *lp_;
  MipSolution *mip_;
};

}  // namespace

int mip_resolve_fixed_integers(KXmodel model, double *x, int *status) {
  *status = KX_STATUS_UNKNOWN;
  const int n0 = model->nVars > 0 ? model->nVars : 0;
  // Declared before the scope, whose restore reads them.
  IntFixing fix;
  ResolveParams params(model);
  RoundResolveScope scope(model);
  double *point = x;
  if (mip_model_has_sets(model) && !model->nSetsReformulated && !model->nSCReformulated) {
    // Sets and semicontinuous columns take part as their binaries and rows; the
    // binaries get their values from the point and are fixed with the integers.
    if (mem_calloc_doubles(&scope.work, std::max(n0, 1), MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    if (n0 > 0) std::memcpy(scope.work, x, sizeof(double) * static_cast<size_t>(n0));
    scope.reformed = true;
    const int rr = mip_reform_sets_sc(model, &scope.work);
    if (rr) return rr;
    point = scope.work;
  }
  const int n = model->nVars > 0 ? model->nVars : 0;
  int rc = mip_read_bounds(model, &fix);
  if (rc) return rc;
  scope.detach_mip();
  if (model->nQCnnz > 0 || model->nNLPnnz > 0 || model->nNLPobj > 0) {
    // Quadratic and nonlinear models get no re-solve: the rounded point stands.
    return 0;
  }
  double tolInt = 1e-6;
  (void)KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &tolInt);
  mip_compute_int_fixing(model, point, n, true, tolInt, mip_feas_tol(model), &fix);
  const char *types = model->pachVarTypes;
  int continuous = 0;
  for (int j = 0; j < n0; ++j)
    if (!types || types[j] == 'C') ++continuous;
  if (continuous == 0) return 0;
  scope.fixing = &fix;
  rc = mip_apply_int_fixing(model, fix, true);
  if (rc) return rc;
  scope.params = &params;
  int st = KX_STATUS_UNKNOWN;
  mip_resolve_linear(model, params, &st);
  int err = 0;
  (void)KXgetInfo(model, KX_IINFO_ERR_OPTIM, &err);
  if (err != 0 && err != KXERR_NUMERICAL_INSTABILITY) return err;
  *status = st;
  switch (st) {
    case KX_STATUS_OPTIMAL:
    case KX_STATUS_BASIC_OPTIMAL:
    case KX_STATUS_FEASIBLE:
    case 7:
    case KX_STATUS_LOCAL_OPTIMAL: {
      std::vector<double> y(static_cast<size_t>(n) + 1);
      if (KXgetPrimalSolution(model, y.data()) != 0) return KXERR_NUMERICAL_INSTABILITY;
      std::memcpy(x, y.data(), sizeof(double) * static_cast<size_t>(n0));
      return 0;
    }
    case KX_STATUS_CUTOFF:
      return 0;
    default:
      return KXERR_NUMERICAL_INSTABILITY;
  }
}

namespace {

int round_mip_solution(KXmodel model, double *padPrimal, double *pdObjRound, double *pdPfeasRound,
                       int *pnStatus, int iUseOpt) {
  const int n = model->nVars > 0 ? model->nVars : 0;
  std::vector<double> scratch;
  if (iUseOpt && !padPrimal) scratch.assign(static_cast<size_t>(n) + 1, 0.0);
  double *point = padPrimal ? padPrimal : (scratch.empty() ? nullptr : scratch.data());
  const double *source = padPrimal;
  if (!source) {
    const MipSolution *s = model->pMipSolution;
    if (!s || !(s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE ||
                s->nMipStatus == KX_STATUS_LOCAL_OPTIMAL) ||
        (n > 0 && (!s->padX || s->nXLen < n)))
      return KXERR_INFORMATION_NOT_AVAILABLE;
    source = s->padX;
  }
  // Set once the input is known to be usable, so that a refused call writes nothing.
  if (pnStatus) *pnStatus = KX_STATUS_FEASIBLE;
  // Entries that are not numbers: an integer column of that kind cannot be rounded, and
  // a continuous one leaves the point without objective and row values unless the
  // re-solve replaces it.  Either way the point's evaluation has failed.
  const bool resolve = iUseOpt && point;
  const char *types = model->pachVarTypes;
  bool nanInteger = false, nanContinuous = false;
  for (int j = 0; j < n; ++j) {
    if (!std::isnan(source[j])) continue;
    if (types && types[j] != 'C') nanInteger = true;
    else nanContinuous = true;
  }
  double obj = 0.0, viol = 0.0;
  const int rc = nanInteger || (nanContinuous && !resolve)
                     ? 1
                     : mpre_round_mip_solution(model, source, point, &obj, &viol);
  if (rc == 1 || (std::isnan(obj) && !nanContinuous)) {
    if (pnStatus) *pnStatus = KX_STATUS_NUMERICAL_ERROR;
    return KXERR_NUMERICAL_INSTABILITY;
  }
  if (rc) return rc;
  if (!nanContinuous) {
    if (pdPfeasRound) *pdPfeasRound = viol;
    if (pdObjRound) *pdObjRound = obj;
  }
  if (!resolve) return 0;
  int status = KX_STATUS_UNKNOWN;
  const int err = mip_resolve_fixed_integers(model, point, &status);
  if (err) return err;
  // A re-solve that did not solve (a cutoff, or a model it does not re-solve) leaves
  // the continuous columns as they came.
  if (nanContinuous && std::any_of(point, point + n, [](double v) { return std::isnan(v); })) {
    if (pnStatus) *pnStatus = KX_STATUS_NUMERICAL_ERROR;
    return KXERR_NUMERICAL_INSTABILITY;
  }
  if (pnStatus) *pnStatus = status;
  if (pdObjRound && KXcalcObjFunc(model, point, &obj) == 0) *pdObjRound = obj;
  if (pdPfeasRound && mip_row_violation(model, point, &viol)) *pdPfeasRound = viol;
  return 0;
}

}  // namespace

KXAPI int KXgetRoundMIPsolution(KXmodel pModel, double *padPrimal, double *,
                                double *pdObjRound, double *pdPfeasRound, int *pnStatus,
                                int iUseOpt) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return KXERR_INFORMATION_NOT_AVAILABLE;
  return run_model_change(pModel, [&] {
    return round_mip_solution(pModel, padPrimal, pdObjRound, pdPfeasRound, pnStatus, iUseOpt);
  });
}
