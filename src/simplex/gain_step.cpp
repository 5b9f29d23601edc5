// One basis change of a gaining step found at a final basis, made on the work's
// statuses and basis heading without a pivot of the factor: the next run factors the
// new basis and starts from it.  Such a step may enter through an entry far below the
// pivot tolerance (8e-9 of a column whose partner is bounded at -6.8e8), which no ratio
// test of the methods takes, while the basis it gives is sound for a fresh factor.
#include "simplex/factor_fit.h"
#include "simplex/simplex.h"

bool spx_take_gain_step(SimplexWork *w, const SpxGainStep &step) {
  if (!w || !w->panStatus || !w->paiHead) return false;
  const int nm = w->n + w->m, j = step.j;
  if (j < 0 || j >= nm || w->panStatus[j] >= 0 || step.leave >= w->m) return false;
  const int b = step.leave < 0 ? -1 : w->paiHead[step.leave];
  if (step.leave >= 0 && (b < 0 || b >= nm)) return false;
  spx_factor_load_begin(w);
  if (step.leave < 0) {
    // The column runs over its own range to the other bound.
    w->panStatus[j] = step.dir > 0.0 ? SPX_ATUP : SPX_ATLO;
  } else {
    const double lo = w->padLower[b], up = w->padUpper[b];
    w->panStatus[b] = lo == up ? SPX_FIXED : step.leaveUp ? SPX_ATUP : SPX_ATLO;
    w->panStatus[j] = step.leave;
    w->paiHead[step.leave] = j;
  }
  spx_factor_load_end(w);
  w->nDataChanged = 1;
  w->nOptRefactor = 0;
  w->nColdStart = 0;
  w->nSlackBasis = 0;
  return true;
}
