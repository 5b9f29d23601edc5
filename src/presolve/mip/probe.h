// Probing of the MIP presolve ('pro'): each integer column is restricted in turn to the
// two sides of a split value, the consequences are propagated through the row activity
// counters and the conflict graph, and what holds on both sides (or follows from one
// side being infeasible) is kept.  The state shared by the routines of one call.
#pragma once

#include <vector>

#include "presolve/mip/mip_presolve.h"

struct MprbSetRow;

// Flags of a column's ProbeRecord.
enum {
  PROBE_FLAG_ONE = 2,        // some probe fixed this binary to 1
  PROBE_FLAG_ZERO = 4,       // some probe fixed it to 0
  PROBE_FLAG_EXCLUDED = 8,   // dependent side of a recorded equation: never probed again
  PROBE_FLAG_DONE = 16,      // probed, and nothing in its rows changed since
  PROBE_FLAG_FRUITFUL = 32,  // its last probe found something or used a widened step
  PROBE_FLAG_COEF = 64       // a coefficient strengthening was found and not applied
};

// coefA x_a + coefB x_b = rhs, found by probing (coefB is always -1).
struct ProbeEquation {
  int a, b;
  double coefA, coefB, rhs;
};

constexpr int PROBE_MAX_EQUATIONS = 250;

struct ProbeState {
  MipPresolveCtx *ctx = nullptr;
  MipPresolveCounts *counts = nullptr;
  PresolveRecord *rec = nullptr;
  int runIndex = 0, effort = 0, noLimits = 0, level = 0, allowFill = 1;
  // Tolerances: zero, feasibility and integrality.
  double z = 1e-10, ft = 1e-7, it = 1e-6;

  std::vector<int> cand;            // integer indices in probing order
  // Changed list of a probe side with its column marks (position + 1); the first
  // `forced` entries are the forced prefix (k: to the lower bound, -1 - k: to the upper).
  std::vector<int> chg;
  std::vector<int> colMark;
  std::vector<int> rowMark;         // row marks of a side (position of j + 1, -2, -1 - j)
  std::vector<int> rowList;
  // Columns the up side left away from the saved bounds, with their up-side bounds.
  std::vector<int> upCols;
  std::vector<double> upLb, upUb;
  // Implications of the last probe of a binary: 2 (j = 1 gives k = 0), 4 (j = 1, k = 1),
  // 8 (j = 0, k = 0), 16 (j = 0, k = 1).
  std::vector<int> implList;
  std::vector<unsigned char> implMark;
  std::vector<ProbeEquation> eqs;
  std::vector<double> savedLb, savedUb;
  std::vector<double> margin1, margin2;  // room beyond the maximum / above the minimum
  std::vector<int> reduceRows;           // rows of columns that probing fixed
  std::vector<int> nbrBuf;               // conflict-graph neighbour lists (2n + 1)
  std::vector<double> rowMax;            // largest |coefficient| per row
  // Columns whose bound a dual argument set on the current side (kept zero between
  // sides by the side's clean-up).
  std::vector<unsigned char> dualMark;
  std::vector<int> dualList;
  std::vector<int> setMark;  // literal marks of one set row (zero between uses)
  std::vector<int> visited;  // columns the clique strengthening took up (setMark 2)
  int nnzStart = 0;          // nonzeros when the pass started (the fill budget)

