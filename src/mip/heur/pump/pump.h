// The feasibility pump at the root of branch and bound: LP steps under a distance
// objective alternate with roundings of the LP point into integer targets; stalls and
// cycles are broken by flips, no-good ("HEU") rows and random restarts, an "OBJ" row
// demands improvement once incumbents exist, general integers are pumped over
// auxiliary columns, and set-structured models get a fix-and-dive.  Every integral LP
// point and every successful rounding is offered as an incumbent.  The working model
// gets back its objective, constant, rows, columns, bounds and basis.
//
// Terms: integer index k names column j = intCols[k] with the int bounds l_k, u_k of
// the context; a target holds one double per integer index; a skip mask (optional, one
// int per column) leaves the masked columns at their LP value.
#pragma once

#include <cmath>

#include "kavor.h"
#include "mip/bb_context.h"
#include "mip/node_lp_solution.h"
#include "runtime/timestamp.h"

// ---- Small views ----------------------------------------------------------------------

inline int fp_col(const BnbContext *ctx, int k) { return ctx->ipdata.intCols[k]; }
inline int fp_lo(const BnbContext *ctx, int k) { return ctx->ipdata.intLower[k]; }
inline int fp_up(const BnbContext *ctx, int k) { return ctx->ipdata.intUpper[k]; }
inline bool fp_fixed(const BnbContext *ctx, int k) { return fp_lo(ctx, k) == fp_up(ctx, k); }
inline bool fp_binary(const BnbContext *ctx, int k) {
  return static_cast<long long>(fp_up(ctx, k)) == static_cast<long long>(fp_lo(ctx, k)) + 1;
}
inline int fp_int_index(const BnbContext *ctx, int j) {
  return ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
}
inline int fp_class(const BnbContext *ctx, int j) {
  const auto &c = ctx->lpdata.colClass;
  return j >= 0 && j < static_cast<int>(c.size()) ? c[j] : 0;
}
// Column classes whose rows lock the column one way: 3 and 21 (lowering hurts no row),
// 4 and 22 (raising hurts none).
inline bool fp_locked_class(int c) { return c == 3 || c == 4 || c == 21 || c == 22; }
inline int fp_row_class(const BnbContext *ctx, int i) { return ctx->lpdata.rowClass[i]; }
inline unsigned fp_row_flags(const BnbContext *ctx, int i) { return ctx->lpdata.rowFlags[i]; }
inline double fp_int_lower_value(int v) { return v <= -2147483646 ? -1e30 : static_cast<double>(v); }
inline double fp_int_upper_value(int v) { return v >= 2147483645 ? 1e30 : static_cast<double>(v); }
// The rounding zero tolerance and the cut coefficient drop tolerance of the MIP options.
constexpr double FP_ZERO_TOL = 1e-7;
constexpr double FP_CUT_TOL = 1e-10;
// The pump's "OBJ" and "HEU" row tags.
extern const char *const FP_TAG_OBJ;
extern const char *const FP_TAG_HEU;
// Fractional part as the runtime's modf returns it (negative for a negative value).
inline double fp_frac(double v) {
  double ip = 0.0;
  return std::modf(v, &ip);
}
// A value in [0, 1) from the library's generator, as the pump's draws use it.
double fp_draw();
// Set-row counts of the context (row groups of the cut framework): equality set rows,
// other set rows, and the four counts of set rows and related row kinds.
int fp_set_rows_first(const BnbContext *ctx);
int fp_set_rows_second(const BnbContext *ctx);
int fp_set_rows_four(const BnbContext *ctx);
// The set rows (both kinds) and their number.
const int *fp_set_row_list(const BnbContext *ctx, int *count);
// Bound value U of a variable-bound link y -> z (z <= U y), or 0 when the record has
// none.
double fp_link_bound(const BnbContext *ctx, int record);

// ---- Records --------------------------------------------------------------------------

// Auxiliary distance columns of general-integer targets.
struct FpAuxEntry {
  int col;        // auxiliary column index
  int target;     // target value it was built for
  double coef;    // its objective coefficient
};
struct FpAuxRecord {
  int count = 0;               // auxiliary columns added
  int *state = nullptr;        // per integer index: 0 none, 1 active, -1 disabled
  FpAuxEntry *entry = nullptr; // per integer index
};

