// A solve of the caller's model after KXfindIIS reaches the verdict that a solve of a
// fresh copy reaches: the run leaves the model with the basis of its own solve, not
// with the basis of the last working model the filters solved.
#include <gtest/gtest.h>

#include <string>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

// Infeasible by r2 and the lower bound of x3 (-3 x3 >= 2 needs x3 <= -2/3 < 2); rows
// and columns scaled by up to 1e3 apart.
kxtest::DenseLp scaled_infeasible_lp() {
  kxtest::DenseLp lp;
  lp.c = {-3, 2, -2, 3, -0.002, -0.002, 3, -1};
  lp.l = {-2, -kInf, 1, 2, 2000, -5000, 2, 0};
  lp.u = {kInf, -1, 1, 6, 8000, -1000, 5, kInf};
  lp.b = {6, -0.006, 2, -1, 2};
  lp.types = "LLGGL";
  lp.a = {{0, 0, 4, 3, 0, 0, 0, 3},
          {-0.002, 0, 0.004, 0, 0, 4e-6, 0, 0.004},
          {0, 0, 0, -3, 0, 0, 0, 0},
          {0, -3, 3, 0, 0, 0.002, 0, 0},
          {2, 0, 0, 0, 0.004, -0.003, 1, 0}};
  return lp;
}

struct ResolveCase {
  int method, norm, level;
};

TEST(IisResolve, SolveAfterTheRunKeepsTheVerdictOfAFreshSolve) {
  const ResolveCase cases[] = {{0, 3, 7}, {0, 4, 3}, {1, 3, 15}, {4, 3, 7}, {6, 0, 3}, {6, 1, 3}};
  for (const ResolveCase &c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + " norm " + std::to_string(c.norm) +
                 " level " + std::to_string(c.level));
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, scaled_infeasible_lp()), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
    ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, c.method), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
    ASSERT_EQ(KXfindIIS(m, c.level), 0);
    EXPECT_GT(get_iis(m).rowsN, 0);
    status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
