// KXoptimize with KX_METHOD_BARRIER on min c'x subject to x'x <= r: the optimum is
// x* = -sqrt(r) c / |c| with the row's multiplier y* = -|c| / (2 sqrt r).  The row's dual
// must be that multiplier, so that c - 2 y x = 0 holds to the dual tolerance: for small
// balls the barrier used to hand back the cone's leading dual, 1.2e-5 off at r = 1e-3.
#include <gtest/gtest.h>

#include <cmath>

#include "api_support.h"

TEST(BarrierQuadraticRowDuals, BallRowDualIsTheClosedFormMultiplier) {
  const double c[3] = {1, -2, 0.5};
  const double cn = std::sqrt(1 + 4 + 0.25);
  for (double r : {1e-7, 1e-5, 1e-3, 1.0, 1e3}) {
    for (int pre : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "r " << r << " presolve " << pre);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      const double b[1] = {r}, l[3] = {-1e30, -1e30, -1e30}, u[3] = {1e30, 1e30, 1e30};
      const int beg[4] = {0, 0, 0, 0};
      ASSERT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, c, b, "L", 0, beg, nullptr, nullptr, nullptr, l, u), 0);
      const int qr[3] = {0, 0, 0}, q1[3] = {0, 1, 2}, q2[3] = {0, 1, 2};
      const double qv[3] = {2, 2, 2};
      ASSERT_EQ(KXloadQCData(m, 3, qr, q1, q2, qv), 0);
      if (!pre) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0, x[3] = {0, 0, 0}, y[1] = {0};
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      ASSERT_EQ(KXgetDualSolution(m, y), 0);
      const double sr = std::sqrt(r);
      EXPECT_NEAR(obj, -sr * cn, 1e-9 * sr * cn);
      const double ystar = -cn / (2.0 * sr);
      EXPECT_NEAR(y[0], ystar, 1e-8 * std::fabs(ystar));
      // Stationarity of the returned pair, relative to |c|.
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(c[j] - 2.0 * y[0] * x[j], 0.0, 1e-8 * cn) << "column " << j;
    }
  }
}
