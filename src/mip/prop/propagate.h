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

// ---- Node fixings, implied fixings and set rows ------------------------------------

// 1 when changes for nodeIndex are global (no node, or the root outside decomposition).
int prop_node_is_root(const BnbContext *ctx, int nodeIndex);
// Integer bound change (kind 1 upper, 2 lower, to value) of slot k (column j) for the
// subtree of nodeIndex, or applied globally at the root; childList (per slot, 1 + a
// change node made earlier in this loop, or null) is reused and updated.  *created
// (may be null) counts new change nodes.  0, 2001 or 2015.
int prop_node_int_change(BnbContext *ctx, int k, int j, int kind, int value, int nodeIndex,
                         int *childList, int *created);
// The conflict-graph fixings implied by fixed column `column`, recorded for the subtree
// of nodeIndex or applied at once at the root (then also written to lbOut/ubOut,
// loOut/upOut and list).  *count: the fixings, or -1 on a contradiction.  Returns 0,
// 2001 when a node cannot be allocated, 2015 when a bound change is refused.
int prop_fix_implications(BnbContext *ctx, int column, int *queue, int nodeIndex, int *count,
                          double *lbOut, double *ubOut, int *loOut, int *upOut, int *nList,
                          int *list);
// Fixes the members that set rows force after column `column` was fixed (globally,
// with the implied fixings when bit 128 of the tree level is set): the count, or -1 on a
// contradiction; *error (may be null) 0 or the code of a refused bound change.
int prop_fix_set_row_partners(int column, BnbContext *ctx, int *queue, int *loOut, int *upOut,
                              int *error);
// Bit 2: a negative signed coefficient in a marked set row; bit 4: a positive one.
int prop_set_row_signs(int column, const BnbContext *ctx, const int *rowMark);
// +1 the column can be fixed at its lower bound, -1 at its upper bound, 0 neither.
int prop_dual_fix_direction(const BnbContext *ctx, int column, const int *rowMark);

// ---- Node probing: single columns, integer equality rows, dominated columns --------

// The probe of one open integer column (slot k, column j) as node probing makes it;
// with `implications` a column it fixes also fixes its conflict-graph partners.  -1
// when its bounds cross, else 0; *error 0 or a recording's code.
int prop_probe_int_column(BnbContext *ctx, int k, int j, int nodeIndex, int strict, const double *rhs,
                          const int *rowRedundant, double *lb, double *ub, int *lowerChild,
                          int *upperChild, int *newNodes, int *changes, int *result,
                          int implications, int *error);
// Integer equality rows (class 25): lower bounds from the overshoot of integer steps
// and congruences of the one column whose coefficient shares no divisor with the rest;
// every change recorded like node probing's.  Nothing with strict.  *result -1 when
// infeasible.  0 or a recording's code.
int prop_int_equality_rows(BnbContext *ctx, int nodeIndex, int *newNodes, int *changes, int *result,
                           int strict, int *lowerChild, int *upperChild, const double *rhs, double *lb,
                           double *ub);
// The probe of each listed column that is integer and open (no redundant rows, no
// implied fixings).  -1 when a column's bounds cross, else 0; *error as above.
int prop_probe_row_columns(BnbContext *ctx, int count, const int *columns, int nodeIndex, int *newNodes,
                           int *changes, int *result, int strict, int *lowerChild, int *upperChild,
                           const double *rhs, double *lb, double *ub, int *error);
// Dual and dominance fixings of integer columns with a single active row at the node
// (rows with rowRedundant > 0 do not count), recorded like node probing's.  0 or a
// recording's code.
int prop_dominated_columns(BnbContext *ctx, int nodeIndex, int strict, const double *rhs,
                           const int *rowRedundant, double *lb, double *ub, int *lowerChild,
                           int *upperChild, int *newNodes, int *changes, int *result);

// ---- Single-column tightening and integral continuous bounds ----------------------

// The row tightening of one integer column: -1 infeasible, 0 nothing, else 1 plus one
// for each applied bound that left the column fixed.  Changes go to model when given.
int prop_tighten_int_column(int j, BbLpData *record, KXmodel model, double tol, int useObjective,
                            double objLow, double objHigh, const int *colToInt, int *intLower,
                            int *intUpper, const double *rhs, double *lower, double *upper,
                            const int *colMask, int writeBack);
// Row activities of continuous columns moved from lbSeen/ubSeen back to the context's
// bounds (both arrays updated).
void prop_restore_cont_activities(BnbContext *ctx, double *lbSeen, double *ubSeen);
// Bounds of continuous integral-valued columns (column flag 8) that differ from the
// reference rounded onto integers; with toModel also the reference and the working
// model.  1 when a bound changed; *error (may be null) 0 or 2015.
int prop_round_integral_bounds(BnbContext *ctx, double *lb, double *ub, double *lbRef, double *ubRef,
                               int toModel, int *error);

// ---- Reduced-cost and set-row group tightening ---------------------------------------

// Continuous bounds lb/ub tightened from the root reduced costs, the switches of
// switched columns and the cost estimates against the objective limit: the count.
int prop_redcost_tighten(BnbContext *ctx, double *lb, double *ub);
// Rows whose switched columns on one side all belong to one set row's binaries: the
// other side's bounds from the largest switched group.  1 when a bound moved.
int prop_clique_group_tighten(BnbContext *ctx, double *lb, double *ub, double *work);
