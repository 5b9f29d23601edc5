// The solve entry point for continuous models.  KXoptimize checks the model, resets
// the solution record, seeds the random generator and picks one road: the explicit
// dual, a decomposed solve, the evaluation of models without rows or columns, the LP
// road, the quadratic and nonlinear path, or the interior-point bridge for conic
// models.  Every road ends in one place that settles the cut pool, the error, the
// elapsed time and the status, makes the last progress call and writes the solution
// statistics.
#include "driver/optimize.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/analysis/dual_model.h"
#include "driver/data_check.h"
#include "driver/ext_solver_task.h"
#include "driver/host_level.h"
#include "driver/linearised_mip.h"
#include "driver/lp_driver.h"
#include "driver/point_check.h"
#include "driver/ipm/bridge.h"
#include "driver/decomposed_solve.h"
#include "mip/cut_pool.h"
#include "driver/ipm/qp_path.h"
#include "driver/ipm/qc_compact.h"
#include "driver/info/solution_report.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "env/options/nlp_options.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_record.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"
#include "runtime/guard.h"
#include "model/model_life.h"

namespace {

bool has_nonlinear(KXmodel m) { return m->nNLPnnz + m->nNLPobj > 0; }

int solve_as_lp(KXmodel m) { return m->pNlpOptions ? m->pNlpOptions->nSolveAsLp : 0; }

int lp_print_level(KXmodel m) { return m->pLpOptions ? m->pLpOptions->nPrintLevel : 0; }

double time_limit(KXmodel m) { return m->pdTimeLimit ? *m->pdTimeLimit : -1.0; }

// Driver messages go out only at print level 1 and above with a log relay.
void log_text(KXmodel m, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void log_text(KXmodel m, const char *fmt, ...) {
  if (!m->pfLogRelay || lp_print_level(m) <= 0) return;
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

// Statuses and counts of the solution record at the start of a solve.  While a
// post-solve re-optimisation runs (nNlpIterMode -1) the counts accumulate.
void reset_solution(KXmodel m) {
  LpNlpSolution *s = m->pSolution;
  const LpOptions *lp = m->pLpOptions;
  s->nModelStatus = KX_STATUS_UNKNOWN;
  s->nConcurrentWinner = 0;
  s->tsSolveStart = tim_now();
  if (lp->nNlpIterMode >= 0) {
    s->nMethodPlus1 = 0;
    s->dBarIter = s->dSimIter = 0.0;
    s->anSpxCount[0] = s->anSpxCount[1] = s->anSpxCount[2] = 0;
    if (lp->nNlpIterMode == 0 && lp->nDualSolveMode == 0) {
      s->dNlpIter = 0.0;
      s->dNlpIterSum = s->dBarIterSum = s->dSimIterSum = 0.0;
      s->anSpxCountSum[0] = s->anSpxCountSum[1] = s->anSpxCountSum[2] = 0;
    }
  }
  s->nIpmStatus = KX_STATUS_UNLOADED;
  if (s->nPrimalStatus != KX_STATUS_UNLOADED) {
    // The arrays still hold an earlier solve's values.
    s->nPrimalStatus = KX_STATUS_LOADED;
    s->nDualStatus = KX_STATUS_LOADED;
  }
}

// The road by which KXoptimize ends, and what it must still do there.
struct SolveState {
  KXmodel model;
  int host;
  int keptMerged;
  CutPool *keptPool;
  int keptSeed;
  bool stopAsked;  // the end-of-barrier progress call answered nonzero
};

void restore_cut_pool(SolveState &st) {
  KXmodel m = st.model;
  m->pCutPool = st.keptPool;
  if (m->nCutPoolMerged != st.keptMerged) pool_unmerge_from_model(m);
}

int finish(SolveState &st, int r, int *pnStatus, TimeStamp t0) {
  KXmodel m = st.model;
  restore_cut_pool(st);
  if (st.stopAsked || m->nLastError == KXERR_USER_INTERRUPT) {
    m->nLastError = KXERR_USER_INTERRUPT;
    r = KXERR_USER_INTERRUPT;
  } else if (r) {
    m->nLastError = r;
  }
  LpNlpSolution *s = m->pSolution;
  if (s) {
    s->tsElapsed = tim_diff(tim_now(), t0);
    if (pnStatus) *pnStatus = s->nModelStatus;
  }
  if (m->pfCallback && s && !m->pIisResult && !m->pIusResult) {
    s->nFinalCallback = 1;
    if (env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_SOLVE_END, st.host) < 0)
      r = KXERR_USER_INTERRUPT;
    s->nFinalCallback = 0;
  }
  const int nlpPrint = m->pNlpOptions ? m->pNlpOptions->nPrintLevel : 0;
  if ((lp_print_level(m) > 0 || nlpPrint > 0) && m->pfLogRelay && opt_is_host_level(m)) {
    m->pfLogRelay(m, "\n", m->pvLogData);
    (void)opt_report_solution_stats(m);
  }
  m->pLpOptions->nRandSeeded = st.keptSeed;
  return r;
}

// Cones only: the interior-point bridge, with its own end-of-stage progress call.
int solve_conic(SolveState &st, int method) {
  KXmodel m = st.model;
  if (m->nQCCompactPending) opt_compact_qc_terms(m);
  if (method != KX_METHOD_AUTO && method != KX_METHOD_BARRIER) return KXERR_SOLVER_TYPE_NOT_KNOWN;
  m->pSolution->nMethodPlus1 = KX_METHOD_BARRIER + 1;
  const int r = opt_mosek_optimize(m, m->pLpOptions->nPrintLevel, m->pLpOptions->nPreLevel);
  if (r == KXERR_MODEL_NOT_CONVEX) {
    (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEX, 0);
    if (m->pSolution) m->pSolution->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
  }
  if (r == 0 && m->pfCallback && m->pSolution) {
    LpNlpSolution *s = m->pSolution;
    s->nFinalCallback = 1;
    if (env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_BARRIER, st.host) != 0)
      st.stopAsked = true;
    s->nFinalCallback = 0;
  }
  return r;
}

int optimize(KXmodel m, int method, int *pnStatus) {
  const TimeStamp t0 = tim_now();
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pLpOptions) return KXERR_INTERNAL_ERROR;