  int changed = 0, structChanged = 0, foundInSweep = 0, stop = 0;
  int generalAllowed = 1, generalProbes = 0, successes = 0, lastSuccess = 0;
  int step = 1, stepCount = 0, probes = 0, bigProbes = 0, denseAllowed = 0;
  long long implCount = 0, propWork = 0;
  int structCount = 0;       // probes whose findings changed the model's structure
  int strengthen = 0;        // row strengthening on (else dry runs only mark columns)
  int strengthenLimit = 100; // per-column slot limit of the row strengthening
  // Per row: new coefficients the row strengthening wanted and did not insert.
  std::vector<short> rowRequests;
  int reductionsWanted = 0;  // bit 2: core reductions, bit 4: column singletons
  // Per row: j was inserted into it since the last domination step of j's rows.
  std::vector<unsigned char> setChanged;
  // Rows of columns a probe side fixed at 0 handled for that side (2: x_j = 1, 4:
  // x_j = 0) and the rows of the probed column (1), with their list.
  std::vector<unsigned char> applyMark;
  std::vector<int> applyRows;
  int applyJ = -1;  // the column whose rows carry mark 1 (-1: none)
  // Rows of applyJ that could take a linked column (classes 12 and 19) when marked.
  int applyLinkRows = 0;
  // Scratch of the set-row and findings steps, kept to avoid an allocation per probe:
  // a copy of a column's entries for walks that edit the column, and row lists.
  std::vector<MpreEntry> entryScratch;
  std::vector<int> liftCounted, liftBound;
  // Lifts of set rows: on while the lifts stay below a tenth of the nonzeros.
  int class6 = 1, liftMax = 0;
  long long liftTotal = 0;
};

// Sizes the lists and marks of S for the working model and copies the bounds.
void mprb_state_init(ProbeState &S, MipPresolveCtx *ctx, MipPresolveCounts *counts, PresolveRecord *rec);
// Recomputes S.rowMax of row r (largest coefficient magnitude) after its entries changed.
void mprb_refresh_row_max(ProbeState &S, int r);

// ---- One probe ---------------------------------------------------------------------
// Probes column j with int bounds lb, ub at the split x <= down / x >= up = down + 1
// with work limit L: -2 up side infeasible, -1 down side infeasible, else the bound
// indicator (1 when bounds were tightened or columns fixed), 3 toolkit failure.
int mprb_probe_one(ProbeState &S, int j, double lb, double ub, double up, double down, int L);

// ---- Findings about another column ------------------------------------------------
// A side (1: x_j = 1, 0: x_j = 0) of the probe of the 0/1 column j that fixes column k
// (its side bounds lbK = ubK) strictly inside k's range: k's bounds implied by its rows
// outside the probe are applied, and k is fixed for good when no room is left.  A side
// that fixes k at its lower bound 0 rewrites k's rows (mprb_apply_rows) and, with
// MIP_PRE_SP3 in the level, links k into a switch row of j (mprb_link_column).  0
// nothing, 1 bounds tightened, k fixed or a row removed, 2 a row rewritten, 3 the undo
// record could not grow.  S.implMark must hold the probe's implications.
int mprb_apply_column_findings(ProbeState &S, int j, int k, double lbK, double ubK, int side);
// Rows of k (fixed at 0 by the side of the 0/1 column j) that say "k > 0 only at one
// value of a binary c": with c fixed by one side of the probe, the row of k and j or the
// row of k and c follows from the other row and the set row of the implication, and it
// goes, becomes that set row, or loses k.  *walkedAll is false when the walk ended at a
// row of j or at a row handled before on this side.  0, 1 a row removed, 2 a row
// rewritten.
int mprb_apply_rows(ProbeState &S, int j, int k, int side, bool *walkedAll);
// A switch row of j (j at `side` keeps its other columns at their smallest activity,
// the bounds meet it at the other value) takes k, which the side fixes at 0, as one
// more switched column: j's coefficient grows by k's upper bound.  2 when a row took k.
int mprb_link_column(ProbeState &S, int j, int k, int side);
// A variable-bound or switch row of k and j that keeps k at 0 at x_j = side and that
// the bounds meet at the other value: its index + 1, else 0.
int mprb_find_vub_row(ProbeState &S, int j, int k, int side);
// Some set row holds column a with literal sign signA and b with signB (+1: x, -1:
// 1 - x): 1, else 0.
int mprb_share_set_row(ProbeState &S, int a, int b, int signA, int signB);
// Clears the per-side row marks of mprb_apply_rows (after a probe's findings).
void mprb_clear_apply_marks(ProbeState &S);

