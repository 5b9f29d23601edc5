// KXoptimize with KX_METHOD_BARRIER and presolve off on a convex quadratic row whose
// quadratic term lies on fixed columns: the barrier must reach the optimum of the
// one free column (a closed form here), active row or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min 1/2 x'Qx + 6 x0 - 2 x1 + 4 x2, Q = [1 0 0; 0 3 -2; 0 -2 9],
// s.t. -1/2 x0^2 + 2 x1 - 4 x2 >= -3, x0 = a, x1 = b (fixed), -1 <= x2 <= 3.
struct FixedCase {
  double a, b;
};

double closed_form(double a, double b, double *x2) {
  const double cap = std::min(3.0, (3.0 + 2.0 * b - 0.5 * a * a) / 4.0);
  *x2 = std::max(-1.0, std::min(cap, (2.0 * b - 4.0) / 9.0));
  const double t = *x2;
  return 0.5 * (a * a + 3 * b * b - 4 * b * t + 9 * t * t) + 6 * a - 2 * b + 4 * t;
}

TEST(BarrierQuadraticRowFixedColumns, ReachesTheOptimumOfTheFreeColumn) {
  const FixedCase cases[] = {{-1, 1}, {0, 0.5}, {1, 1}, {-0.5, 0.5}, {0.5, 0.5}, {2.8, -1}};
  for (const FixedCase &fc : cases) {
    SCOPED_TRACE(testing::Message() << "x0 = " << fc.a << ", x1 = " << fc.b);
    EnvModel em;
    KXmodel m = em.model;
    std::vector<double> c{6, -2, 4}, b{-3}, l{fc.a, fc.b, -1}, u{fc.a, fc.b, 3};
    std::vector<int> beg{0, 0, 1, 2}, idx{0, 0};
    std::vector<double> val{2, -4};
    ASSERT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, c.data(), b.data(), "G", 2, beg.data(),
                           nullptr, val.data(), idx.data(), l.data(), u.data()),
              0);
    std::vector<int> qr{-1, -1, -1, -1, 0}, q1{0, 1, 1, 2, 0}, q2{0, 1, 2, 2, 0};
    std::vector<double> qv{1, 3, -2, 9, -1};
    ASSERT_EQ(KXloadQCData(m, 5, qr.data(), q1.data(), q2.data(), qv.data()), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_PRELEVEL, 0), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x2 = 0.0;
    std::vector<double> x(3, 0.0);
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    const double want = closed_form(fc.a, fc.b, &x2);
    EXPECT_NEAR(obj, want, 1e-6 * (1.0 + std::fabs(want)));
    EXPECT_NEAR(x[2], x2, 1e-5);
    EXPECT_NEAR(x[0], fc.a, 1e-8);
    EXPECT_NEAR(x[1], fc.b, 1e-8);
    EXPECT_GE(-0.5 * x[0] * x[0] + 2 * x[1] - 4 * x[2], -3 - 1e-7);
  }
}

}  // namespace
