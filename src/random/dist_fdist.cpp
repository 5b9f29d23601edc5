// F distribution with d1 numerator and d2 denominator degrees of freedom.  The density
// is closed-form, the CDF the regularized incomplete beta function; the quantile and the
// tail limits come from the root search.  Values in the far tails are truncated at the
// tail limits, which are searched only when a density or CDF is small (or close to 1)
// enough for truncation to matter.
#include <cfloat>
#include <cmath>

#include "random/dist_common.h"
#include "random/dist_incbeta.h"
#include "random/dist_root.h"
#include "random/dist_tail_newton.h"

namespace {

struct FDist {
  double d1, d2, lnB;
  // ((d1 - 2) d2) / ((d2 + 2) d1); where a product overflows (both near 1e300 gave
  // inf / inf, a NaN limit) as the product of the two ratios.
  double mode() const {
    const double num = (d1 - 2.0) * d2, den = (d2 + 2.0) * d1;
    if (std::isfinite(num) && std::isfinite(den)) return num / den;
    return ((d1 - 2.0) / d1) * (d2 / (d2 + 2.0));
  }
};

// ln B(d1/2, d2/2).  Below the smallest normal double, halving a degree of freedom
// loses its digits (the smallest denormal halves to 0, and ln Gamma(0) made ln B NaN),
// so there B(a, b) = (a + b) / (a b) * Gamma(1 + a) Gamma(1 + b) / Gamma(1 + a + b) is
// taken in logarithms of d1 and d2; the Gamma quotient differs from 1 by O(a ln b),
// under the rounding of ln B for such an a.
double log_beta_halves(double d1, double d2) {
  if (d1 >= DBL_MIN && d2 >= DBL_MIN) return dist_log_beta(d1 / 2.0, d2 / 2.0);
  const double ln2 = std::log(2.0);
  const double la = std::log(d1) - ln2, lb = std::log(d2) - ln2;
  const double hi = la > lb ? la : lb, lo = la > lb ? lb : la;
  return hi + std::log1p(std::exp(lo - hi)) - la - lb;
}

FDist make(double d1, double d2) { return FDist{d1, d2, log_beta_halves(d1, d2)}; }

// The density with u = d1 x and v = d2 + u held as logarithms, for a u that underflows
// (a denormal d1 or x) or a v that overflows, where ln u - ln v came out as -inf or
// NaN (inf - inf).  0 at x = inf.
double density_logs(double x, const FDist &f) {
  if (std::isinf(x)) return 0.0;
  const double lx = std::log(x), lu = std::log(f.d1) + lx, ld2 = std::log(f.d2);
  const double hi = lu > ld2 ? lu : ld2, lo = lu > ld2 ? ld2 : lu;
  const double lv = hi + std::log1p(std::exp(lo - hi));
  return std::exp(((lu - lv) * f.d1 + (ld2 - lv) * f.d2) * 0.5 - lx - f.lnB);
}

// Density without checks.  It has no value at x = 0 (ln 0 twice, opposite signs), which
// the lower-limit search relies on.  For a large d2, ln d2 - ln v is a small difference
// of two logarithms near ln d2 that d2 then multiplies; log1p keeps its digits.
double density(double x, const FDist &f) {
  const double u = f.d1 * x;
  const double v = f.d2 + u;
  if (!(u >= DBL_MIN) || std::isinf(v)) return density_logs(x, f);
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

// Upper tail limit R: 0 or 2349, the point written in both cases.  The search's steps
// can stall on one side of a density that falls steeply: for d1 1e5 and d2 1e3 both
// start points lie above the limit density and the search kept returning to them until
// its step cap, so that every density, CDF and quantile of the distribution failed with
// 2349.  The density falls over the whole box (from the mode for d1 > 2, from 0
// otherwise), so a sign change between the box's ends brackets the one root, which
// bisection then finds.  Where the density has no value at the lower end (0 for d1 <=
// 2) it counts as above the limit, since it falls from there.
int upper_limit(const FDist &f, double *r) {
  const double lo = f.d1 <= 2 ? 0.0 : f.mode(), hi = f.d1 <= 2 ? 1e15 : 1e20;
  const int rc = f.d1 <= 2 ? limit_search(f, lo, hi, 1.0, 2.0, r) : limit_search(f, lo, hi, 1.25 * lo, 1.5 * lo, r);
  if (rc != KXERR_ROOT_FINDING_ITERATION_LIMIT) return rc;
  auto g = [&f](double x, int *st) {
    *st = 0;
    const double d = density(x, f);
    return (std::isnan(d) ? HUGE_VAL : d) - DIST_LIMIT_DENSITY;
  };
  int st = 0;
  const bool pos_lo = g(lo, &st) > 0;
  if (pos_lo == (g(hi, &st) > 0)) return rc;
  *r = dist_root_bisect(g, lo, hi, pos_lo);
  return 0;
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
  if (t > f.d1 / (f.d1 + f.d2) && !std::isinf(x)) {
    // Above the mean of t the CDF is 1 - I_w(d2/2, d1/2) with w = 1 - t = d2 / (d2 + d1
    // x) formed directly: t itself rounds to 1 once d2 / (d1 x) falls under the rounding
    // of 1, and the CDF came out as 1 with much of the mass still above x (d1 1e5, d2
    // 0.01 at 1.5e9: 1 for 0.12).  Below the mean I_t is summed directly, also above
    // t = 1/2: there 1 - I_w is 1 minus a value next to 1, which kept no digit of a
    // small CDF (d1 300, d2 0.5: 9.992e-16 for 1e-15, and 0 for 1e-30 at a point above
    // one whose CDF was 1e-100).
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

// The smaller tail at x > 0, uncut: P(X <= x) when lower, else P(X > x).  t = d1 x / (d2
// + d1 x) is beta distributed with mean d1 / (d1 + d2); below the mean the lower tail is
// I_t(d1/2, d2/2), above it the upper tail is I_w(d2/2, d1/2) with w = 1 - t, each
// summed directly, so that a small tail keeps its relative digits (the other one comes
// as 1 minus it).  Negative when the incomplete beta fails.
double tail_at(double x, const FDist &f, bool lower) {
  const double t = f.d1 * x / (f.d2 + f.d1 * x);
  const bool beta_side = t <= f.d1 / (f.d1 + f.d2);
  double v = 0.0;
  const int rc = beta_side ? KXI_calcRegIncompleteBetaFunction(t, f.d1 / 2.0, f.d2 / 2.0, &v)
                           : KXI_calcRegIncompleteBetaFunction(f.d2 / (f.d2 + f.d1 * x), f.d2 / 2.0,
                                                               f.d1 / 2.0, &v);
  if (rc) return -1.0;
  return beta_side == lower ? v : 1.0 - v;
}

constexpr double kTailAccept = 1e-9;

// The x > 0 whose smaller tail equals q < 1/2, from x0 (0 or not finite: from the leading
// power of the tail, P ~ (d1 x / d2)^(d1/2) / ((d1/2) B) near 0 and Q ~ (d2 / (d1 x))^(d2/2)
// / ((d2/2) B) far out); 0 when the tail cannot be evaluated.
double tail_quantile(double q, const FDist &f, bool lower, double x0) {
  double x = x0;
  if (!(x > 0 && std::isfinite(x))) {
    const double k = lower ? f.d1 / 2.0 : f.d2 / 2.0;
    const double e = (std::log(q) + std::log(k) + f.lnB) / k;
    x = std::exp(std::log(f.d2 / f.d1) + (lower ? e : -e));
  }
  return dist_tail_newton(q, x, !lower, [&](double v) { return tail_at(v, f, lower); },
                          [&](double v) { return v * density(v, f); });
}

// Infinite degrees of freedom are refused like those at or below 0 (NaN came out).
bool dof_ok(double d1, double d2) {
  return d1 > 0 && d2 > 0 && std::isfinite(d1) && std::isfinite(d2);
}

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
  // A level beyond the CDF at the upper limit has no quantile inside the search's box:
  // the cut CDF jumps to 1 there, so the quantile is the limit with 2353, as for the
  // level 1.  Few denominator degrees of freedom leave much of the mass above the
  // limit (d1 4.43, d2 0.0208: CDF 0.28 at R = 8e11), and the search then ended at its
  // step cap with a point of no meaning (below 0 for d1 0.049, d2 0.021 at 0.99999).
  const double upper_at_r = tail_at(r, f, false);
  if (upper_at_r >= 0 && 1.0 - dP < upper_at_r) {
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
  double x = 0.0;
  const int rc = dist_root_search(g, lo, r, s1, s2, &x, &last);
  // The search's tolerance on the CDF is absolute (about 1e-17 (1 + x)): far out in a
  // tail it stops where the CDF misses the level by a large factor (d1 5, d2 3 at 1e-30:
  // 4.3e-8, whose CDF is 2.8e-18), and a quantile below the search's lower bound 1e-10
  // is not found at all (d1 1, d2 3 at 1e-8 ended at the step cap).  There the quantile
  // is taken on the smaller tail, min(p, 1 - p) (1 - p is exact above 1/2).  Beyond the
  // upper limit the cut CDF jumps to 1: the quantile is the limit with 2353, as for the
  // level 1.
  const bool lower = dP < 0.5;
  const double q = lower ? dP : 1.0 - dP;
  bool met = false;
  if (rc == 0 && last == 0 && x > 0) {
    const double T = tail_at(x, f, lower);
    met = T >= 0 && std::fabs(T - q) <= 1e-12 * q;
  }
  if (!met &&
      (rc == KXERR_ROOT_FINDING_ITERATION_LIMIT || last == 0 || last == KXERR_INVALID_VALUE ||
       last == KXERR_DISTRIBUTION_VALUE_TRUNCATED)) {
    // Below the smallest normal double the leading power is the tail to full precision,
    // and the quantile follows from it in logarithms (it may round to 0, as at the level
    // 0 for d1 <= 2).
    const double lx0 =
        std::log(f.d2 / f.d1) + (std::log(q) + std::log(f.d1 / 2.0) + f.lnB) / (f.d1 / 2.0);
    if (lower && lx0 < std::log(DBL_MIN)) {
      *pdResult = std::exp(lx0);
      return 0;
    }
    // The polished point is taken only where it meets the level: where the incomplete
    // beta itself has lost the tail's digits the search's answer and status stand.
    const double xp = tail_quantile(q, f, lower, rc == 0 ? x : 0.0);
    const double T = xp > 0 ? tail_at(xp, f, lower) : -1.0;
    if (T >= 0 && std::fabs(T - q) <= kTailAccept * q) {
      *pdResult = xp > r ? r : xp;
      return xp > r ? KXERR_DISTRIBUTION_VALUE_TRUNCATED : 0;
    }
  }
  *pdResult = x;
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
