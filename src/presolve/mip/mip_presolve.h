// MIP presolve: the working copy of an integer model, the undo records that every
// reduction writes, the pass loop, the reduced model and the mapping of points between
// the model as loaded and the reduced model.
#pragma once

#include <vector>

#include "kavor.h"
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
struct PresolveCounts {
  int ncons, nvars, nint, nbin, nnz;
  KXmodel model;
};

// Row sense codes of the working copy.
enum { MPRE_SENSE_E = 0, MPRE_SENSE_L = 1, MPRE_SENSE_G = -1, MPRE_SENSE_N = -2 };

struct MpreEntry {
  int index;     // row (column-wise) or column (row-wise)
  double value;
};

// The working copy and the state of one presolve call.
struct MipPresolveCtx {
  int mL = 0, nL = 0, nzL = 0;  // loaded rows, columns, nonzeros
  int m = 0, n = 0;             // working rows and columns (n counts added columns)
  int XR = 0, XC = 0;           // room for added rows and columns
  std::vector<char> isBinary;   // integer column with bounds [0, 1]
  std::vector<double> lb, ub, rhs, cost;
  std::vector<int> colCount;    // live entries; negative: column removed
  std::vector<char> isInt;      // integer column
  std::vector<char> impliedInt; // continuous column proved integral
  std::vector<signed char> sense;
  std::vector<char> rowRemoved;
  std::vector<std::vector<MpreEntry>> cols;  // column-wise entries (zeros dropped)
  std::vector<std::vector<MpreEntry>> rows;  // row-wise entries
  std::vector<unsigned> touched;             // flag 64: named by an undo record
  std::vector<double> loadedLb, loadedUb;    // bounds as loaded (for the changed test)
  double objConstant = 0.0;
  double objSign = 1.0;                      // +1 minimise, -1 maximise
  int useCutoff = 0;
  double cutoff = 0.0;
  ConflictGraph *conflicts = nullptr;
  PresolveRecord *record = nullptr;
  MipOptions *options = nullptr;
  KXmodel model = nullptr;
  int passState[5] = {1, 0, 1, 1, 1};
  int keepOnTimeLimit = 0;
  int topLevel = 0;
  double timeLimit = -1.0;
  TimeStamp start{};
  const TimeStamp *callerClock = nullptr;
  int level = 0;
  int printLevel = 0;          // presolve log level
  int rebuild = 0;             // set by passes that make the model count as changed
  int sp0Done = 0;
  int shiftedCols = 0;
  int probing = 1;             // probing switch
  int knapsackCount = 0;
  std::vector<int> vbList;     // variable-bound rows of the singleton and set-row group
  int boundsChanged = 0;       // some bound of a live column was tightened
  int passCount = 0;           // logged passes with a nonzero code
};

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
// Record 8: column u and w merged into the kept column (signed code c) x = u + a w.
int pre_push_aggregate(PresolveRecord *record, int w, int u, int c, double lw, double uw,
                       double lu, double uu, double a);

// ---- Fixing columns and removing rows ----------------------------------------------
// Removes column j fixed at v from its live rows (rhs, counts, objective constant).
void pre_remove_fixed_col_mip(MipPresolveCtx *ctx, int j, double v, PresolveCounts *counts);
// Fixes a continuous column at its lower bound (record 3); 1, or 0 on memory failure.
int pre_fix_col_real(MipPresolveCtx *ctx, PresolveRecord *record, int j, PresolveCounts *counts);
// Fixes an integer column at its lower bound (record 4, or 3 beyond the int range);
// 1 at once for a removed column; 0 on memory failure.
int pre_fix_col_value(MipPresolveCtx *ctx, PresolveRecord *record, int j,
                      PresolveCounts *counts);
// Removes row i (no undo record: postsolve needs nothing for it).
void pre_remove_row(MipPresolveCtx *ctx, int i, PresolveCounts *counts);
// Tightens a bound of column j (integer columns rounded inward with the integrality
// tolerance); 1 when it changed, -1 when the bounds cross.
int pre_tighten_lb(MipPresolveCtx *ctx, int j, double v);
int pre_tighten_ub(MipPresolveCtx *ctx, int j, double v);

// ---- Implied bounds and coefficient gcd ------------------------------------------
// Activity range of row i over its live columns: finite parts and the counts of
// infinite contributions.
void pre_row_activity(const MipPresolveCtx *ctx, int i, double *minAct, double *maxAct,
                      int *minInf, int *maxInf);
