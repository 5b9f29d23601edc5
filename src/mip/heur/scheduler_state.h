// The state of one call of the tree heuristic scheduler, shared by the schedule
// (scheduler.cpp) and the ways it runs (scheduler_ways.cpp): the call's arguments,
// the counts and flags of the schedule, and the outputs of the fix-and-solve runs.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/tree_submip.h"
#include "mip/tree/tree.h"

struct CutStats;

namespace heu_sched {

enum Jump { kGo, kEnd, kToW17, kLate, kTail };

struct Sched {
  BnbContext *ctx;
  int *intWork;
  int intWorkSize;
  int *cutsAdded;
  int cutBudget;
  int lpMode, timeFactor, divePref, structEnable;
  double minFrac;
  CutStats *cutStats;
  int *status;
  int *stopFlag;
  int roundIndex;

  int n = 0, m = 0, nI = 0, nB = 0;
  double T = 0.0, gap0 = 1e30, inc0 = 0.0;
  TimeStamp t0{0, 0};
  std::vector<double> dwork = {};
  std::vector<int> iwork2 = {};
  int cImpl = 0, cBasic = 0, nUnit = 0, nGen = 0, nGenSpecial = 0, nSettled = 0, nRows422 = 0;
  int mode = 2, cand = -1, F = 0, bestPre = 0, last = 0, result = 0;
  bool lastEmpty = false, finalDone = false, retryOk = true, noSuccess = true, shapeOk = false, A = false;
  bool w7Ran = false;
  int endResult = 0;
  // Outputs of the fix-and-solve runs.
  int fixedOut = 0, progressOut = 0, noPointOut = 0, incompleteOut = 0, diveStopOut = 0, setRuleOut = 0;
  int runCount = 0, backtrackCount = 0;

  bool incumbent() const { return ctx->bnb_status == 3; }
  bool heurSub() const { return ctx->is_submip && ctx->submip_mode < 2; }
  bool mainSearch() const { return heu_main_search(ctx); }
  bool nonlinear() const { return ctx->is_nonlinear != 0; }
  bool allInteger() const { return nI == n; }
  double elapsed() const { return tim_to_seconds(tim_diff(tim_now(), t0)); }

  // The gap from the best pair, the bound raised to the context's best bound; keeps
  // `keep` when there is no incumbent.
  double gap(double keep) const {
    double zb = 0, zi = 0;
    bnb_best_pair(ctx, &zb, &zi);
    zb = std::max(zb, ctx->best_bound);
    const double s = ctx->lpdata.objSign;
    if (zi * s < 1e30) return std::fabs(s * zb - zi) / (std::fabs(zi) + 1.0);
    return keep;
  }
  bool gapStop() {
    double g = 0, t = 0;
    return bnb_current_gap(ctx, &g, &t) != 0;
  }
  // The usual tests after a run: a jump when the run added a row, stopped the search
  // or left an incomplete sub-MIP, or when the gap allows the search to stop.
  bool usualJump(int r) { return r == 2 || *stopFlag || incompleteOut || gapStop(); }

  // One fix-and-solve run in way `way` (1 to 17).  A way that is held (kWayRuns) does
  // what a run that fixes nothing does: it counts itself, clears the run's out-flags and
  // returns 0, so the schedule goes on as if its neighbourhood had been given up.
  int run(int way, int cutLimit, int candidateLimit, int retry, int fixLevel, double fracTol, double objTol,
          int diveFlag, int structural, int rins, int submipMode, int pumpFirst, int *target);
  int D(bool w9 = false) const {
    const bool zero = mainSearch() && divePref && !nonlinear() && (!w9 || !w7Ran);
    return zero ? 0 : 1;
  }
  int R() const { return retryOk ? divePref : 0; }
  void noteFinal() {
    if (!(divePref && retryOk)) finalDone = true;
  }

  // The marked-binary sub-MIP is not called from here yet.  Every one of its sub-MIPs
  // settles its neighbourhood well inside its budget, but each is close to the whole
  // model and there are many: p0201 14 (8 in the call of round 0, 6 in the call of
  // round 1; 3 improve), misc03 13 (7 + 6; 2 improve), dcmulti 3 (9, 3 and 1 of its
  // 75 integer columns fixed; the first improves).  The second call repeats the work
  // after the optimum is known (none of its 6 sub-MIPs improves), and a nested search
  // takes more branches than the top-level search for the whole model (dcmulti: 148 for
  // 9 fixings against 62).  The top-level search finds the same optima without it.
  // Side-by-side runs, off against on (set shifted means): MIPLIB 3 without pk1
  // 0.718 / 0.749 s against 0.821 / 0.862 s; all 28 models 0.939 / 0.908 s against
  // 1.022 / 0.966 s.  Only three models change (branches include those of the nested
  // searches): p0201 44 -> 459 branches and 15 749 -> 40 405 simplex iterations
  // (0.3 -> 1.1 s), misc03 388 -> 1072 and 35 761 -> 48 308 (0.5 -> 1.2 s), dcmulti
  // 62 -> 182 and 13 652 -> 22 141 (0.5 -> 1.5 s); l152lav and pk1 vary from run to
  // run in both builds.
  static constexpr bool kMarkedBinaryFromScheduler = false;

  // The two heuristics on marked binaries: the set-row heuristic or the marked-binary
  // one.  Returns the heuristic's return, counting a grown cut count as 2.
  int marked(bool setRow, std::vector<int> &marks);
  Jump setup();
  Jump schedule();
  void finish();
};

}  // namespace heu_sched
