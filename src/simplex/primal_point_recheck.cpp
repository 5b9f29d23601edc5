// Recheck of the point an unbounded or optimal verdict of the primal method stands on.
// The run may judge its basic values with a tolerance raised to the rounding of the
// largest right-hand side; beside a row of 1e18 that tolerance is in the thousands, and
// a row of 70 that the point misses by 300 passes for met.  A ray from such a point
// proves nothing, nor is the point an optimum, so each basic value is judged again
// against the run's own tolerance, or against the rounding of its own row terms where
// that is larger, and a point that misses sends the run on under its own tolerance.
#include <algorithm>
#include <cmath>

#include "simplex/primal.h"

bool spx_primal_point_misses_rows(SimplexWork *w, double reps) {
  const double inf = w->dInf;
  for (int p = 0; p < w->m; ++p) {
    const int h = w->paiHead[p];
    const double lo = w->padLower[h];
    if (!(lo > -inf)) continue;  // free: no bound to miss
    const double x = w->nXBRelative ? w->padXB[p] : w->padXB[p] - lo;
    const double range = w->padRange[p];
    const double r = spx_range_finite(range, inf) ? range : HUGE_VAL;
    const char c = spx_primal_code(x, r, reps);
    if (c != 'A' && c != 'B') continue;
    // Only a miss beyond the rounding of the value's own row terms counts.
    const double miss = c == 'B' ? -x : x - r;
    if (miss > std::max(reps, spx_row_term_floor(w, p))) return true;
  }
  return false;
}

void spx_primal_resume_at_own_tolerance(SimplexWork *w, double reps) {
  w->dFeasTol = reps;
  w->dDelta = reps;
  // The points met so far were feasible only under the raised tolerance: none of them
  // counts against an infeasibility verdict.
  w->nLeastNpinf = 0;
  w->dLeastP = -1.0;
  w->nWfact = 5;
  w->nRatioType = 3;
  w->nDataChanged = 1;
  w->nStat = SPX_STAT_RUNNING;
}
