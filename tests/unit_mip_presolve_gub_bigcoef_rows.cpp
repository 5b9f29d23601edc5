// Clique reductions on a row of unit binaries and one large coefficient, on hand-built
// models of binaries: the row strengthened by an item that ties its columns to the
// large one, a binary fixed by an item it clashes with, and rows without exactly one
// large coefficient left alone.  Every change is checked against the 0-1 points.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

TEST(UnitMipPresolveGubBigCoefRows, ItemsAgainstTheLargeColumn) {
  // Columns x1, x2, x3, y; row 0 the treated row, row 1 the item's set row.
  struct Case {
    const char *name;
    std::vector<double> row0, row1;
    double rhs1;
    const char *types;
    int result;
    std::vector<double> after;
    std::vector<int> touched;
  };
  const std::vector<Case> cases = {
      {"x1 + x2 + (1 - y) <= 1 turns the row into x3 - y <= 0", {1, 1, 1, -3}, {1, 1, 0, -1}, 0, "LL", 2, {0, 0, 1, -1}, {}},
      {"y + x1 <= 1 fixes x1 at 0", {1, 1, 1, -3}, {1, 0, 0, 1}, 1, "LL", 1, {0, 1, 1, -3}, {0}},
      {"a row of two large coefficients is left alone", {1, 1, 2, -3}, {1, 1, 0, -1}, 0, "LL", 0, {1, 1, 2, -3}, {}},
      {"x1 + x2 = 2y beside (1 - x1) + (1 - x2) + y <= 1 settles every column", {1, 1, 0, -2}, {-1, -1, 0, 1}, -1,
       "EL", 1, {0, 0, 0, 0}, {0, 1, 3}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0}, {k.row0, k.row1}, {0, k.rhs1}, k.types, {0, 0, 0, 0}, {1, 1, 1, 1});
    Work w(lp, "IIII");
    ASSERT_EQ(refreshed(w), 0);
    int total = 0;
    std::vector<int> itemRow, colItemBegin, colItems, buf, touched;
    gub_items_build(&w.ctx, &total, &itemRow, &colItemBegin);
    gub_items_fill(&w.ctx, itemRow, &colItemBegin, &colItems);
    std::vector<int> colPos(4, 0), hits(itemRow.size(), 0);
    GubBigCoefItems I;
    I.itemRow = &itemRow;
    I.colItemBegin = &colItemBegin;
    I.colItems = &colItems;
    I.colPos = colPos.data();
    I.itemHits = hits.data();
    I.itemBuf = &buf;
    I.touched = &touched;
    EXPECT_EQ(gub_bigcoef_row_reduce(&w.ctx, &w.counts, 0, &I), k.result);
    EXPECT_EQ(row_of(w, 0, 4), k.after);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), k.types[0] == 'E');
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 0.0);
    EXPECT_EQ(touched, k.touched);
    EXPECT_EQ(colPos, std::vector<int>(4, 0));
    EXPECT_EQ(hits, std::vector<int>(itemRow.size(), 0));
    EXPECT_TRUE(same_points(lp, w));
  }
}
