// An LP whose rows have right-hand sides of about 4e9 and are tight at the optimum
// (a node LP of nested Benders).  The basic slack of such a row is the difference of
// two numbers near 4e9, so a recomputed value carries a rounding of one unit in the
// last place, about 4.8e-7, above the feasibility tolerance of 1e-7.  The primal
// simplex once found the optimum, refactored to confirm it, saw that slack "below
// its bound", pivoted it back, found the optimum again and went round for ever, with
// every method (the dual hands the model over to the primal).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavor.h"
#include "test_paths.h"

namespace {

struct HugeRhsCase {
  const char *name;
  int method;
  bool warm;  // load the basis saved by the Benders run first
};

class HugeRhsLp : public ::testing::TestWithParam<HugeRhsCase> {};

TEST_P(HugeRhsLp, EndsOptimalAtTheKnownOptimum) {
  const HugeRhsCase &c = GetParam();
  const std::string dir = KAVOR_TEST_DATA;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(0, KXreadMPSFile(m, (dir + "/lp_huge_rhs_tight_rows.mps").c_str(), 0));
  if (c.warm) {
    ASSERT_EQ(0, KXreadBasis(m, (dir + "/lp_huge_rhs_tight_rows.bas").c_str(), 1));
  }
  // Only a guard, so that the old fault fails the test instead of stalling it.
  ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, 10000));
  int status = -1;
  ASSERT_EQ(0, KXoptimize(m, c.method, &status));
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = 0.0;
  ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
  // x3 = 7 at its upper bound, x5 = 2999999994.5766582489 - 21 carries row 0 at cost
  // 20, and x1 = 4000000001 / 3 meets the three rows <= -4000000001 at cost 1.
  const double optimum = 20.0 * (2999999994.5766582489 - 21.0) - 14.0 + 4000000001.0 / 3.0;
  EXPECT_NEAR(obj, optimum, 1e-9 * optimum);
  std::vector<double> x(18);
  ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
  EXPECT_NEAR(x[1], 4000000001.0 / 3.0, 1e-3);
  EXPECT_NEAR(x[3], 7.0, 1e-6);
  EXPECT_NEAR(x[5], 2999999994.5766582489 - 21.0, 1e-3);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, HugeRhsLp,
    ::testing::Values(HugeRhsCase{"auto_cold", KX_METHOD_AUTO, false},
                      HugeRhsCase{"primal_cold", KX_METHOD_PRIMAL_SIMPLEX, false},
                      HugeRhsCase{"dual_cold", KX_METHOD_DUAL_SIMPLEX, false},
                      HugeRhsCase{"auto_warm", KX_METHOD_AUTO, true},
                      HugeRhsCase{"primal_warm", KX_METHOD_PRIMAL_SIMPLEX, true},
                      HugeRhsCase{"dual_warm", KX_METHOD_DUAL_SIMPLEX, true}),
    [](const ::testing::TestParamInfo<HugeRhsCase> &i) { return std::string(i.param.name); });

}  // namespace
