// The crash start's LP sub-solve: the working model solved as the LP of its stored
// matrix (the current values in the nonlinear slots, the current bounds and right-hand
// sides), optionally after the Jacobian at a point has been installed into those slots
// and cleaned.  The solver parameters the crash start needs are switched for the solve
// and every one of them is put back afterwards; the LP gets only what remains of the
// solve's time limit.  The LP's solution stays in the model's solution record.
#include <algorithm>
#include <cmath>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "nlp/local/crash/crash.h"
#include "nlp/local/param_scope.h"
#include "runtime/timestamp.h"

namespace {

constexpr double kCoefCap = 1e11;

// Cleans the nonlinear slots of the first nOwn columns; with x, a tiny value is only
// dropped when its product with the column value is tiny too.  Also caps the costs of
// the objective's nonlinear columns.  Returns whether a value changed.
bool clean_slots(KXmodel m, int nOwn, const double *x) {
  bool changed = false;
  for (int j = 0; j < nOwn; ++j) {
    const int cnt = m->panNLPcols ? m->panNLPcols[j] : 0;
    for (int t = 0; t < cnt; ++t) {
      const int pos = m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t];
      double &a = m->padAcoef[pos];
      const double v = std::fabs(a);
      if (v < 1e-10 && a != 0.0 && (!x || std::fabs(x[j] * a) < 1e-6)) {
        a = 0.0;
        changed = true;
      } else if (v > kCoefCap) {
        a = std::copysign(kCoefCap, a);
        changed = true;
      }
    }
  }
  for (int t = 0; m->paiNLPobj && t < m->nNLPobj; ++t) {
    const int j = m->paiNLPobj[t];
    if (j < nOwn && std::fabs(m->padC[j]) > kCoefCap) {
      m->padC[j] = std::copysign(kCoefCap, m->padC[j]);
      changed = true;
    }
  }
  return changed;
}

// KXoptimize under the remaining part of the time limit T (negative: none).
int timed_solve(KXmodel m, int method, double T, const DouParamScope &timeLimit) {
  LpNlpSolution *s = m->pSolution;
  const TimeStamp start = s->tsSolveStart;
  int r;
  if (T < 0.0) {
    timeLimit.set(T);
    r = KXoptimize(m, method, nullptr);
  } else {
    const double left = T - tim_to_seconds(tim_diff(tim_now(), start));
    if (left > 0.0) {
      timeLimit.set(left);
      r = KXoptimize(m, method, nullptr);
    } else {
      timeLimit.set(T);
      r = KXERR_TIME_LIMIT_REACHED;
    }
  }
  if (m->pSolution) m->pSolution->tsSolveStart = start;
  timeLimit.set(T);
  return r;
}

int read_status(KXmodel m) {
  int st = KX_STATUS_LOADED;
  if (KXgetInfo(m, KX_IINFO_MODEL_STATUS, &st) != 0) return KX_STATUS_LOADED;
  return st == 7 ? KX_STATUS_FEASIBLE : st;
}

}  // namespace

