// Per-column data that column edits carry along: priorities follow
// deletions and additions, start points are released by them.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "model/model.h"

namespace {

TEST(ModelEditColumns, PrioritiesFollowDeletionsAndAdditions) {
  int rc = 0;
  KXenv env = KXcreateEnv(&rc);
  KXmodel m = KXcreateModel(env, &rc);
  const int n = 6;
  std::vector<double> c(n, 1.0), l(n, 0.0), u(n, 4.0), a(n, 1.0);
  std::vector<int> beg(n + 1), rows(n, 0);
  // Column j owns the single entry at position j, in row 0; the extra beg[n] = 6 closes the last
  // column.
  for (int j = 0; j <= n; ++j) beg[j] = j;
  const double b = 3;
  ASSERT_EQ(KXloadLPData(m, 1, n, KX_MIN, 0, c.data(), &b, "L", n, beg.data(), nullptr, a.data(),
                         rows.data(), l.data(), u.data()),
            0);
  // Distinct values let the check after the deletion tell which columns survived and in what
  // order.
  std::vector<int> pri = {10, 11, 12, 13, 14, 15};
  ASSERT_EQ(KXloadVarPriorities(m, pri.data()), 0);
  std::vector<double> sp(n, 2.0);
  ASSERT_EQ(KXloadVarStartPoint(m, sp.data()), 0);
  ASSERT_EQ(KXloadMIPVarStartPoint(m, sp.data()), 0);
  // Out of order and with 4 given twice, the list removes two columns, not three: 6 - 2 = 4
  // remain, with priorities 11 and 14 gone.
  const int del[3] = {4, 1, 4};  // repeated entries are skipped
  ASSERT_EQ(KXdeleteVariables(m, 3, del), 0);
  // Must hold before the next check, which reads four entries through the raw pointer.
  ASSERT_EQ(m->nVars, 4);
  EXPECT_EQ(std::vector<int>(m->panPriority, m->panPriority + 4), (std::vector<int>{10, 12, 13, 15}));
  EXPECT_EQ(m->padVarStartPoint, nullptr);
  EXPECT_EQ(m->padMIPStartPoint, nullptr);
  ASSERT_EQ(KXaddVariables(m, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  // The added column takes index 4, right after the four survivors, and starts with priority 0.
  EXPECT_EQ(m->panPriority[4], 0);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
