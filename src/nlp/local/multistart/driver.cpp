// The multistart search: one local search from the model's start point, a second from
// the best trial point of a sampled population, and then sampling cycles in which the
// trial points that beat a falling merit threshold, away from the solutions found so
// far, start further local searches.  The best distinct local solution ends in the
// model's solution record and becomes the model's start point.  Each local search is a
// nested KXoptimize on the same model with the local solver; the model's multistart
// flag is set for the run.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/multistart/msw.h"
#include "nlp/nlp_eval.h"
#include "runtime/callback.h"

namespace {

// Works inside one call: nlp_multistart checks the model, creates the pool and the context, and
// hands them to full_run, whose code and counters end_run turns into the solution record. full_run
// pairs msw_local_search with msw_classify_local, which files solutions in the pool, and the
// pool's multipliers and radii then steer which sampled points are searched next. The steps share
// one MswContext. end_run has to follow full_run even after an error, because it clears the
// multistart flag and publishes the best entry. Once a model carries the nMswGlobalEst mark, a
// later call runs a single local search unless nBnbMode is set.
struct Sizing {
  int R, evalLimit, sampleLimit;
};

// Larger models get smaller reference sets and lower limits. The comparisons are strict, so n =
// 500 still takes the row {15, 6000, 60}. R also fixes the store's size: R = 10 gives 2 * 10 * 9 =
// 180 slots and R = 25 gives 1200.
Sizing sizing(int n) {
  if (n > 500) return {10, 2000, 20};
  if (n > 250) return {15, 6000, 60};
  if (n > 125) return {20, 10000, 600};
  return {25, 100000, 6000};
}

// The vectors are sized once here for the whole run, and the function may throw std::bad_alloc,
// which nlp_multistart catches to free the pool.
void create_context(MswContext *ctx, KXmodel m, int n, int nc, int R, MswSolutionPool *pool) {
  ctx->model = m;
  ctx->n = n;
  ctx->m = nc;
  ctx->pool = pool;
  // Multiplying an objective by sense turns it into minimisation terms, so one comparison serves
  // both directions.
  ctx->sense = m->nObjSense == KX_MAX ? -1 : 1;
  const int cap = 2 * R * (R - 1);
  MswSampleStore &st = ctx->store;
  st.capacity = cap;
  st.points.assign(static_cast<size_t>(cap), std::vector<double>(n, 0.0));
  st.objective.assign(static_cast<size_t>(cap), 1e30);
  st.records.assign(static_cast<size_t>(cap), MswSampleRecord{-1, 1e30, 1e30});
  st.maxViolation.assign(static_cast<size_t>(cap), 0.0);
  // Row residuals start at offset 5n, where msw_evaluate_point writes them, so the two places must
  // change together.
  st.scratch.assign(5 * static_cast<size_t>(n) + nc + 1, 0.0);
  ctx->ref.size = R;
  ctx->ref.points.assign(static_cast<size_t>(R), std::vector<double>(n, 0.0));
  ctx->ref.population =
      std::max(25 * R, static_cast<int>(3.0 * R * R * std::log(static_cast<double>(n) + 2.0)));
  ctx->best.point.assign(static_cast<size_t>(n), 0.0);
  // A rowOrder of -1 marks an unused position, which msw_evaluate_point skips; a determined of -1
  // means the row has no column to repair it with.
  ctx->rowOrder.assign(static_cast<size_t>(nc) + 1, -1);
  ctx->determined.assign(static_cast<size_t>(nc) + 1, -1);
  ctx->colMark.assign(static_cast<size_t>(n) + 1, -1);
  const LpNlpSolution *s = m->pSolution;
  ctx->W = std::max(10.0 * std::fabs(s ? s->dPobj : 0.0), 10.0 * m->pNlpOptions->elastic_penalty);
  double v = -1.0;
  // A budget of -1 means none: it results when the parameter cannot be read, and msw_local_search
  // applies a budget only when it is at least 0.
  ctx->iterBudget = KXgetModelDouParameter(m, KX_DPARAM_NLP_ITRLMT, &v) == 0 ? v : -1.0;
  v = -1.0;
  ctx->timeBudget = KXgetModelDouParameter(m, KX_DPARAM_SOLVER_TIMLMT, &v) == 0 ? v : -1.0;
  ctx->start = tim_now();
}

// Poll with force: only with a progress callback unless always is set.  Nonzero stops.
int poll_forced(MswContext *ctx, bool always = false) {
  // Callers take any nonzero answer as a user interrupt, without looking at its sign.
  KXmodel m = ctx->model;
  if (!always && !m->pfCallback) return 0;
  return env_callback_dispatch(m, ctx->start, -1.0, KX_LOC_NLP_DRIVER, 1);
}

// The end of a full run: messages, summary, best solution, statuses, counts.
int end_run(MswContext *ctx, int code, const MswCounters &cnt) {
  KXmodel m = ctx->model;
  MswSolutionPool *pool = ctx->pool;
  if (code == 0) msw_log(m, 0, "%s", "\n\nMultistart terminated sucessfully.");
  else msw_log(m, 0, "\n\nMultistart terminated with error code %d.", code);
  msw_log(m, 0, "\n\nSummary for %d multistarts:\n", ctx->passCount);
  // The trial values count only once msw_report_best has set the reported flag; a run that ends in
  // phase 1 prints 1e30 for both.
  msw_log(m, 0, "\nBest trial solution: %15g (pinfeas=%e)", ctx->best.reported ? ctx->best.value : 1e30,
          ctx->best.reported ? ctx->best.maxViolation : 1e30);
  if (pool->best >= 0)
    msw_log(m, 0, "\nBest local optimum : %15g (pinfeas=%e)", pool->entries[pool->best].obj,
            pool->entries[pool->best].pinfeas);
  else
    msw_log(m, 0, "\nBest local optimum : %15s, (pinfeas=%s)", "N/A", "N/A");
  msw_log(m, 0, "%s", "\n");
  for (int k = 0; k < pool->count; ++k)
    msw_log(m, 0, k == pool->best ? "\nLocal optimum #%d, hits=%d, objval=%g (*)"
                                  : "\nLocal optimum #%d, hits=%d, objval=%g ",
            k, pool->entries[k].hits, pool->entries[k].obj);
  if (pool->count > 0) msw_log(m, 0, "%s", "\n(*) Estimated Global Optimal\n");

  LpNlpSolution *s = m->pSolution;
  // This mark makes the next nlp_multistart call on the model take the single-search branch, and
  // it is set whatever the run's code is.
  s->nMswGlobalEst = 1;
  if (pool->best >= 0) {
    const MswPoolEntry &e = pool->entries[pool->best];
    // The entry's vectors have the context's lengths, while the loops write to the model's arrays,
    // so the smaller of the two bounds the copy.
    const int n = std::min(ctx->n, m->nVars), nc = std::min(ctx->m, m->nCons);
    s->dPobj = e.obj;
    s->dPinfeas = e.pinfeas;
    s->dDinfeas = e.dinfeas;
    s->dDobj = e.dobj;
    s->nModelStatus = e.modelStatus;
    s->nBasisStatus = e.basisStatus;
    s->nPrimalStatus = e.primalStatus;
    s->nDualStatus = e.dualStatus;
    s->nNlpStatus = e.keptStatus;
    for (int j = 0; j < n; ++j) {
      s->padX[j] = e.x[j];
      s->padDj[j] = e.dj[j];
    }
    for (int i = 0; i < nc; ++i) {
      s->padY[i] = e.y[i];
      s->padS[i] = e.s[i];
    }
    ctx->bestObjective = e.obj;
    // The solution record is fetched again after this call, and a failure to load the point
    // becomes the run's code only if no earlier error is held.
    const int rc = KXloadVarStartPoint(m, e.x.data());
    s = m->pSolution;
    if (rc && code == 0) code = rc;
    // The row values are computed anew at the copied padX and replace those taken from the entry.
    if (nc > 0) (void)nlp_constraint_values(m, s->padX, s->padS, nullptr, 0, 0);
  } else if (cnt.infeasible > 0) {
    // With an empty pool the counters decide, in a fixed order: infeasible, unbounded, failed
    // searches, numerical status. One infeasible search therefore outweighs several unbounded
    // ones. localInfeasible is raised only together with infeasible, so it merely refines the
    // status.
    s->nModelStatus = cnt.localInfeasible > 0 ? KX_STATUS_LOCAL_INFEASIBLE : KX_STATUS_INFEASIBLE;
    s->nNlpStatus = s->nPrimalStatus;
  } else if (cnt.unbounded > 0) {
    s->nModelStatus = KX_STATUS_UNBOUNDED;
    s->nNlpStatus = s->nPrimalStatus;
  } else if (cnt.failed2019 > 0) {
    code = KXERR_NUMERICAL_INSTABILITY;
    m->nLastError = code;
    s->nModelStatus = KX_STATUS_LOADED;
    s->nNlpStatus = s->nPrimalStatus;
  } else if (cnt.numerical > 0) {
    // A numerical status reported by the searches is given as a model status with code 0, unlike
    // the case above, where the solve itself returned an error.
    s->nModelStatus = s->nNlpStatus = KX_STATUS_NUMERICAL_ERROR;
    m->nLastError = 0;
    code = 0;
  } else {
    s->nModelStatus = s->nPrimalStatus;
    s->nNlpStatus = s->nPrimalStatus;
  }
  s->dMswPobj = ctx->bestObjective;
  s->nMswPass = ctx->passCount;
  s->nMswNsol = pool->count;
  // The last poll comes before the flag is cleared and the counters are moved, so the callback
  // still sees the state of a running multistart.
  if (poll_forced(ctx)) code = KXERR_USER_INTERRUPT;
  m->nInMultistart = 0;
  // During the run the dMsw counters carry the totals, and the plain ones carry the latest search.
  // Here the totals move to the plain counters and the others return to zero.
  s->dBarIter = ctx->barIterTotal;
  s->dSimIter = ctx->simIterTotal;
  s->dNlpIter = ctx->nlpIterTotal;
  s->dMswBarIter = s->dMswSimIter = s->dMswNlpIter = 0.0;
  return code;
}

// Steps of a full run after its set-up; returns the run's code before the end steps.
int full_run(MswContext *ctx, MswCounters &cnt, int L, const Sizing &sz) {
  KXmodel m = ctx->model;
  const int n = ctx->n, nc = ctx->m;
  LpNlpSolution *s = m->pSolution;
  // The record pointer is read from the model at each use, since a local search lies between the
  // calls.
  auto record_pass = [&]() {
    if (m->pSolution) m->pSolution->nMswPass = ctx->passCount;
  };
  // Phase 1.
  if (poll_forced(ctx)) return KXERR_USER_INTERRUPT;
  // passCount is raised after the search, because msw_local_search logs passCount + 1 as its own
  // number.
  int rc = msw_local_search(ctx);
  ctx->passCount = 1;
  record_pass();
  // A nonzero class ends the run. A numerical failure of one search is only counted and gives 0,
  // so sampling can still go on from it.
  if (const int e = msw_classify_local(ctx, rc, &cnt)) return e;
  if (poll_forced(ctx)) return KXERR_USER_INTERRUPT;
  if (L <= 1 || cnt.unbounded > 0) return 0;

  // The working box.
  std::vector<double> ownL(n), ownU(n), lo(n), up(n), mid(n);
  // The model's own bounds are fetched as well as the working ones, because the test for a free
  // column below must not depend on bounds derived from the rows.
  if ((rc = KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, ownL.data(), ownU.data())))
    return rc;
  if (nc > 0) rc = KXgetBestBounds(m, lo.data(), up.data());
  else rc = KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, lo.data(), up.data());
  if (rc) return rc;
  double B = 1e10;
  (void)KXgetModelDouParameter(m, KX_DPARAM_GOP_BNDLIM, &B);
  for (int j = 0; j < n; ++j) {
    // A column that is free in the model keeps its infinite box with centre 0. Any other column is
    // cut to [-B, B] so that its midpoint is usable: with B = 1e10, a column in [0, 1e30] becomes
    // [0, 1e10] with centre 5e9.
    if (ownL[j] <= -1e30 && ownU[j] >= 1e30) {
      lo[j] = -1e30;
      up[j] = 1e30;
      mid[j] = 0.0;
    } else {
      up[j] = std::min(up[j], B);
      lo[j] = std::max(lo[j], -B);
      mid[j] = (lo[j] + up[j]) * 0.5;
    }
  }

  // Phase 2.
  if ((rc = KXloadVarStartPoint(m, mid.data()))) return rc;
  if ((rc = msw_free_column_order(ctx, lo.data(), up.data()))) return rc;
  std::vector<double> seeds[3];
  int seedCount = 0;
  (void)msw_make_seeds(seeds, &seedCount, lo.data(), up.data(), mid.data(), n);
  rc = msw_build_refset(ctx, seeds, seedCount, lo.data(), up.data());
  // A negative code means that sampling cannot go on and ends the run normally with what the pool
  // holds; a positive one is an error.
  if (rc) return rc < 0 ? 0 : rc;
  int S = 0;
  rc = msw_sample(ctx, lo.data(), up.data(), &S);
  // The interrupt code has two meanings here. Without sampleStopped it says that too few points
  // were added, which is a normal end; with it, the dispatcher stopped the cycle and the code is
  // passed on.
  if (rc) return rc == KXERR_USER_INTERRUPT && !ctx->sampleStopped ? 0 : rc;
  msw_log(m, 0, "\nEvaluating penalty function (pop=%d, sample size=%d).", ctx->populationCounter - 1, S);
  int visited = 0;
  rc = 0;
  for (int i = 0; i < S; ++i) {
    rc = msw_evaluate_point(ctx, i, ctx->pool->multipliers.data());
    ++visited;
    // A point that fails numerically does not end the loop: its penalty contains 1e30, and the
    // remaining points are still rated.
    if (rc != 0 && rc != KXERR_NUMERICAL_INSTABILITY) break;
    const int p = env_callback_dispatch(m, ctx->start, -1.0, KX_LOC_NLP_DRIVER, 0);
    if (p != 0) {
      // The sign of the dispatcher's answer tells a user stop (negative) from a time limit
      // (positive).
      rc = p < 0 ? KXERR_USER_INTERRUPT : KXERR_TIME_LIMIT_REACHED;
      m->nLastError = rc;
      break;
    }
    if (rc == KXERR_NUMERICAL_INSTABILITY) msw_log(m, 0, "\nErrors during evaluation of point %d ", i);
  }
  msw_log(m, 0, "\nCompleted evaluating penalty function (nevals=%d)", visited);
  if (rc != 0 && rc != KXERR_NUMERICAL_INSTABILITY) return rc;
  double mean = 0.0;
  // The selection has to come before the report, which prints the trial point that the selection
  // keeps.
  if ((rc = msw_select_best_trial(ctx)) || (rc = msw_update_refset(ctx, &mean)) ||
      (rc = msw_report_best(ctx)))
    return rc;
  // No trial point could be rated, so there is nothing to start a second search from, and the run
  // ends with the result of phase 1.
  if (ctx->best.value >= 1e30) return 0;
  if ((rc = KXloadVarStartPoint(m, ctx->best.point.data()))) return rc;
  const double tol = m->pNlpOptions->dFeasTol;
  // A feasible trial point is filed before the search that starts from it, so the run keeps it
  // even if that search fails or ends elsewhere.
  if (ctx->best.maxViolation < tol)
    if ((rc = msw_pool_add_trial(ctx, ctx->best.point.data(), ctx->best.value))) return rc;
  rc = msw_local_search(ctx);
  ctx->passCount = 2;
  record_pass();
  if (const int e = msw_classify_local(ctx, rc, &cnt)) return e;
  if (poll_forced(ctx)) return KXERR_USER_INTERRUPT;
  if (L <= 2 || cnt.unbounded > 0) return 0;
  (void)msw_make_seeds(seeds, &seedCount, lo.data(), up.data(), mid.data(), n);
  rc = msw_build_refset(ctx, seeds, seedCount, lo.data(), up.data());
  if (rc) return rc < 0 ? 0 : rc;

  // Phase 3: merit cycles.
  s = m->pSolution;
  double T = s->dPobj, prevMean = 1e30;
  // E counts rated points over all cycles, both rejected and searched, but not the skipped ones. p
  // continues from the two searches already made, so L = 5 leaves three for this phase.
  int rejections = 0, E = 0, noImprove = 0, prevCount = ctx->pool->count, p = 2;
  for (;;) {
    if (ctx->populationCounter >= sz.sampleLimit) {
      msw_log(m, 0, "%s", "\nSampling limit has been reached.");
      return 0;
    }
    // The limit is tested only between cycles, so E may pass it by up to one sample.
    if (E >= sz.evalLimit) {
      msw_log(m, 0, "%s", "\nSample evaluation limit has been reached.");
      return 0;
    }
    // The run ends after eleven cycles in a row without a new pool entry. Re-hits do not count as
    // progress, even when they improve an entry.
    if (noImprove > 10) {
      msw_log(m, 0, "%s", "\nNo-improvement limit has been reached.");
      return 0;
    }
    rc = msw_sample(ctx, lo.data(), up.data(), &S);
    if (rc) return rc == KXERR_USER_INTERRUPT && !ctx->sampleStopped ? 0 : rc;
    msw_log(m, 0, "\nEvaluating merit function (pop=%d, sample size=%d).", ctx->populationCounter - 1, S);
    int skippedTotal = 0, skippedQualified = 0;
    for (int i = 0; i < S; ++i) {
      rc = msw_evaluate_point(ctx, i, ctx->pool->multipliers.data());
      const int poll = env_callback_dispatch(m, ctx->start, -1.0, KX_LOC_NLP_DRIVER, 0);
      if (poll < 0) return KXERR_USER_INTERRUPT;
      if (poll > 0) return KXERR_TIME_LIMIT_REACHED;
      // A failed point must be skipped before msw_candidate sees it: its merit may rest on an old
      // objective value or a partial row sum and could pull the threshold T down wrongly.
      if (rc == KXERR_NUMERICAL_INSTABILITY) {
        msw_log(m, 2, "\nErrors during evaluation of point %d (skipped)", i);
        ++skippedTotal;
        continue;
      }
      if (rc) return rc;
      // The call moves T even when the point is refused for lying too close to a pool solution. A
      // lower merit becomes the new T; after 25 refusals in a row T rises, for example from 10 by
      // (10 + 1) * 0.2 to 12.2.
      if (!msw_candidate(ctx, i, &T, &rejections)) {
        ++E;
        continue;
      }
      if (ctx->store.objective[i] >= 1e30) {
        msw_log(m, 2, "\nErrors during evaluation of point %d (skipped).", i);
        ++skippedQualified;
        continue;
      }
      // The stored point includes any column repairs made while it was rated, so the search starts
      // from exactly the point that earned the merit.
      if ((rc = KXloadVarStartPoint(m, ctx->store.points[i].data()))) return rc;
      rc = msw_local_search(ctx);
      ctx->passCount = ++p;
      record_pass();
      if (const int e = msw_classify_local(ctx, rc, &cnt)) return e;
      if (cnt.unbounded > 0) return 0;
      if (poll_forced(ctx)) return KXERR_USER_INTERRUPT;
      if (p >= L) {
        // Leaving in mid-cycle skips the filing at the end of the cycle, so the best trial point
        // known so far is offered to the pool here. Its result is ignored, and the run still ends
        // normally.
        if (ctx->best.maxViolation < tol) (void)msw_pool_add_trial(ctx, ctx->best.point.data(), ctx->best.value);
        return 0;
      }
      ++E;
    }
    msw_log(m, 0, "\nCompleted evaluating merit function (nevals=%d)", E);
    msw_log(m, 0, "\nSkipped total candidate points = %d", skippedTotal);
    msw_log(m, 0, "\nSkipped qualified candidate points = %d", skippedQualified);
    double ftol = 1e-6;
    if ((rc = KXgetModelDouParameter(m, KX_DPARAM_NLP_FEASTOL, &ftol))) return rc;
    // This must wait until the whole sample is rated, because it sorts the records by penalty,
    // while msw_candidate finds a record by its slot number.
    if ((rc = msw_select_best_trial(ctx))) return rc;
    if (ctx->best.maxViolation < ftol)
      if ((rc = msw_pool_add_trial(ctx, ctx->best.point.data(), ctx->best.value))) return rc;
    if ((rc = msw_update_refset(ctx, &mean))) return rc;
    if (m->pfLogRelay && m->pNlpOptions->nPrintLevel > 1) (void)msw_report_best(ctx);
    const double u = msw_uniform();
    // The reference set survives only if its mean penalty moved by more than 0.01 and u is above
    // 0.75. prevMean starts at 1e30, so the first cycle passes the first test.
    if (std::fabs(mean - prevMean) > 0.01 && u > 0.75) {
      prevMean = mean;
    } else {
      // Otherwise the set is rebuilt: without seeds for u above 0.5, with seeds around the best
      // trial point for u in (0.25, 0.5], and around the box centre below that. With u = 0.8 and
      // an unmoved mean, the rebuild uses no seeds.
      if (u > 0.5) {
        rc = msw_build_refset(ctx, nullptr, 0, lo.data(), up.data());
      } else {
        (void)msw_make_seeds(seeds, &seedCount, lo.data(), up.data(),
                             u > 0.25 ? ctx->best.point.data() : mid.data(), n);
        rc = msw_build_refset(ctx, seeds, seedCount, lo.data(), up.data());
      }
      if (rc) return rc < 0 ? 0 : rc;
    }
    // This poll passes the run's time budget to the dispatcher, where the polls inside the sample
    // loops pass -1.
    const int poll = env_callback_dispatch(m, ctx->start, ctx->timeBudget, KX_LOC_NLP_DRIVER, 0);
    if (poll < 0) return KXERR_USER_INTERRUPT;
    if (poll > 0) return KXERR_TIME_LIMIT_REACHED;
    if (ctx->pool->count > prevCount) noImprove = 0;
    else ++noImprove;
    prevCount = ctx->pool->count;
  }
}

}  // namespace

