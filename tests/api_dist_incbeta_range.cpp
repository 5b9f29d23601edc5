// The regularized incomplete beta function stays a probability: a tail summed next to 1
// came out above 1 by the error of the Stirling log beta (about 1e-11), and its
// complement below 0, for a tiny shape beside a point where nearly all of the mass
// lies on one side.  Closed forms: I_x(1, b) = 1 - (1 - x)^b and I_x(a, 1) = x^a; the
// values keep the log beta's absolute accuracy of about 1e-11.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

TEST(DistIncbetaRange, TinyShapesStayInsideZeroOne) {
  const std::vector<double> tiny = {1e-100, 1e-20, 1e-12, 1e-9};
  const std::vector<double> points = {1e-300, 1e-12, 1e-6, 0.5, 0.999999, 1 - 1e-12, 0.999999999999999};
  for (double s : tiny)
    for (double x : points) {
      double r = -1;
      // I_x(1, s): the mass of Beta(1, s) sits next to 1.
      ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, 1, s, &r), 0) << s << " " << x;
      EXPECT_GE(r, 0) << "I_x(1, " << s << ") at " << x;
      EXPECT_LE(r, 1) << "I_x(1, " << s << ") at " << x;
      EXPECT_NEAR(r, -std::expm1(s * std::log1p(-x)), 2e-11) << s << " " << x;
      ASSERT_EQ(KXcalcCdfBeta(x, 1, s, &r), 0) << s << " " << x;
      EXPECT_GE(r, 0) << "Beta(1, " << s << ") at " << x;
      // I_x(s, 1): the mass of Beta(s, 1) sits next to 0.
      ASSERT_EQ(KXI_calcRegIncompleteBetaFunction(x, s, 1, &r), 0) << s << " " << x;
      EXPECT_GE(r, 0) << "I_x(" << s << ", 1) at " << x;
      EXPECT_LE(r, 1) << "I_x(" << s << ", 1) at " << x;
      EXPECT_NEAR(r, std::pow(x, s), 2e-11) << s << " " << x;
    }
}

}  // namespace
