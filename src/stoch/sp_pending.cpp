// Services of the tree sampler and of the stochastic decomposition solvers, in the
// form the driver needs until those solvers exist: the option copy is complete; the
// sampler and the solvers answer that the feature is not supported yet.
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

int spc_set_sample_sizes(StocData *s, const int *) {
  return s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

void spc_copy_options(StocData *dst, const StocData *src) {
  if (dst && src && dst != src) dst->opt = src->opt;
}

int nbd_solve(StocData *s, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  return s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

int sbd_solve(StocData *s, int *status) {
  if (status) *status = KX_STATUS_UNKNOWN;
  return s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

KXmodel sbd_build_model(StocData *s, int *error) {
  if (error) *error = s ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
  return nullptr;
}
