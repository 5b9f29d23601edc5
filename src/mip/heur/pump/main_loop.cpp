// The feasibility pump main loop on the binary columns: LP steps towards the current
// target alternate with roundings of the LP point into the next target; stalls and
// cycles get the reactions of the perturbation rules, "HEU" rows or random restarts;
// after incumbents an "OBJ" row asks for improvement.  General integers are handed to
// the pump on the auxiliary model.  The working model's objective, rows and basis are
// put back at the end.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/pump/pump_loop.h"
#include "mip/heur/round/round.h"
#include "mip/mip_pending.h"
#include "mip/prop/col_access.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

bool has_incumbent(const BnbContext *ctx) { return ctx->bnb_status == 3; }

double cutoff_gap(const BnbContext *ctx) { return std::fabs(ctx->incumbent_val - ctx->best_bound); }

void reset_weights(FpLoop &L) { std::fill(L.weights.begin(), L.weights.end(), 1.0); }

// Masked columns are left out, so distances taken with and without the mask do not compare; d has
// to be measured again whenever the mask is dropped.
double distance(FpLoop &L, const std::vector<double> &t) {
  return heu_fp_distance(L.ctx, L.x.data(), t.data(), L.useMask ? L.mask.data() : nullptr, 0);
}

// The stall counters are passed only for roundings that propose the next target; trial roundings
// must leave them alone.
void round_next(FpLoop &L, const double *from, std::vector<double> &into, double theta, int mode,
                bool counters) {
  heu_round_lp_point(L.ctx, from, into.data(), 0, theta, mode, counters ? L.stall.data() : nullptr,
                     L.useMask ? L.mask.data() : nullptr);
}

// A "HEU" row against a target on its binaries; false with L.code 2001 when the work
// areas cannot grow.
bool add_heu_row(FpLoop &L, const std::vector<double> &t, double raise, int *index) {
  int code = 0;
  *index = -1;
  (void)heu_fp_add_nogood_row(L.ctx, t.data(), L.x.data(), &code, index, 0, 0, raise);
  if (code) {
    L.code = code;
    return false;
  }
  return true;
}

// The start-phase target: the start point rounded with the current start mode.
void start_target(FpLoop &L) {
  round_next(L, L.startPoint.data(), L.target, 0.49999999, L.startMode, false);
}

// Cycle test and its reactions (iteration step 19); false ends the loop.
bool cycle_test(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  double pa = 0.0, pd = 0.0;
  // e is 0 for a new target, the entry number plus 1 for a match and -1 when the history could not
  // grow.
  const int e = heu_fp_history_store(ctx, &L.hist, L.next.data(), L.alpha, L.d, &pa, &pd, L.work.data(), 0);
  // A repeated target is no cycle if alpha has dropped by 0.005 or more and the distance shrank,
  // or if the distance changed noticeably. With pd = 8 the limit is 0.0008: d = 8.0005 is a cycle,
  // d = 7.99 is not.
  bool cycle = e > 0 && !((pa - L.alpha >= 0.005) && L.d < pd) &&
               std::fabs(pd - L.d) < 1e-4 * std::max(pd, 1e-4);
  const int since = L.i - std::max(L.bestIter, L.lastRandom);
  // A long stall counts as a cycle even if the target is new: over 70 iterations without progress
  // or a random restart, or over 10 without a better overall distance late in the run or after an
  // incumbent.
  if (since > 70 || (L.i - L.bestOverallIter > 10 && (L.i > 70 || L.restarts > 0))) cycle = true;
  // A history that cannot grow ends the loop quietly, with L.code unchanged. If a stall was found
  // anyway, the reaction goes ahead without an entry.
  if (e < 0 && !cycle) return false;
  if (!cycle) return true;
  const int entry = e > 0 ? e - 1 : -1;
  // A target that already has a row and still returns needs more than another row, so it gets a
  // random restart, as do long stalls.
  const bool random = (entry >= 0 && L.hist.row[entry] != 0) ||
                      (L.i >= 100 && L.restarts == 0 && L.i - L.lastRandom >= 10) || since >= 70 ||
                      (L.i - L.bestOverallIter > 10 && L.i >= 70);
  auto restart_at_random = [&]() {
    heu_fp_random_restart(ctx, L.next.data(), L.target.data(), L.x.data(), &L.marks, 0,
                          L.useMask ? L.mask.data() : nullptr);
    ++L.randomRestarts;
    L.lastRandom = L.i;
    // The first restart is free. From the second on, the pump gives up when no gap is known or the
    // gap is already under 1e-4.
    if (L.randomRestarts >= 2) {
      double gap = 1e30, tts = -1.0;
      (void)bnb_current_gap(ctx, &gap, &tts);
      if (!(gap < 1e30) || gap < 1e-4) return false;
    }
    // The restart has changed the next target, so the old weights and d no longer belong to it.
    reset_weights(L);
    L.d = distance(L, L.next);
    return true;
  };
  if (random) return restart_at_random();
  int code = 0, idx = -1;
  // A mild cycle is answered with a row that excludes this target; if none can be added, a random
  // restart takes its place.
  const int added = heu_fp_add_nogood_row(ctx, L.next.data(), L.x.data(), &code, &idx, 0, L.i, 0.0);
  if (code) {
    L.code = code;
    return false;
  }
  if (!added) return restart_at_random();
  // Stored plus 1, because 0 in the history means that the target has no row.
  if (entry >= 0) L.hist.row[entry] = idx + 1;
  reset_weights(L);
  L.d = distance(L, L.next);
  return true;
}

