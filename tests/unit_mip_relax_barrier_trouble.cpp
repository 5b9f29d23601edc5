// A node relaxation of a convex MIQP that the barrier gives up on (numerical trouble)
// is answered by the nonlinear solver, whichever of the two barrier node methods the
// host chose: left without an answer, the node would be deferred and the search end
// with every open node deferred.
#include <gtest/gtest.h>

#include <string>

#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

// The data file is a node of a convex MIQP with a set reformulated into binaries: every
// integer column fixed, a member row with the big-M coefficient 9.2e7 and its binary
// fixed at 0.  The node is infeasible (rows 0, 1 and 5 with 11 give x4 <= 2.06 and
// x4 >= 2.41), which the barrier cannot prove.
TEST(MipRelax, ConvexQuadraticNodeTheBarrierGivesUpOn) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/miqp_node_barrier_trouble.mps";
  for (int reopt : {0, 3}) {
    SCOPED_TRACE("reopt " + std::to_string(reopt));
    MipWork t;
    ASSERT_EQ(KXreadMPSFile(t.m, path.c_str(), 2), 0);
    ASSERT_EQ(KXsetModelIntParameter(t.m, KX_IPARAM_MIP_REOPT, reopt), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_EQ(t.ctx->re_opt, reopt);
    t.ctx->firstMethod = 3;
    t.ctx->lp_count = 10;
    t.ctx->lp_solution_valid = 4;
    int st = 0, bv = 0;
    bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 4, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    EXPECT_EQ(st, RELAX_INFEASIBLE);
  }
}
