// KXoptimize with KX_METHOD_BARRIER on a convex quadratic row over a column that keeps
// far from zero in a narrow box (y within 7 units of -2910): the row's quadratic term of
// 3e8 moves by some 1e6 over the box, and the optimum lies where the row binds.  The
// answer must be optimal at the closed-form point and meet the row as given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min -6000 x + 1000 z  s.t.  y - k z = y0,  1/2 (qx x^2 + qy y^2) - 13 y <= u,
// x in [0, 2], z in [-6, -3], y in the box z gives it.  Costs push x to its bound 2 and
// z down, which moves y away from zero until the row binds: u is set so that it binds at
// y = ys, and there the row's multiplier (1000 / k) / (13 - qy ys) is positive and far
// below what moving x off its bound would need.
struct FarBoxCase {
  double k, y0, qx, qy, ys;
};

const FarBoxCase kCases[] = {
    {2.25, -2901.5, 134.0, 77.5, -2912.0},
    {1.5, -2880.0, 134.0, 77.5, -2886.0},
    {2.25, -2901.5, 40.0, 20.0, -2913.5},
};

double rhs(const FarBoxCase &fc) {
  return 0.5 * (fc.qx * 4.0 + fc.qy * fc.ys * fc.ys) - 13.0 * fc.ys;
}

// The row's miss at (x, y) over the size of its terms.
double row_miss(const FarBoxCase &fc, double x, double y) {
  const double qx = 0.5 * fc.qx * x * x, qy = 0.5 * fc.qy * y * y, u = rhs(fc);
  return (qx + qy - 13.0 * y - u) / (1.0 + qx + qy + std::fabs(13.0 * y) + std::fabs(u));
}

TEST(BarrierQuadraticRowFarBox, OptimalAtTheClosedFormPoint) {
  for (const FarBoxCase &fc : kCases) {
    for (int presolve : {0, -1}) {
      SCOPED_TRACE(testing::Message() << "k " << fc.k << " ys " << fc.ys << " qy " << fc.qy
                                      << " presolve " << presolve);
      EnvModel em;
      KXmodel m = em.model;
      // Columns x, z, y; rows: the equality, the quadratic row.
      const double ylo = fc.y0 - 6.0 * fc.k, yup = fc.y0 - 3.0 * fc.k;
      std::vector<double> c{-6000, 1000, 0}, b{fc.y0, rhs(fc)}, l{0, -6, ylo}, u{2, -3, yup};
      std::vector<int> beg{0, 0, 1, 3}, idx{0, 0, 1};
      std::vector<double> val{-fc.k, 1, -13};
      ASSERT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, c.data(), b.data(), "EL", 3, beg.data(),
                             nullptr, val.data(), idx.data(), l.data(), u.data()),
                0);
      int qr[] = {1, 1}, q1[] = {0, 2}, q2[] = {0, 2};
      double qv[] = {fc.qx, fc.qy};
      ASSERT_EQ(KXloadQCData(m, 2, qr, q1, q2, qv), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      if (rc != 0 || status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0, x[3] = {0.0, 0.0, 0.0};
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      const double zs = (fc.ys - fc.y0) / fc.k, want = -12000.0 + 1000.0 * zs;
      EXPECT_NEAR(obj, want, 1e-7 * std::fabs(want));
      EXPECT_NEAR(x[0], 2.0, 1e-6);
      EXPECT_NEAR(x[1], zs, 1e-5);
      EXPECT_NEAR(x[2], fc.ys, 1e-5);
      EXPECT_LE(row_miss(fc, x[0], x[2]), 1e-9);
      EXPECT_LE(std::fabs(x[2] - fc.k * x[1] - fc.y0), 1e-9 * std::fabs(fc.y0));
    }
  }
}

// Quadratic rows and objective over a column fixed at 1 (x1) beside two in boxes that
// hold zero: the fixed column keeps its terms as they are.  Neither row binds, x0 sits
// on its bound 0 (its cost there, 6 + 8 x1 - 2 x2, is positive) and x2 = 2 / 5 minimises
// the rest: objective 1.1.
TEST(BarrierQuadraticRowFarBox, RowOverAFixedColumn) {
  for (int presolve : {0, -1}) {
    SCOPED_TRACE(testing::Message() << "presolve " << presolve);
    EnvModel em;
    KXmodel m = em.model;
    std::vector<double> c{6, -3, 0}, b{33, 32, -4, -8}, l{0, 1, 0}, u{4, 1, 1};
    std::vector<int> beg{0, 2, 5, 8}, idx{0, 3, 0, 2, 3, 0, 1, 3};
    std::vector<double> val{2, -2, 1, -4, 3, -1, 2, 2};
    ASSERT_EQ(KXloadLPData(m, 4, 3, KX_MIN, 0.0, c.data(), b.data(), "LLGG", 8, beg.data(),
                           nullptr, val.data(), idx.data(), l.data(), u.data()),
              0);
    int qr[] = {-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    int q1[] = {0, 0, 0, 1, 1, 2, 0, 0, 0, 1, 1, 2, 0, 0, 0, 1, 1, 2};
    int q2[] = {0, 1, 2, 1, 2, 2, 0, 1, 2, 1, 2, 2, 0, 1, 2, 1, 2, 2};
    double qv[] = {8, 8, -2, 9, -2, 5, 4, 2, 2, 1, 1, 1, 4, -2, 4, 5, -4, 5};
    ASSERT_EQ(KXloadQCData(m, 18, qr, q1, q2, qv), 0);
    if (presolve == 0) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    }
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0, x[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
    EXPECT_NEAR(obj, 1.1, 1e-8);
    EXPECT_NEAR(x[0], 0.0, 1e-7);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    EXPECT_NEAR(x[2], 0.4, 1e-6);
  }
}

}  // namespace
