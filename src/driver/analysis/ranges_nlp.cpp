// KXgetNLPRanges: ranges of a nonlinear (or quadratic, conic) solution through a
// linear model built around it inside the model itself.  Every column is shifted so
// that its value is 0 (nonbasic columns fixed there, basic ones keep the distance to
// their bounds), active inequality rows become equalities with the slacks as right-hand
// sides, the model is solved as an LP, the linear ranges are taken on that solve (as
// an LP, whatever quadratic, conic or nonlinear parts the model still holds; the cost
// and bound ranges after the active rows got their own types back and, for the bound
// ranges, the nonbasic columns the room of their bounds), and then the model's data,
// solution record, presolved model and start point are put back.  The nonlinear
// positions and the costs of nonlinear objective columns hold the derivatives at the
// solution while the linearised model is solved and ranged.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "driver/analysis/ranges_tangent.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/presolve_record.h"
#include "model/model_life.h"
#include "runtime/guard.h"

int opt_nlp_ranges_active(KXmodel model);
// Constraint (kind 0), objective (1) or bound (2) ranges of the linearised model.
int opt_linearised_ranges(KXmodel model, int kind, double *dec, double *inc);

namespace {

thread_local KXmodel g_active = nullptr;

struct ActiveScope {
  KXmodel prev;
  explicit ActiveScope(KXmodel m) : prev(g_active) { g_active = m; }
  ~ActiveScope() { g_active = prev; }
};

bool is_nonbasic(int s) { return s < 0; }

int int_param(KXmodel m, int id) {
  int v = 0;
  (void)KXgetModelIntParameter(m, id, &v);
  return v;
}

double dou_param(KXmodel m, int id) {
  double v = 0.0;
  (void)KXgetModelDouParameter(m, id, &v);
  return v;
}

// The model's own records while the linearised model is solved.
struct SetAside {
  LpNlpSolution *solution;
  KXmodel presolved;
  PresolveRecord *record;
};

void put_back(KXmodel m, const SetAside &a) {
  (void)mdl_free_lp_solution(&m->pSolution);
  if (m->pPresolvedModel) mdl_delete_kept(&m->pPresolvedModel);
  if (m->pPresolveRecord) {
    pre_record_free(m->pPresolveRecord);
    m->pPresolveRecord = nullptr;
  }
  m->pSolution = a.solution;
  m->pPresolvedModel = a.presolved;
  m->pPresolveRecord = a.record;
}

// The nonbasic columns were fixed at their values for the linearised solve.  A bound
// range starts from the room the column's own bounds leave it (the distance to the
// other bound), so before the bound ranges each gets its bounds back, shifted as the
// model is: [0, u - l] at its lower bound, [l - u, 0] at its upper one, its distances
// to both while superbasic.  The solve's statuses stay as they are.
void give_back_bound_room(KXmodel m, const std::vector<int> &cst, const std::vector<double> &x,
                          const std::vector<double> &lo, const std::vector<double> &up) {
  LpNlpSolution *s = m->pSolution;
  if (!s || !s->panCstatus) return;
  const int modelStatus = s->nModelStatus, basisStatus = s->nBasisStatus,
            primalStatus = s->nPrimalStatus;
  const int n = m->nVars;
  for (int j = 0; j < n; ++j) {
    const int st = cst[j];
    if (!is_nonbasic(st)) continue;
    const double l = lo[j], u = up[j];
    double nl, nu;
    if (st == KX_BASTYPE_ATLO) {
      nl = 0.0;
      nu = u < 1e30 ? u - l : 1e30;
    } else if (st == KX_BASTYPE_ATUP) {
      nl = l > -1e30 ? l - u : -1e30;
      nu = 0.0;
    } else {
      nl = l > -1e30 ? std::min(0.0, l - x[j]) : -1e30;
      nu = u < 1e30 ? std::max(0.0, u - x[j]) : 1e30;
    }
    const int keep = s->panCstatus[j];
    (void)KXmodifyUpperBounds(m, 1, &j, &nu);
    (void)KXmodifyLowerBounds(m, 1, &j, &nl);
    s->panCstatus[j] = keep;
  }
  s->nModelStatus = modelStatus;
  s->nBasisStatus = basisStatus;
  s->nPrimalStatus = primalStatus;
}

int ranges(KXmodel m, int *status, double *conDec, double *conInc, double *objDec,
           double *objInc, double *bndDec, double *bndInc) {
  const int n = m->nVars, rows = m->nCons;
  // The statuses and values of the solution being ranged.
  const LpNlpSolution *sol = m->pSolution;
  const std::vector<int> cst(sol->panCstatus, sol->panCstatus + n);
  const std::vector<int> rst(sol->panRstatus, sol->panRstatus + rows);
  const std::vector<double> x(sol->padX, sol->padX + n);
  const std::vector<double> slack(sol->padS, sol->padS + rows);

  // Every save is made before the model's records are set aside: a failed allocation
  // (std::bad_alloc, 2001 at the interface) then leaves the model as it was.
  std::vector<double> lo(n), up(n), rhs(rows), start;
  std::vector<int> all(static_cast<size_t>(std::max(n, rows)));
  for (size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
  std::string types(static_cast<size_t>(rows) + 1, '\0');
  const bool hadStart = m->padVarStartPoint != nullptr;
  if (hadStart) start.assign(m->padVarStartPoint, m->padVarStartPoint + n);

  SetAside aside{m->pSolution, m->pPresolvedModel, m->pPresolveRecord};
  m->pSolution = nullptr;
  m->pPresolvedModel = nullptr;
  m->pPresolveRecord = nullptr;
  int rc = mdl_init_lp_solution(m);
  if (rc) {
    put_back(m, aside);
    return rc;
  }
  // The linearised model is the tangent at the solution: the derivatives there take the
  // place of the loaded coefficients at the nonlinear positions until the end.
  TangentSave tangent;
  try {
    ranges_install_tangent(m, x.data(), &tangent);
  } catch (const std::bad_alloc &) {
    ranges_restore_tangent(m, tangent);
    put_back(m, aside);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (KXgetLPData(m, nullptr, nullptr, nullptr, rhs.data(), &types[0], nullptr, nullptr,
                  nullptr, nullptr, lo.data(), up.data())) {
    ranges_restore_tangent(m, tangent);
    put_back(m, aside);
    return KXERR_INTERNAL_ERROR;
  }
  (void)KXloadVarStartPoint(m, x.data());

  int basic = 0;
  const double zero = 0.0;
  for (int j = 0; j < n; ++j) {
    if (is_nonbasic(cst[j])) {
      (void)KXmodifyUpperBounds(m, 1, &j, &zero);
      (void)KXmodifyLowerBounds(m, 1, &j, &zero);
    } else {
      ++basic;
      if (lo[j] > -1e30) {
        const double l = -std::fabs(x[j] - lo[j]);
        (void)KXmodifyLowerBounds(m, 1, &j, &l);
      }
      if (up[j] < 1e30) {
        const double u = std::fabs(up[j] - x[j]);
        (void)KXmodifyUpperBounds(m, 1, &j, &u);
      }
    }
  }
  const char eq = 'E';
  for (int i = 0; i < rows; ++i) {
    double b = slack[i];
    bool toEq = false;
    if (types[i] == 'E') {
      if (std::fabs(slack[i]) > 1e-8) b = 0.0;
    } else if (rst[i] == -1 || rst[i] == -2 || rst[i] == -3) {
      toEq = true;
    } else if (rst[i] == -4) {
      b = 0.0;
      toEq = true;
    }
    (void)KXmodifyRHS(m, 1, &i, &b);
    if (toEq) (void)KXmodifyConstraintType(m, 1, &i, &eq);
    if (!is_nonbasic(rst[i])) ++basic;
  }

  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_SOLVE_AS_LP, 1);
  (void)KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IUSOL, 1);
  const double feasTol = dou_param(m, KX_DPARAM_SOLVER_FEASTOL);
  (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL,
                               2.0 * dou_param(m, KX_DPARAM_NLP_FEASTOL));
  const int print = int_param(m, KX_IPARAM_LP_PRINTLEVEL);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  const int pre = int_param(m, KX_IPARAM_LP_PRELEVEL);
  if (basic == rows) (void)KXloadBasis(m, cst.data(), rst.data());

  // The linearised model goes down the LP road (KX_IPARAM_NLP_SOLVE_AS_LP is set),
  // whose simplex driver knows no nonlinear method: it is solved with the default LP
  // method, from the loaded basis when there is one.
  int result = KXoptimize(m, KX_METHOD_AUTO, nullptr);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, print);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, pre);
  (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, feasTol);
  if (result == 0) {
    int ms = 0;
    (void)KXgetInfo(m, KX_IINFO_MODEL_STATUS, &ms);
    if (status) *status = ms;
    if (ms == 1 || ms == 2) {
      if (conDec && conInc) result = opt_linearised_ranges(m, 0, conDec, conInc);
      // Statuses of the linearised solve as the set-aside solution had them.
      LpNlpSolution *s = m->pSolution;
      if (s && s->panCstatus && s->panRstatus) {
        for (int j = 0; j < n; ++j)
          if (is_nonbasic(s->panCstatus[j]))
            s->panCstatus[j] = is_nonbasic(cst[j]) ? cst[j] : KX_BASTYPE_SBAS;
        // An active row given back its inequality type keeps the solution: its
        // logical stays at the bound it had, so the solve's statuses still hold (the
        // type change alone would mark them as merely loaded and the cost and bound
        // ranges below would find no optimal basis).
        const int modelStatus = s->nModelStatus, basisStatus = s->nBasisStatus,
                  primalStatus = s->nPrimalStatus;
        for (int i = 0; i < rows; ++i) {
          if (!is_nonbasic(s->panRstatus[i])) continue;
          // Its own type, not 'L' for every row: the cost ranges read the sign of an
          // active row's dual by its type, and a 'G' row's dual taken as an 'L' row's
          // has the wrong sign (ranges of 0 on the side it blocks, none on the other).
          if (types[i] != 'E' && m->pachConTypes[i] == 'E')
            (void)KXmodifyConstraintType(m, 1, &i, &types[i]);
          s->panRstatus[i] = is_nonbasic(rst[i]) ? rst[i] : KX_BASTYPE_SBAS;
        }
        s->nModelStatus = modelStatus;
        s->nBasisStatus = basisStatus;
        s->nPrimalStatus = primalStatus;
      }
      if (!result && objDec && objInc) result = opt_linearised_ranges(m, 1, objDec, objInc);
      if (!result && bndDec && bndInc) {
        give_back_bound_room(m, cst, x, lo, up);
        result = opt_linearised_ranges(m, 2, bndDec, bndInc);
      }
    } else if (ms != KX_STATUS_CUTOFF) {
      result = KXERR_NUMERICAL_INSTABILITY;
    }
  }

  KXfreeSolverMemory(m);
  if (rows > 0) {
    (void)KXmodifyRHS(m, rows, all.data(), rhs.data());
    (void)KXmodifyConstraintType(m, rows, all.data(), types.c_str());
  }
  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_SOLVE_AS_LP, 0);
  if (n > 0) {
    (void)KXmodifyUpperBounds(m, n, all.data(), up.data());
    (void)KXmodifyLowerBounds(m, n, all.data(), lo.data());
  }
  ranges_restore_tangent(m, tangent);
  put_back(m, aside);
  (void)KXloadVarStartPoint(m, hadStart ? start.data() : nullptr);
  return result;
}

