// The 'sp5' pass on hand-built working copies: integer columns of two live entries
// next to an equality row of three entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

double coef(const Work &w, int i, int j) {
  for (const MpreEntry &e : w.ctx.lp->rowMatrix[i])
    if (e.index == j) return e.value;
  return 0.0;
}

bool fixed_at(const Work &w, int j, double v) { return w.ctx.lb[j] == v && w.ctx.ub[j] == v; }

}  // namespace

// Columns u, v, j, w (binaries).  j sits in a three-member set row and one other row.
TEST(UnitMipPresolveSp5, SetRowBecomesEqualityWhereTheCostClosesItsSlack) {
  // u + v + j <= 1 and w - j <= 0 with j's cost -1: raising j closes the set row and
  // only loosens the other row.
  Work w(make({0, 0, -1, 1}, {{1, 1, 1, 0}, {0, 0, -1, 1}}, {1, 0}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
  ASSERT_EQ(refreshed(w), 0);
  EXPECT_EQ(mpre_pass_sp5(&w.ctx, &w.counts), MPRE_REDUCED);
  EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
  // With cost +1 on j the row stays an inequality.
  Work k(make({0, 0, 1, 1}, {{1, 1, 1, 0}, {0, 0, -1, 1}}, {1, 0}, "LL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
  ASSERT_EQ(refreshed(k), 0);
  EXPECT_EQ(mpre_pass_sp5(&k.ctx, &k.counts), MPRE_NONE);
  EXPECT_EQ(k.ctx.lp->rowSense[0], MPRE_SENSE_L);
}

TEST(UnitMipPresolveSp5, SetRowRepeatingTheEqualityOnThePair) {
  // Same literal of j in both rows: u + v + j = 1 fills u + v + j + w <= 1, so w goes
  // to 0 and the second row leaves.
  Work s(make({0, 0, 0, -1}, {{1, 1, 1, 0}, {1, 1, 1, 1}}, {1, 1}, "EL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
  ASSERT_EQ(refreshed(s), 0);
  EXPECT_EQ(mpre_pass_sp5(&s.ctx, &s.counts), MPRE_REDUCED);
  EXPECT_TRUE(fixed_at(s, 3, 0.0));
  EXPECT_TRUE(mpre_row_removed(&s.ctx, 1));
  // Complemented literal: u + v + (1 - j) + w <= 1 with u + v = 1 - j forces j = 1 and
  // u = v = 0, but w may still be 1 (the row is left as w <= 1).
  Work c(make({0, 0, 0, -1}, {{1, 1, 1, 0}, {1, 1, -1, 1}}, {1, 0}, "EL", {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII");
  ASSERT_EQ(refreshed(c), 0);
  EXPECT_EQ(mpre_pass_sp5(&c.ctx, &c.counts), MPRE_REDUCED);
  EXPECT_TRUE(fixed_at(c, 2, 1.0));
  EXPECT_TRUE(fixed_at(c, 0, 0.0));
  EXPECT_TRUE(fixed_at(c, 1, 0.0));
  EXPECT_EQ(c.ctx.lb[3], 0.0);
  EXPECT_EQ(c.ctx.ub[3], 1.0);
  EXPECT_FALSE(mpre_row_removed(&c.ctx, 1));
}

TEST(UnitMipPresolveSp5, ColumnComputedFromItsSetRowWhenAnotherSetRowHoldsThePair) {
  // Columns u, v, j, y, z.  u + v + j = 1; u + v + y <= 1 keeps the pair's literals to
  // at most one; j's other row 2j + z <= 2 becomes -2u - 2v + z <= 0.
  Work w(make({1, 2, 3, 0, -1}, {{1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 2, 0, 1}}, {1, 1, 2}, "ELL",
              {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
         "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  const int vars = w.counts.nvars, cons = w.counts.ncons;
  EXPECT_EQ(mpre_pass_sp5(&w.ctx, &w.counts), MPRE_REDUCED);
  EXPECT_LT(w.ctx.colCount[2], 0);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  EXPECT_EQ(w.counts.nvars, vars - 1);
  EXPECT_EQ(w.counts.ncons, cons - 1);
  EXPECT_DOUBLE_EQ(coef(w, 2, 0), -2.0);
  EXPECT_DOUBLE_EQ(coef(w, 2, 1), -2.0);
  EXPECT_DOUBLE_EQ(coef(w, 2, 4), 1.0);
  EXPECT_NEAR(w.ctx.rhs[2], 0.0, 1e-12);
  // j's cost 3 (1 - u - v) moved onto u and v and the constant.
  EXPECT_DOUBLE_EQ(w.ctx.cost[0], -2.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[1], -1.0);
  EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 3.0);
  // Without the second set row nothing keeps j within [0, 1]: no substitution.
  Work k(make({1, 2, 3, 0, -1}, {{1, 1, 1, 0, 0}, {0, 0, 2, 0, 1}}, {1, 2}, "EL", {0, 0, 0, 0, 0},
              {1, 1, 1, 1, 1}),
         "IIIII");
  ASSERT_EQ(refreshed(k), 0);
  EXPECT_EQ(mpre_pass_sp5(&k.ctx, &k.counts), MPRE_NONE);
  EXPECT_GE(k.ctx.colCount[2], 0);
}

TEST(UnitMipPresolveSp5, PairCancelledOutOfParallelRows) {
  // Columns u, v, j, y, z (integers).  u + 2v + 3j = 3 is no set row; 2u + 4v + z <= 5
  // is parallel to it on (u, v) and becomes z - 6j <= -1; j's other row is j + y <= 1.
  Work w(make({1, 1, 1, 1, 1}, {{1, 2, 3, 0, 0}, {2, 4, 0, 0, 1}, {0, 0, 1, 1, 0}}, {3, 5, 1}, "ELL",
              {0, 0, 0, 0, 0}, {3, 3, 1, 1, 9}),
         "IIIII");
  ASSERT_EQ(refreshed(w), 0);
  const int nnz = w.counts.nnz;
  EXPECT_EQ(mpre_pass_sp5(&w.ctx, &w.counts), MPRE_REDUCED);
  EXPECT_EQ(coef(w, 1, 0), 0.0);
  EXPECT_EQ(coef(w, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(coef(w, 1, 2), -6.0);
  EXPECT_DOUBLE_EQ(coef(w, 1, 4), 1.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], -1.0);
  EXPECT_EQ(w.counts.nnz, nnz - 1);
}
