// Quadratic and nonlinear path: presolve, then the local nonlinear solve, the
// multistart search or the interior-point library.
#include "driver/ipm/qp_path.h"

#include <cmath>

#include "driver/ext_solver.h"
#include "driver/host_level.h"
#include "driver/ipm/bridge.h"
#include "driver/lp_driver.h"
#include "driver/optimize.h"
#include "driver/point_check.h"
#include "driver/ipm/qc_compact.h"
#include "driver/ipm/qp_path_eval.h"
#include "env/env.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "nlp/local/multistart/msw.h"
#include "nlp/local/nlp_local.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_record.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"
#include "model/model_life.h"

namespace {

bool has_nonlinear(KXmodel m) { return m->nNLPnnz + m->nNLPobj > 0; }

// Quadratic terms in a row (not only in the objective).
bool has_quadratic_rows(KXmodel m) {
  for (int k = 0; k < m->nQCnnz && m->paiQCrows; ++k)
    if (m->paiQCrows[k] >= 0) return true;
  return false;
}

int nlp_int(KXmodel m, int id, int dflt) {
  int v = dflt;
  return KXgetModelIntParameter(m, id, &v) == 0 ? v : dflt;
}

// The local solve (method 7) runs with the nonlinear solver of version 3 only; method
// 9 is the multistart search.
int nonlinear_solver(KXmodel m, int method) {
  int r = KXERR_SOLVER_TYPE_NOT_KNOWN;
  if (method == 7 && nlp_int(m, KX_IPARAM_NLP_CONOPT_VER, 3) == 3) {
    int status = 0, verdict = 0, errorRow = 0;
    r = nlp_solve_local(m, 0, 0, &status, &verdict, &errorRow);
  } else if (method == 9) {
    r = nlp_multistart(m);
  }
  if (m->pSolution) m->pSolution->nMethodPlus1 = method + 1;
  return r;
}

void free_record(PresolveRecord **rec) {
  if (!*rec) return;
  pre_record_free(*rec);
  mem_free(rec);
}

}  // namespace

int opt_dispatch_nlp_solver(KXmodel m, int code, int L) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  const bool cones = m->nConennz > 0;
  if (!cones && m->nQCnnz <= 0) {
    if (code == 4 || code == 7) return nonlinear_solver(m, 7);
    if (code == 9) {
      const int ls = nlp_int(m, KX_IPARAM_NLP_MAXLOCALSEARCH, 5);
      if (ls == 1) return nonlinear_solver(m, 7);
      if (ls > 1) return nonlinear_solver(m, 9);
    }
    return KXERR_SOLVER_TYPE_NOT_KNOWN;
  }
  if (m->nQCCompactPending) opt_compact_qc_terms(m);
  for (;;) {
    if (code == 0 || code == 3) {
      if (!m->pSolution) {
        const int e = mdl_init_lp_solution(m);
        if (e) return e;
      }
      m->pSolution->nMethodPlus1 = KX_METHOD_BARRIER + 1;
      int r = opt_mosek_optimize(m, m->pLpOptions->nPrintLevel, L);
      if (r == KXERR_MODEL_NOT_CONVEX) {
        (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEX, 0);
        if (code == 0 && m->pLpOptions->nBnbMode == 0) {
          // The refusal is not the outcome: the nonlinear solver takes the model.
          m->nLastError = 0;
          code = 4;
          continue;
        }
        if (m->pSolution) m->pSolution->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
        return r;
      }
      if (r == 0 && m->pfCallback && m->pSolution) {
        LpNlpSolution *s = m->pSolution;
        s->nFinalCallback = 1;
        m->nCbLocation = m->nSolverLocation;
        if (env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_BARRIER,
                                  opt_is_host_level(m)) < 0)
          r = KXERR_USER_INTERRUPT;
        m->nCbLocation = 0;
        s->nFinalCallback = 0;
      }
      return r;
    }
    if (code == 4 || code == 7) {
      if (cones) return KXERR_SOLVER_TYPE_NOT_KNOWN;
      if (has_nonlinear(m)) return KXERR_SOLVER_TYPE_NOT_KNOWN;
      // The nonlinear solver evaluates the quadratic model through the evaluators.
      int e = opt_qp_build_structures(m);
      if (e) return e;
      e = KXsetFuncalc(m, opt_qp_funcalc, nullptr);
      if (!e) e = KXsetGradcalcFullPartial(m, opt_qp_gradcalc, nullptr, 0, nullptr);
      const int r = e ? e : nonlinear_solver(m, 7);
      (void)KXsetFuncalc(m, nullptr, nullptr);
      (void)KXsetGradcalcFullPartial(m, nullptr, nullptr, 0, nullptr);
      return r;
    }
    return KXERR_SOLVER_TYPE_NOT_KNOWN;
  }
}