// Steps 4-10 after an LP step; false ends the loop.
bool after_step(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  // k counts the iterations since the last restart. Before the first one r is -1 or -2, so at
  // iteration 5 k is 6 or 7.
  const int k = L.i - L.r;
  L.restartNow = false;
  L.objAddedNow = false;
  // 4.
  if (L.status == 0) {
    if (!L.newIncumbent && k > L.p && L.flag9 && L.restarts > 4) return false;
    if (L.restarts >= 1 && L.fpMode != 3) {
      if (L.quad && k >= 4) return false;
      // Twice the count exceeds m when set rows make up more than half of the rows: 51 of 100 do,
      // 50 do not.
      if (k >= 16 && L.setMode && 2 * (fp_set_rows_first(ctx) + fp_set_rows_second(ctx)) > L.m) return false;
    }
  }
  // 5.
  if (L.status > 0) {
    if (L.strict && !L.newIncumbent) return false;
    if (L.status == 2 && k > 5 && !L.newIncumbent && L.i >= 10 && L.startMode == 0 &&
        !((L.hasGrid || L.delta > 0.0) && L.p == 0))
      return false;
  }
  // 6.
  double gap = 1e30, tts = -1.0;
  if (bnb_current_gap(ctx, &gap, &tts) != 0) return false;
  if (L.nearFeasible && gap < 0.1) return false;
  // 7.
  if (L.status > 0) {
    if (L.maskResult == 1) L.useMask = false;
    // 0 is a marker, not a distance: step 16 takes it as a sign that the next distance starts a
    // new record.
    L.bestSinceRestart = 0.0;
    L.minDist = 0.0;
    if (L.hasGrid) {
      // Finds the lowest objective value on the grid that the bound allows. With g = 5 and bound
      // 12 that is 15, so an incumbent of 30 is within 4 steps and alpha drops to 0. The 1e-9
      // keeps a bound lying on the grid, up to rounding error, from being lifted a whole step.
      const double g = ctx->obj_step;
      if (std::fabs(ctx->incumbent_val - g * std::ceil(ctx->best_bound / g - 1e-9)) <= 4.0 * g) L.alpha = 0.0;
    }
    if (L.startMode > 0) L.p = std::max(L.p, 2);
    if (L.newIncumbent && L.p > 0) L.p = std::min(L.p + 1, 5);
    L.haveCopy = false;
    // The objective row must follow the new incumbent before the next LP; in strict mode it is
    // left alone.
    if (!L.strict && heu_fp_update_obj_row(L) != 0) return false;
    ++L.restarts;
    // Restarting the count here gives the loop a fresh allowance of iterations after each success.
    L.r = L.i;
    L.restartNow = true;
    if (L.variant == 2 && L.restarts == 1 && !L.setMode) L.alpha = (L.alpha + ctx->fp_weight) / 2.0;
    if (L.rowCount != 0 && L.status == 2) {
      // The point just found is rounded into a target of its own and excluded by a row, so that
      // the next LPs look elsewhere.
      std::vector<double> t(L.target.size());
      heu_round_lp_point(ctx, L.x.data(), t.data(), 0, 0.4999999, 0, nullptr, nullptr);
      int idx = -1;
      if (!add_heu_row(L, t, L.genFlag ? 1.0 : 2.0, &idx)) return false;
    } else if (L.loopHeu >= 0) {
      (void)pool_deactivate_cuts(L.w, 1, &L.loopHeu);
      // -1 marks the slot as free, so step 17 can add a new row later.
      L.loopHeu = -1;
    }
    if (L.status == 2) reset_weights(L);
    // Runs under the model's own costs and may empty the history, because targets kept under the
    // old bounds no longer compare.
    if (heu_fp_propagate(ctx, &L.hist, L.savedCost.data()) < 0) return false;
    if (!L.setMode && L.i >= 10 && L.fpMode != 3 && bnb_stall_check(ctx, 0)) return false;
    L.startMode = 0;
  }
  // 8.
  if (L.restarts > 0 && L.fpMode != 3 && L.i - L.r >= 8 && L.setMode &&
      2 * (fp_set_rows_first(ctx) + fp_set_rows_second(ctx)) > L.m && L.delta2 < 0.4 &&
      cutoff_gap(ctx) > 10.0) {
    // Beyond the 0.4 of the test above, so this tightening does not repeat while delta2 keeps this
    // value.
    L.delta2 = 0.5;
    L.forced = true;
    if (L.objRow.objRow >= 0) {
      const double z = ctx->incumbent_val, b = ctx->best_bound;
      const double s = ctx->lpdata.objSign, c0 = ctx->lpdata.objConstant;
      // Asks for delta2 of the gap: incumbent 100, bound 80 and no constant give 100 - 20 * 0.5 =
      // 90. The constant is taken off because the row measures the costs alone.
      heu_fp_lower_obj_row(ctx, &L.objRow, (z - s * c0) - std::max(1e-6, std::fabs(z - b)) * L.delta2);
    }
  }
  // 9.
  L.scale = std::max(1.0, std::fabs(heu_fp_objective_value(ctx, L.savedCost.data(), L.x.data()) - L.constant));
  // 10.
  if (!L.restartNow && (L.fpMode == 3 ? k > 10 : k > 3)) {
    // Before the first restart only the pump that began with a fairly good incumbent, marked by r
    // = -2, is stopped here, after iteration 10.
    if (L.r < 0) {
      if (L.r == -2 && L.i > 10) return false;
    } else if (L.p < k && (L.d > 1.1 * L.bestSinceRestart || L.p == 0)) {
      return false;
    }
    if (L.fpMode == 1 && has_incumbent(ctx) && L.i >= 50 && L.minDist >= 1.0) return false;
    const int since = L.i - L.bestIter;
    if (L.variant == 2 && since > (has_incumbent(ctx) ? 50 : 99)) return false;
    if (L.variant == 1 && !L.setMode && has_incumbent(ctx) && since > 100) return false;
  }
  return true;
}

