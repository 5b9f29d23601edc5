// F distribution with d1 numerator and d2 denominator degrees of freedom.  The density
// is closed-form, the CDF the regularized incomplete beta function; the quantile and the
// tail limits come from the root search.  Values in the far tails are truncated at the
// tail limits, which are searched only when a density or CDF is small (or close to 1)
// enough for truncation to matter.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_incbeta.h"
#include "random/dist_root.h"

namespace {

struct FDist {
  double d1, d2, lnB;
  double mode() const { return ((d1 - 2.0) * d2) / ((d2 + 2.0) * d1); }
};

FDist make(double d1, double d2) { return FDist{d1, d2, dist_log_beta(d1 / 2.0, d2 / 2.0)}; }

// Density without checks.  It has no value at x = 0 (ln 0 twice, opposite signs), which
// the lower-limit search relies on.  For a large d2, ln d2 - ln v is a small difference
// of two logarithms near ln d2 that d2 then multiplies; log1p keeps its digits.
double density(double x, const FDist &f) {
  const double u = f.d1 * x;
  const double v = f.d2 + u;
  const double lq = f.d2 >= 1e5 ? -std::log1p(u / f.d2) : std::log(f.d2) - std::log(v);
  return std::exp(((std::log(u) - std::log(v)) * f.d1 + lq * f.d2) * 0.5 - std::log(x) - f.lnB);
}

int limit_search(const FDist &f, double lo, double hi, double s1, double s2, double *result) {
  auto g = [&f](double x, int *st) {
    *st = 0;
    return density(x, f) - DIST_LIMIT_DENSITY;
  };
  return dist_root_search(g, lo, hi, s1, s2, result, nullptr);
}

// Upper tail limit R: 0 or 2349, the point written in both cases.
int upper_limit(const FDist &f, double *r) {
  if (f.d1 <= 2) return limit_search(f, 0.0, 1e15, 1.0, 2.0, r);
  const double m = f.mode();
  return limit_search(f, m, 1e20, 1.25 * m, 1.5 * m, r);
}

// Lower tail limit, for d1 > 2 only.  The search starts at 0, where the density has no
// value, and its first step accepts that point.
int lower_limit(const FDist &f, double *l) { return limit_search(f, 0.0, f.mode(), 0.0, 1e-12, l); }

// CDF at x with its truncation.  *P always receives a value the quantile search can
// use: 0 for x <= 0, the untruncated value when the limit search is at its cap.
int cdf_eval(double x, const FDist &f, double *P) {
  if (!(x > 0)) {
    *P = 0.0;
    return KXERR_INVALID_VALUE;
  }
  const double t = std::isinf(x) ? 1.0 : f.d1 * x / (f.d2 + f.d1 * x);
  double p = 0.0;
  int rc = 0;
  if (t > 0.5 && !std::isinf(x)) {
    // Above 1/2 the CDF is 1 - I_w(d2/2, d1/2) with w = 1 - t = d2 / (d2 + d1 x) formed
    // directly: t itself rounds to 1 once d2 / (d1 x) falls under the rounding of 1, and
    // the CDF came out as 1 with much of the mass still above x (d1 1e5, d2 0.01 at
    // 1.5e9: 1 for 0.12).
    double q = 0.0;
    rc = KXI_calcRegIncompleteBetaFunction(f.d2 / (f.d2 + f.d1 * x), f.d2 / 2.0, f.d1 / 2.0, &q);
    p = 1.0 - q;
  } else {
    rc = KXI_calcRegIncompleteBetaFunction(t, f.d1 / 2.0, f.d2 / 2.0, &p);
  }
  if (rc) {
    *P = 0.0;
    return rc;
  }
  *P = p;
  if (p >= DIST_CDF_BAND_LOW && p <= DIST_CDF_BAND_HIGH) return 0;
  double r = 0.0;
  if (upper_limit(f, &r)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
  if (x > r) {
    *P = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  return 0;
}

bool dof_ok(double d1, double d2) { return d1 > 0 && d2 > 0; }

}  // namespace

KXAPI int KXcalcPdfFDist(double dX, double dD1, double dD2, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dof_ok(dD1, dD2)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dX > 0)) return KXERR_INVALID_VALUE;
  const FDist f = make(dD1, dD2);
  const double d = density(dX, f);
  if (d >= DIST_TRUNC_DENSITY) {
    *pdResult = d;
    return 0;
  }
  double r = 0.0;
  const int rc = upper_limit(f, &r);
  if (rc && dD1 > 2) return rc;
  if (dX > r) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  // For d1 > 2 the lower limit is 0, below every x that gets here.
  *pdResult = d;
  return rc;
}

KXAPI int KXcalcCdfFDist(double dX, double dD1, double dD2, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dof_ok(dD1, dD2)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dX > 0)) return KXERR_INVALID_VALUE;
  double p = 0.0;
  const int rc = cdf_eval(dX, make(dD1, dD2), &p);
  if (rc == 0 || rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED) *pdResult = p;
  return rc;
}

KXAPI int KXcalcCdfInverseFDist(double dP, double dD1, double dD2, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dof_ok(dD1, dD2)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  const FDist f = make(dD1, dD2);
  if (dP == 0) {
    if (dD1 <= 2) {
      *pdResult = 0.0;
      return 0;
    }
    double l = 0.0;
    if (lower_limit(f, &l)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
    *pdResult = l;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  double r = 0.0;
  // Without an upper limit the search has no box: the quantile fails with the cap.
  if (upper_limit(f, &r)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
  if (dP == 1) {
    *pdResult = r;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  double lo = 1e-10;
  if (dD1 > 3 && lower_limit(f, &lo)) return KXERR_ROOT_FINDING_ITERATION_LIMIT;
  double s1 = 1.0, s2 = 1.00000001;
  if (dD1 > 2) {
    s1 = f.mode();
    s2 = s1 + 1e-10;
  }
  auto g = [&f, dP](double x, int *st) {
    double P = 0.0;
    *st = cdf_eval(x, f, &P);
    return P - dP;
  };
  int last = 0;
  const int rc = dist_root_search(g, lo, r, s1, s2, pdResult, &last);
  return rc ? rc : last;
}

KXAPI int KXcalcLimitingXFDist(double dD1, double dD2, int nSide, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!dof_ok(dD1, dD2)) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  const FDist f = make(dD1, dD2);
  if (dD1 <= 2) {
    if (nSide == 2) return KXERR_NO_LIMITING_PDF;
    return upper_limit(f, pdResult);
  }
  return nSide == 1 ? upper_limit(f, pdResult) : lower_limit(f, pdResult);
}