// ---- Coefficient tightening -------------------------------------------------------
// After the down side x_j <= ub - 1 (up side x_j >= lb + 1) of a probe of integer column
// j with int bounds lb, ub has been propagated: j's coefficients in its rows are
// tightened so that each row is unchanged at x_j = ub (lb) and as tight as the side's
// bounds allow.  0 nothing (always when S.effort is 0: j then gets PROBE_FLAG_COEF if a
// change was found), 1 only integral-row roundings, 2 an activity step changed a
// coefficient or a coefficient became 0.
// The up variant first loosens the coefficients of j's variable-bound partner (a column
// that is 0 at x_j = 0, given or null) in its other rows to what the side needs.
struct MprbPartner;
int mprb_coef_tighten_down(ProbeState &S, int j, double lb, double ub);
int mprb_coef_tighten_up(ProbeState &S, int j, double lb, double ub, const MprbPartner *partner = nullptr);

// ---- Row strengthening ---------------------------------------------------------------
// A coefficient of j wanted in a row without j: inserted at the end of a row pass.
struct MprbPendingCoef {
  int col, row;
  double coef, drhs;
};
// Over `rows` after one side (upSide 1: x_j >= lb + 1 with d = lb; 0: x_j <= ub - 1 with
// d = ub - 1) of the probe of j with int bounds lb, ub: each row the side leaves slack by
// delta becomes delta tighter at the probed end and stays the same at the other end.  0
// nothing, 1 coefficients changed, 2 entries removed or inserted.  Without S.strengthen
// nothing changes (j gets PROBE_FLAG_COEF where a change was possible); on j's first pass
// (counter 0) new coefficients are only counted.
int mprb_strengthen_rows(ProbeState &S, const std::vector<int> &rows, int j, int upSide, double lb, double ub);
// One row: 0, 1, 2 as above, -2 when a new coefficient was only counted in *counter.
int mprb_strengthen_row(ProbeState &S, int r, int j, int upSide, double lb, double ub, int *counter,
                        std::vector<MprbPendingCoef> &pending);
// Adds c to j's coefficient in r and dr to its right-hand side (a coefficient j lacks is
// counted or buffered): 0, 1, 2 or -2 as above.
int mprb_adjust_coef(ProbeState &S, int j, int r, double c, double dr, int *counter,
                     std::vector<MprbPendingCoef> &pending);
// Inserts the buffered coefficients (rows that gained j in the meantime are passed); 1.
int mprb_insert_pending(ProbeState &S, const std::vector<MprbPendingCoef> &pending, double lb, double ub);

// ---- Rows made redundant by a probe side --------------------------------------------
// Row r ('G' / 'L') of j (int bounds lb, ub = lb + 1), redundant on the side under way
// (upSide 1: x_j = ub) and, with the bounds outside the probe, at j's other value: it is
// replaced by the row that says the columns the side moved sit at the side's bounds.  1
// when r was rewritten.
int mprb_rewrite_redundant_g(ProbeState &S, int r, int j, int upSide, double lb, double ub);
int mprb_rewrite_redundant_l(ProbeState &S, int r, int j, int upSide, double lb, double ub);
// Both over the rows of j; the number of rows rewritten.
int mprb_rewrite_redundant_rows(ProbeState &S, int j, int upSide, double lb, double ub);

// ---- Set rows a probe side sets to 0 -----------------------------------------------
// Set row r, whose literals the side of the 0/1 column j all sets to 0, is removed when
// a set row of j holds every literal of r, or merged into one of two set rows of j that
// hold its literals between them: 1 when it was.
int mprb_set_row_contained(ProbeState &S, int r, int j);
// Row q read as "at most one literal is 1" over columns that are 0/1 outside the probe,
// from its coefficients (an equality reads so too); false when it is no such row.
bool mprb_read_packing(const ProbeState &S, int q, MprbSetRow *out);
// Row r without the 0/1 column j, whose other columns the side (upSide 1: x_j = 1) fixed
// where they relax r and whose remaining columns are binaries that a set row of j keeps
// at 0 at j's other value, is rewritten as a row between the fixed columns and j: 2 when
// it was.
int mprb_vub_rewrite(ProbeState &S, int r, int j, int upSide);
// The same over the rows the side touched; the number of rows removed.
int mprb_set_rows_contained(ProbeState &S, int j);

