// The set-row fixing heuristic of the tree and its fixing rule.
#pragma once

#include "mip/heur/tree_fixing.h"

struct BnbContext;

// In each set row (the equality group, or both groups) the integer column with the
// largest directed value at x is fixed at its one side, in order of that value, while
// the summed loss stays below 1.05 - q and the values stay at or above p (once many are
// fixed) and 1 - q.  *nf counts the fixings with their implications; the list holds the
// chosen columns; *lastValue the last accepted value.
void heu_setrow_choose(BnbContext *ctx, const double *x, int *nf, const int *savedLower, const int *savedUpper,
                       int implCount, double *lastValue, int *listLength, HeuFixEntry *list, double p, double q,
                       int maxLength);
// The heuristic: set-row fixing, sub-MIP, refinement around an improved incumbent, and
// a "HEU" row (or a bound) against a settled neighbourhood followed by a re-solve of
// the node relaxation.  *nodeFlag: 2 gap closed, 1 node infeasible, else 0.  Returns 0.
int heu_setrow_fixing(BnbContext *ctx, int *marks, int *list2, int *mainBuffer, int list2Length, int mainLength,
                      int *cutsAdded, int cutLimit, int run, int one, int *status, int *nodeFlag, double fraction,
                      int zero);
