// The local searches of the multistart search and the pool of distinct local
// solutions they find.  A local search is one nested KXoptimize with the local solver,
// bounded by what is left of the run's iteration and time budgets; every solver
// parameter it switches is put back.  For each pool entry the pool counts the searches
// that ended there (hits) and how far a converging start point lay (radius); it also
// keeps, per row, the largest dual seen, which the merit function uses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/multistart/msw.h"
#include "nlp/local/param_scope.h"
#include "nlp/nlp_eval.h"
#include "runtime/callback.h"

namespace {

// Runs one bounded local search and files what it finds. msw_local_search leaves its result in the
// model's solution record, msw_classify_local turns the return code, last error and model status
// into counters or a filing, and msw_pool_add_local merges the solution with a close entry or
// appends it. msw_pool_add_trial appends feasible sampled points without a search. Both filings
// share new_slot, note_best and publish_count, and they raise the pool's count only after the
// entry is filled. Classification has to follow its search directly, because the next solve
// changes the record it reads.
double norm(const double *x, int n) {
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += x[j] * x[j];
  return std::sqrt(s);
}

// Any nonzero answer, whatever its sign, becomes the interrupt code here; without a progress
// callback there is no poll.
int poll(MswContext *ctx) {
  KXmodel m = ctx->model;
  if (!m->pfCallback) return 0;
  return env_callback_dispatch(m, ctx->start, -1.0, KX_LOC_MULTISTART, 1) != 0
             ? KXERR_USER_INTERRUPT
             : 0;
}

// A new slot at the end of the pool (growing by 10 entries).
MswPoolEntry &new_slot(MswSolutionPool *pool) {
  // Growing the vector invalidates references to existing entries, so take none across this call.
  // The count is left alone: until the caller raises it, the slot is not part of the pool and
  // would be handed out again.
  if (pool->count >= static_cast<int>(pool->entries.size())) pool->entries.resize(pool->entries.size() + 10);
  return pool->entries[pool->count];
}

// The comparison is strict, so equal values are not better. For a maximisation, 5 against 3 gives
// -5 < -3, which is true.
bool better(const MswContext *ctx, double a, double b) { return ctx->sense * a < ctx->sense * b; }

// On a tie the earlier entry stays the best. The index k may equal the current count, since
// callers note a new entry before they count it.
void note_best(MswContext *ctx, double f, int k) {
  MswSolutionPool *pool = ctx->pool;
  if (ctx->sense * f <= ctx->sense * ctx->bestObjective) ctx->bestObjective = f;
  if (pool->best < 0 || better(ctx, f, pool->entries[pool->best].obj)) pool->best = k;
}

// The entry's record from the model's solution record s at the point x.
void fill_entry(MswPoolEntry &e, const LpNlpSolution *s, const double *x, int n, int nc) {
  e.obj = s->dPobj;
  e.pinfeas = s->dPinfeas;
  e.dinfeas = s->dDinfeas;
  e.dobj = s->dDobj;
  e.modelStatus = s->nModelStatus;
  e.basisStatus = s->nBasisStatus;
  e.primalStatus = s->nPrimalStatus;
  e.dualStatus = s->nDualStatus;
  // A local optimum recorded in nNlpStatus is kept; otherwise the primal status stands in. end_run
  // later writes this value back as nNlpStatus.
  e.keptStatus = s->nNlpStatus == KX_STATUS_LOCAL_OPTIMAL ? s->nNlpStatus : s->nPrimalStatus;
  e.barIter = s->dBarIter;
  e.simIter = s->dSimIter;
  e.nlpIter = s->dNlpIter;
  // The vectors are copied because the next local search overwrites the model's record. Hits and
  // radius are left to the caller, which lets a re-hit refresh an entry without losing them.
  e.x.assign(x, x + n);
  e.dj.assign(s->padDj, s->padDj + n);
  e.y.assign(s->padY, s->padY + nc);
  e.s.assign(s->padS, s->padS + nc);
  e.trial = false;
}

// Mirrors the pool's state into the solution record while the run goes on; callers update the
// count and the best objective first.
void publish_count(MswContext *ctx) {
  if (ctx->model->pSolution) {
    ctx->model->pSolution->nMswNsol = ctx->pool->count;
    ctx->model->pSolution->dMswPobj = ctx->bestObjective;
  }
}

}  // namespace