// Steps 11-20 of an iteration: 1 go on, 0 end, 2 repeat the LP step, 3 leave for the
// auxiliary pump.
int next_target(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  // Start phase.
  if (L.startMode > 0 && L.status <= 0) {
    round_next(L, L.x.data(), L.next, 0.4999999, 0, false);
    const double dn = distance(L, L.next);
    // The LP point closest to its own rounding is kept, so the main phase can return to it if it
    // begins worse.
    if (dn < L.bestStartDist) {
      L.bestStartDist = dn;
      L.startCopy = L.x;
      L.haveCopy = true;
    }
    // The mode drops before start_target reads it, so every pass rounds the start point
    // differently.
    --L.startMode;
    if (L.startMode == 1 && dn < 0.75 * L.d0) L.alpha *= L.phi;
    start_target(L);
    L.dPrev = L.d;
    L.d = distance(L, L.target);
    ++L.i;
    return L.i >= L.L ? 0 : 1;
  }
  // 11.
  round_next(L, L.x.data(), L.next, 0.4999999, 0, true);
  L.dPrev = L.d;
  L.d = distance(L, L.next);
  if (L.haveCopy) {
    // The main phase goes back to the kept point only if its own is much worse: with a best start
    // distance of 2, d = 7 switches and d = 5 does not. Target and distance must then be taken
    // again from the replaced x.
    if (L.d > 3.0 * L.bestStartDist && L.d > 1.0) {
      L.x = L.startCopy;
      round_next(L, L.x.data(), L.next, 0.4999999, 0, true);
      L.d = distance(L, L.next);
    }
    L.haveCopy = false;
  }
  // 12.
  if (L.d > L.dPrev || (L.i > 10 && L.variant == 2 && !has_incumbent(ctx))) L.alpha *= L.phi;
  // Both decays can hit in one iteration. A distance going from 10 to 11 multiplies alpha by phi
  // twice, 10 to 9.5 once and 10 to 8 not at all, unless the extra rule for variant 2 applies.
  if (L.d >= 0.9 * L.dPrev && L.d > 1e-4) L.alpha *= L.phi;
  if (L.bestIter == 0 || L.d < L.bestOverall) {
    L.bestOverall = L.d;
    L.bestOverallIter = L.i;
  }
  L.minDist = std::min(L.minDist, L.d);
  // 13.
  heu_fp_publish(ctx, 1, L.i, L.d);
  if (L.i > L.iterTestLimit && !L.foundSinceStart) return 0;
  // The soft limit lapses after a success in set mode or in mode 3; a negative value turns it off.
  if (L.softLimit >= 0.0 && (!L.foundSinceStart || (!L.setMode && L.fpMode < 3))) {
    const int a = env_callback_dispatch(L.w, L.start, L.softLimit, KX_LOC_MIP, 0);
    if (a < 0) {
      L.code = KXERR_USER_INTERRUPT;
      return 0;
    }
    // A positive answer is an ordinary end and leaves L.code alone; a negative one is reported as
    // a user interrupt.
    if (a > 0) return 0;
  }
  if (const int rc = heu_fp_poll_mip(ctx)) {
    L.code = rc;
    return 0;
  }
  // 14.
  if (L.fpMode < 3 && L.restarts == 0 && L.i >= 50 && L.d > 1.0 && 2.0 * std::min(L.d, L.bestOverall) > L.d0)
    return 0;
  // 15.
  if (L.i % 10 == 0) {
    const int rc = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, 0);
    if (rc == KXERR_ITERATION_LIMIT_REACHED || rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
      L.code = rc;
      return 0;
    }
  }
  // 16.
  if (L.restartNow || L.d < L.bestSinceRestart - 1e-5 || L.bestSinceRestart == 0.0) {
    L.bestSinceRestart = L.d;
    L.bestIter = L.i;
  }
  if (L.d < L.bestOverall - 1e-5) {
    L.bestOverall = L.d;
    L.bestOverallIter = L.i;
  }
  // 17.
  bool accept = false;
  // The LP point agrees with its own rounding, so repeating that target would lead nowhere. After
  // a restart or a change of the objective row, one more LP is allowed first.
  if (L.d < ctx->int_tol && !L.restartNow && !L.objAddedNow) {
    if (L.nGen > 0) {
      if (L.loopHeu >= 0) return 3;
      if (!add_heu_row(L, L.next, L.genFlag ? 1.0 : 10.0, &L.loopHeu)) return 0;
      // With few general integers among many binaries, 5 against at least 500 for example, the
      // loop goes on here and the auxiliary pump runs afterwards; otherwise it takes over at once.
      if (L.nGen <= 100 && L.nBin >= 100 * L.nGen) {
        L.runAuxAfter = true;
        accept = true;
      } else {
        return 3;
      }
    } else if (L.useMask) {
      // A zero distance under the mask says nothing about the masked columns, so the mask is
      // dropped, the distance is measured over all columns and the usual reactions follow.
      L.useMask = false;
      L.d = distance(L, L.next);
    } else {
      if (L.loopHeu < 0 && !add_heu_row(L, L.next, 10.0, &L.loopHeu)) return 0;
      accept = true;
    }
  }
  // 18.-19.
  if (!accept) {
    const FpReaction re = heu_fp_react(L);
    if (re == FP_END) return 0;
    // The LP is solved again with the old target: neither the swap nor the count below takes
    // place.
    if (re == FP_REPEAT) return 2;
    if (re == FP_CYCLE_TEST && !cycle_test(L)) return 0;
  }
  // 20.
  L.target.swap(L.next);
  ++L.i;
  return L.i >= L.L ? 0 : 1;
}

