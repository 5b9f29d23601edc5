// The benchmark solve (root, average or median scenario) in the work model, and the
// helpers of the wait-and-see pass around the benchmark's first-stage solution.
#include <algorithm>
#include <vector>

#include "driver/info/items.h"
#include "model/model.h"
#include "model/model_life.h"
#include "runtime/callback.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/wait_see.h"

int spc_solve_benchmark(StocData *s, int code) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (code == -5) {
    sp_log(s, 1, "\n");
    return 0;
  }
  KXmodel model = s->model;
  if (!model) return KXERR_INTERNAL_ERROR;
  int type = 0, m = 0, n = 0, nc = 0;
  int rc = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &type);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &m);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &nc);
  if (rc) return rc;
  if (code == -2) sp_log(s, 1, "\nSolving average model as benchmark model...");
  if (code == -3) sp_log(s, 1, "\nSolving median model as benchmark model...");
  if (code == -1) sp_log(s, 1, "\nSolving root scenario as benchmark model...");
  // The host's model carries the progress callback (the working core is a copy that
  // may predate it).
  if (env_callback_dispatch(model, s->results.start_stamp, -1.0, KX_LOC_SP_BENCHMARK, 1) < 0)
    return KXERR_USER_INTERRUPT;
  double prob = 1.0;
  int status = KX_STATUS_UNKNOWN, iters = 0;
  // A special scenario loads only into a new work model.  When a later solve asks for
  // another benchmark than the one whose point is kept, the work model is made anew for
  // it: the kept point belonged to the other benchmark, and its EVMU and expected
  // result were reported for the one asked for (the median model's EVMU as the average
  // model's, 0.8 for 0).
  if (s->stoc.scen_model && code < 0 && s->bench_code != code) mdl_delete_kept(&s->stoc.scen_model);
  rc = spc_make_scenario_model(s, &s->stoc.scen_model, code, &prob);
  // The benchmark's point is replaced only by a new benchmark solve.  A later solve of
  // the program finds the work model made (2030, passed over by the driver) and solves
  // no benchmark: the first solve's point stays the one whose first stage the
  // wait-and-see pass fixes.  Cleared before that, it fixed the first stage at 0 in the
  // second solve, and EVMU and the expected result of the benchmark's decisions came
  // out wrong (2.6 for 0.8 on a newsvendor program).
  if (!rc) {
    mem_free(&s->bench_work);
    s->bench_code = 0;
    if (sp_calloc(&s->bench_work, n > 0 ? n : 1)) rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (!rc) s->bench_code = code;
  if (!rc) {
    s->results.bench_obj = (s->results.objsense ? s->results.objsense : 1) * 1e30;
    rc = spc_solve_submodel(s, s->stoc.scen_model, -2, &status, &iters, &s->results.bench_obj,
                            &s->results.pinfeas, s->bench_work);
    if (rc) sp_log(s, 1, "\nBenchmark model (%d) failed to solve (error %d) ...", code, rc);
    switch (status) {
      case 1: case 2: case 5: case 8:
        sp_log(s, 1, "\nBenchmark model obj value: %g, iters: %d, status: %d", s->results.bench_obj, iters, status);
        break;
      case 3: sp_log(s, 1, "\nBenchmark model is infeasible ..."); break;
      case 4: sp_log(s, 1, "\nBenchmark model is unbounded ..."); break;
      default:
        sp_log(s, 1, "\nBenchmark model status is undetermined ...");
        KXfreeSolutionMemory(s->stoc.scen_model);
        KXfreeMIPSolutionMemory(s->stoc.scen_model);
    }
  }
  if (rc) {
    sp_log(s, 1, "\nBenchmark model failed to solve (error %d) ...", rc);
    return rc;
  }
  sp_log(s, 1, "\n");
  return 0;
}

int spc_get_first_stage_bounds(StocData *s, KXmodel work, double *lb, double *ub) {
  if (!s || !work || !lb || !ub) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = work->nVars;
  std::vector<double> l(static_cast<size_t>(n > 0 ? n : 1)), u(static_cast<size_t>(n > 0 ? n : 1));
  const int rc = KXgetLPData(work, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             l.data(), u.data());
  if (rc) return rc;
  std::vector<int> cols(static_cast<size_t>(n > 0 ? n : 1));
  int k = 0;
  for (int j = 0; j < n; ++j) {
    const bool first = s->stoc.stage_col_beg ? j < s->stoc.stage_col_beg[1]
                                              : (s->stoc.col_stage && s->stoc.col_stage[j] == 0);
    if (!first) continue;
    lb[k] = l[j];
    ub[k] = u[j];
    ++k;
  }
  return 0;
}

int spc_get_benchmark_first_stage(StocData *s, int *cols, double *vals, int *n) {
  if (!s || !cols || !vals || !n || !s->bench_work) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct *st = &s->stoc;
  int k = 0;
  for (int j = 0; j < st->ncols; ++j) {
    const bool first = st->stage_col_beg ? (st->nstages > 1 ? j < st->stage_col_beg[1] : true)
                                         : (st->col_stage && st->col_stage[j] == 0);
    if (!first) continue;
    cols[k] = j;
    vals[k] = s->bench_work[j];
    ++k;
  }
  *n = k;
  return 0;
}

void spc_report_sorted_objectives(StocData *s, int n) {
  if (!s || !s->ws_work || n <= 0) return;
  ScenarioObjective *r = static_cast<ScenarioObjective *>(s->ws_work);
  std::stable_sort(r, r + n, [](const ScenarioObjective &a, const ScenarioObjective &b) { return a.obj < b.obj; });
  sp_log(s, 7, "\nSorted scenario objectives:");
  for (int i = 0; i < n; ++i)
    sp_log(s, 7, "\nScen %-10d: Obj: %13g, Status: %2d, Prob()=%13g", r[i].scenario, r[i].obj, r[i].status, r[i].prob);
}
