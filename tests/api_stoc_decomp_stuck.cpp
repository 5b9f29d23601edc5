// Nested Benders and the stage-block decomposition on programs where their rounds
// cannot make progress: the run must end with an error instead of repeating rounds
// without end.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

using kxtest::StopFrom;
using kxtest::stop_from;

struct StuckSet {
  const char *stem;
  int scenarios;
  int method;
};

// Nested Benders (method 1):
// - "unresolved": a three-stage maximisation with five explicit scenarios, in which a
//   stage-1 column of scenario SC0 costs -1e30; that node's model is left unsolved
//   (status 14) by every solve.  The method passed over the unsolved solve and cut with
//   the values the node had before, and the same cut was due again in every round.
// Stage-block decomposition (method 3):
// - "sbdcost": a two-stage maximisation of one scenario whose stage-1 cost is -1e25;
//   its passes added the same optimality cut at a master point the cut did not move.
// The rounds never ended and the cut store grew until memory ran out.  Now each run
// ends with 2331 and status unknown.  The progress callback, called after every node
// solve, stops a run that goes past 5000 calls, so that the old fault shows as 2023
// instead of a hang.
class StocDecompStuck : public ::testing::TestWithParam<StuckSet> {};

TEST_P(StocDecompStuck, RunEndsWithNumericalProblems) {
  EnvModel em;
  ASSERT_EQ(stocsmps::read_set(em.model, GetParam().stem), 0);
  EXPECT_EQ(stocsmps::info_int(em.model, 2220), GetParam().scenarios);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, GetParam().method), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  StopFrom guard;
  guard.from = 5000;
  ASSERT_EQ(KXsetCallback(em.model, stop_from, &guard), 0);
  int status = -1;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_NODE_MODEL_NUMERICAL_PROBLEMS);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  EXPECT_EQ(guard.afterStop, 0) << guard.calls << " callback calls";
  double obj = 0.0;
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), KXERR_INFORMATION_NOT_AVAILABLE);
}

INSTANTIATE_TEST_SUITE_P(Sets, StocDecompStuck,
                         ::testing::Values(StuckSet{"unresolved", 5, 1}, StuckSet{"sbdcost", 1, 3}),
                         [](const ::testing::TestParamInfo<StuckSet> &i) { return std::string(i.param.stem); });

// "bigcost": a two-stage minimisation whose recourse cost is 1e15 in one of its two
// outcomes.  The optimality cut of the root met the root's point within the LP's
// tolerances but not within the due test, so the root stayed where it was and the cut
// was added again in every round, until the run ended with 2331.  The node LPs no
// longer end "optimal" at a vertex whose tolerated shortfall costs a visible share of
// the objective, and nested Benders ends at the optimum of the deterministic
// equivalent.
TEST(StocDecompBigCost, NestedBendersReachesTheDeterministicEquivalent) {
  double optimum[2] = {0.0, 0.0};
  for (const int method : {0, 1}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(stocsmps::read_set(em.model, "bigcost"), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    StopFrom guard;
    guard.from = 5000;
    ASSERT_EQ(KXsetCallback(em.model, stop_from, &guard), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_EQ(guard.afterStop, 0) << guard.calls << " callback calls";
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &optimum[method]), 0);
  }
  // The deterministic equivalent's optimum (simplex), before and after the change alike.
  EXPECT_NEAR(optimum[0], 40.4774774775, 1e-8);
  EXPECT_NEAR(optimum[1], optimum[0], 1e-6 * (1.0 + optimum[0]));
}

}  // namespace
