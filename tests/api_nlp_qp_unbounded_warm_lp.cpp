// KXoptimize with the nonlinear method on a convex QP whose linear part alone is
// unbounded: column C0000004 has no upper bound and a falling cost, which only the
// curvature stops.  The interior-point warm start solves that linear part, and its
// run-off point (the column at 1e20) once became the nonlinear solver's start, where
// the first derivatives are not finite numbers; every solver choice ended with model
// status 11 at x = 1e20.  The optimum 1507300/81 at x = (1, 2/27, -1, -1, 1.3, -1, -7/6)
// is Ipopt's answer (and the barrier's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"

namespace {

TEST(NlpQpWarmStart, UnboundedLinearPartStillReachesTheOptimum) {
  const double xOpt[] = {1.0, 2.0 / 27.0, -1.0, -1.0, 1.3, -1.0, -7.0 / 6.0};
  for (const int solver : {4, 7, 9}) {
    SCOPED_TRACE(solver);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/qp_unbounded_linear_part.mps";
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, solver), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 1507300.0 / 81.0, 1e-6 * 1507300.0 / 81.0);  // 5e43
    std::vector<double> x(7, 0.0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(x[j], xOpt[j], 1e-5) << j;
  }
}

}  // namespace
