// Geometric distribution with a small success probability: density, CDF and quantile
// against p (1 - p)^x, 1 - (1 - p)^(x + 1) and floor(ln(1 - q) / ln(1 - p)) - 1
// evaluated by mpmath at 40 digits.  Before, 1 - p rounded (relative error some 1e-16
// / p) and the powers carried that error: for p 1e-12 the CDF at 1e9 was off by 1e-4
// relative and the quantile by some 2e4.
#include <gtest/gtest.h>

#include "api_dist_support.h"
#include "kavor.h"

using kxdist::RelNear;

namespace {

struct Point {
  int x;
  double p, pdf, cdf;
};

const Point kPoints[] = {
    {0, 1e-12, 9.9999999999999997989e-13, 9.9999999999999997989e-13},
    {1000000000, 1e-12, 9.9900049983337447209e-13, 0.00099950016762450831193},
    {2000000000, 1e-10, 8.18730753069794575e-11, 0.18126924701207853013},
    {1000000, 1e-7, 9.0483741351177215583e-8, 0.0951626769719691544},
    {1000, 1e-3, 0.00036769542477096404462, 0.63267227065380692708},
    {5, 0.3, 0.050421000000000002133, 0.8823509999999999888},
    {3, 0.4999, 0.062524999998999897247, 0.93744998499799990551},
};

struct Level {
  double q, p;
  int want;
};

const Level kLevels[] = {
    {0.15, 1e-9, 162518928},
    {0.1, 1e-10, 1053605155},
    {0.001, 1e-12, 1000500332},
    {0.7, 0.3, 2},
};

TEST(DistGeometricSmallP, DensityCdfAndQuantile) {
  for (const Point &c : kPoints) {
    double r = 0;
    ASSERT_EQ(KXcalcPdfGeometric(c.x, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.pdf, 1e-12)) << c.x << " " << c.p;
    ASSERT_EQ(KXcalcCdfGeometric(c.x, c.p, &r), 0);
    EXPECT_TRUE(RelNear(r, c.cdf, 1e-12)) << c.x << " " << c.p;
  }
  for (const Level &c : kLevels) {
    int k = -1;
    ASSERT_EQ(KXcalcCdfInverseGeometric(c.q, c.p, &k), 0);
    EXPECT_EQ(k, c.want) << c.q << " " << c.p;
  }
}

}  // namespace
