// Beta, Cauchy, F and Gumbel functions: reference values, quantile round trips, tail
// truncation and limits, and error cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckRoundTrip;
using kxdist::ErrCase;
using kxdist::Fn;
using kxdist::kLevels;
using kxdist::kUntouched;
using kxdist::RelNear;

namespace {


// ---- Beta ----

TEST(DistBeta, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfBeta(0.4, 2.5, 3.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 1.916182858711882, 1e-9));
  ASSERT_EQ(KXcalcCdfBeta(0.4, 2.5, 3.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.4869041915261174, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseBeta(0.3, 2.5, 3.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.3017723232475054, 1e-9));
  ASSERT_EQ(KXcalcPdfBeta(0.5, 2, 2, &r), 0);
  EXPECT_NEAR(r, 1.5, 1e-10);
  ASSERT_EQ(KXcalcPdfBeta(0.5, 1, 1, &r), 0);
  EXPECT_NEAR(r, 1, 1e-10);
  ASSERT_EQ(KXcalcCdfBeta(0.3, 2, 3, &r), 0);  // the series ends before its second part
  EXPECT_NEAR(r, 0.3483, 1e-10);
  ASSERT_EQ(KXcalcCdfBeta(0.5, 0.5, 0.5, &r), 0);  // arcsine: through the second part
  EXPECT_NEAR(r, 0.5, 1e-10);
  ASSERT_EQ(KXcalcCdfBeta(0.9, 5, 0.5, &r), 0);  // some 230 terms of the second part
  EXPECT_NEAR(r, 0.31664, 5e-6);
  ASSERT_EQ(KXcalcCdfInverseBeta(0.5, 2, 2, &r), 0);
  EXPECT_NEAR(r, 0.5, 1e-10);
}

TEST(DistBeta, EndsOfTheSupport) {
  // At 0 and 1 themselves the arcsine density is 1e30 and every other one 0; points
  // inside, however close to an end, take the density and the CDF themselves (the
  // closed forms of Beta(a, 2) and Beta(2, 3) here; more in api_dist_beta_ends.cpp).
  double r = 0;
  ASSERT_EQ(KXcalcPdfBeta(0, 0.5, 0.5, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcPdfBeta(1, 0.5, 0.5, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcPdfBeta(1e-16, 0.5, 0.5, &r), 0);
  EXPECT_NEAR(r, 1 / (M_PI * 1e-8), 1e-9 * r);
  ASSERT_EQ(KXcalcPdfBeta(1e-16, 0.3, 2, &r), 0);
  EXPECT_NEAR(r, 0.3 * 1.3 * std::pow(1e-16, -0.7), 1e-9 * r);
  ASSERT_EQ(KXcalcPdfBeta(0, 1, 1, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfBeta(1e-16, 2, 3, &r), 0);
  EXPECT_NEAR(r, 6e-32, 1e-9 * 6e-32);  // 6 x^2 - 8 x^3 + 3 x^4
  ASSERT_EQ(KXcalcCdfBeta(0.9999999999999995, 2, 3, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfInverseBeta(0, 2, 3, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseBeta(1, 2, 3, &r), 0);
  EXPECT_EQ(r, 1);
}

TEST(DistBeta, QuantilesMatchIndependentReferences) {
  // Beta(2, 3) by bisection on its polynomial CDF; Beta(0.5, 0.5) is sin^2(pi p / 2).
  const double ref23[] = {0.013022947370814272, 0.04199863562170071, 0.14255931671003075,
                          0.2723839420751053,   0.3857275681323895,  0.5084047548725843,
                          0.6795394162781816,   0.8591324573054535,  0.9359618608971663};
  int i = 0;
  for (double p : kLevels) {
    double x = 0;
    ASSERT_EQ(KXcalcCdfInverseBeta(p, 2, 3, &x), 0);
    EXPECT_NEAR(x, ref23[i], 2e-7) << p;
    ASSERT_EQ(KXcalcCdfInverseBeta(p, 0.5, 0.5, &x), 0);
    const double s = std::sin(3.14159265358979323846 * p / 2);
    EXPECT_NEAR(x, s * s, 2e-7) << p;
    ++i;
  }
}

TEST(DistBeta, QuantilesOfShapesBelowOne) {
  // References: bisection of the incomplete beta function at 40 digits (mpmath).  The
  // Newton iteration stopped at its clamped start (0, 1e-30 or 1) for all of these.
  struct Case {
    double a, b, p, ref;
  };
  const Case cases[] = {
      {0.1, 0.3, 0.7, 0.27901068501910297},   {0.3, 0.1, 0.3, 0.72098931498089685},
      {0.3, 0.01, 0.01, 0.019594347311380952}, {0.2, 0.03, 0.1, 0.21020339646214612},
      {0.05, 0.1, 0.5, 0.0027275039756336249}, {0.01, 0.1, 0.5, 9.334207920375404e-27},
      {0.03, 0.05, 0.3, 2.1925640248191018e-11}, {0.01, 0.02, 0.7, 0.99495336391242516},
      {0.01, 0.02, 0.5, 3.1055928275772389e-13},
  };
  for (const Case &c : cases) {
    double x = -1;
    ASSERT_EQ(KXcalcCdfInverseBeta(c.p, c.a, c.b, &x), 0) << c.a << " " << c.b << " " << c.p;
    EXPECT_TRUE(RelNear(x, c.ref, 1e-6)) << c.a << " " << c.b << " " << c.p << ": " << x;
  }
}

TEST(DistBeta, TinyQuantilesOfUpperLevels) {
  // A level above 1/2 is solved on the other tail as 1 - x; these quantiles lie far
  // below the rounding of 1 - x.  References: bisection at 40 digits (mpmath).
  struct Case {
    double a, b, p, ref;
  };
  const Case cases[] = {
      {0.01, 100, 0.7, 1.840053014666436e-18},
      {0.005, 0.05, 0.7, 1.835677921469705e-23},
      {0.01, 3, 0.7, 7.262070279163302e-17},
      {0.01, 1, 0.7, 3.23447650962474e-16},
  };
  for (const Case &c : cases) {
    double x = -1;
    ASSERT_EQ(KXcalcCdfInverseBeta(c.p, c.a, c.b, &x), 0) << c.a << " " << c.b << " " << c.p;
    EXPECT_TRUE(RelNear(x, c.ref, 1e-6)) << c.a << " " << c.b << " " << c.p << ": " << x;
  }
}

TEST(DistBeta, QuantilesMeetTheLevelForLargeShapes) {
  // The Newton iteration ended on a short step without taking it: the level was missed
  // by up to 1e-3 of itself.  Closed forms: Beta(1, b) at p is 1 - (1 - p)^(1/b),
  // Beta(a, 1) is p^(1/a) (40 digits, mpmath); the log beta's own error (about 1e-11)
  // bounds the agreement.
  struct Case {
    double a, b, p, ref;
  };
  const Case closed[] = {
      {1, 100, 0.7, 0.011967540514086314},   {1, 1e6, 0.1, 1.0536051010740737e-7},
      {1, 1e4, 0.5, 6.9312315846428087e-5},  {1e4, 1, 0.3, 0.99987960996702911},
      {100, 1, 0.01, 0.95499258602143595},   {1, 3e7, 0.999, 2.3025848278991602e-7},
  };
  for (const Case &c : closed) {
    double x = -1;
    ASSERT_EQ(KXcalcCdfInverseBeta(c.p, c.a, c.b, &x), 0) << c.a << " " << c.b << " " << c.p;
    EXPECT_TRUE(RelNear(x, c.ref, 1e-10)) << c.a << " " << c.b << " " << c.p;
  }
  // Round trips through the library's CDF, on the smaller tail of the level.
  const Case trips[] = {
      {2, 1e4, 0.3, 0},   {0.5, 1e3, 0.9, 0}, {1e3, 1e3, 0.3, 0},
      {0.5, 1e8, 0.7, 0}, {3, 5e5, 0.05, 0},  {10, 100, 0.999, 0},
  };
  for (const Case &c : trips) {
    double x = -1, f = -1;
    ASSERT_EQ(KXcalcCdfInverseBeta(c.p, c.a, c.b, &x), 0) << c.a << " " << c.b << " " << c.p;
    ASSERT_EQ(KXcalcCdfBeta(x, c.a, c.b, &f), 0);
    EXPECT_LE(std::fabs(f - c.p), 1e-12 * std::min(c.p, 1 - c.p)) << c.a << " " << c.b << " " << c.p;
  }
}

TEST(DistBeta, CdfForLargeShapes) {
  // References: the density integrated at 40 digits (mpmath), on 400 panels of the
  // window that holds the tail on x's side of the mean.
  struct Case {
    double x, a, b, ref;
  };
  const Case cases[] = {
      {0.4999985, 1e12, 1e12, 1.1045248500572478e-5},      // z = -4.24
      {0.5000005, 1e12, 1e12, 0.92135039645780863},        // z = 1.41
      {0.24999, 1e9, 3e9, 0.072062570397750995},
      {0.222, 2e5, 7e5, 0.30616734018721076},
      {9.9e-6, 1e7, 1e12, 8.4524829636577775e-221},        // z = -31.6
      {0.25000001, 1e14, 3e14, 0.67791639399964869},
      {0.5, 1e300, 1e300, 0.5},                            // symmetric: exactly the mean
      {0.5000001, 1e300, 1e300, 1.0},                      // the spread is 3.5e-151
      {0.4999999, 1e300, 1e300, 0.0},
      {0.5, 1.7e308, 1.7e308, 0.5},                        // a + b overflows
  };
  for (const Case &c : cases) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfBeta(c.x, c.a, c.b, &r), 0);
    EXPECT_NEAR(r, c.ref, 1e-12 * c.ref + 1e-300) << c.x << " " << c.a << " " << c.b;
  }
  // Over the whole law of Beta(1e12, 3e12) the CDF stays in [0, 1] and never falls.
  const double a = 1e12, b = 3e12, s = a + b, m = a / s;
  const double sd = std::sqrt(a * b / (s * s * (s + 1)));
  double last = 0;
  for (int k = -400; k <= 400; ++k) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfBeta(m + 0.1 * k * sd, a, b, &r), 0);
    ASSERT_GE(r, last) << k;
    ASSERT_LE(r, 1.0) << k;
    last = r;
  }
}

TEST(DistBeta, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf a=0", [](double *r) { return KXcalcPdfBeta(1.5, 0, 2, r); }, 2343, kUntouched},
      {"pdf b NaN", [](double *r) { return KXcalcPdfBeta(0.5, 2, NAN, r); }, 2343, kUntouched},
      {"pdf x>1", [](double *r) { return KXcalcPdfBeta(1.5, 2, 2, r); }, 2347, kUntouched},
      {"pdf x NaN", [](double *r) { return KXcalcPdfBeta(NAN, 2, 2, r); }, 2347, kUntouched},
      {"cdf a<0", [](double *r) { return KXcalcCdfBeta(0.5, -1, 2, r); }, 2343, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfBeta(-0.1, 2, 2, r); }, 2347, kUntouched},
      {"cdf x NaN", [](double *r) { return KXcalcCdfBeta(NAN, 2, 2, r); }, 2347, kUntouched},
      {"inv a=0", [](double *r) { return KXcalcCdfInverseBeta(2, 0, 2, r); }, 2343, kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseBeta(1.5, 2, 2, r); }, 2344, kUntouched},
      {"inv p NaN", [](double *r) { return KXcalcCdfInverseBeta(NAN, 2, 2, r); }, 2344, kUntouched},
  });
}

