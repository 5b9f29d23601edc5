// Entry points of the simplex LP solver and the services its parts share.
#pragma once

#include <cmath>
#include <vector>

#include "env/options/lp_options.h"
#include "model/row_infinity.h"
#include "simplex/simplex_work.h"

// ---- Entry points used by the LP driver and the model interface ---------------------

// Builds the simplex work of a model from its data (internal form, flipped, scaled);
// null when memory runs out, the model has no option block, or the data is
// inconsistent.
SimplexWork *spx_setup_work(KXmodel model, int sense, int m, int n, const double *cost,
                            double objConst, const int *colStart, const int *colLen,
                            const int *rowIdx, const double *values, const double *rhs,
                            const double *lower, const double *upper, const char *rowTypes);

// Stores the current wall time as the start time of the model's work context (when it
// has one) and in the model's own solve-start field.
void spx_stamp_start_time(KXmodel model);

// Solves the model's LP from scratch (method 2: dual simplex, otherwise primal),
// keeping the work context in the model.  Returns 0 or an error code (2001, 2015,
// 2016, 2017, 2019, 2023).  The model's kept work context must be empty.
int spx_solve(KXmodel model, int method);

// Re-optimises from the model's kept work context (method 1: primal, otherwise dual).
int spx_reoptimize(KXmodel model, int method);

// Copies the kept work context's current solution into the model's LpNlpSolution.
// Returns 0, 2015 for an impossible basis, or the error of creating the record.
int spx_put_solution(KXmodel model);

// Refactorisation counters of the work's factor: items 21500, 21501, 21502; any other
// item returns 2009 and writes nothing.
int spx_get_lu_stat(SimplexWork *work, int item, int *value);
// The factor counts (items 21500 to 21502) added since the last call on this work: its
// counters run over the factor's whole life, so a warm re-solve counts only its own
// share.  A new work counts from zero.
void spx_take_lu_counts(SimplexWork *work, long long added[3]);

// Solves with the work's current factor when its status is 2 to 5 (else returns 1):
// B x = in (in by row, out by basis position) and y B = in (in by basis position,
// out by row).  A negative result count means a dense result (m values).
int spx_ftran_current(SimplexWork *work, LuVector *in, LuVector *out);
int spx_btran_current(SimplexWork *work, LuVector *in, LuVector *out);

// Primal values of all n + m columns from the basis statuses, unscaled and unflipped.
void spx_compute_primal_values(SimplexWork *work);
// Basic values B^-1 (b - N x_N) from the current factor, held as the values themselves
// (nXBRelative = 0), not measured from the lower bounds.
void spx_compute_basic_values(SimplexWork *work);
// Calls f(j, x) for each nonbasic variable j on a bound x other than 0 (the columns
// and logicals whose terms move the basic values off the right-hand side).
template <class F>
void spx_for_each_nonbasic_at_bound(const SimplexWork *w, F f) {
  const int nm = w->n + w->m;
  for (int j = 0; j < nm; ++j) {
    const int s = w->panStatus[j];
    double x;
    if (s == SPX_ATLO || s == SPX_FIXED)
      x = w->padLower[j];
    else if (s == SPX_ATUP)
      x = w->padUpper[j];
    else
      continue;
    if (x != 0.0) f(j, x);
  }
}

// At an optimal end with a factor: when the basic values miss their rows by more than
// rounding (relative to the rows' terms), refines them with residuals summed in
// extended precision and the same factor, and recomputes the objective value; true when
// the values changed.
bool spx_refine_basic_values(SimplexWork *work);
// The rounding the recomputed basic value at position pos carries from the terms of
// the rows: a few units of rounding of each row's largest term (its right-hand side
// or a_ij x_j of a nonbasic column at its bound), weighed by row pos of the basis
// inverse.  A column at a bound of 1e20 makes terms of 1e25 and values good only to
// about 1e9; an infeasibility within this floor proves nothing.  Needs a factor.
double spx_row_term_floor(SimplexWork *work, int pos);

