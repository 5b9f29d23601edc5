// The node-solver choice: the method from the relaxation's shape and the MIP method
// parameters, the LP options set on the working model for the solve, the scaling that
// frequent bound violations switch off, and the starting pseudocosts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// m rows and n columns, column j in row j % m only.
void load_wide(MipWork &t, int m, int n) {
  std::vector<int> beg(n + 1), idx(n);
  std::vector<double> val(n, 1.0), c(n, 1.0), l(n, 0.0), u(n, 1.0), b(m, 1.0);
  for (int j = 0; j < n; ++j) {
    beg[j] = j;
    idx[j] = j % m;
  }
  beg[n] = n;
  const std::string types(m, 'L');
  ASSERT_EQ(KXloadLPData(t.m, m, n, KX_MIN, 0.0, c.data(), b.data(), types.c_str(), n,
                         beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXloadVarType(t.m, std::string(n, 'B').c_str()), 0);
}

struct Choice {
  int dual = 0, barrier = 0, copy = 0, unused = 0, method = 0, nlp = 0;
};

Choice choose(BnbContext *ctx, int switchFlag) {
  Choice c;
  mip_choose_node_method(ctx, switchFlag, 0, 0, &c.dual, &c.barrier, &c.copy, &c.unused, &c.method,
                         &c.nlp);
  return c;
}

int int_param(KXmodel m, int id) {
  int v = -99;
  EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0);
  return v;
}

}  // namespace

// 500 rows and 10000 columns (r = 19 > 10, m <= 1000): the root rule takes the barrier
// when switching is allowed; the re-solve rule with KX_IPARAM_MIP_REOPT 0 takes the
// dual simplex.
TEST(MipNodeSolver, ShapeOfTheRelaxation) {
  MipWork t;
  load_wide(t, 500, 10000);
  ASSERT_EQ(t.setup(), 0);
  BnbContext *ctx = t.ctx;
  ctx->lp_solution_valid = 0;
  Choice c = choose(ctx, 1);
  EXPECT_EQ(c.barrier, 1);
  EXPECT_EQ(c.copy, 1);
  EXPECT_EQ(c.dual, 1);  // the default auxiliary top method
  EXPECT_EQ(c.method, 1);
  int method = 0, restart = 0;
  mip_choose_node_solver(ctx, c.dual, c.barrier, 1, &method, &restart, 0);
  EXPECT_EQ(method, KX_METHOD_BARRIER);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_SOLVER_RESTART), 1);  // the root starts cold
  EXPECT_EQ(int_param(t.m, KX_IPARAM_SPLEX_DPRICING), 2);  // a very wide relaxation
  c = choose(ctx, 0);
  EXPECT_EQ(c.barrier, 0);  // switching not allowed
  ctx->lp_solution_valid = 2;
  c = choose(ctx, 1);
  EXPECT_EQ(c.barrier, 0);
  EXPECT_EQ(c.dual, 1);
  mip_choose_node_solver(ctx, c.dual, c.barrier, 1, &method, &restart, 0);
  EXPECT_EQ(method, KX_METHOD_DUAL_SIMPLEX);
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_LP_SCALE), 1);
  // A small relaxation: the dual simplex, the primal with KX_IPARAM_MIP_REOPT 1.
  MipWork s;
  ASSERT_EQ(s.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(s.setup(), 0);
  s.ctx->lp_solution_valid = 0;
  c = choose(s.ctx, 1);
  EXPECT_EQ(c.barrier, 0);
  EXPECT_EQ(c.dual, 1);
  s.ctx->lp_solution_valid = 4;
  s.ctx->re_opt = 1;
  c = choose(s.ctx, 1);
  EXPECT_EQ(c.dual, 0);
  mip_choose_node_solver(s.ctx, c.dual, c.barrier, 1, &method, &restart, 0);
  EXPECT_EQ(method, KX_METHOD_PRIMAL_SIMPLEX);
  EXPECT_EQ(int_param(s.m, KX_IPARAM_SPLEX_PPRICING), -1);
  EXPECT_EQ(int_param(s.m, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE), 0);
}

// After 11 flagged node solves out of 20 scaling stays off for every later solve.
TEST(MipNodeSolver, FrequentBoundViolationsSwitchScalingOff) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  t.ctx->lp_solution_valid = 2;
  t.ctx->boundViolCount = 10;
  t.ctx->relaxCallCount = 20;
  int method = 0, restart = 0;
  mip_choose_node_solver(t.ctx, 1, 0, 1, &method, &restart, 0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_LP_SCALE), 1);
  t.ctx->boundViolCount = 11;
  mip_choose_node_solver(t.ctx, 1, 0, 1, &method, &restart, 0);
  EXPECT_EQ(t.ctx->node_solver_state, 2);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_LP_SCALE), 0);
  t.ctx->boundViolCount = 0;
  mip_choose_node_solver(t.ctx, 1, 0, 1, &method, &restart, 0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_LP_SCALE), 0);
}

// A model with cones always gets the barrier flag.
TEST(MipNodeSolver, ConesTakeTheBarrier) {
  MipWork t;
  kxtest::DenseLp lp;
  lp.c = {1, 0, 0};
  lp.a = {{0, 1, 1}};
  lp.b = {1};
  lp.types = "E";
  lp.l = {0, -1e30, -1e30};
  lp.u = {1e30, 1e30, 1e30};
  ASSERT_EQ(t.load(lp, "CIC"), 0);
  const int beg[] = {0, 3}, cols[] = {0, 1, 2};
  ASSERT_EQ(KXloadConeData(t.m, 1, "Q", beg, cols), 0);
  ASSERT_EQ(t.setup(), 0);
  for (int state : {0, 2}) {
    t.ctx->lp_solution_valid = state;
    EXPECT_EQ(choose(t.ctx, 0).barrier, 1) << state;
  }
}

// The pseudocosts start at the magnitude of the root reduced costs.
TEST(MipNodeSolver, PseudocostsFromTheRootReducedCosts) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  t.ctx->node_lp.reduced_costs[0] = -2.5;
  t.ctx->node_lp.reduced_costs[1] = 0.5;
  bnb_init_pseudocosts(t.ctx);
  const BbIpData &ip = t.ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    EXPECT_FLOAT_EQ(ip.costScoreA[k], j == 0 ? 2.5f : 0.5f);
    EXPECT_FLOAT_EQ(ip.costScoreB[k], ip.costScoreA[k]);
    EXPECT_EQ(ip.branchIntA[k], 0);
    float hist[2];
    std::memcpy(hist, &ip.branchDblA[k], sizeof hist);
    EXPECT_EQ(hist[0], -1.0f);
    EXPECT_EQ(hist[1], -1.0f);
  }
}
