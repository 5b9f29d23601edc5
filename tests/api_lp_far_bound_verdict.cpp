// A badly scaled LP of ten rows whose column 4 rests at a bound of 1e20 (another
// within 1e25).  Terms of the rows reach 2e25, so the basic values recomputed from
// the factor are good only to about 1e9; an infeasibility of 4e6 left in them is
// rounding, not a proof.  Both simplex methods took such a remainder for an
// infeasibility and called the model infeasible at every presolve level, although it
// has the optimum -42562209.1854 (two independent simplex codes agree).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kavor.h"
#include "lp_far_column_model.h"

namespace {

constexpr double kOptimum = kxtest::kFarColumnLpOptimum;

TEST(LpFarBoundVerdict, RoundingOfFarBoundTermsIsNoInfeasibility) {
  const kxtest::SparseLp f = kxtest::far_column_lp();
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO};
  const int levels[] = {0, 2, 32, 126};
  for (int method : methods) {
    for (int level : levels) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      ASSERT_NE(env, nullptr);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(0, kxtest::load(m, f));
      ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level));
      ASSERT_EQ(0, KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, 20000));
      int status = -1;
      const int rc = KXoptimize(m, method, &status);
      // The model is feasible: either its optimum or an error that says the run
      // could not settle the numbers, never an infeasibility verdict.
      EXPECT_NE(KX_STATUS_INFEASIBLE, status) << "rc " << rc;
      if (status == KX_STATUS_BASIC_OPTIMAL) {
        double obj = 0.0;
        EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
        EXPECT_NEAR(obj, kOptimum, 1e-7 * std::fabs(kOptimum));
      } else {
        EXPECT_NE(0, rc) << "status " << status;
      }
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace
