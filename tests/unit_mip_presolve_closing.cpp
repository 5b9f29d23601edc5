// Closing passes on costs: common costs of equality set rows and the scaling of big
// continuous costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_mip_presolve_work.h"

using namespace mpretest;

TEST(MipPresolveClosing, SetRowCostsMoveToTheConstant) {
  struct Case {
    std::vector<double> cost;
    bool moves;
    double v;
  };
  const Case cases[] = {{{5000, 5000, 7000}, true, 5000},     {{500, 5000, 5000}, false, 0},
                        {{12000, 15000, 20000}, true, 12000}, {{-12000, -15000, -20000}, true, -12000},
                        {{-12000, 15000, 20000}, false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cost[0]);
    Work w(make(c.cost, {{1, 1, 1}}, {1}, "E", {0, 0, 0}, {1, 1, 1}), "III");
    int infeasible = 0;
    ASSERT_EQ(mpre_setup_analysis(&w.ctx, nullptr, &infeasible), 0);
    ASSERT_EQ(w.ctx.lp->rowClass[0], 3);
    const double k0 = w.ctx.lp->objConstant;
    EXPECT_EQ(mpre_pass_spg_final(&w.ctx, &w.counts), c.moves ? 1 : 0);
    EXPECT_EQ(w.ctx.lp->objConstant, k0 + c.v);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(w.ctx.cost[j], c.cost[j] - c.v) << j;
  }
  {
    // A complemented literal: x1 + (1 - x2) = 1, i.e. x1 - x2 = 0, literal costs 3000
    // and 3000 from costs 3000 and -3000.  The objective of every point of the row is
    // kept: 3000 x1 - 3000 x2 becomes 0 x1 + 0 x2 + 0.
    Work w(make({3000, -3000}, {{1, -1}}, {0}, "E", {0, 0}, {1, 1}), "II");
    int infeasible = 0;
    ASSERT_EQ(mpre_setup_analysis(&w.ctx, nullptr, &infeasible), 0);
    if (w.ctx.lp->rowClass[0] == 3) {
      EXPECT_EQ(mpre_pass_spg_final(&w.ctx, &w.counts), 1);
      EXPECT_EQ(w.ctx.cost[0], 0.0);
      EXPECT_EQ(w.ctx.cost[1], 0.0);
      EXPECT_EQ(w.ctx.lp->objConstant, 0.0);
    }
  }
}

TEST(MipPresolveClosing, BigContinuousCostsScaled) {
  for (double a : {1e-3, 5e-4}) {
    SCOPED_TRACE(a);
    // min 2e9 w + x + 2y, a w + x + y >= 1.
    Work w(make({2e9, 1, 2}, {{a, 1, 1}}, {1}, "G", {0, 0, 0}, {10, 10, 1}), "CCI");
    const bool scaled = a == 1e-3;
    EXPECT_EQ(mpre_scale_big_costs(&w.ctx, &w.counts), scaled ? 1 : 0);
    EXPECT_EQ(w.ctx.cost[0], scaled ? 2e6 : 2e9);
    EXPECT_NEAR(w.ctx.lp->colMatrix[0][0].value, scaled ? a / 1000 : a, 1e-18);
    EXPECT_EQ(w.ctx.ub[0], scaled ? 10000.0 : 10.0);
    if (scaled) {
      EXPECT_EQ(w.ints().back(), MIP_UNDO_SCALE_SHIFT);
    }
  }
}
