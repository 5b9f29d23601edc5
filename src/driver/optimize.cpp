// The solve entry point for continuous models.  KXoptimize checks the model, resets
// the solution record, seeds the random generator and picks one road: the explicit
// dual, a decomposed solve, the evaluation of models without rows or columns, the LP
// road (lp_road.cpp), the quadratic and nonlinear path, or the interior-point bridge
// for conic models.  Every road ends in one place that settles the cut pool, the error,
// the elapsed time and the status, makes the last progress call and writes the
// solution statistics.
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

int lp_print_level(KXmodel m) { return m->pLpOptions ? m->pLpOptions->nPrintLevel : 0; }

}  // namespace

bool opt_has_nonlinear(KXmodel m) { return m->nNLPnnz + m->nNLPobj > 0; }

int opt_solve_as_lp(KXmodel m) { return m->pNlpOptions ? m->pNlpOptions->nSolveAsLp : 0; }

void opt_log_text(KXmodel m, const char *fmt, ...) {
  if (!m->pfLogRelay || lp_print_level(m) <= 0) return;
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

namespace {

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

  const bool quad = m->nQCnnz > 0, cones = m->nConennz > 0, nonlin = opt_has_nonlinear(m);
  const int asLp = opt_solve_as_lp(m);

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