// ---- Cauchy ----

constexpr double kCauchyZ = 17841241.161529936;

TEST(DistCauchy, ReferenceValuesAndRoundTrips) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfInverseCauchy(0.9, 2, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 11.23305061151579, 1e-9));
  ASSERT_EQ(KXcalcCdfCauchy(2, 2, 3, &r), 0);
  EXPECT_EQ(r, 0.5);
  ASSERT_EQ(KXcalcCdfInverseCauchy(0.5, 2, 3, &r), 0);
  EXPECT_EQ(r, 2);
  const double pi = 3.14159265358979323846;
  ASSERT_EQ(KXcalcPdfCauchy(3, 2, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 3 / (pi * 10), 1e-9));
  ASSERT_EQ(KXcalcFirstPdfDerivativeCauchy(3, 2, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, -6.0 / (100 * pi), 1e-9));
  for (const auto &ms : {std::pair<double, double>{0, 1}, {2, 3}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseCauchy(p, ms.first, ms.second, x); },
        [&](double x, double *f) { return KXcalcCdfCauchy(x, ms.first, ms.second, f); });
}

TEST(DistCauchy, TruncationBeyondTheStandardLimits) {
  double lo = 0, hi = 0, r = 0;
  ASSERT_EQ(KXcalcLimitingXCauchy(&lo, &hi), 0);
  EXPECT_EQ(lo, -kCauchyZ);
  EXPECT_EQ(hi, kCauchyZ);
  ASSERT_EQ(KXcalcPdfCauchy(kCauchyZ, 0, 1, &r), 0);  // computed at the limit
  EXPECT_NEAR(r, 1e-15, 1e-18);
  EXPECT_EQ(KXcalcPdfCauchy(std::nextafter(kCauchyZ, 1e300), 0, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfCauchy(2 - 3 * 2e7, 2, 3, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfCauchy(2 + 3 * 2e7, 2, 3, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfInverseCauchy(1, 2, 3, &r), 2353);
  EXPECT_EQ(r, 2 + 3 * kCauchyZ);
  EXPECT_EQ(KXcalcCdfInverseCauchy(0, 2, 3, &r), 2353);
  EXPECT_EQ(r, 2 - 3 * kCauchyZ);
}

TEST(DistCauchy, ZeroScaleIsASpike) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfCauchy(2, 2, 0, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcPdfCauchy(2.5, 2, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfCauchy(2, 2, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfCauchy(1.9, 2, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseCauchy(0.3, 2, 0, &r), 0);
  EXPECT_EQ(r, 2);
}

TEST(DistCauchy, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf s<0", [](double *r) { return KXcalcPdfCauchy(0, 0, -1, r); }, 2342, kUntouched},
      {"pdf s NaN", [](double *r) { return KXcalcPdfCauchy(0, 0, NAN, r); }, 2342, kUntouched},
      {"cdf s<0", [](double *r) { return KXcalcCdfCauchy(0, 0, -1, r); }, 2342, kUntouched},
      {"inv s<0", [](double *r) { return KXcalcCdfInverseCauchy(2, 0, -1, r); }, 2342, kUntouched},
      {"inv p<0", [](double *r) { return KXcalcCdfInverseCauchy(-0.1, 0, 1, r); }, 2344,
       kUntouched},
      {"inv p NaN", [](double *r) { return KXcalcCdfInverseCauchy(NAN, 0, 1, r); }, 2344,
       kUntouched},
      {"deriv s=0", [](double *r) { return KXcalcFirstPdfDerivativeCauchy(0, 0, 0, r); }, 2342,
       kUntouched},
  });
  double r = 0;
  EXPECT_EQ(KXcalcLimitingXCauchy(&r, nullptr), 2010);
}

// ---- F ----

TEST(DistF, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfFDist(1, 5, 10, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.4954797834866387, 1e-9));
  ASSERT_EQ(KXcalcCdfFDist(2, 5, 10, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.8358050491002612, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseFDist(0.95, 5, 10, &r), 0);
  EXPECT_TRUE(RelNear(r, 3.325834530413012, 1e-9));
  // d1 = 2 has a closed-form CDF: 1 - (d2 / (d2 + 2x))^(d2 / 2).
  ASSERT_EQ(KXcalcCdfFDist(1.5, 2, 4, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - std::pow(4.0 / 7, 2), 1e-9));
}

// A large second degree of freedom: (ln d2 - ln(d2 + d1 x)) d2 and ln B(d1/2, d2/2) lose
// their digits when formed plainly (1.7e-8 off at d2 = 1e8, 5e-4 at 1e12).  References:
// mpmath.
TEST(DistF, DensityForALargeSecondDegreeOfFreedom) {
  const struct {
    double d2, want;
  } cases[] = {{1e6, 0.4865206386256923}, {1e8, 0.48652172234967595}, {1e12, 0.48652173329531996}};
  for (const auto &c : cases) {
    double r = 0;
    ASSERT_EQ(KXcalcPdfFDist(1.2, 5, c.d2, &r), 0);
    EXPECT_TRUE(RelNear(r, c.want, 1e-10)) << c.d2 << ": " << r;
  }
}

TEST(DistF, QuantileRoundTrips) {
  for (const auto &d : {std::pair<double, double>{5, 10}, {2, 7}, {1, 5}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseFDist(p, d.first, d.second, x); },
        [&](double x, double *f) { return KXcalcCdfFDist(x, d.first, d.second, f); });
}

// A small d2 beside a large d1 x made t = d1 x / (d2 + d1 x) round to 1, and the CDF
// came out as 1 with status 0 where much of the mass lies above x; the quantile search
// then stopped on that false step (d1 1e5, d2 0.01 at 0.3: 1.4e9 with status 0, whose
// CDF is 0.12).  References: 1 - I_{d2 / (d2 + d1 x)}(d2 / 2, d1 / 2) with mpmath.
TEST(DistF, CdfWhereTheBetaArgumentRoundsToOne) {
  struct Case {
    double x, d1, d2, want;
  };
  for (const Case &c : {Case{1.5e9, 1e5, 0.01, 0.121263083510314},
                        Case{1e12, 1e5, 0.01, 0.14937267780779},
                        Case{4.7e10, 1e5, 0.5, 0.998324522347234},
                        Case{1e20, 1, 0.01, 0.22908334169807},
                        Case{1e10, 100, 0.1, 0.720485891802227}}) {
    double r = kUntouched;
    ASSERT_EQ(KXcalcCdfFDist(c.x, c.d1, c.d2, &r), 0) << c.x << " " << c.d1 << " " << c.d2;
    EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.x << " " << c.d1 << " " << c.d2;
  }
  // The quantile lies beyond every double the search reaches: a failure, not a point
  // whose CDF misses the level.
  double x = 0, f = 0;
  const int rc = KXcalcCdfInverseFDist(0.3, 1e5, 0.01, &x);
  if (rc == 0) {
    ASSERT_EQ(KXcalcCdfFDist(x, 1e5, 0.01, &f), 0);
    EXPECT_TRUE(RelNear(f, 0.3, 1e-9));
  }
}

TEST(DistF, TailLimitsAndTruncation) {
  double r = kUntouched;
  ASSERT_EQ(KXcalcLimitingXFDist(5, 10, 2, &r), 0);
  EXPECT_EQ(r, 0);
  r = kUntouched;
  EXPECT_EQ(KXcalcLimitingXFDist(1, 5, 2, &r), 2351);
  EXPECT_EQ(r, kUntouched);
  double up = 0;
  ASSERT_EQ(KXcalcLimitingXFDist(5, 10, 1, &up), 0);
  EXPECT_NEAR(up, 821.32, 0.01);
  double d = 0;
  ASSERT_EQ(KXcalcPdfFDist(up, 5, 10, &d), 0);  // the search stops where |g| <= 1e-17 (x + 1)
  EXPECT_GT(d, 1e-15);
  EXPECT_LT(d, 1e-14);
  EXPECT_EQ(KXcalcPdfFDist(1000, 5, 10, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfFDist(1000, 5, 10, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfFDist(INFINITY, 5, 10, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcPdfFDist(INFINITY, 5, 10, &r), 2353);
  EXPECT_EQ(r, 0);
  // Quantile ends: 0 (a truncation only where a lower limit exists), R.
  ASSERT_EQ(KXcalcCdfInverseFDist(0, 2, 7, &r), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfInverseFDist(0, 5, 10, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfInverseFDist(1, 5, 10, &r), 2353);
  EXPECT_EQ(r, up);
  // Near 0 the CDF is small but computed: no lower truncation.
  ASSERT_EQ(KXcalcCdfFDist(1e-3, 5, 10, &r), 0);
  EXPECT_GT(r, 0);
}

// A large d1 beside d2 = 1e3 makes the density fall steeply above the mode: both start
// points of the upper-limit search lie above the limit density, and the search ended at
// its step cap, so that every density, CDF and quantile failed with 2349.  References:
// mpmath at 30 digits (the limit where the density is 1e-15, CDF and quantiles).
TEST(DistF, UpperLimitOfASteeplyFallingDensity) {
  struct Case {
    double d1, d2, limit, cdf09, q001, q05, q0999;
  };
  for (const Case &c : {Case{1e5, 1e3, 1.5047321083831174, 0.0082016362623348235, 0.87355315544588447,
                             1.0006603607386047, 1.1535161241179543},
                        Case{1e4, 1e3, 1.5263352770744217, 0.01096869918374515, 0.86797631906509888,
                             1.0006003186500221, 1.1601234387410748}}) {
    SCOPED_TRACE(::testing::Message() << "d1 " << c.d1 << " d2 " << c.d2);
    double up = kUntouched, r = kUntouched;
    ASSERT_EQ(KXcalcLimitingXFDist(c.d1, c.d2, 1, &up), 0);
    EXPECT_TRUE(RelNear(up, c.limit, 1e-12));
    ASSERT_EQ(KXcalcCdfFDist(0.9, c.d1, c.d2, &r), 0);
    EXPECT_TRUE(RelNear(r, c.cdf09, 1e-9));
    const double levels[3][2] = {{0.001, c.q001}, {0.5, c.q05}, {0.999, c.q0999}};
    for (const auto &l : levels) {
      r = kUntouched;
      ASSERT_EQ(KXcalcCdfInverseFDist(l[0], c.d1, c.d2, &r), 0) << l[0];
      EXPECT_TRUE(RelNear(r, l[1], 1e-9)) << l[0];
    }
    // Beyond the limit the values are cut; the level 1 gives the limit.
    EXPECT_EQ(KXcalcPdfFDist(2 * up, c.d1, c.d2, &r), 2353);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(KXcalcCdfFDist(2 * up, c.d1, c.d2, &r), 2353);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(KXcalcCdfInverseFDist(1, c.d1, c.d2, &r), 2353);
    EXPECT_EQ(r, up);
  }
}

// Far out in a tail the search's absolute tolerance on the CDF let it stop where the CDF
// missed the level (d1 5, d2 3 at 1e-30: 4.3e-8, whose CDF is 2.8e-18), and a quantile
// below the search's lower bound 1e-10 ended at the step cap (d1 1, d2 3 at 1e-8).
// References: the closed form (d2/2) ((1 - p)^(-2/d2) - 1) for d1 = 2, else mpmath at 40
// digits; agreement is bounded by the Stirling log beta (about 1e-11).
TEST(DistF, FarTailQuantilesMeetTheirLevels) {
  struct Case {
    double p, d1, d2, want;
  };
  for (const Case &c : {Case{1e-30, 5, 3, 4.5137677562828749828e-13}, Case{1e-8, 1, 3, 1.8505508252042549707e-16},
                        Case{1e-15, 5, 1, 3.0809101199734260906e-7}, Case{1e-10, 2, 3, 1.0000000000083333370e-10},
                        Case{0.99999999989999999, 2, 1000, 23.564273938809965774},
                        // below the smallest double: (1e-17 ...)^20
                        Case{1e-17, 0.1, 1, 0}}) {
    double r = kUntouched;
    EXPECT_EQ(KXcalcCdfInverseFDist(c.p, c.d1, c.d2, &r), 0) << c.p << " " << c.d1 << " " << c.d2;
    if (c.want == 0)
      EXPECT_EQ(r, 0) << c.p << " " << c.d1 << " " << c.d2;
    else
      EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.p << " " << c.d1 << " " << c.d2;
  }
  // A level beyond the CDF at the upper limit has the limit as its quantile, with 2353 as
  // for the level 1 (both ended at the step cap).
  for (const Case &c : {Case{0.99999999999999001, 2, 10, 0}, Case{0.9, 0.1, 0.1, 0}}) {
    double up = kUntouched, r = kUntouched;
    ASSERT_EQ(KXcalcLimitingXFDist(c.d1, c.d2, 1, &up), 0);
    EXPECT_EQ(KXcalcCdfInverseFDist(c.p, c.d1, c.d2, &r), 2353) << c.p << " " << c.d1 << " " << c.d2;
    EXPECT_EQ(r, up) << c.p << " " << c.d1 << " " << c.d2;
  }
}

TEST(DistF, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf d1=0", [](double *r) { return KXcalcPdfFDist(-1, 0, 10, r); }, 2348, kUntouched},
      {"pdf d2 NaN", [](double *r) { return KXcalcPdfFDist(1, 5, NAN, r); }, 2348, kUntouched},
      {"pdf x=0", [](double *r) { return KXcalcPdfFDist(0, 5, 10, r); }, 2347, kUntouched},
      {"pdf x NaN", [](double *r) { return KXcalcPdfFDist(NAN, 1, 10, r); }, 2347, kUntouched},
      {"cdf d2<0", [](double *r) { return KXcalcCdfFDist(1, 5, -1, r); }, 2348, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfFDist(-2, 5, 10, r); }, 2347, kUntouched},
      {"cdf x NaN", [](double *r) { return KXcalcCdfFDist(NAN, 5, 10, r); }, 2347, kUntouched},
      {"inv d1<0", [](double *r) { return KXcalcCdfInverseFDist(2, -5, 10, r); }, 2348, kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseFDist(1.01, 5, 10, r); }, 2344,
       kUntouched},
      {"inv p NaN", [](double *r) { return KXcalcCdfInverseFDist(NAN, 5, 10, r); }, 2344,
       kUntouched},
      {"lim d1=0", [](double *r) { return KXcalcLimitingXFDist(0, 10, 1, r); }, 2348, kUntouched},
  });
}

// ---- Gumbel ----

constexpr double kZL = -3.643261368614092;
constexpr double kZU = 34.35820154965546;

TEST(DistGumbel, ReferenceValuesAndRoundTrips) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfGumbel(1, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.6922006275553464, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseGumbel(0.5, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.3665129205816643, 1e-9));
  ASSERT_EQ(KXcalcCdfGumbel(3, 3, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, std::exp(-1.0), 1e-12));
  ASSERT_EQ(KXcalcCdfInverseGumbel(std::exp(-1.0), 3, 2, &r), 0);
  EXPECT_NEAR(r, 3, 1e-12);
  ASSERT_EQ(KXcalcPdfGumbel(3, 3, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.5 * std::exp(-1.0), 1e-12));
  ASSERT_EQ(KXcalcFirstPdfDerivativeGumbel(3, 3, 2, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeGumbel(5, 3, 2, &r), 0);  // z = 1
  const double u = std::exp(-1.0);
  EXPECT_TRUE(RelNear(r, 0.25 * u * (u - 1) * std::exp(-u), 1e-12));
  for (const auto &ms : {std::pair<double, double>{0, 1}, {-2, 0.5}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseGumbel(p, ms.first, ms.second, x); },
        [&](double x, double *f) { return KXcalcCdfGumbel(x, ms.first, ms.second, f); });
}

TEST(DistGumbel, LimitsAreTheRootSearchPoints) {
  double lo = 0, hi = 0, r = 0;
  ASSERT_EQ(KXcalcLimitingXGumbel(&lo, &hi), 0);
  EXPECT_EQ(lo, kZL);
  EXPECT_EQ(hi, kZU);
  ASSERT_EQ(KXcalcPdfGumbel(kZU, 0, 1, &r), 0);
  EXPECT_NEAR(r, 1.2e-15, 0.1e-15);
  EXPECT_EQ(KXcalcPdfGumbel(std::nextafter(kZU, 100.0), 0, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfGumbel(1 + 2 * (kZL - 0.01), 1, 2, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfGumbel(1 + 2 * (kZU + 0.01), 1, 2, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfInverseGumbel(0, 1, 2, &r), 2353);
  EXPECT_EQ(r, 1 + 2 * kZL);
  EXPECT_EQ(KXcalcCdfInverseGumbel(1, 1, 2, &r), 2353);
  EXPECT_EQ(r, 1 + 2 * kZU);
}

TEST(DistGumbel, ZeroScaleIsASpike) {
  double r = 0;
  ASSERT_EQ(KXcalcPdfGumbel(1, 1, 0, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcCdfGumbel(1, 1, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfGumbel(std::nextafter(1.0, 0.0), 1, 0, &r), 0);
  EXPECT_EQ(r, 0);
  for (double p : {0.0, 0.4, 1.0}) {
    ASSERT_EQ(KXcalcCdfInverseGumbel(p, 1, 0, &r), 0);
    EXPECT_EQ(r, 1);
  }
}

TEST(DistGumbel, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf s<0", [](double *r) { return KXcalcPdfGumbel(0, 0, -1, r); }, 2342, kUntouched},
      {"cdf s NaN", [](double *r) { return KXcalcCdfGumbel(0, 0, NAN, r); }, 2342, kUntouched},
      {"inv s<0", [](double *r) { return KXcalcCdfInverseGumbel(2, 0, -1, r); }, 2342, kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseGumbel(2, 0, 1, r); }, 2344, kUntouched},
      {"deriv s=0", [](double *r) { return KXcalcFirstPdfDerivativeGumbel(0, 0, 0, r); }, 2342,
       kUntouched},
  });
}

}  // namespace
