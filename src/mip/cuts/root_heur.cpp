// Heuristic scheduling of the root cut driver.  The pre-cut gate looks at the model's
// size, the gap and how the root went so far; the post-cut gate at the outcome of the
// earlier runs, the new cuts and the gap.  Each run calls the heuristic scheduler with
// the workspace's int block and books the cuts it reports.
#include "mip/cuts/root_heur.h"

#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/sep_pending.h"
#include "runtime/timestamp.h"

namespace {

// Two gates decide whether the heuristic scheduler runs and two run functions call it, one pair
// before the first cut round and one after each round's cut loop. Both run functions go through
// call_scheduler, which adds the reported cuts to the caller's count and takes them off the
// caller's limit. RootHeurState carries the history between the calls: the pre-cut run sets hk and
// ran, and the post-cut gate reads them with the summed seconds. The gates change nothing; a
// return of 1 means run.
bool has_incumbent(const BnbContext *ctx) { return ctx->bnb_status == 3; }

// One scheduler call, timed, with the cuts it reports booked.
int call_scheduler(BnbContext *ctx, RootHeurState *hs, CutWorkspace *work, CutStats *stats, int *cutsAdded,
                   int *cutLimit, int *status, int *outCode, int index) {
  const TimeStamp t0 = tim_now();
  int cuts = 0;
  const int r = heu_tree_scheduler(ctx, work->intBlock, work->intBlockLength, &cuts, *cutLimit, 1, 1, 1,
                                   hs->firstTime, 0.001, stats, status, outCode, index);
  hs->seconds += tim_to_seconds(tim_diff(tim_now(), t0));
  if (cuts > 0) {
    *cutsAdded += cuts;
    *cutLimit -= cuts;
  }
  // Cleared after the call, so just the first call made with this state passes the firstTime value
  // the caller set.
  hs->firstTime = 0;
  return r;
}

}  // namespace

int cut_precut_gate(const BnbContext *ctx, const RootHeurFigures &f) {
  // The flow row limit has a floor: with m = 30 it is max(6, 10) + 1 = 11, with m = 200 it is 41.
  if (!(f.heurLevel > 1 && !f.nearClosed && f.flowRows <= std::max(f.m / 5, 10) + 1 && ctx->pool_enlarge_mode == 0))
    return 0;
  const bool inc = has_incumbent(ctx);
  int rule = 1;
  if (!f.limitedSubmip && (f.heurLevel > 2 || f.gap < 0.1)) rule = 4;
  else if (inc) {
    // With an incumbent, one of these four figures must hold to go on; without one, control
    // reaches rule 3 directly.
    if (!((!f.limitedSubmip && 2 * f.nint > f.n) || f.heurFound || !f.earlyImplications || f.kindsCount == f.nint))
      return 0;
    rule = 3;
  } else {
    rule = 3;
  }
  if (rule == 3) {
    if (!(f.limitedSubmip || f.nint < 50 || !f.earlyImplications)) return 0;
    rule = 4;
  }
  // Rule 4.
  if (f.mainMip && f.heurLevel >= 5) return 1;
  if (!f.limitedSubmip && (f.heurLevel > 2 || f.gap < 0.1)) return 1;
  // Rule 5 (the carried iteration figure is zero here).
  bool rule6 = f.limitedSubmip ? true : (f.heurLevel < 5 && f.earlyImplications);
  // If rule6 is false, the size and timing tests are skipped and just the closing tests on nint,
  // gap and flow rows decide.
  if (rule6) {
    bool to7 = false;
    if (f.nint <= 20) to7 = true;
    else if (f.n < f.m && f.rootLpSeconds < 2.0 && f.m < 1000) to7 = true;
    else if (std::abs(f.n - f.m) < 100 && f.nint > 100 && f.n > 2 * f.nint) return !f.manyFlowRows;
    else if (f.heurFound) to7 = true;
    else if (ctx->is_submip || f.kindsCount == f.nint) {
      if ((f.n > 3 * f.m) || (f.kindsCount == f.nint && f.m > 2 * f.n)) to7 = true;
      else if (f.rootLpSeconds > 100.0) to7 = true;
      else return 0;
    } else if (f.rootLpSeconds > 100.0) {
      to7 = true;
    } else {
      return 0;
    }
    if (!to7) return 0;
  }
  // Rule 7 and 8.
  if (f.nint <= 5) return 0;
  // A target, either incumbent or cutoff, is needed before the gap means anything here; at 0.1
  // percent or less a run is not worth its time.
  if ((has_incumbent(ctx) || ctx->use_cutoff > 0) && f.gap <= 0.001) return 0;
  return f.manyFlowRows ? 0 : 1;
}

