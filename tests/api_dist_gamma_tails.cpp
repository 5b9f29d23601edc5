// Gamma-family quantiles at levels far out in either tail, where the root search's
// absolute tolerance on the CDF (about 1e-17 (1 + x / scale)) is larger than the level
// or than one minus it.  Reference quantiles solve ln P(shape, y) = ln p, or
// ln Q(shape, y) = ln(1 - p) above the median, with mpmath at 40 digits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

struct TailCase {
  std::string name;
  std::function<int(double *)> call;
  double want;
};

// These stopped with status 0 at points whose CDF missed the level by a large factor
// (shape 1000 at 1e-20: 773.9, whose CDF is 4.2e-15), or at 0 with 2347 (shape 2 at
// 1e-18).
TEST(DistGammaTails, QuantilesMeetLevelsBelowTheSearchTolerance) {
  const std::vector<TailCase> cases = {
      {"gamma shape 1000 at 1e-20", [](double *r) { return KXcalcCdfInverseGamma(1e-20, 1, 1000, r); },
       734.6930732399436869},
      {"gamma shape 5 at 1e-15", [](double *r) { return KXcalcCdfInverseGamma(1e-15, 1, 5, r); },
       2.6063029395605869343e-3},
      {"gamma scale 1e-30 shape 5 at 1e-15",
       [](double *r) { return KXcalcCdfInverseGamma(1e-15, 1e-30, 5, r); }, 2.6063029395605869343e-33},
      {"gamma shape 2 at 1e-18", [](double *r) { return KXcalcCdfInverseGamma(1e-18, 1, 2, r); },
       1.4142135630397617665e-9},
      {"chi-square 2000 at 1e-12", [](double *r) { return KXcalcCdfInverseChiSquare(1e-12, 2000, r); },
       1586.8784532341536840},
      // above the median the tolerance is a share of 1 - p (40 times 1e-14 for shape 1e5)
      {"gamma shape 1e5 at 1 - 1e-14",
       [](double *r) { return KXcalcCdfInverseGamma(0.99999999999999001, 1, 1e5, r); },
       102438.58593864008805},
      {"gamma shape 1000 at 1 - 1e-15",
       [](double *r) { return KXcalcCdfInverseGamma(0.999999999999999, 1, 1000, r); },
       1272.1955680157554659},
  };
  for (const TailCase &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(c.call(&r), 0) << c.name;
    EXPECT_TRUE(RelNear(r, c.want, 1e-12)) << c.name;
  }
}

// A level below the CDF at the left tail limit, where the cut CDF jumps from 0, has that
// limit as its quantile, with 2353 as for the level 0.  Shape 5 at 1e-30 stopped with
// status 0 at 8.4e-4, whose CDF is 3.5e-18 (the true value 2.6e-6 lies below the limit
// 3.9e-4).
TEST(DistGammaTails, LevelsBelowTheLeftLimitGiveTheLimit) {
  for (double scale : {1e-5, 1.0, 1e5}) {
    for (double shape : {5.0, 30.0, 1000.0}) {
      double low = kUntouched, at_low = kUntouched;
      ASSERT_EQ(KXcalcLimitingXGamma(scale, shape, 2, &low), 0) << scale << " " << shape;
      ASSERT_EQ(KXcalcCdfGamma(low, scale, shape, &at_low), 0) << scale << " " << shape;
      ASSERT_GT(at_low, 0) << scale << " " << shape;
      for (double p : {1e-300, 0.5 * at_low}) {
        double r = kUntouched;
        EXPECT_EQ(KXcalcCdfInverseGamma(p, scale, shape, &r), 2353) << scale << " " << shape << " " << p;
        EXPECT_EQ(r, low) << scale << " " << shape << " " << p;
      }
    }
  }
}

// Over levels from 1e-300 to 1 - 1e-15 the quantiles never fall, and a quantile with
// status 0 maps back onto its level through the library's own CDF, on the smaller tail.
TEST(DistGammaTails, ExtremeLevelsRoundTripOnTheirSmallerTail) {
  const double levels[] = {1e-300, 1e-100, 1e-30, 1e-20, 1e-17, 1e-15, 1e-12, 1e-8, 1e-3, 0.3,
                           0.5,    0.7,    0.999, 1 - 1e-8, 1 - 1e-12, 1 - 1e-14, 1 - 1e-15};
  for (double shape : {0.5, 1.0, 2.0, 5.0, 30.0, 1000.0, 1e5}) {
    double prev = 0;
    for (double p : levels) {
      double x = kUntouched, f = kUntouched;
      const int rc = KXcalcCdfInverseGamma(p, 1, shape, &x);
      ASSERT_TRUE(rc == 0 || rc == 2353) << shape << " " << p << ": " << rc;
      EXPECT_GE(x, prev) << shape << " " << p;
      prev = x;
      // a true quantile below the double range rounds to 0 (shape 0.5 at 1e-300)
      if (rc != 0 || x == 0) continue;
      ASSERT_EQ(KXcalcCdfGamma(x, 1, shape, &f), 0) << shape << " " << p;
      if (p < 0.5)
        EXPECT_TRUE(RelNear(f, p, 1e-9)) << shape << " " << p;
      else
        EXPECT_NEAR(1 - f, 1 - p, 1e-9 * (1 - p) + 2.3e-16) << shape << " " << p;
    }
  }
}

}  // namespace
