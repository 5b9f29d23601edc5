// The routines of the global optimiser that its stages share: solution copies, the
// sub-solve wrappers, point and feasibility tests, boxes put into and read from derived
// models, derived-model support, statistics and traces, and the operator tables.
#pragma once

#include <cstdio>

#include "global/box_pool.h"
#include "global/reldiff.h"
#include "kavor.h"
#include "runtime/timestamp.h"

struct GopSolution;
struct LpNlpSolution;
struct MipSolution;

// ---- Solution record and solution copies ------------------------------------------------
int gop_gopsol_resize(GopSolution *g, int n);
int gop_gopsol_prepare(GopSolution *g, int n);
int gop_copy_gopsol(const GopSolution *src, GopSolution *dst, int n);
// For a model whose objective lies in its linear and quadratic data, its objective at
// the point of its global record becomes the value that the record (and the LP/NLP or
// MIP record reporting the same value) gives with the point.  The search's incumbent
// value is the value of an objective column, which meets the objective only within the
// tolerance of the row that defines it.  Values more than 1e-5 apart, or past the
// record's bound, are left as they are.
void gop_report_objective_at_point(KXmodel model);
int gop_lpsol_to_gopsol(const LpNlpSolution *lp, GopSolution *g, int n);
int gop_mipsol_to_gopsol(const MipSolution *mip, GopSolution *g, int n);
int gop_lpsol_prepare(LpNlpSolution *lp, int nrows, int ncols);
int gop_lpsol_resize(LpNlpSolution *lp, int nrows, int ncols);
int gop_mipsol_resize(MipSolution *mip, int n);
int gop_mipsol_prepare(MipSolution *mip, int n);
// dst must exist; it is sized for the target's dimensions first.
int gop_copy_lpsol(const LpNlpSolution *src, LpNlpSolution **dst, int srcCols, int dstCols,
                   int srcRows, int dstRows);
int gop_copy_mipsol(const MipSolution *src, MipSolution *dst, int nSrc, int nDst);
int gop_lpsol_to_mipsol(const LpNlpSolution *lp, MipSolution *mip, int nSrc, int nDst);
int gop_mipsol_to_lpsol(const MipSolution *mip, LpNlpSolution *lp, int nSrc, int ncols, int nrows);
int gop_copy_model_sol(KXmodel src, KXmodel dst, int kind, int objcol);
int gop_lpsol_add_iters(const LpNlpSolution *src, LpNlpSolution *dst);
int gop_mipsol_add_counters(const MipSolution *src, MipSolution *dst);
// Makes a fresh GopSolution on the model (the old one released).  0 or 2001.
int gop_new_gopsol(KXmodel model);

// ---- Sub-solve wrappers and the callback poll ------------------------------------------
// A model the library made carries callback stage -1, under which the public queries
// that the solvers' presolve reads refuse it (2009).  For the length of a solve the
// model is treated as a host's; the mark comes back afterwards.
class GopSolveScope {
 public:
  explicit GopSolveScope(KXmodel m);
  ~GopSolveScope();
  GopSolveScope(const GopSolveScope &) = delete;
  GopSolveScope &operator=(const GopSolveScope &) = delete;

 private:
  KXmodel m_;
  int stage_;
};
int gopsub_kxoptimize(KXmodel sub, int method, int *pnStatus, KXmodel lender);
int gopsub_kxsolvemip(KXmodel sub, int *pnStatus, KXmodel lender);
int gopsub_kxsolvegop(KXmodel sub, int *pnStatus, KXmodel lender);
// 0 go on, 2017 time limit (seconds since start; -1 none), 2023 stop asked.
int gop_poll_callback(KXmodel model, TimeStamp start, double timeLimit);
// The box branch and bound on one model.
int KXsolveGOP_main(KXmodel model, int *pnStatus);

// A derived model for the global optimiser's own solves: made as the relaxation
// framework makes it, then handled as a host's model (its public queries answer).
int gop_derive(KXmodel *out, KXmodel parent, int kind);

// Columns whose type is not 'C', read from the model's own arrays (the public query
// refuses a model the library made).
int gop_count_integers(KXmodel model);

