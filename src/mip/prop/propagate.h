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

// The code that a refused edit of the working model passes on: a failed allocation as
// itself (2001), any other refusal as an internal error (2015).
inline int prop_edit_code(int rc) {
  return rc == 0 ? 0 : rc == KXERR_NOT_ENOUGH_MEMORY ? rc : KXERR_INTERNAL_ERROR;
}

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

// ---- Probing: merging outcomes, conflict edges ----------------------------------------

// A column with a value (a sort key), as the probing lists hold them.
struct ProbePair {
  int col;
  float value;
};
// Probe outcomes carried into the node (col_lb/col_ub, the integer bounds lo/up and the
// working model).  phase 1 saves what the outcome tightened, 0 widens the saved ranges by
// another outcome, any other phase applies the union; the _ib twin saves on side != 0
// and applies on side 0.  lb/ub: the outcome's bounds of continuous columns (may be
// null).  After an apply, list and *nSaved name the binaries the merge tightened.
// 0, or 2015 when the working model refuses a bound change.
int prop_merge_probe_bounds(BnbContext *ctx, int *nSaved, int *list, double *saved, double *lb,
                            double *ub, int *lo, int *up, int *nChanged, int column, int phase,
                            const double *x);
int prop_merge_probe_bounds_ib(BnbContext *ctx, int *nSaved, int *list, double *saved,
                               double *lb, double *ub, int *lo, int *up, int *nChanged,
                               int column, int side, const double *x);
// Fixes the probed column at lo (atLower set: its upper outcome was infeasible) or at
// up.  0, or 2015 when the working model refuses the bound.
int prop_fix_probed_column(BnbContext *ctx, int column, int atLower, int *lo, int *up);
// Row codes of the probed column's set-type rows and marks of the listed literals'
// columns, read by prop_add_probe_conflicts; the clear twin sets them back to 0.
void prop_mark_row_codes(BnbContext *ctx, int *rowCode, int *colMark, const int *literals,
                         int column, int nLiterals);
void prop_clear_row_codes(BnbContext *ctx, int *rowCode, int *colMark, const int *literals,
                          int column, int nLiterals);
// Edges from the binaries the probe of column fixed (the count added).
int prop_add_probe_conflicts(BnbContext *ctx, int column, const int *colMark, const int *rowCode);
// Edges between binaries that bound column y into disjoint ranges through two-column
// rows.  boundsWhen0/1: two doubles per integer slot; pairs: capacity entries;
// neighbours: room for 2 nCols literals.  The count added.
int prop_vub_conflicts(BnbContext *ctx, int y, int *list, double *boundsWhen0,
                       double *boundsWhen1, ProbePair *pairs, int capacity, int *neighbours);

// ---- Probing: row changes and set rows -----------------------------------------------

// One change of a row found by probing: column, row, coefficient change, right-hand-side
// change.
struct ChangeRecord {
  int col;
  int row;
  double dCoef;
  double dRhs;
};
// Applies the n records (rewritten in place) to both copies of the rows; rowWork (nRows)
// and colWork (nCols) are work areas; rowOut (may be null) receives per row the lifting
// records made for it.  1 changed, 0 nothing, 2001 when an edit of the working model ran
// out of memory, 2015 when it refuses an edit otherwise.
int prop_apply_row_changes(BnbContext *ctx, int n, ChangeRecord *changes, int *rowWork,
                           int *colWork, int integerBounds, int *rowOut);
// Compares the set rows that received a new coefficient (newSet: column, row) with the
// set rows of those columns; drops implied ones and lifts rows (with rowOut).  1 changed,
// 0 nothing, 2015 on a refused edit.
int prop_merge_set_rows(BnbContext *ctx, int nNew, const ChangeRecord *newSet, int *rowWork,
                        int *colWork, int integerBounds, int *rowOut);
