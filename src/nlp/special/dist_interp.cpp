// Distribution functions in the operator convention (arguments and their derivatives by
// address, a mode, value and derivative out) whose integer parameters may take
// non-integer values: the value is interpolated linearly between the neighbouring
// integers, which keeps it continuous for a solver.  The integer cases are the classical
// finite series; derivatives are carried through every step in forward mode.  Three
// quantiles report how far invalid arguments lie outside their domain.
#include <algorithm>
#include <cmath>

#include "nlp/reform/lin_services.h"
#include "nlp/special/dual.h"
#include "nlp/special/special.h"

namespace {

// Computes cumulative distribution functions (Student t, chi-square, binomial, F, hypergeometric)
// and quantiles (exponential, uniform, triangular), each with a derivative. An entry point turns
// its pointer arguments into Dual numbers with seed, works on those alone and writes the result
// with put. The kernels ending in _int take whole parameters; the distribution entry points
// without that suffix choose between a limiting distribution for large parameters and a blend of
// kernel results at neighbouring integers. Status 0 means success and 11 an argument outside the
// domain. No state is kept between calls.
constexpr int kDerivative = 2;
constexpr int kFault = 11;
constexpr double kTwoOverPi = 0.6366197723675814;

// Outside derivative mode, or with a null dx, the argument counts as a constant with derivative 0,
// so the same arithmetic serves every mode.
Dual seed(int mode, const double *x, const double *dx) {
  return Dual(*x, mode == kDerivative && dx ? *dx : 0.0);
}

// Either output may be null when the caller does not want it.
void put(Dual r, double *value, double *deriv) {
  if (value) *value = r.v;
  if (deriv) *deriv = r.d;
}

void clear(double *value, double *deriv) {
  if (value) *value = 0.0;
  if (deriv) *deriv = 0.0;
}

// The normal distribution function by the chain rule: its derivative is the density at z times
// z.d.
Dual Phi(Dual z) {
  double cdf = 0.0, pdf = 0.0;
  ev_std_normal(&z.v, &cdf, &pdf, nullptr);
  return {cdf, pdf * z.d};
}

// A function of one integer-valued parameter at the integer k, the other arguments as
// given; its status, value and derivative.
struct At {
  int status = 0;
  Dual r;
};

// The interpolation f v(n + 1) + (1 - f) v(n) in the parameter nu, with the derivative
// f v'(n + 1) + (1 - f) v'(n) + (v(n + 1) - v(n)) dnu.  A neighbour of weight at most
// skip is left out (skip < 0: both are evaluated).
template <class Eval>
int interpolate(Dual nu, double skip, Eval eval, double *value, double *deriv) {
  // For nu = 5.25, n is 5 and f is 0.25, giving 0.25 v(6) + 0.75 v(5). A nu a hair below an
  // integer is snapped up by lin_trunc_int, which makes f slightly negative.
  const int n = lin_trunc_int(nu.v);
  const double f = nu.v - n;
  At lo, hi;
  const bool needLo = !(skip >= 0 && 1.0 - f <= skip);
  // The bound on n keeps n + 1 from overflowing an int.
  const bool needHi = !(skip >= 0 && f <= skip) && n < 2147483647;
  if (needLo && (lo = eval(n)).status) return lo.status;
  if (needHi && (hi = eval(n + 1)).status) return hi.status;
  // A neighbour left out is replaced by the other one, so the weights add up to 1 and the result
  // is exactly the evaluated value. The slope term in dnu then becomes 0.
  if (!needLo) lo = hi;
  if (!needHi) hi = lo;
  Dual r{f * hi.r.v + (1.0 - f) * lo.r.v,
         f * hi.r.d + (1.0 - f) * lo.r.d + (hi.r.v - lo.r.v) * nu.d};
  put(r, value, deriv);
  return 0;
}

// The interpolation in a number of degrees of freedom nu; below one degree the value
// measures the violation and the status is a fault.
template <class Eval>
int interpolate_from_one(int mode, Dual nu, Eval eval, double *value, double *deriv) {
  // Written as a negation so that NaN is refused too. A nu of 0.4 delivers -0.6 with status 11.
  if (!(nu.v >= 1)) {
    put(nu - Dual(1.0), value, deriv);
    return kFault;
  }
  // Derivative mode evaluates both neighbours even at a whole nu, because the slope in nu is v(n +
  // 1) - v(n). Otherwise a neighbour with a weight of at most 1e-8 is not worth a series.
  return interpolate(nu, mode == kDerivative ? -1.0 : 1e-8, eval, value, deriv);
}

// Puts a's value whatever its status; the status.
int put_with_status(const At &a, double *value, double *deriv) {
  put(a.r, value, deriv);
  return a.status;
}

// Puts a's value when its status is 0; the status.
int put_when_ok(const At &a, double *value, double *deriv) {
  if (a.status) return a.status;
  put(a.r, value, deriv);
  return 0;
}

// --- Student t ----------------------------------------------------------------------

At t_int(Dual x, Dual nu) {
  // v below is the probability of lying farther from 0 than |x|, on both sides together. It starts
  // at 1 and the series terms are subtracted, with separate series for odd and even k. The parity
  // and the number of terms come from the truncated nu, while t uses nu itself.
  At out;
  if (nu.v <= 0) {
    out.status = kFault;
    return out;
  }
  if (nu.v >= 100000) {
    out.r = Phi(x);
    return out;
  }
  const Dual t = dfabs(x) / dsqrt(nu), c = Dual(1.0) / (Dual(1.0) + t * t);
  const int k = static_cast<int>(nu.v);
  const int more = (k - 2) / 2 > 0 ? (k - 2) / 2 : 0;
  Dual v;
  if (k % 2 == 1) {
    v = Dual(1.0) - Dual(kTwoOverPi) * datan(t);
    if (k > 1) {
      Dual term = Dual(kTwoOverPi) * t * c;
      v -= term;
      for (int i = 1; i <= more; ++i) {
        term = term * c * Dual(2.0 * i / (2.0 * i + 1.0));
        v -= term;
      }
    }
  } else {
    Dual term = t * dsqrt(c);
    v = Dual(1.0) - term;
    for (int i = 1; i <= more; ++i) {
      term = term * c * Dual((2.0 * i - 1.0) / (2.0 * i));
      v -= term;
    }
  }
  // Rounding in the subtractions can push a tiny tail below 0.
  if (v.v < 0) v = Dual(0.0);
  // Half of the two-sided tail belongs to each side. With nu = 1 and x = 1, v is 0.5 and the
  // result 0.75; x = -1 gives 0.25.
  out.r = x.v >= 0 ? Dual(1.0) - v * Dual(0.5) : v * Dual(0.5);
  return out;
}

// --- Chi-square ---------------------------------------------------------------------

At chisq_int(Dual x, Dual nu) {
  At out;
  if (nu.v <= 0) {
    out.status = kFault;
    return out;
  }
  if (x.v <= 0) return out;
  // The distribution has mean nu and variance 2 nu, so w is five standard deviations. Farther out
  // the result is exactly 0 or 1 with derivative 0: for nu = 50, w is 50 and every x from 100 on
  // gives 1.
  const double w = 5.0 * std::sqrt(2.0 * nu.v);
  if (x.v <= nu.v - w) return out;
  if (x.v >= nu.v + w) {
    out.r = Dual(1.0);
    return out;
  }
  // Has to come before the cast to int below, which is undefined for a value that does not fit.
  if (nu.v >= 2147483647.0) {
    // Beyond the integer range only the normal limit is left.
    out.r = Phi((x - nu) / dsqrt(Dual(2.0) * nu));
    return out;
  }
  const int k = static_cast<int>(nu.v);
  const bool even = k % 2 == 0;
  const Dual a = x * Dual(0.5);
  // Q is the upper tail, begun with the closed form for two degrees (even k) or one degree (odd
  // k). Each later term raises the degrees by two. For k = 4 and x = 4, a is 2, one term is added,
  // Q = 3 exp(-2), about 0.406, and the result is about 0.594.
  Dual Q = even ? dexp(-a) : Dual(2.0) * Phi(-dsqrt(x));
  if (k > 2) {
    const int m = (k - 1) / 2;
    if (x.v <= 40) {
      Dual factor = even ? Dual(1.0) : Dual(0.564189583548) / dsqrt(a), sum;
      double z = even ? 1.0 : 0.5;
      for (int i = 0; i < m; ++i, z += 1.0) {
        factor = factor * a / Dual(z);
        sum += factor;
      }
      Q += sum * dexp(-a);
    } else {
      // For larger x each term is formed as a single exponential of logarithms. A separate exp(-a)
      // would underflow to 0 for a large a and wipe out the whole sum; logs accumulates the
      // logarithm of the divisors.
      const Dual la = dlog(a);
      double z = even ? 1.0 : 0.5, logs = even ? 0.0 : 0.572364942925;
      for (int i = 0; i < m; ++i, z += 1.0) {
        logs += std::log(z);
        Q += dexp(Dual(z) * la - a - Dual(logs));
      }
    }
  }
  out.r = Dual(1.0) - Q;
  return out;
}

// --- Discrete sums with a fractional point -------------------------------------------

// Sums the terms of a distribution outward from the start state s (term 1) and returns
// ((x - k) w + P) / S: P the terms of counts <= k = lin_trunc_int(x), w the term of
// count k + 1, S all terms.  down(i, t) and up(i, t) give the neighbouring terms.
template <class Down, class Up>
Dual ratio_sum(int s, int lowest, int highest, double stop, Dual x, Down down, Up up,
               int *reached) {
  // The terms are only relative to the start term, so dividing by S normalises them and no
  // binomial coefficient is needed. For the binomial with n = 2, p = 0.5 and x = 0.5, the start
  // count 1 has term 1 and counts 0 and 2 have 0.5. Then P = 0.5, w = 1, S = 2 and the result is
  // 0.5, midway between 0.25 and 0.75.
  const int k = lin_trunc_int(x.v);
  Dual S(1.0), P(s <= k ? 1.0 : 0.0), w(s == k + 1 ? 1.0 : 0.0);
  Dual t(1.0);
  int i = s;
  // Walks down until the terms no longer exceed stop or the lowest count is reached. Here t
  // belongs to count i before the step and to count i - 1 after it, hence the i - 1 in the tests.
  for (; i > lowest && t.v > stop; --i) {
    t = down(i, t);
    S += t;
    if (i - 1 <= k) P += t;
    if (i - 1 == k + 1) w = t;
  }
  *reached = i;
  // The upward walk starts again from the term 1 of s, which S, P and w already include and which
  // is therefore not added twice.
  t = Dual(1.0);
  for (int j = s; j < highest && t.v > stop; ++j) {
    t = up(j, t);
    S += t;
    if (j + 1 <= k) P += t;
    if (j + 1 == k + 1) w = t;
  }
  return ((x - Dual(k)) * w + P) / S;
}

At binom_int(Dual p, int n, Dual x) {
  At out;
  if (x.v < 0) return out;
  if (x.v > n) {
    out.r = Dual(1.0);
    return out;
  }
  // Starting near the mean puts the sum where the terms are largest, so both walks can stop early.
  // r is the odds and needs p below 1. With p = 0, s is 0 and the downward ratio, which divides by
  // r, is not called.
  const int s = lin_trunc_int(p.v * n);
  const Dual r = p / (Dual(1.0) - p);
  int reached = 0;
  out.r = ratio_sum(
      s, 0, n, 1e-8, x,
      [&](int j, Dual t) { return t * Dual(j) / (r * Dual(n - j + 1.0)); },
      [&](int j, Dual t) { return t * r * Dual(n - j) / Dual(j + 1.0); }, &reached);
  return out;
}

At hypgeo_int(Dual N, Dual K, int n, Dual x) {
  At out;
  // A population that cannot hold its successes and its sample has no distribution.
  if (!(N.v >= 1 && K.v >= 0 && K.v <= N.v && n >= 0 && n <= N.v)) {
    out.status = kFault;
    return out;
  }
  if (x.v < 0) return out;
  if (x.v >= n || x.v >= K.v) {
    out.r = Dual(1.0);
    return out;
  }
  const int s = lin_trunc_int(n * K.v / N.v);
  int steps = s;
  // When successes and sample together exceed the population, some successes must be drawn, and
  // the downward walk has to end there. For N = 10, K = 7, n = 6, s is 4 and the expression is
  // 1.9999, so one step is allowed and the lowest count is 3 = 6 + 7 - 10. The 0.9999 rounds a
  // fractional step count up.
  if (lin_trunc_int(N.v - n - K.v + s) < s) steps = lin_trunc_int(N.v - n - K.v + s + 0.9999);
  const int highest = std::min(n, lin_trunc_int(K.v));
  const Dual rest = N - K - Dual(n);
  int reached = 0;
  out.r = ratio_sum(
      s, s - steps, highest, 1e-12, x,
      [&](int i, Dual t) {
        return t * Dual(i) * (rest + Dual(i)) / ((K - Dual(i - 1.0)) * Dual(n - i + 1.0));
      },
      [&](int i, Dual t) {
        return t * (K - Dual(i)) * Dual(n - i) / (Dual(i + 1.0) * (rest + Dual(i + 1.0)));
      },
      &reached);
  if (x.v < reached - 1.0) out.r = Dual(0.0);
  return out;
}

// --- F distribution -----------------------------------------------------------------

At f_int(int m, int n, Dual x) {
  At out;
  if (m < 1 || n < 1 || x.v <= 0) return out;
  // w is scaled once with the final m and n and stays fixed while the recurrences below raise the
  // degrees from their starting values.
  const Dual w = Dual(m) * x / Dual(n), c = Dual(1.0) / (Dual(1.0) + w), g = w * c;
  const bool mOdd = m % 2 == 1, nOdd = n % 2 == 1;
  Dual v, q;
  // The parities of m and n select the closed form for degrees 1 or 2 in each place; v is the
  // value and q the quantity from which the next correction is built.
  if (mOdd && nOdd) {
    const Dual sw = dsqrt(w);
    v = Dual(0.6366197724) * datan(sw);
    q = Dual(0.3183098862) * c / sw;
  } else if (mOdd) {
    v = dsqrt(w * c);
    q = c * v / (Dual(2.0) * w);
  } else if (nOdd) {
    const Dual sc = dsqrt(c);
    v = Dual(1.0) - sc;
    q = c * sc * Dual(0.5);
  } else {
    v = w * c;
    q = c * c;
  }
  const int on = nOdd ? -1 : 0, om = mOdd ? -1 : 0;
  // Raises the second degree by two per step up to n. This must be finished before the loop over
  // m, whose divisor D contains the final n.
  for (int j = 0; j <= (n + 1) / 2 - 2; ++j) {
    if (mOdd) {
      const double e = 2.0 * j + on;
      q = q * Dual(1.0 + 1.0 / (e + 2.0)) * c;
      v += Dual(2.0) * w / c * q / Dual(e + 3.0);
    } else {
      const double e = on + 2.0 * (j + 1);
      v = (v + w) * c;
      q = q * Dual(1.0 + 2.0 / e) * c;
    }
  }
  // Raises the first degree by two per step up to m. For m = 4, n = 2, x = 1, w is 2 and v starts
  // at 2/3; the single step subtracts 2/9, leaving 4/9.
  for (int j = 0; j <= (m + 1) / 2 - 2; ++j) {
    const double D = n + 2.0 * j + 2.0 + om;
    q = q * g * Dual(D / (2.0 * j + 2.0 + om));
    v -= Dual(2.0) / c * q / Dual(D);
  }
  out.r = v;
  return out;
}

int chisq_cdf(int mode, Dual x, Dual nu, double *value, double *deriv);

}  // namespace

