// KXoptimize (barrier and automatic choice) on a convex quadratic program with one
// quadratic row far from active:
//   min 500 x0^2 + 1000 x0 x1 + 1000 x1^2 + 5000 x0 - 4000 x1
//   s.t. k (-(x0 - 2 x1)^2 - 4 x1^2 - 8 x0 + 6 x1) >= -c k,  -5 <= x0 <= -1, -5 <= x1 <= -2.
// The optimum is that of the box, x* = (-3, -2) with objective 7500: x1 sits at its upper
// bound with gradient -11000, x0 where its gradient 1000 (x0 + x1) + 5000 vanishes, and
// the row holds there with value -37 k.  The row makes the barrier's form a cone program;
// its start once left the bound slacks of x0 far apart and the iterations cycled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

void load_box_qp_with_row(KXmodel m, double k, double c) {
  kxtest::DenseLp lp;
  lp.c = {5000, -4000};
  lp.l = {-5, -5};
  lp.u = {-1, -2};
  lp.types = "G";
  lp.b = {-c * k};
  lp.a = {{-8.0 * k, 6.0 * k}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  // A diagonal term q adds q/2 x_i^2, an off-diagonal one q x_i x_j.
  int rows[6] = {-1, -1, -1, 0, 0, 0}, c1[6] = {0, 0, 1, 0, 0, 1}, c2[6] = {0, 1, 1, 0, 1, 1};
  double q[6] = {1000, 1000, 2000, -2.0 * k, 4.0 * k, -16.0 * k};
  ASSERT_EQ(KXloadQCData(m, 6, rows, c1, c2, q), 0);
}

TEST(BarrierConeStart, QuadraticRowFarFromActiveLeavesTheBoxOptimum) {
  const double ks[] = {1.0, 1e4, 1e6}, cs[] = {107.0, 120.0};
  const int methods[] = {KX_METHOD_BARRIER, KX_METHOD_AUTO};
  for (double k : ks)
    for (double c : cs)
      for (int method : methods) {
        SCOPED_TRACE(testing::Message() << "k " << k << " c " << c << " method " << method);
        EnvModel em;
        load_box_qp_with_row(em.model, k, c);
        int status = -1;
        const int rc = KXoptimize(em.model, method, &status);
        EXPECT_EQ(rc, 0);
        if (rc != 0) continue;
        EXPECT_EQ(status, KX_STATUS_OPTIMAL);
        std::vector<double> x(2, 0.0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        double obj = 0.0;
        ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &obj), 0);
        EXPECT_NEAR(obj, 7500.0, 1e-8 * 7500.0);
        EXPECT_NEAR(x[0], -3.0, 1e-6);
        EXPECT_NEAR(x[1], -2.0, 1e-6);
        const double d = x[0] - 2.0 * x[1];
        EXPECT_GE(-d * d - 4.0 * x[1] * x[1] - 8.0 * x[0] + 6.0 * x[1], -c);
      }
}

}  // namespace
