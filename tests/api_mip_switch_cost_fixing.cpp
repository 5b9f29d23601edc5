// MIP solves where probing fixes the switch binary of a semi-integer column by reduced
// costs: the loss of switching the column off is measured against the bound the column
// has at that point, so a point better than the incumbent with the column off stays.
// Checked against the optimum found by enumeration over the sets and semicontinuous
// states (each fixed state an LP solved by an independent simplex code).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// Nine columns, eight rows.  x4 is semi-integer, 0 or in {1, 2}, x1 semicontinuous 0 or
// 1; cardinality sets {x5, x0} (K = 2) and {x1, x2, x6} (K = 1).  The optimum, -15.7265965,
// has x4 = 0: (0.0786723, 0, 5, 3, 0, 5, 0, 1.0412858, 4).  The pump finds -15.2265965
// with x4 = 1 first; probing then fixed x4's binary at 1, because it took the loss of
// x4 = 0 from x4's range [0, 2] while the cost bound had x4 at most 1 there.
kxtest::DenseLp model() {
  kxtest::DenseLp lp;
  lp.c = {4, 1, -1, 1, -2, -1, -5, -1, -2};
  lp.l = {0, 0, 0, 0, 0, 0, 0, 0, -3};
  lp.u = {1, 1, 5, 3, 2, 5, 1, 3, 4};
  lp.a = {{0, 0, 3, 0, 2, 0, 2, 2, 0},   {-1, 0, 3, 0, 1, 0, 0, 0, -2}, {0, 2, 0, 0, 0, 1, 3, 0, 0},
          {2, 0, 0, 0, 0, 0, -2, -3, 0}, {0, 2, 1, 1, 1, 0, 0, 2, 2},   {0, 0, 0, 0, -2, -3, 3, 0, 2},
          {0, 2, 0, 2, -1, -2, 0, 2, 0}, {0, -3, 0, 0, 2, 0, -2, 2, 0}};
  lp.b = {4.4133674964442395, -3.7649924994604982, 5, -2.9665126463731264,
          8.6861927159468522, -6.5617767996861183, -1.9174284651782987, 0.41336749644423953};
  lp.types = "GGGEGLGG";
  return lp;
}

const std::vector<int> kSetA = {5, 0}, kSetB = {1, 2, 6};

int load_sets(KXmodel m) {
  const char types[] = {4, 4, 0};
  const int card[] = {2, 1};
  const int beg[] = {0, 2, 5};
  const int members[] = {5, 0, 1, 2, 6};
  int rc = KXloadSETSData(m, 2, types, card, beg, members);
  if (rc) return rc;
  const int sc[] = {4, 1};
  const double low[] = {1, 1}, up[] = {2, 1};
  return KXloadSemiContData(m, 2, sc, low, up);
}

int nonzeros(const std::vector<double> &x, const std::vector<int> &members) {
  int count = 0;
  for (int j : members) count += std::fabs(x[static_cast<size_t>(j)]) > 1e-7;
  return count;
}

}  // namespace

TEST(ApiMipSwitchCostFixing, SemiIntegerColumnOffKeepsTheOptimum) {
  const Setting settings[] = {{"defaults", -1, true, true},
                              {"no cuts", -1, true, false},
                              {"no heuristics", -1, false, true},
                              {"no presolve, heuristics or cuts", 0, false, false}};
  for (const Setting &s : settings) {
    SCOPED_TRACE(s.name);
    EnvModel em;
    const kxtest::DenseLp lp = model();
    ASSERT_EQ(load_mip(em.model, lp, "CCCCIIBCC"), 0);
    ASSERT_EQ(load_sets(em.model), 0);
    // Without heuristics the pump still runs: its point is the incumbent the cost test
    // measures against.
    ASSERT_EQ(apply(em.model, s), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -15.7265965, 1e-6);
    ASSERT_EQ(r.x.size(), 9u);
    expect_rows_met(lp, r.x, "rows");
    double obj = 0.0;
    for (size_t j = 0; j < 9; ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, r.obj, 1e-6);
    EXPECT_LE(nonzeros(r.x, kSetB), 1);
    EXPECT_NEAR(r.x[4], 0.0, 1e-7);
    EXPECT_NEAR(r.x[1], 0.0, 1e-7);
  }
}