int ev_t_cdf_int(int mode, const double *x, const double *nu, const double *dx,
                 const double *dnu, double *value, double *deriv) {
  // Clearing first means that a refused nu leaves 0 in both outputs, since put_when_ok writes
  // nothing on a fault.
  clear(value, deriv);
  return put_when_ok(t_int(seed(mode, x, dx), seed(mode, nu, dnu)), value, deriv);
}

int ev_t_cdf(int mode, const double *x, const double *nu, const double *dx, const double *dnu,
             double *value, double *deriv) {
  const Dual X = seed(mode, x, dx), NU = seed(mode, nu, dnu);
  if (NU.v >= 214748000) {
    put(Phi(X), value, deriv);
    return 0;
  }
  return interpolate_from_one(mode, NU, [&](int k) { return t_int(X, Dual(k)); }, value, deriv);
}

int ev_chisq_cdf_int(int mode, const double *x, const double *nu, const double *dx,
                     const double *dnu, double *value, double *deriv) {
  clear(value, deriv);
  return put_when_ok(chisq_int(seed(mode, x, dx), seed(mode, nu, dnu)), value, deriv);
}

namespace {

int chisq_cdf(int mode, Dual x, Dual nu, double *value, double *deriv) {
  if (nu.v >= 200) {
    // s is built from nu.v alone and so is a constant for the derivative, which follows only the
    // shift: pdf (dx - dnu) / s.
    const Dual s = dsqrt(Dual(2.0) * Dual(nu.v));
    double cdf = 0.0, pdf = 0.0;
    const double z = (x.v - nu.v) / s.v;
    ev_std_normal(&z, &cdf, &pdf, nullptr);
    put(Dual(cdf, pdf * (x.d - nu.d) / s.v), value, deriv);
    return 0;
  }
  return interpolate_from_one(mode, nu, [&](int k) { return chisq_int(x, Dual(k)); }, value, deriv);
}

// The chi-square distribution function as a Dual (status in *rc).
Dual chisq_dual(int mode, Dual x, Dual nu, int *rc) {
  // A fault for nu below 1 comes back through rc with the violation as value, so callers test rc
  // before using the result as a probability.
  double v = 0.0, d = 0.0;
  *rc = chisq_cdf(mode, x, nu, &v, &d);
  return {v, d};
}

}  // namespace

