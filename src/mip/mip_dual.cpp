// Values at the MIP solution: the primal values, duals, reduced costs and basis of the
// continuous problem left when every integer column (and the structure of the sets and
// semicontinuous columns) is fixed at the incumbent, and the row slacks there.
#include "mip/mip_dual.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "mip/mip_fix_point.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"

namespace {

// Detaches the model's solution records for the length of a re-solve and puts them
// back, with the bounds and parameters, on every way out.
class DualResolveScope {
 public:
  explicit DualResolveScope(KXmodel model) : model_(model) {}
  ~DualResolveScope() { finish(); }
  DualResolveScope(const DualResolveScope &) = delete;
  DualResolveScope &operator=(const DualResolveScope &) = delete;

  // The scope owns both records from here on, so the re-solve finds empty slots and writes its own
  // solution without touching the incumbent.
  void detach() {
    lp_ = model_->pSolution;
    mip_ = model_->pMipSolution;
    model_->pSolution = nullptr;
    model_->pMipSolution = nullptr;
    detached_ = true;
  }
  // Acts at most once per detach. The re-solve's records are freed from the model's slots before
  // the kept ones go back into them; the other order would free the incumbent. Bounds and sets
  // return to fixing->lb and fixing->ub, the values read before the fixing.
  void finish() {
    if (!detached_) return;
    detached_ = false;
    KXfreeSolverMemory(model_);
    mdl_free_lp_solution(&model_->pSolution);
    if (fixing) (void)mip_apply_int_fixing(model_, *fixing, false);
    // The point is null because a restore reads only the two bound arrays.
    if (setChanges > 0 && fixing)
      (void)mip_fix_sets_at_point(model_, nullptr, fixing->lb.data(), fixing->ub.data(), nullptr, 1);
    if (params) params->restore();
    mdl_free_mip_solution(&model_->pMipSolution);
    model_->pSolution = lp_;
    model_->pMipSolution = mip_;
  }

  const IntFixing *fixing = nullptr;
  ResolveParams *params = nullptr;
  int setChanges = 0;

 private:
  KXmodel model_;
  LpNlpSolution *lp_ = nullptr;
  MipSolution *mip_ = nullptr;
  bool detached_ = false;
};

// The nonlinear re-solve: from x as start point, with the model's own start point put
// back afterwards.
void resolve_nonlinear(KXmodel model, const double *x, const ResolveParams &params, int *status) {
  KXfreeSolverMemory(model);
  const size_t n = static_cast<size_t>(model->nVars);
  std::vector<double> start(n + 1, 0.0);
  // Read before x is loaded below, which takes its place; if it cannot be read, a null pointer is
  // loaded at the end instead.
  const bool haveStart = KXgetVarStartPoint(model, start.data()) == 0;
  (void)KXloadVarStartPoint(model, x);
  (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_PRELEVEL, 0);
  int st = KX_STATUS_UNKNOWN;
  (void)KXoptimize(model, KX_METHOD_NLP, &st);
  // At most one retry follows. A failed status gets ten times the feasibility tolerance, capped at
  // 1e-4 (1e-6 becomes 1e-5), while KX_STATUS_INFORUNB gets LP prelevel 0. The changed parameters
  // stay set on return; the caller's scope puts them back.
  if (st == KX_STATUS_INFEASIBLE || st == KX_STATUS_UNBOUNDED || st == KX_STATUS_LOCAL_INFEASIBLE ||
      st == KX_STATUS_NUMERICAL_ERROR) {
    (void)KXsetModelDouParameter(model, KX_DPARAM_NLP_FEASTOL,
                                 std::fmin(1e-4, 10.0 * params.nlpFeasTol()));
    (void)KXoptimize(model, KX_METHOD_NLP, &st);
  } else if (st == KX_STATUS_INFORUNB) {
    (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0);
    (void)KXoptimize(model, KX_METHOD_NLP, &st);
  }
  (void)KXloadVarStartPoint(model, haveStart ? start.data() : nullptr);
  *status = st;
}

// -1 at the lower bound, -2 at the upper bound, -4 strictly between (superbasic).
int nonbasic_status(double y, double lb, double ub, double tol) {
  // The lower bound is tested first, so a column with equal bounds counts as at its lower one.
  // With bounds 0 and 5, y = 5 gives -2 and y = 2.5 gives -4.
  if (std::fabs(y - lb) < tol) return KX_BASTYPE_ATLO;
  if (std::fabs(y - ub) < tol) return KX_BASTYPE_ATUP;
  return KX_BASTYPE_SBAS;
}

// Fixes the model at the incumbent, re-solves it by a method chosen from its terms, and fills the
// outputs only after the reads have succeeded. The scope undoes the fixing on early returns too.
int dual_mip_solution(KXmodel model, double *padPrimal, double *padDual, double *padRedcosts,
                      int *panCstatus, int *panRstatus) {
  double tol = 1e-7;
  (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tol);
  KXfreeSolverMemory(model);
  const MipSolution *mip = model->pMipSolution;
  const int n = model->nVars > 0 ? model->nVars : 0;
  const int m = model->nCons > 0 ? model->nCons : 0;
  if (!mip || !mdl_mip_status_has_point(mip->nMipStatus) || (n > 0 && (!mip->padX || mip->nXLen < n)))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  // A copy with one spare entry, so that data() is not null for a model without columns.
  std::vector<double> x(mip->padX, mip->padX + n);
  x.push_back(0.0);

  IntFixing fix;
  int rc = mip_read_bounds(model, &fix);
  if (rc) return rc;
  double tolInt = 1e-6;
  (void)KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &tolInt);
  const bool linear = mip_model_is_linear(model);

