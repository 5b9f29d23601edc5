// The slack-column passes on hand-built working copies: 'sps' (an integer column with a
// cost that one inequality row holds back gets that row as an equality with a slack),
// the slacks appended between the pass rounds, and 'sp2', which takes slacks back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/prop/row_class.h"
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

// 'sp2' on slacks appended by hand to x + 2y (sense) b over integers x, y in [0, 2]:
// a zero-cost singleton that its equality bounds goes and the row is as before; one
// with a cost, a second entry, or a row no longer an equality stays.
TEST(UnitMipPresolveSps, AppendedSlackLeavesItsEquality) {
  struct Case {
    const char *name;
    char sense;
    double b;
    int change;  // 0 none, 1 a cost on the slack, 2 a second entry, 3 the row back to 'L'
    bool removed;
  };
  const std::vector<Case> cases = {
      {"'L' row", 'L', 3, 0, true},
      {"'G' row", 'G', 1, 0, true},
      {"slack with a cost", 'L', 3, 1, false},
      {"slack in two rows", 'L', 3, 2, false},
      {"row not an equality", 'L', 3, 3, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string rt = std::string(1, k.sense) + "L";
    Work w(make({1, 1}, {{1, 2}, {1, 1}}, {k.b, 4}, rt.c_str(), {0, 0}, {2, 2}), "II");
    ASSERT_EQ(refreshed(w), 0);
    const int vars = w.counts.nvars, nnz = w.counts.nnz;
    const double coef = k.sense == 'L' ? 1.0 : -1.0;
    const int j = mpre_append_column(&w.ctx, &w.counts, 0, coef, 0.0, 1e30);
    ASSERT_GE(j, 0);
    mpre_set_sense(&w.ctx, 0, MPRE_SENSE_E);
    if (k.change == 1) w.ctx.cost[j] = 0.5;
    if (k.change == 2) mpre_set_coef(&w.ctx, &w.counts, 1, j, 1.0);
    if (k.change == 3) mpre_set_sense(&w.ctx, 0, MPRE_SENSE_L);
    EXPECT_EQ(mpre_pass_sp2(&w.ctx, &w.counts), k.removed ? 1 : 0);
    if (!k.removed) {
      EXPECT_GE(w.ctx.colCount[j], 1);
      continue;
    }
    EXPECT_LT(w.ctx.colCount[j], 0);
    // The slack's value comes back from its row.
    const std::vector<int> ints = w.ints();
    ASSERT_GE(ints.size(), 2u);
    EXPECT_EQ(ints.back(), MIP_UNDO_FROM_ROW);
    EXPECT_EQ(ints[ints.size() - 2], j);
    EXPECT_EQ(w.ctx.lp->rowSense[0], k.sense == 'L' ? MPRE_SENSE_L : MPRE_SENSE_G);
    EXPECT_EQ(w.ctx.rhs[0], k.b);
    EXPECT_EQ(w.ctx.lp->rowMatrix[0].size(), 2u);
    EXPECT_EQ(w.counts.nvars, vars);
    EXPECT_EQ(w.counts.nnz, nnz);
  }
  {
    // x + 2y - s = 1 with s in [1, 5]: the row implies s <= 5, and s >= 1 stays as
    // x + 2y >= 2.
    Work w(make({1, 1}, {{1, 2}}, {1}, "G", {0, 0}, {2, 2}), "II");
    ASSERT_EQ(refreshed(w), 0);
    const int j = mpre_append_column(&w.ctx, &w.counts, 0, -1.0, 1.0, 5.0);
    ASSERT_GE(j, 0);
    mpre_set_sense(&w.ctx, 0, MPRE_SENSE_E);
    EXPECT_EQ(mpre_pass_sp2(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
    EXPECT_EQ(w.ctx.rhs[0], 2.0);
  }
}

// Slack columns between the pass rounds over three columns x, y (integer, [0, 3]) and z
// (continuous, [0, 3]) or a binary y: which inequality rows become equalities over an
// appended slack, and what the slack is.
TEST(UnitMipPresolveSps, SlackColumnsOnTheRowsThatTakeThem) {
  struct Case {
    const char *name;
    std::vector<double> row;  // coefficients of x, y, z
    char sense;
    double b;
    const char *types;
    int allowClass12;
    int rowClass;  // expected class of the row, 0: not checked
    bool slack;
  };
  const std::vector<Case> cases = {
      {"'L' row with a continuous column", {2, 1, 1}, 'L', 4, "IIC", 0, 0, true},
      {"'G' row with a continuous column", {2, 1, 1}, 'G', 1, "IIC", 0, 0, true},
      {"'E' row", {2, 1, 1}, 'E', 4, "IIC", 0, 0, false},
      {"one live entry", {0, 0, 1}, 'L', 2, "IIC", 0, 0, false},
      {"integer knapsack row", {2, 3, 1}, 'L', 7, "III", 0, ROWCLASS_INT_GENERAL, false},
      {"variable bound, class 12 not allowed", {0, -3, 1}, 'L', 0, "IIC", 0, ROWCLASS_VARBOUND, false},
      {"variable bound, class 12 allowed", {0, -3, 1}, 'L', 0, "IIC", 1, ROWCLASS_VARBOUND, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string rt(1, k.sense);
    const double yUp = k.rowClass == ROWCLASS_VARBOUND ? 1 : 3;
    Work w(make({1, 1, 1}, {k.row}, {k.b}, rt.c_str(), {0, 0, 0}, {3, yUp, 3}), k.types);
    ASSERT_EQ(refreshed(w), 0);
    if (k.rowClass) {
      ASSERT_EQ(w.ctx.lp->rowClass[0], k.rowClass);
    }
    const int n = w.ctx.n, vars = w.counts.nvars, nnz = w.counts.nnz;
    EXPECT_EQ(mpre_add_slack_columns(&w.ctx, &w.counts, k.allowClass12), k.slack ? 1 : 0);
    if (!k.slack) {
      EXPECT_EQ(w.ctx.n, n);
      EXPECT_EQ(w.ctx.lp->rowSense[0], k.sense == 'L' ? MPRE_SENSE_L : k.sense == 'G' ? MPRE_SENSE_G : MPRE_SENSE_E);
      continue;
    }
    ASSERT_EQ(w.ctx.n, n + 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
    EXPECT_EQ(w.ctx.rhs[0], k.b);
    EXPECT_EQ(w.counts.nvars, vars + 1);
    EXPECT_EQ(w.counts.nnz, nnz + 1);
    EXPECT_EQ(w.ctx.lb[n], 0.0);
    EXPECT_GE(w.ctx.ub[n], 1e30);
    EXPECT_EQ(w.ctx.cost[n], 0.0);
    EXPECT_FALSE(mpre_is_int(&w.ctx, n));
    ASSERT_EQ(w.ctx.lp->colMatrix[n].size(), 1u);
    EXPECT_EQ(w.ctx.lp->colMatrix[n][0].index, 0);
    EXPECT_EQ(w.ctx.lp->colMatrix[n][0].value, k.sense == 'L' ? 1.0 : -1.0);
    // The row-wise copy holds the slack too, and 'sp2' gives the row back as it was.
    bool inRow = false;
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) inRow = inRow || (e.index == n && e.value != 0.0);
    EXPECT_TRUE(inRow);
    EXPECT_EQ(mpre_pass_sp2(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], k.sense == 'L' ? MPRE_SENSE_L : MPRE_SENSE_G);
    EXPECT_EQ(w.ctx.rhs[0], k.b);
    EXPECT_EQ(w.counts.nvars, vars);
  }
}
