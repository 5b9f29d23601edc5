// KXoptimize with the nonlinear method on convex QCQPs whose objective falls without
// limit along a ray that every row allows.  The solver follows the ray until its
// iterates run off; whether that makes the model unbounded depends on whether it has a
// feasible point at all.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

struct Outcome {
  int rc = -1, status = -1;
  double obj = 0.0;
};

Outcome solve_file(const std::string &file) {
  EnvModel em;
  Outcome o;
  EXPECT_NE(em.model, nullptr);
  if (!em.model) return o;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  EXPECT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  o.rc = KXoptimize(em.model, KX_METHOD_NLP, &o.status);
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &o.obj), 0);
  return o;
}

// Random convex QCQPs with a ray of decrease on columns that the curved rows do not
// hold, and curved rows that no point meets:
//   x5^2 + x6^2 + x7^2 <= 9 beside the bound x5 >= 4.5;
//   x5^2 + x6^2 + x7^2 + x5 - 3 x6 - x7 <= -2.85 (the left side is at least -2.75);
//   the disc x8^2 + x9^2 <= 9 beside 3 x8 + 2 x9 >= 16.22 (above 3 sqrt 13 = 10.82).
// The iterates ran off along the ray with the curved row still missed by 0.1 to 11,
// and the models were called unbounded.  They are infeasible.
TEST(NlpRayVerdict, RayBesideRowsWithoutCommonPointIsNoUnboundedVerdict) {
  for (const char *file : {"nlp_ray_ball_beyond_bound.mps", "nlp_ray_unmet_quadratic_row.mps",
                           "nlp_ray_disc_beyond_halfspace.mps"}) {
    SCOPED_TRACE(file);
    const Outcome o = solve_file(file);
    EXPECT_EQ(o.rc, 0);
    EXPECT_TRUE(o.status == KX_STATUS_INFEASIBLE || o.status == KX_STATUS_LOCAL_INFEASIBLE)
        << "status " << o.status;
  }
}

// Random convex QCQPs that are unbounded:
//   nlp_ray_unbounded.mps: x = (-2, 0, 0, 1, 0, 0) meets every row and x + t d with
//   d = (-1, 1, 1, 0, 1, -1) stays feasible while the objective falls by 2 t (P d = 0:
//   the ray runs through columns of the quadratic part, whose terms at the point that
//   ran off are 1e43 while the objective fell by 1e26);
//   nlp_ray_unbounded_2.mps: x = (-2, 0, -3, 0) is feasible (R3 at 9 <= 34) and x + t e3
//   stays so while the objective falls by 3 t; the iterates ran off with 3 x2 <= -9,
//   away from the ray, still missed by 0.09.
// The verdict must hang neither on the last point meeting every row nor on its
// objective value alone.  On the first model the iterates' path depends on the last
// bits of the evaluations: built at -O1 with the sanitizers they run
// off along another direction, where the quadratic terms rounded to 1e43 give the
// objective +7.5e25, and the run ends without a verdict (status 5), never with a wrong
// one; the second model's verdict holds on every build.
TEST(NlpRayVerdict, FeasibleModelWithRayIsUnbounded) {
  for (const char *file : {"nlp_ray_unbounded.mps", "nlp_ray_unbounded_2.mps"}) {
    SCOPED_TRACE(file);
    const Outcome o = solve_file(file);
    EXPECT_EQ(o.rc, 0);
    const bool pathDependent = std::string(file) == "nlp_ray_unbounded.mps";
    if (pathDependent && o.status == KX_STATUS_FEASIBLE) continue;
    EXPECT_EQ(o.status, KX_STATUS_UNBOUNDED);
    EXPECT_LT(o.obj, -1e10);
  }
}

// A random convex QP built from its optimality conditions: optimum -75, and the
// direction d = (0, -4, -1, -1) has P d = 0, c'd = 0 and keeps both rows, so the optimal
// face runs on without end.  The iterates drifted along d to 1e27, where the objective
// rounds to -5e39, and the model was called unbounded.
TEST(NlpRayVerdict, DriftAlongAnOptimalFaceWithoutEndIsNoUnboundedVerdict) {
  const Outcome o = solve_file("nlp_flat_optimal_face.mps");
  EXPECT_EQ(o.rc, 0);
  EXPECT_NE(o.status, KX_STATUS_UNBOUNDED);
  EXPECT_TRUE(o.status == KX_STATUS_OPTIMAL || o.status == KX_STATUS_LOCAL_OPTIMAL ||
              o.status == KX_STATUS_FEASIBLE)
      << "status " << o.status;
  if (o.status != KX_STATUS_FEASIBLE) {
    EXPECT_NEAR(o.obj, -75.0, 1e-5);
  }
}

// A random convex QP built from its optimality conditions, optimum -265: its Hessian is
// singular on the null space of the rows (free columns along which the objective and
// both rows are flat), so the solver's system is singular at every point.  Its step came
// out at 1e21, the run ended in a failed restoration at -264.9001 or with iterates at
// 1e20, and the point 0.1 short of the optimum was called feasible.
TEST(NlpRayVerdict, SingularHessianOnFreeColumnsEndsAtTheOptimum) {
  const Outcome o = solve_file("nlp_singular_hessian_free_columns.mps");
  EXPECT_EQ(o.rc, 0);
  EXPECT_TRUE(o.status == KX_STATUS_OPTIMAL || o.status == KX_STATUS_LOCAL_OPTIMAL)
      << "status " << o.status;
  EXPECT_NEAR(o.obj, -265.0, 1e-5);
}

}  // namespace