int run_loop(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  // Start phase: the first target and its distance.
  start_target(L);
  L.d = L.d0 = distance(L, L.target);
  L.bestSinceRestart = L.bestOverall = L.d0;
  L.minDist = L.d0;
  {
    // The first target is stored as well, so that a return to it is recognised as a cycle.
    double pa = 0.0, pd = 0.0;
    (void)heu_fp_history_store(ctx, &L.hist, L.target.data(), L.alpha, L.d0, &pa, &pd, L.work.data(), 0);
  }
  L.r = -1;
  // The existing incumbent counts as fairly good within half of |bound| + 1: for a bound of 100
  // that is a gap of up to 50.5.
  if (has_incumbent(ctx) && std::fabs(ctx->incumbent_val - ctx->best_bound) <=
                                0.5 * (std::fabs(ctx->best_bound) + 1.0))
    L.r = -2;
  for (;;) {
    L.repeats = 0;
    int step = 2;
    while (step == 2) {
      // 1.-2.
      if (L.keepTime) {
        MipSolution *ms = L.w->pMipSolution;
        if (ms) ms->tsHeu = tim_add(ctx->fp_time_total, tim_diff(tim_now(), L.start));
      }
      if (L.hardLimit >= 0.0) {
        // The hard limit is checked before every LP, repeated ones included, whereas the soft
        // limit is looked at only in next_target.
        const int a = env_callback_dispatch(L.w, L.start, L.hardLimit, KX_LOC_MIP, 0);
        if (a < 0) return KXERR_USER_INTERRUPT;
        if (a > 0) return 0;
      }
      // 3.
      const int rc = heu_fp_loop_step(L, nullptr, heu_fp_deadline(ctx, L.start, L.hardLimit));
      if (rc) return rc;
      // An LP without a usable point ends the loop but is no error for the caller.
      if (L.status < 0) return 0;
      if (!after_step(L)) return L.code;
      step = next_target(L);
      if (step == 2) ++L.repeats;
    }
    if (step == 3) {
      L.runAuxNow = true;
      return L.code;
    }
    if (step == 0) return L.code;
  }
}

}  // namespace

