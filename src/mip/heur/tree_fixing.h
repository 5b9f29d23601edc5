// Fixing operations of the tree heuristics on the context's integer bounds: the three
// ways of naming a fixed column with its side, the implication step that follows a
// fixing, the release of set-row partners, the fixed counter, the threshold pass over
// the reduced-cost scores and the bookkeeping around a dive (basis snapshot, pushing
// bounds, the time budget, the list of fixings and the no-good row).
//
// Every bound change made here goes to the row activities (prop_int_lb_changed /
// prop_int_ub_changed) before the new value is stored, the lower bound first when both
// change.  Integer bounds at or beyond +-2147483645 are infinite.
#pragma once

#include "kavor.h"

struct BnbContext;
struct BbLpData;

// ---- Three conventions for a fixed column ---------------------------------------------
// Each is a type of its own so that lists of two conventions cannot be mixed up.

// Column code of the root improvement search and of heu_fix_candidates: j is column j
// at its lower bound, -1 - j column j at its upper bound.
struct HeuColumnCode {
  int code;
  static HeuColumnCode atLower(int j) { return HeuColumnCode{j}; }
  static HeuColumnCode atUpper(int j) { return HeuColumnCode{-1 - j}; }
  int column() const { return code >= 0 ? code : -1 - code; }
  bool upperSide() const { return code < 0; }
};

// Fixing-list entry of the sub-MIP heuristics: j fixes column j at its upper bound,
// -1 - j at its lower bound (the opposite of HeuColumnCode).
struct HeuFixEntry {
  int code;
  static HeuFixEntry atUpper(int j) { return HeuFixEntry{j}; }
  static HeuFixEntry atLower(int j) { return HeuFixEntry{-1 - j}; }
  int column() const { return code >= 0 ? code : -1 - code; }
  bool upperSide() const { return code >= 0; }
};

// Entry of the cheap-side fixing heuristic: j + 1 for column j fixed at 1, -1 - j for
// column j fixed at 0.
struct HeuCheapFix {
  int code;
  static HeuCheapFix atOne(int j) { return HeuCheapFix{j + 1}; }
  static HeuCheapFix atZero(int j) { return HeuCheapFix{-1 - j}; }
  bool atOneSide() const { return code > 0; }
  int column() const { return code > 0 ? code - 1 : -1 - code; }
};

// ---- Integer-bound fixing and restore -------------------------------------------------
// Puts back the saved bounds of every integer index whose saved pair is not fixed;
// indices with equal saved bounds are left alone.
void heu_restore_int_bounds(BnbContext *ctx, const int *savedLower, const int *savedUpper);
// Fixes each of the first n coded columns at the named side of its current bounds.
void heu_fix_candidates(BnbContext *ctx, int n, const HeuColumnCode *codes);
// Fixes each listed column at the named side of its current bounds (fixing-list
// entries).
void heu_fix_entries(BnbContext *ctx, int n, const HeuFixEntry *entries);

// ---- Row orientation ------------------------------------------------------------------
// Orientation of a row for the set-row reasoning: +1 or -1 for set rows (classes 3 and
// 15), rows of classes 6, 26, 4 and 22; 0 for every other class.
int heu_row_orientation(const BbLpData *lp, int row);
// Sets one integer bound in the context with the change reported first.
void heu_set_int_lower(BnbContext *ctx, int slot, int value);
void heu_set_int_upper(BnbContext *ctx, int slot, int value);

// ---- Implication step and shared fixing operations --------------------------------------
// After the caller fixed integer column j: fixes what the fixing forces through the
// conflict graph and through j's set rows, big-coefficient rows and unit-range rows.
// The number of further columns fixed, or -1 on a conflict (what was fixed before stays
// fixed).  With the saved pair (both or neither) only a column saved at (0, 1) is
// followed.  queue: room for one int per integer column, or null.  x and flag are
// unused with flag 0.
int heu_fix_binary_implied(BnbContext *ctx, int j, const int *savedLower, const int *savedUpper,
                           int *queue, const double *x, int flag);
// After one bound of j was given back (direction 0: a raised lower bound, 1: a lowered
// upper bound): gives back, transitively and depth first, the set-row partners that the
// fixing had forced.  Each bound given back lowers *count by one.
void heu_release_set_chain(BnbContext *ctx, const int *savedLower, const int *savedUpper, int j,
                           int direction, int *count);
