// KXoptimize with KX_METHOD_BARRIER on a second-order-cone model built from a known
// primal-dual pair (members up to 6.9e3, rows whose terms cancel to values of one): its
// rotated cone (x7, x8, x9) has x7 fixed at 0, so the cone holds only at x8 >= 0, x9 = 0,
// and the optimum 7.20855751666 has x8 = x9 = 0.  An answer claimed optimal must be that
// optimum with every cone held at the point returned.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_barrier_support.h"

namespace {

// The largest distance by which cone members lie outside their cone, over 1 + their
// largest magnitude; a rotated cone is read in its standard form.
double cone_miss(const std::vector<std::vector<int>> &cones, const std::vector<bool> &rotated,
                 const std::vector<double> &x) {
  double worst = 0.0;
  for (size_t k = 0; k < cones.size(); ++k) {
    const std::vector<int> &c = cones[k];
    double big = 0.0, head = x[c[0]], rest = 0.0;
    for (int j : c) big = std::max(big, std::fabs(x[j]));
    size_t first = 1;
    if (rotated[k]) {
      head = (x[c[0]] + x[c[1]]) * std::sqrt(0.5);
      rest = 0.5 * (x[c[0]] - x[c[1]]) * (x[c[0]] - x[c[1]]);
      first = 2;
    }
    for (size_t i = first; i < c.size(); ++i) rest += x[c[i]] * x[c[i]];
    worst = std::max(worst, (std::sqrt(rest) - head) / (1.0 + big));
  }
  return worst;
}

TEST(BarrierConeFixedHead, ClaimedOptimumIsTheKnownOne) {
  const std::vector<std::vector<int>> cones{{0, 1}, {2, 3, 4, 5, 6}, {7, 8, 9}, {10, 11, 12, 13, 14}};
  const std::vector<bool> rotated{false, false, true, false};
  const double optimum = 7.20855751666;
  int presolveOn = 0;
  {
    EnvModel em;
    ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, &presolveOn), 0);
  }
  for (int prelevel : {0, presolveOn}) {
    SCOPED_TRACE(testing::Message() << "presolve " << prelevel);
    EnvModel em;
    int status = -1;
    const int rc = solve_data_file(em.model, "barrier_cone_fixed_head.mps", KX_METHOD_BARRIER,
                                   prelevel, &status);
    if (rc != 0 || status != KX_STATUS_OPTIMAL) continue;  // no claim made
    double obj = 0.0;
    std::vector<double> x(15, 0.0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    EXPECT_NEAR(obj, optimum, 1e-7 * optimum);
    EXPECT_LE(cone_miss(cones, rotated, x), 1e-7);
    EXPECT_GE(x[8], -1e-7);
  }
}

}  // namespace