int nlp_multistart(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  // The code below reads and writes the solution record without further tests, so it must exist
  // first.
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  int n = 0, nc = 0, dummy = 0;
  // Each query runs only if the ones before it succeeded, so sum ends as the first error. The
  // results in dummy are not used; those calls only check that the model answers.
  int sum = KXgetInfo(m, KX_IINFO_NUM_VARS, &n);
  sum = sum ? sum : KXgetInfo(m, KX_IINFO_NUM_CONS, &nc);
  sum = sum ? sum : KXgetInfo(m, KX_IINFO_NUM_NONZ, &dummy);
  sum = sum ? sum : KXgetInfo(m, KX_IINFO_NUM_QC_NONZ, &dummy);
  sum = sum ? sum : KXgetInfo(m, KX_IINFO_NUM_NLPOBJ_NONZ, &dummy);
  sum = sum ? sum : KXgetInfo(m, KX_IINFO_NUM_NLP_NONZ, &dummy);
  if (sum) {
    msw_log(m, 0, "\n\nMultistart terminated with error code %d.", sum);
    return sum;
  }
  const Sizing sz = sizing(n);
  MswContext ctx;
  int err = 0;
  // This function owns the pool, and each return from here on has to free it.
  MswSolutionPool *pool = msw_create_pool(nc, &err);
  if (!pool) {
    msw_log(m, 0, "\n\nMultistart terminated with error code %d.", err);
    return err;
  }
  int code = 0;
  try {
    create_context(&ctx, m, n, nc, sz.R, pool);
  } catch (const std::bad_alloc &) {
    msw_free_pool(&pool);
    msw_log(m, 0, "\n\nMultistart terminated with error code %d.", KXERR_NOT_ENOUGH_MEMORY);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  LpNlpSolution *s = m->pSolution;
  const bool workingModel = m->pLpOptions && m->pLpOptions->nBnbMode != 0;
  if (s->nMswGlobalEst == 1 && !workingModel) {
    // Single-search mode on a model that a full run has solved.
    ctx.barIterTotal = s->dBarIter;
    // Starting from the earlier run's totals makes the new search add to them, and it also charges
    // the iterations already spent against the iteration budget.
    ctx.simIterTotal = s->dSimIter;
    ctx.nlpIterTotal = s->dNlpIter;
    m->nInMultistart = 1;
    s->nNlpStatus = s->nModelStatus;
    ctx.passCount = m->pNlpOptions->nMaxLocalSearch;
    s->nMswPass = ctx.passCount;
    code = msw_local_search(&ctx);
    s = m->pSolution;
    s->dMswPobj = s->dPobj;
    // A local optimum replaces the kept status, while a merely feasible result does so only if the
    // kept status is neither locally optimal nor feasible. The better status is thus not
    // downgraded.
    if (s->nPrimalStatus == KX_STATUS_LOCAL_OPTIMAL ||
        (s->nPrimalStatus == KX_STATUS_FEASIBLE && s->nNlpStatus != KX_STATUS_LOCAL_OPTIMAL &&
         s->nNlpStatus != KX_STATUS_FEASIBLE))
      s->nNlpStatus = s->nPrimalStatus;
    (void)poll_forced(&ctx, true);
    s->dBarIter = ctx.barIterTotal;
    s->dSimIter = ctx.simIterTotal;
    s->dNlpIter = ctx.nlpIterTotal;
    s->dMswBarIter = s->dMswSimIter = s->dMswNlpIter = 0.0;
    m->nInMultistart = 0;
    msw_free_pool(&pool);
    return code;
  }

  MswCounters cnt;
  m->nInMultistart = 1;
  // This is the worst value in the model's sense, 1e30 for a minimisation and -1e30 for a
  // maximisation, so the first solution filed replaces it.
  ctx.bestObjective = ctx.sense * 1e30;
  s->dMswPobj = ctx.bestObjective;
  s->nMswPass = 0;
  s->nMswNsol = 0;
  s->dBarIter = s->dSimIter = s->dNlpIter = 0.0;
  s->dNlpIterSum = 0.0;
  const int L = m->pNlpOptions->nMaxLocalSearch;
  // Memory failures are caught here, not further out, so that end_run still publishes what the
  // pool holds and clears the flag.
  try {
    code = full_run(&ctx, cnt, L, sz);
  } catch (const std::bad_alloc &) {
    code = KXERR_NOT_ENOUGH_MEMORY;
  }
  code = end_run(&ctx, code, cnt);
  msw_free_pool(&pool);
  return code;
}
