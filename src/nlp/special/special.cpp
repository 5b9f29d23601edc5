// The general members of the special-function library: the standard normal functions
// and quantile, log-gamma and digamma, the inverse hyperbolic functions, integer and
// guarded real powers, the pseudo-random step, the integer snap and decimal rounding.
#include <algorithm>
#include <cmath>
#include <limits>

#include "nlp/special/special.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kLossFloor = 4.450147717014403e-308;
constexpr double kMaxDouble = 1.7976931348623157e308;
constexpr double kHuge = 1e30;
constexpr int kDerivative = 2;

double zero_of(const double *constants) { return constants ? constants[4] : 5e-15; }

double int_part(double x) {
  double whole = 0.0;
  std::modf(x, &whole);
  return whole;
}

// The snap of ev_snap_int on a value.
double snap(double x, double eps) {
  const double e = std::fabs(x) <= eps ? 0.0 : int_part(std::log10(std::fabs(x)));
  const double tol = 1.1 * std::pow(10.0, e - 14.0);
  double k = int_part(x);
  if (x > 0 && (k + 1.0) - x < tol) k += 1.0;
  if (x < 0 && x - (k - 1.0) < tol) k -= 1.0;
  return k;
}

// The clamped and snapped number of decimal places.
double places(double n, double eps) {
  if (n > 14.0) n = 14.0;
  n = std::max(n, -14.0);
  return snap(n, eps);
}

double with_sign(double x, double r) {
  if (x > 0) return r;
  if (x < 0) return -r;
  return 0.0;
}

enum class Rounding { Half, Up };

double round_places(double x, double n, const double *constants, Rounding how) {
  const double eps = zero_of(constants);
  const double d = places(n, eps);
  const double a = std::fabs(x);
  const double f = std::floor(a);
  const double w = d >= 0 ? a - f : f;
  const double p = std::pow(10.0, d);
  double k = snap(w * p, eps) / p;
  const bool raise = how == Rounding::Half
                         ? (std::fabs((w - k) - 5.0 * std::pow(10.0, -1.0 - d)) < 1e-15 ||
                            w - k > 5.0 * std::pow(10.0, -1.0 - d))
                         : std::fabs(k - w) > 1e-14;
  if (raise) k = d > 0 ? (k * p + 1.0) / p : k + std::pow(10.0, -d);
  return with_sign(x, d >= 0 ? f + k : k);
}

// One step k = a k mod 2147483647 by approximate factoring (q = m / a, r = m % a).
long long lehmer(long long k, long long a, long long q, long long r) {
  const long long h = k / q;
  k = a * (k - q * h) - r * h;
  return k < 0 ? k + 2147483647LL : k;
}

}  // namespace

int ev_std_normal(const double *x, double *cdf, double *pdf, double *loss) {
  const double v = *x;
  if (cdf) *cdf = (1.0 - ev_erf(-v / kSqrt2)) / 2.0;
  if (pdf || loss) {
    const double density = kInvSqrt2Pi * std::exp(-v * v / 2.0);
    if (pdf) *pdf = density;
    if (loss) {
      // For v > 0 the complement 1 - Phi(v) comes from erfc itself: formed as
      // (1 + erf(-v / sqrt(2))) / 2 it keeps no digit from v = 8.3 on, and the loss,
      // about phi(v) / v^2 there, came out as phi(v).
      const double upper =
          v > 0.0 ? ev_erfc_upper(v / kSqrt2) / 2.0 : (1.0 + ev_erf(-v / kSqrt2)) / 2.0;
      *loss = std::max(kLossFloor, density - v * upper);
    }
  }
  return 0;
}

