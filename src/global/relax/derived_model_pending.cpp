// Least forms of the derived-model builder and of the global optimiser's services
// until the relaxation framework and the global optimiser exist: a kind-1 derived
// model is a copy of the model linked to it, the other kinds and the global solve
// answer 2029.
#include <algorithm>
#include <cstring>

#include "global/relax/derived_model.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

// Since *out is cleared before the kind and the instruction list are checked, a failure past the
// null check leaves the caller with a null model, not a stale pointer.
int rlx_create_derived_model(KXmodel *out, KXmodel model, int kind) {
  if (!out || !model) return KXERR_ILLEGAL_NULL_POINTER;
  *out = nullptr;
  if (kind != 1) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  if (!model->pInstructList || !model->nInstructLoaded) return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  int rc = 0;
  KXmodel copy = KXcopyModel(model, &rc);
  // The copy's own error code is passed on; a null copy that reports no error counts as out of
  // memory.
  if (!copy) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
  copy->pParentModel = model;
  // Depth grows by one per derivation: a model at depth 0 gives a copy at 1, and a copy of that
  // one is at 2.
  copy->nDeriveDepth = model->nDeriveDepth + 1;
  *out = copy;
  return 0;
}

int gop_copy_lpsol(const LpNlpSolution *src, LpNlpSolution **dst, int srcCols, int dstCols,
                   int srcRows, int dstRows) {
  if (!src || !dst || !*dst) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *d = *dst;
  // The smallest of the four counts keeps both reads and writes inside the arrays: srcCols 10,
  // dstCols 8 and capacities 12 and 6 copy 6 columns. Entries of the target beyond that keep their
  // old values.
  const int cols = std::min({srcCols, dstCols, src->nVarsCap, d->nVarsCap});
  const int rows = std::min({srcRows, dstRows, src->nConsCap, d->nConsCap});
  // An array absent on either side is skipped, and the count test keeps a negative count from
  // turning into a huge unsigned size.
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
  // The scalars are copied whole even when the arrays were clipped, so they still describe the
  // source's full point.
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
  // The clock runs from the model's own start stamp; startSeconds has no effect.
  TimeStamp start = model->tsStart;
  const int r = env_callback_dispatch(model, start, timeLimit, KX_LOC_GOP, 0);
  // The sign of the dispatcher's answer decides: negative is a stop request, positive the time
  // limit.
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
