// Services shared by the parts of the dual simplex method.
//
// The dual runs in one of two modes, kept in SimplexWork::nDphase:
//   3      the artificial-bound mode: every infinite bound is replaced by the
//          truncation bound for the whole run, and the reduced cost of a column
//          at its upper bound is stored with its sign reversed;
//   0 1 2  the two-phase mode: 0 undecided, 1 dual phase 1 (an auxiliary
//   problem
//          whose basic solution is SimplexWork::padPhase1), 2 dual phase 2.
// The row pricing state of basis position i lives in pachCode[i]: '0' listed in
// the candidate-row list, '1' feasible, '2' infeasible and not yet listed, '3'
// rejected.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "simplex/simplex.h"

// ---- Small helpers
// -------------------------------------------------------------------

// printf to standard output followed by a flush (the simplex trace).
void dual_print(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

inline bool dual_movable(int status) {
  return status == SPX_ATLO || status == SPX_ATUP || status == SPX_FREE;
}

// Primal infeasibility of a value x with bounds lo and up (0 when inside them
// within ftol), for loops that hold the arrays in locals.  A bound at the
// infinity inf (the bounds are clipped to +-inf) is never violated: finite bounds
// of 1e25 or 9.9e29 can carry a basic value beyond 1e30, and such a row must not
// leave the basis for an infinite bound.  Written without branches: the loops
// over pivot columns meet feasible and infeasible rows in no predictable order.
// The two products give exactly lo - x, x - up or a zero.
inline double dual_infeas_of(double x, double lo, double up, double ftol, double inf) {
  const bool below = (x < lo - ftol) & (lo > -inf), above = (x > up + ftol) & (up < inf);
  return static_cast<double>(below) * (lo - x) + static_cast<double>(!below & above) * (x - up);
}
// The same for basis position i.
inline double dual_row_infeas(const SimplexWork *w, int i) {
  const int j = w->paiHead[i];
  return dual_infeas_of(w->padXB[i], w->padLower[j], w->padUpper[j], w->dFeasTol, w->dInf);
}

// The bounds of the basic columns by position (padBasBounds), so that the loops over
// rows of an iteration read them in order rather than through the basis header.  They
// are rebuilt from the header after the set-up and after every fresh factor (the basis
// repair and every change of bounds happen outside the iterations); within the
// iterations the header changes only through dual_set_basic.
void spx_dual_position_bounds(SimplexWork *w);
inline void dual_set_basic(SimplexWork *w, int i, int j) {
  w->paiHead[i] = j;
  w->padBasBounds[2 * i] = w->padLower[j];
  w->padBasBounds[2 * i + 1] = w->padUpper[j];
}
// dual_row_infeas over the bounds by position: the same value.
inline double dual_row_infeas_pos(const SimplexWork *w, int i) {
  const double *bb = w->padBasBounds + 2 * i;
  return dual_infeas_of(w->padXB[i], bb[0], bb[1], w->dFeasTol, w->dInf);
}

// Tolerance on the phase-1 values of the basic columns: Ceps, or less once a verdict
// found a basic column that blocks the phase-1 direction by a value below Ceps.
inline double dual_phase1_row_tol(const SimplexWork *w) {
  return w->dPhase1RowTol > 0.0 ? std::min(w->dOptTol, w->dPhase1RowTol) : w->dOptTol;
}

// True when basis position i is infeasible for the auxiliary problem of dual
// phase 1.
inline bool dual_phase1_infeasible(const SimplexWork *w, int i) {
  const int j = w->paiHead[i];
  const double v = w->padPhase1[i];
  const double lo = w->padLower[j], up = w->padUpper[j];
  const double ceps = dual_phase1_row_tol(w);
  if (lo == up) return std::fabs(v) > ceps;
  if (up < w->dInf && v < -ceps) return true;
  if (lo > -w->dInf && v > ceps) return true;
  return false;
}

// Infeasibility of row i under the rule of the current mode (0 when feasible).
inline double dual_row_measure(const SimplexWork *w, int i) {
  if (w->nDphase == 2 || w->nDphase == 3) return dual_row_infeas(w, i);
  return dual_phase1_infeasible(w, i) ? std::fabs(w->padPhase1[i]) : 0.0;
}

// ---- Set-up and initial basis
// --------------------------------------------------------
// Ratio-test helpers shared by the ratio tests and the proof of a pivot row without
// breakpoints.
// Sign of a for the natural modes.
inline double dual_dir_sign(const SimplexWork *w) { return w->nLeaveDir == 0 ? -1.0 : 1.0; }

// Sign-adjusted pivot-row entry and reduced cost of a column for the textbook
// test: d' + t alpha' for a step t >= 0, d' >= 0 when dual feasible.  Returns
// false when the column cannot enter.
inline bool dual_textbook_entry(const SimplexWork *w, int j, double alpha, double *ap, double *dp,
                                bool *freeCol) {
  const int s = w->panStatus[j];
  if (!dual_movable(s)) return false;
  const double d = w->padDj[j];
  *freeCol = false;
  if (w->nDphase == 3) {
    *ap = alpha;
    *dp = d;
    *freeCol = s == SPX_FREE;
    return true;
  }
  const double a = dual_dir_sign(w) * alpha;
  int es = s;
  if (w->nDphase != 2) {
    // Dual phase 1: an infeasible column stands at the bound of the auxiliary
    // problem that its reduced cost suits.
    const double ceps = w->dOptTol;
    if (s == SPX_ATLO && d < -ceps) es = SPX_ATUP;
    if (s == SPX_FREE && d > ceps) es = SPX_ATLO;
    if (s == SPX_FREE && d < -ceps) es = SPX_ATUP;
  }
  if (es == SPX_ATLO) {
    *ap = -a;
    *dp = d;
  } else if (es == SPX_ATUP) {
    *ap = a;
    *dp = -d;
  } else {
    *ap = -std::fabs(a);
    *dp = d;
    *freeCol = true;
  }
  return true;
}

// Status of a pivot row that offers no breakpoint: infeasible when the row proves it
// on a row formed afresh, otherwise numerical trouble for a recovery pass.
int dual_no_breakpoint_status(SimplexWork *w);

int spx_dual_setup(SimplexWork *w, const int *statuses);
void spx_dual_initial_basis(SimplexWork *w, const int *statuses);

// ---- Pricing state
// -------------------------------------------------------------------
void spx_dual_pricing_init(SimplexWork *w);
void spx_dual_pricing_step(SimplexWork *w);
void spx_dual_pricing_update(SimplexWork *w);
// Candidate-row list: full build or incremental refresh under the rule of the
// mode (primal infeasibilities in modes 2 and 3, phase-1 values otherwise).
// Return the new list length, also stored in nCandCount.
int spx_dual_list_build(SimplexWork *w);
int spx_dual_list_refresh(SimplexWork *w);

// ---- Duals after a fresh factor
// ------------------------------------------------------
void spx_final_check(SimplexWork *w);

// ---- Perturbation and progress
// -------------------------------------------------------
void spx_dual_perturb(SimplexWork *w);
void spx_dual_degeneracy_check(SimplexWork *w);
void check_progress_artificial(SimplexWork *w, double eps0);
void check_progress_phase2(SimplexWork *w);
void check_progress_phase1(SimplexWork *w);
// Copies the current figures into the progress records (the record step).
void spx_dual_record_progress(SimplexWork *w);

// ---- Dual infeasibility and phases
// ---------------------------------------------------
void spx_dual_phase1_step(SimplexWork *w);
void spx_dual_phase_switch(SimplexWork *w);
// Number of basic primal infeasibilities (tolerance Reps); also sets dPinf.
int spx_dual_count_pinf(SimplexWork *w);

// ---- Termination
// ---------------------------------------------------------------------
int check_terminate(SimplexWork *w, int *rescaled, double *savedScale, double eps0);
int check_terminate_artificial(SimplexWork *w, int *rescaled, double *savedScale, double eps0);
// Boxed dual mode: true when a nonbasic column sits at a stand-in for an infinite bound.
bool spx_dual_art_at_standin(const SimplexWork *w);
// Boxed dual mode: a lower bound of the objective (minimising form, cost scale taken
// out) formed from the current basis's prices and the real bounds only, into *bound;
// false when there is none (a nonzero reduced cost towards a stand-in, no memory, a
// failed solve).  eps0 is the optimality tolerance the reduced costs are held to.
bool spx_dual_art_cutoff_bound(SimplexWork *w, double eps0, double *bound);
// Status of a dual phase 1 that ends with dual infeasibility and no candidate row
// (fresh factor, no perturbation): "infeasible or unbounded" when the phase-1 values
// describe a ray of the primal, otherwise a hand-over to the primal method.
int spx_dual_phase1_verdict(SimplexWork *w);
// Boxed columns at far bounds whose reduced costs, inside the tolerance, name the other
// bound.  The basis of the run's first optimal verdict is kept while such columns are
// moved, and taken back when the run then ends without an optimum.
struct DualFarFlipState {
  std::vector<int> status, head;  // panStatus and paiHead before the first move
  bool saved = false;
  int rounds = 0;
};
// At the loop's end (fresh factor): on an optimal verdict of phase 2 with no
// perturbation, moves those columns when together they leave more of the objective
// than eps0 allows (relative to the objective); after moves, on an end without an
// optimum, restores the kept basis.  True when the run goes on (status running, a fresh
// factor requested).
bool spx_dual_far_bound_turn(SimplexWork *w, DualFarFlipState *s, double eps0);

// ---- Ratio tests
// ---------------------------------------------------------------------
int dual_min_ratio1(SimplexWork *w, double *theta, int *ncand);
int dual_min_ratio2(SimplexWork *w, double theta, int ncand);
int dual_long_step_artificial(SimplexWork *w, int nFixedLogicals);
int dual_long_step_phase2(SimplexWork *w, int nFixedLogicals);
int dual_long_step_phase1(SimplexWork *w, int nFixedLogicals);
void dual_breakpoint_push(SpxBreakpoint *heap, int *count, SpxBreakpoint entry);
// Column of a breakpoint (a position in the packed pivot row).
inline int dual_break_column(const SimplexWork *w, int index) {
  return w->vecPivRow.indices[index];
}

// ---- Value updates
// -------------------------------------------------------------------
int spx_dual_apply_flips(SimplexWork *w);
// The bound-flip column of the last long step (the sum over the flipped columns of
// their range times the column, signed by the side each leaves), packed by row into
// rhs; statuses are not changed.  Returns its entry count.
int spx_dual_flip_rhs(SimplexWork *w, SpxVector *rhs);
void spx_dual_update_duals(SimplexWork *w);
void spx_dual_update_duals_phase1(SimplexWork *w);

// ---- Leaving-row selection
// -----------------------------------------------------------
int spx_dual_select_row_artificial(SimplexWork *w);
void spx_dual_select_row_phase2(SimplexWork *w);
void spx_dual_select_row_list(SimplexWork *w);
void spx_dual_select_row_phase1(SimplexWork *w);
void spx_reset_rejected_rows(SimplexWork *w);
// Candidate-list scan of modes 0 to 2: the next listed row in state '0' from
// the cursor; at the end of the list one refresh (while the pass budget lasts)
// and one more scan.  -1 when nothing qualifies.
int spx_dual_scan_list(SimplexWork *w);

// ---- One iteration
// ------------------------------------------------------------------- The list
// of fixed basic structural columns that the main loop keeps.
struct DualFixList {
  int *cols;
  int count;
};
int getrow(SimplexWork *w, DualFixList *nfix);
int spx_dual_pivot_row(SimplexWork *w, int *nFixedLogicals);
// The product part of spx_dual_pivot_row: the pivot row, its norm and the
// fixed-logical count from the row of the inverse held in vecBinvi.
void spx_dual_row_product(SimplexWork *w, int *nFixedLogicals);
int spx_dual_pivot_column(SimplexWork *w);
void spx_swap_vectors(SpxVector *a, SpxVector *b);
void spx_update_row_partition(SimplexWork *w);
