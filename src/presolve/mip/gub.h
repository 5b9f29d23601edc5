// The set-row reductions of the MIP presolve: the set-row group routine of the 'sgs'
// step with its stages (dominated literals, coefficient tightening of binary rows, the
// binary column scan with its fixings and substitutions), the cover-row step 'sg3',
// and the item lists and storage helpers of the GUB steps.
//
// A set row (class 3, or 15 stored negated) is read through literals: with orientation
// rho (+1 for class 3, -1 for class 15) column j enters as x_j when rho a_j > 0 and as
// 1 - x_j otherwise, and the row says that at most one literal is 1 (exactly one for an
// equality).  A cover row (class 4, or 22 stored negated) says that at least one is 1.
// Literal lists code x_j as j and 1 - x_j as ~j.
#pragma once

#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/mip_presolve.h"
#include "runtime/lmatrix.h"

// Row r is a live, linear set row of class 3 or 15 whose entries still have that form
// (binary columns, unit coefficients, the right-hand side of the class): its
// orientation, else 0.
int gub_set_row_orientation(const MipPresolveCtx *ctx, int r);
// The same for a cover row of class 4 or 22 (an inequality in both cases).
int gub_cover_row_orientation(const MipPresolveCtx *ctx, int r);
// Column j is a live binary: integer, bounds exactly 0 and 1, not in a cone or a
// nonlinear term.
bool gub_is_binary(const MipPresolveCtx *ctx, int j);
// Every live entry of row r lies on a live binary column.
bool gub_row_all_binary(const MipPresolveCtx *ctx, int r);
// The residual pair (right-hand side less the finite minimum and maximum activity) of
// a row with one binary placed at a value: at 0 a positive coefficient b raises the
// maximum side by b and a negative one the minimum side; at 1 the other way round.
struct GubPair {
  double smin, smax;
};
void gub_place(GubPair *p, double b, int v);
// Inequality row with counters act holds for every value of its other columns once
// its residuals are p (within the margin eps).
bool gub_settled(const MpreRowAct &act, const GubPair &p, double tau, double eps);
// Fixes live column j at v (0 or 1) through the toolkit; 1, or 3 when the undo record
// cannot be pushed.
int gub_fix(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v);

// State of one call of the set-row group routine, shared by its stages.
struct GubRun {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  double tau = 1e-10;   // zero tolerance: costs, equalities of residuals
  double eps = 1e-8;    // one-sided margin of residual tests
  int changed = 0;
  int repeat = 0;       // repeat flag of the column-scan passes
  std::vector<int> fixedList;
  std::vector<int> signMap;      // per column, 0 outside the literal-minimum step
  std::vector<int> colMark;      // per column, 0 between uses
  std::vector<int> rowMark;      // per row, 0 between uses
  std::vector<int> threeList;    // candidates of the three-entry substitution
  std::vector<char> threeListed;
  std::vector<int> deferred;     // deferred columns of the complement fixing (<= 100)
  std::vector<int> visited;      // rows marked in rowMark by the complement fixing
  int edges = 0;                 // the complement fixing may add conflict edges
  // Row forms read once and kept while the row's class, sense, right-hand side and
  // stored length stay as they were (every edit of a row changes one of them).
  struct RowForm {
    double rhs;
    int size = -1, classSense = 0;
    signed char setRho = 0, coverRho = 0;
  };
  std::vector<RowForm> form;
};
// Set-row and cover-row orientations of row r through the run's cache.
int gub_set_rho(GubRun *R, int r);
int gub_cover_rho(GubRun *R, int r);
void gub_run_init(GubRun *R, MipPresolveCtx *ctx, MipPresolveCounts *counts);

// Refreshes the working data (row classes and activities) before a GUB step: 0, 3
// memory, -1 infeasible.
int gub_refresh(MipPresolveCtx *ctx);

// The routine of the 'sgs' step; 0 nothing changed, 1 changed, 3 memory, -1
// infeasible, or the failing status of a reduction it calls.
int gub_set_row_groups(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh);

// Dominated literals of set rows (repeated while they fix something); status.
int gub_dominated_literals(GubRun *R);
// Coefficient reductions of class 23 and class 2 rows; status.
int gub_row_class_sweep(GubRun *R);
// Row i of class 2: coefficients clipped to the complemented right-hand side, columns
// fixed whose coefficient exceeds the slack, or the row rewritten as k times its big
// literals plus its small literals.  fixed (may be null) receives the last fixed
// column.  0 nothing, 1 changed, 3 memory.
int gub_row_coef_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i, std::vector<int> *fixed);
// Row i of class 23: its one non-unit coefficient reduced to the complemented
// right-hand side (the row class follows when it becomes a set row); 1 or 0.
int gub_single_coef_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i);

