// Logarithmic distribution with a small parameter p: the probabilities, the CDF, the
// table forms and the quantile against values computed at 50 digits.  P(1) is close to
// 1 - p / 2 and no probability or CDF value may exceed 1.
#include <gtest/gtest.h>

#include <vector>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::RelNear;

namespace {

struct SmallPCase {
  double p;
  double pdf1;  // P(X = 1)
  double pdf2;  // P(X = 2)
  double cdf2;  // P(X <= 2)
};

// -p^k / (k ln(1 - p)) at 50 digits.
const SmallPCase kCases[] = {
    {1e-06, 0.99999949999991667, 4.9999974999995831e-7, 0.99999999999966667},
    {1e-10, 0.99999999995, 4.9999999997500002e-11, 1.0},
    {1e-12, 0.9999999999995, 4.9999999999974999e-13, 1.0},
    {1e-14, 0.999999999999995, 4.999999999999975e-15, 1.0},
    {1e-15, 0.9999999999999995, 4.9999999999999979e-16, 1.0},
    {3e-16, 0.99999999999999985, 1.4999999999999997e-16, 1.0},
    {0.3, 0.84110197561713872, 0.1261652963425708, 0.96726727195970953},
};

TEST(DistLogarithmicSmallP, PointAndTableFormsMatchReference) {
  for (const SmallPCase &c : kCases) {
    SCOPED_TRACE(c.p);
    double r = -1;
    ASSERT_EQ(KXcalcPdfLogarithmic(1, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf1, 1e-13)) << r;
    ASSERT_EQ(KXcalcPdfLogarithmic(2, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf2, 1e-13)) << r;
    ASSERT_EQ(KXcalcCdfLogarithmic(1, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf1, 1e-13)) << r;
    EXPECT_LE(r, 1.0);
    ASSERT_EQ(KXcalcCdfLogarithmic(2, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.cdf2, 1e-13)) << r;
    EXPECT_LE(r, 1.0);

    std::vector<double> table(64);
    ASSERT_EQ(KXinitializeCdfArray(table.data(), static_cast<int>(table.size())), 0);
    ASSERT_EQ(KXcalcMultiplePdfLogarithmic(1, c.p, table.data(), &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf1, 1e-13)) << r;
    ASSERT_EQ(KXcalcMultiplePdfLogarithmic(2, c.p, table.data(), &r), 0);
    EXPECT_NEAR(r, c.pdf2, 4.5e-16);  // a difference of two running sums next to 1
    ASSERT_EQ(KXcalcMultipleCdfLogarithmic(1, c.p, table.data(), &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf1, 1e-13)) << r;
    EXPECT_LE(r, 1.0);
  }
}

// The smallest k with P(X <= k) >= level; P(1) lies just below these levels.
TEST(DistLogarithmicSmallP, QuantileIsSmallestKReachingLevel) {
  struct QCase {
    double level, p;
    int k;
  };
  const QCase cases[] = {
      {1 - 1e-13, 1e-12, 2},
      {0.999999999999997, 1e-14, 2},
      {0.9999999999994, 1e-12, 1},
      {0.5, 1e-10, 1},
  };
  for (const QCase &c : cases) {
    SCOPED_TRACE(c.p);
    int k = -1;
    ASSERT_EQ(KXcalcCdfInverseLogarithmic(c.level, c.p, &k), 0);
    EXPECT_EQ(k, c.k) << c.level;
  }
}

}  // namespace
