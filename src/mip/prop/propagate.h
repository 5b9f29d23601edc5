// Bound propagation of branch and bound: the bounds that rows (and the objective, as a
// row bounded by the best bound and the incumbent) imply for one column, the column
// and integer bound passes built on them, the rounds of integer bound propagation with
// the row test, the objective bound over the box, the recording of deduced bounds on
// the tree and node probing.
//
// Results follow one rule: the number of changes (or 1 for "something changed"), and a
// negative value when the node is infeasible (-1, or -(row + 1) naming the row).
#pragma once

#include <vector>

#include "kavor.h"

struct BbLpData;
struct BnbContext;
struct BnbNode;

// ---- Implied column bounds ----------------------------------------------------------

// The rows and coefficients of column j: the record's column matrix, or the model's
// columns (rows below nRows) when the record keeps none.
void prop_col_terms(const BbLpData *record, int j, std::vector<int> *rows, std::vector<double> *coefs);

// Recomputes the objective's counts and residuals from the given bounds (int32 bounds
// for integer columns when colToInt is given); masked columns (negative colMask) and
// coefficients at or below coefTol are left out.
void prop_objective_activity(BbLpData *record, const double *lower, const double *upper,
                             const int *colToInt, const int *intLower, const int *intUpper,
                             const int *colMask);
// Best implied bounds of continuous column j over its nTerms terms (rows, coefs), the
// objective first when useObjective is set and [objLow, objHigh] bounds it (in the
// model's sense).  rowL/rowU: the row that gave the bound, -1 the objective, -2 none.
void prop_col_implied_bounds(int j, BbLpData *record, const double *lower, const double *upper,
                             const double *rhs, const int *colToInt, const int *intLower,
                             const int *intUpper, int useObjective, double objLow,
                             double objHigh, int nTerms, const int *rows, const double *coefs,
                             const int *colMask, int lbFinite, int ubFinite, double lb, double ub,
                             int *haveL, int *haveU, double *L, double *U, int *rowL, int *rowU);
// The same for integer column j (integer index k): a candidate need not beat lb or ub,
// and the objective takes part when |c_j| > objCoefTol.
void prop_int_col_implied_bounds(int k, int j, BbLpData *record, const double *lower,
                                 const double *upper, const double *rhs, const int *colToInt,
                                 const int *intLower, const int *intUpper, int useObjective,
                                 double objLow, double objHigh, int nTerms, const int *rows,
                                 const double *coefs, const int *colMask, int lbFinite,
                                 int ubFinite, double lb, double ub, int *haveL, int *haveU,
                                 double *L, double *U, int *rowL, int *rowU, double objCoefTol);
// Rechecks the two results against an exact recomputation of their rows where the
// cached residuals may have drifted, and corrects them in place.
void prop_implied_bound_verify(BbLpData *record, const double *lower, const double *upper,
                               const double *rhs, const int *colToInt, const int *intLower,
                               const int *intUpper, const int *colMask, int *haveL, int *haveU,
                               double *L, double *U, int j, int rowL, int rowU, int lbFinite,
                               int ubFinite, double lb, double ub, double objLow, double objHigh);
// 1 when a bound of continuous column j can be tightened by more than tol.
int prop_row_implied_bound(int j, BbLpData *record, const double *lower, const double *upper,
                           const double *rhs, int useObjective, double objLow, double objHigh,
                           const int *colToInt, const int *intLower, const int *intUpper,
                           double tol, const int *colMask, const int *colMask2, double *L,
                           double *U, int *haveL, int *haveU, int *rowL, int *rowU);

// ---- Column and integer bound passes ---------------------------------------------

// One pass over the continuous columns (integer columns, masked columns and, with
// maxColLength > 0, longer columns are skipped): 1 when a bound changed, 0 none, -1
// when implied bounds cross.  *nChanged: columns fixed or given a new upper bound.
int prop_cont_bound_pass(BbLpData *record, double *lb, double *ub, const double *rowRhs,
                         int haveLimit, double limitLow, double limitHigh, const int *colToInt,
                         const int *intLower, const int *intUpper, int spareFlag, int relaxMode,
                         double feasTol, double zeroTol, const int *colStatus,
                         const int *colStatus2, int maxColLength, int *nChanged);
