// Gamma, chi-square and exponential functions at scales far from 1 and shapes far from
// their usual range: quantiles above 9999999 or below 1e-17, tail limits of tiny
// scales and of densities unbounded at 0, and small CDF values at huge scales.
// Reference quantiles solve P(shape, x / scale) = p with mpmath at 30 digits; the
// exponential ones are the closed form -ln(1 - p) / rate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

struct QuantileCase {
  std::string name;
  std::function<int(double *)> call;
  double want;
};

TEST(DistGammaScale, QuantilesAtExtremeScalesAndShapes) {
  const std::vector<QuantileCase> cases = {
      // above the old search box [0, 9999999]: ended at the step cap, some below 0
      {"gamma scale 1e7 shape 3 at 0.5",
       [](double *r) { return KXcalcCdfInverseGamma(0.5, 1e7, 3, r); }, 26740603.137235603},
      {"gamma scale 1.5e7 shape 1 at 0.5",
       [](double *r) { return KXcalcCdfInverseGamma(0.5, 1.5e7, 1, r); }, 10397207.70839918},
      {"gamma scale 1e15 shape 1 at 1e-5",
       [](double *r) { return KXcalcCdfInverseGamma(1e-5, 1e15, 1, r); },
       -std::log1p(-1e-5) * 1e15},
      {"exponential rate 1e-9 at 0.5",
       [](double *r) { return KXcalcCdfInverseExponential(0.5, 1e-9, r); }, 693147180.55994530},
      {"exponential rate 1e-16 at 0.5",
       [](double *r) { return KXcalcCdfInverseExponential(0.5, 1e-16, r); },
       std::log(2.0) * 1e16},
      {"chi-square 3e7 at 0.5", [](double *r) { return KXcalcCdfInverseChiSquare(0.5, 3e7, r); },
       29999999.33321},
      // tiny scales: the search stopped at its first points, or truncated at 7e-18
      {"gamma scale 1e-200 shape 0.5 at 0.5",
       [](double *r) { return KXcalcCdfInverseGamma(0.5, 1e-200, 0.5, r); },
       2.2746821155978637e-201},
      {"gamma scale 1e-300 shape 1 at 0.3",
       [](double *r) { return KXcalcCdfInverseGamma(0.3, 1e-300, 1, r); },
       3.5667494393873237e-301},
      {"gamma scale 1e-30 shape 30 at 0.7",
       [](double *r) { return KXcalcCdfInverseGamma(0.7, 1e-30, 30, r); },
       3.2613253702131726e-29},
      {"exponential rate 1e20 at 0.5",
       [](double *r) { return KXcalcCdfInverseExponential(0.5, 1e20, r); },
       std::log(2.0) * 1e-20},
      {"exponential rate 1e300 at 0.9",
       [](double *r) { return KXcalcCdfInverseExponential(0.9, 1e300, r); },
       std::log(10.0) * 1e-300},
  };
  for (const QuantileCase &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(c.call(&r), 0) << c.name;
    EXPECT_TRUE(RelNear(r, c.want, 1e-9)) << c.name;
  }
}

// Quantiles far below 1 in units of the scale, where the search's absolute tolerance is
// most of the value (it stopped at 5.9e-18 for 7.9e-21) or the search ended at 0 with
// 2347.  A 0 is compared exactly.  Shape 0.01 bounds the agreement at 1e-8: its quantile moves 100 times the log
// gamma's relative error (about 1e-11).
TEST(DistGammaScale, SmallQuantilesMeetTheirLevels) {
  const std::vector<QuantileCase> cases = {
      {"gamma shape 0.5 at 1e-10", [](double *r) { return KXcalcCdfInverseGamma(1e-10, 1, 0.5, r); },
       7.8539816339744836685e-21},
      {"chi-square 1 at 1e-12", [](double *r) { return KXcalcCdfInverseChiSquare(1e-12, 1, r); },
       1.570796326794896556e-24},
      {"gamma scale 1e-5 shape 0.1 at 1e-3",
       [](double *r) { return KXcalcCdfInverseGamma(1e-3, 1e-5, 0.1, r); }, 6.0730483624079076054e-36},
      {"gamma shape 1.5 at 1e-8", [](double *r) { return KXcalcCdfInverseGamma(1e-8, 1, 1.5, r); },
       5.6116654865250038997e-6},
      {"gamma shape 0.01 at 0.01", [](double *r) { return KXcalcCdfInverseGamma(0.01, 1, 0.01, r); },
       5.6607381470619472828e-201},
      {"gamma scale 3 shape 0.2 at 1e-30",
       [](double *r) { return KXcalcCdfInverseGamma(1e-30, 3, 0.2, r); }, 1.9576442530372080701e-150},
      // below the search's tolerance: 0 with 2347
      {"exponential rate 1 at 1e-20", [](double *r) { return KXcalcCdfInverseExponential(1e-20, 1, r); },
       9.9999999999999994516e-21},
      {"exponential rate 1 at 1e-300",
       [](double *r) { return KXcalcCdfInverseExponential(1e-300, 1, r); }, 1e-300},
      // x / scale below the smallest double, x itself within range
      {"gamma scale 1e100 shape 0.5 at 1e-170",
       [](double *r) { return KXcalcCdfInverseGamma(1e-170, 1e100, 0.5, r); },
       7.85398163397448295944933397485e-241},
      // below the double range the quantile rounds to 0 (shape 1e-3 at 1e-5 is e^-11500);
      // these stopped with status 0 where the CDF is 0.96
      {"gamma shape 1e-3 at 1e-5", [](double *r) { return KXcalcCdfInverseGamma(1e-5, 1, 1e-3, r); }, 0},
      {"gamma scale 1e100 shape 1e-3 at 0.1",
       [](double *r) { return KXcalcCdfInverseGamma(0.1, 1e100, 1e-3, r); }, 0},
  };
  for (const QuantileCase &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(c.call(&r), 0) << c.name;
    EXPECT_TRUE(RelNear(r, c.want, 1e-8)) << c.name;
  }
}

