// A convex integer QP whose root relaxation the barrier gives up on with numerical
// trouble (its convexity check passed): the nonlinear solver answers the root instead.
// That proves nothing against convexity, so a finished search is a proven optimum
// (status 1), not a local one.  Each optimum is checked against enumeration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// min c'x + sum q_j x_j^2 / 2 over integers 0 <= x <= u with x0 + x1 + x2 + x3 <= 1;
// x3 has no quadratic term.  The optimum is x1 = 1: -3 + 1 = -2.
const double kCost[4] = {6, -3, 4, 2};
const double kQuad[4] = {1, 2, 3, 0};
const double kUpper[4] = {3, 2, 3, 1};

double objective(const double *x, double sign) {
  double f = 0.0;
  for (int j = 0; j < 4; ++j) f += kCost[j] * x[j] + 0.5 * kQuad[j] * x[j] * x[j];
  return sign * f;
}

TEST(ApiMiqpRootBarrierTrouble, ConvexModelEndsProvenOptimal) {
  for (int sense : {KX_MIN, KX_MAX}) {
    const double sign = sense == KX_MIN ? 1.0 : -1.0;
    // The row leaves the origin and the unit points.
    double best = 0.0;
    for (int j = 0; j < 4; ++j) {
      double x[4] = {0, 0, 0, 0};
      x[j] = 1;
      const double f = objective(x, sign);
      if (sign * f < sign * best) best = f;
    }
    ASSERT_NEAR(best, -2.0 * sign, 1e-12);
    for (int preLevel : {-1, 0}) {
      SCOPED_TRACE(std::string(sense == KX_MIN ? "min" : "max") +
                   (preLevel ? ", MIP presolve default" : ", MIP presolve off"));
      EnvModel em;
      kxtest::DenseLp lp;
      lp.sense = sense;
      for (int j = 0; j < 4; ++j) lp.c.push_back(sign * kCost[j]);
      lp.l = {0, 0, 0, 0};
      lp.u.assign(kUpper, kUpper + 4);
      lp.types = "L";
      lp.b = {1};
      lp.a = {{1, 1, 1, 1}};
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      std::vector<kxtest::QuadTerm> terms;
      for (int j = 0; j < 4; ++j)
        if (kQuad[j] != 0.0) terms.push_back({-1, j, j, sign * kQuad[j]});
      ASSERT_EQ(kxtest::load_quad_terms(em.model, terms), 0);
      ASSERT_EQ(KXloadVarType(em.model, "IIII"), 0);
      if (preLevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 1e30;
      double x[4] = {-1, -1, -1, -1};
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x), 0);
      EXPECT_NEAR(obj, best, 1e-6);
      EXPECT_NEAR(objective(x, sign), obj, 1e-6);
      EXPECT_LE(x[0] + x[1] + x[2] + x[3], 1.0 + 1e-6);
    }
  }
}

}  // namespace