// One pass over the integer equality rows of class 25: raises lower bounds by the
// divisibility argument.  1 raised, 0 none, -1 infeasible.
int prop_int_equality_tighten(BbLpData *record, KXmodel model, double tol, const int *colToInt,
                              int *intLower, int *intUpper, const double *rhs, double *lb,
                              double *ub, double *work, const int *colStatus,
                              const int *colStatus2, int *nFixed, int writeLb, int modifyModel);
// One pass over the nInt integer columns: the implied bounds rounded and applied to the
// integer bounds and activities (and, as asked, to lower/upper and the model).
int prop_tighten_from_rows(BbLpData *record, KXmodel model, int nInt, double tol,
                           int useObjective, double objLow, double objHigh, const int *intCols,
                           const int *colToInt, int *intLower, int *intUpper, const double *rhs,
                           double *lower, double *upper, double *buffer, const int *colMask,
                           const int *colMask2, int *nFixed, int writeBack, int toModel);
// Rounding of implied bounds onto integers with rtol = max(10 tol, 1e-4).
int prop_round_implied_lower(double L, double tol);
int prop_round_implied_upper(double U, double tol);

// ---- Propagation rounds ------------------------------------------------------------

int prop_propagate_bounds(BnbContext *ctx, int *nImplied, int *work, int workLength, int column,
                          const int *lowerBefore, const int *upperBefore, double *lb, double *ub);
// Rounds *lower up and *upper down onto values x with m x divisible by d (64-bit
// products); the lower bound may end above highLimit, the upper below lowLimit.
void prop_round_bounds_to_divisor(BnbContext *ctx, int column, int m, int d, int *lower,
                                  int *upper, int lowLimit, int highLimit);
// The same with the column's integer bounds as limits.
void prop_round_bounds_to_divisor2(BnbContext *ctx, int column, int m, int d, int *lower,
                                   int *upper);
int prop_rows_pass(BnbContext *ctx, BbLpData *record, double tol, double ztol, int *rowStatus,
                   const double *lb, const double *ub);
// Makes the context's integer bounds equal to newLower/newUpper; with toModel also
// the working model.  0 or 2015.
int prop_apply_int_bounds(BnbContext *ctx, const int *newLower, const int *newUpper,
                          int *indexBuffer, double *valueBuffer, int toModel);

// ---- Objective bound over the box ----------------------------------------------------

double prop_row_min_activity(const BnbContext *ctx, const double *c, double constant,
                             const int *lo, const int *up, const double *lb, const double *ub,
                             int *nInfinite);
int prop_objective_bound(BnbContext *ctx, double constant, const double *c, int *lo, int *up,
                         const double *lb, const double *ub);

// ---- Implied fixings ---------------------------------------------------------------

// Fixings implied by a fixed binary through the conflict graph and the set rows.  The
// count, or -1 infeasible.
int prop_implied_fixings(BnbContext *ctx, int column, int *queue);

// ---- Recording deduced bounds on the tree ----------------------------------------------

// Records one deduction for integer column `column` (integer index intIndex): directly
// (no node), as a bin-node entry of nodeIndex (binaries) or as a change node above it
// (others, only with the child maps).  *result: 1 applied or recorded, 2 or more when a
// recorded bound gained by rounding.  Returns 0, or 2015 when a bound change is refused.
int prop_record_node_bound(BnbContext *ctx, int intIndex, int column, int doLower,
                           int lowerFinite, double lower, double impliedLower, int lowerInt,
                           int newLowerInt, int doUpper, int upperFinite, double upper,
                           double impliedUpper, int upperInt, int newUpperInt, int nodeIndex,
                           int *newNodes, int *changes, int *result, int strict,
                           int *lowerChild, int *upperChild, double *lbOut, double *ubOut);

// ---- Node probing ------------------------------------------------------------------

