// The simplex on a branch-and-bound working model beside rows whose right-hand sides
// lie beyond the truncation bound (9.3e16 to 1e29).  The primal method once took the
// rounding of those right-hand sides (up to 3.5e14) for its feasibility tolerance, so
// it passed a point that missed a small row by 7.8e-4 (or 0.17) as feasible; the
// recovery runs in branch-and-bound mode could not mend that, and the solve ended with
// 2019 instead of the optimum or the infeasible verdict.  Beside a right-hand side of
// 1e15 the optimum check judges a node optimum by the plain share of the objective, and
// the primal method must then be let take the long step of a reduced cost inside the
// tolerance that the check asks for, or every recovery run stops where the first did.
#include <gtest/gtest.h>

#include <string>

#include "unit_spx_file_solve.h"

namespace {

struct Case {
  const char *file;
  int method;
  int status;
  double optimum;  // for an optimal end
};

// mip_node_huge_rows.mps: optimum -7.5 of its relaxation (x0 <= 7.5 bounds -x0; the
// point of its README entry meets every row).  The other two are infeasible: Clp's
// primal and dual methods agree, and so does this library outside branch and bound.
const Case kCases[] = {
    {"mip_node_huge_rows.mps", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -7.5},
    {"mip_node_huge_rows.mps", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -7.5},
    {"lp_node_far_rhs_infeasible.mps", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_node_far_rhs_infeasible.mps", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_node_far_rhs_infeasible_2.mps", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_node_far_rhs_infeasible_2.mps", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_INFEASIBLE, 0.0},
    // Exact rational optima of the generated data; the runs once stopped at -1470 and
    // -23103, one step of a reduced cost inside the tolerance short, and ended in 2019.
    {"lp_node_far_gain.mps", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -3000.0},
    {"lp_node_far_gain.mps", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -3000.0},
    {"lp_node_far_gain_2.mps", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -30003.0},
    {"lp_node_far_gain_2.mps", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, -30003.0},
};

}  // namespace

TEST(SpxNodeFarRhs, WorkingModelKeepsItsVerdict) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    const spxfile::Run r = spxfile::solve(c.file, c.method, 1);
    EXPECT_EQ(r.rc, 0);
    if (r.rc != 0) continue;
    EXPECT_EQ(r.status, c.status);
    if (c.status == KX_STATUS_BASIC_OPTIMAL) {
      EXPECT_EQ(r.info, 0);
      EXPECT_NEAR(r.obj, c.optimum, 1e-6);
    }
  }
}
