// The 'sps' closing pass on hand-built working copies: an integer column with a cost
// that one inequality row holds back gets that row as an equality with a slack.
#include <gtest/gtest.h>

#include <vector>

#include "unit_mip_presolve_work.h"

using namespace mpretest;

TEST(UnitMipPresolveSps, OneSidedRowOfACostlyIntegerGetsASlack) {
  struct Case {
    const char *name;
    double cost;       // of x (minimised)
    char sense;        // of the row 2x + 3z + y (sense) 7.5
    double yLower, yUpper;  // continuous y
    bool slack;
  };
  const std::vector<Case> cases = {
      {"G row holds x down, cost pushes down", 1.0, 'G', 0, 1e30, true},
      {"L row holds x up, cost pushes up", -1.0, 'L', -1e30, 0, true},
      {"cost pushes away from the row", -1.0, 'G', 0, 1e30, false},
      {"no cost", 0.0, 'G', 0, 1e30, false},
      {"bounded side complete", 1.0, 'G', 0, 4.0, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string rt(1, k.sense);
    Work w(make({k.cost, 0.0, 0.25}, {{2, 3, 1}}, {7.5}, rt.c_str(), {0, 0, k.yLower}, {5, 4, k.yUpper}), "IIC");
    ASSERT_EQ(refreshed(w), 0);
    const int n = w.ctx.n, vars = w.counts.nvars, nnz = w.counts.nnz;
    const int made = mpre_pass_sps(&w.ctx, &w.counts);
    if (!k.slack) {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(w.ctx.n, n);
      continue;
    }
    ASSERT_EQ(made, 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
    ASSERT_EQ(w.ctx.n, n + 1);
    EXPECT_EQ(w.counts.nvars, vars + 1);
    EXPECT_EQ(w.counts.nnz, nnz + 1);
    EXPECT_EQ(w.ctx.lb[n], 0.0);
    EXPECT_GE(w.ctx.ub[n], 1e30);
    EXPECT_EQ(w.ctx.cost[n], 0.0);
    ASSERT_EQ(w.ctx.lp->colMatrix[n].size(), 1u);
    EXPECT_EQ(w.ctx.lp->colMatrix[n][0].value, k.sense == 'L' ? 1.0 : -1.0);
  }
}
