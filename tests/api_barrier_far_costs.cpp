// KXoptimize with KX_METHOD_BARRIER on an LP with a cost of 1e20 and more: the simplex
// that finishes the barrier's work stopped the whole process (an assertion inside it)
// on costs of 1e25 and more, and on a cost of 1e20 once a column bound of 1e25 had been
// scaled into its range.  The answer must be the optimum, -cost * min(ub, 5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kavor.h"

namespace {

struct FarCost {
  double cost, ub;
};

class BarrierFarCosts : public ::testing::TestWithParam<FarCost> {};

// min -cost x0 + x1 subject to x0 + x1 <= 5, 0 <= x0 <= ub, 0 <= x1 <= 4.
TEST_P(BarrierFarCosts, OptimumOfTheCostAtItsBound) {
  const FarCost fc = GetParam();
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  const double c[2] = {-fc.cost, 1.0}, b[1] = {5.0}, l[2] = {0.0, 0.0}, u[2] = {fc.ub, 4.0};
  const double a[2] = {1.0, 1.0};
  const int start[3] = {0, 1, 2}, rows[2] = {0, 0};
  for (int presolve : {0, 126}) {
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "L", 2, start, nullptr, a, rows, l, u), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, presolve), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0) << fc.cost << " " << presolve;
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
    const double want = -fc.cost * std::min(fc.ub, 5.0);
    EXPECT_NEAR(obj, want, 1e-9 * std::fabs(want)) << fc.cost << " ub " << fc.ub;
    EXPECT_EQ(KXdeleteModel(&m), 0);
  }
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

INSTANTIATE_TEST_SUITE_P(Costs, BarrierFarCosts,
                         ::testing::Values(FarCost{1e20, 3.0}, FarCost{1e25, 3.0},
                                           FarCost{1e30, 3.0}, FarCost{1e20, 1e25},
                                           FarCost{1e15, 1e25}));

}  // namespace
