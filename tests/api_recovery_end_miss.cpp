// KXoptimize on a small LP (a random model of a sweep; optimum by an exact rational
// simplex) where the scaled dual simplex ends "optimal" at -196.58 with equality row 0
// missed by 2.6e-5 after descaling, the unscaled primal from that basis stops on
// numerical instability, and the last recovery pass, the dual from the slack basis,
// comes back to the same point.  A run may end with an error code, but an optimal
// status must come with the optimum and a point that meets the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

const kxtest::OptimumCase &dual_end_missing_row() {
  static const kxtest::OptimumCase oc = {
      "DualEndMissesEqualityRow",
      -154.370628273,
      {KX_MIN,
       {18.53, -6.23, 10.553542664627912, 3.03, 7.0, 8.03, 6.23},
       {-1e+30, -1e+30, -7.0, 0.0, -1e+30, -8.0, 0.0},
       {-2.0, 3.0, 2.0, 0.0, 1e+30, 1e+30, 6.0},
       {-34.48, 104.30999999999999, 51.00000081320134, 2.3994630790055282, 1.7817492835567137, 14.71, 0.0},
       "EEGLEEE",
       {0, 2, 7, 9, 11, 15, 18, 23},
       {2, 5, 2, 2, 4, 3, 5},
       {1, 5, 1, 2, 3, 4, 6, 2, 4, 3, 5, 1, 2, 3, 4, 0, 2, 5, 1, 2, 3, 4, 6},
       {-4.47, -15.57, 23.80979996951517, 82.68354952838091, 102.53565799414433, 9.0,
        7.522935430326378e-09, -9.0, 3.380611040073449e-08, -7.668305748281723e-07, 4.07, -18.18,
        -5.0, 0.5201073841988939, -0.3563498769950092, 8.62, -2.0330033356249787e-07, 8.0,
        -23.80979996951517, -82.68354952838091, -102.53565799414433, -9.0,
        -7.522935430326378e-09}}};
  return oc;
}

// Largest absolute miss of x against the rows and bounds of lp.
double absolute_miss(const kxtest::SparseLp &lp, const std::vector<double> &x) {
  double worst = 0.0;
  std::vector<double> act(lp.b.size(), 0.0);
  for (size_t j = 0; j < lp.c.size(); ++j) {
    worst = std::max({worst, lp.l[j] - x[j], x[j] - lp.u[j]});
    for (int q = lp.begin[j]; q < lp.begin[j] + lp.count[j]; ++q)
      act[lp.index[q]] += lp.value[q] * x[j];
  }
  for (size_t i = 0; i < lp.b.size(); ++i) {
    const double r = act[i] - lp.b[i];
    worst = std::max(worst, lp.types[i] == 'L' ? r : lp.types[i] == 'G' ? -r : std::fabs(r));
  }
  return worst;
}

TEST(RecoveryEndMiss, OptimalStatusOnlyAtAPointThatMeetsTheRows) {
  const kxtest::OptimumCase &oc = dual_end_missing_row();
  kxtest::solve_each(oc.lp, {KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}, {0},
                     [&](KXmodel m, int rc, int status) {
                       if (rc != 0) {
                         EXPECT_NE(KX_STATUS_BASIC_OPTIMAL, status);
                         return;
                       }
                       ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
                       double obj = 0.0;
                       ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
                       EXPECT_NEAR(obj, oc.optimum, 1e-6);
                       std::vector<double> x(oc.lp.c.size());
                       ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
                       EXPECT_LE(absolute_miss(oc.lp, x), 1e-6);
                     });
}

}  // namespace
