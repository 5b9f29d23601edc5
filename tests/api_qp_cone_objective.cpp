// KXoptimizeQP on a model that is solved as a cone program (one row is a nonconvex
// quadratic of one negative eigenvalue): the objective it reports is the model's
// objective at the point it reports.  The cone program holds the convex quadratic
// objective through the first member of a cone, which the barrier leaves slightly
// above the quadratic part itself.  The optimum, 15646.88754, is the nonlinear
// reference solver's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

void load_cone_model(KXmodel m) {
  kxtest::DenseLp lp;
  lp.c = {-4000, 4000, 1000};
  lp.l = {-3, 0, 0};
  lp.u = {-1, 1, 1e30};
  lp.types = "GLL";
  lp.b = {2000, -11000, 0};
  lp.a = {{-3000, -2000, 0}, {1000, 3000, -4000}, {0, 0, 0}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  // A diagonal term q adds q/2 x_i^2, an off-diagonal one q x_i x_j.
  int rows[16] = {-1, -1, -1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
  int c1[16] = {0, 0, 0, 1, 1, 2, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2};
  int c2[16] = {0, 1, 2, 1, 2, 2, 0, 1, 1, 0, 1, 1, 0, 1, 1, 2};
  double q[16] = {1000,  1000, 2000, 1000, 2000, 4000, -1000, -2000,
                  -4000, 1000, 2000, 4000, 5000, 4000, 4000, -1000};
  ASSERT_EQ(KXloadQCData(m, 16, rows, c1, c2, q), 0);
}

TEST(QpConeObjective, ReportedObjectiveIsTheModelsAtThePoint) {
  EnvModel em;
  load_cone_model(em.model);
  int status = -1;
  ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  std::vector<double> x(3, 0.0);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  double reported = 0.0, atX = 0.0;
  ASSERT_EQ(KXgetObjective(em.model, &reported), 0);
  ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &atX), 0);
  EXPECT_NEAR(reported, atX, 1e-10 * std::fabs(atX));
  EXPECT_NEAR(atX, 15646.88754, 1e-6 * 15646.88754);
  // The rows hold at the point (relative to the size of their terms).
  const double r0 = -3000 * x[0] - 2000 * x[1] - 500 * x[0] * x[0] - 2000 * x[0] * x[1] -
                    2000 * x[1] * x[1];
  const double r1 = 1000 * x[0] + 3000 * x[1] - 4000 * x[2] + 500 * x[0] * x[0] +
                    2000 * x[0] * x[1] + 2000 * x[1] * x[1];
  const double r2 = 2500 * x[0] * x[0] + 4000 * x[0] * x[1] + 2000 * x[1] * x[1] - 500 * x[2] * x[2];
  EXPECT_GE(r0, 2000.0 - 1e-8 * 2e4);
  EXPECT_LE(r1, -11000.0 + 1e-8 * 2e4);
  EXPECT_LE(r2, 1e-8 * 1e4);
}

}  // namespace
