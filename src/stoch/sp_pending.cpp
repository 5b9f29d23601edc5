// Services of the SMPS writers, the tree sampler and the stochastic decomposition
// solvers, in the form the driver needs until they exist: the option copy is
// complete; the writers, the sampler and the solvers answer that the feature is not
// supported yet.
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"

int sp_write_time_file(KXmodel model, const char *name) {
  return model && name ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

int sp_write_stoc_file(StocData *s, const char *name) {
  return s && name ? KXERR_FEATURE_NOT_YET_SUPPORTED : KXERR_ILLEGAL_NULL_POINTER;
}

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
