// The flow cover separators: bound and slack substitution of mixed rows, implied column
// bounds, lifted flow cover cuts ("FLOW"), knapsack flow cover cuts ("FLOS"), flow cuts
// on single model and tableau rows, the separation of derived rows (aggregations of
// rows, with slack terms) and the flow separator on aggregated rows of the cut rounds.
//
// Term indices of derived rows: j < n is column j, n + r the slack b_r - a_r x of row r
// (model row r < m, pool cut r - m otherwise).  All bounds are the cut workspace's (the
// bounds the round separates under); every routine puts the context's scratch back at
// rest before it returns.
#pragma once

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

// ---- Bound substitution ----------------------------------------------------------------
// Rewrites the row sum coefs[i] t_{cols[i]} (<= rhs for orientation +1, >= rhs for -1) in
// place: continuous columns, and integer columns with variable bounds, are replaced by
// the bound on the side that keeps the row valid (simple bound, variable bound on a
// binary partner, or the definition through a two-column row).  A fixed column leaves
// the row with its contribution moved into the right-hand side.  positions (per column,
// -1 at rest) may be null.  mode 0 or 1 (loosen: in mode 1 give the row up when mode 1
// would loosen nothing).  0 rewritten; -1 nothing to do (count 0 for the mode-1 give-up);
// 2 or 3 (by orientation) a needed bound is missing and the row is untouched; 2 with
// count and rhs 0 when a two-column link fails.
int flow_check_flow_row(BnbContext *ctx, CutWorkspace *work, int *count, int orientation, int row, int *cols,
                        double *coefs, double *rhs, const double *x, int *positions, int mode, int loosen);
// The variant that weighs the modes the other way round; mode 2 also drops columns whose
// variable upper bound partner costs something and sits in no other row.
int flow_check_flow_row2(BnbContext *ctx, CutWorkspace *work, int *count, int orientation, int row,
                         int *cols, double *coefs, double *rhs, const double *x, int *positions, int mode);

// ---- Slack substitution ------------------------------------------------------------------
// Rewrites the cut sum coefs[i] t_{cols[i]} (sense by senseIndicator: > 0 '<=', < 0 '>=')
// over columns only: slack terms whose sign only loosens the cut are dropped, the others
// replaced by their rows' definitions; the result is sorted by column and strengthened.
// cols and coefs must hold max(*count, n) entries.  The work arrays (the slack list,
// n-sized dense array) may be null.
void flow_substitute_slack_terms(BnbContext *ctx, CutWorkspace *work, double *rhs, int *count, int *cols,
                                 double *coefs, int *listRows, double *listCoefs, double *dense,
                                 int senseIndicator, const double *x);

// ---- Implied column bounds -----------------------------------------------------------------
// Bounds of column j that its rows imply through the row-activity record: bit 2 when *L
// (starting at lb[j]) rose, bit 4 when *U (starting at ub[j]) fell.
int flow_column_implied_bounds(BnbContext *ctx, const double *lb, const double *ub, int j, double *L,
                               double *U);
// The upper side alone: bit 4 and *U exactly as flow_column_implied_bounds gives them.
int flow_column_implied_upper(BnbContext *ctx, const double *lb, const double *ub, int j, double *U);

// ---- Lifted flow cover cuts ("FLOW") ---------------------------------------------------------
// One inequality sum val[i] t_{idx[i]} (<= rhs, or >= rhs for sense -1) read as a single-
// node flow set; a violated lifted flow cover cut goes to cand (when given; slack terms
// replaced first when substitute is set) or, without cand, into the pool.  1 when a cut
// was recorded or added, else 0.
int flow_flow_cuts(BnbContext *ctx, CutWorkspace *work, int sense, int nnz, const int *idx, const double *val,
                   double rhs, const double *x, double minViolation, int cutLimit, int *cutCount,
                   CutCandidate *cand, int substitute, int row);

// ---- Knapsack flow cover cuts ("FLOS") -------------------------------------------------------
// The same inequality with the cover chosen by a covering knapsack; a violated cut is
// offered to cand (directAdd: a cut of two or more entries goes into the pool instead).
// Returns 0.
int flow_flos_cuts(BnbContext *ctx, CutWorkspace *work, const double *x, int nnz, int sense, double rhs,
                   const int *idx, const double *val, double minViolation, int cutLimit, int *cutCount,
                   CutCandidate *cand, int directAdd, int row);

// ---- Flow cuts from single rows ---------------------------------------------------------------
struct FlowRowCall {
  int row;              // model row of the inequality, -1 for a tableau row or a combination
  int cutLimit;
  int *cutCount;
  const double *x;
  CutWorkspace *work;
  double rhs;
  int sense;            // +1 '<=', -1 '>='
  int nnz;
  const int *idx;
  const double *val;
  double minViolation;
  CutStats *stats;      // may be null
  unsigned families;    // cut-level mask; bit 4 runs the flow cover separators
  int slackRound;       // allow the round with the row's slack column
  CutCandidate *cand;
  int addBest;          // strengthen and add the best candidate at the end
  int netRhs;           // rhs is net of fixed columns (model rows built without them)
};
// Per-row entry: 1 when a cut was added to the pool, else 0 (the best cut stays in cand).
int flow_basis_flow_row(BnbContext *ctx, const FlowRowCall &call);
// Substitutes tight variable lower bounds into the row (in place): 0, or -1 with *nnz 0
// when there is nothing to substitute.  netRhs: the row holds no fixed column's share.
int flow_substitute_vlbs(BnbContext *ctx, CutWorkspace *work, int *nnz, int sense, int *idx, double *val,
                         double *rhs, const double *x, int netRhs);

// ---- Aggregated tableau rows -------------------------------------------------------------------
// The aggregating separator on a row without a start row (a tableau row: an equation over
// columns and slack terms n + r, read in direction +1 as '<=', -1 as '>='): the row and
// its aggregations with further model rows, which eliminate continuous columns away from
// their bounds, go through the per-row separator and the flow cover separators, and a
// better cut replaces the one cand holds.  Nothing is added to the pool.  Afterwards
// cand->sense is non-zero exactly when cand holds a cut; the result is 1 then, else 0.
int flow_aggregated_row_cut(BnbContext *ctx, CutWorkspace *work, int direction, int len, const int *idx,
                            const double *coefs, double rhs, const double *x, double tau, unsigned mask,
                            int cutLimit, CutCandidate *cand);

// ---- Derived rows --------------------------------------------------------------------------------
// Separation attempts on a derived row during an aggregation; the best cut lands in cand.
// In slack mode the slack terms (n + rows[k], slackMult[rows[k]]) of the listed
// inequality rows join the row.  1 when the substitution attempts ran, else 0.
int flow_separate_derived_row(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int len,
                              const int *cols, const double *coefs, const double *slackMult, double rhs,
                              int orientation, int startRow, int nRows, const int *rows, double tau, int tries,
                              int slackMode, unsigned mask, int cutLimit, int full, int *cutsAdded);
// The attempts once more at the end of an aggregation ("FLOS" included), then the
// candidate's cut with its slack terms replaced goes into the pool (add set) or becomes
// a bound change.  -1 nothing added, 1 a cut found and add clear, 2 a cut added.
int flow_emit_derived_cut(BnbContext *ctx, CutWorkspace *work, int orientation, int len, const int *cols,
                          const double *coefs, double rhs, const double *x, int slackMode, double tau,
                          unsigned mask, int startRow, int cutLimit, int *cutsAdded, CutStats *stats,
                          CutCandidate *cand, int add, int skip);