// The pump's objective row: pool index (-1 none), right-hand side and the auxiliary
// count at its last update.
struct FpRowRecord {
  int objRow = -1;
  double rhs = 0.0;
  int auxAtUpdate = 0;
};

// Visited targets with the weight and distance that went with them.
struct FpHistory {
  int capacity = 0;
  int nzCapacity = 0;
  int count = 0;
  double *alpha = nullptr;
  double *dist = nullptr;
  int *row = nullptr;     // pool index + 1 of the "HEU" row added against the entry
  int *visits = nullptr;
  int *starts = nullptr;  // capacity + 1
  int *cols = nullptr;
  int *vals = nullptr;
};

// Set rows marked by the flips of one perturbation.
struct FpSetMarks {
  int count = 0;
  int *list = nullptr;  // rows
  int *mark = nullptr;  // per row, 0 unmarked
};

// ---- Support (distance, objective, set-row repair) -----------------------------------

double heu_fp_distance(const BnbContext *ctx, const double *x, const double *target,
                       const int *skip, int all);
double heu_fp_objective_value(const BnbContext *ctx, const double *cost, const double *x);
int heu_fp_restore_objective(BnbContext *ctx, const double *cost, const int *index,
                             double constant);
int heu_fp_row_structure(const BnbContext *ctx);
// Repairs a copy of the target in the set rows (dwork holds 2 nInt entries); returns
// the weight changes when the copy differs from the target, else 0.
int heu_fp_set_repair(BnbContext *ctx, const double *prio, const double *target,
                      double *weights, int *iwork, double *dwork);
void heu_fp_zero_row_weights(BnbContext *ctx, int j, double *weights, const int *skip);
// Offers x (objective z, user sense) under the source code when it meets the rows,
// bounds and integrality; *stored is 1 when it became the incumbent.  The incumbent
// routine's status (0, 2017, 2023), or 2001.
int heu_fp_offer(BnbContext *ctx, const double *x, double z, int code, int *stored);
// 1 when a set row is active for the pump.
bool heu_fp_row_active(const BnbContext *ctx, int i);

// ---- "HEU" and "OBJ" rows -------------------------------------------------------------

// Terms of the no-good row of a target; off gives none.
void heu_fp_nogood_terms(BnbContext *ctx, const double *target, const double *x,
                         const double *x2, int off, double *rhs, int *count, double *coef,
                         int *cols, int near);
// Adds the no-good row of a target; 1 when added (*code: the work-area growth's code,
// *index the pool index, -1 none).
int heu_fp_add_nogood_row(BnbContext *ctx, const double *target, const double *x,
                          int *code, int *index, int off, int iteration, double raise);
// Adds the "OBJ" row; the growth's code after a row was added, else 0 (*index -1).
int heu_fp_add_obj_row(BnbContext *ctx, int *index, double *rhs, double fraction,
                       int zeroMode, int noGridMode);
// Lowers the "OBJ" row to r when that is below its right-hand side.
void heu_fp_lower_obj_row(BnbContext *ctx, FpRowRecord *row, double r);
// The right-hand side the grid gives r (rounded down to the objective lattice and capped
// by the incumbent less the fraction), or r unchanged without a usable grid.
double heu_fp_grid_rhs(const BnbContext *ctx, double r, double fraction);

// ---- Targets and history ----------------------------------------------------------------

void heu_round_lp_point(const BnbContext *ctx, const double *x, double *target, int all,
                        double theta, int mode, int *counters, const int *skip);
int heu_fp_history_create(FpHistory *h, int capacity, int nzCapacity);
void heu_fp_history_free(FpHistory *h);
int heu_fp_history_store(const BnbContext *ctx, FpHistory *h, const double *target,
                         double alpha, double dist, double *prevAlpha, double *prevDist,
                         int *work, int all);
int heu_fp_propagate(BnbContext *ctx, FpHistory *h, const double *savedCost);