MswSolutionPool *msw_create_pool(int m, int *err) {
  *err = 0;
  try {
    MswSolutionPool *p = new MswSolutionPool;
    // The extra element keeps the vector non-empty for a model without rows.
    p->multipliers.assign(static_cast<size_t>(std::max(m, 0)) + 1, 0.0);
    return p;
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
}

void msw_free_pool(MswSolutionPool **pool) {
  delete *pool;
  *pool = nullptr;
}

int msw_local_search(MswContext *ctx) {
  KXmodel m = ctx->model;
  // The scopes are opened before the budget tests, so the early returns below put the parameters
  // back as well.
  const IntParamScope pre(m, KX_IPARAM_NLP_PRELEVEL), solver(m, KX_IPARAM_NLP_SOLVER);
  const DouParamScope itlim(m, KX_DPARAM_NLP_ITRLMT), timlim(m, KX_DPARAM_SOLVER_TIMLMT);
  // Each search gets only what earlier ones left: a budget of 1000 with 300 iterations spent
  // allows 700. When nothing is left, no search is started and a limit code ends the run.
  if (ctx->iterBudget >= 0.0) {
    if (ctx->iterBudget <= ctx->nlpIterTotal) return KXERR_ITERATION_LIMIT_REACHED;
    (void)KXsetModelDouParameter(m, KX_DPARAM_NLP_ITRLMT, ctx->iterBudget - ctx->nlpIterTotal);
  }
  if (ctx->timeBudget >= 0.0) {
    const double elapsed = tim_seconds(tim_diff(tim_now(), ctx->start));
    if (ctx->timeBudget <= elapsed) return KXERR_ITERATION_LIMIT_REACHED;
    (void)KXsetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, ctx->timeBudget - elapsed);
  }
  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_PRELEVEL, 0);
  (void)KXsetModelIntParameter(m, KX_IPARAM_NLP_SOLVER, 7);
  msw_log(m, 0, "\n\nStarting local search %d", ctx->passCount + 1);
  if (const double *x0 = m->padVarStartPoint) {
    if (m->pfLogRelay && m->pNlpOptions->nPrintLevel > 5) {
      msw_log(m, 5, "%s", "\nInitial point:");
      for (int j = 0; j < m->nVars; ++j) msw_log(m, 5, "\t x[%07d] := %16.9e\n", j, x0[j]);
    }
    msw_log(m, 1, "\nNorm of initial solution: %10e", norm(x0, m->nVars));
  }
  // The solver parameter now names the local solver instead of 9, the value that selects this
  // multistart search, so the nested solve does not ask for another one.
  const int r = KXoptimize(m, KX_METHOD_AUTO, nullptr);
  msw_log(m, 0, "\nCompleted local search %d", ctx->passCount + 1);
  // The record is read after the solve and may be absent. Its counts are those of this one search
  // and are added to the run's totals, against which the next call measures the iteration budget.
  if (LpNlpSolution *s = m->pSolution) {
    ctx->barIterTotal += s->dBarIter;
    ctx->simIterTotal += s->dSimIter;
    ctx->nlpIterTotal += s->dNlpIter;
    // The run's totals, as the progress callback reads them during the run.
    s->dMswBarIter = ctx->barIterTotal;
    s->dMswSimIter = ctx->simIterTotal;
    s->dMswNlpIter = ctx->nlpIterTotal;
  }
  return r;
}

