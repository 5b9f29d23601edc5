// The row cut pass of a cut round: the rows of the working model in the round's row
// order, each tried by the flow and ONEBIN separators and, after a knapsack substitution
// or a single-node-flow rewriting, by the per-row separation dispatcher, whose best cut
// is added at once; variable-bound rows are combined with two tight partner rows.
#pragma once

struct BnbContext;
struct CutCandidate;
struct CutStats;
struct CutWorkspace;

// Row order positions [p, end) (the path-flow separator starts at min(p, q) when mask
// bit 4 is set).  *count counts the round's cuts against *cutLimit less *baseCount.
// coefBuf / indexBuf hold the row (K1 doubles, K2 ints), saveD / saveI a copy of it
// (all four null: the pass takes its own).
// *error: 2017 or 2023 at a poll.  1 when the path-flow separator reported cuts, else 0.
int tab_row_cut_pass(BnbContext *ctx, int p, int q, int *count, int *cutLimit, int *baseCount, int mask, int K1,
                     int K2, double minViolation, CutStats *stats, double *coefBuf, int *indexBuf, const double *x,
                     CutWorkspace *work, int *saveI, double *saveD, int end, CutCandidate *cand, int *error,
                     int secondFlowCheck);
