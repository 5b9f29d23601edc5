// Unbounded verdicts of the scaled primal simplex, judged by the descaled point they
// start from.  lp_descaled_ray_infeasible.mps has no feasible point (an exact rational
// simplex on the data says so) but has a ray (a free column of cost 1 in no row).  Its
// rows carry entries of 5e4 and 9e4 beside entries of 1: the scaled primal found a
// point that met its scaled rows and called the model unbounded, while the descaled
// point missed row R0000008 by 3.2e-4.  lp_descaled_ray_infeasible_2.mps is of the same
// kind (no feasible point, a ray, a descaled miss of 5.2e-5 beside entries of 3e4).
// "Unbounded" needs a feasible point, so only "infeasible" or "infeasible or unbounded"
// is right.  lp_scaled_ray_unbounded.mps is
// unbounded (exact: feasible, with a ray) and its descaled point is feasible: that
// verdict stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

enum class Verdict { NoFeasiblePoint, Unbounded };

struct RayCase {
  const char *file;
  int method;
  int level;
  Verdict verdict;
};

const RayCase kCases[] = {
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 16, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 126, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 0, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 16, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 126, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 126, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 0, Verdict::NoFeasiblePoint},
    {"lp_descaled_ray_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 16, Verdict::NoFeasiblePoint},
    {"lp_scaled_ray_unbounded.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, Verdict::Unbounded},
    {"lp_scaled_ray_unbounded.mps", KX_METHOD_PRIMAL_SIMPLEX, 126, Verdict::Unbounded},
};

TEST(LpDescaledRayVerdict, UnboundedOnlyFromAFeasiblePoint) {
  for (const RayCase &rc : kCases) {
    SCOPED_TRACE(std::string(rc.file) + " method " + std::to_string(rc.method) + " presolve " +
                 std::to_string(rc.level));
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/" + rc.file).c_str(), 0));
    ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, rc.level));
    int status = 0;
    EXPECT_EQ(0, KXoptimize(m, rc.method, &status));
    if (rc.verdict == Verdict::NoFeasiblePoint) {
      EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB)
          << "status " << status;
    } else {
      EXPECT_EQ(KX_STATUS_UNBOUNDED, status);
    }
  }
}

}  // namespace
