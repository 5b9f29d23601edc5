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
// Three ways are held because their sub-MIPs cost more time than they save on the
// MIPLIB 3 set (60 s per model, two side-by-side runs against the schedule that holds
// W3, W5, W9 and W17; shifted geometric means on a heavily loaded machine):
// - W17: lost pp08a in one run of two (3616 -> 5712 branches, unsolved at 60 s; 7883
//   in the other); bell5 491 -> 18 085 and 42 567 branches, dcmulti 62 -> 621 and 289,
//   enigma 282 -> 1082, p0201 46 -> 212; 5.78 and 5.24 s against 5.46 and 5.26 s.
//   Its score threshold lets few columns count as strong, so it fixes a small share
//   (bell5 21 of 51, pp08a 1 of 64) and a nested search, with its capped strong
//   branching and cut levels, needs far more branches for that neighbourhood than the
//   top-level search needs for the whole model.
// - W9: solves gesa2 in both runs but bell5 491 -> 16 738 and 15 172 branches, bell3a
//   25 330 -> 55 134, dcmulti 62 -> 203 and 154, p0201 46 -> 161, rgn 19 -> 210; the
//   set ran 5.81 and 5.81 s against 5.46 and 5.26 s.
// - W5: fixnet6 119 -> 511 branches, mod008 13 -> 55 in both runs; 5.38 and 5.47 s
//   against 5.46 and 5.26 s.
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
  int nodeFlag = 0;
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
  (void)nodeFlag;
  if (*cutsAdded > before && r >= 0) r = 2;
  return r;
}

}  // namespace heu_sched
