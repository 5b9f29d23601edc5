// The verdict of a dual ratio test whose pivot row offers no breakpoint: the row
// proves primal infeasibility only when it does so with every term of its row.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "simplex/dual_internal.h"
#include "simplex/scratch_solve.h"

// Status of a pivot row that offers no breakpoint.  The row proves the leaving
// variable cannot come back to its bound only through the entries the ratio test
// considers; entries at or below the pivot tolerance are skipped by it, yet on badly
// scaled data with wide bounds they can still carry the variable the whole way.
// When they can, the row proves nothing and the run hands over for a recovery pass
// instead of claiming infeasibility.
//
// The pivot row itself leaves out the terms of rho below the coefficient zero
// tolerance (1e-16), and with them whole entries: rho_i = -6.8e-17 against an entry
// of 76 is a row entry of 5.1e-15, and over a range of 4.9e27 it carries 2.5e13.  So
// the reach is measured on a row formed afresh from every term of rho.
namespace {

// The reach of the row on the present basic values and statuses: infeasible when the
// nonbasic columns cannot carry the leaving variable back to its bound.
// A bound at or beyond far counts as none, for the leaving variable as for the
// nonbasic columns: the boxed dual mode stands its artificial bounds at the
// truncation bound, and they are no bounds of the model.
int row_proof(SimplexWork *w, double far) {
  const double inf = w->dInf;
  const int leave = w->paiHead[w->pivi];
  const double xr = w->padXB[w->pivi];
  const double bound = w->nLeaveDir == 0 ? w->padLower[leave] : w->padUpper[leave];
  if (std::fabs(bound) >= far) return SPX_STAT_NUMERIC;  // beyond an artificial bound only
  const double gap = w->nLeaveDir == 0 ? bound - xr : xr - bound;
  const double floor = spx_row_term_floor(w, w->pivi);
  SpxScratchSolve bt;
  if (!bt.allocate(w->m)) return SPX_STAT_NUMERIC;  // no room for the proof: no verdict
  bt.rhs[w->pivi] = 1.0;
  if (bt.btran(w) != 0) return SPX_STAT_NUMERIC;
  const int nm = w->n + w->m;
  double reach = 0.0;
  for (int j = 0; j < nm && reach < inf; ++j) {
    if (j == leave) continue;
    double alpha = 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      alpha += w->padColValue[q] * bt.out[w->paiColIndex[q]];
    double a, d;
    bool freeCol;
    if (alpha == 0.0 || !dual_textbook_entry(w, j, alpha, &a, &d, &freeCol) || !(a < 0.0)) continue;
    const double lo = w->padLower[j], up = w->padUpper[j];
    reach += freeCol || lo <= -far || up >= far ? inf : -a * (up - lo);
  }
  // A shortfall within the rounding of the row terms, or within the feasibility
  // tolerance, is no infeasibility either: the gap itself carries that rounding.
  return gap - reach > std::max(floor, w->dFeasTol) ? SPX_STAT_INFEASIBLE : SPX_STAT_NUMERIC;
}

}  // namespace

int dual_no_breakpoint_status(SimplexWork *w) {
  if (w->nDphase != 2) {
    // A phase-1 row taken below Ceps, for a phase-1 value that blocked the verdict of
    // dual infeasibility, proves nothing of the primal rows.  Without a pivot on it
    // the direction stays blocked all the same (entries of 3e-9 tie it to a ranged
    // row, which ends it after a step of 1e9), so there is no verdict of dual
    // infeasibility either, and the primal method decides.
    if (w->dPhase1RowTol > 0.0 && w->dPhase1RowTol < w->dOptTol && w->nDinfCount > 0) {
      ++w->nSwitch;
      w->nUnprovenDualInf = 1;
      return SPX_STAT_NUMERIC;
    }
    if (w->nDphase == 3) {
      // The boxed mode of node solves stands every infinite bound at the truncation
      // bound.  A row of entries 6e14 whose right-hand side is -1e29 has a slack far
      // beyond it at every point, and a row leaving over such a bound proves nothing
      // of the model: a feasible node LP ended "infeasible" at iteration 0.  The row
      // proves infeasibility only over a bound of the model and by its reach over the
      // model's own bounds, read with the signs of the two-phase test; otherwise the
      // run hands over to the primal method with the infinite bounds back.
      w->nDphase = 2;
      const int verdict = row_proof(w, w->dBndInf);
      w->nDphase = 3;
      return verdict;
    }
    // Phase 1 picks its row by the phase-1 value, not by a primal infeasibility, and
    // its ratio test stands the dual infeasible columns at the bounds of the
    // auxiliary problem: a row without a breakpoint there says nothing of the primal
    // rows by itself (a feasible model ended "infeasible" after three pivots).  The row proves infeasibility only as in
    // phase 2, by its reach on basic values computed afresh from the columns where
    // they stand; otherwise the primal method finishes from this basis.
    spx_compute_basic_values(w);
    const int mode = w->nDphase;
    w->nDphase = 2;
    const int verdict = row_proof(w, w->dInf);
    w->nDphase = mode;
    return verdict;
  }
  return row_proof(w, w->dInf);
}
