// Big-coefficient binaries and the implied-integrality test on classified records:
// the row pass marks a binary whose coefficient dwarfs the continuous part of its row,
// the column pass a costed binary of a two-term row; integral rows over continuous
// singletons with integral bounds make every continuous column integral.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/root_marks.h"
#include "unit_root_support.h"

using roottest::one_row;
using roottest::Records;

namespace {

constexpr double inf = 1e30;

int mark(Records &r, double ratio) {
  std::vector<int> work(r.d.nCols + 8, 0);
  return prop_mark_big_coef_columns(&r.d, &r.ip, ratio, ratio / 100.0, r.d.lower.data(),
                                    r.d.upper.data(), r.d.rhs.data(), work.data());
}

}  // namespace

TEST(BigCoef, RowAndColumnPasses) {
  struct Case {
    const char *name;
    double ay, ax, costY;
    bool marked;
  };
  // Rows ay*y + ax*x <= 0, y binary, x continuous in [0, inf).
  const Case cases[] = {
      {"1000 y - x: below the ratio", 1000, -1, 0, false},
      {"1e5 y - x: beyond the ratio", 1e5, -1, 0, true},
      {"x - 500 y, y costed: the column pass", -500, 1, 1, true},
      {"x - 50 y, y costed: below ratio2", -50, 1, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = one_row({c.ay, c.ax}, 'L', 0, {0, 0}, {1, inf});
    lp.c = {c.costY, 0};
    Records r(lp, "BC");
    ASSERT_EQ(r.classify(), 0);
    ASSERT_EQ(r.d.rowClass[0], ROWCLASS_VARBOUND);
    const int res = mark(r, 1e4);
    EXPECT_EQ((r.d.colFlags[0] & BB_COLF_BIG_COEF) != 0, c.marked);
    EXPECT_EQ(res, c.marked ? 2 : 1);
  }
}

TEST(BigCoef, ImpliedIntegralityOfContinuousSingletons) {
  // x1 + y <= 3 and x2 + 2 y >= 1, x1 and x2 continuous alone in their rows.
  for (double x2Upper : {4.0, 0.5}) {
    SCOPED_TRACE(x2Upper);
    kxtest::DenseLp lp;
    lp.a = {{1, 0, 1}, {0, 1, 2}};
    lp.b = {3, 1};
    lp.types = "LG";
    lp.c = {1, 1, 1};
    lp.l = {0, 0, 0};
    lp.u = {5, x2Upper, 5};
    Records r(lp, "CCI");
    ASSERT_EQ(r.classify(), 0);
    EXPECT_EQ(prop_implied_integral_test(&r.d, &r.ip, r.m, r.d.lower.data(), r.d.upper.data()),
              x2Upper == 4.0 ? 1 : 0);
  }
}
