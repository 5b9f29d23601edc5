// Models without a solver's work: columns but no rows, where every column goes to a
// bound, rows but no columns, where every slack equals its right-hand side, and models
// with a column that can take no value, which are infeasible.
#include <cmath>

#include "driver/host_level.h"
#include "driver/optimize.h"
#include "env/options/lp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

// No point: primal infeasible, with the dual unbounded.
void mark_infeasible(LpNlpSolution *s) {
  s->nDualStatus = KX_STATUS_UNBOUNDED;
  s->nModelStatus = KX_STATUS_INFEASIBLE;
  s->nPrimalStatus = KX_STATUS_INFEASIBLE;
  s->nBasisStatus = KX_STATUS_INFEASIBLE;
}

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
  // A column whose lower bound lies above its upper bound has no value between them:
  // the model has no point, whatever an unbounded cost elsewhere says.
  const double tol = m->pLpOptions->dFeasTol;
  double worst = 0.0;
  for (int j = 0; j < n; ++j) worst = std::fmax(worst, m->padL[j] - m->padU[j]);
  if (worst > tol) {
    mark_infeasible(s);
    s->dPobj = m->dObjConst;
    for (int j = 0; j < n; ++j) s->dPobj += m->padC[j] * s->padX[j];
    s->dDobj = s->dPobj;
    s->dPinfeas = worst;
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
    mark_infeasible(s);
    if (std::fabs(b) > worst) worst = std::fabs(b);
  }
  s->dDobj = s->dPobj;
  s->dPinfeas = worst;
  s->dDinfeas = 0.0;
}

// The end-of-stage progress call of an evaluation: 2023 when the callback asks to stop.
int end_of_stage_call(KXmodel m, LpNlpSolution *s, int host) {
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
  return end_of_stage_call(m, s, host);
}

int opt_eval_column_without_value(KXmodel m) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpNlpSolution *s = m->pSolution;
  s->dBarIter = s->dSimIter = 0.0;
  s->anSpxCount[0] = s->anSpxCount[1] = s->anSpxCount[2] = 0;
  mark_infeasible(s);
  s->dPobj = s->dDobj = m->dObjConst;
  s->dPinfeas = 1e30;  // the column misses its bound by the infinity
  s->dDinfeas = 0.0;
  return end_of_stage_call(m, s, opt_is_host_level(m));
}
