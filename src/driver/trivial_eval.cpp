// Models without a solver's work: columns but no rows, where every column goes to a
// bound, and rows but no columns, where every slack equals its right-hand side.
#include <cmath>

#include "driver/host_level.h"
#include "driver/optimize.h"
#include "env/options/lp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

// A model with columns but no rows: every column goes to the bound its cost points
// to, or to the bound of smaller magnitude when it has no cost.
int eval_columns_only(KXmodel m, LpNlpSolution *s) {
  const int n = m->nVars;
  for (int j = 0; j < n; ++j) s->padDj[j] = m->padC[j];
  const int sense = m->nObjSense;
  if (sense != KX_MIN && sense != KX_MAX) return KXERR_INVALID_OBJECTIVE_SENSE;
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  for (int j = 0; j < n; ++j) {
    const double c = m->padC[j], l = m->padL[j], u = m->padU[j];
    const double dir = c * sense;  // > 0: towards the lower bound
    double x;
    int status;
    bool unbounded = false;
    if (dir > 0.0) {
      x = l;
      status = KX_BASTYPE_ATLO;
      unbounded = l <= -inf;
    } else if (dir < 0.0) {
      x = u;
      status = KX_BASTYPE_ATUP;
      unbounded = u >= inf;
    } else if (l <= -inf && u >= inf) {
      x = 0.0;
      status = KX_BASTYPE_FNUL;
    } else if (std::fabs(u) <= std::fabs(l)) {
      x = u;
      status = KX_BASTYPE_ATUP;
    } else {
      x = l;
      status = KX_BASTYPE_ATLO;
    }
    s->padX[j] = x;
    s->panCstatus[j] = status;
    if (unbounded) {
      s->nModelStatus = KX_STATUS_UNBOUNDED;
      s->nPrimalStatus = KX_STATUS_UNBOUNDED;
      s->nDualStatus = KX_STATUS_INFEASIBLE;
      s->dPobj = sense == KX_MIN ? -inf : inf;
    }
    if (s->nModelStatus != KX_STATUS_UNBOUNDED) s->dPobj += c * x;
    s->dDobj = s->dPobj;
    s->dPinfeas = 0.0;
    s->dDinfeas = 0.0;
  }
  return 0;
}

// A model with rows but no columns: every slack is basic and equals the right-hand
// side; a row that 0 cannot satisfy makes the model infeasible.
void eval_rows_only(KXmodel m, LpNlpSolution *s) {
  const double tol = m->pLpOptions->dFeasTol;
  double worst = 0.0;
  s->nModelStatus = KX_STATUS_BASIC_OPTIMAL;
  for (int i = 0; i < m->nCons; ++i) {
    const double b = m->padB[i];
    s->panRstatus[i] = i;
    s->padS[i] = b;
    s->padY[i] = 0.0;
    const char t = m->pachConTypes[i];
    const bool violated = (t == 'E' && std::fabs(b) > tol) || (t == 'G' && b > tol) ||
                          (t == 'L' && b < -tol);
    if (!violated) continue;
    s->nDualStatus = KX_STATUS_UNBOUNDED;
    s->nModelStatus = KX_STATUS_INFEASIBLE;
    s->nPrimalStatus = KX_STATUS_INFEASIBLE;
    s->nBasisStatus = KX_STATUS_INFEASIBLE;
    if (std::fabs(b) > worst) worst = std::fabs(b);
  }
  s->dDobj = s->dPobj;
  s->dPinfeas = worst;
  s->dDinfeas = 0.0;
}

}  // namespace

int opt_eval_trivial(KXmodel m) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  const int host = opt_is_host_level(m);
  LpNlpSolution *s = m->pSolution;
  s->dBarIter = s->dSimIter = 0.0;
  s->anSpxCount[0] = s->anSpxCount[1] = s->anSpxCount[2] = 0;
  s->dPobj = m->dObjConst;
  if (m->nVars > 0) {
    const int e = eval_columns_only(m, s);
    if (e) return e;
  } else {
    eval_rows_only(m, s);
  }
  if (s->nModelStatus != KX_STATUS_INFEASIBLE && s->nModelStatus != KX_STATUS_UNBOUNDED) {
    s->nModelStatus = KX_STATUS_BASIC_OPTIMAL;
    s->nDualStatus = KX_STATUS_OPTIMAL;
    s->nPrimalStatus = KX_STATUS_BASIC_OPTIMAL;
    s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
  }
  int r = 0;
  s->nFinalCallback = 1;
  if (m->pfCallback) {
    int a = env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_PRIMAL, host);
    if (a == 0 && m->pfCallback)
      a = env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_PRIMAL, host);
    if (a != 0) r = KXERR_USER_INTERRUPT;
  }
  s->nFinalCallback = 0;
  return r;
}
