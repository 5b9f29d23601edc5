// Nested Benders on a program one of whose node models gives no usable status: the
// run must end with an error instead of building cuts from the node's old values.
#include <gtest/gtest.h>

#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

using kxtest::StopFrom;
using kxtest::stop_from;

// The set "unresolved" is a three-stage maximisation with five explicit scenarios; in
// scenario SC0 a stage-1 column costs -1e30, and the node model of that stage-1 node
// is left unsolved (status 14) by every solve.  The method passed over the unsolved
// solve and cut with the values the node had before: the same cut was due again in
// every round, so the rounds never ended and the cut store grew until memory ran out.
// The run now ends with 2331 and status unknown.  The progress callback (called after
// every node solve) stops a run that goes past 20000 calls, so that the old fault
// shows as 2023 instead of a hang.
TEST(StocNbdUnresolved, NodeWithoutUsableStatusEndsTheRun) {
  EnvModel em;
  ASSERT_EQ(stocsmps::read_set(em.model, "unresolved"), 0);
  EXPECT_EQ(stocsmps::info_int(em.model, 2220), 5);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  StopFrom guard;
  guard.from = 20000;
  ASSERT_EQ(KXsetCallback(em.model, stop_from, &guard), 0);
  int status = -1;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_NODE_MODEL_NUMERICAL_PROBLEMS);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  EXPECT_EQ(guard.afterStop, 0) << guard.calls << " callback calls";
  double obj = 0.0;
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), KXERR_INFORMATION_NOT_AVAILABLE);
}

}  // namespace
