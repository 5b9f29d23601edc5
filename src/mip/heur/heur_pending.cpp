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

// The reduced-cost fixing neighbourhood of the root improvement search is not provided
// yet: nothing is selected, fixed or added.
int heu_redcost_fix_search(BnbContext *, int *status, int *, int *, double *, int *, double *, const HeuColumnCode *,
                           int, double) {
  *status = 0;
  return 0;
}

// The binary reduced-cost neighbourhood inside the fixing search is not provided yet.
int heu_binary_redcost_search(BnbContext *, int *status, int *, int, int, int *, int *, int *, double *,
                              const HeuColumnCode *, int, int *, int *, HeuBasis *, const double *, double, int,
                              int *) {
  *status = 0;
  return 0;
}