// ---- Perturbations ------------------------------------------------------------------------

int heu_fp_ranked_flip(BnbContext *ctx, double *target, const double *x, double *weights,
                       FpSetMarks *marks, int T, int all, int iteration);
void heu_fp_set_flip_propagate(BnbContext *ctx, FpSetMarks *marks, int j, bool wasUp,
                               int *status, int *flips, double *target);
void heu_fp_random_restart(BnbContext *ctx, double *target, const double *current,
                           const double *x, FpSetMarks *marks, int all, const int *skip);

// ---- Skip mask, re-solve, LP step --------------------------------------------------------

int heu_fp_set_mask(BnbContext *ctx, int *mask, const double *x, int *I, double *F, int option);
int heu_fp_move_keeps_rows(const BnbContext *ctx, int j, double v, const double *x,
                           const double *slack, double tol);
int heu_fp_incumbent_resolve(BnbContext *ctx, double timeLimit, int basisFlag, int *out,
                             int *I, double *W, int sizeI, int sizeW);

// Arguments of one pump LP step.
struct FpStepArgs {
  NodeLpSolution *rec = nullptr;     // receives objective, point and row slacks
  FpAuxRecord *aux = nullptr;        // auxiliary mode when given
  FpRowRecord *row = nullptr;
  const double *target = nullptr;
  const double *c0 = nullptr;        // model costs
  double *c = nullptr;               // objective to load (built when build is set)
  const double *weights = nullptr;
  double costNorm = 1.0;
  double alpha = 0.0;
  double distNorm = 0.0;
  int classFlag = 0;
  int build = 0;
  double timeLimit = -1.0;
  const int *index = nullptr;        // 0 .. n-1
  int repairCount = 0;
  const int *repairRows = nullptr;
  const int *skip = nullptr;
  // Out.
  int status = 0;
  int nearFeasible = 0;
  int nFrac = -1;
};
int heu_fp_lp_step(BnbContext *ctx, FpStepArgs *a);
// Adds or moves the auxiliary distance columns for the target; 0, or 2001 when the
// working model runs out of memory for a new column.
int heu_fp_aux_update(BnbContext *ctx, FpAuxRecord *aux, const double *target, const int *skip);
void heu_fp_distance_objective(BnbContext *ctx, double *c, const double *c0,
                               const double *weights, const double *target, const double *x,
                               double alpha, double costNorm, double distNorm, int auxMode,
                               int classFlag, double *constant, FpAuxRecord *aux,
                               const int *skip);
int heu_fp_repair_rows(BnbContext *ctx, NodeLpSolution *rec, int count, const int *rows,
                       double tol);

// ---- Loops, start objective, dive, driver -------------------------------------------------

// The pump main loop; see main_loop.cpp for the arguments.
int heu_fp_main(BnbContext *ctx, int *result, const double *start, double hardLimit,
                double softLimit, int variant, int flag8, int flag9, int rowCount,
                const int *rowList, int keepTime, const TimeStamp *callerStart);
void heu_fp_start_objective(BnbContext *ctx, const double *x, double *c, const double *c0,
                            int *form);
int heu_fp_set_dive(BnbContext *ctx);
int heu_fp_fix_set_binaries(BnbContext *ctx, const double *x, const int *skip, int k,
                            const int *fracList);
int heu_fp_bound_general_ints(BnbContext *ctx, const double *x, const int *skip, int k,
                              const int *fracList);
// The feasibility pump at the root; *result 0 nothing found, 1 or 2 improved.
int heu_feaspump(BnbContext *ctx, int *result, double timeLimit, double secondLimit);
// The MIP driver's time limits of the pump.
double heu_fp_time_limit(const BnbContext *ctx);
double heu_fp_second_limit(const BnbContext *ctx);
// Adds the time since start to the context's pump-time total and publishes it.
void heu_fp_book_time(BnbContext *ctx, TimeStamp start);
// Puts back the basis saved before a root heuristic changed the working model; without
// a saved basis the context's relaxation point is marked stale.
void heu_fp_reload_basis(BnbContext *ctx, KXmodel w, bool basisSaved, int *colB, int *rowB);
