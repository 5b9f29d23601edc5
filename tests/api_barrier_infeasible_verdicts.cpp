// KXoptimize with KX_METHOD_BARRIER on a small LP without a feasible point (a random
// model of a sweep; verdict of an exact rational simplex) whose presolved model the
// barrier proves infeasible.  The primal simplex on the full model found neither a
// vertex nor a ray there (2019); the barrier on the full model gives the verdict it
// gives without presolve.
#include <gtest/gtest.h>

#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierInfeasibleVerdicts, InfeasibleReducedModelEndsInfeasible) {
  for (int level : {0, 126}) {
    SCOPED_TRACE("presolve " + std::to_string(level));
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    int status = -1;
    EXPECT_EQ(solve_data_file(em.model, "lp_barrier_reduced_infeasible.mps", KX_METHOD_BARRIER,
                              level, &status),
              0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