// ---- Set rows of j after new entries --------------------------------------------
// Row r received a new entry of the probed column.
void mprb_note_set_changed(ProbeState &S, int r);
// The changed set rows of the 0/1 column j against its other set rows (no probe side in
// force): held rows removed (a held equality fixes the holding row's other literals to 0
// and the holding row goes), pairs that differ in one column extended, fixed or removed
// through a third set row.  0 nothing, 1 rows removed or changed or columns fixed (their
// rows go to S.reduceRows), 3 the undo record could not grow.
int mprb_set_row_domination(ProbeState &S, int j);

// ---- Set rows of a probed binary --------------------------------------------------
// On the side under way (upSide 1: x_j = 1) of the binary j: columns the side fixed with
// their literal at 0 in a set row that j's literal fills on the other side are fixed for
// good (with what their set rows then force); other columns of such rows pass the slack
// their rows have on this side into their own and j's coefficients (only PROBE_FLAG_COEF
// of j is set when S.effort is 0).  0 nothing, 1 columns fixed, 2 rows changed, 3 the
// undo record could not grow.
int mprb_clique_reductions(ProbeState &S, int j, int upSide);

// ---- Propagation steps -------------------------------------------------------------
// Queues the rows of column k (moved by the side of j) and their columns.
void mprb_queue_rows(ProbeState &S, int k, int j, int L, int forced);
// 0 when no row of k is infeasible under the current bounds, else -(r + 1).  rowMax
// (may be null) holds each row's largest absolute coefficient.
int mprb_check_col_rows(MipPresolveCtx *ctx, int k, const double *rowMax = nullptr);
// Fixes the binary neighbours of the fixed binary k through the conflict graph: their
// number, or -1 on a conflict.
int mprb_cgraph_fixings(ProbeState &S, int k, int j, int L, int forced, int queueing);
// Dual argument on column k (not the probed column j) held by a single row in the
// direction its cost favours: the other column of that row is bounded so that the row
// stops k one unit beyond its bound.  1 when it tightened a column (*moved) or made the
// side infeasible (*infeasible), else 0.  The tightened column is marked in dualMark.
int mprb_locking_row_test(ProbeState &S, int k, int j, int side, int *moved, int *infeasible);

// ---- Implications of a probed binary ------------------------------------------------
// The implications of j's last probe become conflict-graph edges, except those a set row
// of j states already; the implication list and marks are cleared.
void mprb_implication_edges(ProbeState &S, int j);
// Large set rows of the 0/1 column j (more than 50 literals, few and short in all):
// each literal they keep at 0 at one value of j joins j's implications, and a column
// that both values of j give the same value is fixed for good (its rows go to
// S.reduceRows).  0 nothing fixed, 1 columns fixed, 3 the undo record could not grow.
int mprb_large_set_rows(ProbeState &S, int j);
// An inequality set row without j whose every literal one value of j sets to 0 is
// removed when a set row of j holds it; otherwise it takes j's literal that is 1 at that
// value (adding an entry only with S.allowFill and room left, unless a row of j it then
// holds is removed for it).  With S.class6, a row "unit literals <= |B| (1 - l_y)" whose
// l_y one value of j sets to 0 takes j together with the set row l_j + l_y <= 1.  The
// number of rows lifted or removed (S.liftTotal and S.liftMax count the lifts).
int mprb_lift_set_rows(ProbeState &S, int j);
// Set row r (classed 3 or 15) whose right-hand side only its smallest or largest
// activity meets: its columns are fixed there (their rows go to S.reduceRows) and r is
// removed.  0 not forcing, 1 fixed and removed, -1 infeasible, 3 the undo record could
// not grow.
int mprb_forcing_set_row(ProbeState &S, int r);
// The same over the rows of j until j itself is fixed: 0, 1, or a result below 0 or
// above 2 of one row.
int mprb_forcing_set_rows_of(ProbeState &S, int j);

