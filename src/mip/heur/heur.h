// Tree heuristics that solve restricted copies of the search as nested MIPs: the
// integer-bound operations they share with node management, the sub-MIP solve of a
// neighbourhood, the restart of the search, the node sub-MIP and the objective-level
// search.  All of them work on the branch-and-bound working model and put back what
// they change before they return.
#pragma once

#include "kavor.h"

struct BnbContext;

// ---- Integer bounds -----------------------------------------------------------------
// A lower bound of -2147483646 or less is -1e30 in the working model, an upper bound of
// 2147483645 or more +1e30; every other value is taken exactly.
double heu_int_lower_value(int v);
double heu_int_upper_value(int v);
// Writes the target integer bounds into the working model's column bounds for the
// integer columns whose target differs from the reference.  With both work arrays
// (nInt entries each) the changes go out in one call per side, else column by column.
// Neither pair of arrays is changed.
void heu_reset_int_bounds(BnbContext *ctx, const int *refLower, const int *refUpper,
                          const int *newLower, const int *newUpper, int *indexWork,
                          double *valueWork);
// Fixes each listed integer column in the context's integer bounds, with the row
// activities updated: entry e >= 0 fixes column e at its upper bound, e < 0 column
// -1 - e at its lower bound.  The working model is not touched.
void heu_fix_listed_at_bounds(BnbContext *ctx, int count, const int *list);

// ---- Sub-MIP solve of a neighbourhood -----------------------------------------------
// Solves the working model, as the caller restricted it, as a nested MIP and offers an
// improving point (source code 7).  point (n doubles) receives the incumbent and then
// the sub-MIP's point.  status receives 2001, 2016, 2023 or 2037 when the caller must
// stop, and is left alone otherwise.  finish: 1 solved to optimality, 2 proved empty;
// improved is only ever set.  savedLower/savedUpper are the integer bounds before the
// caller's fixings (may be null), refPoint the point at which a component-wise solve
// fixes the other components (may be null), cutList room for one entry per pool cut.
void heu_solve_submip(BnbContext *ctx, double *point, double minTime, double maxTime,
                      double timeLeft, int fixedCount, int *status, int *finish,
                      int *optimal, int *incomplete, int *empty, int *improved, int *progress,
                      const int *savedLower, const int *savedUpper, const double *refPoint,
                      int mode, int *cutList);

// ---- Search-level heuristics --------------------------------------------------------
// The new-solution callback of a restarted search: passes the point (mapped back to the
// caller's columns when the search works on a presolved model) to the context's own
// MIP callback; 0 without one.
int heu_restart_callback(KXmodel model, void *data, double obj, double *x);
// Hands the current node's subtree to a bounded sub-MIP.  *status: 0 ended normally,
// 1 time limit, 2 interrupted, 3 failed, 7 iteration limit.  level < 0 raises the
// model's heuristic level by one when it is above 1.  Returns 0 or the stop code.
int heu_node_submip(BnbContext *ctx, int *status, int level);
// Closes an integral objective level by level with bounded sub-MIPs; *optimal is 1
// when the gap was closed.  timeValue -1 means none.  0 or the stop code.
int heu_objlevel_search(BnbContext *ctx, double timeValue, int mode, int *optimal);
