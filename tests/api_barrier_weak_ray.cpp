// LPs that the barrier answered with a verdict on a ray that cancels terms only in part.
//
// First table: infeasible verdicts.  In the first model the free column 0 has the entry
// 1.04e-9 in the equality row 0 of right-hand side 89; the multipliers leave 0.36 of
// that term in the column's combination, which rules out points only up to about
// 2.4e11 while the row needs the column at 8.6e10: the model has an optimum.  The next
// three leave 0.11, 1.9e-2 and 2.7e-4 of a column's terms.  Such a verdict now stands
// only when the simplex finds no point either; otherwise the simplex finishes.  The
// last three models of the table are unbounded.
//
// Second table: unbounded verdicts on directions that meet a row only in part (to
// 1.3e-4 .. 0.48 of its terms); the simplex from the slack basis ends at the optima.
//
// The optima are those of an exact rational simplex.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct WeakCase {
  const char *file;
  double optimum;  // NaN: unbounded
};

// Solves each model by the barrier at presolve levels 0 and 126 and checks the verdict
// or the optimum (within 1e-7 of 1 + |optimum|).
void expect_answers(const std::vector<WeakCase> &cases) {
  for (const WeakCase &wc : cases) {
    for (int level : {0, 126}) {
      SCOPED_TRACE(std::string(wc.file) + " presolve " + std::to_string(level));
      EnvModel em;
      const std::string path = std::string(KAVOR_TEST_DATA) + "/" + wc.file;
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      if (std::isnan(wc.optimum)) {
        EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
        continue;
      }
      EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, wc.optimum, 1e-7 * (1.0 + std::fabs(wc.optimum)));
    }
  }
}

TEST(BarrierWeakRay, APartlyCancellingRayIsNoVerdictWhereTheSimplexFindsAPoint) {
  expect_answers({
      {"lp_barrier_weak_ray_m12867.mps", 721989946754615.1},
      {"lp_barrier_weak_ray_m39273.mps", 980607146.3975329},
      {"lp_barrier_weak_ray_m24144.mps", 114990828980939.19},
      {"lp_barrier_weak_ray_m40118.mps", 1349732488272748.0},
      {"lp_barrier_weak_ray_m2037.mps", NAN},
      {"lp_barrier_weak_ray_m31684.mps", NAN},
      {"lp_barrier_weak_ray_m36775.mps", NAN},
  });
}

TEST(BarrierWeakRay, APartlyMeetingDirectionIsNoVerdictWhereTheSimplexFindsAnOptimum) {
  expect_answers({
      {"lp_barrier_weak_ray_m100161.mps", -1.5629190939335994e+21},
      {"lp_barrier_weak_ray_m2331.mps", -460754174080064.2},
      {"lp_barrier_weak_ray_m24638.mps", -1764499669950.9116},
      {"lp_barrier_weak_ray_m31125.mps", -6.327773309432807e+18},
      {"lp_barrier_weak_ray_m37884.mps", -2.956551041630707e+21},
  });
}

}  // namespace
