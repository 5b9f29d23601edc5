// Services of the stochastic decomposition solvers, in the form the driver needs until
// they exist: they answer that the feature is not supported yet.
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

int sbd_solve(StocData *s, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  return s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

KXmodel sbd_build_model(StocData *s, int *error) {
  if (error) *error = s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
  return nullptr;
}
