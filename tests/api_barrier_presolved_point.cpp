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

}  // namespace