  SolveState st{m, opt_is_host_level(m), m->nCutPoolMerged, m->pCutPool,
                m->pLpOptions->nRandSeeded, false};
  LpOptions *lp = m->pLpOptions;

  if (const int e = opt_begin_solve_call(m)) return e;
  if (const int e = opt_check_data_numbers(m, pnStatus)) return e;

  if (st.keptMerged == 0 && lp->nCutRowsInLp) {
    const int r = pool_merge_into_model(m);
    m->nLastError = r;
    if (r) return finish(st, r, pnStatus, t0);
    // The merged rows count as plain rows for the rest of the call.
    m->pCutPool = nullptr;
  }
  if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;

  const int rc = m->pSolution ? mdl_resize_lp_solution(m) : mdl_init_lp_solution(m);
  if (rc) {
    m->nLastError = rc;
    return finish(st, rc, pnStatus, t0);
  }
  reset_solution(m);

  if (lp->nRandSeeded == 0) {
    lp->nRandSeeded = 1;
    spx_srand(1);  // the simplex draws its perturbations and tie-breaks from this generator
  }

  // A column asked to lie at or beyond the infinity leaves no point: no road is taken,
  // since each would take the infinity for a value.
  if (st.host && opt_column_without_value(m) >= 0)
    return finish(st, opt_eval_column_without_value(m), pnStatus, t0);

