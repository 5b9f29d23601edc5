// Badly scaled LPs (entries over ten and more orders of magnitude) on which the
// composite primal raises its penalty weight to the cap and still cannot outweigh the
// costs: the primal and the dual then hand the same basis back and forth until the
// recovery passes run out, and the solve used to end in "numerical instability".  A last
// primal solve that seeks feasibility first and optimises afterwards reaches the optimum
// of the first model; the second (optimum 5.9e14 with x0 near -1.25e12) leaves its last
// infeasible row only through an entry below the pivot tolerance, which the retry with a
// smaller tolerance admits; the third needs pivots ten thousand times below the
// tolerance.  The references are the exact rational optima of the models, rounded to
// double.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct Case {
  const char *file;
  double optimum;
  int method;
  int presolve;
};

constexpr double kCapOpt = 2.7754314595668193e+24;
constexpr double kTinyOpt = 594632739830805.9;
constexpr double kSmallerOpt = 16031.4;

class PenaltyCapTwoPhase : public ::testing::TestWithParam<Case> {};

TEST_P(PenaltyCapTwoPhase, ReachTheExactOptimum) {
  const Case c = GetParam();
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
  ASSERT_EQ(KXreadMPSFile(m, path.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.presolve), 0);
  int status = -1;
  EXPECT_EQ(KXoptimize(m, c.method, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double z = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &z), 0);
  EXPECT_NEAR(z, c.optimum, 1e-9 * std::fabs(c.optimum));
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(Methods, PenaltyCapTwoPhase,
                         ::testing::Values(Case{"lp_penalty_cap.mps", kCapOpt, 1, 0},
                                           Case{"lp_penalty_cap.mps", kCapOpt, 2, 0},
                                           Case{"lp_penalty_cap.mps", kCapOpt, 1, 126},
                                           Case{"lp_penalty_cap.mps", kCapOpt, 2, 126},
                                           Case{"lp_tiny_pivot_exit.mps", kTinyOpt, 1, 0},
                                           Case{"lp_tiny_pivot_exit.mps", kTinyOpt, 2, 0},
                                           Case{"lp_tiny_pivot_exit.mps", kTinyOpt, 1, 126},
                                           Case{"lp_tiny_pivot_exit.mps", kTinyOpt, 2, 126},
                                           Case{"lp_smaller_pivot_exit.mps", kSmallerOpt, 1, 0},
                                           Case{"lp_smaller_pivot_exit.mps", kSmallerOpt, 2, 0},
                                           Case{"lp_smaller_pivot_exit.mps", kSmallerOpt, 1, 126},
                                           Case{"lp_smaller_pivot_exit.mps", kSmallerOpt, 2, 126}));

}  // namespace
