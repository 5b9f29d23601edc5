// Small convex mixed-integer QPs solved by KXsolveMIP: each one's optimum is the best of
// the continuous QPs over the integer column's values, worked out in the comments.  The
// objective's linear costs alone would give values on a lattice; the quadratic terms
// take them off it, so no cutoff may be derived from that lattice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

struct Miqp {
  const char *name;
  double c0, c1, q00, q11;  // min c0 x0 + c1 x1 + (q00 x0^2 + q11 x1^2) / 2
  double optimum, x0, x1;
};

TEST(ApiMiqpSmall, ObjectiveOffTheLinearLatticeReachesTheOptimum) {
  // x0 integer in [-1, 1], x1 continuous in [0, 1], the row x0 + x1 <= 10.
  const std::vector<Miqp> cases = {
      // 2 x0 - 3 x1 + 3 x0^2 + 0.5 x1^2: x0 = -1 gives 1 - 2.5 = -1.5, x0 = 0 gives -2.5
      // at x1 = 1.  The costs 2 and 3 made the objective look integral, so the incumbent
      // -1.5 cut off every point above -3 and x0 = 0 was lost.
      {"linear part two-valued", 2, -3, 6, 1, -2.5, 0, 1},
      // 2 x0 - x1 + 3 x0^2 + x1^2: x1 = 1/2 in both; x0 = 0 gives -0.25, x0 = -1 gives 0.75.
      {"continuous column inside its range", 2, -1, 6, 2, -0.25, 0, 0.5},
  };
  for (const Miqp &c : cases) {
    for (int prelevel : {0, -1}) {
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = KXcreateModel(env, &err);
      const double cost[] = {c.c0, c.c1}, b[] = {10}, l[] = {-1, 0}, u[] = {1, 1}, a[] = {1, 1};
      const int beg[] = {0, 1, 2}, rows[] = {0, 0};
      ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0, cost, b, "L", 2, beg, nullptr, a, rows, l, u), 0);
      const int qr[] = {-1, -1}, q1[] = {0, 1}, q2[] = {0, 1};
      const double qv[] = {c.q00, c.q11};
      ASSERT_EQ(KXloadQCData(m, 2, qr, q1, q2, qv), 0);
      ASSERT_EQ(KXloadVarType(m, "IC"), 0);
      if (prelevel >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, prelevel), 0);
      }
      const mipapi::Result r = mipapi::solve(m);
      EXPECT_EQ(r.rc, 0) << c.name;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name;
      EXPECT_NEAR(r.obj, c.optimum, 1e-6) << c.name << " presolve " << prelevel;
      ASSERT_EQ(r.x.size(), 2u);
      EXPECT_NEAR(r.x[0], c.x0, 1e-6) << c.name;
      EXPECT_NEAR(r.x[1], c.x1, 1e-4) << c.name;
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
