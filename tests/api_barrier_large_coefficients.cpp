// KXoptimize with KX_METHOD_BARRIER and presolve off on linear models with coefficients
// of 1e8 and more: the simplex that finishes the barrier's answer (or takes over from
// it) must end at a point that meets the rows of the model as given, not only those of
// its own scaled copy; without the crossover, the barrier's own point must be optimal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min x1 s.t. a x0 + 2 x2 = 5, x0 in [0, 1e12], x1 in [-1, 1e10], x2 in [0, 1e18]: any
// point of the row will do, so x1 = -1, value -1 (a random LP of a sweep against
// COIN-OR Clp, reduced).
kxtest::DenseLp row_with_large_coefficient(double a, double two) {
  return {KX_MIN, 0.0, {0, 1, 0}, {0, -1, 0}, {1e12, 1e10, 1e18}, {5}, "E", {{a, 0, two}}};
}

TEST(BarrierLargeCoefficients, MeetsTheRowsOfTheModelAsGiven) {
  for (const double a : {3e8, 3e9, 3e10}) {
    for (const double two : {0.0, 2.0}) {
      for (const int ipmsol : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "a " << a << ", second coefficient " << two
                                        << ", crossover " << (ipmsol == 0 ? "on" : "off"));
        const kxtest::DenseLp lp = row_with_large_coefficient(a, two);
        EnvModel em;
        KXmodel m = em.model;
        ASSERT_EQ(kxtest::load(m, lp), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
        int status = -1;
        ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
        ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
        double obj = 0.0;
        std::vector<double> x(3, 0.0);
        ASSERT_EQ(KXgetObjective(m, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
        EXPECT_NEAR(obj, -1.0, 1e-6);
        EXPECT_NEAR(a * x[0] + two * x[2], 5.0, 1e-5);
        for (int j = 0; j < 3; ++j) {
          EXPECT_GE(x[j], lp.l[j] - 1e-9) << "column " << j;
          EXPECT_LE(x[j], lp.u[j]) << "column " << j;
        }
      }
    }
  }
}

// Random LPs of the same sweep (Clp and the library's dual simplex agree on the optima).
// The first: columns of costs 2e9 and bounds of 1e10 and 1e18; without the crossover the
// barrier ended "optimal" at -2.16675e10, its rows met only relative to the largest of
// them.  The second, a maximisation: row 4 gives 3 x3 - 2 x0 <= 3e9 x1 - 6, so the
// value is at most 5e9 x1 - x2 - 6 = 1.5e10 - 3 (x1 = 3, x2 = -3, x3 = 1e10 and
// x0 = 1.05e10 attain it); the barrier ended "optimal" at 3.77e9, its dual residual of
// a few units beside duals of 1e9 and columns of 1e9 moving the dual objective by more
// than the gap it measured.
TEST(BarrierLargeCoefficients, WithoutCrossoverEndsAtTheOptimum) {
  const double kInf = 1e30;
  const struct {
    kxtest::DenseLp lp;
    double optimum;
  } cases[] = {
      {{KX_MIN,
        0.0,
        {2e9, -2, -3, 1, 1},
        {0, 0, -kInf, -kInf, 0},
        {1e10, 1e18, 1e10, 1e10, 1e18},
        {5, 0, -2, -2},
        "GEEL",
        {{-1e9, -2, 0, 2, 0},
         {-1e9, 1, 1, -3, 0},
         {1e9, 3, 0, -3, 2},
         {-1e9, 3, 0, 0, 0}}},
       -2.2368421051e10},
      {{KX_MAX,
        0.0,
        {-2, 2e9, -1, 3},
        {0, -kInf, -3, 0},
        {1e12, 3, 1, 1e10},
        {-2, 6, 1, -3, 6},
        "GGLGG",
        {{0, 0, -2, 0},
         {0, 1e9, 0, 2},
         {-3, -3e9, -2, 2},
         {3, -3e9, -3, -1},
         {2, 3e9, 0, -3}}},
       1.5e10 - 3},
  };
  int index = 0;
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << "model " << index++);
    const kxtest::DenseLp &lp = k.lp;
    const int n = lp.cols(), rows = lp.rows();
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, 1), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    std::vector<double> x(n, 0.0);
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    EXPECT_NEAR(obj, k.optimum, 1e-6 * std::fabs(k.optimum));
    for (int i = 0; i < rows; ++i) {
      double act = 0.0, size = 1.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j], size += std::fabs(lp.a[i][j] * x[j]);
      const char t = lp.types[i];
      if (t != 'G') {
        EXPECT_LE(act - lp.b[i], 1e-8 * size) << "row " << i;
      }
      if (t != 'L') {
        EXPECT_GE(act - lp.b[i], -1e-8 * size) << "row " << i;
      }
    }
  }
}