// Tightens the integer bounds of every open integer column of the current node from
// its rows and the objective limit, and records each deduction (node -1: the root,
// applied directly).  -1 infeasible, else the recording result; *error 0 or 2015.
int prop_node_probe(BnbContext *ctx, int nodeIndex, int strict, const double *rhs,
                    const int *rowRedundant, double *lb, double *ub, int *lowerChild,
                    int *upperChild, int *error);

// ---- Coefficient changes, column implied bounds, dominated columns, single-column
// ---- propagation and dual reductions ---------------------------------------------

// Column col's coefficients in the n listed rows become values in the working model
// and, with updateRecord, in the record's column-wise matrix (existing entries only;
// the row-wise matrix is the caller's).  The working model's result code.
int prop_modify_row_coefs(BnbContext *ctx, int col, int n, const int *rows, const double *values,
                          int updateRecord);
// Removes the column's coefficients in the listed rows from the working model and sets
// the record's entries for them to 0.  The working model's result code.
int prop_delete_col_entries(BnbContext *ctx, int column, int n, const int *rows);

// Tightest bounds of one column implied by its count entries (rows, values) from the
// kept activities, the objective first (start -1; coefficient c, objective limit
// `limit` in the model's sense) or not (start 0).  *rowLower/*rowUpper: the row that
// gave each bound, -2 the objective, -1 none.  *fromSetRow: a bound came from a set row.
void prop_row_bound_step(int start, double c, double limit, BnbContext *ctx, double *lb,
                         double *ub, const double *rhs, int count, const int *rows,
                         const double *values, int lowerFinite, int upperFinite, double lowerVal,
                         double upperVal, int *haveLower, int *haveUpper, int *rowLower,
                         int *rowUpper, double *impliedLower, double *impliedUpper,
                         int *fromSetRow);
// Checks those bounds against a fresh scan of their rows where the kept activities
// may have drifted; corrects or drops them and marks rows inexact when they differ.
void prop_row_bound_recheck(BnbContext *ctx, double *lb, double *ub, const double *rhs,
                            int *haveLower, int *haveUpper, double *impliedLower,
                            double *impliedUpper, int column, int rowLower, int rowUpper,
                            int lowerFinite, int upperFinite, double lowerVal, double upperVal,
                            double c, double limit);

// Node probing's second half: integer columns with one row that is not redundant at
// the node are fixed by dual and dominance arguments, each fixing recorded as node
// probing records its bounds.  colActiveRows (nCols) receives the active-row counts.
// Returns *result; *error 0 or 2015.
int prop_dominated_columns(BnbContext *ctx, int nodeIndex, int *newNodes, int *changes, int *result,
                           int strict, int *lowerChild, int *upperChild, double *lb, double *ub,
                           const int *rowRedundant, int *colActiveRows, int *error);

// Carries the bound change of `column` (just fixed by a probe in direction 1 down, 0
// up) through its rows into the bounds of the rows' other columns.  The number of
// changes, or negative when the probe is infeasible.
int prop_propagate_column(int column, int direction, BnbContext *ctx, int *queue, double *lb,
                          double *ub, double *lbAct, double *ubAct, int maxColumnLength);
// The dual step on a column whose objective pull only one two-column row resists: 1
// moved a bound of the row's other column, -1 infeasible, 0 nothing.
int prop_two_column_dual(int column, int direction, BnbContext *ctx, double *lb, double *ub,
                         double *lbAct, double *ubAct);
// Dual reductions over the open columns (rows with rowMark >= 1 ignored; work holds
// nRows + nCols + nIntCols ints).  1 when a bound changed, else 0 (also in *changed).
int prop_dual_reductions(BnbContext *ctx, const int *rowMark, int *work, int workLength, double *lb,
                         double *ub, const double *rhs, int *changed, int withContinuous, int nodeMode);

// Implied fixings and dual directions of the conflict-graph code.
int prop_fix_implications(BnbContext *ctx, int column, int *queue, int nodeIndex, int *count,
                          double *lbOut, double *ubOut, int *loOut, int *upOut, int *nList, int *list);
int prop_dual_fix_direction(BnbContext *ctx, int column, const int *rowMark);