  // The integer columns of a linearisation are not relaxed: their values come from a
  // MIP solve, and the roads below solve the model with them fixed.
  LinearisedFixing lin;
  struct ReleaseLin {
    LinearisedFixing &f;
    ~ReleaseLin() { opt_release_linearised_integers(&f); }
  } releaseLin{lin};
  auto end = [&](int r) {
    opt_release_linearised_integers(&lin);
    return finish(st, r, pnStatus, t0);
  };
  if (st.host && lp->nCutRowsInLp == 0 && opt_linearised_integers_open(m)) {
    bool done = false;
    const int e = opt_fix_linearised_integers(m, &lin, &done);
    // The MIP solve replaces the model's cut pool.
    st.keptPool = m->pCutPool;
    st.keptMerged = m->nCutPoolMerged;
    if (e || done) return end(e);
    if (!m->pSolution) {
      if (const int ie = mdl_init_lp_solution(m)) return end(ie);
    }
    // The road's time limit counts from the start of this call.
    const TimeStamp start = m->pSolution->tsSolveStart;
    reset_solution(m);
    m->pSolution->tsSolveStart = start;
  }

  const bool quad = m->nQCnnz > 0, cones = m->nConennz > 0, nonlin = has_nonlinear(m);
  const int asLp = solve_as_lp(m);

  // Explicit dual.
  if (lp->nProbToSolve == 2 && method != KX_METHOD_BARRIER) {
    if ((quad || nonlin) && asLp == 0) {
      m->nLastError = KXERR_SOLVER_TYPE_NOT_KNOWN;
      lp->nRandSeeded = st.keptSeed;
      restore_cut_pool(st);
      opt_release_linearised_integers(&lin);
      return KXERR_SOLVER_TYPE_NOT_KNOWN;
    }
    const int r = opt_solve_explicit_dual(m, method, pnStatus);
    lp->nRandSeeded = st.keptSeed;
    return end(r);
  }

  // Decomposed solve, only for models that are not themselves part of one.
  if (lp->nNlpIterMode == 0 && lp->nBnbMode == 0 && m->nBlockOfParent == 0) {
    int type = 0;
    if (KXgetModelIntParameter(m, KX_IPARAM_DECOMPOSITION_TYPE, &type) != 0) type = 0;
    if (type == 2) {
      const int r = opt_solve_decomposed(m, method, 2);
      if (r) return end(r);
      const LpNlpSolution *s = m->pSolution;
      const int ps = s ? s->nPrimalStatus : KX_STATUS_UNLOADED;
      if (ps != KX_STATUS_UNKNOWN && ps != KX_STATUS_UNLOADED && ps != KX_STATUS_LOADED)
        return end(0);
      if (!m->pSolution) {
        const int e = mdl_init_lp_solution(m);
        if (e) return end(e);
      }
    }
  }

  int r;
  if (m->nVars == 0 || (m->nCons == 0 && !quad && !cones && (!nonlin || asLp)))
    r = opt_eval_trivial(m);
  else if ((!cones && !quad && !nonlin) || asLp)
    r = opt_solve_lp(m, method);
  else if (quad)
    r = opt_solve_qp_nlp(m, method);
  else if (nonlin) {
    const int solver = m->pNlpOptions ? m->pNlpOptions->nSolver : 0;
    if ((method == KX_METHOD_AUTO || method == KX_METHOD_NLP) &&
        (solver == 4 || solver == 7 || solver == 9))
      r = opt_solve_qp_nlp(m, solver);
    else
      r = KXERR_SOLVER_TYPE_NOT_KNOWN;
  } else {
    r = solve_conic(st, method);
  }
  return end(r);
}

