// KXoptimize with KX_METHOD_BARRIER, presolve 0 and 126, on badly scaled random LPs
// that are unbounded (verdicts of an exact rational simplex).  The barrier's iterates
// walk out along the ray and the crossover ended "optimal" at a vertex whose terms
// reach 1e13: on the second model a row missed by 2.3e-3 (relative to its right-hand
// side 2.3e-3, within the rounding of the terms), objective -2.98e10.  A point that
// misses the model's own rows by more than ten times the feasibility tolerance is no
// optimum, whatever the size of its terms; the simplex from there finds the ray.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

TEST(BarrierRayWalk, FarVertexThatMissesItsRowsIsNoOptimum) {
  for (const char *file : {"lp_barrier_ray_walk_a.mps", "lp_barrier_ray_walk_b.mps",
                           "lp_barrier_ray_walk_c.mps", "lp_barrier_ray_walk_d.mps"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
    for (int pre : {0, 126}) {
      SCOPED_TRACE("presolve " + std::to_string(pre));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    }
  }
}

}  // namespace
