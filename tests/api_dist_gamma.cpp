// Gamma, chi-square and exponential functions: reference values, quantile round trips,
// tail limits and truncation, the ends of the quantile, and error cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckRoundTrip;
using kxdist::ErrCase;
using kxdist::Fn;
using kxdist::kLevels;
using kxdist::kUntouched;
using kxdist::RelNear;

namespace {


// e^-1 is the closed form behind several checks here: the unit gamma density at 1, half of it as
// the chi-square density with 2 degrees of freedom at 2, and 1 - e^-1 as the matching CDF values.
const double kE1 = std::exp(-1.0);

// ---- Gamma ----

TEST(DistGamma, ReferenceValues) {
  double r = 0;
  // The argument order is point (or level), scale, shape. The point 3 with scale 2 and shape 2.5
  // is also the chi-square law with 5 degrees of freedom at 3.
  ASSERT_EQ(KXcalcCdfGamma(3, 2, 2.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.3000141641213725, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseGamma(0.9, 2, 2.5, &r), 0);
  EXPECT_TRUE(RelNear(r, 9.236356899781118, 1e-9));
  ASSERT_EQ(KXcalcPdfGamma(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, kE1, 1e-14));
  ASSERT_EQ(KXcalcCdfGamma(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - kE1, 1e-14));
  // Whole shapes have closed forms: P(3, 2) = 1 - e^-2 (1 + 2 + 2).
  ASSERT_EQ(KXcalcCdfGamma(2, 1, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - 5 * std::exp(-2.0), 1e-12));
  ASSERT_EQ(KXcalcPdfGamma(3, 0.5, 12, &r), 0);  // ln Gamma(12) = ln 11! exactly
  // The log density is (k - 1) ln x - x / theta - k ln theta - ln Gamma(k). With x = 3, theta =
  // 0.5 and k = 12 that gives 11 ln 3, then 3 / 0.5 = 6, then 12 ln 0.5, and 39916800 is 11!.
  const double want = std::exp(11 * std::log(3.0) - 6 - 12 * std::log(0.5) - std::log(39916800.0));
  EXPECT_TRUE(RelNear(r, want, 1e-12));
  ASSERT_EQ(KXI_calcPdfGammaForLimit(1, 1, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, kE1, 1e-14));
}

TEST(DistGamma, QuantileRoundTrips) {
  // Pairs are scale, then shape. One shape lies above 1 and one below, because only a shape above
  // 1 has a lower tail limit. The first element spells out its type so that the list's type can be
  // deduced; the bare braces after it then convert.
  for (const auto &ts : {std::pair<double, double>{2, 2.5}, {1, 0.7}})
    CheckRoundTrip(
        [&](double p, double *x) { return KXcalcCdfInverseGamma(p, ts.first, ts.second, x); },
        [&](double x, double *f) { return KXcalcCdfGamma(x, ts.first, ts.second, f); });
}

// The limits found first, up and low, serve as references for the rest of the test: the density,
// the CDF and the quantile must all cut at exactly these points, so a change to the limit search
// shows up in each of them.
TEST(DistGamma, TailLimitsAndTruncation) {
  double up = 0, low = 0, r = kUntouched;
  // The limit function takes scale, shape and a selector: 1 asks for the upper limit, 2 for the
  // lower one.
  ASSERT_EQ(KXcalcLimitingXGamma(2, 2.5, 1, &up), 0);
  ASSERT_EQ(KXcalcLimitingXGamma(2, 2.5, 2, &low), 0);
  EXPECT_GT(up, 70);
  EXPECT_LT(low, 1e-6);
  // With shape 1 the density starts at 1 / theta at x = 0 and only falls, so there is no left tail
  // to cut. The call reports 2351 and leaves the result as it was.
  EXPECT_EQ(KXcalcLimitingXGamma(1, 1, 2, &r), 2351);
  EXPECT_EQ(r, kUntouched);
  // Just above shape 1 the density does go to 0 at x = 0, like the square root of x here, so a
  // lower limit exists, very close to 0.
  ASSERT_EQ(KXcalcLimitingXGamma(1, 1.5, 2, &r), 0);
  EXPECT_GT(r, 0);
  EXPECT_LT(r, 0.5);
  // Other selectors: the left tail for shape > 1, the right one otherwise.
  ASSERT_EQ(KXcalcLimitingXGamma(2, 2.5, 7, &r), 0);
  EXPECT_EQ(r, low);
  double up07 = 0;
  ASSERT_EQ(KXcalcLimitingXGamma(1, 0.7, 1, &up07), 0);
  ASSERT_EQ(KXcalcLimitingXGamma(1, 0.7, 0, &r), 0);
  EXPECT_EQ(r, up07);
  // Beyond each limit the limiting value comes with 2353.
  EXPECT_EQ(KXcalcPdfGamma(up * 1.01, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfGamma(up * 1.01, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcPdfGamma(low / 2, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfGamma(low / 2, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 0);
  // Small densities and CDF values outside the band between the limits stay.
  ASSERT_EQ(KXcalcPdfGamma(up * 0.9, 2, 2.5, &r), 0);
  // The point is near 70, where this density is about 4e-14: small, but still returned as computed
  // with status 0 and not replaced by 0.
  EXPECT_GT(r, 0);
  EXPECT_LT(r, 1e-13);
  ASSERT_EQ(KXcalcCdfGamma(20, 2, 2.5, &r), 0);
  EXPECT_GT(r, 0.99);
  EXPECT_LT(r, 1);
  // Shape <= 1: only the right tail is consulted.
  ASSERT_EQ(KXcalcCdfGamma(1e-12, 1, 0.7, &r), 0);
  EXPECT_GT(r, 0);
  // Quantile ends.
  ASSERT_EQ(KXcalcCdfInverseGamma(0, 3, 1, &r), 0);
  EXPECT_EQ(r, 0);
  // With shape 2.5 the level 0 gives the lower limit and 2353, whereas shape 1 above has no such
  // limit and gives an exact 0 with status 0.
  EXPECT_EQ(KXcalcCdfInverseGamma(0, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, low);
  EXPECT_EQ(KXcalcCdfInverseGamma(1, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, up);
}

TEST(DistGamma, UnboundedArgumentsEnd) {
  // The continued fraction has no finite approximant at x/theta = +inf: P = 1 there.
  double r = 0;
  EXPECT_EQ(KXcalcCdfGamma(INFINITY, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfGamma(1e300, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 1);
  // Both arguments are finite, but 1e300 / 1e-300 overflows to inf, so the quotient needs the same
  // treatment as an infinite x.
  EXPECT_EQ(KXcalcCdfGamma(1e300, 1e-300, 0.7, &r), 2353);
  EXPECT_EQ(r, 1);
  // In the closed form a power of x that is inf meets an exponential that is 0, and inf * 0 would
  // be NaN; the cut at the upper limit has to come first.
  EXPECT_EQ(KXcalcPdfGamma(INFINITY, 2, 2.5, &r), 2353);
  EXPECT_EQ(r, 0);
}

// Scale is checked first (2342), then shape (2343), then the point (2347) or level (2344). The
// first case breaks all three rules and must report the scale. A bad point writes 0, while the
// other errors leave the result untouched. NaN needs care, since it compares false with
// everything: a plain test for theta <= 0 would let it pass.
TEST(DistGamma, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf scale before shape", [](double *r) { return KXcalcPdfGamma(-1, 0, 0, r); }, 2342,
       kUntouched},
      {"pdf scale NaN", [](double *r) { return KXcalcPdfGamma(1, NAN, 2, r); }, 2342, kUntouched},
      {"pdf shape before x", [](double *r) { return KXcalcPdfGamma(-1, 1, 0, r); }, 2343,
       kUntouched},
      {"pdf x=0", [](double *r) { return KXcalcPdfGamma(0, 1, 2, r); }, 2347, 0},
      {"pdf x NaN", [](double *r) { return KXcalcPdfGamma(NAN, 1, 2, r); }, 2347, 0},
      {"cdf shape NaN", [](double *r) { return KXcalcCdfGamma(1, 1, NAN, r); }, 2343, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfGamma(-3, 1, 2, r); }, 2347, 0},
      {"cdf x NaN", [](double *r) { return KXcalcCdfGamma(NAN, 1, 2, r); }, 2347, 0},
      {"inv scale", [](double *r) { return KXcalcCdfInverseGamma(2, 0, 2, r); }, 2342, kUntouched},
      {"inv shape", [](double *r) { return KXcalcCdfInverseGamma(2, 1, -2, r); }, 2343, kUntouched},
      {"inv p<0", [](double *r) { return KXcalcCdfInverseGamma(-0.5, 1, 2, r); }, 2344, kUntouched},
      {"inv p NaN", [](double *r) { return KXcalcCdfInverseGamma(NAN, 1, 2, r); }, 2344,
       kUntouched},
      {"lim scale", [](double *r) { return KXcalcLimitingXGamma(-1, 2, 1, r); }, 2342, kUntouched},
      {"lim shape", [](double *r) { return KXcalcLimitingXGamma(1, 0, 1, r); }, 2343, kUntouched},
  });
}

// ---- Chi-square ----

TEST(DistChiSquare, ReferenceValues) {
  double r = 0;
  // Chi-square with k degrees of freedom is the gamma law with scale 2 and shape k / 2, so this is
  // shape 1.5.
  ASSERT_EQ(KXcalcPdfChiSquare(2, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.2075537487102974, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseChiSquare(0.95, 3, &r), 0);
  EXPECT_TRUE(RelNear(r, 7.81472790325118, 1e-9));
  // Two degrees of freedom give shape 1, the exponential law with mean 2: density e^(-x/2) / 2 and
  // CDF 1 - e^(-x/2).
  ASSERT_EQ(KXcalcPdfChiSquare(2, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, kE1 / 2, 1e-13));
  ASSERT_EQ(KXcalcCdfChiSquare(2, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - kE1, 1e-13));
  // Four degrees of freedom: 1 - e^(-x/2) (1 + x/2).
  ASSERT_EQ(KXcalcCdfChiSquare(3, 4, &r), 0);
  EXPECT_TRUE(RelNear(r, 1 - std::exp(-1.5) * 2.5, 1e-12));
}

TEST(DistChiSquare, QuantileRoundTrips) {
  for (double k : {3.0, 10.0})
    CheckRoundTrip([&](double p, double *x) { return KXcalcCdfInverseChiSquare(p, k, x); },
                   [&](double x, double *f) { return KXcalcCdfChiSquare(x, k, f); });
}

TEST(DistChiSquare, TailLimitsAreThoseOfTheGamma) {
  // The shapes k / 2 are 0.5, 1, 1.5 and 5, on both sides of the bound at 1 that decides whether a
  // lower limit exists. Selector 5 stands for the values other than 1 and 2.
  for (double k : {1.0, 2.0, 3.0, 10.0}) {
    for (double which : {1.0, 2.0, 5.0}) {
      double a = kUntouched, b = kUntouched;
      const int ra = KXcalcLimitingXChiSquare(k, which, &a);
      const int rb = KXcalcLimitingXGamma(2, k / 2, which, &b);
      EXPECT_EQ(ra, rb) << k << " " << which;
      if (rb == 0) {
        // Exact equality holds only while both functions run the same computation with scale 2 and
        // shape k / 2.
        EXPECT_EQ(a, b);
      } else {
        // This differs from the gamma function, which leaves its result untouched on an error.
        EXPECT_EQ(a, 0);  // always written
      }
    }
  }
  double r = kUntouched;
  EXPECT_EQ(KXcalcLimitingXChiSquare(2, 2, &r), 2351);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfInverseChiSquare(0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  double low = 0, up = 0;
  ASSERT_EQ(KXcalcLimitingXChiSquare(3, 2, &low), 0);
  ASSERT_EQ(KXcalcLimitingXChiSquare(3, 1, &up), 0);
  EXPECT_EQ(KXcalcCdfInverseChiSquare(0, 3, &r), 2353);
  EXPECT_EQ(r, low);
  EXPECT_EQ(KXcalcCdfInverseChiSquare(1, 3, &r), 2353);
  EXPECT_EQ(r, up);
  EXPECT_EQ(KXcalcCdfChiSquare(up * 1.01, 3, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcPdfChiSquare(up * 1.01, 3, &r), 2353);
  EXPECT_EQ(r, 0);
}

// The degrees of freedom are checked before the point, so k = 0 with x = -1 reports 2348. The
// smallest denormal, 5e-324, is positive and passes that check, but its half rounds to 0 and is
// then refused as a shape with 2343. The limit function writes 0 on its errors, where the others
// leave the result untouched.
TEST(DistChiSquare, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf k<0", [](double *r) { return KXcalcPdfChiSquare(1, -1, r); }, 2348, kUntouched},
      {"pdf k NaN", [](double *r) { return KXcalcPdfChiSquare(1, NAN, r); }, 2348, kUntouched},
      {"pdf x=0", [](double *r) { return KXcalcPdfChiSquare(0, 4, r); }, 2347, 0},
      {"pdf k/2 rounds to 0", [](double *r) { return KXcalcPdfChiSquare(1, 5e-324, r); }, 2343,
       kUntouched},
      {"cdf k=0", [](double *r) { return KXcalcCdfChiSquare(-1, 0, r); }, 2348, kUntouched},
      {"cdf x=0", [](double *r) { return KXcalcCdfChiSquare(0, 4, r); }, 2347, 0},
      {"cdf x NaN", [](double *r) { return KXcalcCdfChiSquare(NAN, 4, r); }, 2347, 0},
      {"inv k=0", [](double *r) { return KXcalcCdfInverseChiSquare(0.5, 0, r); }, 2348, kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseChiSquare(2, 3, r); }, 2344, kUntouched},
      {"inv k/2 rounds to 0", [](double *r) { return KXcalcCdfInverseChiSquare(0.5, 5e-324, r); },
       2343, kUntouched},
      {"lim k<0", [](double *r) { return KXcalcLimitingXChiSquare(-1, 1, r); }, 2348, 0},
      {"lim k NaN", [](double *r) { return KXcalcLimitingXChiSquare(NAN, 1, r); }, 2348, 0},
      {"lim k/2 rounds to 0", [](double *r) { return KXcalcLimitingXChiSquare(5e-324, 1, r); },
       2343, 0},
  });
}

// ---- Exponential ----

TEST(DistExponential, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfExponential(1, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.8646647167633873, 1e-9));
  ASSERT_EQ(KXcalcCdfInverseExponential(0.5, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.3465735902799727, 1e-9));
  ASSERT_EQ(KXcalcPdfExponential(2, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.1353352832366127, 1e-14));
  ASSERT_EQ(KXcalcCdfExponential(1, 1, &r), 0);  // series
  EXPECT_TRUE(RelNear(r, 1 - kE1, 1e-14));
  ASSERT_EQ(KXcalcCdfExponential(2, 1, &r), 0);  // continued fraction
  EXPECT_TRUE(RelNear(r, 1 - std::exp(-2.0), 1e-14));
  // The limit is where the density rate * e^(-rate x) falls to 1e-15, that is ln(rate / 1e-15) /
  // rate. Rate 1 gives 15 ln 10 = 34.54, and rate 2 gives (0.693 + 34.539) / 2 = 17.62.
  ASSERT_EQ(KXcalcLimitingXExponential(1, &r), 0);
  EXPECT_TRUE(RelNear(r, 34.538776394910684, 1e-15));
  ASSERT_EQ(KXcalcLimitingXExponential(2, &r), 0);
  EXPECT_TRUE(RelNear(r, 17.615961787735316, 1e-15));
  // A rate below 1e-15 has a density under the cut already at x = 0, so the formula turns
  // negative: ln(0.1) / 1e-16 = -2.3e16. The value is returned as it is, with status 0.
  ASSERT_EQ(KXcalcLimitingXExponential(1e-16, &r), 0);
  EXPECT_TRUE(RelNear(r, -2.302585092994046e16, 1e-12));
}

TEST(DistExponential, QuantileRoundTripsAndEnds) {
  for (double rate : {2.0, 0.3})
    CheckRoundTrip([&](double p, double *x) { return KXcalcCdfInverseExponential(p, rate, x); },
                   [&](double x, double *f) { return KXcalcCdfExponential(x, rate, f); });
  double r = kUntouched, lim = 0;
  ASSERT_EQ(KXcalcCdfInverseExponential(0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  // Rate 2 is the gamma law with scale 1 / 2 and shape 1. Its upper limit must be the very point
  // at which the exponential functions cut.
  ASSERT_EQ(KXcalcLimitingXGamma(0.5, 1, 1, &lim), 0);
  EXPECT_EQ(KXcalcCdfInverseExponential(1, 2, &r), 2353);
  EXPECT_EQ(r, lim);
  EXPECT_EQ(KXcalcCdfExponential(lim * 1.01, 2, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcPdfExponential(lim * 1.01, 2, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfExponential(INFINITY, 2, &r), 2353);
  EXPECT_EQ(r, 1);
  // Only the right tail exists: a small CDF near 0 stays.
  ASSERT_EQ(KXcalcCdfExponential(1e-9, 2, &r), 0);
  // For small x the CDF 1 - e^(-2x) is close to 2x, here 2e-9; the next term is only about 1e-9 of
  // that, well inside the tolerance.
  EXPECT_TRUE(RelNear(r, 2e-9, 1e-6));
  // A median above 9999999 (rate below about 7e-8) is found as well.
  ASSERT_EQ(KXcalcCdfInverseExponential(0.5, 1e-9, &r), 0);
  // The median is ln 2 / rate, about 6.93e8 here.
  EXPECT_TRUE(RelNear(r, std::log(2.0) * 1e9, 1e-9));
}

// The rate is checked first (2348), so rate 0 with x = -1 reports the rate. An infinite rate is
// positive and passes, but its reciprocal, the gamma scale, is 0 and is refused with 2342. The
// point x = 0 is refused like a negative one, with 0 written.
TEST(DistExponential, ErrorCasesInCheckOrder) {
  kxdist::RunErrCases({
      {"pdf rate=0", [](double *r) { return KXcalcPdfExponential(-1, 0, r); }, 2348, kUntouched},
      {"pdf rate NaN", [](double *r) { return KXcalcPdfExponential(1, NAN, r); }, 2348, kUntouched},
      {"pdf x<0", [](double *r) { return KXcalcPdfExponential(-1, 2, r); }, 2347, 0},
      {"pdf x NaN", [](double *r) { return KXcalcPdfExponential(NAN, 2, r); }, 2347, 0},
      {"pdf infinite rate", [](double *r) { return KXcalcPdfExponential(1, INFINITY, r); }, 2342,
       kUntouched},
      {"pdf x=0", [](double *r) { return KXcalcPdfExponential(0, 2, r); }, 2347, 0},
      {"cdf x=0", [](double *r) { return KXcalcCdfExponential(0, 2, r); }, 2347, 0},
      {"cdf infinite rate", [](double *r) { return KXcalcCdfExponential(1, INFINITY, r); }, 2342,
       kUntouched},
      {"inv rate<0", [](double *r) { return KXcalcCdfInverseExponential(0.5, -1, r); }, 2348,
       kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseExponential(3, 1, r); }, 2344, kUntouched},
      {"inv infinite rate", [](double *r) { return KXcalcCdfInverseExponential(0.5, INFINITY, r); },
       2342, kUntouched},
      {"lim rate=0", [](double *r) { return KXcalcLimitingXExponential(0, r); }, 2348, kUntouched},
  });
}

}  // namespace
