// Branching priorities from the row structure: in a set-partitioning row one column is
// pushed below every other priority, a row of the lowest priority and one other value
// is levelled first, and a row that holds another negative priority is left alone.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/root_marks.h"
#include "unit_root_support.h"

using roottest::Records;

TEST(RowPriority, SetPartitioningRows) {
  struct Case {
    const char *name;
    std::vector<int> before, after;
  };
  // x0 + x1 + x2 = 1 over binaries; x3 lies in no row.
  const Case cases[] = {
      {"all at 0: the first binary goes below", {0, 0, 0, 0}, {-1, 0, 0, 0}},
      {"0 and 5: levelled to 5, then one below", {0, 5, 0, 0}, {-1, 5, 5, 0}},
      {"another negative priority: left alone", {0, -1, 0, -5}, {0, -1, 0, -5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp;
    lp.a = {{1, 1, 1, 0}};
    lp.b = {1};
    lp.types = "E";
    lp.c = {0, 0, 0, 1};
    lp.l = {0, 0, 0, 0};
    lp.u = {1, 1, 1, 1};
    Records r(lp, "BBBB");
    ASSERT_EQ(r.classify(0, false), 0);
    ASSERT_EQ(r.d.rowClass[0], ROWCLASS_SETPACK);
    std::vector<int> prio = c.before;
    prop_branch_priorities_from_rows(&r.d, &r.ip, r.d.lower.data(), r.d.upper.data(), r.m,
                                     r.d.rowClass.data(), prio.data(), nullptr);
    EXPECT_EQ(prio, c.after);
    prop_branch_priorities_from_rows(&r.d, &r.ip, r.d.lower.data(), r.d.upper.data(), r.m,
                                     r.d.rowClass.data(), nullptr, nullptr);
  }
}