// max 2 x0 - 3 x1 - x2 - x3 + 2 x4 s.t. -3 x0 = 6, 2 x1 + x3 + x4 >= 4, 2 x3 >= 2, x0 = -2,
// x2 = 1, x4 = 2 fixed, x1 free, x3 in [0, 1e20]: x1 >= 1 - x3 / 2 gives the value
// -4 + x3 / 2, so x3 = 1e20 and the optimum is 5e19 - 4 (a random LP of the sweep).  The
// simplex that finishes takes the bound of 1e20 for an infinite one; its end, basic
// "optimal" at x1 = -1.5e20 with the second row missed by 2e20, must not be the answer:
// an optimum must meet the rows, or the solve must say it has none.
TEST(BarrierLargeCoefficients, NoOptimumThatMissesTheRows) {
  const double kInf = 1e30;
  const kxtest::DenseLp lp{KX_MAX,
                           0.0,
                           {2, -3, -1, -1, 2},
                           {-2, -kInf, 1, 0, 2},
                           {-2, kInf, 1, 1e20, 2},
                           {6, 4, 2},
                           "EGG",
                           {{-3, 0, 0, 0, 0}, {0, 2, 0, 1, 1}, {0, 0, 0, 2, 0}}};
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
  if (rc == KXERR_NUMERICAL_INSTABILITY) return;  // no answer, said so
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = 0.0;
  std::vector<double> x(5, 0.0);
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_NEAR(obj, 5e19 - 4, 1e-6 * 5e19);
  const double act = 2 * x[1] + x[3] + x[4];
  EXPECT_GE(act - 4, -1e-9 * (2 * std::fabs(x[1]) + std::fabs(x[3]) + std::fabs(x[4])));
}

// Infeasible LPs of the same sweep: 1e9 x3 <= -2 with x3 >= 0 in the first, and
// x3 - 2 x4 - 1e9 x5 = 1 with x3 <= -1, x4, x5 >= 0 in the second.  Without the
// crossover the barrier finds no point, the simplex takes over, and its scaled copy ends
// "optimal" at a point that misses those rows; taken again unscaled it ends infeasible,
// and that is the answer.
TEST(BarrierLargeCoefficients, WithoutCrossoverFindsTheInfeasibility) {
  const double kInf = 1e30;
  const kxtest::DenseLp lps[] = {
      {KX_MAX,
       0.0,
       {-1, -3, 1, 1e9},
       {0, 0, -1, 0},
       {2, 1e12, 1e10, 1e10},
       {-2, -3},
       "LL",
       {{0, 0, 0, 1e9}, {0, 0, 2, -2e9}}},
      {KX_MAX,
       0.0,
       {1, -1, -3, -1, -2, -3e9, 1},
       {-kInf, 0, 0, -kInf, 0, 0, 0},
       {1e20, 1e15, 3, -1, 1, 3, 1e12},
       {1, 2, -1, 4},
       "ELLE",
       {{0, 0, 0, 1, -2, -1e9, 0},
        {0, 0, 0, 2, 2, -3e9, 3},
        {0, 0, 0, 0, -1, -1e9, 0},
        {1, 3, 2, 0, -1, 0, 1}}},
  };
  int index = 0;
  for (const kxtest::DenseLp &lp : lps) {
    for (const int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "model " << index << ", presolve " << presolve);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, lp), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, 1), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    }
    ++index;
  }
}