// The tests run from the return code through the last error to the model status, so a status is
// filed or counted only when no error came first. A nonzero result makes the driver stop.
int msw_classify_local(MswContext *ctx, int rc, MswCounters *cnt) {
  KXmodel m = ctx->model;
  const int e = m->nLastError;
  const int st = m->pSolution ? m->pSolution->nModelStatus : KX_STATUS_UNKNOWN;
  int result = 0;
  if (rc == KXERR_NUMERICAL_INSTABILITY) {
    msw_log(m, 0, "\nWarning: Numeric error, model status = %d", st);
    // The result stays 0, so one numerically failed search does not end the run; the counter
    // matters only if the pool is still empty at the end.
    ++cnt->failed2019;
  } else if (rc != 0) {
    msw_log(m, 0, "\nError: Solver failed, terminating with error code %d... model status = %d", rc, st);
    result = rc;
  } else if (e == KXERR_NOT_ENOUGH_MEMORY) {
    msw_log(m, 0, "\nError: Out of nemory, model status = %d\n", st);
    result = e;
  } else if (st == KX_STATUS_CUTOFF) {
    msw_log(m, 0, "\nError: Objective was cuttoff, model status = %d", st);
  } else if (e == KXERR_TIME_LIMIT_REACHED) {
    msw_log(m, 0, "\nError: Iteration limit was reached, model status = %d", st);
    result = e;
  } else if (e == KXERR_ITERATION_LIMIT_REACHED) {
    msw_log(m, 0, "\nWarning: Iteration limit was reached, model status = %d", st);
    result = e;
  } else if (e == KXERR_USER_INTERRUPT) {
    msw_log(m, 0, "\nWarning: Solver interrupt, model status = %d", st);
    result = e;
  } else if (st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL || st == KX_STATUS_LOCAL_OPTIMAL) {
    msw_log(m, 0, "\nLocal optimum found, model status = %d", st);
    result = msw_pool_add_local(ctx);
  } else if (st == KX_STATUS_INFEASIBLE || st == KX_STATUS_LOCAL_INFEASIBLE) {
    msw_log(m, 0, "\nWarning: Model is infeasible, model status = %d", st);
    // Infeasible and unbounded outcomes are counted, not returned as errors. The driver itself
    // tests the unbounded counter and stops on it.
    ++cnt->infeasible;
    if (st == KX_STATUS_LOCAL_INFEASIBLE) ++cnt->localInfeasible;
  } else if (st == KX_STATUS_UNBOUNDED) {
    msw_log(m, 0, "\nWarning: Model is unbounded, model status = %d", st);
    ++cnt->unbounded;
  } else if (st == KX_STATUS_FEASIBLE) {
    msw_log(m, 0, "\nFeasible solution found, model status = %d", st);
    result = msw_pool_add_local(ctx);
  } else if (st == KX_STATUS_NUMERICAL_ERROR) {
    msw_log(m, 0, "\nWarning: Numeric error, model status = %d", st);
    ++cnt->numerical;
  } else {
    // An unexpected status is only logged, and the run continues.
    msw_log(m, 0, "\nError: Unexpected error, model status = %d", st);
  }
  msw_log(m, 0, "%s", "\n");
  return result;
}

int msw_pool_add_local(MswContext *ctx) {
  KXmodel m = ctx->model;
  const LpNlpSolution *s = m->pSolution;
  MswSolutionPool *pool = ctx->pool;
  if (!s) return 0;
  const int n = ctx->n, nc = ctx->m;
  const double *x = s->padX, *x0 = m->padVarStartPoint;
  const double f = s->dPobj, p = s->dPinfeas, sg = ctx->sense;
  // Trace for f = 1234 and p = 0.02: a = 3, e1 = 4, and h = 2 is lowered to -2 + 1 = -1. Then k =
  // trunc(2.5) - 1 = 1 and w = 10, so a minimisation drops the point if 1234.2 exceeds the best
  // objective. k is at least 0, so the weight is never below 1, and f = 0 is handled apart because
  // it has no logarithm.
  if (p > 0.001) {
    // The infeasible filter: a penalty of the violation scaled to the objective's size.
    const double a = f == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(f)));
    const double e1 = a >= 5.0 ? 6.0 : a + 1.0;
    double h = std::trunc(e1 / 2.0);
    h = std::min(h, std::floor(std::log10(p)) + 1.0);
    double k = std::trunc((std::fabs(e1) + std::fabs(h)) * 0.5) + h;
    if (k < 0.0) k = 0.0;
    const double w = std::pow(10.0, k);
    // The point is dropped without an error, so the run goes on.
    if (sg * f + p * w > sg * ctx->bestObjective) return 0;
  }
  for (int j = 0; j < pool->count; ++j) {
    MswPoolEntry &e = pool->entries[j];
    // Two points within 1e-5 in Euclidean distance over all columns count as one solution. The
    // first match ends the loop, so at most one entry is updated.
    if (msw_distance(x, e.x.data(), n) <= 1e-5) {
      ++e.hits;
      const double old = e.radius;
      // The radius only grows; without a start point the origin stands in for it. msw_candidate
      // refuses points within radiusFactor times this value: a radius of 2 at factor 0.85 shuts
      // out a distance of up to 1.7.
      e.radius = std::max(e.radius, x0 ? msw_distance(x, x0, n) : norm(x, n));
      msw_log(m, 0, "\nRe-hit solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", j, e.hits,
              e.radius, e.radius - old, f);
      // The entry may be a trial point filed near this local solution, or the same
      // solution less well converged: the better point takes the entry's record (its
      // hits and radius stay), so the pool's best is never worse than a local
      // solution it has seen.
      const bool improves = better(ctx, f, e.obj) || (e.trial && sg * f <= sg * e.obj);
      // A better objective must not be bought with infeasibility: the violation may not exceed the
      // larger of the entry's own and the feasibility tolerance.
      if (improves && p <= std::max(e.pinfeas, m->pNlpOptions->dFeasTol)) {
        try {
          fill_entry(e, s, x, n, nc);
        } catch (const std::bad_alloc &) {
          return KXERR_NOT_ENOUGH_MEMORY;
        }
        note_best(ctx, f, j);
        // Multipliers are only raised, so the duals of a replaced record keep their effect.
        for (int i = 0; i < nc; ++i)
          pool->multipliers[i] = std::max(pool->multipliers[i], std::fabs(e.y[i]));
        publish_count(ctx);
      }
      return 0;
    }
  }
  int result = 0;
  try {
    const int k = pool->count;
    MswPoolEntry &e = new_slot(pool);
    fill_entry(e, s, x, n, nc);
    note_best(ctx, f, k);
    // An interrupt is remembered, not returned at once, so the solution found is still completed
    // and counted.
    if (poll(ctx)) result = KXERR_USER_INTERRUPT;
    e.hits = 1;
    e.radius = x0 ? msw_distance(x, x0, n) : norm(x, n);
    for (int i = 0; i < nc; ++i) pool->multipliers[i] = std::max(pool->multipliers[i], std::fabs(e.y[i]));
    // This distance to the previously filed entry serves only the log line.
    const double dLast = k > 0 ? msw_distance(x, pool->entries[k - 1].x.data(), n) : 0.0;
    msw_log(m, 0, "\nNew solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", k, 1, e.radius,
            e.radius - dLast, f);
    // Counting comes last: if a copy above throws, the half-filled slot stays outside the pool.
    ++pool->count;
    publish_count(ctx);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return result;
}