// Bounds implied on column col by its live rows; bit 2 / 4 of the result: a tighter
// lower / upper bound, written to newLo / newUp (the current bounds otherwise).
int pre_col_implied_bounds(const MipPresolveCtx *ctx, int col, double *newLo, double *newUp);
// One row's bounds on a column with coefficient a in row i: the rest of the row spans
// [rmin, rmax] with fmin and fmax infinite terms; lo and up are narrowed in place.
void pre_bounds_from_row(const MipPresolveCtx *ctx, int i, double a, double rmin, double rmax, int fmin,
                         int fmax, double *lo, double *up);
// The implied bounds lo, up of a column with bounds l, u as results: bit 2 a tighter
// lower bound, bit 4 a tighter upper bound, each relaxed by 1e-9 relative so that
// rounding never cuts a feasible point; the other bound is the column's own.
int pre_relaxed_implied_bounds(double l, double u, double lo, double up, double *newLo, double *newUp);
// Gcd of the live coefficients of row i: -1 when a coefficient of an integer column
// is not integral within tol (or the row holds a continuous column, counted in
// *nCont), else 1 with *igcd the integer gcd; 0 for a row without live entries.
int pre_row_coef_gcd(const MipPresolveCtx *ctx, int i, int *igcd, double tol, int *nCont);

// ---- Integer rows and column scaling ('sp0') --------------------------------------
// x = scale * y + shift for column col (record 10); 0 done, 3 when the stack cannot grow.
int pre_scale_shift_col(MipPresolveCtx *ctx, int col, double shift, double scale);
// Marks continuous columns that every feasible point takes integral, rounds their
// bounds; 0, 1 (bounds changed), 2 (columns marked), 3 (memory).
int pre_integer_row_pass(MipPresolveCtx *ctx, PresolveCounts *counts, int allowScale);

// ---- Log and progress ---------------------------------------------------------------
void mpre_log_header(KXmodel model);
int mpre_log_pass(MipPresolveCtx *ctx, PresolveCounts *counts, const char *tag, int code,
                  double timeLimit, TimeStamp start, int logFlag);

// ---- Pass loop ---------------------------------------------------------------------
int mpre_pass_loop(MipPresolveCtx *ctx, int level, int *changed, PresolveCounts *counts,
                   int firstCall, int secondFirstCall);

// Core reductions (sp1) over rows and columns; a MipPresolveStatus.
int mpre_core_reductions(MipPresolveCtx *ctx, PresolveCounts *counts);

// Passes that change nothing yet (each a MipPresolveStatus; big-cost scaling 1 when
// it scaled, 3 on memory failure).
int mpre_pass_sca(MipPresolveCtx *ctx, PresolveCounts *counts);
int mpre_final_gub_passes(MipPresolveCtx *ctx, PresolveCounts *counts);
int mpre_pass_sp2(MipPresolveCtx *ctx, PresolveCounts *counts);
int mpre_pass_sps(MipPresolveCtx *ctx, PresolveCounts *counts);
int mpre_pass_spg_final(MipPresolveCtx *ctx, PresolveCounts *counts);
int mpre_scale_big_costs(MipPresolveCtx *ctx, PresolveCounts *counts);

// ---- Slack columns -------------------------------------------------------------------
int mpre_add_slack_columns(MipPresolveCtx *ctx, PresolveCounts *counts, int allowClass12);

// ---- Reduced model -----------------------------------------------------------------
// Builds the reduced model of the working copy; *status -2..2 (1 built, 2 every column
// removed, 0 nothing changed).  An error code.
int mpre_build_reduced_model(KXmodel *reduced, KXmodel model, MipPresolveCtx *ctx, int changed,
                             int *status);

// ---- Postsolve and forward map ---------------------------------------------------
void mpre_postsolve_mip(PresolveRecord *record, KXmodel model, double *out, const double *reduced,
                        int *error);
// Maps a point over the loaded columns onto the reduced columns; 1 mapped, 0 not.
int mpre_map_point_forward(const PresolveRecord *record, double *out, const double *in,
                           int *positions, int capacity, double *work);

// ---- Driver ---------------------------------------------------------------------------
int mpre_presolve_mip(KXmodel model, KXmodel *reduced, PresolveRecord *record, int level,
                      int fillLimit, int prePrintLevel, double timeLimit, int *status,
                      int useCutoff, double cutoff, ConflictGraph *callerGraph,
                      ConflictGraph **graph, int topLevel, int printLevel, const TimeStamp *start,
                      int last);
