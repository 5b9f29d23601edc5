// The logarithmic CDF for p next to 1, where the sum of p^i / i falls off like 1 / i and
// runs over millions of terms (up to 2^31): the values against the log-series sum
// -ln(1 - p) - p^(k+1) Phi(p, 1, k + 1) (Lerch transcendent, mpmath at 40 digits), and
// the refusal of p > 0.9999 once the value passes 0.9.  Before, every such call summed
// all k terms, with the rounding of the long sum in the value (5.5e-13 relative at
// 2^31 - 2), and at k = INT_MAX the loop's counter overflowed and the call never ended.
#include <gtest/gtest.h>

#include <climits>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::kUntouched;
using kxdist::RelNear;

namespace {

struct LongSum {
  int k;
  double p;
  double cdf;  // 0 where the call must refuse p with 2348
};

const LongSum kLongSums[] = {
    {INT_MAX, 0.9999999999999999, 0.60061784590520155608},
    {INT_MAX - 1, 0.9999999999999999, 0.60061784589252595098},
    {INT_MAX, 0.999999999999, 0.79847263775946706825},
    {30000000, 0.999999999999, 0.6439819687184532143},
    {5000000, 0.99999999, 0.8660256687128891355},
    {1500000, 0.999999999, 0.71401353063221904623},
    {1 << 20, 0.9999999999, 0.62712361831499696824},
    {(1 << 20) + 1, 0.9999999999, 0.62712365972816421556},
    {1000, 0.9999, 0.80213256973454565848},
    {INT_MAX, 0.99999999, 0},  // 0.99999999999885872599 > 0.9 with p > 0.9999
};

TEST(DistLogarithmicLongSums, MatchTheLogSeriesSum) {
  for (const LongSum &c : kLongSums) {
    double r = kUntouched;
    const int rc = KXcalcCdfLogarithmic(c.k, c.p, &r);
    if (c.cdf == 0) {
      EXPECT_EQ(rc, 2348) << c.k << " " << c.p;
      EXPECT_EQ(r, kUntouched) << c.k << " " << c.p;
      continue;
    }
    ASSERT_EQ(rc, 0) << c.k << " " << c.p;
    EXPECT_TRUE(RelNear(r, c.cdf, 1e-13)) << c.k << " " << c.p;
  }
}

// Where the closed form takes over, the values still rise with k by the terms
// themselves: F(k + 1) - F(k) = P(k + 1).
TEST(DistLogarithmicLongSums, StepsAreTheProbabilities) {
  const double p = 0.99999999999;
  for (int k : {(1 << 20) - 1, 1 << 20, 3000000, 400000000}) {
    double lo = 0, hi = 0, pk = 0;
    ASSERT_EQ(KXcalcCdfLogarithmic(k, p, &lo), 0) << k;
    ASSERT_EQ(KXcalcCdfLogarithmic(k + 1, p, &hi), 0) << k;
    ASSERT_EQ(KXcalcPdfLogarithmic(k + 1, p, &pk), 0) << k;
    EXPECT_NEAR(hi - lo, pk, 1e-15) << k;
    EXPECT_GT(hi, lo) << k;
  }
}

}  // namespace