// A step of a wrong-signed reduced cost that no bound stops: the direction of the
// structural columns in the model's units (unscaled, unflipped), its largest entry of
// size 1, for the caller to prove or refute as a ray on the model's own data.
struct SpxUnendedStep {
  bool found = false;
  std::vector<double> dir;
};

// The step of largest gain from a final basis: column j (a position of the work's n + m
// columns) moves by dir (+1 up, -1 down) until the basic column at position leave
// meets its upper (leaveUp) or lower bound; with leave -1 column j meets its own other
// bound first.  gain is in the model's objective units; j is -1 when no step gains.
struct SpxGainStep {
  int j = -1;
  double dir = 0.0;
  int leave = -1;
  bool leaveUp = false;
  double gain = 0.0;
};

// At an optimal, unbounded or infeasible-or-unbounded end with a factor: the largest
// objective gain, in the model's units, of one step of a nonbasic column (or logical)
// whose reduced cost has the wrong sign by more than the rounding of its terms, over
// the length its ratio test allows; 0 when there is none.  A step without end adds no
// gain; the first one goes into *unended when it is given, and the step of the largest
// gain into *taken.
double spx_improving_step_gain(SimplexWork *work, SpxUnendedStep *unended = nullptr,
                               SpxGainStep *taken = nullptr);

// At an optimal end with a factor: the largest rise of the objective, in the model's
// units, that the dual step removing one tolerated primal infeasibility (a basic value
// short of its bound by more than the rounding of its rows) makes, a lower bound on
// how far the end lies below the optimum; 0 when there is none.  The dual step of that
// rise goes into *taken when it is given (the short basic value leaves at the bound it
// misses), for spx_take_gain_step.
double spx_shortfall_cost(SimplexWork *work, SpxGainStep *taken = nullptr);

// Makes the basis change of a step found by spx_improving_step_gain on the work's
// statuses and basis heading: the entering column takes the leaving column's position
// and that one goes to the bound it met, or the column moves to its other bound.  The
// factor and every value derived from the basis are rebuilt by the next run, which
// starts from this basis.  False when the step does not fit the work.
bool spx_take_gain_step(SimplexWork *work, const SpxGainStep &step);

// After a dual run: the duals of logical columns at lower bound or fixed change sign.
void spx_dual_sign_fix(SimplexWork *work);

// ---- The two methods ----------------------------------------------------------------
// Each returns SPX_RC_OK (the verdict is in nStat), SPX_RC_NOMEM, SPX_RC_NUMERIC or
// SPX_RC_INTERRUPT.
int spx_primal_simplex(SimplexWork *work);
int spx_primal_two_phase(SimplexWork *work);
int spx_dual_simplex(SimplexWork *work);

// ---- Basis factor interface (the only callers of the LU package) ------------------
// Status codes: 0 success; 1 singular or unusable; 2 memory and others; 4 LU status 4.
int spx_lu_create(SimplexWork *work);   // 0, 2001 or 2015
int spx_factor_basis(SimplexWork *work);
// Whether the basis list head (m variables) gives a singular basis matrix of the work's
// columns, told by a factorisation of its own; the work's factor is not touched.
// 1 singular, 0 not (also when the factorisation cannot tell), 2001 out of memory.
int spx_basis_list_singular(SimplexWork *work, const int *head);
int spx_ftran(SimplexWork *work, LuVector *in, SpxVector *out, int keep);
// k (1 to 3) FTRANs with the same factor, as k calls of spx_ftran (the first with
// keep); returns 1 when one of them failed.
int spx_ftran_multi(SimplexWork *work, int k, LuVector *const *in, SpxVector *const *out,
                    int keep);
