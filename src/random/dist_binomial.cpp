// Binomial distribution of the successes in n trials with success probability p.  Every
// value comes from a CDF table: the single-value functions build a private one per
// call, the table forms keep the caller's and rebuild it when n or p change.
#include <cmath>

#include "random/dist_common.h"
#include "runtime/guard.h"

namespace {

struct Binom {
  int n;
  double p;
};

double walk_down(double px, int x, const void *ctx) {
  const Binom &b = *static_cast<const Binom *>(ctx);
  const double odds = (1.0 - b.p) / b.p;
  // A denormal p makes the odds overflow even where the weight times them does not;
  // the weight is then divided by p directly.
  if (std::isinf(odds)) return ((px * (1.0 - b.p)) / b.p * x) / ((b.n + 1.0) - x);
  return (px * odds * x) / ((b.n + 1.0) - x);
}

double walk_up(double pxm1, int x, const void *ctx) {
  const Binom &b = *static_cast<const Binom *>(ctx);
  return (pxm1 * (b.p / (1.0 - b.p)) * ((b.n + 1.0) - x)) / x;
}

bool params_ok(int n, double p) { return n >= 0 && p >= 0 && p <= 1; }

bool table_matches(const double *t, int n, double p) {
  return t[DIST_SLOT_CODE] == KX_DIST_BINOMIAL && t[DIST_SLOT_PARAMS] == n &&
         t[DIST_SLOT_PARAMS + 1] == p;
}

}  // namespace

int dist_binomial_table(int n, double p, double *table) {
  const Binom b{n, p};
  const double params[2] = {static_cast<double>(n), p};
  const int mode = static_cast<int>(std::ceil(n * p));
  return dist_table_build(table, KX_DIST_BINOMIAL, params, 2, mode, 0, n,
                          DistTableFamily{walk_down, walk_up, &b});
}

namespace {

// The caller's table, rebuilt unless it already holds this distribution.
int caller_table(int n, double p, double *t) {
  return table_matches(t, n, p) ? 0 : dist_binomial_table(n, p, t);
}

}  // namespace

KXAPI int KXcalcPdfBinomial(int nX, int nTrials, double dProb, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  return run_guarded([&] {
    auto t = dist_private_table();
    const int rc = dist_binomial_table(nTrials, dProb, t.get());
    return rc ? rc : dist_table_pdf(nX, t.get(), pdResult);
  });
}

KXAPI int KXcalcCdfBinomial(int nX, int nTrials, double dProb, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  if (nX == nTrials) {
    *pdResult = 1.0;
    return 0;
  }
  return run_guarded([&] {
    auto t = dist_private_table();
    const int rc = dist_binomial_table(nTrials, dProb, t.get());
    return rc ? rc : dist_table_cdf(nX, t.get(), pdResult);
  });
}

KXAPI int KXcalcCdfInverseBinomial(double dP, int nTrials, double dProb, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  return run_guarded([&] {
    auto t = dist_private_table();
    int rc = dist_binomial_table(nTrials, dProb, t.get());
    int k = 0;
    if (!rc) rc = dist_table_quantile(dP, t.get(), &k);
    if (rc) return rc;
    *pnResult = k;
    // The ends of the stored range stand for the ends of the support.
    if ((dP == 1 && k < nTrials) || (dP == 0 && k > 0)) return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
    return 0;
  });
}

KXAPI int KXcalcMultiplePdfBinomial(int nX, int nTrials, double dProb, double *padCdfArray,
                                    double *pdResult) {
  if (!pdResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const int rc = caller_table(nTrials, dProb, padCdfArray);
  return rc ? rc : dist_table_pdf(nX, padCdfArray, pdResult);
}

KXAPI int KXcalcMultipleCdfBinomial(int nX, int nTrials, double dProb, double *padCdfArray,
                                    double *pdResult) {
  if (!pdResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (nX < 0) {
    *pdResult = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const int rc = caller_table(nTrials, dProb, padCdfArray);
  return rc ? rc : dist_table_cdf(nX, padCdfArray, pdResult);
}

KXAPI int KXcalcMultipleCdfInverseBinomial(double dP, int nTrials, double dProb,
                                           double *padCdfArray, int *pnResult) {
  if (!pnResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(nTrials, dProb)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dP == 1) {
    *pnResult = nTrials;
    return 0;
  }
  const int rc = caller_table(nTrials, dProb, padCdfArray);
  return rc ? rc : dist_table_quantile(dP, padCdfArray, pnResult);
}