// Whether the record's statuses can describe a basis: no more basic variables than
// rows.  An interior-point solution copied into the model (the quadratic entry point
// hands its sub-model's solution over with the basis marked as loaded) has status 0,
// basic, for every column and row; ranged as a basis, every row would count as
// inactive and every column as free within its bounds, and the linearised solve would
// move to another point altogether.
bool statuses_form_basis(const KXmodel m, const LpNlpSolution *s) {
  int basic = 0;
  for (int j = 0; j < m->nVars; ++j)
    if (!is_nonbasic(s->panCstatus[j])) ++basic;
  for (int i = 0; i < m->nCons; ++i)
    if (!is_nonbasic(s->panRstatus[i])) ++basic;
  return basic <= m->nCons;
}

}  // namespace

int opt_nlp_ranges_active(KXmodel model) { return model && g_active == model; }

KXAPI int KXgetNLPRanges(KXmodel pModel, int *pnStatus, double *padConDec, double *padConInc,
                         double *padObjDec, double *padObjInc, double *padBndDec,
                         double *padBndInc) {
  if (pnStatus) *pnStatus = 0;
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const LpNlpSolution *s = pModel->pSolution;
  const int ps = s ? s->nPrimalStatus : 0, bs = s ? s->nBasisStatus : 0;
  if (!s || !s->panCstatus || !s->panRstatus || !s->padX || !s->padS ||
      !(ps == 1 || ps == 5 || ps == 7 || ps == 8) || !(bs == 1 || bs == 2 || bs == 14))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  if (!statuses_form_basis(pModel, s)) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (opt_nlp_ranges_active(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  // The call changes and solves the model: not while a host callback of the model runs.
  if (guard_host_call_running(pModel)) return KXERR_INTERNAL_ERROR;
  ActiveScope scope(pModel);
  try {
    return ranges(pModel, pnStatus, padConDec, padConInc, padObjDec, padObjInc, padBndDec,
                  padBndInc);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
