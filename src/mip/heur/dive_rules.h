// Column-selection rules of the fix-and-solve dives and the guided dive.  A rule reads
// the node point and the context's integer bounds, takes its candidates from one
// structure of the model, orders them by a score and fixes them one at a time (each
// fixing followed by the implication step) until a stop test fires.  A fixing that the
// implication step rejects is undone: the column and the set-row partners it had forced
// go back to the saved pair.  Only the context's integer bounds change (with the row
// activities); the caller pushes them into the working model.
#pragma once

struct BnbContext;

// Tolerances of the dives (the context keeps no copies of their own).
constexpr double kHeuEps0 = 1e-10;
constexpr double kHeuEps1 = 1e-7;

// 12-byte record of the covering-row rule: signed column (j, or -1 - j for the
// complemented column), value and cost.
struct HeuCoverRecord {
  int col;
  float value;
  float cost;
};
// Larger value first, then smaller cost.
int heu_cmp_value_cost(const void *a, const void *b);

// 0 when every row of column j can still be met under the current activity bounds,
// else -1 - r for the first row r that cannot.
int heu_check_column_rows(BnbContext *ctx, int j);
// After column j, fixed at v, was given back: releases the partners of its set rows and
// big-coefficient rows that the fixing had forced (only for a saved binary that is now
// free).  The number of columns released.
int heu_restore_set_neighbours(BnbContext *ctx, int j, int v, const int *savedLower, const int *savedUpper);

// Covering rows (group 1, class 1): fixes binaries sitting exactly at their one side,
// then binaries at 0 or 1 with a clear reduced cost.  1 when it fixed anything;
// *stopOut 1 when the sorted pass stopped on a limit.  records: one per column.
int heu_rule_cover_row(BnbContext *ctx, const double *x, const double *d, double tau, int *counter, int skipSort,
                       int limit, HeuCoverRecord *records, int *stopOut);
// Set rows with three or more entries: columns on their zero side first, fixed there.
// 0 no candidates, 1 done, 2 stopped on a size limit.  work: n 8-byte records followed
// by one int per column.
int heu_rule_set_rows(BnbContext *ctx, const double *x, void *work, int *counter, const int *savedLower,
                      const int *savedUpper, int limit);
// Per set row its member with the largest directed value, fixed at its one side (or the
// row at its zero side when the member is fixed already).  0 no candidates, 1 done, 2
// stopped on a size limit; *lastValue the last value handled.  ref may be null.
int heu_rule_set_row_max(BnbContext *ctx, const double *x, void *records, int *counter, const int *savedLower,
                         const int *savedUpper, int limit, const double *ref, int sizeHint, double *lastValue);
// Reduced costs in sorted order: columns at a bound fixed at the bound their reduced
// cost favours.  *flagOut 1 when it stopped on a large reduced cost.
void heu_rule_redcost_sorted(BnbContext *ctx, const double *d, const double *x, const double *ref,
                             const int *status, int hasBasis, int *counter, int limit, int mode, void *records,
                             int *list, int *flagOut);
// The same fixing test in integer order over columns with a nonzero reduced cost, with
// up to two reference points.
void heu_rule_redcost_scan(BnbContext *ctx, const double *d, const double *x, const int *status,
                           const double *ref1, const double *ref2, int *counter, int limit);

// One row (r): its unfixed integer columns sitting at the bound the row favours are
// fixed there, unless too few of them sit there.  0 when the row is rejected, else 1.
int heu_rule_single_row(BnbContext *ctx, const double *x, int r, int *counter, const int *savedLower,
                        const int *savedUpper);
// Class-1 equalities that choose two: the best one or two members go to their one side
// and, with two, the rest of the row to its zero side.  1 when it fixed anything.
int heu_rule_pair_rows(BnbContext *ctx, const double *x, int *counter);
// Big-coefficient rows (group 5): per row its first unit member, fixed on its zero
// side.  Results as heu_rule_set_rows; work likewise.
int heu_rule_bound_rows(BnbContext *ctx, const double *x, void *work, int *counter, const int *savedLower,
                        const int *savedUpper, int limit);
// Lock rows (group 4): columns that settle many open rows at once are fixed toward the
// side with more rows.  up and down: one zeroed int per column, left zero.  The number
// of rows settled.
int heu_rule_lock_rows(BnbContext *ctx, const double *x, void *work, int *counter, int *up, int *down);
// Variable-upper-bound switches at 0 or 1 whose switched column sits at lower bound 0
// are fixed at their value, larger |d| first.  The number of fixings.
int heu_rule_vub_settled(BnbContext *ctx, const double *x, const double *d, void *records, int limit);
// Binaries at 0 or 1 whose classified rows all agree with that value are fixed there,
// larger score |v| first.  The number of fixings.
int heu_rule_binary_side(BnbContext *ctx, const double *x, const double *v, void *records, int limit);
// Switches whose column stays below a tenth of its switched bound are closed.  The
// number of fixings.
int heu_rule_vub_close(BnbContext *ctx, const double *x, void *records, int limit);
// Gives back, per set row, the dive's one-side fixing the point supports least, until
// a share of the set-row columns is free.  The number of columns released.
int heu_rule_release_set_rows(BnbContext *ctx, const double *x, void *records, const int *savedLower,
                              const int *savedUpper);
// Gives back the dive's fixings with the smallest reduced costs (mode 0: the columns
// off the front; otherwise only those fixed against their lock side).  Without saved
// bounds the root bounds stand for them.  The number of columns released.
int heu_rule_release_by_redcost(BnbContext *ctx, const double *d, const int *savedLower, const int *savedUpper,
                                int hasBasis, const int *status, int mode, double threshold);
// Fixes the columns of the last feasibility-pump point at the pump's values, then
// loosens when too much is fixed.  1 when the net count of fixings is positive.
int heu_rule_follow_pump_point(BnbContext *ctx, const int *savedLower, const int *savedUpper, int *counter,
                               const double *x);

// Inputs and outputs of the guided dive.
struct GuidedDiveArgs {
  const int *savedLower;
  const int *savedUpper;
  const double *x;
  double *scores;         // in/out: pseudo-cost magnitudes after a re-solve
  int hasBasis;
  int *colStatus;         // in/out
  int *rowStatus;         // out after a re-solve
  const double *refSkip;  // reference point of the skip test, or null
  const double *refCut;   // reference point of the cut-off test, or null
  int *limit;             // in/out
  double theta;           // fractionality threshold
  int mode;               // -1: special rounding of fractional columns
  int depth;              // depth factor
  int extCount;           // the framework's count for the skip and retry tests
  int sizeFactor;
  int kMin;
  int allowResolve;
  int fixInterior;
  int keepGoing;
  int releaseByImplications;
  double objFactor;
  double a, b;
  double tolCut;
  int *count;             // out
  int *stop1, *stop2, *infeasible, *giveUp, *resolved, *nothingFixed, *cutOff;
  int *failures;          // incremented
  int *status;            // out: 2017 or 2023
};
// 1 when the first round ended in the plain rounding pass, else 0.
int heu_guided_dive(BnbContext *ctx, const GuidedDiveArgs &a);
// Fixings the dive made that cut off point p (within tol of the saved bounds but
// outside the current ones); 0 without p.
int heu_count_cutoff_fixings(const BnbContext *ctx, const double *p, double tol, const int *savedLower,
                             const int *savedUpper);
// Gives those fixings back, in the context and in the working model; their number.
int heu_restore_cutoff_bounds(BnbContext *ctx, const double *p, double tol, const int *savedLower,
                              const int *savedUpper);
