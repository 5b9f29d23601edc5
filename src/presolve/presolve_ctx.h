// The working context of LP/NLP presolve, handed to every pass and undo writer, and
// the declarations that the passes share.
#pragma once

#include <cmath>
#include <vector>

#include "kavor.h"
#include "mip/prop/bb_lpdata.h"
#include "presolve/presolve_record.h"
#include "runtime/timestamp.h"

struct LpOptions;

// Size counters that every reduction keeps up to date.
struct PresolveCounts {
  int rows;
  int cols;
  int unused;
  int intCols;
  int binCols;
  int nnz;
  KXmodel model;
};

// Undo record types of LP/NLP presolve (the last int of each record).
enum LpUndoType {
  LPU_ROW_REMOVED = 2,
  LPU_COL_FIXED = 3,
  LPU_COL_FROM_ROW = 5,
  LPU_COL_MAP = 6,
  LPU_COLS_MERGED = 8,
  LPU_ROW_MAP = 11,
  LPU_ROW_DROPPED = 12,
  LPU_ROWS_MERGED = 13,
  LPU_SLACK_ADDED = 14,
  LPU_SLACK_REMOVED = 15,
  LPU_NL_SUBST = 16
};

// Bits of the presolve level word.
enum LpPresolvePass {
  PRE_PASS_SP1 = 2,
  PRE_PASS_SPB = 4,
  PRE_PASS_SDB = 8,
  PRE_PASS_ELI = 16,
  PRE_PASS_DCP = 32,
  PRE_PASS_DRP = 64
};

// Pass and toolkit results.
enum {
  PRE_R_NONE = 0,
  PRE_R_CHANGED = 1,
  PRE_R_REMOVED = 2,
  PRE_R_NOMEM = 3,
  PRE_R_INTERRUPT = 4,
  PRE_R_TIMELIMIT = 5,
  PRE_R_INFEASIBLE = -1,
  PRE_R_UNBOUNDED = -2
};

// Quadratic objective terms made by the 'spq' substitutions, in working columns and
// the model's convention (an off-diagonal pair once: value x_i x_j; a diagonal term:
// value x_i^2 / 2), with the columns substituted out.
struct QuadAddTerms {
  std::vector<int> substituted;  // per working column, 1 once substituted by 'spq'
  std::vector<int> col1, col2;   // col1 <= col2
  std::vector<double> value;
  int count() const { return static_cast<int>(value.size()); }
};

struct LpPresolveCtx {
  double *lb;
  double *ub;
  std::vector<double> rhs;
  std::vector<double> cost;
  // Per working column, the size of the terms its cost was summed from (|c| as given,
  // plus each share moved onto it by a substitution); empty when not kept.
  std::vector<double> costSize;
  std::vector<int> colCount;   // live entries per working column; -1 once removed
  BbLpData *work;
  signed char *isInt;          // never filled on the continuous paths
  std::vector<int> colBasis;   // start basis (columns incl. slack slots), empty if none
  std::vector<int> rowBasis;
  std::vector<int> rowSlack;   // 1 + slack column of a row, 0 for none
  std::vector<int> slackRow;   // 1 + row of a slack column, 0 for other columns
  PresolveRecord *record;
  const LpOptions *options;
  int keepBasis;
  int protectNonlinear;
  int level;
  double feasTol;
  double optTol;
  // Logging and polling
  KXmodel model;
  int printLevel;
  double timeLimit;
  TimeStamp startTime;
  int passes;
  PresolveCounts counts;
  QuadAddTerms quadAdd;
};

inline bool pre_has_basis(const LpPresolveCtx *c) { return !c->colBasis.empty(); }
// Column k's cost received ratio times column j's cost: its term size grows by the
// share of j's.
inline void pre_cost_share_moved(LpPresolveCtx *c, int k, int j, double ratio) {
  if (c->costSize.size() != c->cost.size()) return;
  c->costSize[k] += std::fabs(ratio) * c->costSize[j];
}
inline bool pre_row_live(const LpPresolveCtx *c, int i) {
  return !(c->work->rowFlags[i] & BB_ROW_REMOVED);
}
// The first entry of column j in a live row with a nonzero coefficient: its row in *row
// and value in *coef, or *row = -1 when there is none.
inline void pre_col_first_live_entry(const LpPresolveCtx *c, int j, int *row, double *coef) {
  *row = -1;
  *coef = 0.0;
  for (const BbEntry &e : c->work->colMatrix[j])
    if (e.value != 0.0 && pre_row_live(c, e.index)) {
      *row = e.index;
      *coef = e.value;
      return;
    }
}

