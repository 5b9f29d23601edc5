// The primal simplex ending its composite phase with infeasibility left that the basis
// does not prove.  On these badly scaled LPs the duals that the costs give through the
// basis (26 beside costs of 1) outweighed a penalty of 1e9 whose phase-1 rates were
// 1e-9, while the largest cost alone did not call for a larger penalty: the primal
// method handed the basis to the dual method, whose pivot row had only entries below
// its pivot tolerance, the two passed the basis back and forth, and every run ended
// with 2019.  A larger penalty lets the columns that still remove infeasibility enter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "unit_spx_file_solve.h"

namespace {

struct Case {
  const char *file;
  int method;
  int node;  // 1: as the working model of a branch and bound
  int status;
  double optimum;  // for an optimal end
};

// Verdicts and the optimum by exact rational solves of the models.
const Case kCases[] = {
    {"lp_penalty_duals_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 0, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, 1, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, 1, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, 0, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_penalty_duals_optimum.mps", KX_METHOD_PRIMAL_SIMPLEX, 0, KX_STATUS_BASIC_OPTIMAL,
     -26400186.576869138},
    {"lp_penalty_duals_optimum.mps", KX_METHOD_DUAL_SIMPLEX, 0, KX_STATUS_BASIC_OPTIMAL,
     -26400186.576869138},
};

}  // namespace

TEST(SpxPenaltyDuals, UnprovenInfeasibilityEndsInAVerdict) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method) + " node " +
                 std::to_string(c.node));
    const spxfile::Run r = spxfile::solve(c.file, c.method, c.node);
    EXPECT_EQ(r.rc, 0);
    if (r.rc != 0) continue;
    EXPECT_EQ(r.status, c.status);
    if (c.status == KX_STATUS_BASIC_OPTIMAL) {
      EXPECT_EQ(r.info, 0);
      EXPECT_NEAR(r.obj, c.optimum, 1e-7 * std::fabs(c.optimum));
    }
  }
}
