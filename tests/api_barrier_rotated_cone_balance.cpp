// KXoptimize with KX_METHOD_BARRIER on a rotated cone whose leading members end far apart
// in size: the epigraph t of |x|^2 = 7.4e5 beside a member fixed at 1/2, the form of the
// objective cone of the conic models KXoptimizeQP builds.  The answer must be optimal at
// the closed-form point, and the cone must hold there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min t - g'x  s.t.  2 t v >= |x|^2 (rotated cone of t, v, x), v = 1/2, x in [lo, up],
// x1 + x2 <= 1e5: the optimum is x = g / 2 inside the box, t = |x|^2, objective
// -|g|^2 / 4.
struct ConeCase {
  double g1, g2, lo, up;
};

const ConeCase kCases[] = {
    {1000, 1400, 0, 1000},
    {3000, -2000, -2000, 2000},
    {2, 3, -10, 10},
};

TEST(BarrierRotatedConeBalance, OptimalAtTheClosedFormPoint) {
  for (const ConeCase &cc : kCases) {
    for (int presolve : {0, -1}) {
      SCOPED_TRACE(testing::Message() << "g " << cc.g1 << ", " << cc.g2 << " presolve " << presolve);
      EnvModel em;
      KXmodel m = em.model;
      // Columns t, v, x1, x2; one row x1 + x2 <= 1e5.
      std::vector<double> c{1, 0, -cc.g1, -cc.g2}, b{1e5}, l{0, 0.5, cc.lo, cc.lo},
          u{1e30, 0.5, cc.up, cc.up};
      std::vector<int> beg{0, 0, 0, 1, 2}, idx{0, 0};
      std::vector<double> val{1, 1};
      ASSERT_EQ(KXloadLPData(m, 1, 4, KX_MIN, 0.0, c.data(), b.data(), "L", 2, beg.data(),
                             nullptr, val.data(), idx.data(), l.data(), u.data()),
                0);
      int coneBeg[] = {0, 4}, coneCols[] = {0, 1, 2, 3};
      ASSERT_EQ(KXloadConeData(m, 1, "R", coneBeg, coneCols), 0);
      if (presolve == 0) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      if (rc != 0 || status != KX_STATUS_OPTIMAL) continue;
      double obj = 0.0, x[4] = {0.0, 0.0, 0.0, 0.0};
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x), 0);
      const double want = -0.25 * (cc.g1 * cc.g1 + cc.g2 * cc.g2);
      EXPECT_NEAR(obj, want, 1e-7 * std::fabs(want));
      EXPECT_NEAR(x[2], 0.5 * cc.g1, 1e-5 * (1.0 + std::fabs(cc.g1)));
      EXPECT_NEAR(x[3], 0.5 * cc.g2, 1e-5 * (1.0 + std::fabs(cc.g2)));
      const double sq = x[2] * x[2] + x[3] * x[3];
      EXPECT_GE(2.0 * x[0] * x[1] - sq, -1e-8 * (1.0 + sq));
    }
  }
}

// A convex model of six columns whose objective's quadratic reaches 5e5 at the optimum,
// with a concave 'G' row and a second-order cone row (|2 (x0 - x1) + x3 + x4 - x5| <= 2 x2):
// KXoptimizeQP solves it as a cone program, whose objective cone is of the form above.
// Its optimum, 501241.229785 (the nonlinear solver from the model as given; the cone
// row's head x2 is nonnegative, so the model is convex and that optimum global), must be
// met with the rows holding on the model as given.
struct QTerm {
  int row, i, j;
  double v;
};