// ---- Options -----------------------------------------------------------------------------
// The flag word of a solve made from KX_IPARAM_GOP_PRINTLEVEL: bit 2 is added to a
// positive level when the model takes part in no running global solve.
int gop_print_flags(KXmodel model);
// Sends one user message to the log callback of the model (or of its top parent).
void gop_message(KXmodel logModel, int flags, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// One developer trace line, flushed at once; a null file writes nothing.
void gop_trace(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The model whose log callback receives the messages of a run on this model.
KXmodel gop_log_model(KXmodel model);

// ---- Operator names and the supported set ----------------------------------------------
void gop_ep_name(char *text, size_t size, int code);
int gop_op_supported(int code);

// ---- Point and feasibility tests ---------------------------------------------------------
int gop_col_in_constraints(KXmodel model, int column);
int gop_first_col_out_of_bounds(KXmodel model, const double *point, int n, double tol);
int gop_nl_bounds_moderate(KXmodel model, int skip, const double *lower, const double *upper,
                           int *out);
// 1 acceptable, 0 not; 2001 when the work arrays cannot be made.
int gop_check_int_point(KXmodel model, int source);
int gop_check_point_feasible(KXmodel model, int source, int *worstIndex, double *worst);
int gop_gap_exceeds(KXmodel model, double a, double b);
int gop_fix_start_point(KXmodel model);
void gop_point_row_violation(KXmodel model, int objcol, int objrow, double *x, double *average,
                             double *largest, int *largestRow, double *objValue);
void gop_point_int_violation(KXmodel model, const double *x, double *largest, int *column);
// The integer columns of the model's point (MIP record for source 1, else the LP/NLP
// record) within the integrality tolerance of an integer are set to it.  A column counts
// as integer in the model or in typesOf (its input model; nullptr: the model itself),
// whose integrality tolerance applies.
void gop_snap_int_point(KXmodel model, KXmodel typesOf, int source);
int gop_check_box_ia(KXmodel model, const double *lower, const double *upper);
int gop_check_point_ia_tol(KXmodel model, const double *x);

// ---- Re-optimisation boxes and point checks ----------------------------------------------
int gop_box_around_point(KXmodel model, GopBox *box, int useMip, double width, int kind);
int gop_box_from_model_vars(KXmodel model, GopBox *box);
int gop_load_box(KXmodel model, GopBox *box, const char *types, int intCount, int roundMode);
int gop_point_in_bounds(KXmodel model, int n, const double *x, int *bad);
int gop_eval_objective_range(KXmodel model, double *upper, double *lower, int source, int widen);
int gop_box_reduce_ratio(KXmodel model, const GopBox *box, const int *mask, double *ratio);

// ---- Derived-model support ----------------------------------------------------------------
int gop_eval_defined_bounds(KXmodel model, int known, int mode);
int gop_eval_defined_points(KXmodel model, int firstRow, double *x);
int gop_add_objective_cuts(KXmodel model, double sense, double upper, double lower, int objVar);
int gop_clip_binary_bounds(KXmodel model);
int gop_reset_huge_bounds(KXmodel model);
int gop_tighten_model_bounds(KXmodel model);
int gop_adjust_logical_sol(KXmodel omodel, KXmodel amodel, double *x);
// Duals, reduced costs and a basis for the point in r's record, written into i's record:
// the LP of the model linearised at the point over the column bounds lower/upper (null:
// i's bounds) is solved.  The point and the statuses stay as they are.  0 or 2001.
int gop_linearized_resolve(KXmodel r, KXmodel i, const double *lower, const double *upper,
                           double *simSum, double *barSum, double *nlpSum, int *luOk, int *luStable,
                           int *luTotal);
// The same for the point in the LP/NLP record of a continuous model whose nonlinear
// parts are quadratic terms only (the model as loaded, not a derived one): duals,
// reduced costs and a basis from the LP of the model linearised at the point.  Nothing
// is done for other models.  data (null: the model itself) is a model of the same
// size that holds the quadratic data, when the model holds them as an instruction list.
// 0 or 2001.
int gop_quadratic_point_duals(KXmodel model, KXmodel data = nullptr);

// ---- Run statistics, traces and loop utilities -------------------------------------------
int tst_result_printout(KXmodel model, FILE *fp, int integer);
void gop_submodel_log(KXmodel model, const char *text, void *data);
int gop_submodel_progress(KXmodel sub, int location, void *input);
struct GopStatsArgs {
  GopBoxPool *pool;
  TimeStamp start;
  int *elapsed;
  int *timeExpired, *iterExpired, *branchExpired;
  double objsense, objval;
  int status;
  double optGap, bestIter;
  int niter;
  double floorval;
  double lpCount, nlpCount, mipCount, simIter, ipmIter, nlpIter, mipBranch;
  int luOk, luStable, luTotal;
  int newSolFlag;
  int timeLeft;
  double branchLimit;
  int lastImproveIter;
  int lsolBranLim;
};
int gop_store_final_stats(KXmodel model, GopStatsArgs *a);
int gop_tighten_objvar(GopBox *box, KXmodel m1, KXmodel m2, KXmodel m3, int col, double sense,
                       double upper, double lower, double slack);
int gop_wide_bound_check(KXmodel model, int n, int usePoint, const int *marks, const double *x,
                         double *limit);
int gop_clamp_wide_bounds(KXmodel model, int n, const int *marks, double limit);
void gop_box_hull(int n, const double *l1, const double *u1, const double *l2, const double *u2,
                  double *lo, double *up);
void gop_pool_floor(const GopBoxPool *pool, const GopBox *curr, double *floorval);
void gop_reset_run_counters(KXmodel model);
int gop_build_hessian_data(KXmodel model);
int gop_match_defining_rows(KXmodel model, int *marks);
// The objective's interval over the instruction list's bounds; 0 or the evaluator's code.
int gop_objective_interval(KXmodel model, const double *lower, const double *upper, double *lo,
                           double *hi);