void ev_log_std_normal(double x, double *logcdf, double *ratio) {
  // Phi(x) = erfc(-x / sqrt(2)) / 2 keeps its digits in the lower tail, where
  // 1 - erf(-x / sqrt(2)) is 0 from x = -8.3 on.  Below -37 the complement itself
  // underflows, and the asymptotic series Phi(x) = phi(x) / (-x) * S with
  // S = 1 - 1/x^2 + 3/x^4 - 15/x^6 + 105/x^8 is exact to the last digits there.
  if (x >= -37.0) {
    const double density = kInvSqrt2Pi * std::exp(-x * x / 2.0);
    if (x > 0.0) {
      const double upper = ev_erfc_upper(x / kSqrt2) / 2.0;  // 1 - Phi(x)
      *logcdf = std::log1p(-upper);
      *ratio = density / (1.0 - upper);
    } else {
      const double cdf = ev_erfc_upper(-x / kSqrt2) / 2.0;
      *logcdf = std::log(cdf);
      *ratio = density / cdf;
    }
    return;
  }
  const double r = 1.0 / (x * x);
  const double series = 1.0 + r * (-1.0 + r * (3.0 + r * (-15.0 + r * 105.0)));
  *logcdf = -x * x / 2.0 + std::log(kInvSqrt2Pi) - std::log(-x) + std::log(series);
  *ratio = -x / series;
}

int ev_normsinv(int mode, const double *p, const double *a, const double *b, const double *dp,
                const double *da, const double *db, double *value, double *deriv) {
  *value = 0.0;
  const bool wantDeriv = mode == kDerivative && deriv;
  if (wantDeriv) *deriv = 0.0;
  const double pv = *p;
  const double q = pv > 0.5 ? 1.0 - pv : pv;
  double z = kHuge, dz = 0.0;
  if (q > 1e-18) {
    const double t = std::sqrt(-std::log(q * q));
    const double P = -0.322232431088 +
                     t * (-1.0 + t * (-0.342242088547 + t * (-0.0204231210245 + t * -0.453642210148e-4)));
    const double Q = 0.099348462606 +
                     t * (0.588581570495 + t * (0.531103462366 + t * (0.10353775285 + t * 0.38560700634e-2)));
    z = t + P / Q;
    if (wantDeriv) {
      const double P1 = -1.0 + t * (-2.0 * 0.342242088547 + t * (-3.0 * 0.0204231210245 + t * -4.0 * 0.453642210148e-4));
      const double Q1 = 0.588581570495 + t * (2.0 * 0.531103462366 + t * (3.0 * 0.10353775285 + t * 4.0 * 0.38560700634e-2));
      const double dXdt = 1.0 + (P1 * Q - P * Q1) / (Q * Q);
      dz = dXdt * *dp / (t * q);
    }
  }
  if (pv < 0.5) z = -z;
  *value = *a + *b * z;
  if (wantDeriv) *deriv = z * *db + *da + *b * dz;
  return 0;
}

int ev_log_gamma(int mode, const double *x, const double *dx, double *value, double *deriv) {
  double w = *x;
  if (!(w > 8e-8)) {
    if (value) *value = 16.63555;
    if (deriv) *deriv = -1.25e7;
    return 11;
  }
  // Beyond this argument ln Gamma, about x (ln x - 1), exceeds the largest double: the
  // value is that double with a domain fault.  Below it the series is evaluated at x
  // itself, so that large arguments keep their value instead of a capped one.
  constexpr double kOverflow = 2.5e305;
  if (w > kOverflow) {
    if (value) *value = std::numeric_limits<double>::max();
    if (deriv) *deriv = std::log(w) * *dx;
    return 11;
  }
  double product = 1.0, correction = 0.0;
  const bool wantDeriv = mode == kDerivative && deriv;
  while (w < 7.0) {
    product *= w;
    if (wantDeriv) correction += -1.0 / w;
    w += 1.0;
  }
  const double z = 1.0 / (w * w);
  if (value)
    *value = (w - 0.5) * std::log(w) - w + 0.918938533204673 +
             (((-0.000595238095238 * z + 0.000793650793651) * z - 0.002777777777778) * z +
              0.083333333333333) / w -
             std::log(product);
  if (wantDeriv) {
    // The digamma series in powers of 1 / w, which stay in range for every w.
    const double psi = correction + std::log(w) - 0.5 / w +
                       (((0.004166666666666 * z - 0.003968253968255) * z + 0.008333333333333) * z -
                        0.083333333333333) * z;
    *deriv = psi * *dx;
  }
  return 0;
}