int msw_pool_add_trial(MswContext *ctx, const double *x, double v) {
  KXmodel m = ctx->model;
  MswSolutionPool *pool = ctx->pool;
  const int n = ctx->n, nc = ctx->m;
  int result = 0;
  try {
    std::vector<double> r(static_cast<size_t>(nc) + 1, 0.0);
    int errors = 0;
    // The rows are evaluated afresh instead of relying on the recorded violation, since
    // msw_evaluate_point sets a repaired row's residual to zero without evaluating it again.
    if (nc > 0) (void)nlp_constraint_values(m, x, r.data(), &errors, 0, 0);
    if (errors) return 0;
    const double tol = m->pNlpOptions->dFeasTol;
    for (int i = 0; i < nc; ++i) {
      const char t = m->pachConTypes[i];
      // The residual is the right-hand side minus the row's value, so a 'G' row with right side 4
      // and value 3 has r = 1 and is violated, while an 'L' row is violated by a negative r.
      if ((t == 'E' && std::fabs(r[i]) > tol) || (t == 'L' && r[i] < -tol) || (t == 'G' && r[i] > tol))
        return 0;
    }
    // The driver offers its best trial point again in later cycles, and this test keeps an
    // unchanged point from being filed twice. Unlike a local re-hit, it does not raise the hits.
    for (int j = 0; j < pool->count; ++j)
      if (msw_distance(x, pool->entries[j].x.data(), n) <= 1e-5) {
        msw_log(m, 1, "%s", "\nBest trial solution is too close to a local solution. Skipping.");
        return 0;
      }
    const int k = pool->count;
    MswPoolEntry &e = new_slot(pool);
    // The slot may hold remains of a filing that failed, so it is reset before being filled.
    e = MswPoolEntry();
    e.x.assign(x, x + n);
    e.s.assign(r.begin(), r.begin() + nc);
    // A trial point has no duals; zeros leave the pool's multipliers as they are.
    e.y.assign(static_cast<size_t>(nc), 0.0);
    e.dj.assign(static_cast<size_t>(n), 0.0);
    e.obj = v;
    e.trial = true;
    e.basisStatus = e.primalStatus = e.modelStatus = e.keptStatus = KX_STATUS_FEASIBLE;
    e.dualStatus = KX_STATUS_UNKNOWN;
    // No search belongs to this entry, so its iteration counts come from the entry before it or,
    // in an empty pool, from the solution record.
    if (k == 0) {
      if (const LpNlpSolution *s = m->pSolution) {
        e.barIter = s->dBarIter;
        e.simIter = s->dSimIter;
        e.nlpIter = s->dNlpIter;
      }
    } else {
      e.barIter = pool->entries[k - 1].barIter;
      e.simIter = pool->entries[k - 1].simIter;
      e.nlpIter = pool->entries[k - 1].nlpIter;
    }
    note_best(ctx, v, k);
    e.hits = 1;
    // With radius 0 the entry shuts out only its own point in msw_candidate. A local search that
    // ends here later raises the radius through the re-hit branch.
    e.radius = 0.0;
    if (poll(ctx)) result = KXERR_USER_INTERRUPT;
    msw_log(m, 0, "\nNew feasible trial solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", k, 1,
            0.0, 0.0, v);
    ++pool->count;
    publish_count(ctx);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return result;
}