int ev_chisq_cdf(int mode, const double *x, const double *nu, const double *dx,
                 const double *dnu, double *value, double *deriv) {
  return chisq_cdf(mode, seed(mode, x, dx), seed(mode, nu, dnu), value, deriv);
}

int ev_binom_cdf_int(int mode, const double *p, const double *n, const double *x,
                     const double *dp, const double *, const double *dx, double *value,
                     double *deriv) {
  clear(value, deriv);
  // n is truncated to an integer and its derivative argument is ignored.
  return put_with_status(binom_int(seed(mode, p, dp), lin_trunc_int(*n), seed(mode, x, dx)), value,
                         deriv);
}

int ev_binom_cdf(int mode, const double *p, const double *n, const double *x, const double *dp,
                 const double *dn, const double *dx, double *value, double *deriv) {
  clear(value, deriv);
  const Dual P = seed(mode, p, dp), N = seed(mode, n, dn), X = seed(mode, x, dx);
  if (P.v >= 1) {
    put(Dual(1.0), value, deriv);
    return 0;
  }
  const Dual mu = N * P, var = mu * (Dual(1.0) - P);
  // Once the mean plus five deviations passes this bound, the normal limit replaces a sum that
  // could need very many terms. Testing var first keeps the square root and the division away from
  // 0 and negative values.
  if (var.v > 0 && mu.v + 5.0 * std::sqrt(var.v) > 1048576) {
    put(Phi((X - mu) / dsqrt(var)), value, deriv);
    return 0;
  }
  const int i = N.v >= 1048576 ? static_cast<int>(std::min(N.v, 2147483646.0)) : lin_trunc_int(N.v);
  // A whole n without a derivative of its own needs one sum only. If n varies, the sum at n + 1 is
  // needed as well for the slope.
  const bool upper = i < N.v || (mode == kDerivative && N.d != 0.0);
  auto at = [&](int k) { return binom_int(P, k, X); };
  if (!upper) {
    put(at(i).r, value, deriv);
    return 0;
  }
  return interpolate(N, -1.0, at, value, deriv);
}

