// Normal, lognormal, Laplace and logistic functions: reference values, the accuracy of
// the approximated normal quantile, round trips, tails and cut points, point masses, and
// error cases.
#include <gtest/gtest.h>

#include <cmath>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::CheckRoundTrip;
using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

// Cut points are in standardized units, so a distribution is cut at location plus or minus scale
// times the constant. The limit functions must return these doubles exactly; the tests compare
// them without a tolerance.
constexpr double kZ = 8.199980227013494;
constexpr double kLaplaceZ = 35.23192357547063;
constexpr double kLogisticZ = 34.538776394910684;

// ---- Normal ----

TEST(DistNormal, ReferenceValues) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfNormal(1.96, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.9750021048517796, 1e-9));
  // Here z = (1 - 0.5) / 2 = 0.25. The CDF depends on z alone, while the density below is also
  // divided by the standard deviation: 0.38667 / 2 = 0.19333.
  ASSERT_EQ(KXcalcCdfNormal(1, 0.5, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.5987063256829237, 1e-9));
  ASSERT_EQ(KXcalcPdfNormal(1, 0.5, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.1933340584014246, 1e-9));
  ASSERT_EQ(KXcalcPdfNormal(0, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.3989422804014327, 1e-12));
  ASSERT_EQ(KXcalcCdfNormal(0, 0, 1, &r), 0);
  EXPECT_EQ(r, 0.5);
}

// Acklam's approximation without refinement is checked against the exact quantile to
// its own error, not by a round trip.
TEST(DistNormal, QuantileIsAcklamsApproximation) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfInverseNormal(0.975, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 1.959963984540054, 1.2e-9));
  EXPECT_NE(r, 1.959963984540054);  // no refinement step
  // At level 0.5 the approximated z is exactly 0, so the mean comes back without any rounding.
  ASSERT_EQ(KXcalcCdfInverseNormal(0.5, 3, 2, &r), 0);
  EXPECT_EQ(r, 3);
  // Exact quantiles (from the exact CDF) at the levels and across both split points.
  const struct {
    // The levels lie in the lower tail, the centre and the upper tail. 0.02425 and 0.97575 are the
    // split points themselves, and 1e-10 goes far into the tail.
    double p, z;
  } ref[] = {{0.001, -3.0902323061678135},  {0.01, -2.3263478740408411},
             {0.02425, -1.9729610513118849}, {0.1, -1.2815515655446005},
             {0.3, -0.52440051270804078},    {0.7, 0.52440051270804078},
             {0.97575, 1.9729610513118849},  {0.999, 3.0902323061678135},
             {1e-10, -6.3613409024040562}};
  for (const auto &c : ref) {
    ASSERT_EQ(KXcalcCdfInverseNormal(c.p, 10, 2, &r), 0);
    // Mean 10 and standard deviation 2 check the scaling as well. Taking the mean off first makes
    // the tolerance relative to 2 z and not to the shifted value.
    EXPECT_TRUE(RelNear(r - 10, 2 * c.z, 1.2e-9)) << c.p;
  }
  // Continuity at the two splits.
  for (double s : {0.02425, 0.97575}) {
    double a = 0, b = 0;
    ASSERT_EQ(KXcalcCdfInverseNormal(s, 0, 1, &a), 0);
    // The neighbour is taken away from the centre, so it falls on the tail side of the split. One
    // step in p hardly moves the quantile, which leaves the mismatch of the two formulas as the
    // difference.
    ASSERT_EQ(KXcalcCdfInverseNormal(s < 0.5 ? std::nextafter(s, 0.0) : std::nextafter(s, 1.0), 0,
                                     1, &b),
              0);
    // Each formula may be off by 1.2e-9 * 1.97, about 2.4e-9, so together they can differ by
    // 4.7e-9, and 1e-8 leaves some room.
    EXPECT_NEAR(a, b, 1e-8) << s;
  }
}

