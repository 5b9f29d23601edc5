// Nested Benders on programs with a node that is unbounded whenever it is feasible:
// the verdict must follow the whole program, which is infeasible when another node can
// never be met and unbounded when every node can.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Two periods: x in [0, 5] with x >= 2 (period 0); y in [0, 10] and z >= 0 at cost -1
// with x + y <= r and x + z >= 0 (period 1), r taking r1 or r2 with probability 0.5.
// A scenario with r < 2 cannot be met; one with r >= 2 is unbounded.
struct NbdUnboundedNode {
  const char *name;
  double r1, r2;
  bool infeasible;  // the program (else unbounded)
};

void load(KXmodel m, const NbdUnboundedNode &c) {
  const double cost[] = {1, 0, -1}, b[] = {2, c.r1, 0}, lb[] = {0, 0, 0}, ub[] = {5, 10, 1e30};
  const int starts[] = {0, 3, 4, 5}, rows[] = {0, 1, 2, 1, 2};
  const double a[] = {1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0.0, cost, b, "GLG", 5, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1}, cs[] = {0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.5}, d[] = {c.r1, c.r2};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
}

int solve(const NbdUnboundedNode &c, int method, int *status) {
  EnvModel em;
  load(em.model, c);
  if (::testing::Test::HasFatalFailure()) return -1;
  EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
  EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
  *status = -1;
  return KXsolveSP(em.model, status);
}

TEST(StocNbdUnboundedNode, VerdictFollowsTheProgram) {
  const std::vector<NbdUnboundedNode> cases = {
      // One scenario cannot be met at any x >= 2: infeasible, whichever scenario's node
      // the pass meets first.
      {"unbounded scenario first", 10, 1, true},
      {"infeasible scenario first", 1, 10, true},
      // Both scenarios can be met: unbounded.
      {"both feasible", 10, 11, false},
  };
  for (const NbdUnboundedNode &c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    ASSERT_EQ(solve(c, 0, &status), 0);
    if (c.infeasible)
      EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB) << status;
    else
      EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
    EXPECT_EQ(solve(c, 1, &status), c.infeasible ? KXERR_NODE_MODEL_INFEASIBLE : KXERR_NODE_MODEL_UNBOUNDED);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
}

}  // namespace