// Reduced solve: the LP driver on the presolved model R (none when presolve solved the
// whole model; postsolve's primal status 12 then says its point is infeasible, which
// asks for a re-solve as well), then postsolve into the model's record.  *resolve is
// set when the full model has to be solved again; *feasible when the postsolved point
// is primal feasible (the model then has a feasible point, whatever a re-solve says).
int reduced_solve(KXmodel m, KXmodel R, PresolveRecord *rec, int method, bool *resolve,
                  bool *feasible) {
  *resolve = false;
  *feasible = false;
  LpNlpSolution *s = m->pSolution;
  int sres = 0;
  if (const int e = opt_hand_to_reduced(m, R)) return e;
  if (R) R->pSolution->nIpmStatus = KX_STATUS_UNLOADED;

  if (R) {
    GopSolution *ownGop = R->pGopSolution;
    IisResult *ownIis = R->pIisResult;
    R->pGopSolution = m->pGopSolution;
    R->pIisResult = m->pIisResult;
    if (R->pGopOptions && m->pGopOptions) R->pGopOptions->flg_in_gop = m->pGopOptions->flg_in_gop;
    R->pSolution->tsSolveStart = s->tsSolveStart;
    sres = opt_lp_driver(R, method);
    R->pGopSolution = ownGop;
    R->pIisResult = ownIis;
    if (R->pSolution) {
      s->dSimIterSum = R->pSolution->dSimIterSum;
      s->dBarIterSum = R->pSolution->dBarIterSum;
      for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = R->pSolution->anSpxCountSum[k];
    }
  }

  const int p = pre_postsolve_lp(R, m, rec, sres);
  if (p == KXERR_INTERNAL_ERROR) {
    // The record could not be mapped back: the full model is solved without presolve
    // (the record and the reduced model are dropped, the next solve presolves again).
    log_text(m, "%s", "\nPostsolve failed; solving the model without presolve ...");
    if (m->pPresolveRecord == rec) opt_discard_presolved_model(m);
    if (m->pSolution) m->pSolution->nBasisStatus = KX_STATUS_UNLOADED;
    *resolve = true;
    return 0;
  }
  if (p == KXERR_NUMERICAL_INSTABILITY && R && method == KX_METHOD_BARRIER) {
    // The barrier gave no answer on the reduced model (its point missed the model and
    // the crossover's simplex found no vertex): the full model's simplex decides.
    log_text(m, "%s", "\nNo barrier answer on the reduced model; solving the full model ...");
    *resolve = true;
    return 0;
  }
  if (p == KXERR_NUMERICAL_INSTABILITY && R) {
    // Nor is a numerical failure of the simplex on the reduced model the model's answer:
    // on far bounds the reductions take terms of 1e15 and more into right-hand sides,
    // whose rounding can leave the reduced model harder than the model as given.
    log_text(m, "%s", "\nNo simplex answer on the reduced model; solving the full model ...");
    *resolve = true;
    return 0;
  }

  int primal = 0;
  if (KXgetInfo(m, KX_IINFO_PRIMAL_STATUS, &primal) == 0 &&
      (primal == 1 || primal == 2 || primal == 5 || (!R && primal == KX_STATUS_UNKNOWN))) {
    const double tol = m->pLpOptions->dFeasTol;
    double pinf = 0.0, dinf = 0.0;
    const bool pinfKnown = KXgetInfo(m, KX_DINFO_PINFEAS, &pinf) == 0;
    *feasible = p == 0 && pinfKnown && pinf <= tol;
    const bool basisKnown =
        !R || (R->pSolution && R->pSolution->nBasisStatus != KX_STATUS_UNLOADED &&
               (!m->pPresolveRecord || pre_record_basis_flag(m->pPresolveRecord)));
    if (basisKnown) {
      // The measure of postsolve is absolute: on rows whose terms reach 1e30 and more
      // (far finite bounds) the rounding of the row activity alone exceeds any
      // tolerance.  Such a miss is passed over only when it is no more than that
      // rounding (a few units in the last place of the row's terms) and the duals prove
      // the objective; a re-solve may still mend any other point.
      auto rounding = [&]() {
        return opt_point_relative_miss(m, s->padX) <= kOptPointRoundingMiss &&
               std::fabs(s->dPobj - s->dDobj) <= tol * (1.0 + std::fabs(s->dPobj));
      };
      if (pinfKnown && pinf > tol && !rounding()) {
        log_text(m, "\nPostsolve leads to primal infeasibility (%.8e)", pinf);
        *resolve = true;
      } else if (pinfKnown && pinf > tol && !R && primal == KX_STATUS_UNKNOWN &&
                 (s->nModelStatus == KX_STATUS_OPTIMAL ||
                  s->nModelStatus == KX_STATUS_BASIC_OPTIMAL)) {
        // Postsolve judged the point of a fully presolved model by the absolute miss
        // alone; a miss that is the rounding of the row's terms leaves the point the
        // model's optimum, and its primal status says so.
        s->nPrimalStatus = s->nModelStatus;
        *feasible = p == 0;
      }
      if (KXgetInfo(m, KX_DINFO_DINFEAS, &dinf) == 0 && dinf > tol) {
        log_text(m, "\nPostsolve leads to dual infeasibility (%.8e)", dinf);
        *resolve = true;
      }
    } else if (p == 0 && opt_point_relative_miss(m, s->padX) > std::max(tol, kOptPointMissTol)) {
      // No basis to check: the point itself must keep the full model's rows and bounds.
      log_text(m, "\nPostsolve leads to primal infeasibility (%.8e)", pinf);
      *resolve = true;
    }
  }
  if (!*resolve && p == 0 && R &&
      (s->nModelStatus == KX_STATUS_INFORUNB || s->nModelStatus == KX_STATUS_INFEASIBLE)) {
    // The reduced model's simplex found no dual feasible start and gives no ray: that
    // says nothing certain of the full model (a reduction on badly scaled data can leave
    // the reduced model harder to price), so the full model decides.  Nor does an
    // infeasible end of the reduced model: the rounding the reductions took into
    // right-hand sides can leave a row that the model meets missed by 4e-8 against a
    // coefficient of 4e-3.
    log_text(m, "%s", "\nReduced model infeasible or unbounded; solving the full model ...");
    *resolve = true;
    return 0;
  }
  if (!*resolve) {
    if (m->pLpOptions->nIuSol == 0 || p != 0) return p;
    *resolve = true;
  }
  log_text(m, "%s", "\nPerforming postsolve reoptimization ...");
  return 0;
}

