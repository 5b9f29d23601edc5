// A node whose relaxation point is integral except for a fixed binary that sits a few
// 1e-8 off its bound: the simplex accepts the bound miss within its tolerance, and
// through a 1e7 big-M coefficient it lets rows hold that cannot hold.  Rounding the
// binary back fails, and the node's extra re-solves must solve it afresh (cold, with
// the top method) to see that it is infeasible; repeating the warm re-solve gave the
// same point every time, the node was deferred, and the search ended with 2019.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kM = 1e7;

// min -x0 + 2x1 - 3x2 over x0 in [0, 3], x1, x2 in [0, 9] and binaries z3..z7.  Each zk
// switches off a pair of rows that pins x2 to one value (z4: x2 = 3, z6: x2 = 1.5,
// z5: x2 = 0.5, z3: x2 = v3), and 0.25 (z3 + z4 + z5 + z6) <= 0.7 lets at most two of
// the four switch off, so two of the values must hold together.  With v3 = 1 no two
// agree: infeasible.  With v3 = 1.5 the pins of z3 and z6 agree: x2 = 1.5, x0 = 3, the
// optimum is -7.5.
kxtest::DenseLp pinned_values(double v3) {
  kxtest::DenseLp lp;
  lp.c = {-1, 2, -3, 0, 0, 0, 0, 0};
  lp.l = {0, 0, 0, 0, 0, 0, 0, 0};
  lp.u = {3, 9, 9, 1, 1, 1, 1, 1};
  lp.a = {
      {1, 0, 0, 0, 0, 0, 0, 0},       {0, 0, 1, 0, -kM, 0, 0, 0},    {1, -2, 0, 0, 0, 0, 0, kM},
      {0, 0, -1, 0, -kM, 0, 0, 0},    {0, 0, 2, 0, 0, 0, -kM, 0},    {0, 0, -2, 0, 0, 0, -kM, 0},
      {0, 0, 1, -kM, 0, 0, 0, 0},     {0, 0, -1, -kM, 0, 0, 0, 0},   {0, 0, 2, 0, 0, -kM, 0, 0},
      {0, 0, -2, 0, 0, -kM, 0, 0},    {0, 0, 0, .25, .25, .25, .25, 0}, {0, 0, 0, 0, 0, 0, 0, 1},
  };
  lp.b = {0, 3, -7, -3, 3, -3, v3, -v3, 1, -1, 0.7, 1};
  lp.types = "GLGLLLLLLLLL";
  return lp;
}

struct Case {
  double v3;
  int status;
  double obj;
};

}  // namespace

TEST(ApiMipNodeExtraResolves, FixedBinaryOffItsBoundUnderTightIntegralityTolerance) {
  const Case cases[] = {{1.0, KX_STATUS_INFEASIBLE, 0.0}, {1.5, KX_STATUS_OPTIMAL, -7.5}};
  // Node method: the default, the primal and the dual simplex.
  for (const Case &c : cases) {
    for (int reopt : {0, 1, 2}) {
      for (double tol : {1e-8, 1e-9, 1e-10}) {
        char where[64];
        std::snprintf(where, sizeof where, "v3 %g reopt %d inttol %g", c.v3, reopt, tol);
        SCOPED_TRACE(where);
        const kxtest::DenseLp lp = pinned_values(c.v3);
        EnvModel em;
        ASSERT_EQ(load_mip(em.model, lp, "CCCIIIII"), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_REOPT, reopt), 0);
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, tol), 0);
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, tol), 0);
        const Result r = solve(em.model);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, c.status);
        if (r.rc != 0 || r.status != KX_STATUS_OPTIMAL || c.status != KX_STATUS_OPTIMAL) continue;
        EXPECT_NEAR(r.obj, c.obj, 1e-6);
        ASSERT_EQ(r.x.size(), 8u);
        EXPECT_NEAR(r.x[2], 1.5, 1e-6);
        for (int j = 3; j < 8; ++j) EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-9) << "column " << j;
        expect_rows_met(lp, r.x, "optimum");
      }
    }
  }
}
