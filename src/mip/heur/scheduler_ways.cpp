// The seventeen fix-and-solve ways of the tree heuristic scheduler: which of them run,
// one run in a given way, and the two heuristics on marked binaries.
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/fix_and_solve.h"
#include "mip/heur/scheduler_state.h"
#include "mip/heur/setrow.h"
#include "mip/heur/tree_heur.h"
#include "mip/heur/tree_submip.h"

namespace heu_sched {

namespace {

// Which of the seventeen fix-and-solve ways the schedule runs (index = way, 0 unused).
// Three ways are held because they cost more time than they save on the MIPLIB 3 set
// (60 s per model; each way alone against the schedule that holds all three, runs
// started together; set shifted geometric means of two runs).  No sub-MIP of these
// ways runs past its time limit (T + 2 s); the cost is the nested search itself,
// whose capped strong branching, cut levels and 1e-8 gap need far more branches for a
// neighbourhood than the top-level search needs for the whole model.
// - W17: 2.10 and 2.39 s against 1.80 and 2.14 s.  On pp08a it fixes 1 or 2 of the 64
//   integer columns and its nested searches run to their 5.1 s limits (3616 -> 8174
//   and 8103 branches, 10 -> 18 s); bell3a 20 792 -> 33 100 branches, bell5 1589 ->
//   26 643 and 17 017, enigma 170 -> 2898, fixnet6 94 -> 283 and 394, p0201 46 -> 363;
//   l152lav gets faster (13 -> 7 s).  Measured again after the flow-separator mend and
//   cheaper progress queries: 1.98 and 1.97 s against 1.78 and 1.77 s (pp08a 10.3 ->
//   19.1 s; gesa2 12.0 -> 8.2 s and blend2 8.0 -> 4.2 s now gain).
// - W9: 1.88 and 2.25 s against 1.80 and 2.14 s.  One nested search on bell5 takes
//   27 417 branches (1589 -> 27 463 in all), gesa2 1745 -> 9246 and 6172 branches
//   (16 -> 22 s), dcmulti 62 -> 233 and 331, rgn 1 -> 231; bell3a (7.9 -> 2.3 s) and
//   blend2 (7.8 -> 2.9 s) get much faster.  Measured again as W17: 1.85 and 1.84 s
//   against 1.78 and 1.77 s (bell5 1465 -> 27 442 branches, gesa2 374 -> 2934).
// - W5: against the final schedule, 1.85 and 1.86 s against 1.84 and 1.84 s (slower by
//   0.01 to 0.02 s in each of four runs): misc06 20 -> 36 branches (1.7 -> 2.0 s),
//   khb05250 94 -> 98 (1.1 -> 1.4 s), pp08a 3616 -> 3604, qnet1 90 -> 92.
// Measured again on all 28 models (two side-by-side runs, order swapped; shifted
// geometric means with pk1, which ends at 60 s in every build, and simplex iterations
// of the other 27).  The three ways alone ran beside a held build at 1.061 and 0.919 s
// with 1 078 474 iterations in both runs:
// - W17: 1.174 and 1.046 s, 864 890 / 963 790 iterations;
//   pp08a 4003 -> 7704 and 11 206 branches, bell5 142 -> 10 397, enigma 282 -> 1139,
//   fixnet6 77 -> 165 and 156, p0201 44 -> 267; l152lav 901 -> 1567 (faster).
// - W9: 1.136 and 0.987 s, 1 005 646 / 1 005 528 iterations; bell5 142 -> 20 795,
//   bell3a 21 871 -> 49 267, gesa2 343 -> 2882, rgn 2 -> 221; blend2 3264 -> 963.
// - W5: 1.096 and 0.905 s, 1 100 549 / 977 401 iterations; pp08a 4003 -> 4883,
//   misc06 20 -> 37, khb05250 94 -> 116; vpm1 546 -> 34 LPs.
// - All three, beside a held build at 0.937 and 0.938 s (1 085 071 / 955 326):
//   1.184 and 1.222 s, 1 099 851 / 1 098 820 iterations (bell3a 61 113, bell5 10 836,
//   pp08a 12 039 branches).
// W5 alone and W9 alone also hand the host a node point of khb05250 that is 5e-6 over
// its row F.SUPW.4 - 5000 I.SUPW.4 <= 0 (the held build's points are within 1e-7), so
// the bench counts khb05250 as failed for them.
// Where the time goes: W17's threshold pass ends after its rounds once it has fixed
// anything on a model with at most 1000 integer columns, and a run in a main search
// gives up only when it fixed nothing, so on pp08a the nested search gets 63 of the
// 64 integer columns and runs to its limit.  Many of the other nested searches (bell3a
// W17, W9 and W10; bell5 W9) stop on the sub-MIP open-node limit after 10 000 to
// 14 000 branches and 0.4 s, without a verdict, so no row cuts the neighbourhood off
// and the next run may solve it again (bell3a: W10 repeats W9's 13 698 branches).
// W3 runs: it took bell3a 25 330 -> 20 792 branches, fiber 78 -> 30, misc06 39 -> 24
// and mod010 2 -> 0 against qnet1 40 -> 100 and 94 (fixnet6 fewer branches but
// slower); the set ran 5.23 and 5.38 s against 5.46 and 5.26 s with W3 held too, and
// 5.17 and 5.41 s for the build before the remaining dive rules.
// A held way does what a run that fixes nothing does (see run()).
constexpr bool kWayRuns[18] = {false, true, true,  true,  true, false, true, true, true, false,
                               true,  true, true,  true,  true, true,  true, false};

}  // namespace

int Sched::run(int way, int cutLimit, int candidateLimit, int retry, int fixLevel, double fracTol, double objTol,
               int diveFlag, int structural, int rins, int submipMode, int pumpFirst, int *target) {
  if (!kWayRuns[way]) {
    ++runCount;
    fixedOut = progressOut = diveStopOut = noPointOut = incompleteOut = setRuleOut = 0;
    F = 0;
    last = 0;
    return 0;
  }
  FixSolveConfig c{};
  c.context = ctx;
  c.dwork = dwork.data();
  c.dworkSize = static_cast<int>(dwork.size());
  c.iwork = intWork;
  c.iworkSize = intWorkSize;
  c.cutsAdded = cutsAdded;
  c.cutLimit = cutLimit;
  c.candidateLimit = candidateLimit;
  c.lpLive = lpMode;
  c.timeFactor = timeFactor;
  c.retry = retry;
  c.fixLevel = fixLevel;
  c.fracTol = fracTol;
  c.objTol = objTol;
  c.status = status;
  c.fixedOut = &fixedOut;
  c.cutStats = cutStats;
  c.progressOut = &progressOut;
  c.diveFlag = diveFlag;
  c.diveStopOut = &diveStopOut;
  c.stopFlag = stopFlag;
  c.structural = structural;
  c.noPointOut = &noPointOut;
  c.incompleteOut = &incompleteOut;
  c.depthHint = roundIndex;
  c.rins = rins;
  c.submipMode = submipMode;
  c.target = target ? target : &ctx->heu_fix_target;
  c.setRuleOut = &setRuleOut;
  c.runCount = &runCount;
  c.backtrackCount = &backtrackCount;
  c.pumpFirst = pumpFirst;
  c.iwork2 = iwork2.data();
  const int r = heu_fix_and_solve(c);
  F = fixedOut;
  last = r;
  return r;
}

int Sched::marked(bool setRow, std::vector<int> &marks) {
  const int before = *cutsAdded;
  const int dsz = 3 * n + m;
  int *iw = intWork + n;
  const int iwLen = intWorkSize - n;
  int r;
  if (setRow)
    r = heu_setrow_fixing(ctx, marks.data(), iw, iw, iwLen, iwLen, cutsAdded, cutBudget, lpMode, 1, status,
                          stopFlag, 0.05, 0);
  else if (kMarkedBinaryFromScheduler)
    r = heu_marked_binary_submip(ctx, marks.data(), dwork.data(), iw, dsz, iwLen, cutsAdded, cutBudget, lpMode, 1,
                                 status, stopFlag, 0.05, 0);
  else
    r = 0;
  if (*cutsAdded > before && r >= 0) r = 2;
  return r;
}

}  // namespace heu_sched
