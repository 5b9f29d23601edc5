// KXoptimize with the nonlinear method on convex QPs whose optimal face has no end: the
// objective is flat along a direction that every row allows, and a column on it has a
// bound on one side only, not at that bound.  The barrier of the lone bound pushed the
// iterates along the face, out to 1e5 and beyond, where the objective's rounding left
// the reported optimum 1e-5 off (-130.0009 for -130, -1274175 for -110.5), or on to 1e27,
// where it rounded to -5e39 and was reported as a feasible point.  The optima are known
// in closed form: each model was built from its optimality conditions (a point, the
// multipliers of its active rows and bounds, and a positive semidefinite Hessian of
// lower rank), and the barrier method agrees with each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct Case {
  const char *file;
  double optimum;
};

TEST(NlpQpEndlessFace, EndsAtTheOptimumOfTheFace) {
  const Case cases[] = {
      {"qp_endless_face_1428.mps", -75.0},    // ran off to 1e27: -5.4e39, "feasible"
      {"qp_endless_face_5466.mps", -130.0},   // -130.0009
      {"qp_endless_face_40185.mps", -110.5},  // -1274175
      {"qp_endless_face_41035.mps", -8.5},    // -8.500012
      {"qp_endless_face_42240.mps", -23.0},   // 7.9e19
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    ASSERT_NE(em.model, nullptr);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    double obj = NAN;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optimum, 1e-6 * std::fabs(c.optimum));
  }
}

}  // namespace
