// The wait-and-see pass: every scenario of the tree solved alone in the work model,
// each starting from the previous one's basis, and, when a benchmark solution exists,
// every scenario solved again with the first stage fixed at the benchmark's values.
#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/info/items.h"
#include "model/model.h"
#include "runtime/callback.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"
#include "stoch/wait_see.h"
#include "model/model_life.h"

namespace {

// Status 5 counts as solved, so its objective enters the expected sums, but run_pass keeps it out
// of the ws_min to ws_max range.
bool solved(int status) { return status == 1 || status == 2 || status == 5 || status == 8; }

// What the pass carries from one scenario to the next: the start to load, the first-stage values
// with the bounds they displace, and the totals for the closing log. spc_solve_wait_see fills in
// the sizes and w; run_pass sizes the vectors.
struct PassState {
  // Start mode: 0 loads no start, 1 loads the one read from the work model before the loop for
  // every scenario, 2 takes a new one after each solve. A value of -1 is resolved in run_pass.
  int w = 0;
  bool haveStart = false;
  int type = 0, m = 0, n = 0, nc = 0, S = 0, rows = 0, cols = 0;
  std::vector<int> cstat, rstat;
  std::vector<double> x, start;
  // Fixed-first-stage pass.
  std::vector<int> fcols;
  std::vector<double> fvals, flb, fub;
  bool fixed = false, stageZeroBounds = false;
  int wsIters = 0, evIters = 0;
  double wsTime = 0.0, evTime = 0.0;
};

// Expects work to be at scenario j already. Pins the first stage by setting both bounds to the
// benchmark's values, solves, adds obj * p to ev_obj and puts the bounds back.
int fix_first_stage(StocData *s, KXmodel work, PassState &ps, int j, double p) {
  StocResults &res = s->results;
  const int k = static_cast<int>(ps.fcols.size());
  int rc = 0;
  // With stageZeroBounds set, the bounds are read again for this scenario, before the pinning
  // overwrites them; otherwise the single reading made in run_pass serves.
  if (ps.stageZeroBounds) rc = spc_get_first_stage_bounds(s, work, ps.flb.data(), ps.fub.data());
  if (!rc) rc = KXmodifyUpperBounds(work, k, ps.fcols.data(), ps.fvals.data());
  if (!rc) rc = KXmodifyLowerBounds(work, k, ps.fcols.data(), ps.fvals.data());
  if (rc) return rc;
  const double t0 = sp_clock_seconds();
  int status = KX_STATUS_UNKNOWN, iters = 0;
  double obj = 0.0, pf = 0.0;
  const int err = spc_solve_submodel(s, work, j, &status, &iters, &obj, &pf, nullptr);
  // Once ev_obj has the magnitude 1e30, the caller's fabs test skips the fixed solve for the
  // remaining scenarios.
  if (solved(status)) res.ev_obj += obj * p;
  else res.ev_obj = res.objsense * 1e30;
  sp_log(s, 6, "\nWA[%d]: EVV=%13g, Prob()=%7.5f, Obj: %13g, Iter: %4d, Status: %2d, Error: %d", j, res.ev_obj, p,
         obj, iters, status, 0);
  // The bounds go back even after a failed solve, because an LP core's work model moves on to the
  // next scenario; err is looked at only afterwards.
  rc = KXmodifyUpperBounds(work, k, ps.fcols.data(), ps.fub.data());
  if (!rc) rc = KXmodifyLowerBounds(work, k, ps.fcols.data(), ps.flb.data());
  ps.evIters += iters;
  ps.evTime += sp_clock_seconds() - t0;
  // A failed scenario solve is counted by its status; the host's stop ends the pass.
  if (!rc && err == KXERR_USER_INTERRUPT) rc = err;
  return rc;
}

// Steps 2 to 8 of the pass; 0 also when a scenario stops it by its status.
int run_pass(StocData *s, PassState &ps, KXmodel *workSlot, bool lpCore) {
  StocResults &res = s->results;
  const StocStruct *st = &s->stoc;
  const int S = ps.S;
  if (ps.type == 10 && sp_grow(&s->basis_ws.data, 0, static_cast<long long>(S) * (ps.n + ps.m) + 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  if (ps.type == 10) s->basis_ws.count = S * (ps.n + ps.m);
  mem_free(&s->ws_map.data);
  if (sp_calloc(&s->ws_map.data, static_cast<long long>(S) * ps.n + 1)) return KXERR_NOT_ENOUGH_MEMORY;
  s->ws_map.count = S * ps.n;
  ps.cstat.assign(static_cast<size_t>(ps.n) + 1, 0);
  ps.rstat.assign(static_cast<size_t>(ps.m) + 1, 0);
  ps.x.assign(static_cast<size_t>(ps.n) + 1, 0.0);
  ps.start.assign(static_cast<size_t>(ps.n) + 1, 0.0);
  // Fewer continuous columns than columns means integers are present. These force mode 0 whatever
  // the option says; a purely continuous model turns -1 into 2.
  const bool integer = ps.nc != ps.n;
  if (ps.w == -1) ps.w = integer ? 0 : 2;
  if (integer) ps.w = 0;
  KXmodel work = *workSlot;
  // Mode 1 takes its start from whatever the work model holds now. If that can't be read, mode 2
  // takes over and the first scenario runs without a start.
  if (ps.w == 1 && work) {
    const int rc = ps.type == 10 ? KXgetBasis(work, ps.cstat.data(), ps.rstat.data()) : KXgetPrimalSolution(work, ps.start.data());
    if (rc) ps.w = 2;
    else ps.haveStart = true;
  }
  int lb0 = 0, ub0 = 0;
  int rc = sp_get_info(s, 2212, 0, &lb0);
  if (!rc) rc = sp_get_info(s, 2213, 0, &ub0);
  if (rc) return rc;
  ps.stageZeroBounds = lb0 + ub0 > 0;
  if (s->flags & 0x01) {
    const int n0 = st->stage_ncols ? st->stage_ncols[0] : 0;
    ps.fcols.assign(static_cast<size_t>(st->ncols) + 1, 0);
    ps.fvals.assign(static_cast<size_t>(st->ncols) + 1, 0.0);
    int k = 0;
    rc = spc_get_benchmark_first_stage(s, ps.fcols.data(), ps.fvals.data(), &k);
    if (rc) return rc;
    // Every stage 0 column must have a benchmark value; a shorter list would leave part of the
    // first stage free in the fixed solves.
    if (k != n0) return KXERR_INTERNAL_ERROR;
    ps.fcols.resize(static_cast<size_t>(k));
    ps.fvals.resize(static_cast<size_t>(k));
    ps.flb.assign(static_cast<size_t>(k) + 1, 0.0);
    ps.fub.assign(static_cast<size_t>(k) + 1, 0.0);
    ps.fixed = true;
    // For an instruction-list core work is still null here, so the saved bounds may stay 0. That
    // does no harm to later scenarios, as its model is dropped after each one.
    if (!ps.stageZeroBounds && work) {
      rc = spc_get_first_stage_bounds(s, work, ps.flb.data(), ps.fub.data());
      if (rc) return rc;
    }
  }
  sp_log(s, 1, "\nSolving wait-and-see model ...");
  if (lpCore) sp_log(s, 1, "\nUsing benchmark model's workspace ...");
  mem_free(&s->ws_work);
  // The count drops to 0 before the allocation, so a failure leaves no count standing for the
  // freed records.
  s->ws_count = 0;
  ScenarioObjective *recs = nullptr;
  if (sp_calloc(&recs, S > 0 ? S : 1)) return KXERR_NOT_ENOUGH_MEMORY;
  s->ws_work = recs;
  s->ws_count = S;
  res.ws_obj = 0.0;
  // The expected result of the benchmark's first stage is summed only when the benchmark
  // left one; otherwise it stays "none" (objsense x 1e30) rather than a sum of nothing.
  res.ev_obj = ps.fixed ? 0.0 : (res.objsense ? res.objsense : 1) * 1e30;
  for (int j = 0; j < S; ++j) {
    double p = 1.0;
    rc = spc_make_scenario_model(s, workSlot, j, &p);
    if (rc) return rc;
    // Read the slot again: with an instruction-list core it was empty until the call above filled
    // it.
    work = *workSlot;
    if (env_callback_dispatch(work, res.start_stamp, -1.0, KX_LOC_SP_BENCHMARK, 1) < 0) return KXERR_USER_INTERRUPT;
    if (ps.w && ps.haveStart) {
      if (ps.type == 10) KXloadBasis(work, ps.cstat.data(), ps.rstat.data());
      else KXloadVarStartPoint(work, ps.start.data());
    }
    const double t0 = sp_clock_seconds();
    int status = KX_STATUS_UNKNOWN, iters = 0;
    double obj = 0.0;
    const int err = spc_solve_submodel(s, work, j, &status, &iters, &obj, &res.pinfeas, ps.x.data());
    ps.wsIters += iters;
    ps.wsTime += sp_clock_seconds() - t0;
    // Recorded before the status is judged, so failed scenarios have an entry too.
    recs[j] = ScenarioObjective{obj, status, j, p};
    if (err) sp_log(s, 1, "\nWait-See model failed due to scenario %d (error %d) ...", j, err);
    // A failed scenario solve is counted by its status and the pass goes on; a stop that
    // the host asked for during it ends the pass, and the solve, with 2023.
    if (err == KXERR_USER_INTERRUPT) return err;
    if (status >= 0 && status < 15) ++res.ws_counts[status];
    if (solved(status)) {
      // With chance constraints the loop can go on after an infeasible or unbounded scenario. If
      // that one left ws_obj at 1e30 or beyond, later solutions are neither stored nor summed.
      if (std::fabs(res.ws_obj) < 1e30) {
        std::copy(ps.x.begin(), ps.x.begin() + ps.n, s->ws_map.data + static_cast<long long>(j) * ps.n);
        // A running expectation: objectives 8 and 4 with probabilities 0.25 and 0.75 give 2, then
        // 5.
        res.ws_obj += obj * p;
        res.best_bound = res.ws_obj;
      }
      if (status != 5) {
        res.ws_min = std::min(res.ws_min, obj);
        res.ws_max = std::max(res.ws_max, obj);
      }
    } else if (status == 3 || status == 4) {
      sp_log(s, 1, status == 3 ? "\nWait-See model is infeasible due to scenario %d..."
                               : "\nWait-See model is unbounded due to scenario %d...", j);
      res.ws_obj = obj;
      res.ev_obj = obj;
      res.status = status;
      res.ws_stop_scen = j;
      // Returns 0 because res.status carries the outcome; the closing report is skipped.
      if (s->chance.count == 0) return 0;
    } else {
      sp_log(s, 1, "\nWait-See model status is undetermined due to scenario %d...", j);
      res.ws_obj = res.ev_obj = res.objsense * 1e30;
      res.status = KX_STATUS_UNKNOWN;
      res.ws_stop_scen = j;
      return 0;
    }
    sp_log(s, 6, "\nWS[%d]: EVV=%13g, Prob()=%7.5f, Obj: %13g, Iter: %4d, Status: %2d, Error: %d", j, res.ws_obj, p,
           obj, iters, status, 0);
    if (ps.w) {
      if (ps.type == 10) {
        // In mode 1 the arrays keep the first basis, and that same basis is stored below for each
        // scenario.
        if (ps.w == 2) {
          const int b = KXgetBasis(work, ps.cstat.data(), ps.rstat.data());
          if (b) sp_log(s, 10, "\nScenario model (%d) didn't return a basis (error %d) ...", j, b);
          else ps.haveStart = true;
        }
        // All column statuses come first, then all row statuses. With S = 3, n = 4, m = 2,
        // scenario 1 has its columns at 4 to 7 and its rows at 14 and 15.
        int *store = s->basis_ws.data;
        std::copy(ps.cstat.begin(), ps.cstat.begin() + ps.n, store + static_cast<long long>(j) * ps.n);
        std::copy(ps.rstat.begin(), ps.rstat.begin() + ps.m,
                  store + static_cast<long long>(S) * ps.n + static_cast<long long>(j) * ps.m);
      } else if (ps.w == 2) {
        if (!err) {
          ps.start = ps.x;
          ps.haveStart = true;
        } else {
          sp_log(s, 10, "\nScenario model (%d) didn't return a solution (error %d) ...", j, err);
        }
      }
    }
    // Must follow the saving of the start, since the fixed solve runs in the same work model and
    // would leave its own basis there.
    if (ps.fixed && std::fabs(res.ev_obj) < 1e30) {
      rc = fix_first_stage(s, work, ps, j, p);
      if (rc) return rc;
    }
    if (!lpCore) {
      mdl_delete_kept(workSlot);
      work = nullptr;
    }
  }
  spc_report_sorted_objectives(s, S);
  sp_log(s, 1, "\nWait-and-See obj value: %g, iters: %d, time: %.2f secs", res.ws_obj, ps.wsIters, ps.wsTime);
  sp_log(s, 1, "\nWait-and-See obj range: %g to %g", res.ws_min, res.ws_max);
  sp_log(s, 1, "\nWait-and-See status counts: #o:%d, #f:%d, #i:%d, #u:%d", res.ws_counts[1] + res.ws_counts[2],
         res.ws_counts[5], res.ws_counts[3], res.ws_counts[4]);
  sp_log(s, 1, "\nExpected Avr.obj value: %g, iters: %d, time: %.2f secs", res.ev_obj, ps.evIters, ps.evTime);
  return 0;
}

}  // namespace

// Returns 0 when the pass ran, even if a scenario was infeasible or undetermined; the results
// record tells those apart.
int spc_solve_wait_see(StocData *s) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  KXmodel model = s->model;
  if (!model) return KXERR_INTERNAL_ERROR;
  PassState ps;
  int rc = sp_get_info(s, 2236, -1, &ps.rows);
  if (!rc) rc = sp_get_info(s, 2234, -1, &ps.cols);
  if (!rc) rc = sp_get_info(s, 2220, -1, &ps.S);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &ps.type);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &ps.m);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &ps.n);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &ps.nc);
  if (rc) return rc;
  const bool lpCore = (s->stoc.sflags & SP_SF_ILIST) == 0;
  KXmodel *slot = &s->stoc.scen_model;
  KXmodel ilistWork = nullptr;
  // The LP core's work model stays in s after the call; this one is local and must be deleted
  // here.
  if (!lpCore) slot = &ilistWork;
  // Without a benchmark no work model exists yet: the pass makes its own from the
  // first scenario, which the loop then solves.
  if (lpCore && !*slot) {
    double p = 1.0;
    // The probability is dropped, as run_pass asks for it again at j = 0.
    rc = spc_make_scenario_model(s, slot, 0, &p);
    if (rc) return rc;
  }
  int restart = 0, ownRestart = 0;
  KXmodel probe = *slot ? *slot : nullptr;
  rc = KXgetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, &restart);
  if (!rc && probe) rc = KXgetModelIntParameter(probe, KX_IPARAM_SOLVER_RESTART, &ownRestart);
  // The work model borrows the main model's restart setting for the pass; a nonzero setting also
  // turns start reuse off.
  if (!rc && probe) rc = KXsetModelIntParameter(probe, KX_IPARAM_SOLVER_RESTART, restart);
  if (!rc) {
    ps.w = s->opt.wsbas;
    if (restart) ps.w = 0;
    rc = run_pass(s, ps, slot, lpCore);
  }
  // Restored only while the slot still holds the same model, as probe could otherwise point to a
  // deleted one.
  if (probe && *slot == probe) KXsetModelIntParameter(probe, KX_IPARAM_SOLVER_RESTART, ownRestart);
  if (rc) sp_log(s, 1, "\n***Warning: Wait-and-See computations failed (error: %d)\n", rc);
  sp_log(s, 1, "\n");
  KXmodel last = *slot;
  // The callback is made after a failed pass too, but its stop request doesn't replace an earlier
  // error.
  if (last && env_callback_dispatch(last, s->results.start_stamp, -1.0, KX_LOC_SP, 1) < 0 && !rc)
    rc = KXERR_USER_INTERRUPT;
  // Comes after the callback, which still uses the model, and catches one left by an early return
  // from run_pass.
  if (!lpCore) mdl_delete_kept(&ilistWork);
  return rc;
}
