// Component decomposition at the branch-and-bound root and its exact methods.
#pragma once

#include <vector>

#include "decomp/knapsack.h"

struct BnbContext;
struct BbLpData;

// Connected components of the unfixed columns (lower < upper, not columnSkip[j] < 0)
// and the active rows (not 'N', not rowSkip[r]).  labels (n + m + components ints):
// column labels (-1 fixed or skipped, else k >= 1), row labels (0 or k), then the row
// count of each component.  queueAndMarks holds capacity ints (at least 2m).  Returns
// the number of components, 0 when the room is short or the model is nonlinear.
int dec_label_components(BnbContext *ctx, int *labels, int *queueAndMarks, int capacity,
                         const double *lower, const double *upper, int flag,
                         const int *rowSkip, const int *columnSkip);

// Hub binaries of very high degree whose fixing at zero splits the model; recorded in
// the context (hub_count, hub_cols, hub_split).  Returns the number recorded.
int dec_find_hub_binaries(BnbContext *ctx);

// Costs and right-hand sides of the working model with the fixed columns moved into the
// right-hand sides.  The _bounds variant fetches the bounds too (tightened by the
// context's own); 1, or 0 when the model data cannot be read.
int dec_reduced_rhs_bounds(BnbContext *ctx, double *rhs, double *lower, double *upper,
                           double *cost);
int dec_reduced_rhs(BnbContext *ctx, double *rhs, const double *lower, const double *upper,
                    double *cost);

// Exact methods on the columns with lower < upper (the others are fixed).  *status 0:
// x holds an optimal point and *objective its value (model sense, without the model's
// objective constant).  Return 0, 2001, 2017, 2023.
int dec_solve_component_dp(BnbContext *ctx, const double *lower, const double *upper,
                           const double *rhs, const double *cost, double *x, double *objective,
                           int k, int *status, double timeLimit);
int dec_solve_component_knapsack(BnbContext *ctx, const double *rhs, const double *lower,
                                 const double *upper, const double *cost, double *x,
                                 double *objective, int k, int *status, double timeLimit);

// One component solved as a silent sub-MIP: *result 1 optimal (x holds it on the
// component's columns), -1 infeasible, 0 otherwise.  Returns 0 or 2023.  columnLabel
// holds the column labels (negative for fixed columns) followed by the row labels;
// the sub-model takes the rows labelled component.
int dec_solve_component_mip(BnbContext *ctx, int component, const int *columnStart,
                            const int *columnList, const int *columnLabel, const double *lb,
                            const double *ub, double *x, int *result, int *rowMark);
// Progress callback of the component sub-models: adds the sub-model's counts to the
// parent's for the duration of the parent's dispatcher call; a stop answered there is
// kept in the parent search as well.
int dec_component_progress(KXmodel sub, int location, void *parentContext);

// Turns a decomposition-tree table back into the map of the columns of no tree alone
// (-1 for fixed columns and those of all-continuous components, 0 elsewhere): the
// remaining components are then searched as one tree.
void dec_drop_tree_table(BnbContext *ctx);

// The root decomposition: *outcome 0 settled, 1 go on, 3 right-hand sides unreadable.
int dec_root_components(BnbContext *ctx, int *outcome, double timeLimit);

// One search tree per component c with treeOf[c] set (q of them), the columns grouped
// by component in colStart/colList and label < 0 for solved columns.
void dec_build_tree_table(BnbContext *ctx, const std::vector<int> &label,
                          const std::vector<int> &colStart, const std::vector<int> &colList,
                          const std::vector<char> &treeOf, int q);

// Enumeration of small integer sets: the unfixed integer columns of range one are
// enumerated depth first, the other unfixed columns (free columns) completed at every
// leaf.  Returns 0, 2017, 2023 or the incumbent routine's status; *exhausted 1 only when
// the search ran to its end and reported a point.  In local mode the best point is kept
// in bestObjective / bestPoint (*found 1) instead of being offered as an incumbent.
int dec_enumerate_ints(BnbContext *ctx, const double *relaxPoint, const double *weights,
                       int *exhausted, int *intWork, double *realWork, int intCapacity,
                       int realCapacity, int stopAtFirst, int localMode, int *found,
                       double *rowRhs, double *bestObjective, double *bestPoint);
// The enumeration of one component of the root decomposition (columns cols, rows rows,
// bin of them binaries), with the other components held at zero through rhsW, lbL and
// ubL (the component's own values inside).  *solved 1 when it ran to its end and its
// best point, which then stands in x on the component's columns, meets the component's
// rows.  Returns 0, 2017 or 2023.
int dec_enumerate_component(BnbContext *ctx, const int *cols, int count, const int *rows, int rowCount, int bin,
                            double *rhsW, double *lbL, double *ubL, double *x, int *solved);
// Row tests of the enumeration (current integer bounds by slot).  The column test answers
// -1-r for an infeasible row r, k+1 when all k rows of the column are redundant, else 0.
int dec_enum_check_column(BnbContext *ctx, int column, const double *rowRhs,
                          const int *currentLower, const int *currentUpper, double tol,
                          int *tightestRow, double *tightestScore,
                          const double *coefficientMaxima, int chosen = 0);
int dec_enum_check_rows(BnbContext *ctx, BbLpData *lp, const double *rowRhs,
                        const int *integerLower, const int *integerUpper, double tol, int flag,
                        int *tightestRow);
// Free columns of the enumeration: 1 when every one can be determined from the rows
// once the enumerated columns are fixed (*count of them in list, determination order),
// else 0.  rowCount holds m ints, list n.
int dec_enum_collect_free(BnbContext *ctx, int *count, int *list, int *rowCount);
// Gives every listed free column its objective-best value allowed by its rows; 1 on
// success.  The activities of the context's row record are as on entry on return.
int dec_enum_complete_free(BnbContext *ctx, double *x, double *objective, const double *rowRhs,
                           const int *currentLower, const int *currentUpper, const int *list,
                           int count, double *rowValues, int *rowValuesComputed);

// Components of the unfixed integer columns once the unfixed continuous columns are left
// out (fewer than 50 of them, or fewer than one in fifty unfixed columns, and at least
// one): 1 with a label per column in labels (component from 1, 0 for fixed and
// continuous columns) when there are two components or more and not too many, else 0.
// A (cA ints) and B (cB ints) are lent work space.
int dec_label_int_components(BnbContext *ctx, int *labels, int *A, int *B, int cA, int cB);

// Enumerated sub-MIPs over listed range-one integer columns (the hub binaries): every
// combination of their values, depth first with the enumeration's row tests; at each
// leaf the rest of the model, with the cut pool's rows, is solved as a sub-MIP and a
// better point offered as incumbent.  *complete 1 when every combination was searched
// (or the rows are infeasible before any fixing).  0, 2017, 2023, or the stop status of
// a sub-MIP (2016, 2023, 2037).  The context's integer bounds are as on entry on return.
int dec_enumerate_submips(BnbContext *ctx, int count, const int *columns, const double *relaxPoint,
                          const double *weights, int *complete, int *intWork, double *realWork, int intCapacity,
                          int realCapacity, int stopAfterFirstLeaf, double timeLimit);
// Comparator of score records (an int column and a double score), ascending by score.
int dec_cmp_record_score(const void *a, const void *b);
