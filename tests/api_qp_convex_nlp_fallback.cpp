// KXoptimizeQP on a convex quadratic program whose sub-model the barrier cannot finish
// (a linear row of terms of 1e9 beside the unit-sized rows of the factored quadratic
// parts): the nonlinear solver takes the sub-model over, and the answer is the model's
// optimum.  The rows hold u_i * (r_i(x)) >= u_i * b_i with rank-one concave quadratic
// parts, all inactive at the optimum x* = (0, 0, -3, -1, 0) of the bound-constrained
// objective (objective -5000; x0, x1, x3 at bounds with negative gradients, x2 and x4
// where the gradient vanishes on a positive definite block).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

struct Scales {
  double u0, u1, u2;
};

kxtest::DenseLp convex_qp(const Scales &s) {
  kxtest::DenseLp lp;
  lp.c = {-6000, -5000, 3000, 3000, -5000};
  lp.l = {-1, -4, -6, -3, 0};
  lp.u = {0, 0, -2, -1, 2};
  lp.types = "GGG";
  lp.b = {-34.5 * s.u0, -9.5 * s.u1, -33.0 * s.u2};
  lp.a = {{s.u0, 0.0, 1.5 * s.u0, 2.0 * s.u0, s.u0},
          {2.0 * s.u1, s.u1, -s.u1, s.u1, s.u1},
          {-3.0 * s.u2, s.u2, 4.0 * s.u2, 0.0, -4.0 * s.u2}};
  return lp;
}

// Row r (0 or 1) also holds -u_r (v_r'x)^2.
const double kV[2][5] = {{1.0, -0.5, 0.0, -1.0, 1.0}, {0.0, 0.5, -1.0, 1.0, 1.0}};

void load_convex_qp(KXmodel m, const Scales &s) {
  ASSERT_EQ(kxtest::load(m, convex_qp(s)), 0);
  std::vector<int> rows, c1, c2;
  std::vector<double> q;
  auto term = [&](int r, int i, int j, double v) {
    rows.push_back(r), c1.push_back(i), c2.push_back(j), q.push_back(v);
  };
  const int oi[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 4}, oj[] = {0, 3, 4, 1, 2, 3, 4, 2, 4, 3, 4, 4};
  const double oq[] = {8000, -2000, 2000, 12000, 2000, 6000, -4000, 1000, -1000, 5000, -2000, 2000};
  for (int t = 0; t < 12; ++t) term(-1, oi[t], oj[t], oq[t]);
  const double u[2] = {s.u0, s.u1};
  // A diagonal term q adds q/2 x_i^2, an off-diagonal one q x_i x_j.
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 5; ++i)
      for (int j = i; j < 5; ++j)
        if (kV[r][i] != 0.0 && kV[r][j] != 0.0) term(r, i, j, -2.0 * u[r] * kV[r][i] * kV[r][j]);
  ASSERT_EQ(KXloadQCData(m, (int)q.size(), rows.data(), c1.data(), c2.data(), q.data()), 0);
}

// The largest miss of the rows at x, each relative to 1 plus the size of its terms.
double row_miss(const Scales &s, const std::vector<double> &x) {
  const kxtest::DenseLp lp = convex_qp(s);
  const double u[2] = {s.u0, s.u1};
  double worst = 0.0;
  for (int i = 0; i < 3; ++i) {
    double act = 0.0, size = std::fabs(lp.b[i]);
    for (int j = 0; j < 5; ++j) {
      act += lp.a[i][j] * x[j];
      size += std::fabs(lp.a[i][j] * x[j]);
    }
    if (i < 2) {
      double vx = 0.0;
      for (int j = 0; j < 5; ++j) vx += kV[i][j] * x[j];
      act -= u[i] * vx * vx;
      size += u[i] * vx * vx;
    }
    worst = std::fmax(worst, std::fmax(0.0, lp.b[i] - act) / (1.0 + size));
  }
  return worst;
}

TEST(QpConvexNlpFallback, SubModelWithoutBarrierAnswerIsSolvedByTheNonlinearSolver) {
  const Scales cases[] = {{256563251.83127636, 372.58293801422474, 651072781.681458},
                          {1e9, 1e3, 1e9},
                          {1.0, 1.0, 1e9}};
  const double xstar[5] = {0.0, 0.0, -3.0, -1.0, 0.0};
  for (const Scales &s : cases) {
    SCOPED_TRACE(testing::Message() << "scales " << s.u0 << " " << s.u1 << " " << s.u2);
    EnvModel em;
    load_convex_qp(em.model, s);
    int status = -1;
    const int rc = KXoptimizeQP(em.model, &status);
    EXPECT_EQ(rc, 0);
    if (rc != 0) continue;
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    std::vector<double> x(5, 0.0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    double obj = 0.0;
    ASSERT_EQ(KXcalcObjFunc(em.model, x.data(), &obj), 0);
    EXPECT_NEAR(obj, -5000.0, 1e-6 * 5000.0);
    for (int j = 0; j < 5; ++j) {
      EXPECT_NEAR(x[j], xstar[j], 1e-4) << "column " << j;
      EXPECT_GE(x[j], convex_qp(s).l[j] - 1e-9);
      EXPECT_LE(x[j], convex_qp(s).u[j] + 1e-9);
    }
    EXPECT_LE(row_miss(s, x), 1e-9);
  }
}

}  // namespace
