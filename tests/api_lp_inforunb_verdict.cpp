// LPs with an optimum that the simplex methods reported "infeasible or unbounded".  The
// dual's first phase ended on a direction it took for a ray, and a recovery pass that
// refused a false unbounded verdict ended there again.  That verdict says the dual has
// no feasible point; only a ray of the model's data proves it.  On far data (bounds
// and right-hand sides of 1e20 and more) no step from such a final basis is a ray: an
// entry of 1e-13 stops the column after a long step.  The verdict now goes to the
// recovery passes, which reach the optimum; where they cannot, the answer is 2019 and
// no verdict.  An exact rational simplex on each model gives the optimum named.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

using kxtest::OptimumCase;

const std::vector<OptimumCase> &optimum_cases() {
  static const std::vector<OptimumCase> all = {
      // The dual without presolve said infeasible or unbounded; the primal there said
      // unbounded before.
      {"TwoRowsBesideBoundsOf6e27", -9.711886146757109e+27,
       {KX_MIN,
        {0.0, -0.01920895567222901, -78.61109883222673, 56.1126366361266},
        {-1e+30, 0.0, -8.316120315106481e+21, -1.730784138648793e+26},
        {1e+30, 6.346611191766497e+27, 31.467742560054035, 6.807880946327442e+23},
        {3183869883.490211, -197700078.515618},
        "EL",
        {0, 1, 3, 4, 5},
        {1, 2, 1, 1},
        {1, 0, 1, 1, 1},
        {-0.08342479071104897, 23845148.88228358, 12.651339971273227, -8.926128534581522, 1704506.6777709245}}},
      {"ThreeRowsBesideABoundOf8e28", -1.3922291124954698e+32,
       {KX_MIN,
        {-8.927514571123065e-10, 4.828477609847129e-09, -1716.2563561955747},
        {0.0, -70.39190985450196, 0.0},
        {1e+30, -57.630984156476735, 8.112011398935903e+28},
        {2197.980189852631, -268.32876655653973, -26.561341375253395},
        "GGL",
        {0, 3, 6, 7},
        {3, 3, 1},
        {0, 1, 2, 0, 1, 2, 0},
        {-8.245369550833376, -1047257.9739556403, 7565207.268401821, -38.138862662570304, 4.6559809880738285, 0.4608864791053261, 673784.2592585521}}},
      {"TwoRowsWithRhsOf5e28", -7.250045779933265e+36,
       {KX_MIN,
        {-0.0019578365534283194, 0.7317758123098566, 0.0, 0.0, -6668.085181495739, 4492.925134251409, 2.2851481001145912, -4716.616542646411},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 60.43136866932778, -4.783766019602237e+22},
        {1e+30, 2.885773007884114e+28, 2.5639902129112334e+27, 1e+30, 1e+30, 1e+30, 6.134255519573511e+22, 13.880651219977196},
        {-5.252869409732101e+28, -1.9373280709880837e+20},
        "GG",
        {0, 1, 3, 4, 4, 5, 5, 6, 6},
        {1, 2, 1, 0, 1, 0, 1, 0},
        {1, 0, 1, 1, 1, 0},
        {-21.828774675313145, 10.203428156035727, -0.01021157164598683, 153328.9028885192, -0.36157698697686813, -6.106609117190338}}},
  };
  return all;
}

// The same model with its bounds of 1e30 held as infinite: at the optimum of the first
// and third models a free column lies beyond 1e30 (-3.5e33 in the first).
kxtest::SparseLp with_infinite_bounds(kxtest::SparseLp lp) {
  for (double &v : lp.l)
    if (v <= -1e30) v = -HUGE_VAL;
  for (double &v : lp.u)
    if (v >= 1e30) v = HUGE_VAL;
  return lp;
}

TEST(LpInfeasibleOrUnboundedVerdict, AnEndWithoutARayGivesWayToTheOptimum) {
  for (const OptimumCase &oc : optimum_cases()) {
    SCOPED_TRACE(oc.name);
    const kxtest::SparseLp data = with_infinite_bounds(oc.lp);
    const double scale = std::fabs(oc.optimum);
    kxtest::solve_each(oc.lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}, {0, 126},
                       [&](KXmodel m, int rc, int status) {
                         ASSERT_EQ(0, rc);
                         ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                         double obj = 0.0;
                         ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                         EXPECT_NEAR(obj, oc.optimum, 1e-9 * scale);
                         std::vector<double> x(oc.lp.c.size());
                         ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
                         EXPECT_LT(kxtest::relative_miss(data, x), 1e-9);
                         double cx = 0.0;
                         for (size_t j = 0; j < x.size(); ++j) cx += oc.lp.c[j] * x[j];
                         EXPECT_NEAR(cx, obj, 1e-9 * scale);
                       });
  }
}

// Column 2 has cost -0.0039 and no upper bound; its entry of -8.9e-13 in the G row 0
// is what stops it, since column 1 (which makes up for it) is bounded by 5.7e27: the
// optimum, -3.157398074343617e39, puts column 2 at 8.1e41.  Presolve takes the column
// for a ray and says the dual is infeasible; the full model's runs find no ray either.
// That verdict is no answer: each run gives the optimum or 2019, never a ray verdict
// or an infeasibility.
TEST(LpInfeasibleOrUnboundedVerdict, AnUnprovenPresolveRayIsNoVerdict) {
  const double optimum = -3.157398074343617e+39;
  const kxtest::SparseLp lp = {
      KX_MIN,
      {-683.2156468615577, -1.7388813854075151, -0.0038782470285225294},
      {-7.545275377536678e+22, 0.0, 0.0},
      {36.42495043561155, 5.691582265799251e+27, 1e+30},
      {21155.263445977704, -5248.837097737691},
      "GL",
      {0, 0, 2, 4},
      {0, 2, 2},
      {0, 1, 0, 1},
      {126.64345319199695, 0.8202501197062584, -8.853640632830734e-13, -39.2329930383754}};
  // On the data: with column 1 at its upper bound, row 0 caps column 2 at a finite value.
  const double cap = (lp.value[0] * lp.u[1] - lp.b[0]) / -lp.value[2];
  ASSERT_GT(cap, 0.0);
  ASSERT_LT(cap, 1e42);
  kxtest::solve_each(lp, {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO},
                     {0, 126}, [&](KXmodel m, int rc, int status) {
                       if (rc == KXERR_NUMERICAL_INSTABILITY) return;
                       ASSERT_EQ(0, rc);
                       ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                       double obj = 0.0;
                       ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                       EXPECT_NEAR(obj, optimum, 1e-9 * -optimum);
                     });
}

}  // namespace
