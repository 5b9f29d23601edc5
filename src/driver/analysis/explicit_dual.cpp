// The explicit-dual road of KXoptimize (KX_IPARAM_PROB_TO_SOLVE 2): the dual of the
// linear model is built and solved, its optimal basis is turned into a basis of the
// primal, and the primal is solved from that basis (usually without iterations).
//
// Basis of the primal from the dual's, by complementarity: primal row i is basic
// exactly when dual column i is nonbasic; primal column j is nonbasic when one of
// the dual variables that belong to it (the logical of dual row j, its lower- or
// upper-bound column) is basic, at the bound that variable stands for, and basic
// otherwise.
#include <cmath>
#include <new>
#include <vector>

#include "driver/analysis/dual_model.h"
#include "driver/host_level.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/timestamp.h"
#include "env/options/lp_options.h"

namespace {

constexpr double kInf = 1e30;

int int_param(KXmodel m, int id) {
  int v = 0;
  return KXgetModelIntParameter(m, id, &v) == 0 ? v : 0;
}

void log_text(KXmodel m, const char *text) {
  if (m->pLpOptions && m->pLpOptions->nPrintLevel > 0 && m->pfLogRelay)
    m->pfLogRelay(m, text, m->pvLogData);
}

// Nonbasic status of primal column j at value x.
int nonbasic_status(double x, double l, double u, double tol) {
  if (l > -kInf && std::fabs(std::fabs(x) - std::fabs(l)) < tol) return KX_BASTYPE_ATLO;
  if (u < kInf && std::fabs(std::fabs(x) - std::fabs(u)) < tol) return KX_BASTYPE_ATUP;
  if (l <= -kInf && u >= kInf) return KX_BASTYPE_FNUL;
  if (l > -kInf) return KX_BASTYPE_ATLO;
  return KX_BASTYPE_ATUP;
}

// The primal basis from the dual's basis.  False when the dual has none.
bool primal_basis(KXmodel P, KXmodel D, double tol, std::vector<int> *pc, std::vector<int> *pr) {
  const int m = P->nCons, n = P->nVars;
  std::vector<int> dc(static_cast<std::size_t>(D->nVars) + 1), dr(static_cast<std::size_t>(n) + 1);
  if (KXgetBasis(D, dc.data(), dr.data()) != 0) return false;
  std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0);
  if (KXgetDualSolution(D, x.data()) != 0) return false;
  // The dual of a maximising primal is held with mirrored columns.
  const double sign = P->nObjSense == KX_MAX ? -1.0 : 1.0;
  pc->assign(static_cast<std::size_t>(n) + 1, KX_BASTYPE_ATLO);
  pr->assign(static_cast<std::size_t>(m) + 1, KX_BASTYPE_ATLO);
  for (int i = 0; i < m; ++i) (*pr)[i] = dc[i] < 0 ? KX_BASTYPE_BAS : KX_BASTYPE_ATLO;
  const std::vector<DualBoundColumns> bound = opt_dual_bound_columns(P);
  for (int j = 0; j < n; ++j) {
    const double l = P->padL[j], u = P->padU[j];
    const int yl = bound[j].lower, yu = bound[j].upper;
    const double xj = sign * x[j];
    int st = KX_BASTYPE_BAS;
    if (yl >= 0 && dc[yl] >= 0)
      st = KX_BASTYPE_ATLO;
    else if (yu >= 0 && dc[yu] >= 0)
      st = KX_BASTYPE_ATUP;
    else if (dr[j] >= 0)
      st = nonbasic_status(xj, l, u, tol);
    (*pc)[j] = st;
  }
  return true;
}

}  // namespace

