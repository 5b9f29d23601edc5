// Column classification and variable-bound records: lock classes, exception rows,
// switch marks, the records collected from switched pairs and their recheck after a
// change, and the integer bounds that equality rows give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/prop/col_class.h"
#include "mip/prop/vub_records.h"
#include "unit_mip_support.h"
#include "unit_root_support.h"

using miptest::rows;
using roottest::Records;

namespace {

struct Classified {
  std::vector<int> work;
  explicit Classified(Records &r) {
    EXPECT_EQ(r.classify(), 0);
    work.assign(2 * r.d.nCols, 7);
    std::vector<double> cost(r.d.nCols);
    EXPECT_EQ(KXgetLPData(r.m, nullptr, nullptr, cost.data(), nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(prop_classify_columns(r.m, &r.d, r.d.colClass.data(), r.d.rowClass.data(),
                                    r.ip.colToInt, nullptr, r.d.lower.data(), r.d.upper.data(),
                                    cost.data(), r.d.rhs.data(), work.data(), 0, 1),
              0);
  }
  int pair(const Records &r, int j) const { return work[r.d.nCols + j]; }
};

}  // namespace

TEST(ColumnClass, LockClassesAndExceptionRows) {
  // Rows: 0 x0 + x1 <= 4, 1 x1 + x2 = 3, 2 x1 + x3 <= 5, 3 x3 - x4 >= 1; x5 fixed.
  Records r(rows({{1, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, -1, 0}},
                 "LELG", {4, 3, 5, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 2}, {5, 5, 5, 5, 5, 2}),
            "CCCCCC");
  Classified c(r);
  const short *cls = r.d.colClass.data();
  EXPECT_EQ(cls[0], COLCLASS_LOCK_UP);
  EXPECT_EQ(c.pair(r, 0), 0) << "a single 'L' row is the exception row";
  EXPECT_TRUE(r.d.colFlags[0] & COLF_ONE_LOCK);
  EXPECT_EQ(cls[1], COLCLASS_MIXED_EQ);
  EXPECT_EQ(c.pair(r, 1), 1) << "one equality and two up-locks: the equality row";
  EXPECT_TRUE(r.d.colFlags[1] & COLF_EXCEPTION_ROW);
  EXPECT_EQ(cls[2], COLCLASS_EQ_SINGLE_BOUNDED);
  EXPECT_EQ(cls[3], COLCLASS_MIXED) << "up in row 2, down in row 3 ('G', +1)";
  EXPECT_EQ(cls[4], COLCLASS_LOCK_UP) << "-1 in a 'G' row locks upward";
  EXPECT_EQ(cls[5], COLCLASS_FIXED);
}

TEST(ColumnClass, BinarySwitchingAContinuousColumnFromBothSides) {
  // x - 10 y <= 0 and x - 2 y >= 0: y is class 14 with x as its partner, x is switched.
  Records r(rows({{1, -10}, {1, -2}}, "LG", {0, 0}, {0, 0}, {0, 0}, {1e30, 1}), "CB");
  Classified c(r);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_VARBOUND);
  EXPECT_EQ(r.d.rowClass[1], ROWCLASS_VARBOUND);
  EXPECT_EQ(r.d.colClass[1], COLCLASS_UP_ONE_VARBOUND);
  EXPECT_EQ(c.work[1], 0);
  EXPECT_TRUE(r.d.colFlags[0] & COLF_SWITCHED);
  EXPECT_TRUE(r.d.colFlags[1] & COLF_SWITCH_BINARY);

  // The variable-bound record (y, x, lower row 1, upper row 0, 2), rechecked after a
  // change of the lower row.
  VubList list{};
  std::vector<int> used(r.d.nCols, 5);
  EXPECT_EQ(prop_collect_vub_rows(r.m, &r.d, &r.ip, r.d.lower.data(), r.d.upper.data(),
                                  r.d.rhs.data(), &list, used.data()),
            1);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.records[0].binary, 1);
  EXPECT_EQ(list.records[0].column, 0);
  EXPECT_EQ(list.records[0].lowerRow, 1);
  EXPECT_EQ(list.records[0].upperRow, 0);
  EXPECT_DOUBLE_EQ(list.records[0].value, 2.0);
  EXPECT_EQ(used[0], 1);
  EXPECT_EQ(used[1], 0);
  EXPECT_EQ(list.recordOf[0], 1);
  EXPECT_EQ(list.recordOf[1], 1);
  EXPECT_EQ(prop_is_vub_pair(0, &r.d, &r.ip, r.d.lower.data(), r.d.upper.data(), r.d.rhs.data(),
                             &list, nullptr),
            1);
  r.d.rowMatrix[1][1].value = -3.0;  // x - 3 y >= 0 now
  EXPECT_EQ(prop_is_vub_pair(0, &r.d, &r.ip, r.d.lower.data(), r.d.upper.data(), r.d.rhs.data(),
                             &list, nullptr),
            1);
  EXPECT_DOUBLE_EQ(list.records[0].value, 3.0);
  r.d.rhs[1] = 1.0;  // no longer a pair with a zero right-hand side
  EXPECT_EQ(prop_is_vub_pair(0, &r.d, &r.ip, r.d.lower.data(), r.d.upper.data(), r.d.rhs.data(),
                             &list, nullptr),
            0);
  EXPECT_EQ(prop_is_vub_pair(1, &r.d, &r.ip, nullptr, nullptr, nullptr, &list, nullptr), 0);
  prop_vub_list_free(&list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.records, nullptr);
}

