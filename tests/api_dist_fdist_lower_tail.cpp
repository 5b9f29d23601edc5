// F CDF in the lower tail of a distribution with many more numerator than denominator
// degrees of freedom: there t = d1 x / (d2 + d1 x) lies above 1/2 while the CDF is
// tiny, and it must keep its relative digits (it came out as 1 minus a value next to
// 1).  References: the CDF as I_t(d1/2, d2/2) by a continued fraction in long double,
// at the quantiles of the levels 1e-30, 1e-15 and 1e-12.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

struct TailCase {
  double d1, d2, x, cdf;
};

TEST(DistFDistLowerTail, SmallCdfValuesKeepTheirDigits) {
  const std::vector<TailCase> cases = {
      {300, 0.5, 0.0030840664685595431, 9.9999999998539804e-31},
      {300, 0.5, 0.0073290075374456585, 9.9999999998541012e-16},
      {300, 0.5, 0.0096094396038576158, 9.9999999998539748e-13},
      {300, 2, 0.01139809242540892, 9.99999999980011e-31},
      {300, 2, 0.025747440625727442, 9.9999999998001574e-16},
      {300, 12, 0.052217811944290683, 9.9999999998001188e-31},
      {300, 12, 0.12744536934357151, 9.9999999998001763e-13},
  };
  for (const TailCase &c : cases) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfFDist(c.x, c.d1, c.d2, &r), 0) << c.d1 << " " << c.d2 << " " << c.x;
    EXPECT_NEAR(r / c.cdf, 1, 1e-8) << c.d1 << " " << c.d2 << " " << c.x << ": " << r;
  }
}

// Along points from 1e-3 to 1 the CDF of F(300, 0.5) rises and stays positive; it was 0
// at points above one where it was 1e-100.
TEST(DistFDistLowerTail, CdfRisesThroughTheLowerTail) {
  double prev = 0;
  for (double x = 1e-3; x < 1; x *= 1.37) {
    double r = -1;
    ASSERT_EQ(KXcalcCdfFDist(x, 300, 0.5, &r), 0) << x;
    EXPECT_GE(r, prev) << x;
    EXPECT_GT(r, 0) << x;
    prev = r;
  }
}

}  // namespace
