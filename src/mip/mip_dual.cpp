// Values at the incumbent.  Computing them needs a continuous solve of the model with
// its integer columns fixed, which the library cannot run yet.
#include "mip/mip_dual.h"

int KXgetDualMIPsolution(KXmodel model, int, double *, double *, int *, int *) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
