// Row tightening with group-wise activity on hand-built rows split into GUB groups and
// groups of their own: the row tests, the bounds of own-group columns (with integer
// rounding), the fixings of GUB members, and the elimination of an integer column whose
// bounds only the group-wise activity implies.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

TEST(UnitMipPresolveGubGroupTighten, RowTestsBoundsAndFixings) {
  // Columns x, y1, y2; row 0 is ax x + y1 + y2 (sense) b, row 1 the set row y1 + y2 <= 1;
  // y1, y2 form GUB group 1 and x a group of its own (label 2).
  struct Case {
    const char *name;
    double ax, b;
    const char *colTypes;
    double ux;
    unsigned flags0;  // column flags of x
    int mode, result;
    int sense;        // of row 0 afterwards, 9 for removed
    std::vector<double> lb, ub;
  };
  const int L = MPRE_SENSE_L, E = MPRE_SENSE_E, GONE = 9;
  const std::vector<Case> cases = {
      {"an integer bound from R = 7.5 is 2", 3, 7.5, "III", 10, 0, 0, 0, L, {0, 0, 0}, {2, 1, 1}},
      {"ftol and itol keep R = 6 - 3.5e-6 at 2", 3, 6 - 3.5e-6, "III", 10, 0, 0, 0, L, {0, 0, 0}, {2, 1, 1}},
      {"R = 6 - 1e-5 gives 1", 3, 6 - 1e-5, "III", 10, 0, 0, 0, L, {0, 0, 0}, {1, 1, 1}},
      {"a row that cannot be violated goes in mode 0", 1, 2, "III", 1, 0, 0, 1, GONE, {0, 0, 0}, {1, 1, 1}},
      {"but stays in mode 1", 1, 2, "III", 1, 0, 1, 0, L, {0, 0, 0}, {1, 1, 1}},
      {"a row that cannot be met", 1, -1, "III", 1, 0, 0, -1, L, {0, 0, 0}, {1, 1, 1}},
      {"a pinned row becomes an equality and fixes its columns", 1, 0, "III", 1, 0, 0, 0, E, {0, 0, 0}, {0, 0, 0}},
      {"a continuous column keeps 10 when 9.5 is implied", 1, 9.5, "CII", 10, 0, 0, 0, L, {0, 0, 0}, {10, 1, 1}},
      {"unless its flag allows the tightening", 1, 9.5, "CII", 10, GUB_COL_TIGHTEN_BOUNDS, 0, 0, L, {0, 0, 0},
       {9.5, 1, 1}},
      {"a bound within zt of the lower one fixes it", 1, 1e-11, "CII", 10, 0, 0, 0, E, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({0, 0, 0}, {{k.ax, 1, 1}, {0, 1, 1}}, {k.b, 1}, "LL", {0, 0, 0}, {k.ux, 1, 1}), k.colTypes);
    // The refresh finds the row that cannot be met by itself; the routine must too.
    EXPECT_EQ(refreshed(w), k.result < 0 ? 1 : 0);
    w.ctx.lp->colFlags[0] |= k.flags0;
    Grouped G;
    group_row(w, 0, {2, 1, 1}, {k.colTypes[0] == 'C' ? GUB_KIND_CONTINUOUS : k.ux == 1 ? 1 : GUB_KIND_INTEGER, 1, 1}, 1,
              2, &G);
    const double smax = G.R.slackMax;
    EXPECT_EQ(gub_row_group_tighten(&w.ctx, &w.counts, &G.R, k.mode), k.result);
    if (k.sense == GONE) {
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
      EXPECT_EQ(G.colPos, std::vector<int>(3, 0));
      continue;
    }
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    if (k.result < 0) continue;
    EXPECT_EQ(w.ctx.lp->rowSense[0], k.sense);
    for (int j = 0; j < 3; ++j) {
      EXPECT_DOUBLE_EQ(w.ctx.lb[j], k.lb[static_cast<size_t>(j)]) << "column " << j;
      EXPECT_DOUBLE_EQ(w.ctx.ub[j], k.ub[static_cast<size_t>(j)]) << "column " << j;
      // A fixed column has left the model and its group.
      EXPECT_EQ(w.ctx.colCount[j] < 0, k.lb[static_cast<size_t>(j)] == k.ub[static_cast<size_t>(j)]) << "column " << j;
    }
    if (k.ax == 3 && k.ub[0] < 10) {
      // The integer tightening lists x with its bit and moves the maximum-side slack.
      EXPECT_EQ(G.R.touched, std::vector<int>({0}));
      EXPECT_EQ(G.colMark[0], 4);
      EXPECT_EQ(G.R.changed, 1);
      EXPECT_DOUBLE_EQ(G.R.slackMax, smax + 3 * (10 - k.ub[0]));
    }
    if (k.ub[1] == 0) {
      EXPECT_EQ(G.R.groupMinPos[0], -1);
      EXPECT_EQ(G.R.groupMaxPos[0], -1);
      EXPECT_EQ(G.R.repeat, 1);
    }
  }
}

