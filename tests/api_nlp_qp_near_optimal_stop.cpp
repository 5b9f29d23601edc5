// KXoptimize with the nonlinear method on convex QPs built from their optimality
// conditions (a point, the multipliers of its active rows and bounds, and a positive
// semidefinite Hessian of lower rank), so that each optimum is known in closed form.
//
// The solver stopped as optimal 1e-6 to 1e-5 relative short of the optimum (-145.9998
// for -146): its stopping test scales the complementarity by the size of the
// multipliers, which had grown to 1e8.  Others ended at the solver's acceptable level
// at the optimum itself and were reported as a feasible point only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct Case {
  const char *file;
  double optimum;
};

double solve(const char *file, int *status) {
  EnvModel em;
  EXPECT_NE(em.model, nullptr);
  if (!em.model) return NAN;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  EXPECT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  EXPECT_EQ(KXoptimize(em.model, KX_METHOD_NLP, status), 0);
  double obj = NAN;
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
  return obj;
}

TEST(NlpQpNearOptimalStop, OptimalStopsReachTheOptimumAndSayOptimal) {
  const Case cases[] = {
      {"qp_near_optimal_1314.mps", -146.0},  // -145.9998057, optimal
      {"qp_near_optimal_1320.mps", -35.0},   // -34.99995953
      {"qp_near_optimal_5242.mps", -55.0},   // -54.9995103
      {"qp_near_optimal_40106.mps", -8.0},   // -7.999960918
      {"qp_near_optimal_40150.mps", 0.0},    // 5.7e-5
      {"qp_near_optimal_41139.mps", -21.0},  // -21, reported feasible
      {"qp_near_optimal_41296.mps", -170.5}, // -170.5, reported feasible
      // Large multipliers: a bound of 1e-7 on the complementarity products ends this
      // run at the acceptable level short of the conditions.
      {"qp_near_optimal_41135.mps", -308.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    int status = -1;
    const double obj = solve(c.file, &status);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    EXPECT_NEAR(obj, c.optimum, 1e-6 * (1.0 + std::fabs(c.optimum)));
  }
}

}  // namespace
