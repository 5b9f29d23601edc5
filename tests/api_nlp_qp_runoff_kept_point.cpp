// KXoptimize with the nonlinear method on a convex QP built from its optimality
// conditions (optimum -265 in closed form) whose optimal face ends at an equality row.
// A later pass went off through a nearly singular system to 1e17, where the rows are
// met up to rounding and the objective rounds to -5e20; that point took the place of
// the feasible point the first pass had found and came back as feasible.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

TEST(NlpQpRunOff, FailedPassKeepsTheFeasiblePointFound) {
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  const std::string path = std::string(KAVOR_TEST_DATA) + "/qp_face_end_runoff_42248.mps";
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL ||
              status == KX_STATUS_FEASIBLE)
      << status;
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  // No point that meets the rows lies below the optimum of a convex QP.
  EXPECT_GE(obj, -265.0 - 1e-6);
  EXPECT_NEAR(obj, -265.0, 1.0);  // -5.0e20
}

}  // namespace
