// Coefficient strengthening of one cut in place before it is offered to the pool.
#pragma once

struct BnbContext;
struct CutWorkspace;

// Strengthens the cut sum values[i] * x[indices[i]] (sense by senseCode: > 0 '<=',
// < 0 '>='; 0 leaves the cut as it is) with right-hand side *rhsInOut. Indices at or above the column count name
// row slacks (model rows, then pool cuts). ranges, when given, holds each entry's
// range; otherwise it is taken from the bounds in work. Returns 1 when the cut
// changed, 0 otherwise. x and slackValues are accepted for later rules and unused.
int cut_strengthen_cut(int nnz, double *values, const double *x, const double *slackValues,
                       const double *ranges, double *rhsInOut, const int *indices, int senseCode,
                       double minGap, const char *tag, BnbContext *ctx, CutWorkspace *work,
                       int orientSlacks);