// Counters of one binary column in the column scan.
struct GubColCensus {
  int L = 0;
  int tight = 0, loose = 0, tightPair = 0, loosePair = 0;
  int setIneq = 0, setEq = 0, compl_ = 0, against = 0, coverIneq = 0;
  int loose14 = 0, rest6_14 = 0, big6 = 0;
  int lastTight = -1, lastLoose = -1, lastCompl = -1, lastNormal = -1;
  double aTight = 0.0, aLoose = 0.0;
};
void gub_col_census(GubRun *R, int j, GubColCensus *c);
// One pass of the binary column scan (pass number p); status.
int gub_column_scan(GubRun *R, int pass);
// The literal-minimum substitution of column j with its census; status.
int gub_literal_min(GubRun *R, int j, const GubColCensus &c);
// The complement-fixing dispatch of column j in pass p: 0 go on with the column, 1 a
// change was made (the column is done), or a failing status.
int gub_complement_dispatch(GubRun *R, int j, const GubColCensus &c, int pass);
// The deferred columns of the first pass; status.
int gub_complement_deferred(GubRun *R);
// Fixings from pairs of set rows that hold column j once as a literal and once as its
// complement, for the listed rows; 0, 1 changed, 3 memory, -1 infeasible.
int gub_complement_fixing(GubRun *R, int j, const int *rows, int nRows);
// The column-scan passes with the substitutions; status.
int gub_scan_passes(GubRun *R);
// Binary slack columns of two inequality rows; 0, 1, or a failing status.
int gub_binary_two_rows(GubRun *R);
// Columns of two entries, one in an equality set row of three members, eliminated
// from their other row by a multiple of the set row and then reduced as column
// singletons: the number of substitutions.  A failure of a singleton reduction is
// kept apart from the count, in *status (0 when none).
int gub_three_entry_subst(GubRun *R, int *status);

// Rows sparsified by the equality set rows of three to five members they overlap;
// the columns of such a row left with one entry go to the column-singleton reduction.
// 0, or a failing status.
int gub_sparsify(GubRun *R);
// Dominated literals of short set rows whose columns lie in no other set row, fixed at
// 0 by an exchange argument; 0, 1 fixed, 3 memory.
int gub_dominated_set_cols(GubRun *R);

// ---- Set-row merging ('sg2') -------------------------------------------------------
// Pair row R and at least four more pair rows around one pivot literal become R :=
// p l0 + l1 + ... + lp <= p (class 9), the others removed; 1 merged, else 0.
int gub_sg2_merge_pair_star(MipPresolveCtx *ctx, MipPresolveCounts *counts, int R);
// Marks of the set-row merging, zero between calls: per column the literal mark and the
// base position, per row the row mark.
struct GubSg2Marks {
  std::vector<int> lit, base, row;
};
// Base set row R against the set rows sharing its binaries: an implied row removed (with
// the literals an equality inside the other row leaves over fixed at 0), or a group whose
// literals lie in equally many of its rows merged into a clique row or, after the first
// call (firstCall 0), into a bounded-count row.  minc: the fewest GUB items of R's
// binaries; s1, s2: the entries rewritten rows grew by (total, largest).  0, 1 or 2
// changed, 3 memory.
int gub_sg2_merge_set_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int R, int minc, GubSg2Marks *W, int *s1,
                           int *s2, int firstCall);
// The set rows (and class-6 rows) of column j that hold a literal made true by j's
// upper bound get class 1.
void gub_mark_true_literal_rows(MipPresolveCtx *ctx, int j);
// The step 'sg2': phase 1 under level bit 0x100 (or phase1Only), phase 2 when phase 1
// changed nothing, repeat is not 0 and phase1Only is 0 (repeat 1: the first call since
// the model changed).  0 nothing changed, 2 changed, 3 memory, -1 infeasible.
int gub_pass_sg2(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh, int level, int repeat, int phase1Only);

// ---- Cover rows ('sg3') -----------------------------------------------------------
// 0 nothing changed, 2 changed, 3 memory, -1 infeasible (refresh only).
int gub_pass_sg3(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh);

// ---- Sort orders (qsort comparators) ------------------------------------------------
struct GubIntPair {
  int first, second;
};
// Int pairs (first, key): negative firsts before the others, then the key ascending;
// negative keys before the others, each group larger key first; the key ascending.
int gub_cmp_flagged_first(const void *a, const void *b);
int gub_cmp_second_desc(const void *a, const void *b);
int gub_cmp_second_asc(const void *a, const void *b);
// The three read only the first two ints, so they also order longer records that
// begin with two ints (the extension records of the overlap reductions).
// Real records: the key ascending (a NaN equal to everything); the key ascending with a
// tolerance of 1e-10, then the smaller second int first.
struct GubRealRecord {
  int first, second;
  double key;
};
int gub_cmp_real_asc(const void *a, const void *b);
int gub_cmp_cost_then_count(const void *a, const void *b);

