// The bounds that bound propagation over the rows implies are not computed yet: until
// they are, the best bounds are the model's own, which are valid if weaker bounds.
#include <cstring>

#include "model/load_common.h"
#include "model/model.h"
#include "runtime/guard.h"

KXAPI int KXgetBestBounds(KXmodel pModel, double *padBestLB, double *padBestUB) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!padBestLB && !padBestUB) return 0;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return run_guarded([&] {
    const size_t n = static_cast<size_t>(pModel->nVars > 0 ? pModel->nVars : 0);
    if (padBestLB && n) std::memcpy(padBestLB, pModel->padL, sizeof(double) * n);
    if (padBestUB && n) std::memcpy(padBestUB, pModel->padU, sizeof(double) * n);
    return 0;
  });
}
