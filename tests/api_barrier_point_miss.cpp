// KXoptimize with KX_METHOD_BARRIER on small LPs without presolve (random models of a
// sweep; optima of an exact rational simplex) where the barrier's iterates reach the
// optimum and the crossover ends "optimal" at a basic point that misses a row by more
// than ten times the feasibility tolerance: on the first model by 2.8e-6, which lets the
// columns that entries of 1e-7 and less pin move by whole units, and the objective is
// -770.1 for an optimum of -419.0.  Such a point is no answer; the primal simplex from
// that basis gives the optimum, as it does when presolve maps a missing point back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

const std::vector<kxtest::OptimumCase> &missed_row_cases() {
  static const std::vector<kxtest::OptimumCase> all = {
      {"CrossoverEndFarBelowTheOptimum",
       -418.9899977262827,
       {KX_MIN,
        {-10.44, 10.55, 6.0, 0.0, 14.63, -9.0},
        {-1e+30, 0.0, 5.0, -1.0, -55.0, 0.0},
        {1e+30, 1e+30, 5.0, 2.0, 50.0, 3.0},
        {-181.72039977320813, -47.66, -60.98999971742317},
        "GEE",
        {0, 3, 5, 8, 8, 9, 9},
        {3, 2, 3, 0, 1, 0},
        {0, 1, 2, 0, 2, 0, 1, 2, 2},
        {5.0, 7.66, 6.99, -88.36019944524458, -7.0, -1.7654379353542944e-07, -8.0, -8.0, -9.115381686565432e-09}}},
      {"CrossoverEndAThirdOfTheOptimum",
       71.80000612933344,
       {KX_MIN,
        {1.0, -12.01, 2.948167873287676e-07, -4.22, 0.0},
        {-1e+30, -4.0, -1e+30, -10.0, 0.0},
        {1e+30, -4.0, 6.0, 3.0, 10.0},
        {-21982.318347695906, -49.88, 10.0, 3286.9247739047546},
        "EEEE",
        {0, 2, 4, 5, 6, 7},
        {2, 2, 1, 1, 1},
        {0, 2, 1, 3, 3, 0, 1},
        {2198.2318341604346, -1.0, 11.72, -829.2311934761887, -5.0, 7.614448958203919e-07, -1.0}}},
      {"CrossoverEndBelowByAUnit",
       -111.48999992880813,
       {KX_MIN,
        {-4.0, -3.9912964681413114e-08, -5.85, -3.5648426437790437e-07, 2.82, 9.0},
        {0.0, -1e+30, -1e+30, 0.0, 3.0, -8.0},
        {1e+30, 1e+30, 1e+30, 0.0, 3.0, -6.0},
        {-52.0, -11.831460408512934, -3.0010830214349613, 12.060000000000002, 276.20721296419225, -85.8, -92.75},
        "EEGGEGE",
        {0, 4, 6, 9, 12, 14, 17},
        {4, 2, 3, 3, 2, 3},
        {0, 3, 4, 5, 1, 3, 0, 4, 6, 1, 3, 6, 1, 4, 2, 4, 5},
        {-16.64, 7.0, 3.0, -3.0, -0.16853959148706674, 11.94, 2.08, -2.696170856386209e-06, -13.25, 3.0, -16.26, 5.38, -4.0, 88.06909182763455, 0.00015471734785159498, 6.235073632735676e-06, 10.4}}},
  };
  return all;
}

TEST(BarrierPointMiss, CrossoverPointThatMissesARowIsReoptimised) {
  for (const kxtest::OptimumCase &oc : missed_row_cases()) {
    SCOPED_TRACE(oc.name);
    kxtest::solve_each(oc.lp, {KX_METHOD_BARRIER}, {0, 126}, [&](KXmodel m, int rc, int status) {
      ASSERT_EQ(0, rc);
      ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      kxtest::expect_case_optimum(m, oc, 1e-7 * std::max(1.0, std::fabs(oc.optimum)));
      double pinf = 1.0;
      ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_PINFEAS, &pinf));
      EXPECT_LE(pinf, 1e-6);
    });
  }
}

}  // namespace
