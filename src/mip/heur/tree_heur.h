// The tree heuristics that the scheduler of the root cut rounds runs beside its
// fix-and-solve runs.  Each fixes integer columns of the context, solves what is left
// as a sub-MIP and puts the node back before it returns; errors of the sub-MIP come
// back through *status.
#pragma once

struct BnbContext;

// Fixes the free binaries on which the node relaxation and the incumbent agree and
// solves the rest.  1 when the incumbent changed, else 0.
int heu_general_int_submip(BnbContext *ctx, double *dwork, int dworkSize, int *iwork, int iworkSize,
                           int timeFactor, int *status);
// Fixes the free binaries that the node relaxation holds on their cheap side, solves the
// rest and cuts a settled neighbourhood off with a "HEU" row; at most three sub-MIPs.
// 1 when a "HEU" row was added, else 0.  *nodeFlag: 2 when the gap closed, else 0.
int heu_cheap_fixing(BnbContext *ctx, void *pairs, int *iwork, int pairLength, int iworkLength, int *cutsAdded,
                     int cutLimit, int run, int one, int *status, int *nodeFlag, int zero);
// The marked-binary tree heuristic: the marked set-row columns (|mark| 1; marks may be
// null) on which the node point and the incumbent agree are fixed on their cheap side,
// a leading part at a time, and the rest is solved as a sub-MIP; settled neighbourhoods
// are cut off by "HEU" rows (lpMode 0: none) while *cutsAdded is below cutLimit.  dwork
// holds dworkSize candidate records.  Returns 0; *status receives an error code,
// *nodeFlag 1 when the node became infeasible or cut off, 2 when the gap closed.
int heu_marked_binary_submip(BnbContext *ctx, int *marks, double *dwork, int *iwork, int dworkSize, int iworkSize,
                             int *cutsAdded, int cutLimit, int lpMode, int one, int *status, int *nodeFlag,
                             double fraction, int zero);
