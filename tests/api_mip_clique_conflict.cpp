// Conflict cuts between a binary and a general integer column read from the conflict
// graph: the graph's literals of a column keep the meaning they had under the global
// bounds the column had when they were found.  In the model below the root lowers the
// global upper bound of x1 to 1 (x1 = 2 is feasible but cannot beat the incumbent);
// probing x2 = 1 then fixes x1 to 1 and records the edge "x2 = 1 conflicts with x1 = 0".
// The clique round separates under the bounds of the root cut phase, where x1 still
// ranges over [0, 2], and read the edge's literal as "x1 below 2": the cut
// -x1 + 2x2 <= 0 (x2 = 1 forces x1 = 2) cut off the optimum, and the solve returned
// 31/15 instead of 5/7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"

namespace {

// min -3x0 + 5x1 - 3x2 + 4x3 - 2x4 + 4x5 - 3x6
//   -6x1 - x3 + 6x4 - 4x5 <= -4,  -4x1 + 5x6 <= 7,
//   4x0 + 4x1 + 9x3 + 2x4 + 7x5 + 6x6 >= 34,  7x0 + 7x1 + 4x4 + 2x5 + 4x6 <= 23,
//   x0 + x2 <= 1,
// x0 integer in [0, 1], x1 integer in [0, 2], x2 binary, x3 integer in [1, 4], x4 in
// [0, 1], x5 in [0, 2], x6 in [0, 6].  Enumerating the integer columns with an LP over
// the continuous ones gives the optimum 5/7 at (0, 1, 1, 1, 1, 29/35, 11/5).
kxtest::DenseLp conflict_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-3, 5, -3, 4, -2, 4, -3};
  lp.a = {{0, -6, 0, -1, 6, -4, 0},
          {0, -4, 0, 0, 0, 0, 5},
          {4, 4, 0, 9, 2, 7, 6},
          {7, 7, 0, 0, 4, 2, 4},
          {1, 0, 1, 0, 0, 0, 0}};
  lp.types = "LLGLL";
  lp.b = {-4, 7, 34, 23, 1};
  lp.l = {0, 0, 0, 1, 0, 0, 0};
  lp.u = {1, 2, 1, 4, 1, 2, 6};
  return lp;
}

double objective(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double s = 0.0;
  for (size_t j = 0; j < x.size(); ++j) s += lp.c[j] * x[j];
  return s;
}

}  // namespace

TEST(MipCliqueConflict, KnownOptimumIsFeasible) {
  const kxtest::DenseLp lp = conflict_model();
  const std::vector<double> opt = {0, 1, 1, 1, 1, 29.0 / 35.0, 11.0 / 5.0};
  mipapi::expect_rows_met(lp, opt, "optimum");
  EXPECT_NEAR(objective(lp, opt), 5.0 / 7.0, 1e-12);
}

TEST(MipCliqueConflict, IntegerConflictCutsKeepOptimum) {
  // The clique family alone at the root, with and without the tree's clique cuts, and
  // the default cut levels.
  const kxtest::DenseLp lp = conflict_model();
  const int levels[][2] = {{2, -1}, {2, 2}, {3, 3}, {-1, -1}};
  for (const auto &lv : levels) {
    for (int pre : {0, -1}) {
      mpstest::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, lp, "IIBICCC"), 0);
      if (pre >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, pre), 0);
      }
      if (lv[0] >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, lv[0]), 0);
      }
      if (lv[1] >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, lv[1]), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      const std::string tag = "cuts " + std::to_string(lv[0]) + "/" + std::to_string(lv[1]) + " presolve " +
                              std::to_string(pre);
      ASSERT_EQ(r.rc, 0) << tag;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << tag;
      EXPECT_NEAR(r.obj, 5.0 / 7.0, 1e-6) << tag;
      ASSERT_EQ(r.x.size(), 7u) << tag;
      mipapi::expect_rows_met(lp, r.x, tag);
      EXPECT_NEAR(objective(lp, r.x), 5.0 / 7.0, 1e-6) << tag;
    }
  }
}
