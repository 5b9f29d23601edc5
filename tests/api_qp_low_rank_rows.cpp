// KXoptimizeQP on convex models whose quadratic row is positive semidefinite of low rank:
// min -x0 - 4x1 + 6x2 + 0.5 x'Qx  s.t.  x0 + 3x2 + 0.5 x'Px <= b,
// x0 in [0, 2], x1 in [-6, 0], x2 in [-1, 4], with Q = [1 1 -2; 1 2 0; -2 0 8] and
// P = [8 -4 -2; -4 2 1; -2 1 1], both of rank 2.  The computed zero eigenvalue of P comes
// out slightly negative, and the row must still count as convex.  At the optimum x0 = 0
// and x1 = 0; for b = 3 the row is slack and x2 = -0.75 (objective -2.25), for b = -2.2
// it binds: 3x2 + 0.5x2^2 = -2.2 gives x2 = -3 + sqrt(4.6) and the objective
// 6x2 + 4x2^2.  The maximisation of the negated model (a 'G' row) has the same point.
// A table of four-column models with rank-deficient blocks follows, their optima from
// enumerating the integer columns with an independent nonlinear solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

const double kQ[3][3] = {{1, 1, -2}, {1, 2, 0}, {-2, 0, 8}};
const double kP[3][3] = {{8, -4, -2}, {-4, 2, 1}, {-2, 1, 1}};
const double kC[3] = {-1, -4, 6}, kA[3] = {1, 0, 3}, kL[3] = {0, -6, -1}, kU[3] = {2, 0, 4};

// Loads the model times sign (sign -1: the negated maximisation with a 'G' row).
void load(KXmodel m, double sign, double b, const char *types) {
  const int beg[] = {0, 1, 2, 3}, rows[] = {0, 0, 0};
  double c[3], a[3], rhs[] = {sign * b};
  for (int j = 0; j < 3; ++j) {
    c[j] = sign * kC[j];
    a[j] = sign * kA[j];
  }
  ASSERT_EQ(KXloadLPData(m, 1, 3, sign > 0 ? KX_MIN : KX_MAX, 0.0, c, rhs, sign > 0 ? "L" : "G", 3, beg,
                         nullptr, a, rows, kL, kU),
            0);
  std::vector<int> qr, q1, q2;
  std::vector<double> qv;
  for (int r = -1; r <= 0; ++r)
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) {
        qr.push_back(r);
        q1.push_back(i);
        q2.push_back(j);
        qv.push_back(sign * (r < 0 ? kQ[i][j] : kP[i][j]));
      }
  ASSERT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data()), 0);
  ASSERT_EQ(KXloadVarType(m, types), 0);
}

double row_value(const double *x) {
  double v = 0.0;
  for (int i = 0; i < 3; ++i) {
    v += kA[i] * x[i];
    for (int j = 0; j < 3; ++j) v += 0.5 * kP[i][j] * x[i] * x[j];
  }
  return v;
}

struct Case {
  double sign;
  double b;
  const char *types;
};

const Case kCases[] = {{1, 3, "CCC"},    {-1, 3, "CCC"}, {1, -2.2, "CCC"}, {-1, -2.2, "CCC"},
                       {1, 3, "IIC"},    {-1, 3, "IIC"}, {1, -2.2, "IIC"}, {-1, -2.2, "CIC"}};

double known_optimum(double b) {
  if (b == 3) return -2.25;
  const double x2 = -3.0 + std::sqrt(4.6);
  return 6 * x2 + 4 * x2 * x2;
}

TEST(QpLowRankRows, ConvexRowOfLowRankReachesTheOptimum) {
  for (const Case &t : kCases) {
    SCOPED_TRACE(std::string(t.sign > 0 ? "min" : "max") + " b=" + std::to_string(t.b) + " " + t.types);
    EnvModel em;
    load(em.model, t.sign, t.b, t.types);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    const bool integer = t.types[0] == 'I' || t.types[1] == 'I';
    double obj = 0.0;
    std::vector<double> x(3);
    if (integer)
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    else {
      ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    }
    EXPECT_NEAR(obj, t.sign * known_optimum(t.b), 1e-6);
    EXPECT_LE(row_value(x.data()), t.b + 1e-7);
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(x[j], kL[j] - 1e-9) << "column " << j;
      EXPECT_LE(x[j], kU[j] + 1e-9) << "column " << j;
    }
    EXPECT_NEAR(x[0], 0.0, 1e-6);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
  }
}

// The optimality conditions on the original data: reduced costs are the gradient of the
// objective minus the row's dual times the row's gradient, the dual has the sign of a
// relaxing row (y <= 0 for both senses here) and vanishes when the row is slack, and each
// reduced cost points against the bound its column rests on.
TEST(QpLowRankRows, DualsSatisfyTheOptimalityConditions) {
  for (const Case &t : kCases) {
    if (t.types[0] != 'C' || t.types[1] != 'C') continue;
    SCOPED_TRACE(std::string(t.sign > 0 ? "min" : "max") + " b=" + std::to_string(t.b));
    EnvModel em;
    load(em.model, t.sign, t.b, t.types);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    std::vector<double> x(3), dj(3);
    double y = 0.0;
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    ASSERT_EQ(KXgetDualSolution(em.model, &y), 0);
    ASSERT_EQ(KXgetReducedCosts(em.model, dj.data()), 0);
    EXPECT_LE(y, 1e-7);
    EXPECT_NEAR(y * (row_value(x.data()) - t.b), 0.0, 1e-6);
    for (int j = 0; j < 3; ++j) {
      double gf = kC[j], gg = kA[j];
      for (int k = 0; k < 3; ++k) {
        gf += kQ[j][k] * x[k];
        gg += kP[j][k] * x[k];
      }
      EXPECT_NEAR(dj[j], t.sign * (gf - y * gg), 1e-6) << "column " << j;
      const double d = t.sign * dj[j];  // the minimisation's reduced cost
      if (d > 1e-6) {
        EXPECT_NEAR(x[j], kL[j], 1e-6) << "column " << j;
      }
      if (d < -1e-6) {
        EXPECT_NEAR(x[j], kU[j], 1e-6) << "column " << j;
      }
    }
  }
}

