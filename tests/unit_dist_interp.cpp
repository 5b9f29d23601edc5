// The distribution functions with interpolated integer parameters: the integer series
// against the library's distribution functions, interpolation between neighbouring
// integers, the limits, the forward derivatives against central differences, and the
// quantiles that measure their violations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kavor.h"
#include "nlp/special/special.h"

namespace {

// Calls the evaluators with a mode, arguments, directions for them, and two outputs for value and
// derivative; the return value is the status, 0 or 11 in these checks. Value checks pass zero
// directions and compare with the library, closed forms or the evaluator's own results at
// neighbouring integers. The derivative test uses a table of cases, asks for mode 2 along unit
// directions and differences mode 1 results at shifted points. The tests share only the constants
// and the small two-argument helper.
constexpr int kValue = 1, kDeriv = 2;

using F2 = int (*)(int, const double *, const double *, const double *, const double *, double *,
                   double *);

// The start value -7 matches no expected result below, so an evaluator that leaves its output
// unwritten fails the check. The status is dropped unless rc is given.
double v2(F2 f, double a, double b, int *rc = nullptr) {
  double v = -7, d = 0, z = 0;
  const int r = f(kValue, &a, &b, &z, &z, &v, &d);
  if (rc) *rc = r;
  return v;
}

TEST(DistInterp, StudentTSeriesAndInterpolation) {
  // With one degree of freedom the CDF is 1/2 + atan(x)/pi, so x = 1 gives 1/2 + 1/4.
  EXPECT_NEAR(v2(ev_t_cdf_int, 1, 1), 0.75, 1e-15);
  for (double nu : {1.0, 2.0, 3.0, 7.0, 100000.0})
    EXPECT_NEAR(v2(ev_t_cdf_int, 0, nu), 0.5, 1e-15) << nu;
  // Covers odd and even degrees of freedom and both signs of x.
  for (int nu = 1; nu <= 9; ++nu)
    for (double x : {-2.5, -0.7, 0.3, 1.9}) {
      double lib = 0.0;
      ASSERT_EQ(KXcalcCdfStudentsT(x, nu, &lib), 0);
      EXPECT_NEAR(v2(ev_t_cdf_int, x, nu), lib, 1e-9) << nu << " " << x;
    }
  // Half-way between two integers is the mean of their values.
  EXPECT_NEAR(v2(ev_t_cdf, 0.8, 2.5), (v2(ev_t_cdf, 0.8, 2) + v2(ev_t_cdf, 0.8, 3)) / 2, 1e-15);
  int rc = -1;
  EXPECT_EQ(v2(ev_t_cdf_int, 1, 0, &rc), 0.0);
  EXPECT_EQ(rc, 11);
  // Below one degree of freedom the value nu - 1 comes with status 11.
  EXPECT_NEAR(v2(ev_t_cdf, 1, 0.25, &rc), -0.75, 1e-15);
  EXPECT_EQ(rc, 11);
  // The right side is the normal CDF. The exact t value at 3e8 degrees of freedom still differs
  // from it by about 5e-10, so a tolerance of 1e-14 demands the limit itself.
  EXPECT_NEAR(v2(ev_t_cdf, 1.2, 3e8, &rc), 0.5 * std::erfc(-1.2 / std::sqrt(2.0)), 1e-14);
  EXPECT_EQ(rc, 0);
}

TEST(DistInterp, ChiSquareSeriesAndLimits) {
  // Two degrees of freedom give an exponential distribution with mean 2, hence the closed form.
  for (double x : {0.5, 2.0, 7.0})
    EXPECT_NEAR(v2(ev_chisq_cdf_int, x, 2), 1 - std::exp(-x / 2), 1e-14);
  EXPECT_NEAR(v2(ev_chisq_cdf_int, 45, 40), 0.729456, 1e-6);
  // 50 lies 46 / sqrt(8), about 16 standard deviations, above the mean. The exact upper tail is
  // about 3.6e-10, so equality with 1.0 holds only because the tail is cut.
  EXPECT_EQ(v2(ev_chisq_cdf_int, 50, 4), 1.0);
  EXPECT_EQ(v2(ev_chisq_cdf_int, -1, 4), 0.0);
  for (int nu : {1, 2, 3, 4, 5, 9, 40, 41})
    for (double x : {0.7, 3.0, 12.0, 38.0, 44.0}) {
      double lib = 0.0;
      ASSERT_TRUE(KXcalcCdfChiSquare(x, nu, &lib) == 0 || lib >= 0);
      const double mine = v2(ev_chisq_cdf_int, x, nu);
      // The series cuts its tails at five standard deviations.
      if (std::fabs(x - nu) < 5 * std::sqrt(2.0 * nu)) {
        // For nu = 1 the window is 7.07 wide on either side, so 0.7 and 3 are compared but 12 is
        // not: the true tail there is about 5e-4, far over the tolerance. For nu = 40 it is 44.7
        // and all five points count.
        EXPECT_NEAR(mine, lib, 1e-7) << nu << " " << x;
      }
    }
  EXPECT_NEAR(v2(ev_chisq_cdf, 4, 3.5), (v2(ev_chisq_cdf, 4, 3) + v2(ev_chisq_cdf, 4, 4)) / 2,
              1e-15);
  int rc = -1;
  EXPECT_NEAR(v2(ev_chisq_cdf, 1, 0.5, &rc), -0.5, 1e-15);
  EXPECT_EQ(rc, 11);
}

TEST(DistInterp, BinomialFHypergeometric) {
  double p = 0.5, n = 10, z = 0, v = 0, d = 0;
  // Writes the outer v and returns a copy of it, so two calls can stand in one expression. x is a
  // by-value parameter because the evaluator needs an address.
  auto binom = [&](double x) {
    ev_binom_cdf_int(kValue, &p, &n, &x, &z, &z, &z, &v, &d);
    return v;
  };
  EXPECT_NEAR(binom(4.5), (binom(4) + binom(5)) / 2, 1e-15);
  for (int k = 0; k <= 10; ++k) {
    double lib = 0.0;
    ASSERT_EQ(KXcalcCdfBinomial(k, 10, 0.5, &lib), 0);
    EXPECT_NEAR(binom(k), lib, 1e-7) << k;
  }
  // Below zero the result is exactly 0, not a blend with P(X <= 0) = 1/1024, which would give
  // about 0.0005 here.
  EXPECT_EQ(binom(-0.5), 0.0);
  EXPECT_EQ(binom(10.5), 1.0);
  // Interpolation in the trial count.
  double x = 3, n1 = 10.25, n0 = 10, n2 = 11, a = 0, b = 0, c = 0;
  ev_binom_cdf(kValue, &p, &n1, &x, &z, &z, &z, &v, &d);
  ev_binom_cdf(kValue, &p, &n0, &x, &z, &z, &z, &a, &d);
  ev_binom_cdf(kValue, &p, &n2, &x, &z, &z, &z, &b, &d);
  // 10.25 trials weigh the neighbours 10 and 11 by 0.75 and 0.25: 0.75 * 176/1024 + 0.25 *
  // 232/2048 is about 0.1572.
  EXPECT_NEAR(v, 0.75 * a + 0.25 * b, 1e-15);
  // F with integer degrees of freedom against the library.
  for (int m : {1, 2, 3, 4, 7})
    for (int k : {1, 2, 3, 6, 9})
      for (double xx : {0.4, 1.0, 2.5}) {
        double lib = 0.0;
        ASSERT_EQ(KXcalcCdfFDist(xx, m, k, &lib), 0);
        // The integer form takes both degrees of freedom by value, so only x has a direction.
        ev_f_cdf_int(kValue, m, k, &xx, &z, &c, &d);
        EXPECT_NEAR(c, lib, 1e-8) << m << " " << k << " " << xx;
      }
  // A huge numerator: the chi-square limit 1 - P(chi2_10 <= 10).
  double m = 1e6, k = 10, one = 1, ten = 10, chi = 0;
  // As m grows, the numerator's chi-square over m tends to 1, so F <= 1 becomes chi2_10 >= 10. At
  // m = 1e6 the exact value is still about 9e-7 away, so 1e-15 demands the limit.
  ev_f_cdf(kValue, &m, &k, &one, &z, &z, &z, &c, &d);
  ev_chisq_cdf(kValue, &ten, &ten, &z, &z, &chi, &d);
  EXPECT_NEAR(c, 1 - chi, 1e-15);
  // Hypergeometric at integer points against the library.
  double N = 20, K = 7;
  for (int draws : {4, 9})
    for (int xi = 0; xi <= 4; ++xi) {
      double lib = 0.0, xd = xi;
      ASSERT_EQ(KXcalcCdfHyperGeometric(xi, 20, 7, draws, &lib), 0);
      ev_hypgeo_cdf_int(kValue, &N, &K, draws, &xd, &z, &z, &z, &c, &d);
      EXPECT_NEAR(c, lib, 1e-9) << draws << " " << xi;
    }
  // A sample larger than the population has no distribution.
  double xd = 1, small = 5;
  EXPECT_EQ(ev_hypgeo_cdf_int(kValue, &small, &K, 9, &xd, &z, &z, &z, &c, &d), 11);
}

// Mode 2 carries derivatives through: the derivative along a direction matches central
// differences of the value.
TEST(DistInterp, ForwardDerivativesMatchDifferences) {
  using Eval = std::function<int(int, const std::vector<double> &, const std::vector<double> &,
                                 double *, double *)>;
  // The length of at sets how many directions are tried, and f must unpack exactly that many
  // arguments.
  struct Case {
    const char *name;
    std::vector<double> at;
    Eval f;
  };
  // Interpolated parameters that get moved sit between integers, as 3.4 or 9.3 do, because the
  // slope may jump at an integer and a central difference across it would average two slopes.
  const std::vector<Case> cases{
      {"t",
       {0.7, 3.4},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_t_cdf(m, &a[0], &a[1], &d[0], &d[1], v, g);
       }},
      {"t odd",
       {-1.3, 5.0},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_t_cdf_int(m, &a[0], &a[1], &d[0], &d[1], v, g);
       }},
      {"chisq",
       {4.2, 3.6},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_chisq_cdf(m, &a[0], &a[1], &d[0], &d[1], v, g);
       }},
      {"binom",
       {0.4, 9.3, 3.6},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_binom_cdf(m, &a[0], &a[1], &a[2], &d[0], &d[1], &d[2], v, g);
       }},
      {"f",
       {3.0, 5.0, 1.3},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_f_cdf(m, &a[0], &a[1], &a[2], &d[0], &d[1], &d[2], v, g);
       }},
      {"hypgeo",
       {20.0, 7.0, 6.0, 2.4},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_hypgeo_cdf(m, &a[0], &a[1], &a[2], &a[3], &d[0], &d[1], &d[2], &d[3], v, g);
       }},
      {"expo",
       {0.3, 2.0},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_expo_inv(m, &a[0], &a[1], &d[0], &d[1], v, g);
       }},
      {"unif",
       {0.3, 1.0, 4.0},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_unif_inv(m, &a[0], &a[1], &a[2], &d[0], &d[1], &d[2], v, g);
       }},
      {"tria",
       {0.7, 0.0, 1.0, 3.0},
       [](int m, const std::vector<double> &a, const std::vector<double> &d, double *v, double *g) {
         return ev_tria_inv(m, &a[0], &a[1], &a[2], &a[3], &d[0], &d[1], &d[2], &d[3], v, g);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = c.at.size();
    // Integer-valued parameters that the series take as they stand are not moved.
    for (size_t j = 0; j < n; ++j) {
      // The exemptions go by the case's name, so renaming a case here or in the table changes
      // which parameters are moved.
      if ((std::string(c.name) == "t odd" && j == 1) || (std::string(c.name) == "f" && j < 2) ||
          (std::string(c.name) == "hypgeo" && j < 3))
        continue;
      std::vector<double> dir(n, 0.0);
      // A unit direction makes g the partial derivative in argument j alone.
      dir[j] = 1.0;
      double v = 0, g = 0;
      ASSERT_EQ(c.f(kDeriv, c.at, dir, &v, &g), 0);
      // The truncation error is of order h * h = 1e-12 and rounding adds roughly 1e-16 / h =
      // 1e-10, both well under the 1e-6 tolerance.
      const double h = 1e-6;
      std::vector<double> p = c.at, m = c.at;
      p[j] += h;
      m[j] -= h;
      double vp = 0, vm = 0, dd = 0;
      ASSERT_EQ(c.f(kValue, p, dir, &vp, &dd), 0);
      ASSERT_EQ(c.f(kValue, m, dir, &vm, &dd), 0);
      EXPECT_NEAR(g, (vp - vm) / (2 * h), 1e-6 * (1 + std::fabs(g))) << j;
    }
  }
}

