// A badly scaled LP with bounds of 1e20 on which an iteration of the primal simplex
// from a feasible point loses feasibility.  The loss shows only at the
// refactorisation that follows the iteration, a turn of the method that makes no
// iteration itself; the method once counted a loss only right after an iteration, so
// this one went uncounted, phase 1 led back to the same basis, and the run went round
// for ever without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kavor.h"
#include "test_paths.h"

namespace {

constexpr double kOptimum = -35509853.6892119;

TEST(LpFeasibilityLoss, EachMethodEndsAtTheOptimumWithoutPresolve) {
  const std::string file = std::string(KAVOR_TEST_DATA) + "/lp_far_bound_feasibility_loss.mps";
  for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    SCOPED_TRACE("method " + std::to_string(method));
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(m, file.c_str(), 0));
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0));
    // Only a guard, so that the old fault fails the test instead of stalling it.
    ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, 10000));
    int status = -1;
    EXPECT_EQ(0, KXoptimize(m, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, kOptimum, 1e-8 * std::fabs(kOptimum));
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
