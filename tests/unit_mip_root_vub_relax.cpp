// Variable-bound rows at the root move the explicit upper bounds that they already
// hold out of the working model's way; the root bounds stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

}  // namespace

TEST(RootVubRelax, TwoColumnRowRelaxesTheContinuousBound) {
  MipWork t;
  // x - 10 z <= 0, x continuous in [0, 10], z binary; max x - z.
  kxtest::DenseLp lp = rows({{1, -10}}, "L", {0}, {1, -1}, {0, 0}, {10, 1});
  lp.sense = KX_MAX;
  t.run_root(lp, "CB");
  BnbContext &c = *t.ctx;
  ASSERT_EQ(c.col_ub[0], 10.0);
  c.lpdata.colClass[1] = 14;
  EXPECT_EQ(mip_relax_vub_bounds(&c, 0), 0) << "detect mode changes nothing without tight rows";
  EXPECT_EQ(c.work_model->padU[0], 10.0);
  // The root set-up finds x implied integer (x = 10 z at every optimum): such a column
  // keeps its bound.
  ASSERT_TRUE(c.lpdata.colFlags[0] & 8u);
  EXPECT_EQ(mip_relax_vub_bounds(&c, 1), 0);
  EXPECT_EQ(c.work_model->padU[0], 10.0);
  c.lpdata.colFlags[0] &= ~8u;
  EXPECT_EQ(mip_relax_vub_bounds(&c, 1), 1);
  EXPECT_EQ(c.work_model->padU[0], 11.0) << "10 + max(1, 10 / 100)";
  EXPECT_EQ(c.col_ub[0], 10.0) << "the root bound stays";
  EXPECT_EQ(mip_relax_vub_bounds(&c, 1), 0) << "a bound already moved is left";
}

TEST(RootVubRelax, SwitchRowLiftsLargeBoundsAway) {
  MipWork t;
  // x1 + x2 - 20000 z <= 0 (class 27), x1 in [0, 20000], x2 in [0, 50].
  kxtest::DenseLp lp = rows({{1, 1, -20000}}, "L", {0}, {1, 1, -1}, {0, 0, 0}, {20000, 50, 1});
  lp.sense = KX_MAX;
  t.run_root(lp, "CCB");
  BnbContext &c = *t.ctx;
  c.lpdata.rowClass[0] = 27;
  EXPECT_EQ(mip_relax_vub_bounds(&c, 1), 1);
  EXPECT_EQ(c.work_model->padU[0], 1e30);
  EXPECT_EQ(c.work_model->padU[1], 50.0) << "20000 / 1 exceeds the bound 50: the row does not hold it";
}

// Through the whole solve: the caller's bounds are as loaded afterwards and the
// optimum stands (x = 10 z, max 2x - 3z - y with y + x <= 14, y continuous in [0, 5]).
TEST(RootVubRelax, SolveLeavesTheCallersBounds) {
  MipWork t;
  kxtest::DenseLp lp = rows({{1, -10, 0}, {1, 0, 1}}, "LL", {0, 14}, {2, -3, -1}, {0, 0, 0}, {10, 1, 5});
  lp.sense = KX_MAX;
  ASSERT_EQ(t.load(lp, "CBC"), 0);
  int st = -1;
  ASSERT_EQ(KXsolveMIP(t.m, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(t.m, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 17.0, 1e-6);
  for (int j = 0; j < 3; ++j) {
    double l = 0, u = 0;
    int nnz = 0;
    ASSERT_EQ(KXgetLPVariableDataj(t.m, j, nullptr, nullptr, &l, &u, &nnz, nullptr, nullptr), 0);
    EXPECT_EQ(l, lp.l[j]) << j;
    EXPECT_EQ(u, lp.u[j]) << j;
  }
}