// The full model once more by primal simplex; the counts of the run before are carried
// into the new run's totals.  feasible: the model is known to have a feasible point (a
// postsolved one); an infeasibility verdict of the run from the record's basis is then
// not taken, and the run is repeated from the slack basis.  A nearly singular basis
// leaves rounding errors above the feasibility tolerance in its basic values, from
// which the simplex can end infeasible without an iteration.
int resolve_full(KXmodel m, bool feasible) {
  LpNlpSolution *s = m->pSolution;
  const int keptMethod = s->nMethodPlus1;
  s->dSimIterSum += s->dSimIter;
  s->dBarIterSum += s->dBarIter;
  for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] += s->anSpxCount[k];
  // The simplex below delivers the solution, not a concurrent optimizer of the reduced
  // solve.
  s->nConcurrentWinner = 0;
  int r = opt_lp_driver(m, KX_METHOD_PRIMAL_SIMPLEX);
  // Another run from the slack basis, the counts of the run before carried.
  auto from_slack = [&](int method) {
    s = m->pSolution;
    s->dSimIterSum += s->dSimIter;
    s->dBarIterSum += s->dBarIter;
    for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] += s->anSpxCount[k];
    if (m->pSimplexWork) {
      spx_free_work(m->pSimplexWork);
      m->pSimplexWork = nullptr;
    }
    s->nBasisStatus = KX_STATUS_UNLOADED;
    return opt_lp_driver(m, method);
  };
  if (r == 0 && feasible && m->pSolution &&
      m->pSolution->nModelStatus == KX_STATUS_INFEASIBLE) {
    log_text(m, "%s",
             "\nReoptimization ended infeasible at a feasible point; solving from a slack "
             "basis ...");
    r = from_slack(KX_METHOD_PRIMAL_SIMPLEX);
  }
  // An optimal end is checked on the model's own rows: with coefficients of 1e9 the
  // scaled rows of the simplex can be met while the rows given are missed by whole
  // units (3e9 x0 = 2 ended "optimal" at x0 = 0).  The dual simplex from the slack basis
  // takes such an end again; when its end misses too, the model has no answer.
  auto misses = [&]() {
    const LpNlpSolution *e = m->pSolution;
    return r == 0 && e && (e->nPrimalStatus == KX_STATUS_BASIC_OPTIMAL ||
                           e->nPrimalStatus == KX_STATUS_OPTIMAL) &&
           opt_point_relative_miss(m, e->padX) > std::max(m->pLpOptions->dFeasTol, kOptPointMissTol);
  };
  if (misses()) {
    log_text(m, "%s",
             "\nReoptimization ended optimal at a point that misses the rows; solving by dual "
             "simplex from a slack basis ...");
    r = from_slack(KX_METHOD_DUAL_SIMPLEX);
    if (misses()) {
      s = m->pSolution;
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
      r = KXERR_NUMERICAL_INSTABILITY;
    }
  }
  if (m->pSolution) {
    s = m->pSolution;
    s->nMethodPlus1 = keptMethod;
    s->dSimIterSum = s->dBarIterSum = 0.0;
    for (int k = 0; k < 3; ++k) s->anSpxCountSum[k] = 0;
  }
  return r;
}