int spx_btran(SimplexWork *work, LuVector *in, SpxVector *out);
// BTRAN that switches to a dense solve (dense result) while recent results were dense.
int spx_btran_auto(SimplexWork *work, LuVector *in, SpxVector *out);
int spx_basis_update(SimplexWork *work);
int spx_refactor_test(SimplexWork *work);
int spx_lu_update_count(const SimplexWork *work);
// 1 when the factor only counts exchanges (an update type other than 0 and 1): it keeps
// no update file, so after an exchange it describes the previous basis.
int spx_lu_counts_only(const SimplexWork *work);
int spx_lu_u_nonzeros(const SimplexWork *work);
int spx_lu_l_nonzeros(const SimplexWork *work);
int spx_lu_fill(const SimplexWork *work);
int spx_lu_status(const SimplexWork *work);
// Carries out the refactorisation request of the main loops or applies the last
// pivot as an update; repairs a singular basis with logical columns.
// 0 success, 1 update failed (refactorisation requested), 2 memory, 3 numerical
// failure, 4 update limit reached (refactorisation requested).
int bupdate(SimplexWork *work);
// Orders every row of the row-wise copy so that nonbasic, non-fixed entries come first.
void spx_partition_rows(SimplexWork *work);

// ---- Row-wise copy and initial basis ------------------------------------------------
// Builds (or re-links) the row-wise copy of the n + m columns with cross-links in both
// directions.  0, or 1 when memory runs out.
int spx_build_row_copy(SimplexWork *work);
// Transposes nSrc flat records into nDst flat records (see transpose.cpp).
// 0 done, 1 the destination pool was enlarged (call again), 2 memory.
int spx_transpose(int nSrc, int nDst, const int *srcStart, const int *srcCount,
                  const int *srcIndex, const double *srcValue, const int *order,
                  int *dstStart, int *dstCount, int **dstIndex, int **dstCross,
                  double **dstValue, int *poolUsed, int *poolCap);
int spx_compare_keys(const void *a, const void *b);
// Prepares a primal run: 0, or 1 when an allocation fails.
int plpini(SimplexWork *work, const int *basis);
void spx_crash_basis(SimplexWork *work, const int *basis);

// ---- Iteration trace ------------------------------------------------------------------
void spx_trace_dual_header(SimplexWork *work);
void spx_trace_dual_line(SimplexWork *work);
void spx_trace_primal_header(SimplexWork *work);
void spx_trace_primal_line(SimplexWork *work);

// ---- Pseudo-random integers 0 .. 32767 (state per thread, starting at 1) ------------
int spx_rand(void);
void spx_srand(unsigned int seed);

// Sets the model status in the solution record (when there is one).
void spx_set_model_status(KXmodel model, int status);
// Maps a finished run's internal status to the model status, a result code (left as
// it is for statuses without one) and whether the solution is written back; false for
// an unknown status (result 2015, nothing written).
bool spx_map_final_status(KXmodel model, int stat, int *result, bool *write);

// Bounds of the logical column of a row of type t with right-hand side b, as the model
// holds it (before scaling).  A row that bounds nothing (mdl_rhs_at_infinity 1: 'L' at
// the infinity, 'G' at minus it) has a free logical, so that the infinity in b never
// acts as a finite limit on a step.
inline void spx_logical_bounds(char t, double b, double inf, double *lo, double *up) {
  switch (t) {
    case 'E': *lo = 0.0; *up = 0.0; return;
    case 'N': *lo = -inf; *up = inf; return;
    case 'L':
    case 'G': *lo = mdl_rhs_at_infinity(t, b, inf) > 0 ? -inf : 0.0; *up = inf; return;
    default: *lo = 0.0; *up = inf; return;
  }
}

// ---- Ranges of basic variables of the primal method ---------------------------------

// Range of a basic variable with bounds lo and up: up - lo, or the infinity of the
// bounds itself when one bound is infinite.  Two finite bounds near that infinity
// (-9.9e29 and 9.9e29) may lie further apart than it, and such a range still marks an
// upper bound that blocks; only the infinity itself marks none, so a finite range that
// would round to it exactly is kept one unit of rounding above it.
inline double spx_basic_range(double lo, double up, double inf) {
  if (!(lo > -inf && up < inf)) return inf;
  const double r = up - lo;
  return r == inf ? std::nextafter(inf, 2.0 * inf) : r;
}

// Whether a range of spx_basic_range belongs to a variable with an upper bound.
inline bool spx_range_finite(double range, double inf) { return range != inf; }
