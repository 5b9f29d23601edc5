// I_x(a, b) when both shapes are large.
//
// The series of the incomplete beta needs on the order of sqrt(a) terms there, and its
// factor exp(a ln x + b ln(1 - x) - ln B(a, b)) loses about a * eps of its exponent to
// cancellation: the error grows from 1e-9 at shapes of 1e6 to values below 0 or above 1
// from 1e12 on.  Written in the standardised variable u = (t - m) / sigma, with
// m = a / s, s = a + b and sigma^2 = ab / (s^2 (s + 1)), Stirling's series gives every
// factor of the density in a well-conditioned form:
//
//   f(t) dt = sqrt(s / (s + 1)) / sqrt(2 pi) * exp(-(a r(e1) + b r(e2)) - D)
//             / ((1 + e1)(1 + e2)) du,
//
// e1 = (t - m) / m = u sqrt(b / (a (s + 1))), e2 = -(t - m) / (1 - m), r(e) = e - ln(1 + e)
// and D = d(a) + d(b) - d(s) the remainders of Stirling's series.  The density is
// log-concave, so the tail on x's side of the mean is covered by a window a few units of
// u wide; it is integrated by Gauss-Legendre on equal panels, which keeps the relative
// accuracy of far tails.
#include "random/dist_incbeta.h"

#include <array>
#include <cmath>

#include "random/dist_common.h"

namespace {

constexpr int kNodes = 10;
constexpr int kPanels = 40;
// Half-width beyond which the integrand of a log-concave law of unit spread has fallen
// by e^-60 (a window of 10 units around the mean, 60 / |z| in the far tails).
constexpr double kWindow = 10.0;
constexpr double kTailDrop = 60.0;

struct Legendre {
  std::array<double, kNodes> node{}, weight{};
};

// Nodes and weights of the kNodes-point Gauss-Legendre rule on [-1, 1], by Newton's
// iteration on the Legendre polynomial from the usual cosine starts.
Legendre make_legendre() {
  Legendre g;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < kNodes; ++i) {
    double z = std::cos(pi * (i + 0.75) / (kNodes + 0.5));
    double dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= kNodes; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = kNodes * (z * p1 - p0) / (z * z - 1.0);
      const double step = p1 / dp;
      z -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    g.node[i] = z;
    g.weight[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
  return g;
}

const Legendre &legendre() {
  static const Legendre g = make_legendre();
  return g;
}

// (e - ln(1 + e)) / e^2, by its power series near 0 where the difference cancels.
double rlog_over_square(double e) {
  if (std::fabs(e) > 0.1) return (e - std::log1p(e)) / (e * e);
  double sum = 0.0, power = 1.0;
  for (int k = 2; k < 40; ++k) {
    const double term = power / k;
    sum += term;
    if (std::fabs(term) < 1e-18) break;
    power *= -e;
  }
  return sum;
}

struct LargeShapes {
  double c;          // sqrt(s / (s + 1)) / sqrt(2 pi) e^-D
  double qa, qb;     // b / (s + 1), a / (s + 1): a e1^2 = qa u^2, b e2^2 = qb u^2
  double ka, kb;     // e1 = ka u, e2 = -kb u
  double ulo, uhi;   // the support [0, 1] in u

  double density(double u) const {
    const double e1 = ka * u, e2 = -kb * u;
    if (!(e1 > -1.0) || !(e2 > -1.0)) return 0.0;
    const double u2 = u * u;
    const double expo = -(qa * u2 * rlog_over_square(e1) + qb * u2 * rlog_over_square(e2));
    return c * std::exp(expo) / ((1.0 + e1) * (1.0 + e2));
  }

  // Integral of the density over [lo, hi].
  double integral(double lo, double hi) const {
    lo = std::fmax(lo, ulo);
    hi = std::fmin(hi, uhi);
    if (!(hi > lo)) return 0.0;
    const Legendre &g = legendre();
    const double h = (hi - lo) / kPanels;
    double sum = 0.0;
    for (int p = 0; p < kPanels; ++p) {
      const double mid = lo + (p + 0.5) * h;
      for (int i = 0; i < kNodes; ++i) sum += g.weight[i] * density(mid + 0.5 * h * g.node[i]);
    }
    return 0.5 * h * sum;
  }
};

}  // namespace

double dist_incbeta_large(double x, double a, double b) {
  const double s = a + b;
  // a - s x exactly enough to place x against the mean: s and s x are split into their
  // rounded values and rounding errors.
  const double bb = s - a;
  const double es = (a - (s - bb)) + (b - bb);  // a + b = s + es exactly
  const double p = s * x;
  const double ep = std::fma(s, x, -p);
  const double lambda = (a - p) - ep - es * x;
  if (!std::isfinite(s)) {
    // Shapes near the top of the double range: the law's spread is below 1e-150 while
    // neighbouring doubles near the mean are 1e-17 apart, so the CDF is a step there.
    return lambda > 0 ? 0.0 : lambda < 0 ? 1.0 : 0.5;
  }
  LargeShapes L;
  const double s1 = s + 1.0;
  const double drift = dist_stirling_tail(a) + dist_stirling_tail(b) - dist_stirling_tail(s);
  L.c = std::sqrt(s / s1) / std::sqrt(2.0 * std::acos(-1.0)) * std::exp(-drift);
  L.qa = b / s1;
  L.qb = a / s1;
  L.ka = std::sqrt(b / a) / std::sqrt(s1);
  L.kb = std::sqrt(a / b) / std::sqrt(s1);
  L.ulo = -1.0 / L.ka;
  L.uhi = 1.0 / L.kb;
  // z = (x - m) / sigma = -lambda / (s sigma) = -lambda sqrt(s + 1) / sqrt(a b).
  const double z = -lambda / std::sqrt(a) * (std::sqrt(s1) / std::sqrt(b));
  const double width = std::fmin(kWindow, kTailDrop / std::fmax(1.0, std::fabs(z)));
  if (z <= 0) return L.integral(z - width, z);
  return 1.0 - L.integral(z, z + width);
}
