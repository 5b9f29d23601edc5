// The node LP solution record: the refresh after a relaxation solve cleans reduced
// costs of noise by the column basis, in the objective's sense, and leaves fixed
// columns alone.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_context.h"
#include "mip/node_lp_solution.h"
#include "unit_mip_support.h"

TEST(UnitMipNodeLp, ReducedCostCleaning) {
  struct Case {
    int sense;
    double dj;
    double expect;
  };
  // Column 2 sits at its lower bound 0; column 3 is fixed at 1.
  const Case cases[] = {{KX_MIN, -5e-9, 0.0}, {KX_MIN, 5e-9, 5e-9}, {KX_MAX, 5e-9, 0.0},
                        {KX_MAX, -5e-9, -5e-9}, {KX_MIN, -2e-8, -2e-8}};
  for (const Case &c : cases) {
    miptest::MipWork t;
    kxtest::DenseLp lp = miptest::rows({{1, 2, 1, 1}, {3, 1, 1, 0}}, "LL", {4, 6},
                                       {1, 1, c.sense == KX_MAX ? -1.0 : 1.0, 1}, {0, 0, 0, 1},
                                       {1e30, 1e30, 1e30, 1});
    lp.sense = c.sense;
    if (c.sense == KX_MIN) lp.c = {-1, -1, 1, 1};
    ASSERT_EQ(0, t.load(lp, ""));
    ASSERT_EQ(0, t.setup());
    int st = 0;
    ASSERT_EQ(0, KXoptimize(t.m, KX_METHOD_AUTO, &st));
    std::vector<int> cs(4);
    ASSERT_EQ(0, KXgetBasis(t.m, cs.data(), nullptr));
    ASSERT_EQ(-1, cs[2]);
    LpNlpSolution *s = t.m->pSolution;
    s->padDj[2] = c.dj;
    s->padDj[3] = 5e-9;
    NodeLpSolution &sol = t.ctx->node_lp;
    if (!sol.x) {
      ASSERT_EQ(0, cut_alloc_node_lp_solution(&sol, 4, 2, 1));
    }
    std::vector<int> basis(4);
    ASSERT_EQ(0, cut_fetch_lp_solution(&sol, t.ctx, 1, basis.data()));
    EXPECT_DOUBLE_EQ(c.expect, sol.reduced_costs[2]) << c.sense << " " << c.dj;
    EXPECT_DOUBLE_EQ(5e-9, sol.reduced_costs[3]) << "a fixed column keeps its value";
    EXPECT_NEAR(c.sense == KX_MAX ? 3.4 : -1.4, sol.objective, 1e-9);
    EXPECT_EQ(0, sol.ipm_valid) << "a simplex solve leaves no interior-point part";
  }
}