// Number of implications of column j: the conflict-graph edges of its two literals (0
// without a graph or for a column outside it).
int heu_implication_count(const BnbContext *ctx, int j);
// The variable-upper-bound link of column j that the dives read: the context's
// primary link array holds one literal code per column (value + 1; binary c is c, its
// complement n + c, "column c is positive" 2n + c; negated when j has several links).
// The column the link names, or -1 when j has none.
int heu_link_column(const BnbContext *ctx, int j);
// Column j's link is the plain literal of a binary at 1 (code 1 to n).
bool heu_link_is_plain(const BnbContext *ctx, int j);
// After the implication step reported a conflict for the fixing of column j: j gets
// its saved bounds back, and when it was a saved binary, the partners of its set rows
// and big-coefficient rows that are fixed now (and free in the saved pair) too.
void heu_repair_conflict(BnbContext *ctx, int j, const int *savedLower, const int *savedUpper);
// Fixed integer columns; with the saved pair only those free in it.
int heu_count_fixed(const BnbContext *ctx, const int *savedLower, const int *savedUpper);

// Candidate order of the dives: the unfixed integer indices, the front first (basic
// columns when hasBasis, else those with |d| < 1e-6; scored by fractionality when x is
// given), then the rest, each part by score, larger first.  records: room for one
// 8-byte record per integer column; list: one int per integer column.
void heu_order_by_redcost(const BnbContext *ctx, const double *d, const double *x, void *records,
                          int *list, int hasBasis, const int *status, int *frontCount,
                          int *totalCount);

// Arguments of the threshold pass over the reduced-cost scores.
struct HeuThresholdArgs {
  const double *x;        // node relaxation point
  const double *r2;       // second reference point or null
  const double *r1;       // incumbent point or null
  const double *v;        // column scores
  const int *savedLower;  // the caller's saved pair
  const int *savedUpper;
  int *empty;             // out: 1 when the tightening proves the fixings infeasible
  int *fixedOut;          // out: F when empty is set
  int *impliedCount;      // in/out: implied fixings
  double vMax;
  double allowance;       // objective allowance, positive
  double zRef;
  double objTol;
  double rho;             // relative optimality tolerance plus objTol
  int classCount;         // free integer columns of classes 3, 4, 17, 18 and 21
  int candLimit;
  int fixLevel;           // at least 1
  int bigCount;
  int cutoff;
  int retry;
  int lpLive;
  int hasBasis;
  const int *status;      // basis snapshot of the columns
  int depthHint;
  int target;
};
void heu_fix_by_redcost_threshold(BnbContext *ctx, const HeuThresholdArgs &a);

// ---- Dive bookkeeping ------------------------------------------------------------------
// Basis of the working model (KX_BASTYPE_*); for a nonlinear model without one the
// column statuses are made up from the relaxation point.  0 or KXgetBasis's code.
int heu_get_basis(BnbContext *ctx, KXmodel model, int *colStatus, int *rowStatus);
// Writes the given integer bounds into the working model where they differ from it.
void heu_apply_int_bounds(BnbContext *ctx, const int *lower, const int *upper);
// Time budget of one fix-and-solve sub-MIP, in seconds.
void heu_dive_time_budget(BnbContext *ctx, double *budget);
// The dive's fixings in the signed list (j fixed up, -1 - j fixed down), set-row implied
// members left out; the walk stops at the first partial tightening.  marks: one int
// per column, zero on return.
void heu_list_dive_fixings(BnbContext *ctx, const int *lower, const int *upper, const int *savedLower,
                           const int *savedUpper, int *count, int *list, int *marks);
// Reduces the dive's bound changes to its fixings when propagation keeps them; 1 then,
// else 0.  snapLower/snapUpper: one int per integer column.
int heu_reduce_to_fixings(BnbContext *ctx, const int *savedLower, const int *savedUpper, int *snapLower,
                          int *snapUpper);
// The no-good row of the dive's fixings: coefficient -1 for a column fixed up, +1 fixed
// down, sum >= *rhs.  *count 0 when the dive made a change that is not a fixing.
// coefs and columns: room for one entry per integer column; marks as above.
void heu_nogood_row(BnbContext *ctx, const int *lower, const int *upper, const int *savedLower,
                    const int *savedUpper, double *rhs, int *count, double *coefs, int *columns,
                    int *marks);
