// Student's t and Weibull functions: reference values, round trips, tail limits and
// truncation, the Weibull point mass and negative arguments, and error cases.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckRoundTrip;
using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

const double kE1 = std::exp(-1.0);

// ---- Student's t ----

TEST(DistStudentsT, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfInverseStudentsT(0.95, 5, &r), 0);
  EXPECT_TRUE(RelNear(r, 2.015048373333024, 1e-9));
  ASSERT_EQ(KXcalcCdfStudentsT(1.5, 5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.9030481598787633, 1e-9));
  ASSERT_EQ(KXcalcPdfStudentsT(1.5, 5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.1245173446463551, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseStudentsT(0.975, 30, &r), 0);
  EXPECT_TRUE(RelNear(r, 2.042272456301238, 1e-9));
  ASSERT_EQ(KXcalcPdfStudentsT(0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 / 3.14159265358979323846, 1e-9));
  ASSERT_EQ(KXcalcPdfStudentsT(0, 1e6, &r), 0);
  EXPECT_NEAR(r, 0.3989422804, 1e-6);
  for (double nu : {0.5, 1.0, 7.3, 40.0}) {
    ASSERT_EQ(KXcalcCdfStudentsT(0, nu, &r), 0);
    EXPECT_NEAR(r, 0.5, 1e-10) << nu;
    ASSERT_EQ(KXcalcCdfInverseStudentsT(0.5, nu, &r), 0);
    EXPECT_NEAR(r, 0, 1e-9) << nu;
  }
  ASSERT_EQ(KXcalcCdfStudentsT(1, 1, &r), 0);
  EXPECT_NEAR(r, 0.75, 1e-10);
  ASSERT_EQ(KXcalcCdfStudentsT(-1, 1, &r), 0);
  EXPECT_NEAR(r, 0.25, 1e-10);
  ASSERT_EQ(KXcalcCdfInverseStudentsT(0.75, 1, &r), 0);
  EXPECT_NEAR(r, 1, 1e-9);
  for (double nu : {5.0, 2.5})
    CheckRoundTrip([&](double p, double *x) { return KXcalcCdfInverseStudentsT(p, nu, x); },
                   [&](double x, double *f) { return KXcalcCdfStudentsT(x, nu, f); });
}

// Many degrees of freedom: the density is all but the normal one.  Both ln B(1/2, nu/2)
// and ln(1 + x^2 / nu) lose their digits when formed plainly (the density came out as
// 13.7 at nu = 1e15).  References: mpmath.
TEST(DistStudentsT, DensityForManyDegreesOfFreedom) {
  const struct {
    double nu, want;
  } cases[] = {{1e9, 0.352065326637776}, {1e12, 0.35206532676417295}, {1e15, 0.35206532676429935}};
  for (const auto &c : cases) {
    double r = 0;
    ASSERT_EQ(KXcalcPdfStudentsT(0.5, c.nu, &r), 0);
    EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.nu << ": " << r;
  }
}

// For very many degrees of freedom the CDF must keep its digits: the incomplete beta's
// exponents of size nu / 2 cancel there (references from mpmath at 60 digits).
TEST(DistStudentsT, CdfForManyDegreesOfFreedom) {
  const struct {
    double nu, x, want;
  } cases[] = {
      {1e6, -5, 2.8669989354453708e-7},  {1e6, -1, 0.15865537491678906},
      {1e6, 0.5, 0.69146240626381431},   {1e6, 2, 0.9772497330743404},
      {1e9, -5, 2.8665162019758142e-7},  {1e9, -1, 0.15865525405244241},
      {1e9, 0.5, 0.6914624612190029},    {1e9, 2, 0.97724986791684338},
      {1e12, -5, 2.866515719275123e-7},  {1e12, -1, 0.15865525393157804},
      {1e12, 0.5, 0.69146246127395809},  {1e12, 2, 0.97724986805168582},
      {1e15, -5, 2.8665157187924223e-7}, {1e15, -1, 0.15865525393145717},
      {1e15, 0.5, 0.69146246127401305},  {1e15, 2, 0.97724986805182066},
      {1e20, -3.2859, 5.0828546360119655e-4}, {1e300, -3.2859, 5.0828546360119655e-4},
  };
  for (const auto &c : cases) {
    double r = 0;
    ASSERT_EQ(KXcalcCdfStudentsT(c.x, c.nu, &r), 0) << c.nu << " " << c.x;
    EXPECT_TRUE(RelNear(r, c.want, 1e-12)) << c.nu << " " << c.x << ": " << r;
  }
  double q = 0;
  ASSERT_EQ(KXcalcCdfInverseStudentsT(0.975, 1e12, &q), 0);
  EXPECT_TRUE(RelNear(q, 1.9599639845424265, 1e-9)) << q;
  // The tail cut tends to the normal one.
  for (const double nu : {1e12, 1e17, 1e20, 1e300}) {
    double lo = 0, hi = 0;
    ASSERT_EQ(KXcalcLimitingXStudentsT(nu, &lo, &hi), 0);
    EXPECT_TRUE(RelNear(hi, 8.199980227013494, 1e-9)) << nu << ": " << hi;
  }
}