const QTerm kTerms[] = {
    {-1, 0, 0, 9000}, {-1, 0, 2, 3000}, {-1, 0, 3, 1000}, {-1, 0, 4, -1000}, {-1, 0, 5, 6000},
    {-1, 1, 1, 16000}, {-1, 1, 2, 2000}, {-1, 1, 3, -10000}, {-1, 1, 4, 6000},
    {-1, 1, 5, 2000}, {-1, 2, 2, 10000}, {-1, 2, 3, -7000}, {-1, 2, 5, -3000},
    {-1, 3, 3, 14000}, {-1, 3, 4, 1000}, {-1, 3, 5, 4000}, {-1, 4, 4, 10000}, {-1, 4, 5, 3000},
    {-1, 5, 5, 9000}, {0, 1, 1, -1000}, {0, 1, 4, 1000}, {0, 1, 5, -2000}, {0, 4, 4, -1000},
    {0, 4, 5, 2000}, {0, 5, 5, -4000}, {2, 0, 0, 4000}, {2, 0, 1, -4000}, {2, 0, 3, 2000},
    {2, 0, 4, 2000}, {2, 0, 5, -2000}, {2, 1, 1, 4000}, {2, 1, 3, -2000}, {2, 1, 4, -2000},
    {2, 1, 5, 2000}, {2, 2, 2, -4000}, {2, 3, 3, 1000}, {2, 3, 4, 1000}, {2, 3, 5, -1000},
    {2, 4, 4, 1000}, {2, 4, 5, -1000}, {2, 5, 5, 1000}};

TEST(BarrierRotatedConeBalance, OptimizeQpConeProgramOfLargeObjective) {
  EnvModel em;
  KXmodel m = em.model;
  std::vector<double> c{4000, 6000, 1000, -3000, -6000, -1000}, b{9000, -50000, 0},
      l{-6, 0, 0, -6, 0, -3}, u{-3, 4, 1e30, -4, 1, -2};
  std::vector<int> beg{0, 1, 2, 4, 4, 5, 5}, idx{0, 1, 0, 1, 0};
  std::vector<double> val{-2000, -1000, 2000, -4000, -3000};
  ASSERT_EQ(KXloadLPData(m, 3, 6, KX_MIN, 0.0, c.data(), b.data(), "GGL", 5, beg.data(), nullptr,
                         val.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (const QTerm &t : kTerms) {
    qr.push_back(t.row);
    q1.push_back(t.i);
    q2.push_back(t.j);
    qv.push_back(t.v);
  }
  ASSERT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data()), 0);
  int status = -1;
  ASSERT_EQ(KXoptimizeQP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  std::vector<double> x(6, 0.0);
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_NEAR(obj, 501241.229785, 1e-8 * 501241.229785);
  // Rows and objective at x on the model as given.
  std::vector<double> act(3, 0.0), size(3, 0.0);
  double at = 0.0;
  for (int j = 0; j < 6; ++j) {
    at += c[j] * x[j];
    for (int k = beg[j]; k < beg[j + 1]; ++k) {
      act[idx[k]] += val[k] * x[j];
      size[idx[k]] += std::fabs(val[k] * x[j]);
    }
  }
  for (const QTerm &t : kTerms) {
    const double v = t.i == t.j ? 0.5 * t.v * x[t.i] * x[t.i] : t.v * x[t.i] * x[t.j];
    if (t.row < 0) {
      at += v;
    } else {
      act[t.row] += v;
      size[t.row] += std::fabs(v);
    }
  }
  EXPECT_NEAR(at, obj, 1e-9 * std::fabs(obj));
  EXPECT_GE(act[0] - b[0], -1e-9 * (1.0 + size[0] + std::fabs(b[0])));
  EXPECT_GE(act[1] - b[1], -1e-9 * (1.0 + size[1] + std::fabs(b[1])));
  EXPECT_LE(act[2] - b[2], 1e-9 * (1.0 + size[2]));
  for (int j = 0; j < 6; ++j) {
    EXPECT_GE(x[j], l[j] - 1e-9 * (1.0 + std::fabs(l[j])));
    EXPECT_LE(x[j], u[j] + 1e-9 * (1.0 + std::fabs(u[j])));
  }
}

}  // namespace
