// The enumeration heuristic of nearly integral node points.
#pragma once

struct BnbContext;

// Enumerates the open two-valued columns of the node with the fixings of the node point
// in place: 0 or an error code; *found positive when it enumerated the whole subspace
// and reported points.
typedef int (*HeuEnumerator)(BnbContext *ctx, const double *x, int *found);

// The enumeration heuristic at a node: 1 when a pass added an "ENUM" row (*cutCount,
// read and increased, stays below cutLimit), else 0.  *err 0 or the code of the
// enumeration or of the re-solve; *verdict 1 when the re-solve after a row found the
// node infeasible or cut off, -1 when it was unbounded or failed.  resolve: re-solve
// the node relaxation after each row (the root and the cut rounds ask for it).
int heu_enum(BnbContext *ctx, int cutLimit, int *cutCount, int *err, int *verdict, int resolve = 0);
// The passes of the heuristic once its free columns are known, with the enumerator
// given (the heuristic's own is the exhaustive enumeration of small integer sets).
int heu_enum_passes(BnbContext *ctx, int cutLimit, int *cutCount, int *err, int *verdict, int resolve,
                    HeuEnumerator enumerate);
