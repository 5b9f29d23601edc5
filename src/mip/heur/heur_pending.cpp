// Tree heuristics that the scheduler runs but the library does not provide yet: each
// finds nothing, adds nothing and reports no error.
#include <initializer_list>

#include "mip/heur/fix_and_solve.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/tree_heur.h"

// The fix-and-solve framework is not provided yet: a run counts itself, clears its
// out-flags and fixes nothing.
int heu_fix_and_solve(const FixSolveConfig &cfg) {
  if (cfg.runCount) ++*cfg.runCount;
  for (int *p : {cfg.fixedOut, cfg.progressOut, cfg.diveStopOut, cfg.noPointOut, cfg.incompleteOut, cfg.setRuleOut})
    if (p) *p = 0;
  return 0;
}
