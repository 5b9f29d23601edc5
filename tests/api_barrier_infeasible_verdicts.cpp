// KXoptimize with KX_METHOD_BARRIER on a small LP without a feasible point (a random
// model of a sweep; verdict of an exact rational simplex) whose presolved model the
// barrier proves infeasible.  The primal simplex on the full model found neither a
// vertex nor a ray there (2019); the barrier on the full model gives the verdict it
// gives without presolve.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

TEST(BarrierInfeasibleVerdicts, InfeasibleReducedModelEndsInfeasible) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_barrier_reduced_infeasible.mps";
  for (int level : {0, 126}) {
    SCOPED_TRACE("presolve " + std::to_string(level));
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
    int status = -1;
    EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
