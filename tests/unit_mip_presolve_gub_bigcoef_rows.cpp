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

namespace {

// The item lists of the working copy and the arrays the class-6 routine is lent:
// colPos over n columns, the hit counters over the items plus extraHits.
struct Lists {
  std::vector<int> itemRow, colItemBegin, colItems, buf, touched, colPos, hits;
  GubBigCoefItems I;
  Lists(Work &w, int n, int extraHits) {
    int total = 0;
    gub_items_build(&w.ctx, &total, &itemRow, &colItemBegin);
    gub_items_fill(&w.ctx, itemRow, &colItemBegin, &colItems);
    colPos.assign(static_cast<size_t>(n), 0);
    hits.assign(itemRow.size() + static_cast<size_t>(extraHits), 0);
    I.itemRow = &itemRow;
    I.colItemBegin = &colItemBegin;
    I.colItems = &colItems;
    I.colPos = colPos.data();
    I.itemHits = hits.data();
    I.itemBuf = &buf;
    I.touched = &touched;
  }
  Lists(const Lists &) = delete;
};

}  // namespace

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
    Lists L(w, 4, 0);
    EXPECT_EQ(gub_bigcoef_row_reduce(&w.ctx, &w.counts, 0, &L.I), k.result);
    EXPECT_EQ(row_of(w, 0, 4), k.after);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), k.types[0] == 'E');
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 0.0);
    EXPECT_EQ(L.touched, k.touched);
    EXPECT_EQ(L.colPos, std::vector<int>(4, 0));
    EXPECT_EQ(L.hits, std::vector<int>(L.itemRow.size(), 0));
    EXPECT_TRUE(same_points(lp, w));
  }
}

TEST(UnitMipPresolveGubBigCoefRows, RowsWhoseRightHandSideMovedFromTheLargeCoefficient) {
  // Columns x0, x3, x4 (x3 the large column); row 0 the treated row, row 1 the item.
  // With beta (the literal right-hand side) other than |a_b| the row no longer says
  // "l_b = 1 switches every unit off": case T must not rewrite it, nor case X fix x0.
  struct Case {
    const char *name;
    std::vector<double> row0, row1;
    double rhs0, rhs1;
  };
  const std::vector<Case> cases = {
      {"x0 - 2x3 + x4 <= -1 beside x0 + (1 - x3) <= 1 (T would give -x3 + x4 <= -1)", {1, -2, 1}, {1, -1, 0}, -1, 0},
      {"x0 - 2x3 + x4 <= 1 beside x0 + x3 <= 1 (X would fix x0)", {1, -2, 1}, {1, 1, 0}, 1, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make({0, 0, 0}, {k.row0, k.row1}, {k.rhs0, k.rhs1}, "LL", {0, 0, 0}, {1, 1, 1});
    Work w(lp, "III");
    ASSERT_EQ(refreshed(w), 0);
    Lists L(w, 3, 2);
    EXPECT_EQ(gub_bigcoef_row_reduce(&w.ctx, &w.counts, 0, &L.I), 0);
    EXPECT_EQ(row_of(w, 0, 3), k.row0);
    EXPECT_TRUE(same_points(lp, w));
  }
}
