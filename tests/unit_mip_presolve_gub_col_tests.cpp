// Column tests and column eliminations of the group-wise row tightening, on hand-built
// working copies: the bounds a column's rows imply, the free singleton leaving through
// its row, and the free doubleton solved from one row and substituted into the other.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

constexpr double INF = 1e30;

}  // namespace

TEST(UnitMipPresolveGubColTests, ImpliedBoundFlags) {
  // Column 0 is asked about; flags 4: an upper bound implied, 2: a lower bound.
  struct Case {
    const char *name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *rowTypes, *colTypes;
    std::vector<double> l, u;
    unsigned flag16;  // column flag 16 on column 0
    unsigned flags;
  };
  const std::vector<Case> cases = {
      {"a <= row implies the upper bound", {{1, 1}}, {4}, "L", "CC", {0, 0}, {10, 10}, 0, 4},
      {"an equality implies both", {{1, 1}}, {4}, "E", "CC", {0, 0}, {10, 1}, 0, 6},
      {"a column of flag 16 gets nothing", {{1, 1}}, {4}, "E", "CC", {0, 0}, {10, 1}, 16, 0},
      {"a tiny coefficient implies nothing", {{1e-5, 1}}, {4}, "L", "CC", {0, 0}, {1e6, 10}, 0, 0},
      {"an implied bound of 1e8 or more sets no bit", {{1, 1}}, {2e8}, "L", "CC", {0, 0}, {1e9, 10}, 0, 0},
      {"an infinite other term implies nothing", {{1, 1}}, {4}, "L", "CC", {0, -INF}, {10, 10}, 0, 0},
      {"a looser implied bound sets no bit", {{1, 1}}, {4}, "L", "CC", {0, 0}, {3, 10}, 0, 0},
      {"a continuous column of the same bounds", {{1, 1}}, {4}, "E", "CC", {0, 0}, {3e9, 1}, 0, 6},
      {"an int32 upper sentinel is infinite", {{1, 1}}, {4}, "E", "IC", {0, 0}, {3e9, 1}, 0, 4},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({0, 0}, k.a, k.b, k.rowTypes, k.l, k.u), k.colTypes);
    ASSERT_EQ(refreshed(w), 0);
    w.ctx.lp->colFlags[0] |= k.flag16;
    unsigned flags = 0;
    gub_col_implied_bound_flags(0, &w.ctx, &flags);
    EXPECT_EQ(flags, k.flags);
  }
}

TEST(UnitMipPresolveGubColTests, ClassRowsOfAColumn) {
  // x0 <= 5 x1 is a variable-upper-bound row; x2 lies only in a set row.
  Work w(make({0, 0, 0, 0}, {{1, -5, 0, 0}, {0, 0, 1, 1}}, {0, 1}, "LL", {0, 0, 0, 0}, {5, 1, 1, 1}), "CIII");
  ASSERT_EQ(refreshed(w), 0);
  ASSERT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_VARBOUND);
  EXPECT_EQ(gub_col_in_class_rows(0, &w.ctx), 1);
  EXPECT_EQ(gub_col_in_class_rows(2, &w.ctx), 0);
  pre_remove_row(&w.ctx, 0, &w.counts);
  EXPECT_EQ(gub_col_in_class_rows(0, &w.ctx), 0);
}

TEST(UnitMipPresolveGubColTests, FreeSingletonLeavesThroughItsRow) {
  // Row 0: x0 + x1 + x2 >= 2 (x0 continuous, cost 3), row 1: x1 + x2 <= 1.
  struct Case {
    const char *name;
    const char *colTypes;
    std::vector<double> row1;
    unsigned flag16;
    int result;
  };
  const std::vector<Case> cases = {
      {"a continuous singleton leaves", "CCC", {0, 1, 1}, 0, 1},
      {"an integer column stays", "ICC", {0, 1, 1}, 0, 0},
      {"a column of two entries stays", "CCC", {1, 1, 1}, 0, 0},
      {"a column of flag 16 stays", "CCC", {0, 1, 1}, 16, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({3, 1, 2}, {{1, 1, 1}, k.row1}, {2, 1}, "GL", {0, 0, 0}, {10, 1, 1}), k.colTypes);
    ASSERT_EQ(refreshed(w), 0);
    w.ctx.lp->colFlags[0] |= k.flag16;
    std::vector<int> label = {1, 2, 3}, colWork = {0, 0, 0};
    const int nnz = w.counts.nnz, ncons = w.counts.ncons, nvars = w.counts.nvars, top = w.rec.intTop;
    EXPECT_EQ(gub_elim_free_col_singleton(0, &w.ctx, &w.counts, label.data(), nullptr, colWork.data(), 0), k.result);
    if (k.result == 0) {
      EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
      EXPECT_EQ(w.counts.nnz, nnz);
      EXPECT_EQ(w.rec.intTop, top);
      continue;
    }
    EXPECT_EQ(label, std::vector<int>({0, 0, 0}));
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.counts.nnz, nnz - 3);
    EXPECT_EQ(w.counts.ncons, ncons - 1);
    EXPECT_EQ(w.counts.nvars, nvars - 1);
    EXPECT_GT(w.rec.intTop, top);
    // 3 x0 = 3 (2 - x1 - x2): the constant 6 and the other costs lowered by 3.
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 6.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1], -2.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[2], -1.0);
  }
}

