// KXoptimize with KX_METHOD_BARRIER and presolve off on linear models whose barrier form
// holds equalities only (fixed and free columns, equality rows): a column fixed at a
// and a row x = b with b != a have no solution.  For one sign of the cost the
// iterations shrank tau and kappa together towards the zero solution of the
// homogeneous model, halving the complementarity at every step without a certificate
// ever showing, and the solve ended with the iteration limit (2016, status unknown)
// after 1000 iterations instead of the verdict "infeasible".
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

struct FixedAgainstRow {
  double fixedAt;  // the column's value (lower = upper bound)
  double rhs;      // the equality row x = rhs
  double cost;
};

TEST(BarrierCollapsedIterations, FixedColumnAgainstItsEqualityRowIsInfeasible) {
  const FixedAgainstRow cases[] = {
      {3.0, -3.0, -2.0}, {3.0, -3.0, -0.5}, {-3.0, 3.0, 2.0}, {-3.0, 3.0, 1.0},
      {3.0, -3.0, 2.0},  {0.0, -3.0, -2.0},
  };
  for (const FixedAgainstRow &c : cases) {
    for (int noCrossover : {0, 1}) {
      SCOPED_TRACE("x = " + std::to_string(c.fixedAt) + ", row x = " + std::to_string(c.rhs) +
                   ", cost " + std::to_string(c.cost) + ", KX_IPARAM_SOLVER_IPMSOL " +
                   std::to_string(noCrossover));
      EnvModel em;
      ASSERT_NE(em.model, nullptr);
      const double cost[1] = {c.cost}, rhs[1] = {c.rhs}, one[1] = {1.0};
      const double lo[1] = {c.fixedAt}, up[1] = {c.fixedAt};
      const int beg[2] = {0, 1}, row[1] = {0};
      ASSERT_EQ(KXloadLPData(em.model, 1, 1, KX_MIN, 0.0, cost, rhs, "E", 1, beg, nullptr, one,
                             row, lo, up),
                0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_IPMSOL, noCrossover), 0);
      int status = -1;
      EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
      EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    }
  }
}

}  // namespace
