// A column whose lower bound lies above its upper bound leaves a linear model without
// a feasible point, whatever the rest of the model does: every method must call such
// a model infeasible (or infeasible or unbounded), never unbounded or optimal.  The
// models below are unbounded but for that column; without presolve, the primal
// simplex once found the unbounded ray of the rest and reported it (the column, empty
// and nonbasic, counts in no infeasibility of the basis).  The crossing comes from the
// load or from a bound edit between solves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;

// min -x0 (+ cost1 * x1) subject to -2.5 x0 <= -5 (x0 >= 2), x0 free, x1 in [l1, u1]
// and in no row.
struct CrossedCase {
  const char *name;
  double cost1, l1, u1;
};

const CrossedCase kCases[] = {
    {"zero cost, [0, -1]", 0.0, 0.0, -1.0},
    {"attractive cost, [0, -1]", -3.0, 0.0, -1.0},
    {"unattractive cost, [2, 1]", 3.0, 2.0, 1.0},
    {"free lower, [5, -5]", 1.0, 5.0, -5.0},
};

int load_case(KXmodel m, const CrossedCase &c, double u1) {
  const double cost[2] = {-1.0, c.cost1}, b[1] = {-5.0};
  const double l[2] = {-kInf, c.l1}, u[2] = {kInf, u1};
  const int starts[3] = {0, 1, 1}, rows[1] = {0};
  const double vals[1] = {-2.5};
  return KXloadLPData(m, 1, 2, KX_MIN, 0.0, cost, b, "L", 1, starts, nullptr, vals, rows, l, u);
}

bool infeasible_verdict(int status) {
  return status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB;
}

}  // namespace

TEST(CrossedBoundsVerdict, LoadedCrossedBoundsAreInfeasibleByEveryMethod) {
  for (const CrossedCase &c : kCases) {
    for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX,
                       KX_METHOD_BARRIER}) {
      for (int pre : {-1, 0}) {  // -1: the default presolve level
        SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method) +
                     ", presolve " + std::to_string(pre));
        EnvModel em;
        ASSERT_EQ(load_case(em.model, c, c.u1), 0);
        if (pre >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
        }
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        EXPECT_TRUE(infeasible_verdict(status)) << status;
      }
    }
  }
}

TEST(CrossedBoundsVerdict, BoundEditThatCrossesMakesTheResolveInfeasible) {
  for (const CrossedCase &c : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      EnvModel em;
      // First with a sound upper bound: the model is unbounded.
      ASSERT_EQ(load_case(em.model, c, c.l1 + 1.0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
      // Then the edit crosses the bounds of column 1, and the re-solve starts from the
      // kept basis.
      const int col = 1;
      ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, &col, &c.u1), 0);
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_TRUE(infeasible_verdict(status)) << status;
    }
  }
}