TEST(UnitMipPresolveGubColTests, SingletonEliminationClearsTheLinkMarks) {
  // Row 0: x0 + x1 <= 4 with x1 switched off by binary x2 (x1 <= 4 x2); x0 leaves.
  Work w(make({0, 0, 0}, {{1, 1, 0}, {0, 1, -4}}, {4, 0}, "LL", {0, 0, 0}, {10, 4, 1}), "CCI");
  ASSERT_EQ(refreshed(w), 0);
  std::vector<int> label = {1, 1, 0}, link = {0, 3, 0, 0}, colWork = {0, 1, 2};
  EXPECT_EQ(gub_elim_free_col_singleton(0, &w.ctx, &w.counts, label.data(), link.data(), colWork.data(), 0), 1);
  EXPECT_EQ(label, std::vector<int>({0, 0, 0}));
  EXPECT_EQ(colWork, std::vector<int>({0, 0, 0}));
}

TEST(UnitMipPresolveGubColTests, FreeDoubletonSubstitution) {
  // Columns x, y, j, z, w; row 0 the equality solved for j, row 1 the row that absorbs
  // it.  after: row 1 on the five columns (empty when nothing changes).
  struct Case {
    const char *name;
    std::vector<double> eq, ineq;
    double xnzSpare;  // nonzero budget beyond the live nonzeros
    int result;
    std::vector<double> after;
    double rhs;
  };
  const std::vector<Case> cases = {
      {"x and y cancel: z <= -3", {1, 1, 2, 0, 0}, {3, 3, 6, 1, 0}, 5, 2, {0, 0, 0, 1, 0}, -3},
      {"w enters the absorbing row", {1, 1, 2, 0, 1}, {3, 3, 6, 1, 0}, 5, 2, {0, 0, 0, 1, -3}, -3},
      {"y does not cancel", {1, 1, 2, 0, 0}, {3, 2, 6, 1, 0}, 5, 0, {}, 0},
      {"no room in the budget, even without new entries", {1, 1, 2, 0, 0}, {3, 3, 6, 1, 0}, 0, 0, {}, 0},
      {"one slot short of the entering column", {1, 1, 2, 0, 1}, {3, 3, 6, 1, 0}, 1, 0, {}, 0},
      {"a negligible new entry abandons", {1, 1, 2, 0, 1e-7}, {3, 3, 6, 1, 0}, 5, 0, {}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Work w(make({0, 0, 1, 0, 0}, {k.eq, k.ineq}, {4, 9}, "EL", {0, 0, -INF, 0, 0}, {1, 1, INF, 1, 1}), "CCCCC");
    ASSERT_EQ(refreshed(w), 0);
    w.ctx.XNZ = w.counts.nnz + static_cast<int>(k.xnzSpare) - w.ctx.nzL;
    std::vector<int> colWork(5, 0), colPos = {1, 1, 2, 3, 0};
    const std::vector<double> before = row_of(w, 1, 5);
    const int nnz = w.counts.nnz, top = w.rec.intTop;
    EXPECT_EQ(gub_col_doubleton_substitute(2, &w.ctx, &w.counts, colWork.data(), colPos.data(), 1), k.result);
    EXPECT_EQ(colWork, std::vector<int>(5, 0));
    if (k.result == 0) {
      EXPECT_EQ(row_of(w, 1, 5), before);
      EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
      EXPECT_EQ(w.ctx.colCount[2], 2);
      EXPECT_EQ(w.counts.nnz, nnz);
      EXPECT_EQ(w.rec.intTop, top);
      EXPECT_EQ(colPos, std::vector<int>({1, 1, 2, 3, 0}));
      continue;
    }
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_LT(w.ctx.colCount[2], 0);
    EXPECT_EQ(row_of(w, 1, 5), k.after);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[1], k.rhs);
    EXPECT_EQ(w.ctx.lp->rowClass[1], ROWCLASS_MIXED);
    EXPECT_EQ(colPos, std::vector<int>(5, 0));
    // j's cost 1 leaves through the equality: the constant 4/2, x and y lowered by 1/2.
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 2.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[0], -0.5);
    // Both copies agree, and the nonzero count is their size.
    int live = 0;
    for (int c = 0; c < 5; ++c) {
      for (const MpreEntry &e : w.ctx.lp->colMatrix[static_cast<size_t>(c)]) {
        EXPECT_EQ(e.index, 1) << "column " << c;
        EXPECT_EQ(e.value, k.after[static_cast<size_t>(c)]) << "column " << c;
        ++live;
      }
      if (w.ctx.colCount[c] >= 0) {
        EXPECT_EQ(w.ctx.colCount[c], k.after[static_cast<size_t>(c)] != 0 ? 1 : 0) << "column " << c;
      }
    }
    EXPECT_EQ(w.counts.nnz, live);
  }
}