TEST(DistNormal, CutPointsAndPointMass) {
  double lo = 0, hi = 0, r = 0;
  ASSERT_EQ(KXcalcLimitingXNormal(&lo, &hi), 0);
  EXPECT_EQ(hi, kZ);
  EXPECT_EQ(lo, -kZ);
  // 8.2 is just outside the cut and 8.19 just inside. Outside, the density is set to 0 and the CDF
  // to 0 or 1, each with 2353 and a valid result.
  EXPECT_EQ(KXcalcPdfNormal(8.2, 0, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcPdfNormal(8.19, 0, 1, &r), 0);
  EXPECT_NEAR(r, 1.1e-15, 0.1e-15);
  EXPECT_EQ(KXcalcCdfNormal(-9, 0, 1, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfNormal(9, 0, 1, &r), 2353);
  EXPECT_EQ(r, 1);
  // Levels 0 and 1 would have infinite quantiles. They are answered with the cut points instead,
  // here 10 - 16.39996 = -6.39996 at the lower end.
  EXPECT_EQ(KXcalcCdfInverseNormal(0, 10, 2, &r), 2353);
  EXPECT_EQ(r, 10 - 2 * kZ);
  EXPECT_EQ(KXcalcCdfInverseNormal(1, 10, 2, &r), 2353);
  EXPECT_EQ(r, 10 + 2 * kZ);
  // A standard deviation of 0 is accepted and means that all mass sits at the mean. The density
  // there is the finite number 1e30 and 0 elsewhere, the CDF jumps to 1 at the mean itself, and
  // the quantile is the mean.
  ASSERT_EQ(KXcalcPdfNormal(3, 3, 0, &r), 0);
  EXPECT_EQ(r, 1e30);
  ASSERT_EQ(KXcalcPdfNormal(2.9, 3, 0, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcCdfNormal(3, 3, 0, &r), 0);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(KXcalcCdfInverseNormal(0.2, 3, 0, &r), 0);
  EXPECT_EQ(r, 3);
}

TEST(DistNormal, ErrorCasesInCheckOrder) {
  // The third row has a bad standard deviation and a bad level and expects 2346, so the scale is
  // checked before the level.
  kxdist::RunErrCases({
      {"pdf sd<0", [](double *r) { return KXcalcPdfNormal(0, 0, -1, r); }, 2346, kUntouched},
      {"cdf sd NaN", [](double *r) { return KXcalcCdfNormal(0, 0, NAN, r); }, 2346, kUntouched},
      {"inv sd<0 p>1", [](double *r) { return KXcalcCdfInverseNormal(1.5, 0, -1, r); }, 2346,
       kUntouched},
      {"inv p>1", [](double *r) { return KXcalcCdfInverseNormal(1.5, 0, 1, r); }, 2344, kUntouched},
      {"inv p NaN", [](double *r) { return KXcalcCdfInverseNormal(NAN, 0, 1, r); }, 2344,
       kUntouched},
  });
  // Null outputs are tested apart from the rows above, which compare the value left in the output.
  // For a function with two outputs one null pointer is enough to be refused.
  double r = 0;
  EXPECT_EQ(KXcalcPdfNormal(0, 0, 1, nullptr), 2010);
  EXPECT_EQ(KXcalcLimitingXNormal(&r, nullptr), 2010);
}

// ---- Lognormal ----

TEST(DistLogNormal, ReferenceValuesAndQuantile) {
  double r = 0;
  // The logarithm of the point is 1, so the result is the standard normal CDF at 1.
  ASSERT_EQ(KXcalcCdfLogNormal(std::exp(1.0), 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.8413447460685429, 1e-9));
  ASSERT_EQ(KXcalcPdfLogNormal(2, 0.5, 0.8, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.2421767748848334, 1e-9));
  ASSERT_EQ(KXcalcCdfLogNormal(2, 0.5, 0.8, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.595390608679215, 1e-9));
  ASSERT_EQ(KXcalcCdfLogNormal(std::exp(0.5), 0.5, 0.8, &r), 0);
  EXPECT_EQ(r, 0.5);
  // The quantile is exp(mu + sigma z) with Acklam's z.
  ASSERT_EQ(KXcalcCdfInverseLogNormal(0.975, 0, 1, &r), 0);
  // With mu = 0 and sigma = 1 the logarithm of the quantile is z itself, so the error bound of the
  // normal approximation applies directly.
  EXPECT_TRUE(RelNear(std::log(r), 1.959963984540054, 1.2e-9));
  ASSERT_EQ(KXcalcCdfInverseLogNormal(0.5, 0.5, 0.8, &r), 0);
  EXPECT_TRUE(RelNear(r, std::exp(0.5), 1e-15));
  // The derivative is negative at the median (the mode lies below it) and zero at the
  // mode exp(mu - sigma^2).
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogNormal(std::exp(0.5), 0.5, 0.8, &r), 0);
  EXPECT_LT(r, 0);
  // The mode is at exp(0.5 - 0.8^2) = exp(-0.14). Rounding in that point leaves the derivative
  // near 0 but not exactly 0, hence an absolute tolerance.
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogNormal(std::exp(0.5 - 0.64), 0.5, 0.8, &r), 0);
  EXPECT_NEAR(r, 0, 1e-15);
  // Against a central difference of the density.
  double a = 0, b = 0;
  // The subtraction loses digits: errors near 1e-16 divided by the step 2e-6 leave about 1e-10, so
  // a tolerance of 1e-6 is far from both that and the error of the difference formula.
  ASSERT_EQ(KXcalcPdfLogNormal(3 - 1e-6, 0.5, 0.8, &a), 0);
  ASSERT_EQ(KXcalcPdfLogNormal(3 + 1e-6, 0.5, 0.8, &b), 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogNormal(3, 0.5, 0.8, &r), 0);
  EXPECT_TRUE(RelNear(r, (b - a) / 2e-6, 1e-6));
}

TEST(DistNormal, LowerTailCdfKeepsItsDigits) {
  // 0.5 + 0.5 erf(z / sqrt 2) cancels below the median: at z = -8 two digits were left
  // (6.1e-16 for 6.2e-16), at z = -7 six.  References: mpmath ncdf at 30 digits.
  struct Case {
    double z, ref;
  };
  const Case cases[] = {
      {-3, 0.0013498980316300945267},   {-5, 2.8665157187919391167e-7},
      {-7, 1.2798125438858350044e-12},  {-8, 6.2209605742717841235e-16},
      {-8.19, 1.3061308884366565264e-16},
  };
  for (const Case &c : cases) {
    double r = -1;
    // Status 0 is required down to z = -8.19, which is still inside the cut at -kZ.
    ASSERT_EQ(KXcalcCdfNormal(c.z, 0, 1, &r), 0) << c.z;
    EXPECT_TRUE(RelNear(r, c.ref, 1e-13)) << c.z;
    // The same z must survive shifting and scaling: for -8.19 the point is -6.38, and (-6.38 - 10)
    // / 2 gives it back up to rounding. This far out a relative error in z grows about z^2 = 67
    // times in the CDF, which 1e-13 still allows.
    ASSERT_EQ(KXcalcCdfNormal(10 + 2 * c.z, 10, 2, &r), 0) << c.z;
    EXPECT_TRUE(RelNear(r, c.ref, 1e-13)) << c.z;
  }
  double r = -1;
  // Here z = (ln 1e-10 - 2) / 3.2, about -7.82, so the lognormal CDF has to keep its lower tail
  // digits too.
  ASSERT_EQ(KXcalcCdfLogNormal(1e-10, 2, 3.2, &r), 0);
  EXPECT_TRUE(RelNear(r, 2.6290582656874087655e-15, 1e-13));
  // the upper half is unchanged: exactly 1/2 at the median
  ASSERT_EQ(KXcalcCdfNormal(0, 0, 1, &r), 0);
  EXPECT_EQ(r, 0.5);
  ASSERT_EQ(KXcalcCdfLogNormal(1, 0, 1, &r), 0);
  EXPECT_EQ(r, 0.5);
}

TEST(DistLogNormal, CutPoints) {
  double r = 0;
  const double mu = 0.5, s = 0.8;
  // Nine standard deviations on the logarithmic scale lie beyond kZ on either side, so the 2353
  // branches are taken.
  EXPECT_EQ(KXcalcPdfLogNormal(std::exp(mu + 9 * s), mu, s, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfLogNormal(std::exp(mu - 9 * s), mu, s, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfLogNormal(std::exp(mu + 9 * s), mu, s, &r), 2353);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(KXcalcCdfInverseLogNormal(0, mu, s, &r), 2353);
  // The comparison is exact, so the library has to form mu - kZ * s and its exponential in the
  // same way as the expression here.
  EXPECT_EQ(r, std::exp(mu - kZ * s));
  EXPECT_EQ(KXcalcCdfInverseLogNormal(1, mu, s, &r), 2353);
  EXPECT_EQ(r, std::exp(mu + kZ * s));
}

TEST(DistLogNormal, ErrorCasesInCheckOrder) {
  // The point is checked before sigma: x = 0 with sigma = 0 gives 2347. The quantile looks at
  // sigma before the level, so sigma = 0 with p = 2 gives 2346. Sigma 0 is refused here, while the
  // normal distribution accepts a standard deviation of 0.
  kxdist::RunErrCases({
      {"pdf x=0", [](double *r) { return KXcalcPdfLogNormal(0, 0, 0, r); }, 2347, kUntouched},
      {"pdf s=0", [](double *r) { return KXcalcPdfLogNormal(1, 0, 0, r); }, 2346, kUntouched},
      {"cdf x<0", [](double *r) { return KXcalcCdfLogNormal(-1, 0, 1, r); }, 2347, kUntouched},
      {"cdf x NaN", [](double *r) { return KXcalcCdfLogNormal(NAN, 0, 1, r); }, 2347, kUntouched},
      {"cdf s NaN", [](double *r) { return KXcalcCdfLogNormal(1, 0, NAN, r); }, 2346, kUntouched},
      {"inv s=0", [](double *r) { return KXcalcCdfInverseLogNormal(2, 0, 0, r); }, 2346,
       kUntouched},
      {"inv p<0", [](double *r) { return KXcalcCdfInverseLogNormal(-0.1, 0, 1, r); }, 2344,
       kUntouched},
      {"deriv x=0", [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(0, 0, -1, r); },
       2347, kUntouched},
      {"deriv s<0", [](double *r) { return KXcalcFirstPdfDerivativeLogNormal(1, 0, -1, r); },
       2346, kUntouched},
  });
}

// ---- Laplace and logistic ----

using Fn4 = int (*)(double, double, double, double *);

TEST(DistLaplaceLogistic, ReferenceValuesAndRoundTrips) {
  double r = 0;
  ASSERT_EQ(KXcalcCdfLaplace(1, 0, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.6967346701436833, 1e-12));
  ASSERT_EQ(KXcalcPdfLaplace(1, 0, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.25 * std::exp(-0.5), 1e-14));
  // Left of the location the Laplace derivative is the density divided by b: 0.25 exp(-0.5) / 2 =
  // exp(-0.5) / 8. On the right it has the opposite sign.
  ASSERT_EQ(KXcalcFirstPdfDerivativeLaplace(-1, 0, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, std::exp(-0.5) / 8, 1e-14));
  ASSERT_EQ(KXcalcFirstPdfDerivativeLaplace(1, 0, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, -std::exp(-0.5) / 8, 1e-14));
  ASSERT_EQ(KXcalcCdfLogistic(1, 0, 2, &r), 0);
  EXPECT_TRUE(RelNear(r, 0.6224593312018546, 1e-12));
  ASSERT_EQ(KXcalcPdfLogistic(1, 0, 2, &r), 0);
  const double e = std::exp(-0.5);
  EXPECT_TRUE(RelNear(r, e / (2 * (1 + e) * (1 + e)), 1e-14));
  // The logistic density is smooth at its peak, so the derivative there is exactly 0 with status
  // 0, while the Laplace density has a corner and its derivative is refused with 2345.
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(0, 0, 2, &r), 0);
  EXPECT_EQ(r, 0);
  // Both families share one signature, so the same checks run through function pointers.
  const struct {
    Fn4 inv, cdf;
  } fams[] = {{KXcalcCdfInverseLaplace, KXcalcCdfLaplace},
              {KXcalcCdfInverseLogistic, KXcalcCdfLogistic}};
  for (const auto &f : fams) {
    ASSERT_EQ(f.inv(0.5, 3, 2, &r), 0);
    EXPECT_EQ(r, 3);
    for (const auto &ms : {std::pair<double, double>{0, 1}, {3, 2}})
      CheckRoundTrip([&](double p, double *x) { return f.inv(p, ms.first, ms.second, x); },
                     [&](double x, double *v) { return f.cdf(x, ms.first, ms.second, v); });
    // Inverse of the CDF for |z| <= 5, to 1e-12 of the scale.
    for (double z = -5; z <= 5; z += 0.25) {
      double v = 0, x = 0;
      ASSERT_EQ(f.cdf(3 + 2 * z, 3, 2, &v), 0);
      ASSERT_EQ(f.inv(v, 3, 2, &x), 0);
      // The scale is 2, so 2e-12 is 1e-12 of the scale. Going further up would lose digits,
      // because the CDF comes close to 1 and small differences in it mean large steps in x.
      EXPECT_NEAR(x, 3 + 2 * z, 2e-12) << z;
    }
  }
}

// Far below the location and at tiny scales the derivatives are numbers, not 0 times
// infinity: the logistic one is odd about the location and equals about
// exp(z) / s^2 for z = (x - mu) / s far below it.
TEST(DistLaplaceLogistic, DerivativesFarFromTheLocationAndAtTinyScales) {
  double r = 1, q = 1;
  // At 700, exp(t) is about 1e304 and still finite, but its square overflows. A formula that
  // squares 1 + exp(t) would break on one side of the location only, which the comparison of the
  // two sides reveals.
  for (const double t : {0.5, 3.0, 30.0, 700.0}) {
    ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(2 - 2 * t, 2, 2, &r), 0) << t;
    ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(2 + 2 * t, 2, 2, &q), 0) << t;
    EXPECT_GT(r, 0) << t;
    EXPECT_TRUE(RelNear(r, -q, 1e-13)) << t << ": " << r << " " << q;
  }
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(-700, 0, 1, &r), 0);
  EXPECT_TRUE(RelNear(r, std::exp(-700.0), 1e-12)) << r;
  // Here exp(1e10) overflows to infinity, and the result must still be 0 and not NaN.
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(-1e10, 0, 1, &r), 0);
  EXPECT_EQ(r, 0);
  // The factor 1 / s^2 would be 1e600 and overflow, while the exponential part is 0 at z = -1e300.
  // Multiplying the two would give NaN.
  ASSERT_EQ(KXcalcFirstPdfDerivativeLogistic(-1, 0, 1e-300, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeLaplace(-1, 0, 1e-300, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(KXcalcFirstPdfDerivativeLaplace(-700e-160, 0, 1e-160, &r), 0);
  // The expected value divides by the scale twice, because 1e-160 squared is 1e-320, a subnormal
  // number with few digits left. The result is an ordinary number near 5e15.
  EXPECT_TRUE(RelNear(r, std::exp(-700.0) / 2e-160 / 1e-160, 1e-12)) << r;
}

TEST(DistLaplaceLogistic, CutPointsAndPointMasses) {
  double a = 0, b = 0, r = 0;
  // The two outputs come in opposite order: the Laplace function writes the upper cut point first,
  // the logistic function the lower one.
  ASSERT_EQ(KXcalcLimitingXLaplace(&a, &b), 0);
  EXPECT_EQ(a, kLaplaceZ);
  EXPECT_EQ(b, -kLaplaceZ);
  ASSERT_EQ(KXcalcLimitingXLogistic(&a, &b), 0);
  EXPECT_EQ(a, -kLogisticZ);
  EXPECT_EQ(b, kLogisticZ);
  const struct {
    Fn4 pdf, cdf, inv;
    double Z;
  } fams[] = {{KXcalcPdfLaplace, KXcalcCdfLaplace, KXcalcCdfInverseLaplace, kLaplaceZ},
              {KXcalcPdfLogistic, KXcalcCdfLogistic, KXcalcCdfInverseLogistic, kLogisticZ}};
  for (const auto &f : fams) {
    // The cut point belongs to the computed range, so only a z strictly beyond it may give 2353.
    ASSERT_EQ(f.pdf(1 + 2 * f.Z, 1, 2, &r), 0);  // z = Z is computed
    EXPECT_GT(r, 0);
    // A z of 40 exceeds both constants, so one set of points serves both families.
    EXPECT_EQ(f.pdf(1 - 2 * 40, 1, 2, &r), 2353);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(f.cdf(1 - 2 * 40, 1, 2, &r), 2353);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(f.cdf(1 + 2 * 40, 1, 2, &r), 2353);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(f.inv(0, 1, 2, &r), 2353);
    EXPECT_EQ(r, 1 - f.Z * 2);
    EXPECT_EQ(f.inv(1, 1, 2, &r), 2353);
    EXPECT_EQ(r, 1 + f.Z * 2);
    ASSERT_EQ(f.pdf(1, 1, 0, &r), 0);
    EXPECT_EQ(r, 1e30);
    ASSERT_EQ(f.pdf(1.5, 1, 0, &r), 0);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(f.cdf(1, 1, 0, &r), 0);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(f.cdf(0.99, 1, 0, &r), 0);
    EXPECT_EQ(r, 0);
    // With a scale of 0 even levels 0 and 1 have status 0, because every quantile is the location
    // and no cut is needed.
    for (double p : {0.0, 0.3, 1.0}) {
      ASSERT_EQ(f.inv(p, 1, 0, &r), 0);
      EXPECT_EQ(r, 1);
    }
  }
}

TEST(DistLaplaceLogistic, ErrorCasesInCheckOrder) {
  // A scale of 0 is a valid point mass for the density, CDF and quantile but is refused by the
  // derivatives. The quantile row with b = -1 and p = 2 expects 2342, so the scale is checked
  // before the level.
  kxdist::RunErrCases({
      {"laplace pdf b<0", [](double *r) { return KXcalcPdfLaplace(0, 0, -1, r); }, 2342,
       kUntouched},
      {"laplace cdf b NaN", [](double *r) { return KXcalcCdfLaplace(0, 0, NAN, r); }, 2342,
       kUntouched},
      {"laplace inv b<0 p bad", [](double *r) { return KXcalcCdfInverseLaplace(2, 0, -1, r); },
       2342, kUntouched},
      {"laplace inv p<0", [](double *r) { return KXcalcCdfInverseLaplace(-0.01, 0, 1, r); }, 2344,
       kUntouched},
      {"laplace deriv b=0", [](double *r) { return KXcalcFirstPdfDerivativeLaplace(1, 0, 0, r); },
       2342, kUntouched},
      {"laplace deriv at mu", [](double *r) { return KXcalcFirstPdfDerivativeLaplace(0, 0, 1, r); },
       2345, kUntouched},
      {"logistic pdf s<0", [](double *r) { return KXcalcPdfLogistic(0, 0, -1, r); }, 2342,
       kUntouched},
      {"logistic cdf s<0", [](double *r) { return KXcalcCdfLogistic(0, 0, -1, r); }, 2342,
       kUntouched},
      {"logistic inv p>1", [](double *r) { return KXcalcCdfInverseLogistic(1.01, 0, 1, r); },
       2344, kUntouched},
      {"logistic deriv s=0",
       [](double *r) { return KXcalcFirstPdfDerivativeLogistic(1, 0, 0, r); }, 2342, kUntouched},
  });
}

}  // namespace