// Sets up the shared state, runs the loop and if needed the auxiliary pump, then restores the
// working model. Returns 0 or a code; memory failures are turned into a code, so the restore still
// runs.
int heu_fp_main(BnbContext *ctx, int *result, const double *start, double hardLimit,
                double softLimit, int variant, int flag8, int flag9, int rowCount,
                const int *rowList, int keepTime, const TimeStamp *callerStart) {
  *result = 0;
  const BbLpData &lp = ctx->lpdata;
  // 1.
  if (ctx->is_nonlinear && lp.nQuadTerms == 0 && lp.nCones == 0) return 0;
  if (ctx->ipdata.nIntCols == 0) return 0;
  FpLoop L;
  L.ctx = ctx;
  L.w = ctx->work_model;
  L.n = lp.nCols;
  L.m = lp.nRows;
  L.nInt = ctx->ipdata.nIntCols;
  L.hardLimit = hardLimit;
  L.softLimit = softLimit;
  L.variant = variant;
  L.flag8 = flag8;
  L.flag9 = flag9;
  L.rowCount = rowCount;
  L.rowList = rowList;
  L.keepTime = keepTime;
  L.callerStart = callerStart;
  L.start = callerStart ? *callerStart : tim_now();
  pool_get_count(L.w, &L.poolAtEntry, nullptr);
  int code = 0;
  bool allocated = false;
  try {
    const size_t n = static_cast<size_t>(L.n), m = static_cast<size_t>(L.m), ni = static_cast<size_t>(L.nInt);
    L.target.assign(ni, 0.0);
    L.next.assign(ni, 0.0);
    L.savedCost.assign(n, 0.0);
    L.obj.assign(n, 0.0);
    L.weights.assign(n, 1.0);
    L.x.assign(n, 0.0);
    L.startPoint.assign(n, 0.0);
    L.slacks.assign(m + 1, 0.0);
    L.index.assign(n, 0);
    L.mask.assign(n, 0);
    L.flipCount.assign(n, 0);
    L.stall.assign(n, 0);
    L.colBasis.assign(n, 0);
    // Sized for the pool rows present at entry, which belong to the basis that is put back at the
    // end.
    L.rowBasis.assign(m + static_cast<size_t>(L.poolAtEntry) + 1, 0);
    // Several routines share this area; the history alone needs 2 * ni of it.
    L.work.assign(std::max(2 * ni, n + 2 * m) + 1, 0);
    L.markRows.assign(m + 1, 0);
    L.markList.assign(m + 1, 0);
    allocated = true;
  } catch (const std::bad_alloc &) {
    allocated = false;
  }
  L.marks.mark = allocated ? L.markRows.data() : nullptr;
  L.marks.list = allocated ? L.markList.data() : nullptr;
  L.rec.n = L.n;
  L.rec.m = L.m;
  L.rec.x = allocated ? L.x.data() : nullptr;
  std::vector<double> recX, recS, maskF;
  if (allocated) {
    try {
      recX.assign(static_cast<size_t>(L.n) + 1, 0.0);
      recS.assign(static_cast<size_t>(L.m) + 1, 0.0);
      int nSet = 0;
      (void)fp_set_row_list(ctx, &nSet);
      maskF.assign(static_cast<size_t>(L.n) + static_cast<size_t>(L.m) + 1, 0.0);
    } catch (const std::bad_alloc &) {
      allocated = false;
    }
    L.rec.x = recX.data();
    L.rec.slacks = recS.data();
  }
  bool ran = false;
  if (!allocated) {
    code = KXERR_NOT_ENOUGH_MEMORY;
  } else if (heu_fp_loop_setup(L, start)) {
    // Only a completed setup has changed the working model, so the restore below depends on this
    // flag.
    ran = true;
    // From here on the pump's objective is on the working model: a failed allocation
    // ends the pump with 2001 and still goes through the restore below.
    try {
      // Skip mask of the set rows on the start point.
      L.maskResult = heu_fp_set_mask(ctx, L.mask.data(), L.x.data(), L.work.data(), maskF.data(), 0);
      L.useMask = L.maskResult != 0;
      if (heu_fp_history_create(&L.hist, L.L, 100 * L.nInt) == 0) code = KXERR_NOT_ENOUGH_MEMORY;
      else if (L.nBin < 2) L.runAuxNow = !L.quad;
      else {
        heu_fp_initial_obj_row(L);
        code = L.code ? L.code : run_loop(L);
      }
      // The auxiliary pump follows only a clean end of the loop, and not for quadratic models.
      // Once the loop has found incumbents it also needs genFlag or fewer than two binaries.
      if (code == 0 && (L.runAuxNow || L.runAuxAfter) && !L.quad &&
          (L.restarts == 0 || L.genFlag || L.nBin < 2)) {
        L.code = 0;
        (void)heu_fp_aux_pump(L, L.softLimit);
        code = L.code;
      }
    } catch (const std::bad_alloc &) {
      code = KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // End.
  ctx->fp_active = 0;
  heu_fp_publish(ctx, 0, L.i, ctx->fp_distance);
  heu_fp_history_free(&L.hist);
  if (ran) {
    (void)heu_fp_restore_objective(ctx, L.savedCost.data(), L.index.data(), L.constant);
    int now = 0;
    pool_get_count(L.w, &now, nullptr);
    if (now > L.poolAtEntry) {
      std::vector<int> list(static_cast<size_t>(now - L.poolAtEntry) + 1);
      (void)cut_newest_cut_indices(ctx, now - L.poolAtEntry, list.data());
    }
    // The saved basis is loaded after the objective has been restored; without one, the LP
    // solution is marked as not valid.
    if (L.basisSaved) {
      (void)KXloadBasis(L.w, L.colBasis.data(), L.rowBasis.data());
      ctx->lp_solution_valid = 1;
    } else {
      ctx->lp_solution_valid = 0;
    }
    double gap = 1e30, tts = -1.0;
    // The incumbent is worked on further only after an error-free run without a row list, and only
    // if a gap can be computed.
    if (rowCount == 0 && code == 0 && has_incumbent(ctx) && bnb_current_gap(ctx, &gap, &tts) == 0) {
      MipSolution *ms = L.w->pMipSolution;
      if (ms && ms->padX) {
        // The rounding receives a copy, so the stored incumbent is not handed out for writing.
        std::vector<double> inc(ms->padX, ms->padX + L.n);
        (void)rnd_fix_and_round(ctx, inc.data());
        if (!L.quad) {
          int out = 0;
          const int rc = heu_fp_incumbent_resolve(ctx, heu_fp_deadline(ctx, L.start, hardLimit), 1, &out,
                                                  ctx->iwork, ctx->fwork, ctx->iwork_size, ctx->fwork_size);
          code = rc;
        }
      }
    }
  }
  if (keepTime) {
    // With a caller's start time the running total stays as it is, and only the displayed time
    // below includes the time elapsed.
    if (!callerStart) ctx->fp_time_total = tim_add(ctx->fp_time_total, tim_diff(tim_now(), L.start));
    // The caller's model shows the time too, except in a sub-MIP, where the null entry is skipped.
    for (KXmodel m : {ctx->work_model, ctx->is_submip ? nullptr : ctx->caller_model})
      if (m && m->pMipSolution)
        m->pMipSolution->tsHeu = callerStart ? tim_add(ctx->fp_time_total, tim_diff(tim_now(), L.start))
                                             : ctx->fp_time_total;
  }
  return code;
}