// ---- Item lists and matrix room ---------------------------------------------------
// Items: every live set row, and one per unit binary of a class-6 row paired with the
// row's key column.  itemRow receives r or -1 - r per item, colItemBegin (n + 1) the
// prefix counts of the items per column; the item count.
int gub_items_build(const MipPresolveCtx *ctx, int *total, std::vector<int> *itemRow,
                    std::vector<int> *colItemBegin);
// The items of each binary column, in increasing item order (colItems of the total).
void gub_items_fill(const MipPresolveCtx *ctx, const std::vector<int> &itemRow,
                    std::vector<int> *colItemBegin, std::vector<int> *colItems);
// Per column (n + 1) the binary that a variable-upper-bound row (class 7, 12, 19 or
// 27) ties it to: +(y + 1) when it may be nonzero only with y = 1, -(y + 1) only with
// y = 0, 0 for none; a column of two such rows keeps the binary that lies in more
// items.  The number of linked columns.
int gub_vub_links_build(const MipPresolveCtx *ctx, std::vector<int> *vubLink, const std::vector<int> &colItemBegin);
// Row R of m (an LMatrix of nRows rows with removed flags) holds at least n slots, its
// entries at the front and the slots from n on cleared; 1, or 0 when the storage
// cannot grow (the matrix is then unchanged).
int gub_row_reserve(LMatrix *m, const unsigned *rowFlags, int R, int n);
// Column j of m gains one slot at its end; 1, or 0 when the storage cannot grow.
int gub_col_open_slot(LMatrix *m, int j);