// Quantiles over the levels stay in order and map back onto their levels through the
// library's own CDF, at scales where the search used to fail or stop early.
TEST(DistGammaScale, QuantileRoundTripsAcrossScales) {
  for (double scale : {1e-250, 1e-20, 1e-5, 1e9}) {
    for (double shape : {0.5, 1.0, 4.0}) {
      double prev = 0;
      for (double p : kxdist::kLevels) {
        double x = kUntouched, f = kUntouched;
        ASSERT_EQ(KXcalcCdfInverseGamma(p, scale, shape, &x), 0)
            << scale << " " << shape << " " << p;
        EXPECT_GT(x, prev) << scale << " " << shape << " " << p;
        prev = x;
        ASSERT_EQ(KXcalcCdfGamma(x, scale, shape, &f), 0) << scale << " " << shape << " " << p;
        EXPECT_TRUE(RelNear(f, p, 1e-8)) << scale << " " << shape << " " << p;
      }
    }
  }
}

// The density at a tail limit lies near 1e-15 (within the root search's tolerance).
void ExpectLimitDensity(double scale, double shape, double which, const std::string &name) {
  double x = kUntouched, d = kUntouched;
  ASSERT_EQ(KXcalcLimitingXGamma(scale, shape, which, &x), 0) << name;
  ASSERT_TRUE(std::isfinite(x) && x > 0) << name << ": " << x;
  ASSERT_EQ(KXI_calcPdfGammaForLimit(x, scale, shape, &d), 0) << name;
  EXPECT_GT(d, 1e-17) << name;
  EXPECT_LT(d, 1e-13) << name;
}

TEST(DistGammaScale, TailLimitsAtTinyScalesAndUnboundedDensities) {
  // a tiny scale: the limit was 7e-18 for 7.2e-298 (right) and so on
  ExpectLimitDensity(1e-300, 1, 1, "scale 1e-300 shape 1");
  ExpectLimitDensity(1e-300, 2.5, 1, "scale 1e-300 shape 2.5 right");
  ExpectLimitDensity(1e-30, 30, 1, "scale 1e-30 shape 30 right");
  ExpectLimitDensity(1e-8, 30, 2, "scale 1e-8 shape 30 left");
  // the density at 0 is infinite for a shape below 1: the limit came out NaN with 2349
  ExpectLimitDensity(0.5, 1e-8, 1, "scale 0.5 shape 1e-8");
  ExpectLimitDensity(1e12, 0.5, 1, "scale 1e12 shape 0.5");
  ExpectLimitDensity(1e12, 0.01, 1, "scale 1e12 shape 0.01");
  double x = kUntouched;
  ASSERT_EQ(KXcalcLimitingXGamma(1e-300, 1, 1, &x), 0);
  EXPECT_TRUE(RelNear(x, 1e-300 * 315 * std::log(10.0), 0.02));  // exp(-x / s) / s = 1e-15
}

TEST(DistGammaScale, DensitiesAndCdfsNearTailLimits) {
  double r = kUntouched;
  // The tail search behind these values failed with 2349 (NaN limit); beyond the limit
  // the density is cut to 0 and the CDF to 1.
  EXPECT_EQ(KXcalcPdfGamma(30, 0.5, 1e-8, &r), 2353);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(KXcalcCdfGamma(30, 0.5, 1e-8, &r), 2353);
  EXPECT_EQ(r, 1);
  r = kUntouched;
  ASSERT_EQ(KXcalcPdfGamma(1, 0.5, 1e-8, &r), 0);
  EXPECT_TRUE(RelNear(r, 1e-8 * std::exp(-2.0), 1e-6));  // ~ shape e^-y / (scale y), y = 2
  // A small CDF value is never replaced by 1, also where the density lies below 1e-15
  // everywhere and the right limit sits at 0.
  for (double scale : {1e15, 1e16, 1e40}) {
    r = kUntouched;
    ASSERT_EQ(KXcalcCdfGamma(1e-3, scale, 1, &r), 0) << scale;
    EXPECT_TRUE(RelNear(r, 1e-3 / scale, 1e-9)) << scale;
    ASSERT_EQ(KXcalcCdfExponential(1e-3, 1 / scale, &r), 0) << scale;
    EXPECT_TRUE(RelNear(r, 1e-3 / scale, 1e-9)) << scale;
  }
}

