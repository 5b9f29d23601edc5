// Relaxation budgets and method fallbacks of one pass of the relaxation solve.  The
// run's first relaxation is solved by the method the options choose and its duration
// and iteration counts are kept; later simplex solves get time and iteration budgets
// measured against it, and a simplex solve that runs out of such a budget is handed
// to the barrier (or to the first method with a fresh start) instead of running on.
//
// These rules read the wall clock, so two runs of one model need not take the same path.
// The reference update after a pass compares a re-solve's duration with the top solve's on
// a millisecond clock: a re-solve that takes 1 ms longer sets topSolveRows, which drops the
// doubling of the iteration limit and the scaling of the time budget for every later pass,
// and the next re-solve that needs more iterations goes to the barrier.  With changed rows
// the time budget is at most half the top solve's duration: 1 ms for a top solve of 2 ms.
#include "mip/tree/relax_budget.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "mip/bnb.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

double seconds_since(TimeStamp t) { return tim_to_seconds(tim_diff(tim_now(), t)); }

void set_iter_limit(KXmodel w, double v) { (void)KXsetModelDouParameter(w, KX_DPARAM_LP_ITRLMT, v); }

// Step 1.1: the time budget of a simplex pass after a barrier top solve.
bool time_budget(BnbContext *ctx, const RelaxBudget &b, double t, double F, double *T) {
  const double L = b.passTimeLimit;
  if (L >= 0.0 && L / 2.0 <= 4.0 * (t + 1.0) + 1.0) return false;
  double v;
  if (F < 0.0) {
    v = t > 2.0 ? 2.0 * t : 4.0 * t > 1.0 ? 4.0 * t : 1.0;
    if (b.rowsTotal > 10LL * ctx->topSolveRows) v *= 4.0;
    else if (b.rowsTotal > 2LL * ctx->topSolveRows) v *= 2.0;
  } else {
    v = t > 2.0 ? F * t : 2.0 * t * F > 1.0 ? 2.0 * t * F : 1.0;
  }
  if (ctx->rowChangeCountA != 0 || ctx->rowChangeCountB != 0) v = std::min(v, t / 2.0);
  if (L > 4.0 * v) v = std::min(v, L / 4.0);
  else if (L >= 0.0) v = L;
  *T = v;
  return true;
}

// Step 3: the simplex limit from the first relaxation; -1 when none applies.
long long simplex_limit(const BnbContext *ctx, const RelaxBudget &b) {
  const long long k = ctx->firstSimplexIters, n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const long long nnz = ctx->lpdata.nNonzeros, R = b.rowsTotal;
  if (!(k > 0 || (k == -1 && n > 3 * m && 40 * m < nnz) || 10 * n < 9 * m)) return -1;
  long long lim;
  if (k >= 0) {
    lim = std::max(k < 10000 ? 2 * k + 1000 : 3 * k / 2, std::min(R, n));
  } else {
    const long long bi = ctx->firstBarrierIters, mm = std::max(m, 1LL);
    long long a = n < 10 * m && m < 1000 && n < 5000 ? 2 * (n * bi / mm + m) : 2 * (n / mm + m);
    a = std::max(a, 1000LL);
    lim = std::min(a, m * static_cast<long long>(std::sqrt(static_cast<double>(std::max(bi, 0LL))) + 1)) + 100;
  }
  if (lim < std::max(n, R) && R > 2LL * ctx->topSolveRows) lim *= 2;
  return lim;
}

int processors() {
  const unsigned p = std::thread::hardware_concurrency();
  return p > 0 ? static_cast<int>(p) : 1;
}

}  // namespace

