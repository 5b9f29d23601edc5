// Cuts on rows that hold a column fixed at the root: a fixed binary with coefficient
// -0.5 or -2.5 leaves the row's slack half-integral, and the coefficient-reduction
// separator (cut level 0x200 alone), which rounds over integral slacks, must not take
// that slack for an integral one.  Each model is small enough for every integer point
// to be tried; KXsolveMIP (presolve and heuristics off, many cut rounds at the root and
// in the tree) must reach that optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_mip_support.h"

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
};

// max 7x0 + 20.7781x1 + 11x2 + 13x3 + 27x4 + 11x5 + 22.3865x6 with
//   1409x0 - 12x2 + 1308x5 <= 1297, 10x0 - 0.5x1 + 71x2 + 8x4 + 29x6 <= 132, x0 + x1 <= 1,
// x0, x1, x5 binary, x2 in [-2, 2], x3 in [-1, 2], x4 in [-2, 3], x6 in [0, 3].  The first
// row fixes x0 at 0, and x1 = 1 is optimal; the second row's slack is then 132.5 less
// an integer.  Optimum 194.937771... at (0, 1, 0, 2, 3, 0, 3), slack 21.5.
Case half_slack() {
  Case c{"half_slack", {}, "BBIIIBI"};
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MAX;
  lp.c = {7, 20.7781, 11, 13, 27, 11, 22.3865};
  lp.a = {{1409, 0, -12, 0, 0, 1308, 0}, {10, -0.5, 71, 0, 8, 0, 29}, {1, 1, 0, 0, 0, 0, 0}};
  lp.b = {1297, 132, 1};
  lp.types = "LLL";
  lp.l = {0, 0, -2, -1, -2, 0, 0};
  lp.u = {1, 1, 2, 2, 3, 1, 3};
  return c;
}

// min -7x0 - 14x1 - x2 - 8x3 - 3x4 - 15x5 - 10.599x6 - 21x7 - 21x8 with
//   -2.5x1 + 1879x2 + 1863x3 + 4x4 + 971x7 <= 4102,
//   16x2 + 12x3 + 1287x4 + 3x7 - 20x8 <= 539,
//   0.485x0 + 2x1 + 2x2 + 1115x4 + 12x5 - 4.5x6 + 0.254x7 <= 628.5,
// x1, x3..x6, x8 binary, x0 in [-2, 1], x2 in [-1, 3], x7 in [-2, 2].  x1 = 1 is fixed
// at the root, which leaves the first row's slack half-integral.  Optimum -117.599 at
// (1, 1, 0, 1, 0, 1, 1, 2, 1).
Case half_slack_big() {
  Case c{"half_slack_big", {}, "IBIBBBBIB"};
  kxtest::DenseLp &lp = c.lp;
  lp.sense = KX_MIN;
  lp.c = {-7, -14, -1, -8, -3, -15, -10.599, -21, -21};
  lp.a = {{0, -2.5, 1879, 1863, 4, 0, 0, 971, 0},
          {0, 0, 16, 12, 1287, 0, 0, 3, -20},
          {0.485, 2, 2, 0, 1115, 12, -4.5, 0.254, 0}};
  lp.b = {4102, 539, 628.5};
  lp.types = "LLL";
  lp.l = {-2, 0, -1, 0, 0, 0, 0, -2, 0};
  lp.u = {1, 1, 3, 1, 1, 1, 1, 2, 1};
  return c;
}

mipapi::Result solve_cut(const Case &c, int cutLevel) {
  mpstest::EnvModel em;
  EXPECT_EQ(mipapi::load_mip(em.model, c.lp, c.types), 0);
  const int params[][2] = {{KX_IPARAM_MIP_PRELEVEL, 0},        {KX_IPARAM_MIP_HEULEVEL, 0},
                           {KX_IPARAM_MIP_PREHEU_LEVEL, 0},    {KX_IPARAM_MIP_FP_MODE, 0},
                           {KX_IPARAM_MIP_SOLVERTYPE, 1},      {KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel},
                           {KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel}, {KX_IPARAM_MIP_MAXCUTPASS_TOP, 200},
                           {KX_IPARAM_MIP_MAXCUTPASS_TREE, 50}, {KX_IPARAM_MIP_CUTFREQ, 1}};
  for (const auto &p : params) EXPECT_EQ(KXsetModelIntParameter(em.model, p[0], p[1]), 0);
  return mipapi::solve(em.model);
}

}  // namespace

TEST(MipCutFixedShare, HalfIntegralSlackIsNotRounded) {
  for (const Case &c : {half_slack(), half_slack_big()}) {
    bool feasible = false;
    const double best = kxtest::brute_force_int(c.lp, &feasible);
    ASSERT_TRUE(feasible) << c.name;
    for (int level : {0x200, 0x300, 0x5FFE}) {
      const mipapi::Result r = solve_cut(c, level);
      ASSERT_EQ(r.rc, 0) << c.name << " level " << level;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << c.name << " level " << level;
      EXPECT_NEAR(r.obj, best, 1e-6 * (1.0 + std::fabs(best))) << c.name << " level " << level;
    }
  }
}
