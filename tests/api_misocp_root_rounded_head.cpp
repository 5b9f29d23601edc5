// Mixed-integer models over rotated cones 2 h0 h1 >= ||tail||^2 whose integer head h1
// is held at or below 0.  The root barrier drives h1 to within the integrality
// tolerance of 0 against a partner head of 1e5 to 1e13; the root point counted as
// integral and was reported optimal with h1 rounded to 0 and a tail left off 0, a point
// outside the cone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "cone_support.h"

namespace {

struct RoundedHeadCase {
  const char *name;
  std::vector<double> c, l, u;
  const char *types;
  std::string coneTypes;
  std::vector<int> coneBeg, members;
  bool feasible;
  double optimum;
};

}  // namespace

TEST(MisocpRootRoundedHead, RootPointRoundedOutOfTheConeIsNotTaken) {
  const double inf = 1e30;
  const RoundedHeadCase cases[] = {
      // 2 x6 x0 >= x2^2 and 2 x4 x3 >= x1^2 + x5^2 with x0 in {-1, 0} and x3 = 0: the
      // tails x2, x1, x5 are all 0.  Reported as -5.1 at x2 = 3, x0 = 0.
      {"integer heads held at 0 in two cones", {3.10744, -2.1, -1.7, 2.91588, 0, 3.5, 0},
       {-1, 0, 0, 0, -inf, -5, -inf}, {0, 3, 3, 0, inf, 5, inf}, "IIIICCC", "RR",
       {0, 3, 7}, {6, 0, 2, 4, 3, 1, 5}, true, 0.0},
      // 2 x3 x2 >= x1^2, x2 in {-1, 0}, x1 in {2, 3, 4}: no point.
      {"integer head held at or below 0", {3.32194, 3.6, 2.79327, 0, 2.25246}, {-5, 2, -1, -inf, 0},
       {5, 4, 0, inf, 0}, "CIICI", "QQR", {0, 1, 2, 5}, {4, 0, 3, 2, 1}, false, 0.0},
  };
  for (const RoundedHeadCase &cs : cases) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(cs.name) + ", presolve level " + std::to_string(level));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      const int n = static_cast<int>(cs.c.size());
      ASSERT_EQ(kxtest::load_cone_columns(m, cs.c, cs.l, cs.u, cs.types, cs.coneTypes, cs.coneBeg, cs.members), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      if (cs.feasible) {
        EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      } else {
        EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB) << "status " << status;
      }
      if (status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0;
      std::vector<double> x(n, 0.0);
      ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
      EXPECT_LE(kxtest::cone_excess(cs.coneTypes, cs.coneBeg, cs.members, x), 1e-5) << "point outside a cone";
      if (cs.feasible) {
        EXPECT_NEAR(obj, cs.optimum, 1e-5 * (1.0 + std::fabs(cs.optimum)));
      }
    }
  }
}