int bnb_relax_budget_pass(BnbContext *ctx, RelaxBudget *b) {
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const double t = tim_to_seconds(ctx->root_lp_time);
  const double F = ctx->switchfac_sim_ipm_time, G = ctx->switchfac_sim_ipm_iter;
  const int n = lp.nCols, m = lp.nRows;
  b->shortened = 0;
  b->itrKind = 0;
  b->concurrent = 0;
  bool skipLimits = false;
  // 1. Time budget, or the hand-over of a simplex pass that runs out of time.
  if (ctx->firstMethod == 3 && b->pass == 0 && b->m != 3 && !ctx->is_nonlinear && F != 0.0) {
    double T = 0.0;
    if (time_budget(ctx, *b, t, F, &T)) {
      (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, T);
      b->shortened = 1;
    }
  } else if ((ctx->firstMethod != -1 && ctx->firstMethod != 3) || (ctx->firstMethod == 3 && ctx->is_nonlinear)) {
    const double L = b->passTimeLimit;
    if (b->pass == 0 && b->barrierAllowed && F != 0.0 && !lp.nonlinearMarked &&
        !(ctx->lp_solution_valid == 0 && b->m == ctx->firstMethod) && b->m != 3 && (L < 0.0 || L / 2.0 > 10.0 * t))
      b->shortened = 2;
    skipLimits = b->m == 3;
  }
  if (!skipLimits) {
    // 2. The first relaxation's iteration limit from the switch factor.
    if (b->firstCall && b->barrierAllowed && b->m != 3 && !lp.nonlinearMarked && G != 0.0 && m != 0 &&
        b->pass == 0) {
      long long lim;
      if (G > 0.0) lim = static_cast<long long>(G * m);
      else lim = 40LL * m > lp.nNonzeros ? std::max(3LL * m, 3LL * n) : 3LL * m;
      set_iter_limit(w, static_cast<double>(lim));
      b->itrKind = 1;
    }
    // 3. Later simplex passes: a limit from the first relaxation's iterations.
    if ((b->m == 1 || b->m == 2) && G != 0.0 && b->itrKind == 0 && b->barrierAllowed) {
      const long long lim = simplex_limit(ctx, *b);
      if (lim >= 0) {
        set_iter_limit(w, static_cast<double>(lim));
        b->itrKind = 2;
      }
    }
    // 4. The run's first method.
    if (ctx->firstMethod == -1) ctx->firstMethod = b->m;
  }
  // 5. The caller's limit.
  b->attemptStart = tim_now();
  if (b->lpIterLimit >= 0 && !b->firstCall && (b->m == 1 || b->m == 2)) {
    set_iter_limit(w, b->lpIterLimit);
    b->itrKind = 3;
  }
  // 6. A barrier first solve of a tall model works on the dual.
  int orientation = 1, keptProb = 0;
  if (b->m == 3 && !lp.nonlinearMarked && b->firstCall && m > 10LL * n && n <= 1000) {
    (void)KXgetModelIntParameter(w, KX_IPARAM_PROB_TO_SOLVE, &keptProb);
    (void)KXsetModelIntParameter(w, KX_IPARAM_PROB_TO_SOLVE, 2);
    orientation = 0;
  }
  // 7. The concurrent optimiser or a plain call.
  int cm = 0;
  if (b->firstCall) {
    if (ctx->concurrent_topopt_mode > 0 && (b->mode == 2 || ctx->concurrent_reopt_mode > 0))
      cm = ctx->concurrent_topopt_mode;
  } else if (ctx->concurrent_reopt_mode > 0) {
    cm = ctx->concurrent_reopt_mode;
  } else if (b->m == 3 && b->mode == 2 && ctx->concurrent_topopt_mode > 0) {
    cm = ctx->concurrent_topopt_mode;
  }
  int ipmThreads = 0;
  (void)KXgetModelIntParameter(w, KX_IPARAM_IPM_NUM_THREADS, &ipmThreads);
  int rc;
  if (cm > 0 && !(ipmThreads >= 2 && b->useBarrier) && !lp.nonlinearMarked && b->barrierAllowed && b->pass == 0 &&
      (cm >= 2 || (cm == 1 && m > 500 && processors() > 1))) {
    b->concurrent = 1;
    (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, cm);
    (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, b->passTimeLimit);
    if (b->itrKind != 0) {
      set_iter_limit(w, b->callIterLimit);
      b->itrKind = 0;
    }
    rc = bnb_optimize(ctx, 3, b->timeLimit, 0, 1, orientation);
    (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, 0);
    int method = -1;
    if (w->pSolution && KXgetSolutionInfo(w, &method, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
        method >= 1 && method <= 3)
      b->m = method;
  } else {
    rc = bnb_optimize(ctx, b->m, b->timeLimit, 0, 1, orientation);
  }
  // 8. After the call.
  if (orientation == 0) (void)KXsetModelIntParameter(w, KX_IPARAM_PROB_TO_SOLVE, keptProb);
  if (b->firstCall && w->pSolution) {
    const LpNlpSolution *ls = w->pSolution;
    if (b->m == 3) {
      ctx->firstSimplexIters = -1;
      ctx->firstBarrierIters = static_cast<int>(ls->dBarIter);
    } else {
      ctx->firstSimplexIters = static_cast<int>(ls->dSimIter);
    }
    ctx->firstNlpIters = static_cast<int>(ls->dNlpIter);
  }
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, b->passTimeLimit);
  if (b->itrKind != 0 && rc == KXERR_ITERATION_LIMIT_REACHED && !bnb_iteration_limit_reached(ctx)) {
    set_iter_limit(w, b->callIterLimit);
    if (b->itrKind == 1 || b->itrKind == 2) {
      b->shortened = 2;
      rc = KXERR_TIME_LIMIT_REACHED;
      ctx->firstMethod = 3;
      if (ctx->heurLineActive == 0) {
        const long long k = ctx->firstSimplexIters;
        const long long v = k < 10000 && b->itrKind == 2 ? 2 * k + 500 : k + 5000;
        ctx->firstSimplexIters = static_cast<int>(std::min(v, 2147483647LL));
      }
    }
  }
  if (b->timeLimit > -1.0 && seconds_since(ctx->start_stamp) >= b->timeLimit) return rc;
  if (rc == KXERR_TIME_LIMIT_REACHED && b->shortened != 0) {
    // The fallback: the barrier, or the first method from a fresh start.
    if ((b->shortened == 2 && b->barrierAllowed) || ctx->firstMethod == 3) {
      b->m = 3;
      b->useBarrier = 1;
    } else {
      b->m = ctx->firstMethod;
      (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 1);
    }
    const TimeStamp start = tim_now();
    rc = bnb_optimize(ctx, b->m, b->timeLimit, 1, 1, 1);
    (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 0);
    ctx->root_lp_time = tim_max(tim_diff(tim_now(), start), ctx->root_lp_time);
    ctx->topSolveRows = b->rowsTotal;
    b->durationPending = false;
  } else if (ctx->topSolveRows < b->rowsTotal && b->shortened != 0 && b->pass == 0 && ctx->lp_solution_valid != 1) {
    ctx->root_lp_time = tim_max(tim_diff(tim_now(), b->attemptStart), ctx->root_lp_time);
    b->durationPending = false;
    if (tim_to_seconds(ctx->root_lp_time) > t) ctx->topSolveRows = b->rowsTotal;
  }
  return rc;
}