// The math library's inverse hyperbolics: the logarithmic forms ln(x + sqrt(x^2 + 1)),
// ln(x + sqrt(x^2 - 1)) and ln((1 + x) / (1 - x)) / 2 lose every digit for large
// negative x (asinh(-1e8) became -inf), next to zero and next to 1 (acosh), and
// overflow in x^2 beyond 1e154; the interval routines take their ends from these too.
double ev_asinh(double x) { return std::asinh(x); }
double ev_acosh(double x) { return std::acosh(x); }
double ev_atanh(double x) { return std::atanh(x); }

double ev_atan2(double q, double p) { return std::atan2(q == 0.0 ? 0.0 : q, p); }

double ev_powi(double x, int n) {
  double r = 1.0;
  const long long count = n < 0 ? -static_cast<long long>(n) : n;
  for (long long k = 0; k < count; ++k) r *= x;
  return n < 0 ? 1.0 / r : r;
}

int ev_pow_deriv(int mode, double x, double y, double dx, double dy, const double *constants,
                 double *value, double *total, double *byX, double *byY) {
  const double eps = zero_of(constants);
  const bool derivs = mode == kDerivative;
  auto put = [](double *out, double v) {
    if (out) *out = v;
  };
  if (std::fabs(x) <= eps) {
    if (y <= eps) return 11;
    *value = 0.0;
    if (derivs) {
      if (y > 1.0) {
        put(total, 0.0);
        put(byX, 0.0);
        put(byY, 0.0);
      } else {
        const double slope = std::pow(eps, y) / eps;
        put(byX, std::min(kHuge, slope));
        put(total, std::min(kHuge, slope * dx));
        put(byY, 0.0);
      }
    }
    return 0;
  }
  double whole = 0.0;
  if (x < 0 && !(std::modf(y, &whole) == 0.0)) return 11;
  const double lnMax = std::log(kMaxDouble);
  const double ay = std::fabs(y);
  if (ay > 1.0 && x > eps && x < 1.0 && (1.0 / x / 4.0 + 1.0) * ay / lnMax > 1.0 &&
      ay * std::log(1.0 / x) > lnMax) {
    if (y < -1.0) return 11;
    *value = 0.0;
    if (derivs) {
      put(total, 0.0);
      put(byX, 0.0);
      put(byY, 0.0);
    }
    return 0;
  }
  if (ay > 1.0 && x > 1.0 && ay * std::log(x) > lnMax && mode == 0) {
    *value = 0.0;
    return 11;
  }
  const double v = std::pow(x, y);
  *value = v;
  if (v >= kMaxDouble || v <= -kMaxDouble) return 11;
  if (derivs) {
    const double L = x >= 0 ? std::log(x) : 0.0;
    put(byX, v * y / x);
    put(byY, L * v);
    put(total, (dx * y / x + L * dy) * v);
  }
  return 0;
}

int ev_rand(double *seed, double *value) {
  double whole = 0.0;
  const double f = std::modf(std::fabs(*seed), &whole);
  *seed = f;
  double scaled = 0.0;
  std::modf(f * 2147483648.0, &scaled);
  long long k = scaled <= 0.0 || scaled > 2147483646.0 ? 1 : static_cast<long long>(scaled);
  k = lehmer(k, 21309, 100778, 5245);
  k = lehmer(k, 34865, 61594, 8837);
  *value = static_cast<double>(k) * 4.656612873077393e-10;
  return 0;
}

int ev_snap_int(const double *x, const double *constants, double *integer, double *slope) {
  const double k = snap(*x, zero_of(constants));
  if (integer) *integer = k;
  if (slope) *slope = 1.0;
  return 0;
}

int ev_round(double x, double n, const double *constants, double *out) {
  *out = round_places(x, n, constants, Rounding::Half);
  return 0;
}

int ev_roundup(double x, double n, const double *constants, double *out) {
  *out = round_places(x, n, constants, Rounding::Up);
  return 0;
}

int ev_rounddown(double x, double n, const double *constants, double *out) {
  const double eps = zero_of(constants);
  const double p = std::pow(10.0, places(n, eps));
  *out = with_sign(x, snap(std::fabs(x) * p, eps) / p);
  return 0;
}
