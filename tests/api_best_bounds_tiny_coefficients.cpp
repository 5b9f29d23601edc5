// Best bounds from a row with a coefficient below the zero tolerance (1e-10) on a column
// with a far bound.  The term 1e-11 y with y >= -1e12 moves the row by up to 10: leaving
// it out of the row's activity derives bounds that cut off points satisfying the row.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

// x + a y <= 1 with x in [0, 100] and y in [yl, 0]: x reaches min(100, 1 - a yl) (at
// y = yl), y keeps its bounds.  With y free the row does not bound x at all.
struct Case {
  const char *name;
  double a, yl;
  double xUpper;  // largest x of a point that satisfies the row and the bounds
};
const Case kCases[] = {
    {"1e-11 on y >= -1e12", 1e-11, -1e12, 11.0},
    {"1e-11 on y >= -1e6", 1e-11, -1e6, 1.00001},
    {"1e-11 on a free y", 1e-11, -kInf, 100.0},
    {"1e-9 on y >= -1e6", 1e-9, -1e6, 1.001},
};

TEST(BestBoundsTinyCoefficients, TermsBelowTheZeroToleranceStillCountInTheRow) {
  for (const Case &k : kCases) {
    SCOPED_TRACE(k.name);
    EnvModel em;
    const double c[2] = {0, 0}, b[1] = {1}, l[2] = {0, k.yl}, u[2] = {100, 0};
    const double a[2] = {1, k.a};
    const int starts[3] = {0, 1, 2}, rows[2] = {0, 0};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "L", 2, starts, nullptr, a, rows, l,
                           u),
              0);
    double lo[2] = {0, 0}, up[2] = {0, 0};
    ASSERT_EQ(KXgetBestBounds(em.model, lo, up), 0);
    EXPECT_EQ(0.0, lo[0]);
    EXPECT_NEAR(k.xUpper, up[0], 1e-12 * k.xUpper);
    EXPECT_GE(up[0], k.xUpper);
    EXPECT_EQ(k.yl, lo[1]);
    EXPECT_EQ(0.0, up[1]);
  }
}

}  // namespace