  // Declared before the scope, whose restore reads it.
  ResolveParams params(model);
  DualResolveScope scope(model);
  scope.detach();
  // With tolInt 1e-6 and a feasibility tolerance of 1e-7, a linear model's value 2.99999995 is
  // fixed at 3, while 2.9999995 is too far from 3 and leaves the range from 2.9999995 to 3.
  mip_compute_int_fixing(model, x.data(), n, linear, tolInt, mip_feas_tol(model), &fix);
  // Set before the bounds are edited, so that an edit failing halfway is undone as well.
  scope.fixing = &fix;
  rc = mip_apply_int_fixing(model, fix, true);
  if (rc) return rc;
  (void)mip_fix_sets_at_point(model, x.data(), fix.lb.data(), fix.ub.data(), &scope.setChanges, 0);
  scope.params = &params;

  int status = KX_STATUS_UNKNOWN;
  const bool quadOrCone = model->nQCnnz > 0 || model->nCones > 0;
  const bool nonlinear = model->nNLPnnz > 0 || model->nNLPobj > 0;
  if (linear) {
    mip_resolve_linear(model, params, &status);
  } else if (quadOrCone && !nonlinear) {
    const int orc = KXoptimize(model, KX_METHOD_BARRIER, &status);
    // A barrier run that fails or finds no optimum is replaced by the nonlinear solve from the
    // incumbent, which overwrites status.
    if (orc || status == KX_STATUS_INFEASIBLE || status == KX_STATUS_UNBOUNDED ||
        status == KX_STATUS_INFORUNB)
      resolve_nonlinear(model, x.data(), params, &status);
  } else if (nonlinear && !quadOrCone) {
    resolve_nonlinear(model, x.data(), params, &status);
  } else {
    // Quadratic or cone terms together with nonlinear ones: no re-solve path is
    // defined for such a model.
    return KXERR_NUMERICAL_INSTABILITY;
  }

