// Unit rows and cover rows against the equality set rows they contain, on hand-built
// models of binaries: every change is checked against the 0-1 points of the model as
// built, besides the row that results.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_gub_points.h"

using namespace mpretest;

namespace {

// The item lists of the working copy and the view of those that touch row r.
struct Items {
  std::vector<int> itemRow, colItemBegin, colItems, hits, list, colPos;
  GubItemLists L;
  Items(Work &w, int r) {
    int total = 0;
    gub_items_build(&w.ctx, &total, &itemRow, &colItemBegin);
    gub_items_fill(&w.ctx, itemRow, &colItemBegin, &colItems);
    hits.assign(itemRow.size(), 0);
    colPos.assign(static_cast<size_t>(w.ctx.n), 0);
    const auto &row = w.ctx.lp->rowMatrix[static_cast<size_t>(r)];
    for (size_t p = 0; p < row.size(); ++p) {
      const int j = row[p].index;
      colPos[static_cast<size_t>(j)] = -static_cast<int>(p + 1);
      for (int t = colItemBegin[static_cast<size_t>(j)]; t < colItemBegin[static_cast<size_t>(j) + 1]; ++t) {
        const int it = colItems[static_cast<size_t>(t)];
        if (hits[static_cast<size_t>(it)]++ == 0) list.push_back(it);
      }
    }
    L.colPos = colPos.data();
    L.itemHits = hits.data();
    L.itemRow = itemRow.data();
    L.items = list.data();
    L.nItems = static_cast<int>(list.size());
    L.colItems = colItems.data();
    L.colItemBegin = colItemBegin.data();
  }
};

struct RowCase {
  const char *name;
  std::vector<std::vector<double>> a;  // row 0 is r, row 1 the equality set row
  std::vector<double> b;
  int marked, result;
  std::vector<double> after;  // row 0 afterwards; empty: removed
  double rhs;
  int rewritten;
};

void check(Work &w, const kxtest::DenseLp &lp, const RowCase &k, int result, int rewritten) {
  EXPECT_EQ(result, k.result);
  EXPECT_EQ(rewritten, k.rewritten);
  EXPECT_EQ(mpre_row_removed(&w.ctx, 0), k.after.empty());
  if (!k.after.empty()) {
    EXPECT_EQ(row_of(w, 0, static_cast<int>(k.after.size())), k.after);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], k.rhs);
  }
  EXPECT_TRUE(same_points(lp, w));
}

}  // namespace

TEST(UnitMipPresolveGubUnitCoverRows, CoverRowsAgainstEqualitySetRows) {
  // Columns x1, x2, x3 (or y), z.
  const std::vector<RowCase> cases = {
      {"x1 + x2 + x3 >= 1 beside x1 + x2 + x3 = 1 goes", {{1, 1, 1, 0}, {1, 1, 1, 0}}, {1, 1}, 0, 2, {}, 0, 0},
      {"x1 + x2 + y >= 1 beside x1 + x2 + z = 1 is marked", {{1, 1, 1, 0}, {1, 1, 0, 1}}, {1, 1}, 0, 0, {1, 1, 1, 0}, 1,
       0},
      {"and in the marked pass becomes y - z >= 0", {{1, 1, 1, 0}, {1, 1, 0, 1}}, {1, 1}, 1, 0, {0, 0, 1, -1}, 0, 1},
      {"two opposing literals: the row always holds", {{-1, -1, 0, 1}, {1, 1, 1, 0}}, {-1, 1}, 0, 2, {}, 0, 0},
      {"a literal agreeing beside an opposing one leaves", {{-1, 1, 0, 1}, {1, 1, 1, 0}}, {0, 1}, 0, 1, {-1, 0, 0, 1}, 0,
       0},
  };
  for (const RowCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0}, k.a, k.b, "GE", {0, 0, 0, 0}, {1, 1, 1, 1});
    Work w(lp, "IIII");
    ASSERT_EQ(refreshed(w), 0);
    ASSERT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_SETCOVER);
    Items I(w, 0);
    int markedRows = 0, rewritten = 0;
    const int r = gub_covering_row_reduce(0, &w.ctx, &w.counts, I.L, k.marked, &markedRows, &rewritten);
    check(w, lp, k, r, rewritten);
    const bool marks = k.result == 0 && !k.marked;
    EXPECT_EQ(markedRows, marks ? 1 : 0);
    EXPECT_EQ((w.ctx.lp->rowFlags[0] & GUB_ROW_MARKED) != 0, marks);
  }
}

TEST(UnitMipPresolveGubUnitCoverRows, UnitRowsTakeTheSetRowsTheyContain) {
  // Columns x1, x2, x3, y, z.
  const std::vector<RowCase> cases = {
      {"x1 + x2 + x3 + y <= 2 becomes y <= 1", {{1, 1, 1, 1, 0}, {1, 1, 1, 0, 0}}, {2, 1}, 0, 2, {0, 0, 0, 1, 0}, 1, 0},
      {"x1 + x2 - y <= 0 becomes -y - z <= -1", {{1, 1, 0, -1, 0}, {1, 1, 0, 0, 1}}, {0, 1}, 0, 2, {0, 0, 0, -1, -1}, -1,
       1},
      {"x1 + x2 - x3 + y <= 2 becomes -2 x3 + y <= 1", {{1, 1, -1, 1, 0}, {1, 1, 1, 0, 0}}, {2, 1}, 0, 1,
       {0, 0, -2, 1, 0}, 1, 0},
      {"two of four agreeing: the set row is added", {{1, 1, -1, 1, -1}, {1, 1, 1, 0, 1}}, {1, 1}, 0, 1,
       {2, 2, 0, 1, 0}, 2, 0},
      {"mixed agreement beside a missing column changes nothing", {{1, -1, 0, 1, 0}, {1, 1, 0, 0, 1}}, {1, 1}, 0, 0,
       {1, -1, 0, 1, 0}, 1, 0},
      {"no column enters in the marked pass", {{1, 1, 0, -1, 0}, {1, 1, 0, 0, 1}}, {0, 1}, 1, 0, {1, 1, 0, -1, 0}, 0, 0},
  };
  for (const RowCase &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make({0, 0, 0, 0, 0}, k.a, k.b, "LE", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
    Work w(lp, "IIIII");
    ASSERT_EQ(refreshed(w), 0);
    // The routine reads rows of unit coefficients by their class.
    w.ctx.lp->rowClass[0] = ROWCLASS_BIN_UNIT;
    Items I(w, 0);
    int rewritten = 0;
    const int r = gub_unit_row_aggregate(0, &w.ctx, &w.counts, I.L, k.marked, &rewritten);
    if (k.name[0] == 'x' && k.after[3] == 1 && k.after[0] == 0 && k.after[2] == 0 && mpre_row_removed(&w.ctx, 0)) {
      // The row reductions may turn y <= 1 into a bound and drop the row.
      EXPECT_EQ(r, 2);
      EXPECT_TRUE(same_points(lp, w));
      continue;
    }
    check(w, lp, k, r, rewritten);
    if (k.after[2] == -2) {
      EXPECT_EQ(w.ctx.lp->rowClass[0], ROWCLASS_BIN_KNAP);
    }
  }
}
