// Negative binomial distribution of the failures k = 0, 1, ... before the r-th success
// (r > 0 real) in trials with success probability p:
// P(k) = Gamma(r + k) / (Gamma(r) k!) p^r (1 - p)^k, and F(k) = I_p(r, k + 1).
// Point functions, the tail limits, and CDF-table forms built from the mode outward.
#include <climits>
#include <cmath>

#include "random/dist_bisect.h"
#include "random/dist_common.h"

namespace {

constexpr int kHeader = 7;  // code, length, lowest, highest, offset, r, p

// An infinite r is refused like one at or below 0 (its probability came out as NaN).
bool params_ok(double r, double p) { return r > 0 && std::isfinite(r) && p > 0 && p < 1; }

double mean(double r, double p) { return r * (1.0 - p) / p; }

// Bracket factor of the upper searches.
double bracket_factor(double r, double p) { return p <= 0.99 && r >= 8 ? 1000.0 : 100000.0; }

// ceil(v) as an int, clamped to the int range (a tiny p puts the bracket beyond it).
int ceil_int(double v) {
  const double c = std::ceil(v);
  return c >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(c);
}

double pdf(int k, double r, double p) {
  return std::exp(-dist_lngamma_drop(r, k) + r * std::log(p) +
                  k * std::log(1.0 - p) - dist_log_factorial(k));
}

double cdf(int k, double r, double p) {
  double f = 0;
  KXI_calcRegIncompleteBetaFunction(p, r, static_cast<double>(k) + 1.0, &f);
  return f;
}

// The first k above the mean whose probability falls below 1e-15.
int upper_limit(double r, double p) {
  const double mu = mean(r, p);
  return dist_bisect_upper_limit(ceil_int(mu), ceil_int(mu + bracket_factor(r, p) * mu),
                                 [r, p](int k) { return pdf(k, r, p); });
}

// The first k (from 0) whose probability reaches 1e-15, searched below the mean where
// the probabilities rise.
int lower_limit(double r, double p) {
  if (pdf(0, r, p) >= DIST_LIMIT_DENSITY) return 0;
  int lo = 0;  // P(lo) < 1e-15
  int hi = ceil_int(mean(r, p));
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (pdf(mid, r, p) < DIST_LIMIT_DENSITY)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

struct Params {
  double r, p;
};

// Weights relative to the mode's: down from k to k - 1, and up from k - 1 to k.
double down(double wk, int k, const void *ctx) {
  const Params &q = *static_cast<const Params *>(ctx);
  return wk * k / ((q.r - 1.0 + k) * (1.0 - q.p));
}
double up(double wkm1, int k, const void *ctx) {
  const Params &q = *static_cast<const Params *>(ctx);
  return wkm1 * (1.0 - q.p) * (q.r - 1.0 + k) / k;
}

int ensure_filled(double r, double p, double *t) {
  if (t[DIST_SLOT_CODE] == KX_DIST_NEGATIVE_BINOMIAL && t[DIST_SLOT_PARAMS] == r &&
      t[DIST_SLOT_PARAMS + 1] == p)
    return 0;
  const double md = r > 1 ? std::floor((r - 1.0) * (1.0 - p) / p) : 0.0;
  const int mode = md >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(md);
  const Params q{r, p};
  const double params[2] = {r, p};
  if (const int rc = dist_table_build(t, KX_DIST_NEGATIVE_BINOMIAL, params, 2, mode, 0, INT_MAX,
                                      DistTableFamily{down, up, &q}))
    return rc;
  dist_table_clear_tail(t);  // the slots after the stored range read -1.0
  return 0;
}

// The checks of the density and CDF forms: 2348 for r and p, then 2347 with 0 written
// for a k below the support.
int check_k(int k, double r, double p, double *result) {
  if (!params_ok(r, p)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (k < 0) {
    *result = 0.0;
    return KXERR_INVALID_VALUE;
  }
  return 0;
}

// The point forms of the density and the CDF, by `value`.
int point(int k, double r, double p, double *result, double (*value)(int, double, double)) {
  if (!result) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_k(k, r, p, result)) return rc;
  *result = value(k, r, p);
  return 0;
}

// The table forms of the density and the CDF: the checks, the fill, then `lookup`.
int table_lookup(int k, double r, double p, double *t, double *result,
                 int (*lookup)(int, const double *, double *)) {
  if (!result || !t) return KXERR_ILLEGAL_NULL_POINTER;
  if (const int rc = check_k(k, r, p, result)) return rc;
  if (const int rc = ensure_filled(r, p, t)) return rc;
  return lookup(k, t, result);
}

}  // namespace

KXAPI int KXcalcPdfNegativeBinomial(int nK, double dR, double dP, double *pdResult) {
  return point(nK, dR, dP, pdResult, pdf);
}

KXAPI int KXcalcCdfNegativeBinomial(int nK, double dR, double dP, double *pdResult) {
  return point(nK, dR, dP, pdResult, cdf);
}

// Side 1 the upper limit, any other side the lower.
KXAPI int KXcalcLimitingXNegativeBinomial(double dR, double dP, int nSide, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(dR, dP)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  *pnResult = nSide == 1 ? upper_limit(dR, dP) : lower_limit(dR, dP);
  return 0;
}

// The smallest k with F(k) >= prob, by bisection over a bracket on the side of the
// mean where prob lies.
KXAPI int KXcalcCdfInverseNegativeBinomial(double dProb, double dR, double dP, int *pnResult) {
  if (!pnResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dR >= 0.1 && std::isfinite(dR) && dP > 0 && dP <= 0.9999))
    return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dProb >= 0 && dProb <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (dProb == 0 || dProb == 1) {
    *pnResult = dProb == 0 ? lower_limit(dR, dP) : upper_limit(dR, dP);
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  const double mu = mean(dR, dP);
  int lo, hi;
  if (dProb <= 0.5) {
    lo = 0;
    hi = ceil_int(mu);
  } else {
    // A mean beyond the int range (a tiny p) has no int below it to start from; the
    // cast of its floor was undefined and gave INT_MIN.
    const int f = ceil_int(std::floor(mu));
    lo = f > 0 ? f - 1 : 0;
    hi = ceil_int(mu + bracket_factor(dR, dP) * mu);
  }
  if (cdf(lo, dR, dP) >= dProb) {
    // Above level 0.5 the bracket starts one below the mean's floor, which lies above
    // the median when the distribution is skewed (small r, small p): F(lo) >= prob then
    // does not make lo the quantile unless F(lo - 1) < prob, and the smallest k with
    // F(k) >= prob is searched for over [0, lo] instead.
    if (lo == 0 || cdf(lo - 1, dR, dP) < dProb) {
      *pnResult = lo;
      return 0;
    }
    if (cdf(0, dR, dP) >= dProb) {
      *pnResult = 0;
      return 0;
    }
    *pnResult = dist_bisect_quantile(dProb, 0, lo - 1, [dR, dP](int k) { return cdf(k, dR, dP); });
    return 0;
  }
  if (cdf(hi, dR, dP) <= dProb) {
    // A level that the CDF has not reached at the largest int has no int quantile: the
    // largest int came back as one with status 0 (r 1e5, p 1e-6, whose mean is 1e11).
    if (hi == INT_MAX && cdf(hi, dR, dP) < dProb) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
    *pnResult = hi;
    return 0;
  }
  *pnResult = dist_bisect_quantile(dProb, lo, hi, [dR, dP](int k) { return cdf(k, dR, dP); });
  return 0;
}

KXAPI int KXcalcMultiplePdfNegativeBinomial(int nK, double dR, double dP, double *padCdfArray,
                                            double *pdResult) {
  return table_lookup(nK, dR, dP, padCdfArray, pdResult, dist_table_pdf);
}

KXAPI int KXcalcMultipleCdfNegativeBinomial(int nK, double dR, double dP, double *padCdfArray,
                                            double *pdResult) {
  return table_lookup(nK, dR, dP, padCdfArray, pdResult, dist_table_cdf);
}

KXAPI int KXcalcMultipleCdfInverseNegativeBinomial(double dProb, double dR, double dP,
                                                   double *padCdfArray, int *pnResult) {
  if (!pnResult || !padCdfArray) return KXERR_ILLEGAL_NULL_POINTER;
  if (!params_ok(dR, dP)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dProb >= 0 && dProb <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  if (const int rc = ensure_filled(dR, dP, padCdfArray)) return rc;
  return dist_table_quantile(dProb, padCdfArray, pnResult);
}
