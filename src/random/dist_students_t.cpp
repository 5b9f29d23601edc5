// Student's t distribution with nu > 0 degrees of freedom (not necessarily whole).  The
// CDF is a regularized incomplete beta function; the quantile comes from the root
// search over [-9999999, 9999999].  Both tails are cut where the density falls to 1e-15.
// For very many degrees of freedom the CDF is the expansion about the normal CDF.
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_normal.h"
#include "random/dist_root.h"
#include "random/dist_tail_newton.h"

namespace {

constexpr double kBox = 9999999.0;

// From a million degrees of freedom the incomplete beta below works with exponents of
// size nu / 2 on a point within 1e-16 of 1/2, and the cancellation leaves few digits
// (1e-9 relative at a million, none at 1e12).  There the CDF comes from the first two
// terms of its expansion about the normal CDF in powers of 1 / nu, whose remainder is
// of order 1 / nu^3: below 1e-12 relative even where the density meets the tail cut.
constexpr double kLargeNu = 1e6;

double cdf_large_nu(double x, double nu) {
  // Beyond 40 the normal density underflows and the terms below would overflow.
  if (std::fabs(x) > 40.0) return x > 0 ? 1.0 : 0.0;
  const double x2 = x * x;
  const double g1 = x * (x2 + 1.0) / 4.0;
  const double g2 = x * (((3.0 * x2 - 7.0) * x2 - 5.0) * x2 - 3.0) / 96.0;
  const double phi = std::exp(-0.5 * x2) / DIST_SQRT_2PI;
  return 0.5 * std::erfc(-x / std::sqrt(2.0)) - phi * (g1 / nu + g2 / (nu * nu));
}

struct StudentT {
  double nu, lnB;
  // The density without truncation.
  // For a large nu, x^2 / nu is lost beside 1 in 1 + x^2 / nu, and the power of nu / 2
  // magnifies the loss: log1p keeps it.
  double density(double x) const {
    const double q = x * x / nu;
    const double l = nu >= 1e5 ? std::log1p(q) : std::log(1.0 + q);
    return std::exp(-((nu + 1.0) / 2.0) * l - 0.5 * std::log(nu) - lnB);
  }
  // t*, where the density equals 1e-15.
  double limit() const {
    const double e = -2.0 / (nu + 1.0) * (std::log(DIST_LIMIT_DENSITY) + 0.5 * std::log(nu) + lnB);
    // For very many degrees of freedom e is tiny and exp(e) - 1 keeps few of its digits
    // (none from 1e17 on, where the limit came out 0).
    const double d = nu >= kLargeNu ? std::expm1(e) : std::exp(e) - 1.0;
    // Below about 4e-30 degrees of freedom even the peak f(0) lies under 1e-15 (e < 0):
    // no point has the limit density, the whole line is beyond the cut, and the limit is
    // 0 rather than the square root of a negative number.
    return d > 0 ? std::sqrt(nu * d) : 0.0;
  }
};

StudentT make(double nu) {
  // ln B(1/2, nu/2), each ln Gamma by the Stirling series.
  const double h = nu / 2.0;
  const double lnB = h >= 1e5 ? dist_stirling_lngamma(0.5) + dist_lngamma_drop(h, 0.5)
                              : dist_stirling_lngamma(0.5) + dist_stirling_lngamma(h) -
                                    dist_stirling_lngamma(h + 0.5);
  return StudentT{nu, lnB};
}

// The CDF with its truncation outside [-t*, t*].  *f receives the value in every case
// but a failed incomplete beta evaluation.
int cdf_eval(double x, const StudentT &t, double *f) {
  if (std::isinf(x)) {
    *f = x > 0 ? 1.0 : 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  double F = 0;
  if (t.nu >= kLargeNu) {
    F = cdf_large_nu(x, t.nu);
  } else {
    // F = I_u(nu/2, nu/2) with u = (x + s) / (2 s), s = sqrt(x^2 + nu) (hypot: no
    // overflow for a large |x|).  Once nu / x^2 falls under the rounding of s, x + s
    // cancels to nothing below 0 and u rounds to 1 above it (x = -3e6 at nu = 0.001
    // gave a CDF of 0 for 0.49, and x = 1.5e6 gave 1 for 0.51).  The tail of the side
    // of x is therefore taken as I_w(nu/2, nu/2) with w = nu / (2 s (s + |x|)), the
    // same value as u below 0 and as 1 - u above, by the symmetry of the law.
    const double s = std::hypot(x, std::sqrt(t.nu));
    const double w = t.nu / (2.0 * s * (s + std::fabs(x)));
    double tail = 0;
    if (const int rc = KXI_calcRegIncompleteBetaFunction(w, t.nu / 2.0, t.nu / 2.0, &tail))
      return rc;
    F = x < 0 ? tail : 1.0 - tail;
  }
  if (F >= DIST_CDF_BAND_LOW && F <= DIST_CDF_BAND_HIGH) {
    *f = F;
    return 0;
  }
  const double lim = t.limit();
  if (x > lim) {
    *f = 1.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  if (x < -lim) {
    *f = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *f = F;
  return 0;
}

// The upper tail S(a) = P(X > a) for a >= 0, uncut, to its own relative precision (the
// lower tail at -a, as the CDF takes it).  Negative when the incomplete beta fails.
double upper_tail(double a, const StudentT &t) {
  if (t.nu >= kLargeNu) return cdf_large_nu(-a, t.nu);
  const double s = std::hypot(a, std::sqrt(t.nu));
  const double w = t.nu / (2.0 * s * (s + a));
  double tail = 0;
  if (KXI_calcRegIncompleteBetaFunction(w, t.nu / 2.0, t.nu / 2.0, &tail)) return -1.0;
  return tail;
}

// The a > 0 with S(a) = q < 1/2, from a0 (0 or not finite: from the leading power of the
// tail, S ~ nu^(nu/2 - 1) a^-nu / B); 0 when the tail cannot be evaluated.
double tail_quantile(double q, const StudentT &t, double a0) {
  double a = a0;
  if (!(a > 0 && std::isfinite(a)))
    a = std::exp(((t.nu / 2.0 - 1.0) * std::log(t.nu) - t.lnB - std::log(q)) / t.nu);
  return dist_tail_newton(q, a, true, [&](double x) { return upper_tail(x, t); },
                          [&](double x) { return x * t.density(x); });
}

}  // namespace

KXAPI int KXcalcPdfStudentsT(double dX, double dNu, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dNu > 0 && std::isfinite(dNu))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (std::isnan(dX)) return KXERR_INVALID_VALUE;  // no point of the line (gave NaN)
  const StudentT t = make(dNu);
  const double v = t.density(dX);
  if (v < DIST_TRUNC_DENSITY && std::fabs(dX) > t.limit()) {
    *pdResult = 0.0;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  *pdResult = v;
  return 0;
}

KXAPI int KXcalcCdfStudentsT(double dX, double dNu, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dNu > 0 && std::isfinite(dNu))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  double f = 0;
  const int rc = cdf_eval(dX, make(dNu), &f);
  if (rc == 0 || rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED) *pdResult = f;
  return rc;
}

KXAPI int KXcalcCdfInverseStudentsT(double dP, double dNu, double *pdResult) {
  if (!pdResult) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dNu > 0 && std::isfinite(dNu))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  if (!(dP >= 0 && dP <= 1)) return KXERR_INVALID_PROBABILITY_VALUE;
  const StudentT t = make(dNu);
  if (dP == 0 || dP == 1) {
    const double lim = t.limit();
    *pdResult = dP == 0 ? -lim : lim;
    return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
  }
  auto g = [&t, dP](double x, int *st) {
    double f = 0;
    *st = cdf_eval(x, t, &f);
    return f - dP;
  };
  int last = 0;
  double x = 0;
  const int rc = dist_root_search(g, -kBox, kBox, 0.0, 1.0, &x, &last);
  // The search's tolerance on the CDF is absolute (about 1e-17 (1 + |x|)): far out in a
  // tail it stops where the CDF misses the level by a large factor (nu 3 at 1e-12:
  // -7583.9 whose CDF is 2.5e-12), and a quantile beyond its box is not found at all
  // (nu 0.5 at 1e-5 ended at the step cap).  There the quantile is taken on the smaller
  // tail, S(|x|) = min(p, 1 - p) (1 - p is exact above 1/2).  Beyond the tail limit t*
  // the cut CDF jumps: the quantile is the limit with 2353, as for the levels 0 and 1.
  const double q = dP < 0.5 ? dP : 1.0 - dP;
  const double a0 = std::fabs(x);
  const double S0 = rc == 0 && last == 0 ? upper_tail(a0, t) : -1.0;
  const bool met = rc == 0 && last == 0 && S0 >= 0 && std::fabs(S0 - q) <= 1e-12 * q;
  if (dP != 0.5 && !met && (rc == 0 || rc == KXERR_ROOT_FINDING_ITERATION_LIMIT)) {
    const double a = tail_quantile(q, t, rc == 0 ? a0 : 0.0);
    if (a > 0) {
      const double lim = t.limit();
      if (a > lim) {
        *pdResult = dP < 0.5 ? -lim : lim;
        return KXERR_DISTRIBUTION_VALUE_TRUNCATED;
      }
      *pdResult = dP < 0.5 ? -a : a;
      return 0;
    }
  }
  *pdResult = x;
  return rc ? rc : last;
}

KXAPI int KXcalcLimitingXStudentsT(double dNu, double *pdLower, double *pdUpper) {
  if (!pdLower || !pdUpper) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(dNu > 0 && std::isfinite(dNu))) return KXERR_INVALID_DISTRIBUTION_PARAMETERS;
  const double lim = make(dNu).limit();
  *pdLower = -lim;
  *pdUpper = lim;
  return 0;
}
