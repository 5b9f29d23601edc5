// Variable bounds for cut separation: for as many columns as the rows allow, an upper
// bound y <= ub_y * literal (or y <= coef * x_k) and a lower bound y >= coef * literal,
// the literal being a binary, the complement of a binary or a general integer.  They
// live in the cut workspace; the separators substitute them into the rows they work on.
//
// Literal codes: 0 none; k + 1 column k; n + k + 1 the complement 1 - x_k of binary k;
// -(r + 1) row r bounds the column but no literal expresses it.
#pragma once

struct BnbContext;
struct CutWorkspace;

// colMark bits of the workspace.
enum { CUT_VB_COEF_UPPER = 2, CUT_VB_INT_LOWER = 4 };
// rowMark bit: the row produced a coefficient bound.
constexpr unsigned char CUT_VB_ROW_COEF = 64;

// Full build: every rule, propagation, then column scores and the separation row order.
// skipActivity (tree nodes) leaves out the activity rule.  The workspace's rhs must hold
// the right-hand sides less fixed columns.
void cut_vb_build(BnbContext *ctx, CutWorkspace *w, const double *x, int skipActivity);
// Between rounds: drops bounds whose literal became fixed, re-derives the two-column
// rows, propagates and re-orders.  Returns n.
int cut_vb_refresh(BnbContext *ctx, CutWorkspace *w, const double *x);
// Quick rebuild of the literals with the node's right-hand sides (rowScratch, m).
int cut_vb_node_rebuild(BnbContext *ctx, CutWorkspace *w, const double *x, double *rowScratch);
// One sweep over the flow rows; the number of literals newly given.
int cut_vb_propagate(BnbContext *ctx, CutWorkspace *w, const double *x, int *rowMarks);
void cut_vb_drop_binaries(BnbContext *ctx, CutWorkspace *w);

// Column scores (distance from being uninteresting to a separator); returns n.
int cut_column_scores(BnbContext *ctx, CutWorkspace *w, const double *x);
// Row orders of the build (kinds per row, firstFlowCount kind-1 rows before the
// replacements) and of the refresh.
void cut_order_rows_build(BnbContext *ctx, CutWorkspace *w, const signed char *kind,
                          int firstFlowCount);
void cut_order_rows_refresh(BnbContext *ctx, CutWorkspace *w);
int cut_row_pair_cmp(const void *p, const void *q);
int cut_row_key_cmp(const void *p, const void *q);
