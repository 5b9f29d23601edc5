// A branch and bound root whose relaxation meets the cutoff at a basis that one more
// step still improves by far.  Rows of 1.42e12 x4 + x3 >= 8.4e13 and 2.84e12 x4 + x3 >=
// 1.7e14 beside a column x3 without upper bound give x3 a reduced cost of -2e-12 at its
// lower bound: inside the optimality tolerance, while the step it allows is 2e14 long.
// With a first incumbent of -3 as cutoff the dual method stopped at 174 and the
// root was pruned, so the search reported -3 "optimal"; with no incumbent the root
// ended "optimal" at 174, its first step gaining only 0.06, and so did the search.
//
// The optimum in closed form: row 0 gives x4 >= -5 - x0 - 3 x1, x3 is free to meet the
// other rows, so the objective 2 x0 - x2 + 3 x4 is at least -15 - x0 - 9 x1 - x2, which
// is -30 at x0 = 5, x1 = 1, x2 = 1, x4 = -13 (x3 = 2.1e14 meets every row): the LP
// relaxation is integral there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

constexpr double kOptimum = -30.0;

struct RootCase {
  const char *name;
  int sense;     // KX_MIN or KX_MAX (the costs are negated for KX_MAX)
  int preLevel;  // MIP presolve level, -1 keeps the default
  int cutLevel;  // cut level at the root and in the tree, -1 keeps the default
  int heuLevel;  // heuristic level, -1 keeps the default (its first incumbent gives a cutoff)
};

class MipRootCutoffGain : public ::testing::TestWithParam<RootCase> {};

TEST_P(MipRootCutoffGain, FindsTheIntegralRelaxationOptimum) {
  const RootCase &c = GetParam();
  const double f = c.sense == KX_MAX ? -1.0 : 1.0;
  const std::vector<double> cost = {2 * f, 0, -1 * f, 0, 3 * f};
  const std::vector<double> rhs = {5, 5, 83779999999992.0, 167531600000000.0};
  const std::vector<int> begin = {0, 2, 4, 5, 8, 12};
  const std::vector<int> count = {2, 2, 1, 3, 4};
  const std::vector<int> index = {0, 1, 0, 1, 1, 1, 2, 3, 0, 1, 2, 3};
  const std::vector<double> value = {-1, -2, -3, 3, 1, -1, 1, 1, -1, 2, 1.42e12, 2.84e12};
  const std::vector<double> lower = {-1, -1, 0, -1, -100};
  const std::vector<double> upper = {5, 1, 1, 1e30, 100};

  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(KXloadLPData(m, 4, 5, c.sense, 0.0, cost.data(), rhs.data(), "LLGG", 12, begin.data(),
                         count.data(), value.data(), index.data(), lower.data(), upper.data()),
            0);
  ASSERT_EQ(KXloadVarType(m, "IICCC"), 0);
  if (c.heuLevel >= 0) KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, c.heuLevel);
  if (c.preLevel >= 0) KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, c.preLevel);
  if (c.cutLevel >= 0) {
    KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, c.cutLevel);
    KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, c.cutLevel);
  }
  int status = 0;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, f * kOptimum, 1e-6);
  std::vector<double> x(5, 0.0);
  double o = 0.0;
  ASSERT_EQ(KXgetMIPSolution(m, &o, x.data()), 0);
  EXPECT_NEAR(x[0], 5.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  EXPECT_NEAR(x[2], 1.0, 1e-6);
  EXPECT_NEAR(x[4], -13.0, 1e-6);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(Settings, MipRootCutoffGain,
                         ::testing::Values(RootCase{"Defaults", KX_MIN, -1, -1, -1},
                                           RootCase{"NoPresolveNoCuts", KX_MIN, 0, 0, -1},
                                           RootCase{"NoHeuristics", KX_MIN, -1, -1, 0},
                                           RootCase{"NoPresolveNoCutsNoHeuristics", KX_MIN, 0, 0, 0},
                                           RootCase{"Maximised", KX_MAX, -1, -1, -1},
                                           RootCase{"MaximisedNoHeuristics", KX_MAX, -1, -1, 0}),
                         [](const ::testing::TestParamInfo<RootCase> &i) { return i.param.name; });

}  // namespace
