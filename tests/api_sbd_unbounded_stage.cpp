// Stage-block decomposition of programs with a sub-problem that is unbounded at every
// master point it can accept: the verdict must follow the whole program, which is
// infeasible when another stage can never be met and unbounded when it can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x - z over x in [0, 5] (stage 0, row x >= 2), z >= 0 with x + z >= 0 (the unbounded
// stage) and y in [0, yub] with the row x + y (type, rhs) (the other stage).
struct UnboundedStage {
  const char *name;
  char type;          // the other stage's row type
  double rhs, yub;    // its right-hand side and y's upper bound
  bool unboundedFirst;  // the unbounded stage is stage 1 (else stage 2)
  int directStatus;   // the whole program solved directly
  int sbdResult;      // KXsolveSBD's result
};

void load(KXmodel m, const UnboundedStage &c) {
  // columns x, y, z; rows: stage 0, the other stage, the unbounded stage
  const double cost[] = {1, 0, -1}, b[] = {2, c.rhs, 0}, lb[] = {0, 0, 0}, ub[] = {5, c.yub, 1e30};
  const char types[] = {'G', c.type, 'G', '\0'};
  const int starts[] = {0, 3, 4, 5}, rows[] = {0, 1, 2, 1, 2};
  const double a[] = {1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0.0, cost, b, types, 5, starts, nullptr, a, rows, lb, ub), 0);
}

TEST(SbdUnboundedStage, VerdictFollowsTheProgram) {
  const std::vector<UnboundedStage> cases = {
      // x + y <= 1 cannot hold with x >= 2: the program is infeasible, whichever stage
      // the decomposition meets first.
      {"infeasible, unbounded stage first", 'L', 1, 10, true, KX_STATUS_INFEASIBLE, KXERR_NODE_MODEL_INFEASIBLE},
      {"infeasible, unbounded stage last", 'L', 1, 10, false, KX_STATUS_INFEASIBLE, KXERR_NODE_MODEL_INFEASIBLE},
      // x + y <= 10 holds at every master point: unbounded.
      {"other stage feasible", 'L', 10, 10, true, KX_STATUS_UNBOUNDED, KXERR_NODE_MODEL_UNBOUNDED},
      // x + y >= 4 with y <= 1 fails at the first master point x = 2; after its cut
      // (x >= 3) the program is unbounded.
      {"other stage feasible after a cut", 'G', 4, 1, false, KX_STATUS_UNBOUNDED, KXERR_NODE_MODEL_UNBOUNDED},
  };
  for (const UnboundedStage &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel direct;
    ASSERT_NO_FATAL_FAILURE(load(direct.model, c));
    int status = -1;
    ASSERT_EQ(KXoptimize(direct.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    if (c.directStatus == KX_STATUS_UNBOUNDED)
      EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
    else
      EXPECT_EQ(status, c.directStatus);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load(em.model, c));
    const int us = c.unboundedFirst ? 1 : 2, os = c.unboundedFirst ? 2 : 1;
    const int rs[] = {0, os, us}, cs[] = {0, os, us};
    status = -1;
    EXPECT_EQ(KXsolveSBD(em.model, 3, rs, cs, &status), c.sbdResult);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
}

}  // namespace
