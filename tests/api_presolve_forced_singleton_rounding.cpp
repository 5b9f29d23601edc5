// LP presolve on a row of large terms whose columns a forcing row fixes: the rows of
// the fixed columns are followed at once, and the big row is left as a singleton
// equality of its slack column.  The slack takes the residual of the terms moved into
// the right-hand side, a few units of their last place (9.5e-7 for terms near 3e9),
// which is outside the slack's bound by more than the feasibility tolerance of 1e-7
// though the row holds to 1e-16 of its size.  Presolve once called such a model
// infeasible; it has the optimum it has without presolve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"

namespace {

const double kA1 = 5458915.783827469, kX = 504.5419583098643;
const double kA2 = 6864336.754504867, kY = -809.8510160219619;

// min z - x - y  s.t.  a1 x + a2 y (type) b  (b the nearest double to a1 X + a2 Y),
// x + y <= X + Y (forcing x = X, y = Y with x >= X, y >= Y), z >= 1.  Optimum 1 - X - Y.
kxtest::DenseLp forced_big_row_lp(char type, double shift) {
  kxtest::DenseLp lp;
  lp.c = {-1.0, -1.0, 1.0};
  lp.l = {kX, kY, 0.0};
  lp.u = {kX + 1.0, kY + 1.0, 1e30};
  lp.b = {-2804838035.131724 + shift, kX + kY, 1.0};
  lp.types = std::string(1, type) + "LG";
  lp.a = {{kA1, kA2, 0.0}, {1.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  return lp;
}

TEST(PresolveForcedSingletonRounding, SlackWithinRoundingOfTermsIsFeasible) {
  for (const char type : {'L', 'G'}) {
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      for (const bool presolve : {false, true}) {
        SCOPED_TRACE(std::string("row ") + type + ", method " + std::to_string(method) +
                     (presolve ? ", presolve" : ""));
        const kxtest::DenseLp lp = forced_big_row_lp(type, 0.0);
        EnvModel em;
        ASSERT_EQ(kxtest::load(em.model, lp), 0);
        if (!presolve) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        double obj = 0.0;
        std::vector<double> x(3, 0.0);
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        EXPECT_NEAR(obj, 1.0 - kX - kY, 1e-9);
        EXPECT_NEAR(x[0], kX, 1e-9);
        EXPECT_NEAR(x[1], kY, 1e-9);
        EXPECT_LE(kxtest::row_relative_miss(lp, x), 1e-15);
      }
    }
  }
}

TEST(PresolveForcedSingletonRounding, SlackMissedBeyondRoundingIsInfeasible) {
  // b moved by 1e4 (1e-6 of the size of the row's terms) against the row's sense: the
  // slack misses its bound by far more than rounding, and the model is infeasible.
  const std::pair<char, double> cases[] = {{'L', -1e4}, {'G', 1e4}};
  for (const auto &[type, shift] : cases) {
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string("row ") + type + ", method " + std::to_string(method));
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, forced_big_row_lp(type, shift)), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    }
  }
}

}  // namespace
