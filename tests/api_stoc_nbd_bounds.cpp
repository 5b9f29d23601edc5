// Nested Benders on programs with a node below the root whose own column bounds cross:
// no point of its parent makes the node feasible, so the run must end with the
// infeasible-node code (the deterministic equivalent reports an infeasible program),
// not go on adding feasibility cuts from the failed phase-one solve.
#include <gtest/gtest.h>

#include "api_support.h"
#include "kavor.h"

namespace {

// Ends the run with a stop request after this many progress calls, so that a run that
// does not end on its own fails the test with 2023 instead of holding it up.
struct CallCap {
  int calls = 0;
  int cap = 20000;
};

int cap_calls(KXmodel, int, void *data) {
  CallCap *c = static_cast<CallCap *>(data);
  return ++c->calls > c->cap ? 1 : 0;
}

// Three stages, one scenario.  Stage 0: x0 >= 0 (row x0 >= 0).  Stage 1: x1 with
// -x1 >= 0 and the outcome -2 added to its lower bound, -x0 >= 0, and x2 >= 0 costing
// -1 (no finite bound).  Stage 2: -x2 - x3 >= 0 with x3 in [0, 3] and the outcome 6
// added to its lower bound: x3 in [6, 3].
void load_crossed_stage_two(KXmodel m) {
  const double c[] = {0, 0, -1, 0}, b[] = {0, 0, 0, 0}, lb[] = {0, 0, 0, 0}, ub[] = {1e30, 1e30, 1e30, 3};
  const int starts[] = {0, 2, 3, 4, 5}, rows[] = {0, 2, 1, 3, 3};
  const double a[] = {1, -1, -1, -1, -1};
  ASSERT_EQ(KXloadLPData(m, 4, 4, KX_MIN, 0.0, c, b, "GGGG", 5, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1, 2}, cs[] = {0, 1, 1, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {1.0}, low1[] = {-2.0}, low3[] = {6.0};
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_LOWER_BOUND, 1, -1, 1, p, low1, KX_ADD), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_LOWER_BOUND, 3, -1, 1, p, low3, KX_ADD), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
}

TEST(StocNbdBounds, CrossedBoundsBelowTheRootEndTheRun) {
  {
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_crossed_stage_two(em.model));
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
  EnvModel em;
  ASSERT_NO_FATAL_FAILURE(load_crossed_stage_two(em.model));
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  CallCap cap;
  ASSERT_EQ(KXsetCallback(em.model, cap_calls, &cap), 0);
  int status = -1;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_NODE_MODEL_INFEASIBLE);
  EXPECT_LE(cap.calls, cap.cap);
  EXPECT_NE(status, KX_STATUS_OPTIMAL);
  EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
}

}  // namespace
