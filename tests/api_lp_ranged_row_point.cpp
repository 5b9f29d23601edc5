// KXoptimize with presolve on two small LPs with ranged rows and no feasible point
// (random models of a sweep; verdicts of an exact rational simplex) that presolve
// removes whole.  The restored point misses a ranged row by 1.8e2 and by 1.7 (the
// rows' own slack columns at their bounds), yet was taken as the optimum: the check
// of the point read the row's range a second time, beside the slack column that
// carries it.  Every method must end infeasible, as it does without presolve.
#include <gtest/gtest.h>

#include <string>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(LpRangedRowPoint, RestoredPointThatMissesARangedRowIsNoOptimum) {
  const char *files[] = {"lp_presolved_ranged_row_miss.mps", "lp_presolved_ranged_row_miss_small.mps"};
  for (const char *file : files) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
      for (int level : {0, 126}) {
        SCOPED_TRACE(std::string(file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel em;
        ASSERT_NE(em.model, nullptr);
        int status = -1;
        EXPECT_EQ(solve_data_file(em.model, file, method, level, &status), 0);
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
      }
    }
  }
}

}  // namespace
