// MIP presolve: the working copy of an integer model, the undo records that every
// reduction writes, the pass loop, the reduced model and the mapping of points between
// the model as loaded and the reduced model.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/prop/vub_records.h"
#include "presolve/presolve_record.h"
#include "runtime/timestamp.h"

struct MipOptions;
struct ConflictGraph;

// Undo record codes; every record is a run of ints ending with its code, plus a run of
// reals.  Code 12 belongs to the continuous presolve and is invalid here.
enum MipUndoType {
  MIP_UNDO_ROW = 2,
  MIP_UNDO_FIX_REAL = 3,
  MIP_UNDO_FIX_INT = 4,
  MIP_UNDO_FROM_ROW = 5,
  MIP_UNDO_COLMAP = 6,
  MIP_UNDO_BOUND = 7,
  MIP_UNDO_AGGREGATE = 8,
  MIP_UNDO_SHIFT = 9,
  MIP_UNDO_SCALE_SHIFT = 10,
  MIP_UNDO_SCALE = 11,
  MIP_UNDO_EQUAL = 13,
  MIP_UNDO_SPLIT = 14,
  MIP_UNDO_MIN_LITERALS = 15
};

// Bits of the presolve level word.
enum MipPresolvePass {
  MIP_PRE_SIMPLE = 0x2,
  MIP_PRE_PROBE = 0x4,
  MIP_PRE_COEF = 0x8,
  MIP_PRE_ELIM = 0x10,
  MIP_PRE_DUP = 0x20,
  MIP_PRE_SLACK = 0x40,
  MIP_PRE_GUB = 0x80,
  MIP_PRE_SP3 = 0x100,
  MIP_PRE_NOREPEAT_LIMIT = 0x400
};

// Results of the pass loop and of every pass.
enum MipPresolveStatus {
  MPRE_UNBOUNDED = -2,
  MPRE_INFEASIBLE = -1,
  MPRE_NONE = 0,
  MPRE_REDUCED = 1,
  MPRE_REDUCED_MATRIX = 2,
  MPRE_NO_MEMORY = 3,
  MPRE_STOPPED = 4,
  MPRE_TIME_LIMIT = 5
};

// Live sizes of the working model, kept exact by every reduction.
struct MipPresolveCounts {
  int ncons, nvars, nint, nbin, nnz;
  KXmodel model;
};

// Row sense codes of the working copy.
enum { MPRE_SENSE_E = 0, MPRE_SENSE_L = 1, MPRE_SENSE_G = -1, MPRE_SENSE_N = -2 };

typedef BbEntry MpreEntry;

// Per-column pass state of the working copy; bit 0x10 of the first word marks a column
// that the singleton and set-row group has handled.
struct MpreColInfo {
  unsigned word[3];
};

// Probing memo of one column, kept from one call of the probing pass to the next.
struct ProbeRecord {
  unsigned flags;             // PROBE_FLAG_* (probe.h)
  signed char strengthCount;  // counter of the row strengthening
  short range;                // int range when last probed, capped at 32767
  short nonzeros;             // live count when last probed, capped at 32767
};

// Quadratic objective terms made by the closing quadratic pass, for the reduced model
// (working column indices, first <= second).  An off-diagonal term with value w adds
// w x_i x_j to the objective, a diagonal one with value d adds d x_i^2 / 2.
// substituted holds 1 for each column that the pass took out of the objective (twice
// the working column count: the reduced-model build uses the rest as work space).
struct QuadTermList {
  int capacity = 0;
  int count = 0;
  std::vector<int> substituted;
  std::vector<int> first, second;
  std::vector<double> value;
};

// Cells the pass group at the start of a repeated pass loop shares with the loop: its
// call count (the full 'coe' runs on the first call and every tenth, the light one
// otherwise), whether a step changed the model, a state word (5 after a successful
// variable-bound loop, which keeps that loop and the rebuild from running again) and
// the core runs of that loop.
struct MpreRestartCells {
  int calls = 0;
  int changed = 0;
  int state = 0;
  int coreRuns = 0;
};