int ev_f_cdf_int(int mode, int m, int n, const double *x, const double *dx, double *value,
                 double *deriv) {
  clear(value, deriv);
  return put_with_status(f_int(m, n, seed(mode, x, dx)), value, deriv);
}

int ev_f_cdf(int mode, const double *pm, const double *pn, const double *px, const double *dm,
             const double *dn, const double *dx, double *value, double *deriv) {
  clear(value, deriv);
  const Dual m = seed(mode, pm, dm), n = seed(mode, pn, dn), x = seed(mode, px, dx);
  if (x.v <= 0) return 0;
  if (m.v > 9999999 || n.v > 9999999) {
    put(Dual(x.v <= 1 ? 0.0 : 1.0), value, deriv);
    return 0;
  }
  // With both degrees large, the ratio is treated as normal with mean 1 and variance 2/m + 2/n;
  // the Dual arithmetic carries the derivatives of m and n through the scale.
  if (m.v >= 500 && n.v >= 500) {
    put(Phi((x - Dual(1.0)) / dsqrt(Dual(2.0) / m + Dual(2.0) / n)), value, deriv);
    return 0;
  }
  int rc = 0;
  // With n far above m the denominator of the ratio is practically 1, so m x follows a chi-square
  // distribution with m degrees, as from m = 2 and n = 1500 on.
  if (n.v >= 750 * m.v) {
    const Dual r = chisq_dual(mode, m * x, m, &rc);
    if (!rc) put(r, value, deriv);
    return rc;
  }
  // The mirrored case: the numerator is practically 1, and a large x corresponds to a small n / x,
  // hence the complement.
  if (m.v >= 750 * n.v) {
    const Dual r = chisq_dual(mode, n / x, n, &rc);
    if (!rc) put(Dual(1.0) - r, value, deriv);
    return rc;
  }
  // The integer corners around (m, n).
  const int m0 = lin_trunc_int(m.v), n0 = lin_trunc_int(n.v);
  double fm = m.v - m0, fn = n.v - n0;
  // Also removes the slightly negative fraction left when lin_trunc_int snaps up.
  if (fm <= 1e-8) fm = 0.0;
  if (fn <= 1e-8) fn = 0.0;
  auto F = [&](int i, int j) { return f_int(m0 + i, n0 + j, x).r; };
  const Dual Fm(fm, m.d), Fn(fn, n.d), one(1.0);
  Dual r;
  const double s = fm + fn;
  // The unit square between the corners is split along its diagonal, and each triangle is blended
  // from its own three corners. For m = 3.25, n = 4.5 this gives 0.25 F(3,4) + 0.25 F(4,4) + 0.5
  // F(3,5).
  if (s <= 0.99999999) {
    r = F(0, 0) * (one - Fm - Fn);
    if (fm > 0) r += Fm * F(1, 0);
    if (fn > 0) r += Fn * F(0, 1);
  } else if (s <= 1.00000001) {
    r = (Fm * F(1, 0) + Fn * F(0, 1)) / (Fm + Fn);
  } else {
    // For m = 3.5, n = 4.75, s is 1.25 and the weights are 0.25 for F(4,5), 0.3 for F(4,4) and
    // 0.45 for F(3,5). At s = 1 the weight of F(4,5) vanishes, so the value meets that of the
    // other triangle.
    r = F(1, 1) * (Fm + Fn - one) + (Dual(2.0) - Fm - Fn) * (Fm * F(1, 0) + Fn * F(0, 1)) / (Fm + Fn);
  }
  put(r, value, deriv);
  return 0;
}

