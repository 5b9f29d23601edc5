// KXoptimize with KX_METHOD_BARRIER on a quadratic row whose bound is small beside its
// terms: s (1/2 x1^2 - x0) <= 0 with s of 1e5 to 5e8, active at the optimum where both of
// its parts reach 1.4 s.  Beside it x0 + x1 (+ 1/4 x0^2) <= 3 and 0 <= x0 <= 2; the
// objective is min -x1.  The answer must be optimal at the closed-form point and meet
// both rows as given (the barrier used to stall there: "optimal" with the row missed by
// 6e-6 of its terms, or no answer).
#include <gtest/gtest.h>

#include <cmath>

#include "api_support.h"

namespace {

// x1 at the optimum: x0 = x1^2 / 2 and x0 + x1 + q x0^2 = 3.
double closed_form_x1(double q) {
  double t = 1.5;
  for (int k = 0; k < 60; ++k) {
    const double x0 = 0.5 * t * t;
    const double f = x0 + t + q * x0 * x0 - 3.0, df = t + 1.0 + 2.0 * q * x0 * t;
    t -= f / df;
  }
  return t;
}

}  // namespace

TEST(BarrierQuadraticRowBalance, RowOfSmallBoundOptimalAtTheClosedFormPoint) {
  for (double s : {1e5, 1e6, 2.16e7, 5e8}) {
    for (double q : {0.0, 0.25}) {
      SCOPED_TRACE(testing::Message() << "s " << s << " q " << q);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_NE(m, nullptr);
      const double c[2] = {0, -1}, b[2] = {0, 3}, l[2] = {0, -5}, u[2] = {2, 5};
      const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
      const double val[3] = {-s, 1, 1};
      ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LL", 3, beg, nullptr, val, idx, l, u), 0);
      const int qr[2] = {0, 1}, q1[2] = {1, 0}, q2[2] = {1, 0};
      const double qv[2] = {s, 2.0 * q};
      ASSERT_EQ(KXloadQCData(m, q > 0.0 ? 2 : 1, qr, q1, q2, qv), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0, x[2] = {0, 0};
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      const double x1 = closed_form_x1(q);
      EXPECT_NEAR(obj, -x1, 1e-8);
      EXPECT_NEAR(x[1], x1, 1e-7);
      EXPECT_NEAR(x[0], 0.5 * x1 * x1, 1e-7);
      // Each row against the size of its terms.
      const double half = 0.5 * x[1] * x[1];
      EXPECT_LE((half - x[0]) / (half + std::fabs(x[0])), 1e-9);
      const double lin = x[0] + x[1] + q * x[0] * x[0];
      EXPECT_LE((lin - 3.0) / 3.0, 1e-9);
    }
  }
}