int opt_solve_qp_nlp(KXmodel m, int code) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  LpOptions *lp = m->pLpOptions;
  const bool quadOrCone = m->nConennz > 0 || m->nQCnnz > 0;
  const int L = quadOrCone ? lp->nPreLevel : nlp_int(m, KX_IPARAM_NLP_PRELEVEL, 126);

  if (m->pPresolveRecord) {
    if (!(pre_record_level(m->pPresolveRecord) == L && pre_record_path(m->pPresolveRecord) == 1))
      opt_discard_presolved_model(m);
  }
  if (!m->pPresolveRecord) {
    // Quadratic objectives and rows go through presolve, which keeps their columns
    // and rows; cone models go to the solver as loaded.  So does a model with a row
    // that no finite point meets when the barrier takes it: its set-up gives the
    // verdict, where presolve would read the row's right-hand side as a finite value.
    const bool barrierCode = code == 0 || code == 3;
    if (L <= 0 || lp->nBnbMode || m->nConennz > 0 || (barrierCode && opt_mosek_row_never_met(m)))
      return opt_dispatch_nlp_solver(m, code, L);
    PresolveRecord *rec = nullptr;
    if (pre_record_alloc(&rec)) return KXERR_NOT_ENOUGH_MEMORY;
    pre_record_set_path(rec, 1);
    KXmodel R = nullptr;
    int status = 0;
    const double T = m->pdTimeLimit ? *m->pdTimeLimit : -1.0;
    const int e = pre_presolve_lp(m, &R, rec, L, lp->nPreElimFill,
                                  nlp_int(m, KX_IPARAM_NLP_PRINTLEVEL, 0), T, &status, 1, 0, 0);
    if (e) {
      if (R) KXdeleteModel(&R);
      free_record(&rec);
      return e;
    }
    if (status == -3) {
      // The reduced model was abandoned (the nonlinear objective could not be evaluated
      // at the fixed values): the model is solved as loaded.
      if (R) KXdeleteModel(&R);
      free_record(&rec);
      return opt_dispatch_nlp_solver(m, code, L);
    }
    // Any other negative status than -1 is a reduction that proves the dual infeasible,
    // which says nothing of primal feasibility: a quadratic model goes to the barrier as
    // loaded (below), which tells an unbounded model from one without a feasible point.
    if (status < 0 && lp->nIuSol == 0 && (status == -1 || m->nQCnnz == 0)) {
      if (R) KXdeleteModel(&R);
      free_record(&rec);
      m->pSolution->nModelStatus = status == -1 ? KX_STATUS_INFEASIBLE : KX_STATUS_UNBOUNDED;
      m->pSolution->nMethodPlus1 = -1;
      return 0;
    }
    if (status <= 0) {
      if (R) KXdeleteModel(&R);
      free_record(&rec);
      return opt_dispatch_nlp_solver(m, code, L);
    }
    mdl_mark_kept(R);
    m->pPresolvedModel = R;
    m->pPresolveRecord = rec;
  }

  LpNlpSolution *s = m->pSolution;
  KXmodel R = m->pPresolvedModel;
  if (const int e = opt_hand_to_reduced(m, R)) return e;
  if (R) R->pSolution->dNlpIterSum = s->dNlpIterSum;

  int r = 0;
  if (R) {
    R->pGopSolution = m->pGopSolution;
    R->pIisResult = m->pIisResult;
    int keptGop = 0;
    if (R->pGopOptions && m->pGopOptions) {
      keptGop = R->pGopOptions->flg_in_gop;
      R->pGopOptions->flg_in_gop = m->pGopOptions->flg_in_gop;
    }
    R->pSolution->tsSolveStart = s->tsSolveStart;
    if ((code == 0 || code == 3) && R->nQCnnz <= 0 && m->nConennz <= 0 && !has_nonlinear(m))
      r = opt_lp_driver(R, KX_METHOD_BARRIER);
    else
      r = opt_dispatch_nlp_solver(R, code, L);
    R->pGopSolution = nullptr;
    R->pIisResult = nullptr;
    if (R->pGopOptions && m->pGopOptions) R->pGopOptions->flg_in_gop = keptGop;
    LpNlpSolution *rs = R->pSolution;
    s->dNlpIterSum = rs->dNlpIterSum;
    s->dSimIterSum = rs->dSimIterSum;
    s->dBarIterSum = rs->dBarIterSum;
    for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = rs->anSpxCountSum[k];
    s->nMswGlobalEst = rs->nMswGlobalEst;
    s->nMswPass = rs->nMswPass;
    s->nMswNsol = rs->nMswNsol;
    s->dMswPobj = rs->dMswPobj;
  }
  const int p = pre_postsolve_lp(m->pPresolvedModel, m, m->pPresolveRecord, r);
  // The convexity verdict on the reduced model holds for the full model: its terms
  // are the full model's, less those of fixed columns.
  if (R) {
    int convex = 1;
    if (KXgetModelIntParameter(R, KX_IPARAM_NLP_CONVEX, &convex) == 0 && convex == 0)
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEX, 0);
    if (r == KXERR_MODEL_NOT_CONVEX && m->pSolution)
      m->pSolution->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
  }
  if (p == KXERR_NUMERICAL_INSTABILITY && R && (code == 0 || code == 3)) {
    // The barrier gave no answer on the reduced model (postsolve found no usable point
    // there): the substitutions of presolve can leave rows of far larger terms than the
    // model's own, and the full model decides.
    if (m->pfLogRelay && lp->nPrintLevel > 0)
      m->pfLogRelay(m, "\nNo barrier answer on the reduced model; solving the full model ...",
                    m->pvLogData);
    opt_discard_presolved_model(m);
    if (m->pSolution) m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
    m->nLastError = 0;  // the reduced solve's error is not the answer
    return opt_dispatch_nlp_solver(m, code, L);
  }
  if (p == KXERR_INTERNAL_ERROR) {
    // The record could not be mapped back: the full model is solved without presolve
    // (the record and the reduced model are dropped, the next solve presolves again).
    if (m->pfLogRelay && lp->nPrintLevel > 0)
      m->pfLogRelay(m, "\nPostsolve failed; solving the model without presolve ...", m->pvLogData);
    opt_discard_presolved_model(m);
    if (m->pSolution) m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
    return opt_dispatch_nlp_solver(m, code, L);
  }
  if (!R && p == 0 && s->nPrimalStatus == KX_STATUS_UNKNOWN &&
      (s->nModelStatus == KX_STATUS_OPTIMAL || s->nModelStatus == KX_STATUS_BASIC_OPTIMAL) &&
      !has_quadratic_rows(m) &&
      opt_point_relative_miss(m, s->padX) <= std::fmax(m->pLpOptions->dFeasTol, kOptPointMissTol)) {
    // Postsolve judges the point of a fully presolved model by its absolute miss alone:
    // a row of terms of 7e6 missed by 7e-7 left the optimum without a primal status.
    // Measured against the size of their terms, as the solvers measure theirs, the rows
    // hold, and the point is the model's optimum.
    s->nPrimalStatus = s->nModelStatus;
  }
  if (lp->nIuSol == 0 || p != 0 || m->nQCnnz > 0) return p;

  // Post-solve optimisation of a nonlinear model from the mapped point.
  if (nlp_int(m, KX_IPARAM_NLP_PRINTLEVEL, 0) > 0 && m->pfLogRelay)
    m->pfLogRelay(m, "\nPost solve optimization:", m->pvLogData);
  s->dNlpIterSum += s->dNlpIter;
  s->dSimIterSum += s->dSimIter;
  s->dBarIterSum += s->dBarIter;
  for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] += s->anSpxCount[k];
  const int keptMethod = s->nMethodPlus1;
  int result = 0;
  double *x0 = nullptr;
  if (mem_malloc_doubles(&x0, m->nVars > 0 ? m->nVars : 1, __FILE__, __LINE__) != 0) {
    result = KXERR_NOT_ENOUGH_MEMORY;
  } else {
    const int ps = s->nPrimalStatus;
    if (ps == 1 || ps == 2 || ps == 3 || ps == 5 || ps == 8 || ps == 9 ||
        s->nModelStatus == KX_STATUS_NUMERICAL_ERROR || ps == 12) {
      const int h = KXgetVarStartPoint(m, x0);
      if (s->nModelStatus != KX_STATUS_NUMERICAL_ERROR) (void)KXloadVarStartPoint(m, s->padX);
      lp->nNlpIterMode = -1;
      const int crash = nlp_int(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, 0);
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, 0);
      result = opt_dispatch_nlp_solver(m, code, 0);
      lp->nNlpIterMode = 0;
      (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_USE_KAVOR_CRASH, crash);
      (void)KXloadVarStartPoint(m, h == 0 ? x0 : nullptr);
    }
    mem_free(&x0);
  }
  s->dNlpIterSum = s->dSimIterSum = s->dBarIterSum = 0.0;
  for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = 0;
  s->nMethodPlus1 = keptMethod;
  return result;
}