// Four columns, two rows, quadratic parts of 0.5 x'Px (row 2 of P is the objective).
struct Swept {
  const char *name;
  double c[4], l[4], u[4];
  char rt[3];
  double b[2];
  double A[2][4];
  double P[3][4][4];
  const char *types;
  double scale;  // multiplies costs, rows and right-hand sides
  double optimum;
};

const Swept kSwept[] = {
    // Row 0 of rank 3 with integer x0; the optimum -25 has x1 = -4, x3 = 2.
    {"rank3-int",
     {0, 4, 4, -6},
     {-5, -4, -1, 0},
     {-2, -2, 0, 2},
     "LL",
     {29, 8},
     {{-1, 0, 0, 0}, {1, -4, 1, 1}},
     {{{9, -5, -4, -5}, {-5, 5, 0, 3}, {-4, 0, 9, 1}, {-5, 3, 1, 3}}, {}, {}},
     "ICCC",
     1,
     -25},
    // Row 0 of rank 3, continuous, the row binds.
    {"rank3-cont",
     {-4, -6, -3, 0},
     {-3, 0, -3, -4},
     {-1, 6, 2, -3},
     "LL",
     {44, -6},
     {{-3, -3, -3, 1}, {0, 0, 3, 0}},
     {{{6, 2, 2, -2}, {2, 9, 6, -5}, {2, 6, 8, -4}, {-2, -5, -4, 3}}, {}, {}},
     "CCCC",
     1,
     -7.2637378},
    // Large coefficients: a concave 'G' row of rank 1, an 'L' row and an objective of
    // rank 2, whose zero directions must not leave rounding-level entries in the rows.
    {"scaled-int",
     {-1, -6, -4, -1},
     {-1, 0, -5, 0},
     {0, 1, 0, 6},
     "GL",
     {-12, 21},
     {{-3, 0, 0, -2}, {0, 3, 0, 0}},
     {{{-1, -1, 2, 2}, {-1, -1, 2, 2}, {2, 2, -4, -4}, {2, 2, -4, -4}},
      {{6, 5, 8, 4}, {5, 6, 8, 2}, {8, 8, 12, 4}, {4, 2, 4, 4}},
      {{2, -1, 0, 0}, {-1, 1, 2, 0}, {0, 2, 8, 0}, {0, 0, 0, 0}}},
     "CCIC",
     1000,
     -7.7838822},
};

double swept_value(const Swept &t, int r, const double *x) {
  double v = 0.0;
  for (int i = 0; i < 4; ++i) {
    v += (r < 2 ? t.A[r][i] : t.c[i]) * t.scale * x[i];
    for (int j = 0; j < 4; ++j) v += 0.5 * t.P[r][i][j] * t.scale * x[i] * x[j];
  }
  return v;
}

TEST(QpLowRankRows, SweptModelsReachTheirOptima) {
  for (const Swept &t : kSwept) {
    SCOPED_TRACE(t.name);
    EnvModel em;
    const int beg[] = {0, 2, 4, 6, 8}, idx[] = {0, 1, 0, 1, 0, 1, 0, 1};
    double val[8], c[4], b[2];
    for (int j = 0; j < 4; ++j) {
      c[j] = t.scale * t.c[j];
      val[2 * j] = t.scale * t.A[0][j];
      val[2 * j + 1] = t.scale * t.A[1][j];
    }
    for (int r = 0; r < 2; ++r) b[r] = t.scale * t.b[r];
    ASSERT_EQ(KXloadLPData(em.model, 2, 4, KX_MIN, 0.0, c, b, t.rt, 8, beg, nullptr, val, idx, t.l, t.u), 0);
    std::vector<int> qr, q1, q2;
    std::vector<double> qv;
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j)
          if (t.P[r][i][j] != 0.0) {
            qr.push_back(r < 2 ? r : -1);
            q1.push_back(i);
            q2.push_back(j);
            qv.push_back(t.scale * t.P[r][i][j]);
          }
    ASSERT_EQ(KXloadQCData(em.model, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(), qv.data()), 0);
    ASSERT_EQ(KXloadVarType(em.model, t.types), 0);
    int status = -1;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    double obj = 0.0;
    std::vector<double> x(4);
    if (std::string(t.types).find('I') != std::string::npos)
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    else
      ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    const double tol = 1e-6 * t.scale * (1.0 + std::fabs(t.optimum));
    EXPECT_NEAR(swept_value(t, 2, x.data()), t.scale * t.optimum, tol);
    for (int r = 0; r < 2; ++r) {
      const double g = swept_value(t, r, x.data()), rhs = t.scale * t.b[r];
      if (t.rt[r] == 'L') EXPECT_LE(g, rhs + tol) << "row " << r;
      else EXPECT_GE(g, rhs - tol) << "row " << r;
    }
    for (int j = 0; j < 4; ++j) {
      EXPECT_GE(x[j], t.l[j] - 1e-7) << "column " << j;
      EXPECT_LE(x[j], t.u[j] + 1e-7) << "column " << j;
    }
  }
}

}  // namespace
