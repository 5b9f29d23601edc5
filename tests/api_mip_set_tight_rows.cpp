// MIP solves of set models whose binary sum rows some optimal solution meets with
// equality: the root gives such a row a slack bound of 0 for the whole search, which the
// cut separators use, so the dual fixings of the search keep the row tight as well.
// Checked against the optimum found by hand on the model as loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 4x0 - 5x1 + 5x2 - 2x3 over x0 in [0, 3], x1 semicontinuous (0 or in [2, 3]), x2
// integer in [-1, 2], x3 in [-3, 1]; SOS1 {x3, x1}, SOS2 {x2, x3}, SOS1 {x0, x3}.
// Rows 4 and 5 are equalities: 3x0 + x1 = b5 and -2x0 + 2x2 + 3x3 = 0.  With x1 = 0,
// x0 = b5 / 3 forces x3 = 0 and x2 = x0 = 0.699, not an integer; so x1 >= 2, x3 = 0, and
// x2 = x0 <= 0.032 gives x2 = x0 = 0: the only point is (0, b5, 0, 0), objective -5 b5.
// Both SOS1 sum rows are met with equality at some optimum (a switch binary may be 1
// with its member at 0), so they got a slack bound of 0 and a tableau cut asked for one
// of the switches of {x0, x3} to be on.  The dominated-column step then fixed both
// switches at 0 (their members are 0 anyway) and the search answered "infeasible".
kxtest::DenseLp model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {4, -5, 5, -2};
  lp.l = {0, 0, -1, -3};
  lp.u = {3, 3, 2, 1};
  lp.a = {{2, 0, -3, 0}, {2, 0, 2, 3}, {0, 2, 0, 0}, {0, 0, 0, 3},
          {-2, 0, 2, 3}, {3, 1, 0, 0}, {1, 0, 0, -3}, {0, 0, 0, 0}};
  lp.b = {2, 0, 5.1918797444836375, 2, 0, 2.0959398722418188, -1, -2};
  lp.types = "LGLLEEGG";
  return lp;
}

}  // namespace

TEST(ApiMipSetTightRows, SwitchSumRowsMetAtSomeOptimumKeepTheOnlyPoint) {
  const double b5 = 2.0959398722418188;
  const Setting settings[] = {{"defaults", -1, true},
                              {"no presolve", 0, true},
                              {"no presolve, no heuristics", 0, false}};
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.name);
    EnvModel em;
    const kxtest::DenseLp lp = model();
    ASSERT_EQ(load_mip(em.model, lp, "CCIC"), 0);
    const char types[] = {1, 2, 1, 0};
    const int beg[] = {0, 2, 4, 6};
    const int members[] = {3, 1, 2, 3, 0, 3};
    ASSERT_EQ(KXloadSETSData(em.model, 3, types, nullptr, beg, members), 0);
    const int sc[] = {1};
    const double low[] = {2}, up[] = {3};
    ASSERT_EQ(KXloadSemiContData(em.model, 1, sc, low, up), 0);
    ASSERT_EQ(apply(em.model, s), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -5.0 * b5, 1e-6);
    ASSERT_EQ(r.x.size(), 4u);
    const std::vector<double> want = {0, b5, 0, 0};
    for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(r.x[j], want[j], 1e-6) << "x" << j;
    expect_rows_met(lp, r.x, "rows");
  }
}
