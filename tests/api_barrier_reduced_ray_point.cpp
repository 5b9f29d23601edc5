// Unbounded verdicts of the barrier on a presolved model.  A ray of the reduced model
// makes the model unbounded only beside a feasible point; on these badly scaled LPs
// the barrier's certificate verified on the reduced model while its point, mapped
// back, missed the model's rows by units, and the model was called unbounded.  Each
// has an optimum (exact rational solve, see tests/data/README.md).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

TEST(BarrierReducedRayPoint, RayBesideAnInfeasiblePointIsNoUnboundedVerdict) {
  struct Case {
    const char *file;
    double optimum;
  };
  const std::vector<Case> cases = {
      {"lp_dual_phase1_row_no_breakpoint.mps", -2.2087787087626332e+16},
      {"lp_barrier_reduced_ray_infeasible_point.mps", -5.677885924523859e+21},
      {"lp_barrier_reduced_ray_infeasible_point_2.mps", -2.608988178706486e+19},
      {"lp_barrier_reduced_ray_infeasible_point_3.mps", -12267929211513.197},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    if (status != KX_STATUS_BASIC_OPTIMAL) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-7 * std::fabs(c.optimum));
  }
}

}  // namespace
