// The dual simplex sets its optimality tolerance from the size of the duals.  Beside a
// cost of -6e7 the duals reach 2e6 and the tolerance grows to its largest value, 5e-5,
// while the free column FREE0, in no row, prices at -3e-7 (three times the tolerance
// the run starts with): the direction x = t e_FREE0 lowers the objective without end.
// The dual and the automatic method called the model optimal at -1.2e7.  With an upper
// bound of 10 on FREE0 the optimum is x = (10, 0.2, 0), -1.2e7 - 3e-6, by hand and by
// Clp.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

struct GrownTolCase {
  const char *file;
  int status;        // model status by hand and by Clp
  double objective;  // optimum when the status is basic optimal
};

const GrownTolCase kCases[] = {
    {"lp_dual_grown_tolerance.mps", KX_STATUS_UNBOUNDED, 0.0},
    {"lp_dual_grown_tolerance_capped.mps", KX_STATUS_BASIC_OPTIMAL, -12000000.000003},
};

TEST(LpDualGrownTolerance, ReducedCostBeyondTheStartingToleranceIsNotOptimal) {
  for (const GrownTolCase &c : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
      for (int level : {0, -1}) {
        SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
        if (level >= 0) {
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
        }
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.model, method, &status));
        EXPECT_TRUE(lp_status_matches(c.status, status)) << "status " << status;
        if (c.status != KX_STATUS_BASIC_OPTIMAL || status != c.status) continue;
        double obj = 0.0, x[3] = {0.0, 0.0, 0.0};
        EXPECT_EQ(0, KXgetObjective(s.model, &obj));
        EXPECT_NEAR(c.objective, obj, 1e-7);
        EXPECT_EQ(0, KXgetPrimalSolution(s.model, x));
        EXPECT_NEAR(10.0, x[0], 1e-9);
        EXPECT_NEAR(0.2, x[1], 1e-12);
        EXPECT_NEAR(0.0, x[2], 1e-9);
      }
    }
  }
}

}  // namespace