TEST(DistStudentsT, TailLimitsAndTruncation) {
  const struct {
    double nu, lim;
  } lims[] = {{1, 1.78e7}, {2, 1e5}, {30, 15.24}, {1000, 8.34}};
  for (const auto &c : lims) {
    double lo = 0, hi = 0;
    ASSERT_EQ(KXcalcLimitingXStudentsT(c.nu, &lo, &hi), 0);
    EXPECT_TRUE(RelNear(hi, c.lim, 0.01)) << c.nu;
    EXPECT_EQ(lo, -hi);
    double d = 0;  // the density is 1e-15 at the limit
    ASSERT_EQ(KXcalcPdfStudentsT(hi, c.nu, &d), 0) << c.nu;
    EXPECT_TRUE(RelNear(d, 1e-15, 1e-6)) << c.nu;
  }
  double lo = 0, hi = 0, r = 0;
  ASSERT_EQ(KXcalcLimitingXStudentsT(30, &lo, &hi), 0);
  EXPECT_EQ(KXcalcPdfStudentsT(hi * 1.01, 30, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfStudentsT(hi * 1.01, 30, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfStudentsT(-hi * 1.01, 30, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfStudentsT(-1e300, 30, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfStudentsT(INFINITY, 30, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfInverseStudentsT(0, 5, &r), 2353);
  ASSERT_EQ(KXcalcLimitingXStudentsT(5, &lo, &hi), 0);
  EXPECT_EQ(r, lo);
  EXPECT_EQ(KXcalcCdfInverseStudentsT(1, 5, &r), 2353);
  EXPECT_EQ(r, hi);
}

// So few degrees of freedom that even the peak density f(0) (about sqrt(nu) / 2) lies
// below 1e-15: the limits are 0 (every point is beyond the cut), not NaN, and the
// truncated quantiles and CDF values follow from them.
TEST(DistStudentsT, LimitWhenThePeakIsBelowTheLimitDensity) {
  for (double nu : {1e-40, 1e-100, 1e-300}) {
    double lo = kxdist::kUntouched, hi = kxdist::kUntouched;
    ASSERT_EQ(KXcalcLimitingXStudentsT(nu, &lo, &hi), 0) << nu;
    EXPECT_EQ(lo, 0) << nu;
    EXPECT_EQ(hi, 0) << nu;
    double r = kxdist::kUntouched;
    ASSERT_EQ(KXcalcCdfInverseStudentsT(1, nu, &r), 2353) << nu;
    EXPECT_EQ(r, 0) << nu;
    ASSERT_EQ(KXcalcCdfInverseStudentsT(0, nu, &r), 2353) << nu;
    EXPECT_EQ(r, 0) << nu;
    ASSERT_EQ(KXcalcPdfStudentsT(5, nu, &r), 2353) << nu;
    EXPECT_EQ(r, 0) << nu;
  }
  // Just above the threshold the limit is positive and finite.
  double lo = 0, hi = 0;
  ASSERT_EQ(KXcalcLimitingXStudentsT(1e-20, &lo, &hi), 0);
  EXPECT_GT(hi, 0);
  EXPECT_TRUE(std::isfinite(hi));
}

// Few degrees of freedom put much of the mass at |x| in the millions, where x + s in the
// CDF's u = (x + s) / (2 s) cancelled (CDF 0 below 0) and u rounded to 1 (CDF 1 above
// 0), both with status 0.  References: I_{nu / (nu + x^2)}(nu / 2, 1/2) / 2 with mpmath.
TEST(DistStudentsT, CdfFarOutForFewDegreesOfFreedom) {
  struct Case {
    double x, nu, want;
  };
  for (const Case &c : {Case{-3e6, 0.001, 0.49055988521157246}, Case{1.5e6, 0.001, 0.50909996671437684},
                        Case{-1e9, 0.1, 0.052545068332135795}, Case{1e9, 0.1, 0.94745493166786421},
                        Case{-1e10, 0.01, 0.38545832915096482}, Case{-2e8, 0.3, 0.001130157783153311},
                        Case{-1e8, 0.5, 3.207009754142229e-5}}) {
    double r = kxdist::kUntouched;
    ASSERT_EQ(KXcalcCdfStudentsT(c.x, c.nu, &r), 0) << c.x << " " << c.nu;
    EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.x << " " << c.nu;
  }
  // The quantile search met the false step of the CDF: nu 0.1 at 0.1 gave -1606253.8 for
  // -1604425.7, and nu 0.001 at 0.7 gave 1478803 with status 0 for a quantile near 1e222
  // (beyond the search box, which is a failure of its own).
  for (double p : {0.1, 0.9}) {
    double x = 0, f = 0;
    ASSERT_EQ(KXcalcCdfInverseStudentsT(p, 0.1, &x), 0) << p;
    EXPECT_GT(std::fabs(x), 1.6e6) << p;
    ASSERT_EQ(KXcalcCdfStudentsT(x, 0.1, &f), 0) << p;
    EXPECT_TRUE(RelNear(f, p, 1e-9)) << p;
  }
  double x = 0;
  EXPECT_NE(KXcalcCdfInverseStudentsT(0.7, 0.001, &x), 0) << x;
}

// Far out in a tail the search's absolute tolerance on the CDF let it stop where the CDF
// missed the level (nu 10 at 1e-14: -64.62, 4e-3 off), and a quantile beyond its box
// ended at the step cap (nu 0.5 at 1e-5).  References: the closed forms for nu 1
// (-1 / tan(pi p)) and nu 2 ((2p - 1) / sqrt(2p(1 - p))), else mpmath at 40 digits;
// agreement is bounded by the Stirling log beta (about 1e-11).
TEST(DistStudentsT, FarTailQuantilesMeetTheirLevels) {
  struct Case {
    double p, nu, want;
  };
  for (const Case &c : {Case{1e-5, 0.5, -1028491156.3163398434}, Case{1e-5, 1, -31830.988607907089037},
                        Case{1e-10, 2, -70710.678108048149434}, Case{1 - 1e-10, 2, 70710.675182734461247},
                        Case{1e-10, 3, -2225.7692846830931927}, Case{1e-14, 10, -64.346790453350709580},
                        Case{1e-15, 100, -9.4045927546672812920}}) {
    double r = kUntouched;
    EXPECT_EQ(KXcalcCdfInverseStudentsT(c.p, c.nu, &r), 0) << c.p << " " << c.nu;
    EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.p << " " << c.nu;
  }
  // A level beyond the CDF at the tail limit has the limit as its quantile, with 2353 as
  // for the levels 0 and 1 (nu 3 at 1e-12 stopped with status 0 at the limit, whose CDF
  // is 2.5e-12; nu 1 at 1e-15 ended at the step cap).
  for (const Case &c : {Case{1e-12, 3, -1}, Case{1e-15, 1, -1}, Case{1 - 1e-15, 2, 1}}) {
    double lo = kUntouched, hi = kUntouched, r = kUntouched;
    ASSERT_EQ(KXcalcLimitingXStudentsT(c.nu, &lo, &hi), 0);
    EXPECT_EQ(KXcalcCdfInverseStudentsT(c.p, c.nu, &r), 2353) << c.p << " " << c.nu;
    EXPECT_EQ(r, c.want < 0 ? lo : hi) << c.p << " " << c.nu;
  }
}

TEST(DistStudentsT, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf nu=0", [](double *r) { return KXcalcPdfStudentsT(0, 0, r); }, 2348, kUntouched},
      {"cdf nu NaN", [](double *r) { return KXcalcCdfStudentsT(0, NAN, r); }, 2348, kUntouched},
      {"inv nu=0 p bad", [](double *r) { return KXcalcCdfInverseStudentsT(1.2, 0, r); }, 2348,
       kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseStudentsT(1.2, 5, r); }, 2344,
       kUntouched},
      {"cdf x NaN", [](double *r) { return KXcalcCdfStudentsT(NAN, 5, r); }, 2347, kUntouched},
  });
  double a = 0, b = 0;
  EXPECT_EQ(KXcalcLimitingXStudentsT(-1, &a, &b), 2348);
}

// ---- Weibull ----

TEST(DistWeibull, ReferenceValuesAndRoundTrips) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfWeibull(0.8, 1, 1.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.5110728376249136, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseWeibull(0.3, 1, 1.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.5029387149157184, 1e-9));
  ASSERT_EQ(KXcalcPdfWeibull(0.8, 1, 1.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.6559646226700624, 1e-9));
  // Scale 1, shape 1 is the exponential.
  ASSERT_EQ(KXcalcPdfWeibull(0, 1, 1, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcPdfWeibull(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, kE1, 1e-14));
  ASSERT_EQ(KXcalcCdfWeibull(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - kE1, 1e-14));
  ASSERT_EQ(KXcalcCdfInverseWeibull(0.5, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, std::log(2.0), 1e-14));
  ASSERT_EQ(KXcalcCdfInverseWeibull(0, 1, 1, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeWeibull(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, -kE1, 1e-14));
  ASSERT_EQ(KXcalcPdfWeibull(2, 2, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, kE1, 1e-14));
  ASSERT_EQ(KXcalcCdfInverseWeibull(1 - kE1, 2, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 2, 1e-14));
  // The derivative against a central difference of the density.
  double a = 0, b = 0;
  ASSERT_EQ(KXcalcPdfWeibull(0.8 - 1e-6, 1, 1.5, &a), 0);
  ASSERT_EQ(KXcalcPdfWeibull(0.8 + 1e-6, 1, 1.5, &b), 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeWeibull(0.8, 1, 1.5, &r), 0);
  EXPECT_TRUE(RelNear(r, (b - a) / 2e-6, 1e-6));
  for (const auto &lk : {std::pair<double, double>{1, 1.5}, {2, 0.7}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseWeibull(p, lk.first, lk.second, x); },
        [&](double x, double *f) { return KXcalcCdfWeibull(x, lk.first, lk.second, f); });
}

TEST(DistWeibull, UpperLimitAndTruncation) {
  const struct {
    double lambda, k, lim;
  } lims[] = {{1, 1, 34.54}, {2, 2, 12.06}, {1, 2, 6.09}, {1, 4, 2.49}, {1, 5, 2.08}, {1, 10, 1.45}};
  for (const auto &c : lims) {
    double x = 0;
    ASSERT_EQ(KXcalcLimitingXWeibull(c.lambda, c.k, &x), 0);
    EXPECT_NEAR(x, c.lim, 0.07) << c.lambda << "/" << c.k;
  }
  double lim = 0, r = 0;
  ASSERT_EQ(KXcalcLimitingXWeibull(1, 1, &lim), 0);
  EXPECT_GT(lim, 34.5);
  EXPECT_LT(lim, 34.6);
  EXPECT_EQ(KXcalcPdfWeibull(40, 1, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfWeibull(32, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, std::exp(-32.0), 1e-12));
  EXPECT_EQ(KXcalcCdfWeibull(40, 1, 1, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfInverseWeibull(1, 1, 1, &r), 2353);
  EXPECT_EQ(r, lim);
}

// Shapes whose mean lies below the mode (k above about 3.5) and a steep tail of a
// small scale: the limit is still the point above the mean where the density is 1e-15,
// and the density and CDF in the far tail are computed or cut, not failed.
TEST(DistWeibull, UpperLimitOfPeakedAndSteepShapes) {
  const struct {
    double lambda, k;
  } cases[] = {{20, 5}, {15, 7}, {50, 4}, {100, 3.5}, {1000, 10}, {1e5, 50}, {0.1, 1.5}};
  for (const auto &c : cases) {
    double lim = 0, r = 0;
    ASSERT_EQ(KXcalcLimitingXWeibull(c.lambda, c.k, &lim), 0) << c.lambda << "/" << c.k;
    const double mean = c.lambda * std::tgamma(1 + 1 / c.k);
    EXPECT_GT(lim, mean);
    const double u = std::pow(lim / c.lambda, c.k);
    const double f = c.k / lim * u * std::exp(-u);
    EXPECT_TRUE(RelNear(f, 1e-15, 1e-6)) << c.lambda << "/" << c.k << ": " << f;
    // Well inside the tail the CDF is computed; beyond the limit it is cut to 1.
    const double x = c.lambda * std::pow(8.0, 1 / c.k);  // F = 1 - e^-8
    ASSERT_EQ(KXcalcCdfWeibull(x, c.lambda, c.k, &r), 0);
    EXPECT_TRUE(RelNear(r, 1 - std::exp(-8.0), 1e-12));
    EXPECT_EQ(KXcalcPdfWeibull(lim * 1.01, c.lambda, c.k, &r), 2353);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(KXcalcCdfInverseWeibull(1, c.lambda, c.k, &r), 2353);
    EXPECT_EQ(r, lim);
  }
}

// Steep shapes far above the scale: (x / lambda)^k overflows while the density there
// is far below the cut, so the value is cut to 0 with 2353 like any point past the
// limit, never a NaN returned with 0.
TEST(DistWeibull, SteepShapesFarAboveTheScale) {
  const struct {
    double x, lambda, k;
  } cases[] = {{1.7, 0.5, 700}, {3, 1, 1000}, {2, 1, 2000},  {1.2, 1, 5000}, {1.01, 1, 1e5},
               {1e200, 2, 7},   {1e308, 1, 2}, {1e10, 1, 1e10}, {7, 2, 1e10}};
  for (const auto &c : cases) {
    double lim = 0, r = -7;
    ASSERT_EQ(KXcalcLimitingXWeibull(c.lambda, c.k, &lim), 0) << c.lambda << "/" << c.k;
    ASSERT_GT(c.x, lim);
    EXPECT_EQ(KXcalcPdfWeibull(c.x, c.lambda, c.k, &r), 2353) << c.x << "/" << c.lambda << "/" << c.k;
    EXPECT_EQ(r, 0);
  }
}

TEST(DistWeibull, PointMassAndNegativeArguments) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfWeibull(0, 0, 2, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcPdfWeibull(1, 0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfWeibull(0, 0, 2, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfWeibull(-1, 0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseWeibull(0.3, 0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  // Below the support every function gives 0 (the formulas would give NaN for a shape
  // that is not whole).
  for (double k : {1.5, 2.0, 0.7}) {
    r = kUntouched;
    ASSERT_EQ(KXcalcPdfWeibull(-0.5, 1, k, &r), 0);
    EXPECT_EQ(r, 0) << k;
    r = kUntouched;
    ASSERT_EQ(KXcalcCdfWeibull(-0.5, 1, k, &r), 0);
    EXPECT_EQ(r, 0) << k;
    r = kUntouched;
    ASSERT_EQ(KXcalcFirstPdfDerivativeWeibull(-0.5, 1, k, &r), 0);
    EXPECT_EQ(r, 0) << k;
  }
}

TEST(DistWeibull, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf k=0", [](double *r) { return KXcalcPdfWeibull(1, 1, 0, r); }, 2343, kUntouched},
      {"pdf l<0 k=0", [](double *r) { return KXcalcPdfWeibull(1, -1, 0, r); }, 2343, kUntouched},
      {"pdf l<0", [](double *r) { return KXcalcPdfWeibull(1, -1, 1, r); }, 2342, kUntouched},
      {"cdf l<0 k=0", [](double *r) { return KXcalcCdfWeibull(1, -1, 0, r); }, 2343, kUntouched},
      {"cdf k NaN", [](double *r) { return KXcalcCdfWeibull(1, 1, NAN, r); }, 2343, kUntouched},
      {"inv l<0 k=0", [](double *r) { return KXcalcCdfInverseWeibull(0.5, -1, 0, r); }, 2343,
       kUntouched},
      {"inv l<0 p=2", [](double *r) { return KXcalcCdfInverseWeibull(2, -1, 1, r); }, 2342,
       kUntouched},
      {"inv p=2", [](double *r) { return KXcalcCdfInverseWeibull(2, 1, 1, r); }, 2344, kUntouched},
      {"deriv l<0 k=0", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(1, -1, 0, r); },
       2342, kUntouched},
      {"deriv l=0", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(1, 0, 2, r); }, 2342,
       kUntouched},
      {"deriv k=0", [](double *r) { return KXcalcFirstPdfDerivativeWeibull(1, 1, 0, r); }, 2343,
       kUntouched},
      {"lim l<0 k=0", [](double *r) { return KXcalcLimitingXWeibull(-1, 0, r); }, 2342,
       kUntouched},
      {"lim l=0", [](double *r) { return KXcalcLimitingXWeibull(0, 2, r); }, 2342, kUntouched},
      {"lim k=0", [](double *r) { return KXcalcLimitingXWeibull(1, 0, r); }, 2343, kUntouched},
  });
}

}  // namespace