// The working copy and the state of one presolve call.  The working matrix is a
// BbLpData (both matrices hold only live entries), the integer columns a BbIpData
// (integer columns get both their real and their integer bounds); the other arrays
// and blocks are sized as the passes need them.
struct MipPresolveCtx;
// Row r of the working copy multiplied by f: its right-hand side, and any residual left
// in it, are f times what they were in the row's own units.
void mpre_note_row_scale(MipPresolveCtx *ctx, int r, double f);
// The product of the factors row r was multiplied by (1 when never scaled).
double mpre_row_scale(const MipPresolveCtx *ctx, int r);

struct MipPresolveCtx {
  MipPresolveCtx() = default;
  MipPresolveCtx(const MipPresolveCtx &) = delete;
  MipPresolveCtx &operator=(const MipPresolveCtx &) = delete;
  ~MipPresolveCtx();

  char *isBinary = nullptr;      // integer column with int bounds [0, 1]; tail of charWork
  double *lb = nullptr;          // the working BbLpData's lower bounds (n + XC; a pass that
  double *ub = nullptr;          // grows lp->lower / lp->upper points these at them again)
  std::vector<double> rhs;       // m + XR
  std::vector<double> rowScale;  // factor each row was multiplied by since it was loaded
                                 // (1 for rows past its end)
  std::vector<double> cost;      // n + XC
  std::vector<int> colCount;     // column-count block; first n + XC: live entries, negative: removed
  BbLpData *lp = nullptr;        // the working matrix
  BbIpData *ip = nullptr;        // integer columns and their int bounds
  std::vector<char> charWork;    // m + 2(n + XC) + XR bytes, binary flags last
  int useCutoff = 0;
  double cutoff = 0.0;
  ConflictGraph *conflicts = nullptr;  // owned until handed over
  std::vector<MpreColInfo> colInfo;    // n + XC
  std::vector<unsigned short> shortWork;  // n + 2m + 2XR + XC
  unsigned short *shortWork2 = nullptr;   // after m + XR + n + XC entries
  std::vector<int> intList;               // 2 (nint + 1 + n/10 + XC)
  unsigned short *shortWork3 = nullptr;   // after XR + m entries
  int coefRunCount = 0;
  MpreRestartCells restartCells;   // the pass group at the start of the first pass loop
  PresolveRecord *record = nullptr;
  MipOptions *options = nullptr;
  int passState[5] = {1, 0, 1, 1, 1};
  int keepOnTimeLimit = 0;
  double timeLimit = -1.0;
  TimeStamp start{};
  const TimeStamp *callerClock = nullptr;
  int level = 0;
  int intWorkSize = 0;
  int realWorkSize = 0;
  VubList vubList{};             // variable-bound rows of the working model (owned)
  int *rowColWork[4] = {nullptr, nullptr, nullptr, nullptr};  // carved from colCount
  int fillInRequest = 0;
  int rebuild = 0;               // set by passes that make the model count as changed
  std::vector<int> intWork;      // 5(n + XC) + 2m + max(m, n + XC)
  std::vector<int> coneStatus;   // per cone of the model: 0 kept, -1 dropped by the cone pass
  QuadTermList quadTerms;        // terms of the quadratic closing pass
  std::vector<double> realWork;
  // Four words the passes of other groups keep.
  void *passPointer = nullptr;
  int passInt = 0;
  long long passWords[2] = {0, 0};
  // Read by passes of other groups.
  std::vector<char> impliedInt;  // continuous column proved integral
  int shiftedCols = 0;
  int sp0Done = 0;
  int topLevel = 0;
  int probing = 1;               // probing switch
  int optionBits = 0;
  int knapsackCount = 0;
  std::vector<int> vbList;       // variable-bound rows of the singleton and set-row group
  // Sizes: loaded rows, columns, nonzeros; working rows and columns (n counts added
  // columns); room for added rows, columns and nonzeros.
  int mL = 0, nL = 0, nzL = 0;
  int m = 0, n = 0;
  int XR = 0, XC = 0, XNZ = 0;
  KXmodel model = nullptr;
  int printLevel = 0;            // presolve log level
  int boundsChanged = 0;         // some bound of a live column was tightened
  int passCount = 0;             // logged passes with a nonzero code
  int lockRows = 0;              // rows the lock analysis marked
  BbLpData *ownLp = nullptr;     // storage of lp and ip, freed with the context
  BbIpData *ownIp = nullptr;
  int intCapacityBase = 0;       // integer columns as loaded (the record's room is beyond)
  // Kept bounds of the full bound pass: while set, a reduction whose proof rests on a
  // current bound copies it here, so that the pass does not give it back.
  double *keepLo = nullptr;
  double *keepHi = nullptr;
  std::vector<char> relaxed;     // continuous column whose tightened bounds were given back
  int relaxedExist = 0;
  int boundReductionPending = 1; // the model changed since the last dual sweep
  int coeSwitched = 0;           // the 'sgs' group ran: the loop's coefficient step is 'coe'
  std::vector<unsigned> colMarks;  // zero outside the steps that use them
  // Per integer column two ints: 1 + an equality set row that has this one column
  // outside a second set row, and 1 + that second row (0 for none).
  std::vector<int> intRowPairs;
  int gubEdges = 1;              // the set-row group may add conflict edges (until it ends)
  int gubGroupPending = 1;       // the set-row group still merges two-literal rows
  int gubExtendPending = 1;      // short-row extension: 1 may run, 0 found nothing, -1 changed
  int sg2Successes = 0;          // calls of 'sg2' that changed the model
  int sg2SawChange = 0;          // 'sg2' has run once with the model changed
  int followUp = 0;              // the pass loop runs as the follow-up of the slack columns
  // Probing: the per-column memo, the count of calls cut short by the work test and the
  // per-row redundancy marks of one probe.
  std::vector<ProbeRecord> probeRecords;
  int probeUnproductive = 0;
  std::vector<unsigned short> probeRedundant;
};