// The row becomes free everywhere; probeMask entries naming it move to another set row
// of each column.  0 or 2015.
int prop_drop_row(BnbContext *ctx, int row);
// Set-row reductions after probing at the root: fixed columns leave their rows, set
// rows implied by others go, and (capacity > 0, prelevel bit 0x200) set rows are lifted
// by records made into changes and applied at once.  x: the root point.  The two work
// areas may be null (the call keeps its own).  The number of coefficients removed, 2
// when lifting records changed a row, 2001 / 2015 on a refused working-model edit (out
// of memory / otherwise).
int prop_reduce_set_rows(BnbContext *ctx, const double *x, ChangeRecord *changes, int capacity,
                         int *work, int *rowWork);

// ---- Probing: set-row pass ----------------------------------------------------------

// Probes the node's set rows with all their literals at 0: a row that cannot hold so
// becomes an equality (at the root), set rows it implies are removed.  savedLower/Upper:
// the node's integer bounds, put back after every row; setRowMarks (may be null): 1 for
// rows probed without contradiction.  The number of changes; *error 2023 or 2017 when
// the dispatcher stops the pass, 2015 on a refused working-model edit (result 0).
int prop_probe_set_rows(BnbContext *ctx, int *savedLower, int *savedUpper, int repeat,
                        int *setRowMarks, int *error);
// The row test of the rows pass over all rows, or over column's rows; with
// removeDominated, set rows (other than probedRow) that the probe left clearly slack and
// whose literals all lie in probedRow are removed.  Negative when a row is infeasible,
// else the number of rows removed.  rowStatus is not used.
int prop_probe_all_rows(BnbContext *ctx, BbLpData *record, double tol, double ztol, int *rowStatus,
                        double *lb, double *ub, int probedRow, int removeDominated);
int prop_probe_rows_of_column(BnbContext *ctx, int column, BbLpData *record, double tol,
                              double ztol, int *rowStatus, double *lb, double *ub, int probedRow,
                              int removeDominated);
// Compares probedRow (its nOpen open literals in signMap, +-(position + 1)) with the set
// rows of column and removes whichever is implied by the other (probedRow only when
// status >= 0).  The number of rows removed.
int prop_set_row_dominance(BnbContext *ctx, int probedRow, int column, const int *signMap,
                           int nOpen, int status);

// ---- Coefficient strengthening --------------------------------------------------------

// Drops the zero entries of the record's row-wise and column-wise matrices.
void prop_compact_rows(BnbContext *ctx);
// Strengthens coefficients of the switched columns of the variable-bound records (and
// of their binaries in 'G' rows slack at 0) in every other inequality row.  The areas'
// sizes bound the change lists (min(intSize, dblSize) / 2 each).  1 changed plus 1
// compacted, or 2001 / 2015 when the working model refuses an edit (out of memory /
// otherwise).
int prop_vub_coef_strengthen(BnbContext *ctx, double *lb, double *ub, double *rhs, int *intArea,
                             double *dblArea, int intSize, int dblSize);
// Strengthens inequality rows: the variable-bound step, integer coefficient tightening
// for every integer column, and switch-row pairs.  1 changed plus 1 compacted, or
// 2001 / 2015 when the working model refuses an edit (out of memory / otherwise).
int prop_coef_strengthen(BnbContext *ctx, double *lb, double *ub, double *rhs, int *intArea,
                         int intSize, double *dblArea, int dblSize);

// ---- Objective tightening through linking rows ----------------------------------------

// Sets one coefficient in the record's two matrices (existing entries only) and the
// working model; the working model's code.
int prop_set_coefficient(BnbContext *ctx, int row, int col, double value);
// Upper bounds of columns linked to two or more objective columns, and the binary's
// coefficient of switch rows whose members are all linked, from the room that the
// objective limit U (the model's sense) leaves above the objective's least value.  The
// two work areas may be null.  1 changed, 0 nothing, 2015 on a refused model edit.
int prop_objective_link_tighten(BnbContext *ctx, int *rowList, double *rowWork, double *lb,
                                double *ub, double U);