int ev_hypgeo_cdf_int(int mode, const double *N, const double *K, int n, const double *x,
                      const double *dN, const double *dK, const double *dx, double *value,
                      double *deriv) {
  clear(value, deriv);
  return put_with_status(hypgeo_int(seed(mode, N, dN), seed(mode, K, dK), n, seed(mode, x, dx)),
                         value, deriv);
}

int ev_hypgeo_cdf(int mode, const double *N, const double *K, const double *n, const double *x,
                  const double *dN, const double *dK, const double *dn, const double *dx,
                  double *value, double *deriv) {
  clear(value, deriv);
  const Dual PN = seed(mode, N, dN), PK = seed(mode, K, dK), Pn = seed(mode, n, dn),
             X = seed(mode, x, dx);
  // Refuses NaN and keeps n + 1 within an int for the interpolation; the outputs stay 0.
  if (!(Pn.v <= 2147483646.0)) return kFault;
  const int i = lin_trunc_int(Pn.v);
  auto at = [&](int k) { return hypgeo_int(PN, PK, k, X); };
  if (!(i != Pn.v || (mode == kDerivative && Pn.d != 0.0))) {
    put(at(i).r, value, deriv);
    return 0;
  }
  return interpolate(Pn, -1.0, at, value, deriv);
}

