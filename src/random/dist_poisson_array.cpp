// CDF-table forms of the Poisson distribution: the first call fills the caller's table
// with the distribution function of Poisson(lambda) over the range where probabilities
// exceed 1e-15, later calls with the same lambda answer by lookup.
#include <climits>
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_poisson.h"

namespace {

double down(double px, int x, const void *ctx) {
  return px * x / *static_cast<const double *>(ctx);
}
double up(double pxm1, int x, const void *ctx) {
  return pxm1 * *static_cast<const double *>(ctx) / x;
}

// Fills the table unless it already holds Poisson(lambda).
int ensure_filled(double lambda, double *t) {
  if (t[DIST_SLOT_CODE] == KX_DIST_POISSON && t[DIST_SLOT_PARAMS] == lambda) return 0;
  return dist_poisson_fill(lambda, t);
}

// The table forms of the density and the CDF: the checks, the fill, then `lookup`.
int table_lookup(int x, double lambda, double *t, double *result,
                 int (*lookup)(int, const double *, double *)) {
  if (!result || !t) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check_x(x, lambda, result)) return rc;
  if (const int rc = ensure_filled(lambda, t)) return rc;
  return lookup(x, t, result);
}

}  // namespace

// The mode's term sits in the last slot while the lower tail is built; every pass
// must fit with one slot to spare.  lambda = 0 gives the point mass at 0.
int dist_poisson_fill(double lambda, double *t) {
  const int m = static_cast<int>(std::floor(lambda));
  const DistTableFamily fam{down, up, &lambda};
  if (const int rc = dist_table_build(t, KX_DIST_POISSON, &lambda, 1, m, 0, INT_MAX, fam))
    return rc;
  dist_table_clear_tail(t);  // the slots after the stored range read -1.0
  return 0;
}

KXAPI int KXcalcMultiplePdfPoisson(int nX, double dLambda, double *padCdfArray,
                                   double *pdResult) {
  return table_lookup(nX, dLambda, padCdfArray, pdResult, dist_table_pdf);
}

KXAPI int KXcalcMultipleCdfPoisson(int nX, double dLambda, double *padCdfArray,
                                   double *pdResult) {
  return table_lookup(nX, dLambda, padCdfArray, pdResult, dist_table_cdf);
}

KXAPI int KXcalcMultipleCdfInversePoisson(double dP, double dLambda, double *padCdfArray,
                                          int *pnResult) {
  if (!pnResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check(dLambda, 0)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (const int rc = ensure_filled(dLambda, padCdfArray)) return rc;
  return dist_table_quantile(dP, padCdfArray, pnResult);
}