// ---- Set-row literal fixing and extension -------------------------------------------
// The set-row pair routines read rows r1 and r2 of class 3 or 15 through their
// literals.  marks holds -(p + 1) for every live column of r1 at position p of r1's
// row-wise entries and 0 elsewhere; every column a routine fixes gets mark 0 and is
// appended to list (list[(*listCount)++]); after a fixing in r1 the marks of its
// other live columns give their new positions.  A fixed literal is set to 0.
//
// The literals that r1 and r2 hold alike are fixed; 1 when the rows share a live,
// unfixed column (whatever its literals), 0 when not, 3 memory.
int gub_fix_shared_literals(int r1, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                            int *listCount, int *list);
// The literals of r1 on columns outside r2 are fixed; 1 fixed, 0 none, 3 memory.
int gub_fix_first_only_literals(int r1, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                                int *listCount, int *list);
// The literals of r2 on columns outside r1 (known through the marks) are fixed; 1
// fixed, 0 none, 3 memory.
int gub_fix_second_only_literals(int r1, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                                 int *listCount, int *list);
// Set row r takes the n signed literals of lits (j for x_j, -1 - j for 1 - x_j; the
// list may be reordered): each enters both matrices in index order with coefficient
// rho or -rho, a complement moving rho across to the right-hand side.  Every listed
// column must be live, distinct and absent from r.  The room in both matrices is taken
// before anything is written, so a refusal changes nothing.  marks (may be null)
// receives -(p + 1) for r's live columns afterwards.  1 added, 0 refused.
int gub_row_add_literals(MipPresolveCtx *ctx, int r, int *marks, int *lits, int n, MipPresolveCounts *counts);
// Sets the literal of live column j whose coefficient times the row orientation is as
// to value (0 or 1): the column goes to the matching bound and leaves the model with
// its undo record.  1, or 3 when the record cannot be pushed.
int gub_set_literal(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double as, int value);
// The orientation a set row's literals are read with: -1 for class 15, else +1.
inline double gub_set_row_sign(const MipPresolveCtx *ctx, int r) {
  return ctx->lp->rowClass[static_cast<size_t>(r)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
}
// An entry with a nonzero coefficient on a live column whose bounds differ.
inline bool gub_entry_usable(const MipPresolveCtx *ctx, const MpreEntry &e) {
  return e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0 && ctx->lb[e.index] != ctx->ub[e.index];
}
// The number of entries of row r with a nonzero coefficient on a live column.
int gub_live_length(const MipPresolveCtx *ctx, int r);

// ---- Set-row overlap reductions -----------------------------------------------------
// What the overlap reductions keep of a partner q whose literals were collected for the
// extension of the base row: rowCode q, or -1 - q when every live literal of q lies in
// the base row or among the collected ones; the collected columns (litCount from
// litOffset of the literal buffer) and the third rows recorded with them (rowCount from
// rowOffset of the row buffer).
struct GubExtensionRecord {
  int rowCode, litCount, rowCount, litOffset, rowOffset;
};
// Base set row r against the partner set rows of pairs (row, key; at most 100, sorted
// here: negative keys first, each sign group larger key first).  marks holds -(p + 1)
// for r's live columns at position p of r's entries and 0 elsewhere.  Partner equality
// rows with one literal outside r give conflict edges; a partner holding every literal
// of r but one (with r's signs) is reasoned over with the third set rows of that odd
// literal: literals fixed, rows removed or made equalities, and r extended by the
// literals that the conflict graph or the third rows imply (the extension stage).
// The literal buffer (litCap >= ncols), the record buffer (recCap ints >= 5 count) and
// the row buffer (rowCap) are the caller's scratch.  Every fixed column gets mark 0
// and is appended to fixedList (may be null); *repeat is set to 1 when r grew.  With
// skip set only the pairs are sorted.  0 nothing changed, 1 changed (marks of r's live
// columns as on entry), 2 r removed, extended or decided (the caller clears the marks
// of r's columns), 3 memory, -1 infeasible.
int gub_overlap_row_reductions(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int rowCap, GubIntPair *pairs,
                               int *marks, int count, int skip, int *lits, GubExtensionRecord *recs, int litCap,
                               int recCap, int *rows, int *repeat, int *fixedList, int *fixedCount);
// g's coefficient on column c, 0 when absent (the row holds its entries in index order).
double gub_row_coef(const MipPresolveCtx *ctx, int r, int c);
// The lists of the set-row overlap phase that the complement scan of one set row reads
// and updates: the listed items (row numbers when stale), per item its row (itemRow,
// negative: skipped) and its hits (the columns of the scanned row it holds), per row
// 1 + a counted item of it (rowWork) and 1 + its set-row item (rowItem; may be null
// when stale), the fixed-column list, and the buffers handed to the overlap reductions.
struct GubScanLists {
  int itemCount = 0;
  const int *items = nullptr;
  int *itemRow = nullptr;
  int *itemHits = nullptr;
  int *rowWork = nullptr;
  const int *rowItem = nullptr;
  int stale = 0;
  int listKeep = 0;  // the closing pass of the phase
  int *touchedCols = nullptr;
  int *touchedCount = nullptr;
  int *lits = nullptr;
  int litCap = 0;
  GubExtensionRecord *recs = nullptr;
  int recCap = 0;
  int *rows = nullptr;  // may be null: no partial overlaps are collected
  int rowCap = 0;
  int *hitCap = nullptr;
  int *repeat = nullptr;
};
// Set row g (marks: -(p + 1) for its live columns, 0 elsewhere) against the set rows
// holding its columns opposite, then against the listed rows; the partial overlaps go
// to gub_overlap_row_reductions.  0 or 1 changed (marks as on entry but for fixed
// columns), 2 g removed or settled (g's marks 0), 3 memory, -1 infeasible, or a
// failing status of the routines it calls.
int gub_complement_row_scan(MipPresolveCtx *ctx, MipPresolveCounts *counts, int g, const GubScanLists *L,
                            int *marks);

// The literals of set row t on columns of mark 0 are fixed at 0 and appended to list;
// 1 fixed, 0 none, 3 memory.
int gub_fix_unmarked_literals(int t, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks, int *listCount,
                              int *list);

// Set row g takes the literals (as they stand in k) of k's live columns whose mark
// exceeds k's stored entry count plus threshold; scratch has room for k's entries.
// g is compacted and flagged for recomputation even when nothing qualifies; marks is 0
// over g's entries afterwards and *changed is set.  1, or 0 when the room in the two
// matrix copies cannot be had (nothing changed).
int gub_row_merge_marked_literals(MipPresolveCtx *ctx, int g, int k, int *marks, int *scratch,
                                  MipPresolveCounts *counts, int *changed, int threshold);

// ---- Conflict-graph pair reductions ('sgc') -----------------------------------------
// The step 'sgc': every live binary with conflict-graph neighbours is confronted with
// the rows it shares with them (fixings, equal and complementary pairs substituted
// out, literals dropped from cover rows, rows cut to the pair or rewritten as pair
// rows, coefficients tightened, set rows extended by its literal, conflict edges from
// equality set rows).  refresh: the working model is refreshed first.  0 nothing
// changed, 1 changed, 2 changed and an entry left a row (or a row was cut down or
// rewritten), 3 memory, -1 infeasible, or the failing status of a column-singleton
// reduction.
int gub_conflict_set_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh);
// Row keeps only its entries on columns a and b; a complemented literal (coefficient
// times the orientation m below 0) that leaves moves its coefficient into the
// right-hand side.  The row's stored entry count afterwards.
int gub_row_keep_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, int a, int b, double m);
// Row becomes the two-literal set row va x_a + vb x_b <= rhs (sense 'L', class 3).
void gub_row_make_pair_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, int a, int b, double va,
                           double vb, double rhs);
// The literal of col (x for a listed row i, ~x for -1 - i) enters each listed row that
// is still a set row without col; the list is sorted by row.  1 when a row took it,
// else 0.
int gub_setrows_add_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int col, int count, int *rows);
