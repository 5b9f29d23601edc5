// An LP whose optimum -1039 (exact rational simplex on the data) puts x2 at -1000, which
// drives the free column x7 to 3.3e15 through rows of 1.6e12 and 3.2e12 x2 + x7.  The
// scaled primal ended with a dual infeasibility of 1 once descaled; the unscaled re-solve
// stopped at 1.0, from where one more step still gains.  The first run's optimum takes
// such steps, but a re-solve's did not: the ladder's next runs came back to 1.0 and 0.8
// and the solve ended in error 2019.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kOptimum = -1039.0;

struct GainCase {
  int method;
  int level;
};

const GainCase kCases[] = {
    {KX_METHOD_PRIMAL_SIMPLEX, 0},
    {KX_METHOD_PRIMAL_SIMPLEX, 126},
    {KX_METHOD_DUAL_SIMPLEX, 0},
    {KX_METHOD_DUAL_SIMPLEX, 126},
};

TEST(LpPassGainSteps, ReSolveThatStopsShortTakesTheGainingSteps) {
  for (const GainCase &gc : kCases) {
    SCOPED_TRACE("method " + std::to_string(gc.method) + " presolve " +
                 std::to_string(gc.level));
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(
                     m, (std::string(KAVOR_TEST_DATA) + "/lp_pass_gain_step_opt.mps").c_str(), 0));
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, gc.level));
    int status = 0;
    EXPECT_EQ(0, KXoptimize(m, gc.method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, kOptimum, 1e-9 * std::fabs(kOptimum));
  }
}

}  // namespace
