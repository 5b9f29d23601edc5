// The elimination pass 'eli' and the substitution through two-binary equality set rows
// on hand-built working copies: the substituted rows, costs and records, the fill
// limit, bounds that the pivot row must imply, and the coefficient veto.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip/dual.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

// min y + x2, y - x1 - 2 x2 = 0.5, y + x1 >= 4.5, x1 + x2 <= 5 (y free): y leaves with
// the equality; the second row becomes 2 x1 + 2 x2 >= 4 and the costs 1, 3 (+0.5).
TEST(MipPresolveEli, FreeColumnLeavesThroughItsEquality) {
  Work w(make({0, 1, 1}, {{-1, -2, 1}, {1, 0, 1}, {1, 1, 0}}, {0.5, 4.5, 5}, "EGL", {0, 0, -1e30}, {5, 5, 1e30}),
         "IIC");
  EXPECT_EQ(eliminate(w, 100), 1);
  EXPECT_LT(w.ctx.colCount[2], 0);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 0), 2.0);
  EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 4.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[0], 1.0);
  EXPECT_DOUBLE_EQ(w.ctx.cost[1], 3.0);
  EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 0.5);
  EXPECT_EQ(w.counts.nvars, 2);
  EXPECT_EQ(w.counts.ncons, 2);
  EXPECT_GT(w.rec.intTop, 0);
}

TEST(MipPresolveEli, Refusals) {
  struct Case {
    const char *name;
    std::vector<double> lb, ub;
    int fill;
    int result;
  };
  // y - x1 - x2 = 0 and y + x3 >= 1: y brings x1 and x2 into the second row, while the
  // pivot row and y's entries leave (a net fill of -2).
  const Case cases[] = {
      {"free, fill within the limit", {0, 0, 0, -1e30}, {1, 1, 1, 1e30}, 1, 1},
      {"a net fill below zero within a zero limit", {0, 0, 0, -1e30}, {1, 1, 1, 1e30}, 0, 1},
      {"bounds implied by the row", {0, 0, 0, 0}, {1, 1, 1, 2}, 1, 1},
      {"a bound the row does not imply", {0, 0, 0, 0}, {1, 1, 1, 1.5}, 1, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({0, 0, 0, 1}, {{-1, -1, 0, 1}, {0, 0, 1, 1}}, {0, 1}, "EG", k.lb, k.ub), "IIIC");
    EXPECT_EQ(eliminate(w, k.fill), k.result);
    EXPECT_EQ(w.ctx.colCount[3] < 0, k.result == 1);
  }
}

// x0 + x1 = 1 makes x1 = 1 - x0 in the other rows.  The veto looks at the coefficient
// of x0 that the substitution produces: 0.5 - 1 is refused, 0.5 + 1 is not.
TEST(MipPresolveEli, SubstituteColsThroughSetEqualities) {
  {
    // x0 and x1 both have two entries: the second, x1, goes.
    Work w(make({0, 0, 0}, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, {1, 1, 1}, "ELL", {0, 0, 0}, {1, 1, 1}), "III");
    const int rows[] = {0};
    EXPECT_EQ(mprb_substitute_cols(&w.ctx, &w.counts, rows, 1), 1);
    EXPECT_LT(w.ctx.colCount[1], 0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 0), -1.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 0.0);
  }
  for (double aIs : {1.0, -1.0}) {
    SCOPED_TRACE(aIs);
    Work w(make({0, 0, 0}, {{1, 1, 0}, {0.5, aIs, 1}}, {1, 1}, "EL", {0, 0, 0}, {1, 1, 1}), "III");
    const int rows[] = {0};
    const bool refused = aIs > 0;
    EXPECT_EQ(mprb_substitute_cols(&w.ctx, &w.counts, rows, 1), refused ? 0 : 1);
    if (!refused) {
      EXPECT_DOUBLE_EQ(mpre_coef(&w.ctx, 1, 0), 1.5);
      EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 2.0);
    }
  }
  {
    // Two rows sharing x1: one substitution per call, the second in the next.
    Work w(make({0, 0, 0}, {{1, 1, 0}, {0, 1, 1}}, {1, 1}, "EE", {0, 0, 0}, {1, 1, 1}), "III");
    const int rows[] = {0, 1};
    EXPECT_EQ(mprb_substitute_cols(&w.ctx, &w.counts, rows, 2), 1);
    EXPECT_EQ(w.counts.nvars, 2);
    EXPECT_EQ(mprb_substitute_cols(&w.ctx, &w.counts, rows, 2), 1);
    EXPECT_EQ(w.counts.nvars, 1);
  }
}
