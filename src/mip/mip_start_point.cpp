// First incumbents of a MIP solve: the solution a previous solve left in the model and
// the host's start points, each accepted when it is feasible (a nearly feasible start
// point is first repaired), and then used as the objective cutoff of the solve.
#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "mip/mip_report.h"
#include "mip/mip_round.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"

namespace {

double sense_of(KXmodel m) { return m->nObjSense == KX_MAX ? -1.0 : 1.0; }

double feas_tol(KXmodel m) {
  const MipOptions *mo = m->pMipOptions;
  return mo && mo->dPivotTol > 0.0 ? mo->dPivotTol : 1e-7;
}

double int_tol(KXmodel m) {
  double t = 1e-6;
  (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_INTTOL, &t);
  return t;
}

bool cutoff_allows(KXmodel m, double obj) {
  const MipOptions *mo = m->pMipOptions;
  if (mo->nUseCutoffObj == 0) return true;
  const double s = sense_of(m);
  return s * mo->dCutoffObj > s * obj;
}

// The point in the MIP record becomes the incumbent of the solve.  Returns
// KXERR_USER_INTERRUPT when the host's incumbent callback asks to stop, else 0.
int accept(KXmodel m, MipSolution *s, int *known, const MipReport &r, const char *what, double pf, double pi) {
  s->dPfeas = pf;
  s->dIntPfeas = pi;
  s->nMipStatus = KX_STATUS_FEASIBLE;
  m->pMipOptions->nUseCutoffObj = 2;
  m->pMipOptions->dCutoffObj = s->dMipObj;
  *known = 1;
  int stop = 0;
  if (m->pfMIPCallback) {
    // The host may not change or free the model while the solve still works on it.
    HostCallScope host(m);
    stop = mdl_call_incumbent_hook(m, s->dMipObj, s->padX);
  }
  mip_log(r, "\nObjvalue                         : %e  (%s)", s->dMipObj * m->dObjPrintMul, what);
  mip_log(r, "\nInfeasibility of solution        : %2.1e", pf);
  mip_log(r, "\nInteger infeasibility of solution: %2.1e\n\n", pi);
  return stop != 0 ? KXERR_USER_INTERRUPT : 0;
}

// Rounds the point in the record and, when the rounding leaves rows violated, re-solves
// the continuous columns with the integers fixed.  true when the record now holds a
// repaired point; *err an error that ends the solve (0 when none).
bool repair(KXmodel m, MipSolution *s, int *err) {
  *err = 0;
  const int n = m->nVars;
  const double tol = feas_tol(m);
  std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
  double obj = 0.0, viol = 0.0;
  const int rc = mpre_round_mip_solution(m, s->padX, x.data(), &obj, &viol);
  if (rc == 1) {
    *err = KXERR_NUMERICAL_INSTABILITY;
    return false;
  }
  if (rc) {
    *err = rc;
    return false;
  }
  // A rounded point that misses a bound, a row or a cone is re-solved; one that meets
  // all of them is the repaired point.
  if (!mip_point_violation(m, x.data(), &viol)) {
    *err = KXERR_NUMERICAL_INSTABILITY;
    return false;
  }
  if (viol > tol) {
    if (m->nQCnnz > 0 || m->nNLPnnz > 0 || m->nNLPobj > 0) return false;
    int continuous = 0;
    for (int j = 0; j < n; ++j) continuous += !m->pachVarTypes || m->pachVarTypes[j] == 'C';
    if (continuous == 0) return false;
    int status = KX_STATUS_UNKNOWN;
    const int e = mip_resolve_fixed_integers(m, x.data(), &status);
    // A fixing that leaves the rows infeasible only means that the point cannot be
    // repaired; the solve goes on without it.
    if (e == KXERR_NUMERICAL_INSTABILITY) return false;
    if (e) {
      *err = e;
      return false;
    }
    if (!(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_FEASIBLE ||
          status == 7 || status == KX_STATUS_LOCAL_OPTIMAL))
      return false;
    if (!mip_row_violation(m, x.data(), &viol) || viol > tol) return false;
    if (KXcalcObjFunc(m, x.data(), &obj) != 0) return false;
  }
  std::memcpy(s->padX, x.data(), sizeof(double) * static_cast<size_t>(n));
  s->dMipObj = obj;
  return true;
}

}  // namespace

int mip_check_current_solution(KXmodel model, char *logBuffer, int *known, int printLevel) {
  MipSolution *s = model->pMipSolution;
  if (!s) return 0;
  const bool has = s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE;
  const double obj = s->dMipObj;
  // Every field but the point and its objective starts afresh.
  if (mdl_init_mip_solution(model) != 0 || !(s = model->pMipSolution)) return 0;
  s->nSolCount = 0;
  s->dPfeas = s->dIntPfeas = 0.0;
  s->nSavedFlag = 0;
  if (!has) return 0;
  s->dMipObj = obj;
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  if (!mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1)) return 0;
  const double tol = feas_tol(model);
  const bool rowsOk = pf < tol || (pf < std::fmin(10000.0 * tol, 0.001) && model->nNLPnnz > 0);
  if (!rowsOk || !(pi < int_tol(model)) || nerr != 0 || !cutoff_allows(model, s->dMipObj)) return 0;
  return accept(model, s, known, MipReport{model, logBuffer, printLevel}, "current solution", pf, pi);
}

int mip_check_start_point(KXmodel model, char *logBuffer, int *known, int printLevel, const double *point) {
  MipSolution *s = model->pMipSolution;
  if (!s || !point) return 0;
  const int n = model->nVars;
  if (n <= 0 || !s->padX || s->nXLen < n) return 0;
  const MipReport r{model, logBuffer, printLevel};
  const double sense = sense_of(model);
  const bool hasPrev = s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE ||
                       s->nMipStatus == KX_STATUS_LOCAL_OPTIMAL;
  std::vector<double> prev;
  double prevObj = 0.0;
  if (hasPrev) {
    prev.assign(s->padX, s->padX + n);
    prevObj = s->dMipObj;
  }
  std::memcpy(s->padX, point, sizeof(double) * static_cast<size_t>(n));
  // Binaries that a set reformulation appended take their values from the point.
  mip_reform_binaries_at_point(model, s->padX);
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  int ok = mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1);
  const double tol = feas_tol(model), itol = int_tol(model);
  int err = 0;
  if (!hasPrev && nerr == 0 && ok && (pf > tol || pi > itol) && pi < std::fmin(1000.0 * itol, 0.01) &&
      pf < std::fmin(1000.0 * tol, 0.001)) {
    if (repair(model, s, &err)) ok = mpre_solution_violations(model, &pf, &pi, &nerr, 1, 1);
  }
  const bool accepted = !err && nerr == 0 && ok && pf < tol && pi < itol && cutoff_allows(model, s->dMipObj) &&
                        (!hasPrev || sense * prevObj > sense * s->dMipObj);
  if (accepted) {
    return accept(model, s, known, r, "startpoint", pf, pi);
  }
  if (nerr == 0) {
    mip_log(r, "\nStartpoint info (not feasible):");
    mip_log(r, "\n  Objvalue                         : %e  (startpoint)", s->dMipObj * model->dObjPrintMul);
    mip_log(r, "\n  Infeasibility of solution        : %2.1e", pf);
    mip_log(r, "\n  Integer infeasibility of solution: %2.1e\n\n", pi);
  }
  if (hasPrev) {
    std::memcpy(s->padX, prev.data(), sizeof(double) * static_cast<size_t>(n));
    s->dMipObj = prevObj;
  }
  return err;
}