// Row activity counters: constant-time updates when one entry of a row changes, and
// the classification of a row from its counters (-1 cannot be satisfied, 1 redundant,
// 0 neither or not decidable).  loFinite/hiFinite say which bounds count.
void pre_row_activity_remove(BbLpData *lp, int row, double a, double lo, double hi, int loFinite,
                             int hiFinite);
void pre_row_activity_add(BbLpData *lp, int row, double a, double lo, double hi, int loFinite,
                          int hiFinite);
void pre_row_activity_update(BbLpData *lp, int row, double aOld, double aNew, double lo,
                             double hi, int loFinite, int hiFinite);
int pre_row_is_redundant(const BbLpData *lp, int row, double feasTol, double fixTol);
// The size of the terms of row i as loaded: |b_i| plus, for each entry, |a_ij| times the
// largest finite bound of its column (its value once fixed).  A miss of a row proves
// infeasibility only beyond the feasibility tolerance times 1 + this size: the
// right-hand side holds the rounding of every term that a fixing took into it.
double pre_row_term_size(const LpPresolveCtx *ctx, int i);

// The working copy of model: the row-activity record with bound copies and activity
// arrays, spareCols column slots for slack columns and coefficients below dropTol left
// out (entries of the nonlinear pattern are kept, with their own value), and the
// right-hand sides and costs (cost sized for the slack slots).  0 or the build's code.
int pre_working_copy(KXmodel model, BbLpData *work, int spareCols, double dropTol,
                     std::vector<double> *rhs, std::vector<double> *cost);

// Working matrices.
// Drops entries of removed rows and columns and zero coefficients from the column-wise
// matrix and rebuilds the row-wise copy.
void pre_compact_matrices(LpPresolveCtx *ctx);
// Rebuilds the row-wise copy from the column-wise matrix.
void pre_rebuild_rows(LpPresolveCtx *ctx);
// Rebuilds the column-wise matrix from the row-wise copy (each column then lists its
// rows in ascending order).
void pre_rebuild_cols(LpPresolveCtx *ctx);
// Drops entries of removed rows and columns and zero coefficients from the column-wise
// matrix and sets each live column's count; the row-wise copy is left as it is.
void pre_compact_columns(LpPresolveCtx *ctx);
// Finds the lists (list t holds index[k] and value[k] for k from begin[t] to
// begin[t + 1]; entries in index order, indices below dim; an empty list takes no
// part) that are scalar multiples of one another; link receives the groups as
// dup_find_duplicates leaves them.  False when no two lists match.
bool pre_find_parallel(const std::vector<int> &begin, const std::vector<int> &index,
                       const std::vector<double> &value, int dim, std::vector<int> *link);
// Live entries of row i (live column, nonzero coefficient).
int pre_row_live_entries(const LpPresolveCtx *ctx, int i);

// Undo writers.  1 on success, 0 when the undo push failed.
// Column j fixed at its lower bound lb[j] (== ub[j]) and removed from its rows: record
// 3 with the source rows R1, R2 of its bounds, the row R3 whose dual stays out of the
// stored reduced cost and the bounds L, U before presolve fixed it.
int pre_fix_col_lp(LpPresolveCtx *ctx, PresolveRecord *record, int j, PresolveCounts *counts,
                   int R2, int R1, double L, double U, int allowBasic, int R3);
// As pre_fix_col_lp, but row rKeep (coefficient aKeep) is listed last and keeps its
// right-hand side; the caller deals with that row.
int pre_fix_col_keep_row(LpPresolveCtx *ctx, PresolveRecord *record, int j,
                         PresolveCounts *counts, int R2, int R1, double L, double U,
                         int allowBasic, int R3, int rKeep, double aKeep);
// As pre_fix_col_lp, with j's entries from the caller's list.
int pre_fix_col_list(LpPresolveCtx *ctx, PresolveRecord *record, int j,
                     const std::vector<BbEntry> &entries, PresolveCounts *counts, int R2, int R1,
                     double L, double U, int allowBasic, int R3);
// Row r removed (record 2); with updateColumns the live counts of its columns drop.
int pre_remove_row_lp(int r, LpPresolveCtx *ctx, PresolveRecord *record,
                      PresolveCounts *counts, int updateColumns);