int cut_precut_run(BnbContext *ctx, RootHeurState *hs, CutWorkspace *work, CutStats *stats, int *cutsAdded,
                   int *cutLimit, int *status, int *result) {
  int outCode = 0;
  const int r = call_scheduler(ctx, hs, work, stats, cutsAdded, cutLimit, status, &outCode, 0);
  hs->ran = 1;
  hs->calls = 1;
  // hk keeps its old value unless the scheduler reports success with a clean status. A nonzero
  // outCode ends the driver call before hk is set.
  if (r > 0 && *status == 0) {
    if (outCode != 0) {
      *result = outCode;
      return 1;
    }
    hs->hk = r == 2 ? 2 : 1;
  }
  return 0;
}

int cut_postcut_gate(const BnbContext *ctx, const RootHeurFigures &f, const RootHeurState &hs, int round, int nc,
                     int stopIndicator, int status, int timeUp) {
  if (status == KXERR_USER_INTERRUPT || status == KXERR_TIME_LIMIT_REACHED || timeUp) return 0;
  // The time allowance grows with the root solve: 5 seconds of root LP allow 50 seconds of
  // scheduler time, 1 second allows the floor of 30. Just the round 1 tests read it.
  const bool T = hs.seconds < std::max(30.0, 10.0 * f.rootLpSeconds);
  if (hs.hk == 2) {
    if (f.limitedSubmip) return 0;
    if (round == 1 && !(nc && T)) return 0;
    if (round == 0 && !nc) return 0;
  } else if (round == 1) {
    if (!nc || (ctx->is_submip && ctx->submip_mode <= 1) || !T) return 0;
  } else if (hs.hk == 1 && !nc) {
    return 0;
  }
  const bool inc = has_incumbent(ctx);
  // The gap tests need a target; with a cutoff alone they also need an earlier scheduler success.
  const bool applies = (inc && (stopIndicator <= 0 || hs.hk > 0)) || (!inc && ctx->use_cutoff > 0 && hs.hk > 0);
  if (applies) {
    if (round == 1) {
      if (f.gap <= 0.01) return 0;
    } else if (f.gap <= 1e-4) {
      return 0;
    } else if (f.gap <= 0.001) {
      // Between 1e-4 and 0.001 a full MIP runs at once, while a limited sub-MIP is refused after
      // an outcome of 2 and otherwise goes on to the test on ran.
      if (!f.limitedSubmip) return 1;
      if (hs.hk == 2) return 0;
    }
  }
  if (f.limitedSubmip && hs.ran != 0) return 0;
  return 1;
}

int cut_postcut_runs(BnbContext *ctx, const RootHeurFigures &f, RootHeurState *hs, CutWorkspace *work,
                     CutStats *stats, int round, int stopIndicator, int *cutsAdded, int *cutLimit, int *status,
                     int *result) {
  // Lowers an earlier 2 to 1, so a 2 found after this function came from one of its own runs.
  hs->hk = std::min(hs->hk, 1);
  const int maxRuns = f.allIntScored ? 3 : 2;
  for (int r = 0; r < maxRuns; ++r) {
    // A repeat happens only after a return of 2 that passed the tests at the loop's end. Unless
    // allIntScored is set, it also needs round 0, no sub-MIP and no pre-cut run.
    if (r > 0 && !(f.allIntScored || (round == 0 && !ctx->is_submip && hs->ran == 0))) break;
    const double z0 = ctx->incumbent_val, b0 = ctx->best_bound;
    int outCode = 0;
    const int ret = call_scheduler(ctx, hs, work, stats, cutsAdded, cutLimit, status, &outCode, hs->calls + r);
    hs->calls += 1;
    if (ret > 1) hs->roundChanged = 1;
    if (outCode != 0) {
      *result = outCode;
      return 1;
    }
    if (ret != 2) {
      hs->ran = 2;
      break;
    }
    hs->hk = 2;
    hs->returned2 = 1;
    const double b1 = ctx->best_bound, zi = ctx->incumbent_val;
    // Stagnant means no better incumbent and hardly any bound movement: with b0 = 99 the new bound
    // must stay below 99.001.
    if (!(zi < z0) && b0 + (std::fabs(b0) + 1.0) * 1e-5 > b1) hs->stagnant = 1;
    // Another run needs a better incumbent and a remaining distance of at least half a percent:
    // with zi = 199, a distance below 1 stops the runs.
    if (*status != 0 || stopIndicator != 0 || zi - b1 < (std::fabs(zi) + 1.0) * 0.005 || f.nint < 100 ||
        !(zi < z0))
      break;
  }
  if (f.limitedSubmip) hs->roundChanged = 0;
  return 0;
}