int opt_solve_explicit_dual(KXmodel P, int method, int *status) {
  const TimeStamp t0 = tim_now();
  if (!P) return KXERR_ILLEGAL_NULL_POINTER;
  if (P->nLoadState == KX_STATUS_UNLOADED || !P->pLpOptions) return KXERR_MODEL_DATA_NOT_LOADED;
  if (status) *status = KX_STATUS_UNKNOWN;

  LpOptions *lp = P->pLpOptions;
  lp->nDualSolveMode = 1;
  const int host = opt_is_host_level(P);
  const int keptProb = int_param(P, KX_IPARAM_PROB_TO_SOLVE);
  const int keptPre = int_param(P, KX_IPARAM_LP_PRELEVEL);
  const int keptScale = int_param(P, KX_IPARAM_LP_SCALE);
  (void)KXsetModelIntParameter(P, KX_IPARAM_PROB_TO_SOLVE, 1);
  const double ftol = lp->dFeasTol;

  int result = 0;
  bool dualSolved = false;
  double dSim = 0.0, dBar = 0.0, dNlp = 0.0;
  int dCount[3] = {0, 0, 0};
  int dMethodPlus1 = 0;
  TimeStamp dElapsed{0, 0};
  KXmodel D = nullptr;

  try {
    int rc = 0;
    D = KXcreateModel(P->pEnv, &rc);
    if (!D) result = rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
    if (!result) result = KXgetDualModel(P, D);
    if (!result && !P->pSolution) result = mdl_init_lp_solution(P);
    bool finish = result != 0;

    int sd = KX_STATUS_UNKNOWN;
    if (!finish) {
      const int r = KXoptimize(D, method, &sd);
      dualSolved = true;
      if (const LpNlpSolution *ds = D->pSolution) {
        dSim = ds->dSimIter;
        dBar = ds->dBarIter;
        dNlp = ds->dNlpIter;
        for (int k = 0; k < 3; ++k) dCount[k] = ds->anSpxCount[k];
        dMethodPlus1 = ds->nMethodPlus1;
        dElapsed = ds->tsElapsed;
      }
      if (r) {
        result = r;
        finish = true;
      } else if (sd < KX_STATUS_OPTIMAL || sd > KX_STATUS_INFORUNB) {
        // A dual status that says nothing about the primal is a failure of the
        // road, not a success without a solution.
        result = KXERR_NUMERICAL_INSTABILITY;
        finish = true;
      }
    }

    if (!finish) {
      LpNlpSolution *ps = P->pSolution;
      const bool dualBasis = D->pSolution && D->pSolution->nBasisStatus != KX_STATUS_UNLOADED;
      switch (sd) {
        case KX_STATUS_OPTIMAL:
          if (!dualBasis) {
            result = KXERR_SOLVER_TYPE_NOT_KNOWN;
            finish = true;
          }
          break;
        case KX_STATUS_BASIC_OPTIMAL:
        case KX_STATUS_FEASIBLE:
          ps->nModelStatus = sd;
          break;
        case KX_STATUS_INFEASIBLE:
          // An infeasible dual leaves a primal that is unbounded or infeasible.
          ps->nPrimalStatus = KX_STATUS_UNBOUNDED;
          ps->nModelStatus = KX_STATUS_INFORUNB;
          if (!dualBasis) finish = true;
          break;
        default:  // the dual is unbounded, or infeasible or unbounded
          ps->nPrimalStatus = KX_STATUS_INFORUNB;
          ps->nModelStatus = sd == KX_STATUS_UNBOUNDED ? KX_STATUS_INFEASIBLE : KX_STATUS_INFORUNB;
          if (!dualBasis) finish = true;
          break;
      }
      if (finish && !result && status) *status = ps->nModelStatus;
    }

    if (!finish) {
      std::vector<int> pc, pr;
      const bool haveBasis = primal_basis(P, D, 10.0 * ftol, &pc, &pr);
      KXdeleteModel(&D);
      (void)KXsetModelIntParameter(P, KX_IPARAM_LP_PRELEVEL, 0);
      (void)KXsetModelIntParameter(P, KX_IPARAM_LP_SCALE, 0);
      if (haveBasis) {
        // A kept simplex work would restart from its own basis; the primal starts
        // from the one just built instead.
        KXfreeSolverMemory(P);
        (void)KXloadBasis(P, P->nVars > 0 ? pc.data() : nullptr,
                          P->nCons > 0 ? pr.data() : nullptr);
      }
      log_text(P, "\n\nConstructing a primal basis from the explicit dual...\n");
      result = KXoptimize(P, method, status);
    }
  } catch (const std::bad_alloc &) {
    result = KXERR_NOT_ENOUGH_MEMORY;
  }

  // Ending, on every path.
  (void)KXsetModelIntParameter(P, KX_IPARAM_PROB_TO_SOLVE, keptProb);
  (void)KXsetModelIntParameter(P, KX_IPARAM_LP_PRELEVEL, keptPre);
  (void)KXsetModelIntParameter(P, KX_IPARAM_LP_SCALE, keptScale);
  if (LpNlpSolution *ps = P->pSolution) {
    if (dualSolved) {
      ps->dBarIter += dBar;
      ps->dSimIter += dSim;
      ps->dNlpIter += dNlp;
      for (int k = 0; k < 3; ++k) ps->anSpxCount[k] += dCount[k];
      ps->tsElapsed = tim_add(ps->tsElapsed, dElapsed);
      if (dMethodPlus1) ps->nMethodPlus1 = dMethodPlus1;
    }
    ps->dBarIterSum = ps->dSimIterSum = ps->dNlpIterSum = 0.0;
    for (int k = 0; k < 3; ++k) ps->anSpxCountSum[k] = 0;
  }
  lp->nDualSolveMode = 0;
  if (P->pfCallback && P->pSolution) {
    LpNlpSolution *ps = P->pSolution;
    ps->nFinalCallback = 1;
    const int mp = ps->nMethodPlus1;
    const int loc = mp == 4 ? KX_LOC_BARRIER : mp == 3 ? KX_LOC_DUAL : KX_LOC_PRIMAL;
    (void)env_callback_dispatch(P, t0, -1.0, loc, host);
    ps->nFinalCallback = 0;
  }
  if (D) KXdeleteModel(&D);
  return result;
}