// Column j is an integer column of the working copy.
// v is a whole number up to a relative 1e-9.
inline bool mpre_near_integral(double v) {
  return std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v));
}
inline bool mpre_is_int(const MipPresolveCtx *c, int j) {
  return c->ip && c->ip->colToInt && j >= 0 && j < c->ip->colMapCapacity && c->ip->colToInt[j] >= 0;
}
inline bool mpre_row_removed(const MipPresolveCtx *c, int i) {
  return (c->lp->rowFlags[i] & BB_ROW_REMOVED) != 0;
}
// Row i has quadratic or nonlinear terms (the working mark or the model's).
inline bool mpre_row_nonlinear(const MipPresolveCtx *c, int i) {
  const BbLpData *lp = c->lp;
  return (lp->rowFlags[i] & BB_ROW_NONLINEAR) ||
         (static_cast<size_t>(i) < lp->rowFlags2.size() && (lp->rowFlags2[i] & BB_ROW_NONLINEAR));
}
// The first nonzero entry of column j in a live row: its row, -1 for none, and *a its
// coefficient.
inline int mpre_first_live_entry(const MipPresolveCtx *c, int j, double *a) {
  for (const MpreEntry &e : c->lp->colMatrix[j])
    if (e.value != 0.0 && !mpre_row_removed(c, e.index)) {
      *a = e.value;
      return e.index;
    }
  *a = 0.0;
  return -1;
}
// Bound changes of column j: the activity counters first, then the real bound and, for
// an integer column, its int bound.
void mpre_set_lb(MipPresolveCtx *ctx, int j, double v);
void mpre_set_ub(MipPresolveCtx *ctx, int j, double v);
// Makes continuous column j an integer column of the working copy; 0 when the integer
// record has no room left.
int mpre_add_int_col(MipPresolveCtx *ctx, int j);
// Recomputes the activity counters of the rows flagged inexact.
void mpre_refresh_activities(MipPresolveCtx *ctx);

// Tolerances the passes read from the option block.
double mpre_zero_tol(const MipPresolveCtx *ctx);
double mpre_feas_tol(const MipPresolveCtx *ctx);
double mpre_int_tol(const MipPresolveCtx *ctx);

// ---- Working context ----------------------------------------------------------------
// Room for growth of a working copy of a model with mL rows (nNotE of them not
// equalities), nL columns and nzL nonzeros.
void mpre_room(int mL, int nNotE, int nL, int nzL, int *XR, int *XC, int *XNZ);
// Builds the working copy of the loaded model (its linear data; coefficients of
// magnitude at most dropTol are dropped and *dropped counts them).  An error code.
int mpre_ctx_build(MipPresolveCtx *ctx, KXmodel model, double dropTol, int *dropped);
// Sort comparators shared by the passes (qsort/bsearch style).
int mpre_cmp_f64_tol_then_int(const void *a, const void *b);
int mpre_cmp_rec_f64_asc(const void *a, const void *b);
int mpre_cmp_f64_asc(const void *a, const void *b);
int mpre_cmp_abs_second_asc(const void *a, const void *b);

