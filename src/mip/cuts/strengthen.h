// Coefficient strengthening of one cut in place before it is offered to the pool.
#pragma once

struct BnbContext;
struct CutWorkspace;

// Strengthens the cut sum values[i] * x[indices[i]] (sense by senseCode: > 0 '<=',
// < 0 '>='; 0 leaves the cut as it is) with right-hand side *rhsInOut. Indices at or above the column count name
// row slacks (model rows, then pool cuts). ranges, when given, holds each entry's
// range; otherwise it is taken from the bounds in work. Returns 1 when the cut
// changed, 0 otherwise. x (per column, may be null) is the point the knapsack cover
// rewrite measures distances at; slackValues is handed on to it.
int cut_strengthen_cut(int nnz, double *values, const double *x, const double *slackValues,
                       const double *ranges, double *rhsInOut, const int *indices, int senseCode,
                       double minGap, const char *tag, BnbContext *ctx, CutWorkspace *work,
                       int orientSlacks);

// Knapsack cover rewrite of an all-integer cut of at most ten structural entries, in
// its >= form with gap g (> 0): columns whose coefficient alone closes the gap ("big")
// stay, the others are dropped while the weight (|a| times the range) of those dropped
// stays within gapLess; the remaining coefficients become +1 or -1 and *rhsOut the
// right-hand side that says one of them must leave its favoured bound.  x holds the
// columns' values, ranges (may be null) the entries' ranges.  1 when the cut was
// rewritten, else 0.
int cut_knapsack_cover_rewrite(int nnz, double *values, const double *x, const double *slackValues,
                               const double *ranges, double *rhsOut, const int *indices,
                               BnbContext *ctx, CutWorkspace *work, double gap, double gapLess,
                               double weightSum, double distanceSum, double minDistance);
