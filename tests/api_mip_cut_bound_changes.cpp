// Bound changes that the cut rounds derive for continuous columns at the root.  The
// tableau rows of a small fixed-charge model (cut level 0x1000 at the root alone, no
// presolve, no heuristics) give the unbounded flow x12 the upper bound 49.5, later
// 29.5.  The row activities must move once per change: counting the column's share a
// second time left the tree's first nodes infeasible, and the model came back
// "infeasible".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_mip_support.h"

namespace {

// max -17x0 - 3x1 - 25x2 - 15x3 - 20x4 - 19x5 - 27x6 - 14x7 - 27x8 - 10x9 - 5x10
//     - 1.88282x11 + 1.32008x12
//   x11 <= 15x4, x12 <= 7x0, 5x0 + 7x2 + 4x3 + x11 - x12 >= 4,
//   x1 + 2x8 + x11 + x12 <= 19, 6x1 + 4x3 + 4x5 - x12 <= 21,
// x0..x3, x5..x10 binary, x4 in {0, 1, 2}, x11 in [0, 27], x12 >= 0.  The third row
// needs x3 = 1 (-15), or x0 = 1 with x12 <= 1 (-15.68), or dearer ways; the optimum is
// -15 at x3 = 1 with everything else 0.
kxtest::DenseLp flow_model() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-17, -3, -25, -15, -20, -19, -27, -14, -27, -10, -5, -1.88282, 1.32008};
  const int n = static_cast<int>(lp.c.size());
  auto row = [&](std::vector<std::pair<int, double>> e, char t, double b) {
    std::vector<double> r(n, 0.0);
    for (const auto &p : e) r[p.first] = p.second;
    lp.a.push_back(r);
    lp.types += t;
    lp.b.push_back(b);
  };
  row({{4, -15}, {11, 1}}, 'L', 0);
  row({{0, -7}, {12, 1}}, 'L', 0);
  row({{0, 5}, {2, 7}, {3, 4}, {11, 1}, {12, -1}}, 'G', 4);
  row({{1, 1}, {8, 2}, {11, 1}, {12, 1}}, 'L', 19);
  row({{1, 6}, {3, 4}, {5, 4}, {12, -1}}, 'L', 21);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  lp.u[4] = 2;
  lp.u[11] = 27;
  lp.u[12] = 1e30;
  return lp;
}

}  // namespace

TEST(MipCutBoundChanges, ContinuousBoundFromTableauRowsKeepsModelFeasible) {
  // The root level alone and with the families that usually run beside it; the tree
  // without cuts and with the same level.
  const int levels[][2] = {{0x1000, 0}, {0x1000, 0x1000}, {0x1002, 0}};
  for (const auto &lv : levels) {
    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, flow_model(), "BBBBIBBBBBBCC"), 0);
    const int params[][2] = {{KX_IPARAM_MIP_PRELEVEL, 0},      {KX_IPARAM_MIP_HEULEVEL, 0},
                             {KX_IPARAM_MIP_PREHEU_LEVEL, 0},  {KX_IPARAM_MIP_FP_MODE, 0},
                             {KX_IPARAM_MIP_SOLVERTYPE, 1},    {KX_IPARAM_MIP_CUTLEVEL_TOP, lv[0]},
                             {KX_IPARAM_MIP_CUTLEVEL_TREE, lv[1]}};
    for (const auto &p : params) ASSERT_EQ(KXsetModelIntParameter(em.model, p[0], p[1]), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    ASSERT_EQ(r.rc, 0) << "levels " << lv[0] << "/" << lv[1];
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << "levels " << lv[0] << "/" << lv[1];
    EXPECT_NEAR(r.obj, -15.0, 1e-6) << "levels " << lv[0] << "/" << lv[1];
    ASSERT_EQ(r.x.size(), 13u);
    EXPECT_NEAR(r.x[3], 1.0, 1e-6);
  }
}