// Column j computed from equality row r (record 5), with partner column k (-1 for
// none); built from the working matrix, changes nothing else.
int pre_push_col_from_row(LpPresolveCtx *ctx, PresolveRecord *record, int r, int j, int k);
// Row r dropped with its coefficients (record 12), with partner row r2 (-1 for none).
int pre_push_dropped_row(LpPresolveCtx *ctx, PresolveRecord *record, int r, int r2);
// Rows r1, r2 merged with factor rho (record 13); list holds n columns.
int pre_push_merged_rows(LpPresolveCtx *ctx, PresolveRecord *record, int r1, int r2, int u,
                         double rho, int n, const int *list);
// Column j substituted through row r of a nonlinear model (record 16).
int pre_push_nl_subst(LpPresolveCtx *ctx, PresolveRecord *record, int r, int j, int k,
                      double gamma);

// Passes.
int pre_add_slacks(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts);
// Gives inequality row i a slack column (coefficient +1 for 'L', -1 for 'G'; bounds
// [0, inf); a basic row hands its status to it) and makes the row an equality.  The
// caller checks that a spare column slot is left.  False when the undo push failed (the
// row keeps its sense).
bool pre_add_row_slack(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                       int i);
int pre_end_pass(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts);
// 'spq': a column with one entry, in a linear equality row where it is implied free,
// and in exactly one product term of the objective is substituted out through the row;
// the product turns into a cost and new terms (ctx->quadAdd).  1 something substituted,
// 0 nothing, 3 an undo push failed.
int pre_nonlinear_pass(LpPresolveCtx *ctx, KXmodel model, PresolveCounts *counts,
                       PresolveRecord *record);
// countersCurrent: the caller knows that every live row's activity counters are as a
// recomputation would leave them (nothing has changed since the last pass recomputed
// them); the rows then keep them until this pass first changes something.
int pre_core_reductions(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                        int first, int final, int eliDone, int *rowsRewritten,
                        bool countersCurrent = false);
// boundsMoved (may be null) is set when crossed bounds were brought together, a change
// the result code does not report.
int pre_column_reductions(LpPresolveCtx *ctx, PresolveRecord *record, PresolveCounts *counts,
                          int first, bool *boundsMoved = nullptr);
int pre_pass_loop(LpPresolveCtx *ctx, int level, int elimFill, int *changedOut);

// Passes of the later reductions; each reports that it reduced nothing.
int pre_doubleton_eq_lp(LpPresolveCtx *ctx, int row);
int pre_row_singleton_cols_lp(LpPresolveCtx *ctx, int row, const std::vector<int> &cols);
// countersCurrent as for pre_core_reductions.
int pre_forcing_rows(LpPresolveCtx *ctx, bool countersCurrent = false);
int pre_implied_fix_cols(LpPresolveCtx *ctx, bool countersCurrent = false);
int pre_dual_bounds(LpPresolveCtx *ctx);
int pre_dup_rows(LpPresolveCtx *ctx);
int pre_dup_columns(LpPresolveCtx *ctx);
int pre_eliminate(LpPresolveCtx *ctx, int firstMode, int compactFirst, int fillParam,
                  int *infeasibleOut);

// Logs a pass line and polls the dispatcher; 0, 4 (interrupt) or 5 (time limit).
int pre_log_pass(LpPresolveCtx *ctx, const char *tag, int code, int force);

// Quadratic terms of the reduced model.  Terms whose columns are both kept stay (rows
// and columns renumbered; -1 for the objective); a fixed column (at lb) moves its share
// into costs, row coefficients (linear, by new column, new rows), right-hand sides and
// the objective constant.  Terms of removed rows are dropped.
struct QuadSplit {
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
  std::vector<int> linearStart;   // newCols + 1 starts into linear, empty for none
  std::vector<BbEntry> linear;    // (new row, coefficient) per new column
};
// rowMap / newIndex: old row / working column to new index, -1 when removed.
// 0, 2001 or 2015 when the model's terms cannot be read.
int pre_split_quad_terms(KXmodel model, const LpPresolveCtx *ctx, const std::vector<int> &rowMap,
                         const std::vector<int> &newIndex, std::vector<double> *rhs,
                         std::vector<double> *cost, double *objConstant, QuadSplit *out);

// When every column is gone: per row, the value its quadratic terms take at the fixed
// columns (0 for a row without them).  0, or 2015 when the model's terms cannot be read.
int pre_fixed_quad_row_values(KXmodel model, const LpPresolveCtx *ctx, std::vector<double> *value);

// Reduced model.  *result: 0 nothing removed, 1 built (in *reducedOut), 2 every column
// removed.  Returns 0 or an error code.
int pre_build_reduced_model(KXmodel *reducedOut, KXmodel model, PresolveRecord *record,
                            LpPresolveCtx *ctx, int *result);