namespace {

// The quantiles start from a violation sum of 0: each argument outside its domain adds
// how far it lies outside (a negative amount) and makes the status 11.
struct Violations {
  Dual sum;
  bool any = false;
  void add(Dual amount) {
    sum += amount;
    any = true;
  }
  // Returns 11 unconditionally, so callers test any first.
  int deliver(double *value, double *deriv) const {
    put(sum, value, deriv);
    return kFault;
  }
};

}  // namespace

// Inverts 1 - exp(-x / mean). Violations add up: a mean of -1 with p = 1.5 delivers -1.5 with
// status 11.
int ev_expo_inv(int mode, const double *p, const double *mean, const double *dp,
                const double *dmean, double *value, double *deriv) {
  clear(value, deriv);
  const Dual P = seed(mode, p, dp), M = seed(mode, mean, dmean);
  Violations bad;
  if (M.v < 0) bad.add(M);
  if (P.v < 0) bad.add(P);
  if (P.v > 1) bad.add(Dual(1.0) - P);
  if (bad.any) return bad.deliver(value, deriv);
  Dual q = Dual(1.0) - P;
  // At p = 1 the logarithm would be infinite; the replacement gives a finite value of about 25.3
  // times the mean and drops the derivative of p.
  if (q.v == 0.0) q = Dual(1e-11);
  put(-M * dlog(q), value, deriv);
  return 0;
}

