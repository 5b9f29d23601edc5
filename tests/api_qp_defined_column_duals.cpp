// Reduced costs and duals after KXoptimizeQP, and after KXsolveGOP with its convex
// quadratic shortcut, of convex models that the classification rewrites.  A coupled
// quadratic block becomes new columns y = F x with bounds implied by those of x:
// min x0^2/2 + 2 x0 x1 + 2 x1^2 + 9 x2^2/2 + x0 + 2 x1 + 2 x2 with x0 + x1 + x2 <= 100
// over [-1, 2] x [2, 4] x [-1, 2].  The optimum 131/18 lies at (-1, 2, -2/9) with the
// row slack; x0 and x1 sit on their lower bounds with reduced costs 4 and 8, the
// gradient there.  The new column of the block's nonzero eigenvalue sits on its implied
// lower bound as well, and the sub-model may put the multiplier there; the maximisation
// of the negated objective has the same point with the signs turned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

TEST(QpDefinedColumnDuals, BoundMultipliersReachTheModelsColumns) {
  const struct {
    int sense;
    double sign;  // 1 for the minimisation, -1 for the negated maximisation
    bool global;  // KXsolveGOP instead of KXoptimizeQP
  } cases[] = {
      {KX_MIN, 1.0, false}, {KX_MAX, -1.0, false}, {KX_MIN, 1.0, true}, {KX_MAX, -1.0, true}};
  for (const auto &t : cases) {
    SCOPED_TRACE(std::string(t.sense == KX_MIN ? "min" : "max") + (t.global ? " global" : " qp"));
    EnvModel em;
    const int beg[] = {0, 1, 2, 3}, idx[] = {0, 0, 0}, qr[] = {-1, -1, -1, -1}, q1[] = {0, 0, 1, 2},
              q2[] = {0, 1, 1, 2};
    const double s = t.sign, val[] = {1, 1, 1}, c[] = {s, 2 * s, 2 * s}, b[] = {100}, l[] = {-1, 2, -1},
                 u[] = {2, 4, 2}, qv[] = {s, 2 * s, 4 * s, 9 * s};
    ASSERT_EQ(KXloadLPData(em.model, 1, 3, t.sense, 0.0, c, b, "L", 3, beg, nullptr, val, idx, l, u), 0);
    ASSERT_EQ(KXloadQCData(em.model, 4, qr, q1, q2, qv), 0);
    int status = -1;
    kxtest::solve_qp_or_global_shortcut(em.model, t.global, &status);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0, y = 0.0;
    std::vector<double> x(3), dj(3);
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, &y), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
    EXPECT_NEAR(obj, 131.0 / 18 * s, 1e-6);
    const double point[] = {-1.0, 2.0, -2.0 / 9};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], point[j], 1e-6) << "column " << j;
    EXPECT_NEAR(y, 0.0, 1e-6);
    const double want[] = {4 * s, 8 * s, 0.0};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(dj[j], want[j], 1e-6) << "column " << j;
  }
}

// min 2 x0^2 - 2 x0 x1 + x1^2/2 - x0 + 2 x1 with x0 >= 5 and -x1 <= 0 over
// [2, 6] x [0, 1]: the optimum 37.5 lies at (5, 1) on the first row, which holds x0
// strictly inside its bounds, with dual 17 and reduced costs (0, -7).  The sub-model
// also carries the first row as a lower bound of x0, and its multiplier may land there.
TEST(QpDefinedColumnDuals, SingleEntryRowKeepsItsMultiplier) {
  for (const bool global : {false, true}) {
    SCOPED_TRACE(global ? "global" : "qp");
    EnvModel em;
    const int beg[] = {0, 1, 2}, idx[] = {0, 1}, qr[] = {-1, -1, -1}, q1[] = {0, 0, 1}, q2[] = {0, 1, 1};
    const double val[] = {1, -1}, c[] = {-1, 2}, b[] = {5, 0}, l[] = {2, 0}, u[] = {6, 1}, qv[] = {4, -2, 1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "GL", 2, beg, nullptr, val, idx, l, u), 0);
    ASSERT_EQ(KXloadQCData(em.model, 3, qr, q1, q2, qv), 0);
    int status = -1;
    if (global) {
      int level = 0;
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_GOP_PRELEVEL, &level), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_PRELEVEL, level | 2), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_GOP_QUADMD, 1), 0);
      ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    } else {
      ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    }
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    std::vector<double> x(2), y(2), dj(2);
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, y.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
    EXPECT_NEAR(obj, 37.5, 1e-6);
    EXPECT_NEAR(x[0], 5.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
    EXPECT_NEAR(y[0], 17.0, 1e-5);
    EXPECT_NEAR(y[1], 0.0, 1e-6);
    EXPECT_NEAR(dj[0], 0.0, 1e-5);
    EXPECT_NEAR(dj[1], -7.0, 1e-5);
  }
}

}  // namespace