// ---- Undo-record writers (1 done, 0 when a stack cannot grow; stack unchanged) -----
int pre_push_fix_real(PresolveRecord *record, int j, double v);
int pre_push_fix_int(PresolveRecord *record, int j, int v);
int pre_push_shift(int j, double s, PresolveRecord *record, MipPresolveCtx *ctx);
int pre_push_scale_shift(PresolveRecord *record, int j, double shift, double scale);
int pre_push_scale(PresolveRecord *record, int j, double s);
int pre_push_bound(PresolveRecord *record, int code, double v);
int pre_push_literal_min(int j, int complementJ, int n, const int *columns, const int *sign,
                         PresolveRecord *record, MipPresolveCtx *ctx);
int pre_push_complement(MipPresolveCtx *ctx, PresolveRecord *record, int kEnc, int j);
// Column j (jEnc is j or ~j) from a row with the listed entries, rhs b, own
// coefficient aj, bounds lo[j], hi[j]; tag is the rounding flag (0: none).
int pre_push_from_row(MipPresolveCtx *ctx, PresolveRecord *record, const double *lo,
                      const double *hi, double b, const std::vector<MpreEntry> &entries,
                      int jEnc, double aj, int tag);
// Record 14: the members cols (leader first) of switched columns merged into the
// leader, with their indicator literals (j + 1 or -(j + 1)), ratios to the leader and
// upper bounds before the merge.
int pre_push_split(PresolveRecord *record, const std::vector<int> &cols, const std::vector<int> &lits,
                   const std::vector<double> &ratios, const std::vector<double> &ubs);
// Record 8: column u and w merged into the kept column (signed code c) x = u + a w.
int pre_push_aggregate(PresolveRecord *record, int w, int u, int c, double lw, double uw,
                       double lu, double uu, double a);

// ---- Coefficient edits --------------------------------------------------------------
// a(r, j) becomes v in both matrices (0 removes the entry, an absent entry is inserted in
// index order); the live counts follow and row r is flagged inexact.
void mpre_set_coef(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int j, double v);
// Appends a continuous column on [lb, ub] with cost 0 and the single entry coef in row;
// its index, or -1 when the room for added columns is used up.
int mpre_append_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, double coef, double lb, double ub);
// Row r's counters from the current bounds; its sense becomes s and its counters follow.
void mpre_refresh_row(MipPresolveCtx *ctx, int r);
void mpre_set_sense(MipPresolveCtx *ctx, int r, int sense);

// ---- Fixing columns and removing rows ----------------------------------------------
// Removes column j fixed at v from its live rows (rhs, counts, objective constant).
void pre_remove_fixed_col_mip(MipPresolveCtx *ctx, int j, double v, MipPresolveCounts *counts);
// Fixes a continuous column at its lower bound (record 3); 1, or 0 on memory failure.
int pre_fix_col_real(MipPresolveCtx *ctx, PresolveRecord *record, int j, MipPresolveCounts *counts);
// Fixes an integer column at its lower bound (record 4, or 3 beyond the int range);
// 1 at once for a removed column; 0 on memory failure.
int pre_fix_col_value(MipPresolveCtx *ctx, PresolveRecord *record, int j,
                      MipPresolveCounts *counts);
// Removes row i (no undo record: postsolve needs nothing for it).
void pre_remove_row(MipPresolveCtx *ctx, int i, MipPresolveCounts *counts);
// Tightens a bound of column j (integer columns rounded inward with the integrality
// tolerance); 1 when it changed, -1 when the bounds cross.
int pre_tighten_lb(MipPresolveCtx *ctx, int j, double v);
int pre_tighten_ub(MipPresolveCtx *ctx, int j, double v);

// ---- Implied bounds and coefficient gcd ------------------------------------------
// Activity range of row i over its live columns: finite parts and the counts of
// infinite contributions.
void pre_row_activity(const MipPresolveCtx *ctx, int i, double *minAct, double *maxAct,
                      int *minInf, int *maxInf);
