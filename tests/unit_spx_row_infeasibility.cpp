// The simplex on infeasible LPs whose infeasibility shows on one row of the basis while
// another infeasible row can be mended by a column without end to its room through an
// entry of 1e-11 (rows of entries 1.7e11 beside rows of entries of a few units).  The
// primal method summed both into one proof, which that column spoiled, and its raised
// feasibility tolerance (the rounding of right-hand sides of 3e14) hid the other row's
// miss of 0.5; the dual and the primal method then handed the basis back and forth
// and the solve ended with 2019 instead of the infeasible verdict.
#include <gtest/gtest.h>

#include <string>

#include "unit_spx_file_solve.h"

namespace {

struct Case {
  const char *file;
  int method;
  int bnbMode;  // the branch-and-bound working-model flag
};

// Both models are infeasible by the exact rational simplex: their row -6 x3 - 4 x5 = 3
// has x3, x5 >= 0.
const Case kCases[] = {
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 1},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 0},
    {"lp_node_hidden_row_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 0},
};

}  // namespace

TEST(SpxRowInfeasibility, OneRowProvesTheVerdict) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " bnb " +
                 std::to_string(c.bnbMode));
    const spxfile::Run r = spxfile::solve(c.file, c.method, c.bnbMode);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  }
}
