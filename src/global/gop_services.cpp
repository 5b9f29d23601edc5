// Services of the global optimiser that the relaxation framework and the derived models
// use: start points inside the bounds, the constraint test of a column, solution
// copies, the callback poll, and the optimiser's entry until it exists.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "global/relax/relax.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/mem.h"

// Gives the relaxation code its small helpers, which work on model data and solution records
// directly and report through return codes. The start-point routine moves each start value inside
// its column's bounds, the column test looks for uses beyond a plain linear cost, and the record
// copy transfers only what both sides have room for.
int gop_fix_start_point(KXmodel model) {
  if (!model || !model->pInstructList || !model->pInstructList->pVars)
    return KXERR_ILLEGAL_NULL_POINTER;
  NlpVarData *v = model->pInstructList->pVars;
  if (v->nCount <= 0) return 0;
  // Sized by the larger of capacity and count, so the loop below stays inside the array.
  if (!v->padStart) {
    if (mem_calloc_doubles(&v->padStart, std::max(v->nCap, v->nCount), MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Without both bound arrays there is nothing to test against, so the start values stay as they
  // are and the call succeeds.
  if (!v->padLower || !v->padUpper) return 0;
  for (int j = 0; j < v->nCount; ++j) {
    const double l = v->padLower[j], u = v->padUpper[j];
    double &x = v->padStart[j];
    if (std::isnan(x)) x = 0.5 * (l + u);
    // A tiny violation is rounding and snaps to the bound; a larger one goes to the middle. With
    // bounds 0 and 10, -1e-11 becomes 0 and -5 becomes 5.
    if (x < l) x = l - x <= 1e-10 ? l : 0.5 * (l + u);
    if (x > u) x = x - u <= 1e-10 ? u : 0.5 * (l + u);
    // Catches what the steps above cannot settle: NaN between two infinite bounds has a NaN
    // midpoint, fails both comparisons and ends here as 0.
    if (!(x >= l && x <= u)) x = std::max(l, std::min(u, 0.0));
  }
  return 0;
}

int gop_col_in_constraints(KXmodel model, int j) {
  if (!model || j < 0 || j >= model->nVars) return 0;
  // A zero cost counts as use in the constraints without looking further, so 0 is returned only
  // for a column with a nonzero cost and no other occurrence.
  if (!model->padC || model->padC[j] == 0.0) return 1;
  if (model->panAcols && model->panAcols[j] > 0) return 1;
  if (model->panNLPcols && model->panNLPcols[j] > 0) return 1;
  if (model->paiNLPobj)
    for (int k = 0; k < model->nNLPobj; ++k)
      if (model->paiNLPobj[k] == j) return 1;
  return 0;
}

int gop_copy_lpsol(const LpNlpSolution *src, LpNlpSolution **dst, int srcCols, int dstCols,
                   int srcRows, int dstRows) {
  if (!src || !dst || !*dst) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *d = *dst;
  // Nothing is resized here, so the capacities of both records also limit the copy. With 5 source
  // and 8 target columns, 5 entries are copied and the last 3 keep their old values.
  const int cols = std::min({srcCols, dstCols, src->nVarsCap, d->nVarsCap});
  const int rows = std::min({srcRows, dstRows, src->nConsCap, d->nConsCap});
  auto copy = [](double *to, const double *from, int count) {
    if (to && from && count > 0) std::memcpy(to, from, sizeof(double) * count);
  };
  copy(d->padX, src->padX, cols);
  copy(d->padDj, src->padDj, cols);
  copy(d->padS, src->padS, rows);
  copy(d->padY, src->padY, rows);
  if (d->panCstatus && src->panCstatus && cols > 0)
    std::memcpy(d->panCstatus, src->panCstatus, sizeof(int) * cols);
  if (d->panRstatus && src->panRstatus && rows > 0)
    std::memcpy(d->panRstatus, src->panRstatus, sizeof(int) * rows);
  d->dPobj = src->dPobj;
  d->dDobj = src->dDobj;
  d->dPinfeas = src->dPinfeas;
  d->dDinfeas = src->dDinfeas;
  d->nModelStatus = src->nModelStatus;
  d->nPrimalStatus = src->nPrimalStatus;
  d->nDualStatus = src->nDualStatus;
  d->dSimIter = src->dSimIter;
  d->dBarIter = src->dBarIter;
  d->dNlpIter = src->dNlpIter;
  d->nBasisStatus = KX_STATUS_LOADED;
  return 0;
}

int gop_poll_callback(KXmodel model, double startSeconds, double timeLimit) {
  (void)startSeconds;
  TimeStamp start = model->tsStart;
  const int r = env_callback_dispatch(model, start, timeLimit, KX_LOC_GOP, 0);
  // The sign of the dispatcher's result decides the code: negative stops for the user, positive
  // for the time limit.
  if (r < 0) return KXERR_USER_INTERRUPT;
  if (r > 0) return KXERR_TIME_LIMIT_REACHED;
  return 0;
}

int gopsub_kxsolvegop(KXmodel model, int mode, void *data) {
  (void)model;
  (void)mode;
  (void)data;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
