// A non-convex MIQP that is unbounded below: min -5 x0 + 2 x1 + x0^2/2 - 2 x0 x1 - 10 x1^2
// over x0 in {0, 1}, x1 >= -1, -2 x0 + 2 x1 >= -2 (x1 grows without bound).  The barrier
// refuses the root as not convex and the local solver runs away on it until it stops
// with numerical trouble.  The search once closed that root as infeasible and reported
// the heuristic point (1, 0) as a proven optimum (status 1, bound -4.5).  A root that the
// local solver could not settle proves nothing: no global optimum may be claimed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct Road {
  const char *name;
  bool viaQp;    // KXoptimizeQP instead of KXsolveMIP
  int preLevel;  // KX_IPARAM_MIP_PRELEVEL, -1 for the default
};

TEST(ApiMiqpNonconvexUnboundedRoot, NoProvenOptimumIsClaimed) {
  const std::vector<Road> roads = {{"KXsolveMIP, presolve off", false, 0},
                                   {"KXsolveMIP, presolve default", false, -1},
                                   {"KXoptimizeQP, presolve off", true, 0}};
  for (const Road &r : roads) {
    SCOPED_TRACE(r.name);
    kxtest::DenseLp lp = kxtest::dense_lp(KX_MIN, {-5, 2}, {{-2, 2}}, {-2}, "G", {0, -1}, {1, 1e30});
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(kxtest::load_quad_terms(em.model, {{-1, 0, 0, 1}, {-1, 0, 1, -2}, {-1, 1, 1, -20}}), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
    if (r.preLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, r.preLevel), 0);
    }
    int status = -1;
    const int rc = r.viaQp ? KXoptimizeQP(em.model, &status) : KXsolveMIP(em.model, &status);
    EXPECT_NE(status, KX_STATUS_OPTIMAL) << "rc " << rc;
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL) << "rc " << rc;
    int mipStatus = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &mipStatus), 0);
    EXPECT_NE(mipStatus, KX_STATUS_OPTIMAL);
    // A point that is reported is a point of the model with its objective.
    if (mipStatus == KX_STATUS_LOCAL_OPTIMAL || mipStatus == KX_STATUS_FEASIBLE) {
      std::vector<double> x(2, 0.0);
      double obj = 0.0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
      EXPECT_NEAR(x[0], std::round(x[0]), 1e-6);
      EXPECT_GE(x[0], -1e-7);
      EXPECT_LE(x[0], 1 + 1e-7);
      EXPECT_GE(x[1], -1 - 1e-7);
      EXPECT_GE(-2 * x[0] + 2 * x[1], -2 - 1e-6);
      EXPECT_NEAR(obj, -5 * x[0] + 2 * x[1] + 0.5 * x[0] * x[0] - 2 * x[0] * x[1] - 10 * x[1] * x[1],
                  1e-6 * (1 + std::fabs(obj)));
    }
  }
}

}  // namespace
