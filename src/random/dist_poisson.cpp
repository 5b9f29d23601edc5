// Poisson distribution with mean lambda.  The probabilities come from recurrences that
// walk outward from the mode until they fall below 1e-15 and are normalised by
// repeating the walk from a rescaled mode term, so that e^-lambda is never formed and
// large means neither underflow nor overflow.  Two alternative evaluations use
// logarithms and the incomplete gamma function.
#include <algorithm>
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_gamma_core.h"
#include "random/dist_poisson.h"

namespace {

// A pass is final when the sum of its terms lies in this window.  Rounded sums of
// successive passes can alternate on both sides of it without ever entering it (some
// means above 100 do so), so the passes are capped and the last one is taken: its
// values are within a few units in the last place of normalised.
constexpr double kSumLow = 0.999999999999998;
constexpr double kSumHigh = 1.000000000000002;
constexpr int kMaxPasses = 20;

// What one walk yields: the range reached, and the term and partial sum of x.
struct Walk {
  long long klow = 0, khigh = 0;
  double term = 0;  // t(x)
  double cdf = 0;   // t(klow) + ... + t(x)
  bool inside = true;
  // The last pass's mode term, and the intersection of every pass's range: a point
  // inside it gets from that one pass the sums the whole walk gives.
  double s = 1.0;
  long long lowest_high = 0, highest_low = 0;
};

// One pass with mode term s.  Returns the sum of the terms klow .. khigh - 1; with
// want_x the term and partial sum of x are recorded.
double walk_pass(double lambda, double s, bool want_x, long long x, Walk *w) {
  const long long m = static_cast<long long>(std::floor(lambda));
  // Down to the lower end.
  double t = s;
  long long k = m;
  while (t >= DIST_LIMIT_DENSITY && k > 0) {
    t = t * static_cast<double>(k) / lambda;
    --k;
  }
  w->klow = k;
  // Up to the mode, summing from the small end.
  double S = t;
  double L = 0;
  if (want_x && x == k) w->term = t;
  if (want_x && x >= k) L = t;
  long long j = k;
  for (j = k + 1; j <= m; ++j) {
    t = t * lambda / static_cast<double>(j);
    S += t;
    if (want_x && j == x) w->term = t;
    if (want_x && j <= x) L += t;
  }
  // Beyond the mode without summing, to the upper end.
  j = m;
  while (t >= DIST_LIMIT_DENSITY) {
    ++j;
    t = t * lambda / static_cast<double>(j);
  }
  w->khigh = j;
  // Back down to the mode, summing from the small end into its own total.
  double T = 0;
  double U = 0;
  if (want_x && x == j) {
    w->term = t;
    U = t;
  }
  for (long long i = j; i >= m + 2; --i) {
    t = t * static_cast<double>(i) / lambda;  // the term of i - 1
    T += t;
    if (want_x && i - 1 == x) w->term = t;
    if (want_x && i - 1 > m && i - 1 <= x) U += t;
  }
  w->cdf = L + U;
  return S + T;
}

// The walk for lambda >= 0.  With want_x it stops at the first pass whose range misses
// x (w->inside false).
void poisson_walk(double lambda, bool want_x, long long x, Walk *w) {
  double s = 1.0;
  for (int pass = 1;; ++pass) {
    const double S = walk_pass(lambda, s, want_x, x, w);
    w->s = s;
    w->lowest_high = pass == 1 ? w->khigh : std::min(w->lowest_high, w->khigh);
    w->highest_low = pass == 1 ? w->klow : std::max(w->highest_low, w->klow);
    if (want_x && (x < w->klow || x > w->khigh)) {
      w->inside = false;
      return;
    }
    if ((S >= kSumLow && S <= kSumHigh) || pass == kMaxPasses) return;
    s /= S;
  }
}

int poisson_cdf(int x, double lambda, double *result) {
  Walk w;
  poisson_walk(lambda, true, x, &w);
  if (!w.inside) {
    *result = x < w.klow ? 0.0 : 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *result = w.cdf;
  return 0;
}

// F(x) from the last pass of the walk f, so that the quantile's bisection takes one pass
// per point instead of the whole walk: the same sums as the whole walk gives.  A point
// outside the range of some earlier pass would be reported truncated by the whole walk,
// so such points still take it.
int poisson_cdf_final(const Walk &f, int x, double lambda, double *result) {
  if (x < f.highest_low || x > f.lowest_high) return poisson_cdf(x, lambda, result);
  Walk w;
  walk_pass(lambda, f.s, true, x, &w);
  *result = w.cdf;
  return 0;
}

}  // namespace

int dist_poisson_check(double lambda, double least) {
  return lambda >= least && lambda <= DIST_POISSON_MAX_MEAN ? 0
                                                            : KXERR_INVALID_DISTRIBUTION_PARAMETERS;
}

int dist_poisson_check_x(int x, double lambda, double *result) {
  if (const int rc = dist_poisson_check(lambda, 0)) return rc;
  if (x < 0) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  return 0;
}

KXAPI int KXcalcPdfPoisson(int nX, double dLambda, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check_x(nX, dLambda, pdResult)) return rc;
  Walk w;
  poisson_walk(dLambda, true, nX, &w);
  if (!w.inside) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = w.term;
  return 0;
}

