// A solved model whose rows or columns are deleted keeps its solution (with an unknown
// status) for the getters: every kept value must be reported against the row or column
// it belongs to, the primal values, reduced costs, duals and slacks alike.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min -x0 - 2 x1 - 3 x2 - 4 x3 with x0 <= 1, x1 <= 2, x2 + x3 <= 3, x0 + x1 <= 10,
// 0 <= x <= 10 but x3 <= 0.5: optimum x = (1, 2, 2.5, 0.5), reduced costs
// (0, 0, 0, -1), duals (-1, -2, -3, 0), slacks (0, 0, 0, 7).
void load_and_solve(KXmodel md) {
  const double c[4] = {-1, -2, -3, -4}, b[4] = {1, 2, 3, 10};
  const double l[4] = {0, 0, 0, 0}, u[4] = {10, 10, 10, 0.5};
  const int beg[5] = {0, 2, 4, 5, 6}, rows[6] = {0, 3, 1, 3, 2, 2};
  const double a[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(md, 4, 4, KX_MIN, 0, c, b, "LLLL", 6, beg, nullptr, a, rows, l, u), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(md, KX_METHOD_DUAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_BASIC_OPTIMAL);
}

std::vector<double> get(KXmodel md, int (*fn)(KXmodel, double *), size_t len) {
  std::vector<double> v(len, -99.0);
  EXPECT_EQ(fn(md, v.data()), 0);
  return v;
}

void expect_values(const std::vector<double> &got, const std::vector<double> &want,
                   const char *what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << what << " " << k;
}

TEST(KeptSolutionAfterDelete, ColumnValuesFollowTheirColumns) {
  struct Case {
    std::vector<int> del;
    std::vector<double> x, dj;
  };
  const Case cases[] = {
      {{0}, {2, 2.5, 0.5}, {0, 0, -1}},
      {{1}, {1, 2.5, 0.5}, {0, 0, -1}},
      {{0, 2}, {2, 0.5}, {0, -1}},
      {{3}, {1, 2, 2.5}, {0, 0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "deleting " << k.del.size() << " from " << k.del[0]);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    load_and_solve(em.model);
    ASSERT_EQ(KXdeleteVariables(em.model, static_cast<int>(k.del.size()), k.del.data()), 0);
    expect_values(get(em.model, KXgetPrimalSolution, k.x.size()), k.x, "x");
    expect_values(get(em.model, KXgetReducedCosts, k.dj.size()), k.dj, "dj");
    // A column deletion leaves the row values where they are.
    expect_values(get(em.model, KXgetDualSolution, 4), {-1, -2, -3, 0}, "y");
    expect_values(get(em.model, KXgetSlacks, 4), {0, 0, 0, 7}, "s");
  }
}

TEST(KeptSolutionAfterDelete, RowValuesFollowTheirRows) {
  struct Case {
    std::vector<int> del;
    std::vector<double> y, s;
  };
  const Case cases[] = {
      {{0}, {-2, -3, 0}, {0, 0, 7}},
      {{2}, {-1, -2, 0}, {0, 0, 7}},
      {{0, 1}, {-3, 0}, {0, 7}},
      {{3}, {-1, -2, -3}, {0, 0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "deleting " << k.del.size() << " from " << k.del[0]);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    load_and_solve(em.model);
    ASSERT_EQ(KXdeleteConstraints(em.model, static_cast<int>(k.del.size()), k.del.data()), 0);
    expect_values(get(em.model, KXgetDualSolution, k.y.size()), k.y, "y");
    expect_values(get(em.model, KXgetSlacks, k.s.size()), k.s, "s");
    // A row deletion leaves the column values where they are.
    expect_values(get(em.model, KXgetPrimalSolution, 4), {1, 2, 2.5, 0.5}, "x");
  }
}

}  // namespace
