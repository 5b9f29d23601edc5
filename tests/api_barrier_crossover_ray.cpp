// KXoptimize with KX_METHOD_BARRIER and presolve off on LPs without optimum (random
// models of a sweep against COIN-OR Clp; the first has a column bounded at 1e20).  The
// barrier hands them to the simplex, which ended "optimal" (on the first, Clp's
// verdict held for its scaled copy only) at a vertex from which a column still lowered
// the objective, by 360 and by 15292 per unit.  From that vertex the model's bounds
// leave a ray: in exact arithmetic the first model decreases along (4.558, 0.2858,
// 3.23e-4, 0, 0, -315.8, 0, ...) by 1.78e-3 per unit, with every row in its recession
// cone.  Both are unbounded, as the primal simplex method finds too.
//
// The third model is unbounded as well: in exact arithmetic from a vertex of the primal
// simplex, along (0, 0, 0, -1, 478.8, 0, 0, 0.5276, -52.43, 929103.6, 0, 50.18) the
// cost falls by 0.0998 per unit.  The simplex's own ray ran into a bound; the one found
// from the model's bounds moves no column of large cost, so its fall, though far above
// the rounding of the terms it sums, was tiny beside the costs' sizes over the whole
// box and taken for none: the solve ended without a verdict.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

TEST(BarrierCrossoverRay, AVertexAColumnStillImprovesIsNoOptimum) {
  for (const char *file :
       {"lp_crossover_ray_far_bound.mps", "lp_crossover_ray.mps", "lp_crossover_weak_ray.mps"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER}) {
      SCOPED_TRACE("method " + std::to_string(method));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    }
  }
}

}  // namespace