KXAPI int KXcalcCdfPoisson(int nX, double dLambda, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check_x(nX, dLambda, pdResult)) return rc;
  return poisson_cdf(nX, dLambda, pdResult);
}

KXAPI int KXcalcLimitingXPoisson(double dLambda, int nWhich, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check(dLambda, 0)) return rc;
  if (dLambda == 0) {
    *pnResult = 0;
    return 0;
  }
  Walk w;
  poisson_walk(dLambda, false, 0, &w);
  *pnResult = static_cast<int>(nWhich == 1 ? w.khigh : w.klow);
  return 0;
}

// The smallest x with F(x) >= p, by bisection over a bracket on the side of the mean
// where p lies.
KXAPI int KXcalcCdfInversePoisson(double dP, double dLambda, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check(dLambda, 0.01)) return rc;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  Walk fp;
  poisson_walk(dLambda, false, 0, &fp);
  const int klow = static_cast<int>(fp.klow), khigh = static_cast<int>(fp.khigh);
  if (dP == 0 || dP == 1) {
    *pnResult = dP == 0 ? klow : khigh;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  int lo, hi;
  double flo = 0, fhi = 0;
  if (dP <= 0.5) {
    if (const int rc = poisson_cdf_final(fp, klow, dLambda, &flo)) return rc;
    if (flo > dP) {
      // Below the walk's range only when that range starts above 0; at 0 the bottom of
      // the support is the exact answer.
      *pnResult = klow;
      return klow > 0 ? KXERR_DISTRIBUTION_VALUE_TRUNCATED : 0;
    }
    lo = klow;
    hi = static_cast<int>(std::ceil(dLambda));
    if (const int rc = poisson_cdf_final(fp, hi, dLambda, &fhi)) return rc;
  } else {
    if (const int rc = poisson_cdf_final(fp, khigh, dLambda, &fhi)) return rc;
    if (fhi < dP) {
      *pnResult = khigh;
      return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
    }
    lo = static_cast<int>(std::floor(dLambda));
    hi = khigh;
    if (const int rc = poisson_cdf_final(fp, lo, dLambda, &flo)) return rc;
  }
  const int lo0 = lo, hi0 = hi;
  for (;;) {
    if (lo >= hi) {
      *pnResult = lo;
      return 0;
    }
    if (dP == fhi) {
      *pnResult = hi0;
      return 0;
    }
    if (dP == flo) {
      *pnResult = lo0;
      return 0;
    }
    double f = 0;
    if (hi == lo + 1) {
      if (const int rc = poisson_cdf_final(fp, lo, dLambda, &f)) return rc;
      *pnResult = f >= dP ? lo : hi;
      return 0;
    }
    const int mid = lo + (hi - lo) / 2;
    double fm1 = 0;
    if (const int rc = poisson_cdf_final(fp, mid - 1, dLambda, &fm1)) return rc;
    if (fm1 >= dP) {
      hi = mid - 1;
      continue;
    }
    if (const int rc = poisson_cdf_final(fp, mid, dLambda, &f)) return rc;
    if (dP <= f) {
      *pnResult = mid;
      return 0;
    }
    lo = mid;
  }
}

KXAPI int KXcalcPdfPoissonUsingLog(int nX, double dLambda, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check_x(nX, dLambda, pdResult)) return rc;
  if (dLambda == 0) {  // the point mass at 0 (0 ln 0 has no value)
    *pdResult = nX == 0 ? 1.0 : 0.0;
    return 0;
  }
  *pdResult = std::exp(nX * std::log(dLambda) - dLambda - dist_log_factorial(nX));
  return 0;
}

// Q(x + 1, lambda), the regularised upper incomplete gamma function, as 1 - P(x + 1,
// lambda) by the gamma family's AS 32 evaluation, with ln Gamma(x + 1) as the sum ln x!.
KXAPI int KXcalcCdfPoissonUsingGamma(int nX, double dLambda, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = dist_poisson_check_x(nX, dLambda, pdResult)) return rc;
  *pdResult = 1.0 - dist_incgamma(static_cast<double>(nX) + 1.0, dLambda, dist_log_factorial(nX));
  return 0;
}