int nlp_crash_lp_solve(KXmodel m, int *lpStatus, int linearize, int k, const double *x,
                       int *iwork, double *rwork, int freeI, int freeR, int phase1) {
  int localStatus = 0;
  if (!lpStatus) lpStatus = &localStatus;
  *lpStatus = KX_STATUS_LOADED;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpNlpSolution *s = m->pSolution;
  const double barIter = s->dBarIter, simIter = s->dSimIter, nlpIter = s->dNlpIter;
  const int lastError = m->nLastError;

  // Every parameter switched below is put back when these go out of scope.
  DouParamScope timeLimit(m, KX_DPARAM_SOLVER_TIMLMT);
  const double T = timeLimit.ok ? timeLimit.kept : -1.0;
  IntParamScope lpPrint(m, KX_IPARAM_LP_PRINTLEVEL);
  DouParamScope cutoff(m, KX_DPARAM_SOLVER_CUTOFFVAL);
  IntParamScope useCutoff(m, KX_IPARAM_SOLVER_USECUTOFFVAL);
  useCutoff.set(0);
  const int n = m->nVars, nc = m->nCons;
  DouParamScope feasTol(m, KX_DPARAM_SOLVER_FEASTOL);
  feasTol.set(m->pNlpOptions->dFeasTol);
  IntParamScope asLp(m, KX_IPARAM_NLP_SOLVE_AS_LP);
  asLp.set(1);
  IntParamScope iuSol(m, KX_IPARAM_SOLVER_IUSOL);
  IntParamScope ipmSol(m, KX_IPARAM_SOLVER_IPMSOL);
  IntParamScope restart(m, KX_IPARAM_SOLVER_RESTART);

  const int nOwn = std::max(0, n - k);
  const bool adapter = m->pfFuncEval != nullptr;
  if (linearize >= 1 && x && adapter) {
    if (n + nc <= freeR && n <= freeI && rwork && iwork) {
      (void)nlp_install_jacobian(m, const_cast<double *>(x), nullptr, rwork, iwork, nullptr,
                                 nullptr);
      (void)clean_slots(m, nOwn, x);
    } else {
      for (int t = 0; m->paiNLPobj && t < m->nNLPobj; ++t) {
        const int j = m->paiNLPobj[t];
        if (std::fabs(m->padC[j]) > kCoefCap) m->padC[j] = std::copysign(kCoefCap, m->padC[j]);
      }
    }
  } else if (linearize == -1 && adapter) {
    if (clean_slots(m, nOwn, nullptr)) opt_free_solver_work(m);
  }

  // Phase one: only the elastic columns cost anything.
  const bool p1 = phase1 != 0 && rwork && freeR >= nOwn;
  if (p1) {
    for (int j = 0; j < nOwn; ++j) {
      rwork[j] = m->padC[j];
      m->padC[j] = 0.0;
    }
    opt_free_solver_work(m);
  }

  int method = m->pNlpOptions->nSubSolver;
  if (method == 0) method = KX_METHOD_BARRIER;
  if (method == KX_METHOD_BARRIER) {
    iuSol.set(0);
    ipmSol.set(1);
  } else {
    iuSol.set(1);
  }
  lpPrint.set(0);
  restart.set(1);

  int r = timed_solve(m, method, T, timeLimit);
  restart.set(0);
  ipmSol.set(0);
  *lpStatus = KX_STATUS_LOADED;
  if (p1) {
    for (int j = 0; j < nOwn; ++j) m->padC[j] = rwork[j];
    opt_free_solver_work(m);
  }
  if (r == 0 || r == KXERR_NUMERICAL_INSTABILITY || r == KXERR_NO_IMPROVEMENT_IN_STEP_SIZE) {
    *lpStatus = read_status(m);
    r = 0;
    if (method == KX_METHOD_BARRIER && m->pNlpOptions->nUseKavorCrash == 2 &&
        (*lpStatus == KX_STATUS_INFEASIBLE || *lpStatus == KX_STATUS_UNBOUNDED ||
         *lpStatus == KX_STATUS_INFORUNB)) {
      // Barrier retry with wider tolerances for a verdict of no solution.
      double ft = 0.0, ot = 0.0;
      const bool fOk = KXgetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, &ft) == 0;
      const bool oOk = KXgetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, &ot) == 0;
      lpPrint.set(0);
      if (*lpStatus != KX_STATUS_INFORUNB) {
        if (fOk) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, std::fmin(ft * 1e5, 1e-4));
        if (oOk) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, ot * 1e5);
      }
      KXfreeSolverMemory(m);
      r = timed_solve(m, KX_METHOD_BARRIER, T, timeLimit);
      if (fOk) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_FEASTOL, ft);
      if (oOk) (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_OPTTOL, ot);
      *lpStatus = read_status(m);
    }
  }

  s = m->pSolution;
  if (s) {
    s->dBarIter += barIter;
    s->dSimIter += simIter;
    s->dNlpIter = nlpIter;
  }
  opt_discard_presolved_model(m);
  m->nLastError = lastError;
  return r;
}
