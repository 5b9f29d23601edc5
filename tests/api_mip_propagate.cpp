// Node tightening through the public header: rows that leave an integer column no value
// close the search at once, and small models whose nodes are tightened keep their optima.
#include <gtest/gtest.h>

#include <algorithm>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

// 1 <= 3x <= 2 with x integer in [0, 5]: the rows give x >= 1 and x <= 0.
TEST(ApiMipPropagate, RowsWithoutAnIntegerValueAreInfeasibleAtOnce) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {1};
  lp.a = {{3}, {3}};
  lp.b = {1, 2};
  lp.types = "GL";
  lp.l = {0};
  lp.u = {5};
  ASSERT_EQ(load_mip(em.model, lp, "I"), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  int branches = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
  EXPECT_LE(branches, 1);
}

// Tightened nodes keep the optimum: a knapsack with a general integer and binaries,
// both senses, with and without the node tightening levels.
TEST(ApiMipPropagate, TightenedNodesKeepTheOptimum) {
  for (int level : {686, 0}) {
    for (int sense : {KX_MAX, KX_MIN}) {
      EnvModel em;
      kxtest::DenseLp lp;
      lp.sense = sense;
      const double s = sense == KX_MAX ? 1.0 : -1.0;
      lp.c = {5 * s, 4 * s, 3 * s, 7 * s};
      lp.a = {{2, 3, 1, 4}, {1, 1, 1, 1}, {3, 0, 2, 5}};
      lp.b = {11, 4, 12};
      lp.types = "LLL";
      lp.l = {0, 0, 0, 0};
      lp.u = {3, 1, 1, 2};
      ASSERT_EQ(load_mip(em.model, lp, "IBBI"), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, level), 0);
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      // The optimum by enumeration.
      double best = -1e30;
      for (int a = 0; a <= 3; ++a)
        for (int b = 0; b <= 1; ++b)
          for (int c = 0; c <= 1; ++c)
            for (int d = 0; d <= 2; ++d) {
              if (2 * a + 3 * b + c + 4 * d > 11 || a + b + c + d > 4 || 3 * a + 2 * c + 5 * d > 12)
                continue;
              best = std::max(best, 5.0 * a + 4 * b + 3 * c + 7 * d);
            }
      EXPECT_NEAR(r.obj, s * best, 1e-6) << level << " " << sense;
    }
  }
}

// A row classed as a switching row when x1 was a general integer in [0, 2]
// (-11 x0 + x1 + x3 + x4 <= 0, x0 the switch).  Probing shrinks x1 to [0, 1]; fixing it
// at 1 must not close the row's other columns as if x1 were the switch.  Doing so cut
// off the optimum 7.375 (x = 1, 1, 2, 0, 0.375, 0.25, 0.125) once the rounding's 7.3333
// was known.
TEST(ApiMipPropagate, ColumnThatBecameBinaryIsNotTheRowsSwitch) {
  for (int level : {0, -1}) {
    for (int heu : {0, -1}) {
      EnvModel em;
      kxtest::DenseLp lp;
      lp.sense = KX_MAX;
      lp.c = {2, 1, 3, -2, -3, -2, 0};
      lp.a = {{-11, 1, 0, 1, 1, 0, 0},
              {0, 0, 0, 0, -1, 1, 1},
              {0, 1, 0, 0, 1, 0, 0},
              {-2, 1, 2, 3, -1, 0, 3},
              {-1, 0, 2, -3, 2, 1, 0}};
      lp.b = {0, 0, 0, 3, 4};
      lp.types = "LEGLE";
      lp.l = {0, 0, 0, 0, 0, 0, 0};
      lp.u = {1, 2, 5, 4, 5, 2, 3};
      ASSERT_EQ(load_mip(em.model, lp, "IIICCCC"), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      if (heu >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, heu), 0);
      }
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 7.375, 1e-7) << level << " " << heu;
      EXPECT_NEAR(r.bound, 7.375, 1e-6) << level << " " << heu;
    }
  }
}
