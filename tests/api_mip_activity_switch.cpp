// Variable upper bounds read from the activity of a row with two or more binaries: a
// binary whose coefficient equals the row's minimum residual switches the other
// columns to their lowest contribution.  The residual must be taken under the bounds
// the switch is read with.  In the model below the root propagation raises the lower
// bound of x2 to 2; the equality row's counters then gave x0 = 1 the switch x2 <= 0
// (while x2 = 2 is feasible there), the knapsack substitution turned the second row
// into 10x0 - 3x3 <= 3, and the cuts from it fixed x0 to 0: the solve returned 5
// instead of 8.  The residual must also count each fixed column once: the cut rows'
// right-hand sides hold the fixed columns' share already.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

// min 2x0 + 5x5
//   5x0 + 3x1 + 7x2 + 2x3 + 7x4 + 4x5 = -3,  x2 - 5x5 <= -1,
//   x0 + 5x1 + 9x2 <= -3,  -6x1 - 3x2 - 2x3 + 6x4 + 2x5 = 2,
// x0 integer in [-3, -1], x1 binary, x2 integer in [-1, 0], x3 integer in [0, 2], x4
// integer in [0, 1], x5 in [0, 1].  The root fixes x2 to -1.  The cut rows keep their
// right-hand sides with that share moved out (the last row's becomes -1); the activity
// read for the switches counted x2 once more, so the residual of the last row came out
// as 6, the coefficient of x4: x4 = 1 then switched x5 to 0, a disaggregation cut
// x5 <= 1 - x4 followed, and with presolve off the solve reported the model infeasible.
// The optimum is -1.5 at (-2, 1, -1, 1, 1, 0.5).
kxtest::DenseLp fixed_share_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {2, 0, 0, 0, 0, 5};
  lp.a = {{5, 3, 7, 2, 7, 4}, {0, 0, 1, 0, 0, -5}, {1, 5, 9, 0, 0, 0}, {0, -6, -3, -2, 6, 2}};
  lp.types = "ELLE";
  lp.b = {-3, -1, -3, 2};
  lp.l = {-3, 0, -1, 0, 0, 0};
  lp.u = {-1, 1, 0, 2, 1, 1};
  return lp;
}

// The optimum of fixed_share_model by enumeration of its integer columns: the last row
// gives x5, which must lie in [0, 1] and meet the other rows.
double fixed_share_optimum(std::vector<double> *best) {
  const kxtest::DenseLp lp = fixed_share_model();
  double opt = 1e30;
  for (int x0 = -3; x0 <= -1; ++x0)
    for (int x1 = 0; x1 <= 1; ++x1)
      for (int x2 = -1; x2 <= 0; ++x2)
        for (int x3 = 0; x3 <= 2; ++x3)
          for (int x4 = 0; x4 <= 1; ++x4) {
            const double x5 = (2.0 + 6 * x1 + 3 * x2 + 2 * x3 - 6 * x4) / 2.0;
            if (x5 < 0.0 || x5 > 1.0) continue;
            const std::vector<double> x = {double(x0), double(x1), double(x2), double(x3), double(x4), x5};
            if (std::fabs(row_activity(lp, 0, x) - lp.b[0]) > 1e-12) continue;
            if (row_activity(lp, 1, x) > lp.b[1] || row_activity(lp, 2, x) > lp.b[2]) continue;
            const double obj = 2 * x0 + 5 * x5;
            if (obj < opt) {
              opt = obj;
              *best = x;
            }
          }
  return opt;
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

TEST(MipActivitySwitch, FixedColumnShareCountedOnce) {
  std::vector<double> best;
  ASSERT_DOUBLE_EQ(fixed_share_optimum(&best), -1.5);
  const kxtest::DenseLp lp = fixed_share_model();
  for (int heu : {0, -1}) {
    for (int tree : {-1, 2, 686, 1023}) {
      mpstest::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, lp, "IBIIIC"), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      if (heu >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, heu), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, heu), 0);
      }
      if (tree >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, tree), 0);
      }
      const mipapi::Result r = mipapi::solve(em.model);
      const std::string tag = "heuristics " + std::to_string(heu) + " tree " + std::to_string(tree);
      ASSERT_EQ(r.rc, 0) << tag;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << tag;
      EXPECT_NEAR(r.obj, -1.5, 1e-6) << tag;
      ASSERT_EQ(r.x.size(), 6u) << tag;
      mipapi::expect_rows_met(lp, r.x, tag);
      EXPECT_NEAR(2 * r.x[0] + 5 * r.x[5], -1.5, 1e-6) << tag;
    }
  }
}
