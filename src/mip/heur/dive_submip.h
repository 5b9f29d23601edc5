// The dive's sub-MIP step and its incumbent-agreement fixing rule.
#pragma once

#include "mip/heur/tree_fixing.h"

struct BnbContext;

// Fixes integer columns at the incumbent x where the node point y agrees, set-row
// members first by score: *nf counts the fixings with their implications, the list the
// fixings themselves.  records: room for recordCapacity 8-byte candidate records;
// collection stops when it is full.  marks: one int per column, nonzero excludes a
// column.  The walk stops once *nf reaches limit.  A conflict is repaired and ends the
// walk.  Returns 1.
int heu_fix_by_incumbent(BnbContext *ctx, const double *y, void *records, int recordCapacity, int *nf,
                         const int *savedLower, const int *savedUpper, const double *x, int *listLength,
                         HeuFixEntry *list, int *marks, int limit);
// After a dive with diveCount fixings: the incumbent-agreement fixing on top and, when it
// fixed enough, a sub-MIP of the rest.  Everything it fixed is undone.  1 when it ran
// the sub-MIP, else 0.  iwork: at least 2 nInt entries by iworkSize.
int heu_dive_submip_step(BnbContext *ctx, int *marks, int diveCount, const HeuFixEntry *dive, const double *x,
                         int *iwork, int iworkSize, int *status);