int direct_solve(KXmodel m, int method) {
  const int r = opt_lp_driver(m, method);
  if (r != 0 || !m->pSolution || m->pSolution->nModelStatus != KX_STATUS_INFORUNB ||
      m->pLpOptions->nIuSol == 0)
    return r;
  // Tell infeasible from unbounded.
  log_text(m, "%s", "\nEnforcing reoptimization ...");
  return resolve_full(m, false);
}

void drop_record(PresolveRecord **rec) {
  pre_record_free(*rec);
  mem_free(rec);
}

int solve_lp(KXmodel m, int method) {
  if ((m->nQCnnz > 0 || m->nConennz > 0 || has_nonlinear(m)) && solve_as_lp(m) == 0) return 0;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpOptions *lp = m->pLpOptions;

  // A kept record serves only the same presolve level on the same road.
  if (m->pPresolveRecord &&
      (pre_record_level(m->pPresolveRecord) != lp->nPreLevel || pre_record_path(m->pPresolveRecord) != 0))
    opt_discard_presolved_model(m);

  bool resolve = false, feasible = false;
  if (m->pPresolveRecord) {
    const int p =
        reduced_solve(m, m->pPresolvedModel, m->pPresolveRecord, method, &resolve, &feasible);
    return resolve ? resolve_full(m, feasible) : p;
  }
  if (m->pPresolvedModel || lp->nPreLevel < 1) return direct_solve(m, method);

  PresolveRecord *rec = nullptr;
  if (pre_record_alloc(&rec) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  KXmodel R = nullptr;
  int status = 0;
  const int r = pre_presolve_lp(m, &R, rec, lp->nPreLevel, lp->nPreElimFill, lp->nPrintLevel,
                                time_limit(m), &status, lp->nRestart ? 2 : 0, lp->nIuSol, 1);
  if (R) (void)KXsetModelIntParameter(R, KX_IPARAM_SOLVER_RESTART, 0);
  if (r != 0 || status > PRE_STATUS_SOLVED) {
    if (R) KXdeleteModel(&R);
    drop_record(&rec);
    // Presolve works on its own copy: after a failure the model is as loaded and is
    // solved without presolve, unless the host asked to stop.
    if (r == KXERR_TIME_LIMIT_REACHED || r == KXERR_USER_INTERRUPT) return r;
    return direct_solve(m, method);
  }
  if (status < 0 || status == PRE_STATUS_NO_REDUCTION) {
    if (R) KXdeleteModel(&R);
    drop_record(&rec);
    if ((status == PRE_STATUS_INFEASIBLE || status == PRE_STATUS_UNBOUNDED) && lp->nIuSol == 0) {
      // Presolve's verdict is checked on the full model: a chain of fixings through
      // rows of coefficients 1e-3 beside 4e3 magnifies the rounding of each fixed value
      // into the next right-hand side, until a row the model meets is missed by far
      // more than any tolerance (or a column's cost seems to prove the dual
      // infeasible).  Only a solve that finds an optimum or a ray overrules the
      // verdict; on a model without one that costs what a solve without presolve
      // costs.  A reduction that proves the dual infeasible says nothing of primal
      // feasibility: that verdict stays "infeasible or unbounded".
      log_text(m, "%s", "\nPresolve found no optimum; checking on the full model ...");
      const int r = direct_solve(m, method);
      const LpNlpSolution *e = m->pSolution;
      if (r == 0 && e &&
          (e->nModelStatus == KX_STATUS_BASIC_OPTIMAL || e->nModelStatus == KX_STATUS_OPTIMAL ||
           e->nModelStatus == KX_STATUS_UNBOUNDED))
        return 0;
      if (r == KXERR_TIME_LIMIT_REACHED || r == KXERR_USER_INTERRUPT || r == KXERR_NOT_ENOUGH_MEMORY)
        return r;
      if (!m->pSolution) return r;
      m->pSolution->nModelStatus =
          status == PRE_STATUS_INFEASIBLE ? KX_STATUS_INFEASIBLE : KX_STATUS_INFORUNB;
      m->pSolution->nMethodPlus1 = -1;
      m->nLastError = 0;
      return 0;
    }
    return direct_solve(m, method);
  }
  mdl_mark_kept(R);
  m->pPresolvedModel = R;
  m->pPresolveRecord = rec;
  const int p = reduced_solve(m, R, rec, method, &resolve, &feasible);
  return resolve ? resolve_full(m, feasible) : p;
}

}  // namespace