// Scales so large that the density stays below 1e-15 everywhere: no point has the
// limit density, and the limits are the unit scale's times the scale.  The searches
// ended at their step cap (every density, every CDF outside [0.01, 0.99] and every
// quantile failed with 2349), or stopped on their tolerance at the mode (scale 1e14,
// shape 30: every level but the middle one gave the mode), or at 0 (shape 1, scale
// 1e15: the 0.999-quantile was 0).  References: the closed forms of shapes 1 and 2,
// P(1, y) = 1 - e^-y and P(2, y) = 1 - (1 + y) e^-y; the library's CDF otherwise.
double closed_form_cdf(double shape, double y) {
  return shape == 1 ? -std::expm1(-y) : -std::expm1(-y) - y * std::exp(-y);
}

TEST(DistGammaScale, ScalesWhoseDensityNeverReachesTheLimit) {
  const struct {
    double scale, shape;
  } dists[] = {{1e15, 2}, {1e15, 1}, {1e16, 1}, {1e20, 5}, {1e100, 1.5}, {1e14, 30}};
  for (const auto &g : dists) {
    const double s = g.scale, a = g.shape;
    SCOPED_TRACE(::testing::Message() << "scale " << s << " shape " << a);
    const bool closed = a == 1 || a == 2;
    double lim[3] = {0, 0, 0};
    for (int which = 1; which <= 2; ++which) {
      double unit = kUntouched, r = kUntouched;
      const int rc = KXcalcLimitingXGamma(1, a, which, &unit);
      EXPECT_EQ(KXcalcLimitingXGamma(s, a, which, &r), rc) << which;
      if (rc) continue;
      EXPECT_TRUE(RelNear(r, s * unit, 1e-12)) << which;
      lim[which] = r;
    }
    for (double y : {0.5 * a, a, 2 * a + 5}) {
      double d = kUntouched, f = kUntouched;
      ASSERT_EQ(KXcalcPdfGamma(y * s, s, a, &d), 0) << y;
      ASSERT_EQ(KXcalcCdfGamma(y * s, s, a, &f), 0) << y;
      if (!closed) continue;
      EXPECT_TRUE(RelNear(d, std::pow(y, a - 1) * std::exp(-y) / s, 1e-12)) << y;
      EXPECT_TRUE(RelNear(f, closed_form_cdf(a, y), 1e-12)) << y;
    }
    double prev = 0;
    for (double p : {1e-6, 0.001, 0.1, 0.5, 0.9, 0.999, 1 - 1e-9}) {
      double x = kUntouched, f = kUntouched;
      ASSERT_EQ(KXcalcCdfInverseGamma(p, s, a, &x), 0) << p;
      EXPECT_GT(x, prev) << p;
      prev = x;
      if (closed) {
        const double c = closed_form_cdf(a, x / s);
        EXPECT_TRUE(p < 0.5 ? RelNear(c, p, 1e-9) : RelNear(1 - c, 1 - p, 1e-6)) << p;
      } else {
        ASSERT_EQ(KXcalcCdfGamma(x, s, a, &f), 0) << p;
        EXPECT_TRUE(RelNear(f, p, 1e-8)) << p;
      }
    }
    // The levels 1 and (above shape 1) 0 give the limits.
    double r = kUntouched;
    EXPECT_EQ(KXcalcCdfInverseGamma(1, s, a, &r), 2353);
    EXPECT_EQ(r, lim[1]);
    r = kUntouched;
    EXPECT_EQ(KXcalcCdfInverseGamma(0, s, a, &r), a > 1 ? 2353 : 0);
    EXPECT_EQ(r, a > 1 ? lim[2] : 0.0);
    EXPECT_EQ(KXcalcPdfGamma(2 * lim[1], s, a, &r), 2353);
    EXPECT_EQ(r, 0);
  }
  // The exponential with a rate below 1e-15 runs the gamma of shape 1 above; its level
  // 1 gives the gamma's limit.
  double unit = kUntouched, r = kUntouched;
  ASSERT_EQ(KXcalcLimitingXGamma(1, 1, 1, &unit), 0);
  ASSERT_EQ(KXcalcCdfInverseExponential(0.999, 1e-16, &r), 0);
  EXPECT_TRUE(RelNear(r, -std::log(0.001) * 1e16, 1e-9));
  EXPECT_EQ(KXcalcCdfInverseExponential(1, 1e-16, &r), 2353);
  EXPECT_TRUE(RelNear(r, 1e16 * unit, 1e-12));
}

}  // namespace