TEST(ColumnClass, IntegerSwitchedByItsOnlyRow) {
  // z - 5 y <= 0 is y's only row, y has cost 1: the record (y, z, -1, -1, 1).
  Records r(rows({{1, -5}}, "L", {0}, {0, 1}, {0, 0}, {5, 1}), "IB");
  Classified c(r);
  EXPECT_EQ(r.d.colClass[1], COLCLASS_LOCK_DOWN);
  EXPECT_TRUE(r.d.colFlags[0] & COLF_SWITCHED);
  EXPECT_TRUE(r.d.colFlags[1] & COLF_SWITCH_BINARY);
  VubList list{};
  std::vector<int> used(r.d.nCols, 0);
  EXPECT_EQ(prop_collect_vub_rows(r.m, &r.d, &r.ip, nullptr, nullptr, nullptr, &list, used.data()),
            1);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.records[0].binary, 1);
  EXPECT_EQ(list.records[0].column, 0);
  EXPECT_EQ(list.records[0].lowerRow, -1);
  EXPECT_EQ(list.records[0].upperRow, -1);
  EXPECT_EQ(list.records[0].value, 1.0);
  prop_vub_list_free(&list);
}

TEST(ColumnClass, WithoutRowClassesNoSwitchClassesArise) {
  Records r(rows({{1, -10}, {1, -2}}, "LG", {0, 0}, {0, 0}, {0, 0}, {1e30, 1}), "CB");
  ASSERT_EQ(r.classify(), 0);
  std::vector<int> work(2 * r.d.nCols, 7);
  ASSERT_EQ(prop_classify_columns(r.m, &r.d, r.d.colClass.data(), nullptr, r.ip.colToInt, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, work.data(), 0, 0),
            0);
  EXPECT_EQ(r.d.colClass[1], COLCLASS_MIXED);
  EXPECT_FALSE(r.d.colFlags[0] & COLF_SWITCHED);
  EXPECT_EQ(work[0], 0);
  EXPECT_EQ(work[1], 0);
}

TEST(ColumnClass, EqualityRowsOfGeneralIntegersGiveIntegerBounds) {
  // 2 x - 3 y = 1 with x in [0, 10], y in [0, 3]: 2 x = 1 + 3 y lies in [1, 10], so
  // x in [1, 5].  (x = 5, y = 3 is feasible: the upper bound is not tighter.)
  Records r(rows({{2, -3}}, "E", {1}, {0, 0}, {0, 0}, {10, 3}), "II");
  ASSERT_EQ(r.classify(), 0);
  ASSERT_EQ(r.d.rowClass[0], ROWCLASS_INT_GENERAL);
  std::vector<int> lo(2), up(2);
  std::vector<unsigned> mark(1, 9);
  EXPECT_EQ(prop_int_bounds_from_eq_rows(&r.d, &r.ip, r.d.rhs.data(), nullptr, lo.data(), up.data(),
                                         mark.data(), nullptr, 1e-6),
            1);
  const int kx = r.ip.colToInt[0], ky = r.ip.colToInt[1];
  EXPECT_EQ(lo[kx], 1);
  EXPECT_EQ(up[kx], 5);
  EXPECT_EQ(lo[ky], 0);
  EXPECT_EQ(up[ky], 3);
  EXPECT_EQ(mark[0] & 2u, 2u);
  // 2 x - 3 y = 4 keeps x = 2, y = 0: no lower bound above 2 may come out.
  Records q(rows({{2, -3}}, "E", {4}, {0, 0}, {0, 0}, {10, 10}), "II");
  ASSERT_EQ(q.classify(), 0);
  prop_int_bounds_from_eq_rows(&q.d, &q.ip, q.d.rhs.data(), nullptr, lo.data(), up.data(),
                               mark.data(), nullptr, 1e-6);
  EXPECT_LE(lo[q.ip.colToInt[0]], 2);
  // A row holding a continuous column gives nothing.
  Records c(rows({{2, -3}}, "E", {1}, {0, 0}, {0, 0}, {10, 10}), "IC");
  ASSERT_EQ(c.classify(), 0);
  std::vector<int> lo2(1), up2(1);
  EXPECT_EQ(prop_int_bounds_from_eq_rows(&c.d, &c.ip, c.d.rhs.data(), nullptr, lo2.data(),
                                         up2.data(), mark.data(), nullptr, 1e-6),
            0);
  EXPECT_EQ(lo2[0], 0);
}
