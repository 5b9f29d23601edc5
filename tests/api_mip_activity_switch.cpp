// Variable upper bounds read from the activity of a row with two or more binaries: a
// binary whose coefficient equals the row's minimum residual switches the other
// columns to their lowest contribution.  The residual must be taken under the bounds
// the switch is read with.  In the model below the root propagation raises the lower
// bound of x2 to 2; the equality row's counters then gave x0 = 1 the switch x2 <= 0
// (while x2 = 2 is feasible there), the knapsack substitution turned the second row
// into 10x0 - 3x3 <= 3, and the cuts from it fixed x0 to 0: the solve returned 5
// instead of 8.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_support.h"

namespace {

// max 2x0 - 4x1 + x2 + 4x3
//   5x0 + 2x1 + x2 - 5x3 = 2,  4x1 - 2x2 - 3x3 <= -7,
// x0 integer in [0, 3], x1, x2 in [0, 5], x3 binary.  The second row needs x3 = 1
// (x3 = 0 asks x2 >= 3.5 while the first row keeps x2 <= 2); then x2 = 7 - 5x0 - 2x1
// >= 2 + 2x1 gives x0 <= 1, and the optimum is 8 at (1, 0, 2, 1).
kxtest::DenseLp switch_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {2, -4, 1, 4};
  lp.a = {{5, 2, 1, -5}, {0, 4, -2, -3}};
  lp.types = "EL";
  lp.b = {2, -7};
  lp.l = {0, 0, 0, 0};
  lp.u = {3, 5, 5, 1};
  return lp;
}

double row_activity(const kxtest::DenseLp &lp, int i, const std::vector<double> &x) {
  double s = 0.0;
  for (size_t j = 0; j < x.size(); ++j) s += lp.a[i][j] * x[j];
  return s;
}

}  // namespace

TEST(MipActivitySwitch, KnownOptimumIsFeasible) {
  // The point the solves below must reach satisfies the model.
  const kxtest::DenseLp lp = switch_model();
  const std::vector<double> opt = {1, 0, 2, 1};
  EXPECT_NEAR(row_activity(lp, 0, opt), 2.0, 1e-12);
  EXPECT_LE(row_activity(lp, 1, opt), -7.0);
  double obj = 0.0;
  for (size_t j = 0; j < opt.size(); ++j) obj += lp.c[j] * opt[j];
  EXPECT_DOUBLE_EQ(obj, 8.0);
}

TEST(MipActivitySwitch, RootCutsKeepOptimumUnderTreeReductions) {
  // Every tree reduction level, with the default root cuts and with one family alone.
  const kxtest::DenseLp lp = switch_model();
  for (int cutTop : {-1, 1}) {
    for (int tree = 0; tree < 8; ++tree) {
      mpstest::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, lp, "ICCB"), 0);
      const int params[][2] = {{KX_IPARAM_MIP_PRELEVEL, 0},
                               {KX_IPARAM_MIP_PRELEVEL_TREE, tree},
                               {KX_IPARAM_MIP_HEULEVEL, 0},
                               {KX_IPARAM_MIP_PREHEU_LEVEL, 0}};
      for (const auto &p : params) ASSERT_EQ(KXsetModelIntParameter(em.model, p[0], p[1]), 0);
      if (cutTop >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, cutTop), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      const std::string tag = "tree " + std::to_string(tree) + " cuts " + std::to_string(cutTop);
      ASSERT_EQ(r.rc, 0) << tag;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << tag;
      EXPECT_NEAR(r.obj, 8.0, 1e-6) << tag;
      ASSERT_EQ(r.x.size(), 4u) << tag;
      EXPECT_NEAR(r.x[0], 1.0, 1e-6) << tag;
      EXPECT_NEAR(r.x[2], 2.0, 1e-6) << tag;
      EXPECT_NEAR(row_activity(lp, 0, r.x), 2.0, 1e-6) << tag;
      EXPECT_LE(row_activity(lp, 1, r.x), -7.0 + 1e-6) << tag;
    }
  }
}
