// The numeric infinity of the simplex (KX_DPARAM_LP_INFINITY) at the far end of its
// range: the floating-point infinity itself.  Bounds at or beyond the infinity are
// infinite, so the model's bounds of 1e30 become large finite bounds and the optimum
// stays where it was.  The dual simplex once measured the infeasibility of a basic
// logical with an infinite bound as 0 times infinity, a NaN, found no leaving row and
// declared every model with an inequality row infeasible.
#include <cmath>
#include <limits>
#include <string>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct Model {
  const char *file;
  double optimum;
};

const Model kModels[] = {
    {"afiro.mps", -4.6475314286e+02},
    {"blend.mps", -3.0812149846e+01},
    {"boeing2.mps", -3.1501872802e+02},
};

const double kInfinities[] = {1e30, std::numeric_limits<double>::max(), HUGE_VAL};

TEST(LpInfinityParam, InfiniteInfinityKeepsTheOptimum) {
  for (const Model &model : kModels) {
    for (double inf : kInfinities) {
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
        SCOPED_TRACE(std::string(model.file) + " infinity " + std::to_string(inf) + " method " +
                     std::to_string(method));
        EnvModel em;
        ASSERT_EQ(0, KXreadMPSFile(em.model, data_path(model.file).c_str(), 1));
        ASSERT_EQ(0, KXsetModelDouParameter(em.model, KX_DPARAM_LP_INFINITY, inf));
        double stored = 0.0;
        ASSERT_EQ(0, KXgetModelDouParameter(em.model, KX_DPARAM_LP_INFINITY, &stored));
        EXPECT_EQ(inf, stored);
        int status = 0;
        ASSERT_EQ(0, KXoptimize(em.model, method, &status));
        EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
        double obj = 0.0;
        ASSERT_EQ(0, KXgetObjective(em.model, &obj));
        EXPECT_NEAR(model.optimum, obj, 1e-8 * std::fabs(model.optimum));
      }
    }
  }
}

// The smallest case: one row of each inequality type, presolve off, so that the
// simplex itself meets the logicals' infinite bounds.
//   min x0 + 2 x1  s.t.  x0 + x1 >= 1,  x0 - x1 <= 3,  x >= 0:  optimum 1 at (1, 0).
TEST(LpInfinityParam, InequalityRowsWithoutPresolve) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE(method);
    EnvModel em;
    const double c[2] = {1, 2}, b[2] = {1, 3}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
    const int starts[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
    const double coef[4] = {1, 1, 1, -1};
    ASSERT_EQ(0, KXloadLPData(em.model, 2, 2, KX_MIN, 0, c, b, "GL", 4, starts, nullptr, coef,
                              rows, l, u));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0));
    ASSERT_EQ(0, KXsetModelDouParameter(em.model, KX_DPARAM_LP_INFINITY, HUGE_VAL));
    int status = 0;
    ASSERT_EQ(0, KXoptimize(em.model, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0, x[2] = {0, 0};
    ASSERT_EQ(0, KXgetObjective(em.model, &obj));
    ASSERT_EQ(0, KXgetPrimalSolution(em.model, x));
    EXPECT_NEAR(1.0, obj, 1e-12);
    EXPECT_NEAR(1.0, x[0], 1e-12);
    EXPECT_NEAR(0.0, x[1], 1e-12);
  }
}

}  // namespace