int ev_unif_inv(int mode, const double *p, const double *lo, const double *hi, const double *dp,
                const double *dlo, const double *dhi, double *value, double *deriv) {
  clear(value, deriv);
  const Dual P = seed(mode, p, dp), A = seed(mode, lo, dlo), B = seed(mode, hi, dhi);
  Violations bad;
  if (A.v > B.v) bad.add(B - A);
  if (P.v < 0) bad.add(P);
  if (P.v > 1) bad.add(Dual(1.0) - P);
  if (bad.any) return bad.deliver(value, deriv);
  put(A + (B - A) * P, value, deriv);
  return 0;
}

int ev_tria_inv(int mode, const double *p, const double *lo, const double *c, const double *hi,
                const double *dp, const double *dlo, const double *dc, const double *dhi,
                double *value, double *deriv) {
  clear(value, deriv);
  const Dual P = seed(mode, p, dp), A = seed(mode, lo, dlo), C = seed(mode, c, dc),
             B = seed(mode, hi, dhi);
  Violations bad;
  if (C.v < A.v) bad.add(A - C);
  if (B.v < C.v) bad.add(B - C);
  if (P.v < 0) bad.add(P);
  if (P.v > 1) bad.add(Dual(1.0) - P);
  // With zero width the division by B - A below is impossible, so the single point B is the value,
  // and an earlier violation shows only in the status.
  if (B.v == A.v) {
    put(B, value, deriv);
    return bad.any ? kFault : 0;
  }
  if (bad.any) return bad.deliver(value, deriv);
  const Dual one(1.0);
  // The divisor-free branches invert the two parabolic halves, which meet at the probability of
  // the mode. For A = 0, C = 1, B = 4 the split is 0.25: p = 0.16 gives 0.8 from the lower half
  // and p = 0.52 gives 1.6 from the upper.
  if (P.v > (C.v - A.v) / (B.v - A.v))
    put(B - dsqrt((B - C) * (B - A) * (one - P)), value, deriv);
  else
    put(A + dsqrt((C - A) * (B - A) * P), value, deriv);
  return 0;
}