// Bounds implied on column col by its rows (and, with useObjective, by the objective
// under cutoff), from the row counters with an exact rescan of the giving row when
// their precision is in doubt: *hasLo / *hasUp say whether a strictly tighter bound was
// found, *lo / *up hold it (the current bound otherwise).  *inSpecialRow: the column
// sits in a variable-bound or bound row; *allSetRows: every row examined is a flow row
// of class 16 or 24.
void pre_col_implied_bounds_rows(MipPresolveCtx *ctx, int col, int useObjective, double cutoff,
                                 int *hasLo, int *hasUp, double *lo, double *up,
                                 int *inSpecialRow, int *allSetRows);
// The second stage of pre_col_implied_bounds_rows: loRow / upRow gave the bounds (-1
// the objective, -2 none); may drop or change them and flags rescanned rows.
void pre_col_implied_bounds_verify(MipPresolveCtx *ctx, const double *lb, const double *ub,
                                   int *hasLo, int *hasUp, double *lo, double *up, int col,
                                   int loRow, int upRow, int loFinite, int upFinite, double l,
                                   double u, double cutoff);
// Bounds implied on col by the exact counters of its rows (rows flagged in skipRow
// left out): bit 2 / 4 of the result a lower / upper bound tighter by more than 1e-6,
// written to newLo / newUp (the current bounds otherwise).
int pre_col_implied_bounds(const BbLpData *lp, const BbIpData *ip, const double *lb,
                           const double *ub, const double *rhs, int col, const int *skipRow,
                           double *newLo, double *newUp);
// Marks (row flag 0x200) every row in which col has a nonzero entry; their number.
int pre_mark_col_rows(MipPresolveCtx *ctx, int col);
// One row's bounds on a column with coefficient a in row i: the rest of the row spans
// [rmin, rmax] with fmin and fmax infinite terms; lo and up are narrowed in place.
void pre_bounds_from_row(const MipPresolveCtx *ctx, int i, double a, double rmin, double rmax, int fmin,
                         int fmax, double *lo, double *up);
// The implied bounds lo, up of a column with bounds l, u as results: bit 2 a tighter
// lower bound, bit 4 a tighter upper bound, each relaxed by 1e-9 relative so that
// rounding never cuts a feasible point; the other bound is the column's own.
int pre_relaxed_implied_bounds(double l, double u, double lo, double up, double *newLo, double *newUp);
// Integer gcd *igcd and tolerant real gcd *rgcd of the live coefficients of row
// (nearest integers: trunc(a + half)).  1: integer columns only, all coefficients
// integral within tol; -1: an integer column's coefficient is not; 0: no entry, a
// continuous column among them (counted in *nCont), or a coefficient above 1e8.  isInt
// (may be null) marks continuous columns treated as integer.
int pre_row_coef_gcd(const BbLpData *lp, const BbIpData *ip, const int *colCount, int *igcd,
                     double *rgcd, int row, double tol, double half, double *spare, int *nCont,
                     const char *isInt);
// The same for the row divided by scale, without skipCol and fixed columns; with a
// coefficient above 1e8 *igcd is 0 and the integrality result is returned.
int pre_row_coef_gcd_scaled(const BbLpData *lp, const BbIpData *ip, const int *colCount,
                            int *igcd, double *rgcd, double scale, int row, double tol,
                            double half, int *nCont, const char *isInt, const double *lb,
                            const double *ub, int skipCol);
// A scale that makes row (without skipCol) integral: 1 found, 2 all its coefficients
// equal in magnitude, 0 none (*scale 1.0).  *nFlagged counts the continuous columns
// taken as integer through isInt.
int pre_row_integral_scale(const BbLpData *lp, const BbIpData *ip, const char *isInt,
                           const int *colCount, double *scale, int row, int skipCol, double tol,
                           double half, int *nFlagged);

// ---- Integer rows and column scaling ('sp0') --------------------------------------
// x = scale * y + shift for column col (record 10); 0 done, 3 when the stack cannot grow.
int pre_scale_shift_col(MipPresolveCtx *ctx, int col, double shift, double scale);
// Marks continuous columns that every feasible point takes integral, rounds their
// bounds; 0, 1 (bounds changed), 2 (columns marked), 3 (memory).
int pre_integer_row_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int allowScale);
// Second phase of the integer-row pass: marks (in mark) the continuous columns that row
// and column states show integral in some optimal point; their number.  *scaled set
// when a column was rescaled by a factor other than 1; *status 3 when an undo record
// cannot be pushed.
int pre_integer_row_scan(MipPresolveCtx *ctx, char *mark, int allowScale, int *scaled, int *status);

