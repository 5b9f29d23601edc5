// Separation on one row: the bound form of a row over columns and slacks, the per-row
// separation dispatcher that every cut family can hand a row to, the chain of single-row
// separators it runs, the lifted knapsack cover cut of the chain, and the weakening of
// a cut at 0/1 bounds.
//
// Entry indices: j < n a column, n .. n + m - 1 the slack of model row j - n, above the
// slack of pool cut j - n - m (pool cut k is row m + k of the working LP).  A slack term
// stands for the row's slack s with a x + s = b; in bound form its coefficient is
// negated for '>=' rows so that the variable is |s| >= 0.
#pragma once

#include <vector>

struct BnbContext;
struct CutCandidate;
struct CutWorkspace;

// Removes terms of columns at lower bound 0 or upper bound 1 where that keeps the cut
// valid (sense >= 0 '<=', else '>='); removed terms keep their slot with coefficient 0.
// redcost (may be null): a term whose reduced cost says its column would move is kept.
void tab_weaken_cut_at_bounds(const BnbContext *ctx, int sense, double *rhs, int count, const int *indices,
                              double *coefs, const double *x, const double *lb, const double *ub,
                              const double *redcost);

// Shifts every column of the row to its lower bound (range ub - lb, 1e30 for no upper
// bound); a column bounded only above is reflected: lb[j] := -ub[j], x[j] := -x[j] and
// its coefficient negated, range 1e30.  flipSlacks negates the slack terms of '>=' rows.
// ranges (may be null) receives each term's range; n = -1 makes every term a column.
// 1, or 0 when a column has no usable finite bound (the caller restores and gives up).
int gmry_to_bound_form(const BnbContext *ctx, double *lb, const double *ub, double *x, double *ranges,
                       double *rhs, int count, const int *indices, double *coefs, int flipSlacks, int n);
// Undoes the reflection of gmry_to_bound_form on lb and x (and, with coefs, the sign
// changes of the row's coefficients, slacks included).
void gmry_restore_bound_form(const BnbContext *ctx, double *lb, const double *ub, double *x, const double *ranges,
                             int count, const int *indices, double *coefs, int n);
// Rewrites a cut over the shifted variables in the columns and slacks themselves;
// returns count.  m = -1: every slack is a model row's.
int gmry_from_bound_form(const BnbContext *ctx, int n, int m, const double *lb, const double *ub, double *rhs,
                         int count, const int *indices, double *coefs);

// The per-row separation dispatcher.  The row sum coefs[k] v_k (direction +1 '<=', -1
// '>=', 0 none of its own) rhs over the entries indices[0, length) is put in bound
// form, the enabled separators of the chain run on it (mask bits: 8 knapsack cover and,
// on all-binary rows, "LIFT"; 0x80 "LATC" with a nonzero variant; 0x100 "GMRY"; 0x200
// "COFR"; 0x400 "GCDC"; 0x4000 "MIGC" with variant 1 or 2), and the best cut is left in
// cand (by position of this row, in the unshifted variables).  ranges has rowLimit
// places (the first length receive the ranges, the rest is the chain's work area); x
// and the lower bounds of work are changed and restored during the call.  1 when a chain
// separator recorded a cut, else 0.  callNumber selects nothing.
int tab_separate_base_row(int direction, double *coefs, double *ranges, double *x, const double *slack, double rhs,
                          int length, int *indices, double *cutCoefs, double *work2, int rowLimit, int work2Capacity,
                          int *iwork1, int *iwork2, int iwork1Capacity, int iwork2Capacity, unsigned mask,
                          double minViolation, double cutTol, int n, BnbContext *ctx, CutCandidate *cand,
                          int variant, int exclusive, int sourceRow, CutWorkspace *work, int callNumber);

// Work arrays of tab_separate_base_row for rows of up to `length` entries, for callers
// that have none of their own; ok is false when they could not be allocated.
struct TabRowBuffers {
  std::vector<double> ranges, cut, work2;
  std::vector<int> iwork1, iwork2;
  int limit = 0;
  bool ok = false;
  explicit TabRowBuffers(int length);
  // tab_separate_base_row on the row with these arrays (0 when they are missing).
  int separate(int direction, double *coefs, double *x, const double *slack, double rhs, int length, int *indices,
               unsigned mask, double minViolation, double cutTol, int n, BnbContext *ctx, CutCandidate *cand,
               int variant, int exclusive, int sourceRow, CutWorkspace *work, int callNumber);
};

// One separator of the chain on a row in bound form (modes 1 "LIFT", 2 "GMRY", 3
// "COFR", 4 "GCDC", 5 "MIGC", 6 "LATC"); its cut is tagged, scored (*violation), maybe
// strengthened and offered to cand.  1 when it became cand's best cut.
int tab_row_separation_chain(int direction, double *coefs, double *work1, const double *x, const double *slack,
                             double rhs, int length, int *indices, double *cutCoefs, const double *ranges,
                             double *work2, int freeLength, int work2Capacity, double minViolation, double cutTol,
                             int n, BnbContext *ctx, CutCandidate *cand, int mode, double *violation, int sourceRow,
                             int variant, CutWorkspace *work);

// The lifted knapsack cover cut of one row in bound form read with direction d (+1 or
// -1): the cut goes to out (by position), *outRhs and *sense (+1 / -1, 0 none).  area is
// a work area of Q doubles (the item list, then the ratios and the lifting table); work2
// (work2Capacity doubles) holds the items' values.  1 when the lifting stage was
// reached (*sense says whether a cut resulted), else 0.
int knap_lifted_cover_cut(const BnbContext *ctx, double rhs, int length, int *indices, double *coefs, double *out,
                          double *outRhs, int *sense, const double *x, const double *slack, const double *lb,
                          const double *ranges, double *violation, double *area, int Q, double *work2,
                          int work2Capacity, int d, int n, double eps, double minViolation);
