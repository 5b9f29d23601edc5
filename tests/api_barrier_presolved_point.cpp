// KXoptimize with KX_METHOD_BARRIER on presolved linear models: the point that
// postsolve restores from the reduced model's answer must meet the rows and bounds of
// the model as given before "optimal" is reported, also without the crossover, where
// no basis is rebuilt to check it by.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

// min -3e9 x1 + 2 x3 + 2 x4 with row 0: 3 x2 - 3 x0 >= 6, x0 >= 0 and x2 <= 1, so
// 3 x2 - 3 x0 <= 3 and the model is infeasible (a random LP of a sweep against COIN-OR
// Clp, which stops with an error on it; the library's primal and dual simplex, with
// presolve on and off, find it infeasible).  Presolve leaves one column of cost 3e9;
// without the crossover the barrier ended "optimal" at 29, x = (0, -6.3e-9, 1, -1, 6),
// row 0 missed by 3.
kxtest::DenseLp infeasible_row_under_a_large_column() {
  const double kInf = 1e30;
  return {KX_MIN,
          0.0,
          {0, -3e9, 0, 2, 2},
          {0, 0, 0, -kInf, 0},
          {kInf, 1e20, 1, 1e12, kInf},
          {6, -4, 0, 1},
          "GLLG",
          {{-3, 0, 3, 0, 0}, {-2, 0, 0, 0, -1}, {0, 0, -2, -2, 0}, {1, -3e9, 1, 0, -3}}};
}

TEST(BarrierPresolvedPoint, NoOptimalEndAtAPointThatMissesARow) {
  const kxtest::DenseLp lp = infeasible_row_under_a_large_column();
  for (const int presolve : {1, 0}) {
    for (const int ipmsol : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "presolve " << (presolve ? "on" : "off")
                                      << ", crossover " << (ipmsol == 0 ? "on" : "off"));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, lp), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
      int status = -1;
      const int rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
      if (rc != 0) {
        EXPECT_EQ(rc, KXERR_NUMERICAL_INSTABILITY);
        continue;
      }
      EXPECT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB ||
                  status == KX_STATUS_UNKNOWN)
          << status;
      if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) {
        std::vector<double> x(5, 0.0);
        ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
        EXPECT_GE(3 * x[2] - 3 * x[0], 6.0 - 1e-6) << "row 0 of the reported point";
      }
    }
  }
}

// Random LPs of the same sweep with coefficients of 1e9, where presolve's answer goes to
// the re-solve of the full model by primal simplex, which ended "optimal" at points
// that miss rows of the model by whole units (its scaled rows met).  The optima are
// those of the library's dual simplex, of the barrier without presolve and of Clp.
//   rows_3e9: 3e9 x0 = 2, 2e9 x0 + 3 x1 = 3, so x0 = 2/3e9, x1 = 5/9, value 23/9 (ended
//     at x0 = 0, value 5/9);
//   rows_2e9: -2e9 x0 = 3 needs x0 = -1.5e-9 against x0 >= 0, infeasible, or optimal
//     at -3 + 1/6 within the bound's tolerance (ended at -3, x1 = -1/3);
//   rows_3e9_6: value -35/3 (ended at -9, row 3 missed by 8);
//   rows_1e9_5: value -3.11538461565e10 (ended at -3.1538e10, rows missed by 1e9).
TEST(BarrierPresolvedPoint, ReSolvedOptimumMeetsTheRows) {
  const double kInf = 1e30;
  const struct {
    const char *name;
    kxtest::DenseLp lp;
    double optimum;
    bool mayBeInfeasible;
  } cases[] = {
      {"rows_3e9",
       {KX_MIN, 0.0, {3e9, 1}, {-kInf, 0}, {1e10, 1e12}, {3, 2, 3}, "LEE",
        {{0, 0}, {3e9, 0}, {2e9, 3}}},
       23.0 / 9.0,
       false},
      {"rows_2e9",
       {KX_MIN, 0.0, {2e9, 1}, {0, -kInf}, {kInf, 1e20}, {4, 3, -1}, "LEE",
        {{0, 2}, {-2e9, 0}, {1e9, 3}}},
       -3.0 + 1.0 / 6.0,
       true},
      {"rows_3e9_6",
       {KX_MIN, 0.0, {0, 1e9, 1, 1, -2, 1}, {-2, -kInf, 0, 0, 0, -kInf},
        {1e12, 1e10, 1e12, 1e20, 3, 1e12}, {5, 6, -3, 2}, "GEGE",
        {{0, 1e9, -1, 1, 1, -3}, {-2, 0, 0, -1, 0, -2}, {-2, 0, 0, 3, 0, 1},
         {2, -3e9, 0, 0, -2, 0}}},
       -35.0 / 3.0,
       false},
      {"rows_1e9_5",
       {KX_MIN, 0.0, {-1e9, -2, -1, -1, 2}, {-kInf, -kInf, -kInf, -1, 0},
        {1e18, 1e15, kInf, 1e10, 1e20}, {-2, -3, -1, 2, -3}, "EEEGL",
        {{2e9, -2, -3, 3, 0}, {0, -2, 2, 1, 0}, {3e9, -1, 0, 1, 0}, {-1e9, 0, 0, 1, 3},
         {2e9, -1, 0, 0, -2}}},
       -31153846156.5,
       false},
  };
  for (const auto &k : cases) {
    for (const int ipmsol : {0, 1}) {
      SCOPED_TRACE(testing::Message() << k.name << ", crossover " << (ipmsol == 0 ? "on" : "off"));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, k.lp), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_IPMSOL, ipmsol), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
      if (k.mayBeInfeasible && status == KX_STATUS_INFEASIBLE) continue;
      ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      double obj = 0.0;
      const int n = k.lp.cols();
      std::vector<double> x(static_cast<size_t>(n), 0.0);
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_NEAR(obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
      for (int i = 0; i < k.lp.rows(); ++i) {
        double act = 0.0, terms = std::fabs(k.lp.b[i]);
        for (int j = 0; j < n; ++j) {
          act += k.lp.a[i][j] * x[j];
          terms += std::fabs(k.lp.a[i][j] * x[j]);
        }
        const char t = k.lp.types[i];
        const double miss = t == 'L' ? act - k.lp.b[i]
                            : t == 'G' ? k.lp.b[i] - act
                                       : std::fabs(act - k.lp.b[i]);
        EXPECT_LE(miss, 1e-6 * (1.0 + terms)) << "row " << i;
      }
    }
  }
}

}  // namespace