// ---- Coefficient changes, column implied bounds, dominated columns, single-column
// ---- propagation and dual reductions ---------------------------------------------

// Column col's coefficients in the n listed rows become values in the working model
// and, with updateRecord, in the record's column-wise matrix (existing entries only;
// the row-wise matrix is the caller's).  The working model's result code.
int prop_modify_row_coefs(BnbContext *ctx, int col, int n, const int *rows, const double *values,
                          int updateRecord);
// Ends the integral-slack marks of the listed rows where col's new coefficient (values)
// is fractional or col is continuous.
void prop_end_integral_slacks(BnbContext *ctx, int col, int n, const int *rows, const double *values);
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
// Whether inequality row r is known to be met with equality at the optimum the search
// keeps: flagged tight now, or given a slack bound of 0 for the whole search.  The cut
// separators take that bound as the row's slack range, so a dual fixing that leaves the
// row slack would lose every point their cuts keep.
bool prop_row_held_tight(const BnbContext *ctx, int r);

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

// ---- Probing engine ------------------------------------------------------------------

struct ChangeRecord;
// Probes the first `limit` of the nCandidates columns (binaries both ways, short set
// rows member by member, general integers by range splits and bound steps) and makes
// permanent what the outcomes imply.  savedLower/savedUpper hold the node's integer
// bounds and receive every permanent change; probeLower/probeUpper (may be null) are
// the probe bounds of continuous columns.  Slack rows give records (capacity 0: none).
// The count of permanent changes, -1 when the node is infeasible, 0 with *error set
// (2023, 2017 from the dispatcher; 2015 on a refused working-model edit).
int prop_probe_columns(BnbContext *ctx, int limit, int nCandidates, int *candidates, int *nRecords, int *rowMark,
                       int *rowRecordIndex, int *colMark, int *queue, int queueLength, int *literals,
                       ChangeRecord *records, int recordCapacity, double *probeLower, double *probeUpper,
                       int *savedLower, int *savedUpper, int *changed, int *mergeList, double *mergeSaved,
                       int repeat, int costTest, double gap, double costFactor, double costSlack,
                       double slackTol, int *setRowMarks, int *error, double *valueBuffer);

// ---- Node bound tightening driver -----------------------------------------------------

// Tightens the published bounds of the current node (the root): reduced-cost
// tightening, propagation rounds, the row test with node probing, the set-row group
// step or dual reductions, integral rounding, objective link tightening, coefficient
// strengthening, then the bounds go to the context, the working model, the row slack
// bounds and the cut pool.  markFixings marks fixed integer columns.  -1 infeasible, 1
// a bound tightened, 0 nothing; *error (may be null) 0, 2001, or 2015 when the working
// model refuses a change (the result is then 0).  Nothing unless bit 2 of the tree
// level is set.
int prop_node_tighten(BnbContext *ctx, int *error, int markFixings);

// ---- Objective tests on the objective-impact list --------------------------------------

// -1 when moving binary `column` up (1) or down (0), with the moves it forces through
// set rows, cannot meet `limit`: in upper mode the objective's least value reaches the
// limit, in lower mode its largest value stays below it.  queue holds nCols + nRows
// ints; colMark and rowMark are zero on entry and on return.  0 otherwise.
int prop_obj_implication_test(int column, int up, BnbContext *ctx, const double *lb, const double *ub,
                              double limit, int upperMode, int *queue, int *colMark, int *rowMark);
// The two tests of the node tightening against the upper limit U and the lower limit L
// (model sense): each fixes at most one binary of the list the other way, in lb/ub and
// the integer bounds with the activities.  1 when a column was fixed, else 0.
int prop_obj_cutoff_fixings(BnbContext *ctx, double *lb, double *ub, double U, double L);
