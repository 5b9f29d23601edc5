// LPs whose optimum lies far out along a column through a tiny entry, which the barrier
// (without presolve) answered "infeasible".  Its ray of unboundedness passes the
// optimum by, and the simplex with zero costs ends "infeasible" without a Farkas ray
// that holds on the model: that end is no certificate, and the model is no more
// infeasible than unbounded.
//
// m8493: x0 free, x2 <= 48.7 free below; row 1 is 28.4 x0 + 6.0e-8 x2 = 2.797 and row 2
// keeps x0 in [72.3, 282.4], so x2 must reach -1.33e11; the optimum (x0 at 282.4) is
// -14592101467.3598.  m36390: row 2 is -1.4e-10 x0 + 16.65 x1 = 2.397 with 0 <= x1 <=
// 0.0178 (row 1), so the free x0 lies in [-1.71e10, -1.50e10]; the optimum (x1 = 0) is
// -184901410453.353.  Both optima are closed forms, checked by an exact rational
// simplex.
//
// The answer is either the optimum or no answer (2019), never a verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierFarPoint, AnUncertifiedInfeasibleEndOfTheSimplexIsNoVerdict) {
  const struct {
    const char *file;
    double optimum;
  } cases[] = {
      {"lp_barrier_far_point_m8493.mps", -14592101467.359802},
      {"lp_barrier_far_point_m36390.mps", -184901410453.35318},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    int status = -1;
    const int rc = barrier_nopre_on_data_file(em.model, c.file, &status);
    if (rc != 0) {
      EXPECT_EQ(rc, 2019);
      continue;
    }
    expect_lp_optimum(em.model, status, c.optimum);
  }
}

}  // namespace
