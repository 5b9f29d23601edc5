// The root improvement search: the time budget of its sub-MIPs, exclusion rows that
// cut settled neighbourhoods off, and the root re-solve that follows them.
#pragma once

#include "mip/bb_context.h"

// Time budget of a sub-MIP with k columns fixed (c: the classed free integers of the
// caller, 0 when it has none): *T the minimum time, *R and *R2 the time left, in
// seconds.  When the model's shape asks for a stronger nested search, the working
// model's KX_IPARAM_MIP_HEULEVEL is raised above the value read on entry.
void heu_submip_time_budget(BnbContext *ctx, double *T, double *R, double *R2, int k, int c);

// Puts the row sum coef[i] x[idx[i]] >= rhs into the working model and re-solves the
// root.  A one-column row on an integer column (outside a node's cut loop) becomes a
// bound change; any other row a "HEU" pool row, added only while *cutsAdded is below
// cutRoom.  resolve: re-solve the root relaxation afterwards (up to four times with
// propagate: node propagation and probing in between; *fixCount grows by their
// fixings).  noRow: add nothing and only re-solve.  *rowIndex: the pool index of the
// added row, -1 when none; improved: the incumbent improved just before (for the first
// probing).  *finished 1 when the root became infeasible or cannot beat the incumbent;
// *errorCode 2001, 2017 or 2023.  Returns 0 (nothing added, or a re-solve ended
// abnormally), 1 (a bound was tightened) or 2 (a row was added).
int heu_add_exclusion_row(BnbContext *ctx, int cutRoom, int *cutsAdded, int nnz, const int *idx, const double *coef,
                          double rhs, int *errorCode, int *finished, int resolve, int propagate, int *fixCount,
                          int *rowIndex, int improved, int noRow);

// Node propagation at the root with the incumbent's reduced-cost fixings: the number of
// changes, negative when the root cannot beat the incumbent.  A refused change is
// stored in *error (when it holds none yet) and counts as no change.
int heu_root_propagate(BnbContext *ctx, int *error);

// ---- Ranked fixings ------------------------------------------------------------------
// Column codes: j is column j on its lower side (to be fixed at its lower bound), -1 - j
// column j on its upper side.

// Ranks the integer columns with unequal integer bounds by what the root rates say a
// move away from their value at x costs: codes[0 .. *count) best first; *skipped counts
// the columns left out for weak evidence.  work: room for one (int, float) record per
// integer column.  An empty list without the root snapshot.
void heu_rank_fix_candidates(BnbContext *ctx, const double *x, int *codes, int *count, void *work, int *skipped);

// The fixing neighbourhood search: fixes growing and shrinking prefixes of the ranked
// list (count entries, may shrink) and solves the rest as sub-MIPs, cutting explored
// neighbourhoods off with exclusion rows (*exclRow: the one held, -1 none).  Result: 0
// nothing done (or an error in *errorCode), 1 the incumbent proved optimal (*finished),
// 5 reduced-cost fixings made (rank again), else 2 or 3 as rows are held.
int heu_fixing_search(BnbContext *ctx, int *cutsAdded, int cutRoom, int *count, int *list, int *exclRow,
                      int *errorCode, int *finished, double *x, int *idxWork, double *coefWork, int keepBasis,
                      int hasReference, double scaleLarge, double absGap, double scaleSmall, double absBound,
                      double objStep, int callMode, int iteration, int timeFactor, int *roundLimit, int *binaryDone,
                      int *fixingDone, double boundFactor);

// ---- Reduced-cost neighbourhoods ------------------------------------------------------
// Status of the three routines below: 0 nothing fixed; 1 the columns of the row were
// fixed for the rest of the search; 2 as 1, and propagation moved bounds past the node
// relaxation point (re-solve the root); -1 propagation proved the root infeasible (or,
// for the binary search, its second sub-MIP settled the whole problem left).

// The candidates whose root reduced cost is large against the gap (integer range 1 to
// 10) must move together by one scaled step (at least one with general integers): a
// "HEU" row over them is solved as a sub-MIP, and a settled neighbourhood fixes them at
// their bounds.  rowIdx/rowCoef: room for count entries.  Returns the sub-MIP's error.
int heu_redcost_fix_search(BnbContext *ctx, int *status, int *finished, int *rowIdx, double *rowCoef, int *iwork,
                           double *dwork, const int *list, int count, double boundFactor);

// Exactly one binary of a leading run of the context's reduced-cost binary list leaves
// its cheap bound: solved as a sub-MIP within the caller's fixing search (list, prefix
// k, saved integer bounds updated with the fixings, basis copy columns then rows,
// reference point x, the round's budget left over, the classed free count), then, with
// an exclusion row held (exclRow >= 0), a second sub-MIP on all that is left.  Sub-MIP
// errors go to *errorCode.  Returns 0, or 2001 when the work areas cannot grow.
int heu_binary_redcost_search(BnbContext *ctx, int *status, int *cutsAdded, int cutRoom, int exclRow,
                              int *errorCode, int *finished, int *rowIdx, double *rowCoef, const int *list, int k,
                              int *savedLower, int *savedUpper, const int *basis, const int *basisKept,
                              const double *x, double budgetLeft, int classedFree, int *binaryDone);

// The same neighbourhood at the end of the root improvement search, for a row of more
// than a tenth of the integer columns and at least 11 binaries.  Returns the sub-MIP's
// error.
int heu_binary_redcost_final(BnbContext *ctx, int *status, int *rowIdx, double *rowCoef, int *iwork,
                             double *dwork);

// ---- Root improvement search ----------------------------------------------------------
// The root improvement search does not end with the binary reduced-cost neighbourhood
// yet: on the benchmark set its sub-MIP over nearly the whole model costs more than the
// fixings save (l152lav spends 5.9 s in it, qnet1 0.8 s, and lseu and misc06 search far
// larger trees), so it waits until its time budget has been looked at again.
constexpr bool kHeuFinalBinaryNeighbourhood = false;
// The slack cuts leave the root relaxation only for the sub-MIPs of the fixing search;
// while that search finds nothing their removal only changes the tree (fiber 53 -> 92
// branches, p0201 69 -> 95, blend2 3746 -> 2445; the set 3 % slower), so they stay.
constexpr bool kHeuSlackCutsOutBeforeSearch = false;

// Ranks the integer columns by the root rates, runs the fixing neighbourhood search on
// the ranking (re-ranking once after reduced-cost fixings) and ends with the binary
// reduced-cost neighbourhood.  *cutsAdded: pool rows the call left (set to 0 first);
// cutRoom: rows the pool may still take; keepBasis: save and reload the root basis;
// timeFactor: multiplier of the longer sub-MIP budgets; callMode 0 right after the root
// cut rounds, 1 inside the root improvement loop.  *errorCode 0, 2001, 2017, 2023 or a
// sub-MIP's stop code; *finished 1 when nothing better than the incumbent exists, 2 when
// the gap closed.
void heu_root_improve(BnbContext *ctx, int *cutsAdded, int cutRoom, int keepBasis, int timeFactor, int *errorCode,
                      int *finished, int callMode);