  int err = 0;
  (void)KXgetInfo(model, KX_IINFO_ERR_OPTIM, &err);
  // Numerical instability alone does not end the call: if the status below is acceptable, the
  // outputs are filled and this code is still returned, so a nonzero result can come with values.
  if (err != 0 && err != KXERR_NUMERICAL_INSTABILITY) return err;
  int basStatus = 0;
  (void)KXgetSolutionInfo(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &basStatus, nullptr, nullptr, nullptr, nullptr);
  // Success is returned here with all output arrays left as they were.
  if (status == KX_STATUS_CUTOFF) return 0;
  if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL && status != 7 &&
      status != KX_STATUS_LOCAL_OPTIMAL)
    return KXERR_NUMERICAL_INSTABILITY;

  // Everything is read into scratch first, so that a failed read leaves the outputs
  // untouched.
  std::vector<double> y(static_cast<size_t>(n) + 1), dual(static_cast<size_t>(m) + 1),
      dj(static_cast<size_t>(n) + 1), slack(static_cast<size_t>(m) + 1);
  std::vector<int> cst(static_cast<size_t>(n) + 1), rst(static_cast<size_t>(m) + 1);
  if (KXgetPrimalSolution(model, y.data()) || KXgetReducedCosts(model, dj.data()) ||
      KXgetDualSolution(model, dual.data()))
    return KXERR_NUMERICAL_INSTABILITY;
  // The basis is delivered only when both arrays are given; one alone is ignored.
  const bool wantBasis = panCstatus && panRstatus;
  if (wantBasis) {
    if (basStatus == KX_STATUS_UNLOADED && status != KX_STATUS_BASIC_OPTIMAL) {
      if (KXgetSlacks(model, slack.data())) return KXERR_NUMERICAL_INSTABILITY;
      // Statuses are judged against the bounds read before the fixing. Against the fixed ones, an
      // integer column with range 0 to 10 held at 4 would look as if at its lower bound; here it
      // is superbasic.
      for (int j = 0; j < n; ++j) cst[j] = nonbasic_status(y[j], fix.lb[j], fix.ub[j], tol);
      // Rows of a type other than E, G or L keep the caller's value, so panRstatus is read as well
      // as written.
      std::memcpy(rst.data(), panRstatus, sizeof(int) * static_cast<size_t>(m));
      const char *rowTypes = model->pachConTypes;
      for (int i = 0; i < m && rowTypes; ++i) {
        // The slack is taken as negative on a slack G row and positive on a slack L row: with tol
        // 1e-7, -3 on a G row or 3 on an L row gives superbasic.
        if (rowTypes[i] == 'E') rst[i] = KX_BASTYPE_ATLO;
        else if (rowTypes[i] == 'G') rst[i] = slack[i] >= -tol ? KX_BASTYPE_ATLO : KX_BASTYPE_SBAS;
        else if (rowTypes[i] == 'L') rst[i] = slack[i] <= tol ? KX_BASTYPE_ATLO : KX_BASTYPE_SBAS;
      }
    } else {
      if (KXgetBasis(model, cst.data(), rst.data())) return KXERR_NUMERICAL_INSTABILITY;
      // This basis belongs to the fixed problem, where an integer column's two bounds may
      // coincide. Nonbasic ones (negative status) are judged again by their own bounds: at 10 in a
      // range of 0 to 10 the result is -2. Basic ones keep their status.
      for (int c : fix.cols)
        if (cst[c] < 0) cst[c] = nonbasic_status(y[c], fix.lb[c], fix.ub[c], tol);
    }
    std::memcpy(panCstatus, cst.data(), sizeof(int) * static_cast<size_t>(n));
    std::memcpy(panRstatus, rst.data(), sizeof(int) * static_cast<size_t>(m));
  }
  if (padPrimal) std::memcpy(padPrimal, y.data(), sizeof(double) * static_cast<size_t>(n));
  if (padRedcosts) std::memcpy(padRedcosts, dj.data(), sizeof(double) * static_cast<size_t>(n));
  if (padDual) std::memcpy(padDual, dual.data(), sizeof(double) * static_cast<size_t>(m));
  return err;
}

}  // namespace

KXAPI int KXgetDualMIPsolution(KXmodel pModel, double *padPrimal, double *padDual,
                               double *padRedcosts, int *panCstatus, int *panRstatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int rc = run_model_change(pModel, [&] {
    return dual_mip_solution(pModel, padPrimal, padDual, padRedcosts, panCstatus, panRstatus);
  });
  KXfreeSolverMemory(pModel);
  // Cleared even when rc is an error, so the return value is the only report of a failure.
  pModel->nLastError = 0;
  return rc;
}

KXAPI int KXgetMIPSlacks(KXmodel pModel, double *padSlacks) {
  if (!pModel || !padSlacks) return KXERR_ILLEGAL_NULL_POINTER;
  const MipSolution *mip = pModel->pMipSolution;
  const int n = pModel->nVars > 0 ? pModel->nVars : 0;
  if (pModel->nLoadState == KX_STATUS_UNLOADED || !mip || !mdl_mip_status_has_point(mip->nMipStatus) ||
      (n > 0 && (!mip->padX || mip->nXLen < n)))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  // The rows are evaluated at the stored incumbent without a re-solve, so these slacks belong to
  // padX and not to the primal values KXgetDualMIPsolution may return.
  return run_guarded([&] {
    const int m = pModel->nCons > 0 ? pModel->nCons : 0;
    std::vector<double> slack(static_cast<size_t>(m) + 1, 0.0);
    // Evaluation errors of nonlinear rows are not reported: the values computed stand.
    (void)KXcalcConFunc(pModel, -1, mip->padX, slack.data());
    std::memcpy(padSlacks, slack.data(), sizeof(double) * static_cast<size_t>(m));
    return 0;
  });
}