// -3e10 x0 >= 5, 2 x0 + 3e9 x1 <= 1 (small variants of a random LP of the sweep).  The
// crossover's vertex meets both rows; the primal infeasibility reported with it must be
// that vertex's, not that of the interior point the crossover started from (4.14, with
// status basic optimal).
TEST(BarrierLargeCoefficients, ReportsTheInfeasibilityOfTheVertex) {
  struct Case {
    std::vector<double> c, l, u;
    int presolve;
    double optimum;
  };
  // min x0 over x0 in [-10, 10]: x0 = -10, x1 = 0.  min -x0 - x1 over x0 in [-1e12, 0]:
  // x0 = -5 / 3e10 and x1 = (1 - 2 x0) / 3e9, value -1 / 6e9.
  const Case cases[] = {
      {{1, 0}, {-10, 0}, {10, 10}, 0, -10.0},
      {{-1, -1}, {-1e12, 0}, {0, 1e12}, 0, -1.0 / 6e9},
      {{-1, -1}, {-1e12, 0}, {0, 1e12}, 1, -1.0 / 6e9},
  };
  int index = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    const kxtest::DenseLp lp{KX_MIN, 0.0, k.c, k.l, k.u, {5, 1}, "GL", {{-3e10, 0}, {2, 3e9}}};
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_EQ(kxtest::load(m, lp), 0);
    if (!k.presolve) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    }
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0, pinf = -1.0;
    std::vector<double> x(2, 0.0);
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_PINFEAS, &pinf), 0);
    EXPECT_NEAR(obj, k.optimum, 1e-6 * std::fabs(k.optimum));
    const double viol = std::max({5.0 + 3e10 * x[0], 2 * x[0] + 3e9 * x[1] - 1.0, k.l[0] - x[0],
                                  x[0] - k.u[0], k.l[1] - x[1], x[1] - k.u[1], 0.0});
    EXPECT_LE(viol, 1e-6);
    EXPECT_LE(pinf, 1e-6);
    EXPECT_GE(pinf, 0.0);
  }
}

// Random LPs of the same sweep, each with one column of costs and coefficients of 1e9
// (Clp and the library's dual simplex agree on the optima).  Without the crossover the
// barrier gives no answer and the simplex takes over from its point; the basis it led
// to ended "optimal" with that column a few 1e-9 below its bound of 0, within the
// simplex's tolerances but worth much in the objective.  The first: with z = 1e9 x1 >= 0
// the model is min -2 x0 + 2 z + 3 x2 - 3 x3 - x4 + x5 - x6, and the vertex with
// x1 = -6.5e-9 (z = -6.5) gave -34.75 for -21.75.  The second: with z = 2e9 x2 >= 0,
// rows 0 and 1 give x4 <= (5 + x0 + z) / 2 and x1 >= 2 x0 + z - 4, so the value is at
// most 15.5 - 1.5 x0 - 1.5 z, 15.5 at x0 = z = 0, x1 = -4, x4 = 2.5; x2 = -2.5e-9 gave 23.
TEST(BarrierLargeCoefficients, TakeoverEndsAtAVertexOfTheModelGiven) {
  const double kInf = 1e30;
  const struct {
    kxtest::DenseLp lp;
    double optimum;
  } cases[] = {
      {{KX_MIN,
        0.0,
        {-2, 2e9, 3, -3, -1, 1, -1},
        {0, 0, 0, 0, 0, 0, 0},
        {kInf, kInf, 4, 3, 1e10, 1e20, 4},
        {-1, 2, 5},
        "ELE",
        {{-1, -1e9, 0, 2, -2, 3, 0}, {3, -2e9, 0, -1, 0, 2, -3}, {-3, 0, 0, 3, 0, 0, 0}}},
       -21.75},
      {{KX_MAX,
        0.0,
        {1, -2, -2e9, 0, 3},
        {0, -kInf, 0, 0, 0},
        {kInf, 0, 1e20, kInf, 1e18},
        {5, -4},
        "LG",
        {{-1, 0, -2e9, 0, 2}, {-2, 1, -2e9, 0, 0}}},
       15.5},
  };
  int index = 0;
  for (const auto &k : cases) {
    for (const int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "model " << index << ", presolve " << presolve);
      const kxtest::DenseLp &lp = k.lp;
      const int n = lp.cols();
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, lp), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, 1), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      std::vector<double> x(n, 0.0);
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_NEAR(obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
      // The columns of 1e9 at their bound: their rows move by 1e9 times any miss.
      double cx = 0.0;
      for (int j = 0; j < n; ++j) {
        EXPECT_GE(x[j], lp.l[j] - 1e-10) << "column " << j;
        EXPECT_LE(x[j], lp.u[j] + 1e-10) << "column " << j;
        cx += lp.c[j] * x[j];
      }
      EXPECT_NEAR(cx, obj, 1e-6 * (1.0 + std::fabs(k.optimum)));
    }
    ++index;
  }
}

}  // namespace
