// A cut over one integer column that has only an upper bound.  The row separators read
// such a column reflected, as y = u - x >= 0; a cut y >= 2 found there is the bound
// x <= u - 2 on the column itself.  Taking it back with the sign of the coefficient
// already changed gave x <= -u - 2 instead, a bound that removes the optimum.
//
// max x0 + 2 x1 + 2 y subject to x0 + 3 x1 <= 2, x0 + 3 x1 - y >= 1, 2 x0 + 4 x1 <= -1,
// x0 >= 0 and x1 <= 1 integers, y <= 2.  With y = x0 + 3 x1 - 1 at its best the objective
// is 3 x0 + 8 x1 - 2, the last row asks x0 <= -2 x1 - 1/2, so x0 = -2 x1 - 1 and the
// objective 2 x1 - 5 with x1 <= -1: the optimum is -7 at (1, -1, -3).  The relaxation
// has x1 = -1/4 and the cut x1 <= -1 (y = 1 - x1 >= 2).
//
// With x0 boxed to [0, 10] the optimum stays.  The cut's row then opens with x0, whose
// range is finite; whether the kept column was reflected was read from that first entry,
// so y >= 2 came back as a lower bound on x1 instead of x1 <= -1 and the model came out
// infeasible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

kxtest::DenseLp upper_bounded_integers(double x0Upper = kInf) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 2, 2};
  lp.l = {0, -kInf, -kInf};
  lp.u = {x0Upper, 1, 2};
  lp.a = {{-1, -3, 0}, {1, 3, -1}, {2, 4, 0}};
  lp.b = {-2, 1, -1};
  lp.types = "GGL";
  return lp;
}

// The best objective over x0 in [0, min(40, x0Upper)] and x1 in [-40, 1], y at its best
// value.
double enumerated_optimum(int x0Upper = 40) {
  double best = -kInf;
  for (int x0 = 0; x0 <= x0Upper; ++x0) {
    for (int x1 = -40; x1 <= 1; ++x1) {
      if (x0 + 3 * x1 > 2 || 2 * x0 + 4 * x1 > -1) continue;
      const double y = std::fmin(2.0, x0 + 3.0 * x1 - 1.0);
      best = std::fmax(best, x0 + 2.0 * x1 + 2.0 * y);
    }
  }
  return best;
}

// Solves the model under settings that leave more of the work to the row cuts and
// checks the optimum -7 at (1, -1, -3).
void expect_optimum_in_all_settings(const kxtest::DenseLp &lp) {
  struct Setting {
    const char *what;
    int prelevel, treeLevel, cutLevel;  // -1: left at the default
  } const settings[] = {
      {"defaults", -1, -1, -1},
      {"presolve off", 0, -1, -1},
      {"presolve and node tightening off", 0, 0, -1},
      {"presolve and node tightening off, row cuts of one family", 0, 0, 512},
  };
  for (const Setting &s : settings) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "IIC"), 0) << s.what;
    const struct {
      int id, value;
    } params[] = {{KX_IPARAM_MIP_PRELEVEL, s.prelevel},
                  {KX_IPARAM_MIP_PRELEVEL_TREE, s.treeLevel},
                  {KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutLevel}};
    for (const auto &p : params) {
      if (p.value >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, p.id, p.value), 0) << s.what;
      }
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << s.what;
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << s.what;
    EXPECT_NEAR(r.obj, -7.0, 1e-9) << s.what;
    EXPECT_NEAR(r.bound, -7.0, 1e-6) << s.what;
    ASSERT_EQ(r.x.size(), 3u);
    EXPECT_NEAR(r.x[0], 1.0, 1e-9) << s.what;
    EXPECT_NEAR(r.x[1], -1.0, 1e-9) << s.what;
    EXPECT_NEAR(r.x[2], -3.0, 1e-9) << s.what;
    expect_rows_met(lp, r.x, s.what);
  }
}

}  // namespace

TEST(MipReflectedColumnCut, BoundFromAOneColumnCutKeepsTheOptimum) {
  ASSERT_DOUBLE_EQ(enumerated_optimum(), -7.0);
  expect_optimum_in_all_settings(upper_bounded_integers());
}

TEST(MipReflectedColumnCut, BoxedColumnAheadOfTheReflectedOneKeepsTheOptimum) {
  ASSERT_DOUBLE_EQ(enumerated_optimum(10), -7.0);
  expect_optimum_in_all_settings(upper_bounded_integers(10));
}