int opt_begin_solve_call(KXmodel m) {
  if (m->paiWork3) {
    mem_free(&m->paiWork3);
    m->nWork3Alloc = 0;
  }
  if (m->nLoadState == KX_STATUS_UNLOADED) {
    m->nLastError = KXERR_MODEL_DATA_NOT_LOADED;
    return KXERR_MODEL_DATA_NOT_LOADED;
  }
  m->nLastError = 0;
  return 0;
}

int opt_hand_to_reduced(KXmodel m, KXmodel R) {
  if (R) {
    if (!R->pSolution) {
      const int e = mdl_init_lp_solution(R);
      if (e) return e;
    }
    const LpNlpSolution *s = m->pSolution;
    LpNlpSolution *rs = R->pSolution;
    // A reduced model kept from an earlier solve still holds that solve's counts; the
    // solvers add to them and postsolve adds them to the model's, so they start at 0.
    rs->dSimIter = rs->dBarIter = rs->dNlpIter = 0.0;
    for (int k = 0; k < 3; ++k) rs->anSpxCount[k] = 0;
    // Likewise which concurrent optimizer won: postsolve passes it on.
    rs->nConcurrentWinner = 0;
    rs->dSimIterSum = s->dSimIterSum;
    rs->dBarIterSum = s->dBarIterSum;
    for (int k = 0; k < 3; ++k) rs->anSpxCountSum[k] = s->anSpxCountSum[k];
    rs->tsSolveStart = s->tsSolveStart;
    rs->nPrimalStatus = s->nPrimalStatus;
    rs->nModelStatus = s->nModelStatus;
    R->nLastError = 0;
    // A reduced model kept from an earlier solve still holds the host's progress and
    // log hooks of that solve; the host may have changed or removed them since (and
    // freed their user data), so R takes the model's current ones.
    mdl_take_progress_log_hooks(R, m);
  }
  // Re-optimisation from kept work happens only on models solved without presolve.
  if (m->pSimplexWork) {
    spx_free_work(m->pSimplexWork);
    m->pSimplexWork = nullptr;
  }
  opt_ext_release_task(m);
  return 0;
}

int opt_solve_lp(KXmodel m, int method) {
  if (!m || !m->pLpOptions) return KXERR_ILLEGAL_NULL_POINTER;
  return solve_lp(m, method);
}

static int optimize_call(KXmodel pModel, int nMethod, int *pnStatus) {
  try {
    return optimize(pModel, nMethod, pnStatus);
  } catch (const std::bad_alloc &) {
    if (pModel) pModel->nLastError = KXERR_NOT_ENOUGH_MEMORY;
    return KXERR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    if (pModel) pModel->nLastError = KXERR_INTERNAL_ERROR;
    return KXERR_INTERNAL_ERROR;
  }
}

KXAPI int KXoptimize(KXmodel pModel, int nMethod, int *pnStatus) {
  return run_model_change(pModel, [&] { return optimize_call(pModel, nMethod, pnStatus); });
}
