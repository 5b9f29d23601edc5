// Node LPs of moderate data that the simplex ends inside its optimality tolerance while
// one more step of a reduced cost of -4.2e-9 (or -5.2e-8) still gains 0.11 of -232.5
// (0.6 of -623).  The check of the optimum once let node solves keep a thousandth of
// the objective, so the runs were reported optimal at -232.5 and -623 where the optima
// are -584.5 and -2023.
#include <gtest/gtest.h>

#include <string>

#include "unit_spx_file_solve.h"

namespace {

struct Case {
  const char *file;
  int method;
  double optimum;
};

// Exact rational optima of the generated data.
const Case kCases[] = {
    {"lp_node_gain_share.mps", KX_METHOD_PRIMAL_SIMPLEX, -584.5},
    {"lp_node_gain_share.mps", KX_METHOD_DUAL_SIMPLEX, -584.5},
    {"lp_node_gain_share_2.mps", KX_METHOD_PRIMAL_SIMPLEX, -2023.0},
    {"lp_node_gain_share_2.mps", KX_METHOD_DUAL_SIMPLEX, -2023.0},
};

}  // namespace

TEST(SpxNodeGainShare, WorkingModelReachesTheOptimum) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    const spxfile::Run r = spxfile::solve(c.file, c.method, 1);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_EQ(r.info, 0);
    EXPECT_NEAR(r.obj, c.optimum, 1e-4);
  }
}
