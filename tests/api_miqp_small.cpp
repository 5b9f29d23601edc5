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

TEST(ApiMiqpSmall, QuadraticColumnBehindATwoColumnRowKeepsItsUpperValue) {
  // min 3x0^2 + 4x1^2 + 2x2^2 + 3x3^2 - 4x2 + 2x3 s.t. -3x2 + x3 <= 1, 2x1 + x3 >= -4,
  // -x1 >= 0; x0 in [-1, 3], x1 = -1, x2 = 2, x3 integer in [-1, 0].  Only x0 and x3
  // are free: x0 = 0, and 3x3^2 + 2x3 is 0 at x3 = 0 against 1 at x3 = -1, so the
  // optimum is 4 + 8 - 8 + 0 = 4.  The linear cost 2 of x3 alone pushes it down, but
  // the quadratic term pulls it up from -1/3: a dual step reading only the linear cost
  // found x3 = 0 impossible while probing and fixed it at -1 (5).
  for (int prelevel : {0, -1}) {
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    const double cost[] = {0, 0, -4, 2}, b[] = {1, -4, 0}, l[] = {-1, -1, 2, -1}, u[] = {3, -1, 2, 0};
    const double a[] = {2, -1, -3, 1, 1};
    const int beg[] = {0, 0, 2, 3, 5}, rows[] = {1, 2, 0, 0, 1};
    ASSERT_EQ(KXloadLPData(m, 3, 4, KX_MIN, 0, cost, b, "LGG", 5, beg, nullptr, a, rows, l, u), 0);
    const int qr[] = {-1, -1, -1, -1}, q1[] = {0, 1, 2, 3}, q2[] = {0, 1, 2, 3};
    const double qv[] = {6, 8, 4, 6};
    ASSERT_EQ(KXloadQCData(m, 4, qr, q1, q2, qv), 0);
    ASSERT_EQ(KXloadVarType(m, "CCCI"), 0);
    if (prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, prelevel), 0);
    }
    const mipapi::Result r = mipapi::solve(m);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 4.0, 1e-6) << "presolve " << prelevel;
    ASSERT_EQ(r.x.size(), 4u);
    EXPECT_NEAR(r.x[3], 0.0, 1e-6) << "presolve " << prelevel;
    EXPECT_NEAR(r.x[0], 0.0, 1e-4) << "presolve " << prelevel;
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