// ---- Set-up ---------------------------------------------------------------------------
// Labels (label[k], integer index k) of binaries on chains of two-entry set rows; the
// number of binaries with a label above 2.
int mprb_chain_labels(MipPresolveCtx *ctx, std::vector<int> &label);
// The two row margins: how far each row stays from its maximum (first) and minimum
// (second) limit after any one column swings over its range; 1e30 when unlimited.
void mprb_row_margins(MipPresolveCtx *ctx, std::vector<double> &first, std::vector<double> &second);

// ---- First step of a side ----------------------------------------------------------
// Lists what the conflict graph and j's rows force or loosen for x_j at `value` (side
// 1: x_j >= value, 0: x_j <= value) and applies the bound: -1 infeasible through the
// graph, else the number of rows that queued columns (0: the bound was not applied).
int mprb_first_step(ProbeState &S, int j, int partner, int side, double lb, double ub, double value,
                    int *forced, int *neighbours);

// ---- Implied bounds of a column --------------------------------------------------
struct MprbImplied {
  int hasLo = 0, hasUp = 0;  // the bound improved
  double lo = 0.0, up = 0.0;
  int loRow = -2, upRow = -2;
  double loCoef = 0.0, upCoef = 0.0;
  int dual = 0;  // a bound comes from dual fixing, not from the rows
};
// Bounds that column c's rows (and a dual argument) imply under the current bounds.
void mprb_col_implied_bounds(ProbeState &S, int c, MprbImplied *out);
// Each new bound confirmed by an exact scan of the row that gave it (withdrawn when
// it cannot be confirmed).
void mprb_confirm_bounds(ProbeState &S, int c, MprbImplied *r);

// ---- Shared helpers ----------------------------------------------------------------
// Row counters refreshed when flagged inexact.
void mprb_fresh_row(MipPresolveCtx *ctx, int i);
// Exact activity of row i without column skip: residuals and finite counts.
struct MprbRowScan {
  int n = 0, fmin = 0, fmax = 0;
  double rmin = 0.0, rmax = 0.0, coef = 0.0;
};
MprbRowScan mprb_scan_row(const MipPresolveCtx *ctx, int i, int skip);
// The row's class exempts it from the fresh-counter re-check.
bool mprb_class_trusted(const MipPresolveCtx *ctx, int i);
// Int bounds of a column as reals (infinite beyond the sentinels).
bool mprb_lb_finite(const MipPresolveCtx *ctx, int j);
bool mprb_ub_finite(const MipPresolveCtx *ctx, int j);
// The variable-bound partner of the 0/1 column j: a column p with lower bound 0 that two
// live two-entry rows with right-hand side 0 link to j as p <= M x_j and p >= m x_j.
// The pair comes from the context's variable-bound list and is checked against the
// rows as they stand now (the list is collected once and may be stale).  -1 for none.
struct MprbPartner {
  int col = -1, lowRow = -1, upRow = -1;
  double m = 0.0;  // p >= m x_j
};
MprbPartner mprb_vub_partner(const ProbeState &S, int j);
// The conflict graph lists an edge on the literal x_c = value (0 or 1).
bool mprb_literal_has_edges(ProbeState &S, int c, double value);
// Column j is a live integer column with bounds 0 and 1 in (lb, ub).
inline bool mprb_is01(const MipPresolveCtx *ctx, int j, const double *lb, const double *ub) {
  return mpre_is_int(ctx, j) && lb[j] == 0.0 && ub[j] == 1.0;
}
// Reductions over the live rows in `rows` after fixings: infeasible rows (-1),
// redundant rows removed, forcing rows fixed; 0, 1 changed, 3 memory.
int mprb_reduce_rows(ProbeState &S, const std::vector<int> &rows);