TEST(UnitMipPresolveGubGroupTighten, IntegerColumnLeavesThroughTheRow) {
  // x + y1 + y2 - w = 3 (times f) with x integer on [2, 3] and in no other row; y1, y2 a
  // GUB group from the set row y1 + y2 <= 1, w a binary of its own in two more rows.
  // The plain activity implies neither bound of x, the group-wise maximum x >= 2: x
  // leaves and the row becomes y1 + y2 - w >= 0, unless the coefficients are not of
  // unit magnitude.
  for (double f : {1.0, 2.0}) {
    SCOPED_TRACE(f);
    Work w(make({1, 0, 0, 0, 0, 0},
                {{f, f, f, -f, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 1}}, {3 * f, 1, 1, 1},
                "ELLL", {2, 0, 0, 0, 0, 0}, {3, 1, 1, 1, 1, 1}),
           "IIIIII");
    ASSERT_EQ(refreshed(w), 0);
    unsigned plain = 0;
    gub_col_implied_bound_flags(0, &w.ctx, &plain);
    EXPECT_EQ(plain, 0u);
    Grouped G;
    group_row(w, 0, {2, 1, 1, 3, 0, 0}, {GUB_KIND_INTEGER, 1, 1, 1, 0, 0}, 1, 3, &G);
    const int top = w.rec.intTop, nnz = w.counts.nnz;
    const int result = gub_row_group_tighten(&w.ctx, &w.counts, &G.R, 0);
    if (f == 2.0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(w.ctx.colCount[0], 1);
      EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
      continue;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(G.R.entriesChanged, 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(G.colPos[0], 0);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_G);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 0.0);
    EXPECT_EQ(row_of(w, 0, 6), std::vector<double>({0, 1, 1, -1, 0, 0}));
    EXPECT_EQ(w.counts.nnz, nnz - 1);
    EXPECT_GT(w.rec.intTop, top);
    // x's cost moves to the constant (3) and onto the row's other columns.
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 3.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1], -1.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[3], 1.0);
  }
}

namespace {

// Columns x2 (0, continuous, own group), x1 (1, continuous on [0, 5], linked: positive
// only with y1 = 1), z (2) and y1 (3) binaries; row 0 is x1 + x2 - 3z <= b, row 1 the
// set row y1 + z <= 1, row 2 x1 <= 5 y1.  x1 and z form GUB group 1.
struct Linked {
  Work w;
  Grouped G;
  std::vector<int> link = {0, 4, 0, 0, 0};
  explicit Linked(double b)
      : w(make({0, 0, 0, 0}, {{1, 1, -3, 0}, {0, 0, 1, 1}, {0, 1, 0, -5}}, {b, 1, 0}, "LLL", {0, 0, 0, 0},
               {10, 5, 1, 1}),
          "CCII") {
    EXPECT_EQ(refreshed(w), 0);
    group_row(w, 0, {2, 1, 1, 0}, {GUB_KIND_CONTINUOUS, 1, 1, 0}, 1, 2, &G);
    G.colWork[1] = 1, G.colWork[3] = 2;
    G.R.slackMax = b - (5 + 10);  // x1 counts with 1 * ub
  }
};

}  // namespace

TEST(UnitMipPresolveGubGroupTighten, LinkedColumnsAndTheirBinaries) {
  {
    SCOPED_TRACE("no room for x1: y1 goes to 0, x1 keeps its bounds");
    Linked L(-1);
    EXPECT_EQ(gub_vub_row_tighten(&L.w.ctx, &L.w.counts, &L.G.R, L.link.data()), 0);
    EXPECT_LT(L.w.ctx.colCount[3], 0);
    EXPECT_EQ(L.w.ctx.ub[3], 0.0);
    EXPECT_EQ(L.w.ctx.lb[1], 0.0);
    EXPECT_EQ(L.w.ctx.ub[1], 5.0);
    EXPECT_GE(L.w.ctx.colCount[1], 0);
    EXPECT_EQ(L.G.colMark[3], 1);
  }
  {
    SCOPED_TRACE("room within zt of 0: x1 is fixed at its lower bound");
    Linked L(0);
    EXPECT_EQ(gub_vub_row_tighten(&L.w.ctx, &L.w.counts, &L.G.R, L.link.data()), 0);
    EXPECT_LT(L.w.ctx.colCount[1], 0);
    EXPECT_EQ(L.w.ctx.ub[1], 0.0);
    EXPECT_GE(L.w.ctx.colCount[3], 0);
    EXPECT_EQ(L.G.R.groupMinPos[0], 2);
    EXPECT_EQ(L.G.R.groupMaxPos[0], 2);
  }
  {
    SCOPED_TRACE("a linked entry at upper bound 0 is never an extreme");
    Linked L(0);
    mpre_set_ub(&L.w.ctx, 1, 0.0);
    // z leaves group 1, which keeps only x1, now at value 0.
    L.G.colPos[2] = 0;
    gub_vub_group_minmax_update(0, &L.G.R, &L.w.ctx, L.link.data());
    EXPECT_EQ(L.G.R.groupMinPos[0], -1);
    EXPECT_EQ(L.G.R.groupMaxPos[0], -1);
  }
}

TEST(UnitMipPresolveGubGroupTighten, RemovedRowClearsTheLinkMarks) {
  // x1 + x2 - 3z <= 16 cannot be violated (x1 counts with 5, x2 with 10, z with 0).
  Linked L(16);
  L.G.R.slackMax = 1;
  EXPECT_EQ(gub_vub_row_tighten(&L.w.ctx, &L.w.counts, &L.G.R, L.link.data()), 1);
  EXPECT_TRUE(mpre_row_removed(&L.w.ctx, 0));
  EXPECT_EQ(L.G.colWork, std::vector<int>(4, 0));
  EXPECT_EQ(L.G.colPos, std::vector<int>(4, 0));
}
