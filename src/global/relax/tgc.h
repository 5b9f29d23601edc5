// Outer-approximation cuts of the convex model at a point: the walk over the
// relaxation model's defining rows with the tangent rules of its operators, the
// recorded cuts (declared convexity and semidefinite cuts on product cliques) kept in
// the relaxation model's cut table, and the deletion of slack cut rows.
//
// Three models take part: the convex model C (kind 2), which receives the cut rows;
// the relaxation model A (kind 1, C's parent), whose defining rows are walked and whose
// instruction list owns the cut table and the product cliques; and the global model
// (A->gop_top_model), whose property list KXsetConstraintProperty fills.  C's and the
// global model's columns are A's first columns in the same order.
#pragma once

#include "global/relax/relax.h"
#include "nlp/loader/records.h"

// --- The cut table ----------------------------------------------------------------------

// Room for one more entry: 100 entries at the first cut, then doubled whenever an
// append finds capacity <= count + 1.  0 or 2001.
int tgc_table_reserve(TangentCutTable *t);
// Appends an entry (kind, source, sense, rhs, n coefficients) whose row will be row;
// the table must have room (tgc_table_reserve).  0 or 2001.
int tgc_table_append(TangentCutTable *t, int kind, int source, char sense, double rhs, int n,
                     const double *coef, int row);
// The relaxation model's table; null when it has none.
TangentCutTable *tgc_table_of(KXmodel atomic);

// --- Rules per operator ------------------------------------------------------------------

// The arguments of every rule: the convex and relaxation models, the cut point and the
// point of the previous pass (indexed by the relaxation model's columns), the row walked,
// the operator word, the walk stack and its top, and the degree flag.
struct TgcCall {
  KXmodel C, A;
  double *x;
  const double *xprev;
  int row, pos;
  RlxOperandStack *st;
  int *top;
  int addDeg;
};

int tgc_cut_univariate(TgcCall &c, int convex);
int tgc_cut_sin(TgcCall &c);
int tgc_cut_cos(TgcCall &c);
int tgc_cut_tan(TgcCall &c);
int tgc_cut_divide(TgcCall &c);
int tgc_cut_power(TgcCall &c);
int tgc_cut_peb(TgcCall &c);
int tgc_cut_xexpnax(TgcCall &c);

// Shared by the rule files.
struct TgcOperand {
  int begin = 0, end = 0;
  bool constant = false;
  int col = -1;  // a column operand, -1 for a constant or compound one
  double lo = 0.0, hi = 0.0, mid = 0.0, value = 0.0;
};
// Analysis of operand span [b, e) of the relaxation model's rows.  0 or the evaluator's
// error.
int tgc_operand(TgcCall &c, int b, int e, TgcOperand *o);
// The two operands of the rule's two-operand application.
void tgc_spans2(const TgcCall &c, int *b0, int *e0, int *b1, int *e1);
void tgc_span1(const TgcCall &c, int *b, int *e);
// Column k moved since the previous pass by at least the box tolerance.
bool tgc_moved(const TgcCall &c, int k);
// The defining row's column w when the application is followed by w MINUS at the row's
// end; -1 otherwise.
int tgc_defined_column(const TgcCall &c);
// First word of the application (its first operand's start).
int tgc_first(const TgcCall &c, int operands);
// Pops operands and leaves one result slot with varRefs 1.
void tgc_pop(TgcCall &c, int operands);
// The violation test, the tangent in k over [lo, hi] and, with the degree flag, the
// tangents at several points around mid (sense by side).  violation: run the test.
int tgc_tangent(TgcCall &c, int first, int w, int k, double lo, double hi, double mid, int side,
                bool violation);
double tgc_flt(KXmodel m);
double tgc_box(KXmodel m);

// --- Rows of one defining row and the driver ------------------------------------------------

int tgc_cut_row(KXmodel C, KXmodel A, double *x, const double *xprev, int set, int row,
                RlxOperandStack *st, int top, int addDeg);

// --- Recorded cuts -------------------------------------------------------------------------

int tgc_add_property_cuts(KXmodel C, KXmodel A, KXmodel G, const double *x);
int tgc_add_clique_psd_cuts(KXmodel C, KXmodel A, const double *x);
int tgc_add_psd_cuts_subset(KXmodel C, KXmodel A, int clique, int k, const int *positions,
                            double *matrix, double *vectors, double *values, const double *x);
// One row: coefficients of magnitude at most 2.2e-16 dropped, repeated columns merged.
int tgc_add_merged_row(KXmodel m, int n, char sense, const double *coef, const int *cols,
                       double rhs);
int tgc_compare_ints(const void *a, const void *b);

// --- Cut-row bookkeeping ---------------------------------------------------------------------

// The deletion pass shared by rlx2_drop_slack_cuts and add_recur_tgcuts.
int tgc_delete_slack_rows(KXmodel C, KXmodel A);
// Box load: every entry's row becomes -1, then the listed entries pending (0).
void tgc_mark_listed_pending(KXmodel atomic, const int *list, int count);