// ---- Driver set-up ------------------------------------------------------------------
// Row classes, variable-bound rows, column locks, the tight integrality tolerance, the
// conflict graph (seeded from callerGraph) and the marked two-entry rows made
// equalities.  An error code; *infeasible set when a row cannot be met.
int mpre_setup_analysis(MipPresolveCtx *ctx, ConflictGraph *callerGraph, int *infeasible);
// The lock analysis over the working model: the inequality rows that some optimal
// point meets with equality are flagged (their number in lockRows).
void mpre_mark_tight_rows(MipPresolveCtx *ctx);
// Flagged inequality rows with two live entries become equalities; their number.
int mpre_tight_pairs_to_equalities(MipPresolveCtx *ctx);
// One pass of bounds implied by the rows over every live column: 1 when it went
// through every row, 0 when it stopped (bounds crossed) or the model has nonlinear rows.
int mpre_rows_bound_pass(MipPresolveCtx *ctx);

// Row classes, variable-bound rows and column locks again from the working model; an
// error code, *infeasible set when a row cannot be met.
int mpre_refresh_working_model(MipPresolveCtx *ctx, int *infeasible);

// ---- Log and progress ---------------------------------------------------------------
void mpre_log_header(KXmodel model);
int mpre_log_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, const char *tag, int code,
                  double timeLimit, TimeStamp start, int logFlag);
// Live integer columns whose bounds became [0, 1] get the binary flag (the binary
// count follows).
void mpre_mark_binaries(MipPresolveCtx *ctx, MipPresolveCounts *counts);

// ---- Slack columns -------------------------------------------------------------------
int mpre_add_slack_columns(MipPresolveCtx *ctx, MipPresolveCounts *counts, int allowClass12);

// ---- Reduced model -----------------------------------------------------------------
// Builds the reduced model of the working copy; *status -2..2 (1 built, 2 every column
// removed, 0 nothing changed, -1 every column removed and a row kept for its quadratic
// terms not met).  An error code.
// The graph of the reduced columns goes to *graph (may be null) when the working graph
// has more than 10 used edge slots.
int mpre_build_reduced_model(KXmodel *reduced, KXmodel model, MipPresolveCtx *ctx, int changed,
                             int *status, ConflictGraph **graph);

// ---- Postsolve and forward map ---------------------------------------------------
void mpre_postsolve_mip(PresolveRecord *record, KXmodel model, double *out, const double *reduced,
                        int *error);
// Maps a point over the loaded columns onto the reduced columns; 1 mapped, 0 not.
int mpre_map_point_forward(const PresolveRecord *record, double *out, const double *in,
                           int *positions, int capacity, double *work);

// ---- Evaluation forwarders of a reduced nonlinear model ---------------------------
// Function and second-derivative callbacks (the signatures of KXsetFDECallback and
// KXsetHessdccalc): the reduced point goes through the MIP postsolve into the loaded
// model's columns, the loaded model's callback evaluates there, rows and columns map
// both ways, and its error code moves to the reduced model.
int mpre_fde_forward(KXmodel R, void *data, int base, int row, int mode, double *x, int newPoint,
                     int *cols, int count, double *value, double *jac, int *errors);
int mpre_hess_forward(KXmodel R, void *data, int row, double *x, double *dir, double *arg1,
                      double *arg2, int newPoint, int count, int *cols, double *out);

// ---- Driver ---------------------------------------------------------------------------
// withRounding: run the presolve rounding on the working copy before the passes
// (the MIP solve and the sub-MIP solve ask for it, the pre-relaxation pass does not).
int mpre_presolve_mip(KXmodel model, KXmodel *reduced, PresolveRecord *record, int level,
                      int fillLimit, int prePrintLevel, double timeLimit, int *status,
                      int useCutoff, double cutoff, ConflictGraph *callerGraph,
                      ConflictGraph **graph, int topLevel, int printLevel, const TimeStamp *start,
                      int withRounding);

// The passes of the loop and the closing passes.
#include "presolve/mip/mip_presolve_passes.h"
// The simple passes' row and column reductions.
#include "presolve/mip/simple_reductions.h"
