// A badly scaled LP (entries from 1e-2 to 3e10, optimum 2.78e24) on which the composite
// primal raises its penalty weight to the cap and still cannot outweigh the costs: the
// primal and the dual then hand the same basis back and forth until the recovery passes
// run out, and the solve used to end in "numerical instability".  A last primal solve
// that seeks feasibility first and optimises afterwards reaches the optimum.  The
// reference optimum is the exact rational optimum of the model, rounded to double.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

constexpr double kOptimum = 2.7754314595668193e+24;

struct Case {
  int method;
  int presolve;
};

class PenaltyCapTwoPhase : public ::testing::TestWithParam<Case> {};

TEST_P(PenaltyCapTwoPhase, ReachesTheExactOptimum) {
  const Case c = GetParam();
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_penalty_cap.mps";
  ASSERT_EQ(KXreadMPSFile(m, path.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.presolve), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(m, c.method, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double z = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &z), 0);
  EXPECT_NEAR(z, kOptimum, 1e-9 * kOptimum);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(Methods, PenaltyCapTwoPhase,
                         ::testing::Values(Case{1, 0}, Case{2, 0}, Case{1, 126}, Case{2, 126}));

}  // namespace
