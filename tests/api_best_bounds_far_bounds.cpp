// Best bounds from row propagation when one column of a row has a bound of 1e17 to
// 1e18 beside columns bounded at a few units.  The rest of the row without that
// column is a few units; taking the large term back out of the row's activity must
// not round those units away, or the bound derived for the large column cuts off
// points that satisfy the row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

struct Case {
  const char *name;
  char rowType;
  double sign;  // every coefficient and the right-hand side times this
  double b;
  std::vector<double> a, l, u;
  const char *types;  // null: all continuous
  int column;         // the column whose bound is checked
  double lower, upper;  // its range over the points that satisfy the row and the bounds
};

// x0 + x1 + x2 <= 0.5 with x0 >= -1.3, x1 >= -1.2 and x2 >= -1e17: x2 reaches
// 0.5 + 1.3 + 1.2 = 3 (x0 = -1.3, x1 = -1.2).  The same row as >= with every sign
// turned, and with x2 integer.  The equality 2 x0 - 2 x1 - 5 x2 = -2 with x0 in
// [-3, -1], x1 in [0, 2] and x2 <= 3e18 holds x2 = (2 + 2 x0 - 2 x1) / 5 in
// [-1.6, 0].  (Clp's minimum and maximum of the column over each model agree.)
const Case kCases[] = {
    {"L row, column bounded below at -1e17", 'L', 1.0, 0.5, {1, 1, 1}, {-1.3, -1.2, -1e17},
     {5, 5, kInf}, nullptr, 2, -1e17, 3.0},
    {"G row, column bounded below at -1e17", 'G', -1.0, 0.5, {1, 1, 1}, {-1.3, -1.2, -1e17},
     {5, 5, kInf}, nullptr, 2, -1e17, 3.0},
    {"L row, integer column bounded below at -1e17", 'L', 1.0, 0.5, {1, 1, 1},
     {-1.3, -1.2, -1e17}, {5, 5, kInf}, "CCI", 2, -1e17, 3.0},
    {"E row, column bounded above at 3e18", 'E', 1.0, -2.0, {2, -2, -5}, {-3, 0, -kInf},
     {-1, 2, 3e18}, nullptr, 2, -1.6, 0.0},
};

TEST(BestBoundsFarBounds, LargeBoundBesideSmallOnesKeepsEveryPointOfTheRow) {
  for (const Case &k : kCases) {
    SCOPED_TRACE(k.name);
    EnvModel em;
    const int n = static_cast<int>(k.a.size());
    std::vector<double> a(k.a), c(n, 0.0);
    for (double &v : a) v *= k.sign;
    const double b = k.b * k.sign;
    std::vector<int> starts(n + 1), rows(n, 0);
    for (int j = 0; j <= n; ++j) starts[j] = j;
    const char type[2] = {k.rowType, 0};
    ASSERT_EQ(KXloadLPData(em.model, 1, n, KX_MIN, 0.0, c.data(), &b, type, n, starts.data(),
                           nullptr, a.data(), rows.data(), k.l.data(), k.u.data()),
              0);
    if (k.types) {
      ASSERT_EQ(KXloadVarType(em.model, k.types), 0);
    }
    std::vector<double> lo(n), up(n);
    ASSERT_EQ(KXgetBestBounds(em.model, lo.data(), up.data()), 0);
    const int j = k.column;
    // Never tighter than the range of the feasible points, and as tight as one pass
    // over the row gives (here that pass reaches the range itself).
    EXPECT_LE(lo[j], k.lower + 1e-9 * (1 + std::fabs(k.lower)));
    EXPECT_GE(up[j], k.upper - 1e-9 * (1 + std::fabs(k.upper)));
    EXPECT_NEAR(k.lower, lo[j], 1e-9 * (1 + std::fabs(k.lower)));
    EXPECT_NEAR(k.upper, up[j], 1e-9 * (1 + std::fabs(k.upper)));
  }
}

}  // namespace
