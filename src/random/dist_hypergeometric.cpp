// Hypergeometric distribution of the successes in n draws without replacement from a
// population of N items with K successes, on the support [max(0, K + n - N), min(K, n)].
// Values come from CDF tables as for the binomial.
#include "random/dist_common.h"
#include "runtime/guard.h"

namespace {

struct Hyper {
  double K1, n1, c;  // K + 1, n + 1, K + n - N
};

// Support of the distribution.  It is empty when K or n exceeds N (K + n - N may then
// lie beyond the int range, so lo is not formed).
struct Support {
  int lo, hi;
  bool empty;
};

Support support(int N, int K, int n) {
  if (K > N || n > N) return Support{1, 0, true};
  const int c = (K - N) + n;  // at most min(K, n) here
  return Support{c > 0 ? c : 0, K < n ? K : n, false};
}

double walk_down(double px, int x, const void *ctx) {
  const Hyper &h = *static_cast<const Hyper *>(ctx);
  return px * (((x - h.c) * x) / ((h.K1 - x) * (h.n1 - x)));
}

double walk_up(double pxm1, int x, const void *ctx) {
  const Hyper &h = *static_cast<const Hyper *>(ctx);
  return pxm1 * (((h.K1 - x) * (h.n1 - x)) / ((x - h.c) * x));
}

bool params_ok(int N, int K, int n) { return N >= 0 && K >= 0 && n >= 0; }

bool table_matches(const double *t, int N, int K, int n) {
  return t[DIST_SLOT_CODE] == KX_DIST_HYPER_GEOMETRIC && t[DIST_SLOT_PARAMS] == N &&
         t[DIST_SLOT_PARAMS + 1] == K && t[DIST_SLOT_PARAMS + 2] == n;
}

int caller_table(int N, int K, int n, double *t) {
  return table_matches(t, N, K, n) ? 0 : dist_hypergeometric_table(N, K, n, t);
}

}  // namespace

int dist_hypergeometric_table(int N, int K, int n, double *table) {
  const Support s = support(N, K, n);
  if (s.empty) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  const Hyper h{K + 1.0, n + 1.0, static_cast<double>(K) + n - static_cast<double>(N)};
  const double params[3] = {static_cast<double>(N), static_cast<double>(K), static_cast<double>(n)};
  // floor((K + 1)(n + 1) / (N + 2)) in 64-bit integers: K n exceeds 32 bits.
  const long long num = static_cast<long long>(K) + static_cast<long long>(K) * n + 1 + n;
  const int mode = static_cast<int>(num / (static_cast<long long>(N) + 2));
  return dist_table_build(table, KX_DIST_HYPER_GEOMETRIC, params, 3, mode, s.lo, s.hi,
                          DistTableFamily{walk_down, walk_up, &h});
}

namespace {

// Probability or CDF at x through a private table (tbl = 0) or the caller's.
template <typename Lookup>
int point_value(int x, int N, int K, int n, double *tbl, double *result, Lookup look) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(N, K, n)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  const Support s = support(N, K, n);
  if (s.empty || x < s.lo || x > s.hi) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  if (tbl) {
    const int rc = caller_table(N, K, n, tbl);
    return rc ? rc : look(x, tbl, result);
  }
  return run_guarded([&] {
    auto t = dist_private_table();
    const int rc = dist_hypergeometric_table(N, K, n, t.get());
    return rc ? rc : look(x, t.get(), result);
  });
}

// With K or n above N the support is empty and no table can be built: the quantile
// functions reject such parameters.
int quantile_checks(double q, int N, int K, int n, int *result) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(N, K, n) || K > N || n > N) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(q >= 0 && q <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  return 0;
}

}  // namespace

KXAPI int KXcalcPdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws, double *pdResult) {
  return point_value(nX, nPop, nSucc, nDraws, nullptr, pdResult, dist_table_pdf);
}

KXAPI int KXcalcCdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws, double *pdResult) {
  return point_value(nX, nPop, nSucc, nDraws, nullptr, pdResult, dist_table_cdf);
}

KXAPI int KXcalcMultiplePdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws,
                                          double *padCdfArray, double *pdResult) {
  if (!padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  return point_value(nX, nPop, nSucc, nDraws, padCdfArray, pdResult, dist_table_pdf);
}

KXAPI int KXcalcMultipleCdfHyperGeometric(int nX, int nPop, int nSucc, int nDraws,
                                          double *padCdfArray, double *pdResult) {
  if (!padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  return point_value(nX, nPop, nSucc, nDraws, padCdfArray, pdResult, dist_table_cdf);
}

KXAPI int KXcalcCdfInverseHyperGeometric(double dP, int nPop, int nSucc, int nDraws,
                                         int *pnResult) {
  int rc = quantile_checks(dP, nPop, nSucc, nDraws, pnResult);
  if (rc) return rc;
  const Support s = support(nPop, nSucc, nDraws);
  if (dP == 1) {
    *pnResult = s.hi;
    return 0;
  }
  return run_guarded([&] {
    auto t = dist_private_table();
    int k = 0;
    int r = dist_hypergeometric_table(nPop, nSucc, nDraws, t.get());
    if (!r) r = dist_table_quantile(dP, t.get(), &k);
    if (r) return r;
    *pnResult = k;
    return (dP == 0 && k > s.lo) ? KXERR_DISTRIBUTION_VALUE_TRUNCATED : 0;
  });
}

KXAPI int KXcalcMultipleCdfInverseHyperGeometric(double dP, int nPop, int nSucc, int nDraws,
                                                 double *padCdfArray, int *pnResult) {
  if (!padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = quantile_checks(dP, nPop, nSucc, nDraws, pnResult);
  if (rc) return rc;
  if (dP == 1) {
    *pnResult = support(nPop, nSucc, nDraws).hi;
    return 0;
  }
  rc = caller_table(nPop, nSucc, nDraws, padCdfArray);
  return rc ? rc : dist_table_quantile(dP, padCdfArray, pnResult);
}