TEST(DistInterp, QuantilesMeasureTheirViolations) {
  double v = 0, d = 0, z = 0;
  double p = 1.5, mean = -2;
  EXPECT_EQ(ev_expo_inv(kValue, &p, &mean, &z, &z, &v, &d), 11);
  // Violations add up with a minus sign: p is 0.5 above 1 and the mean 2 below 0.
  EXPECT_EQ(v, -2.5);
  p = 0.5;
  mean = 2;
  EXPECT_EQ(ev_expo_inv(kValue, &p, &mean, &z, &z, &v, &d), 0);
  // The quantile is -mean * ln(1 - p), at p = 0.5 twice ln 2.
  EXPECT_NEAR(v, 2 * std::log(2.0), 1e-15);
  p = 1;
  EXPECT_EQ(ev_expo_inv(kValue, &p, &mean, &z, &z, &v, &d), 0);
  // At p = 1 the logarithm would be infinite; the expected value, about 50.66, is the one for 1 -
  // p = 1e-11, and the status stays 0.
  EXPECT_NEAR(v, -2 * std::log(1e-11), 1e-12);
  double lo = 3, hi = 1;
  p = 0.5;
  EXPECT_EQ(ev_unif_inv(kValue, &p, &lo, &hi, &z, &z, &z, &v, &d), 11);
  // Reversed ends give hi - lo = 1 - 3.
  EXPECT_EQ(v, -2.0);
  lo = 1;
  hi = 3;
  EXPECT_EQ(ev_unif_inv(kValue, &p, &lo, &hi, &z, &z, &z, &v, &d), 0);
  EXPECT_EQ(v, 2.0);
  double a = 4, c = 4, b = 4;
  p = 0.3;
  EXPECT_EQ(ev_tria_inv(kValue, &p, &a, &c, &b, &z, &z, &z, &z, &v, &d), 0);
  // All three parameters coincide, so the distribution is a single point and a zero width must not
  // lead to a division by zero.
  EXPECT_EQ(v, 4.0);
  a = 0;
  c = 3;
  b = 2;
  EXPECT_EQ(ev_tria_inv(kValue, &p, &a, &c, &b, &z, &z, &z, &z, &v, &d), 11);
  // The peak c = 3 lies 1 beyond the upper end b = 2.
  EXPECT_EQ(v, -1.0);
  c = 1;
  double lib = 0.0;
  // The library takes the upper end before the peak, while ev_tria_inv takes the peak first. Here
  // p = 0.3 is below F(c) = 0.5, so the rising side applies: sqrt(0.3 * 2 * 1), about 0.7746.
  ASSERT_EQ(KXcalcCdfInverseTriangular(0.3, 0, 2, 1, &lib), 0);
  EXPECT_EQ(ev_tria_inv(kValue, &p, &a, &c, &b, &z, &z, &z, &z, &v, &d), 0);
  EXPECT_NEAR(v, lib, 1e-14);
}

}  // namespace
