// The relaxation solve and its optimiser call: the MIP iteration limits turned into the
// working model's limits, the parameters that a solve sets and takes back, limits
// exhausted before a solve, a deadline already passed, and the cutoff.
#include <gtest/gtest.h>

#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

double dbl_param(KXmodel m, int id) {
  double v = -99;
  EXPECT_EQ(KXgetModelDouParameter(m, id, &v), 0);
  return v;
}

int int_param(KXmodel m, int id) {
  int v = -99;
  EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0);
  return v;
}

void setup(MipWork &t) {
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
}

}  // namespace

TEST(MipOptimize, IterationLimitsOfTheSolve) {
  struct Case {
    double total, sim, used, modelLimit, want;
  };
  const Case cases[] = {
      {-1, 100, 30, -1, 70},    // the simplex limit alone
      {-1, 100, 30, 50, 50},    // a lower model limit is kept
      {100, 1000, 90, -1, 10},  // the total limit caps the simplex limit
      {-1, -1, 30, -1, -1},     // no limit at all
  };
  for (const Case &k : cases) {
    MipWork t;
    setup(t);
    t.ctx->iter_limit = k.total;
    t.ctx->iter_limit_sim = k.sim;
    t.ctx->sim_iters = k.used;
    ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_LP_ITRLMT, k.modelLimit), 0);
    EXPECT_EQ(bnb_optimize(t.ctx, KX_METHOD_PRIMAL_SIMPLEX, -1.0, 1, 1, 1), 0);
    EXPECT_EQ(dbl_param(t.m, KX_DPARAM_LP_ITRLMT), k.want) << k.total << " " << k.sim;
    EXPECT_EQ(dbl_param(t.m, KX_DPARAM_SOLVER_TIMLMT), -1.0);
    EXPECT_EQ(t.ctx->lastMethod, KX_METHOD_PRIMAL_SIMPLEX);
    EXPECT_GE(t.ctx->sim_iters, k.used);
  }
  // A deadline already passed: no solve.
  MipWork t;
  setup(t);
  t.ctx->start_stamp = tim_now();
  t.ctx->start_stamp.seconds -= 10;
  EXPECT_EQ(bnb_optimize(t.ctx, KX_METHOD_PRIMAL_SIMPLEX, 5.0, 1, 1, 1), KXERR_TIME_LIMIT_REACHED);
}

// Without MIP iteration limits only the defaults of a relaxation solve apply, and the
// call puts the working model's limits back; the statistics follow the solve.
TEST(MipRelax, ParametersOfASolveComeBack) {
  MipWork t;
  setup(t);
  ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_SOLVER_TIMLMT, 123.0), 0);
  int st = 0, bv = 0;
  bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 2, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  EXPECT_EQ(bv, 0);
  EXPECT_EQ(dbl_param(t.m, KX_DPARAM_LP_ITRLMT), -1.0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_IPM_MAX_ITERATIONS), 1000);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_NLP_ITRLMT), 1000000);
  EXPECT_EQ(dbl_param(t.m, KX_DPARAM_SOLVER_TIMLMT), 123.0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_SOLVER_USECUTOFFVAL), 0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_SOLVER_RESTART), 0);
  EXPECT_EQ(int_param(t.m, KX_IPARAM_LP_PRELEVEL), 0);
  EXPECT_EQ(t.ctx->lp_count, 1);
  EXPECT_EQ(t.ctx->relaxCallCount, 1);
  EXPECT_GT(t.ctx->sim_iters, 0.0);
  EXPECT_EQ(t.m->pMipSolution->nLpCount, 1);
  EXPECT_EQ(t.m->pMipSolution->nNewIpSol, 0);
  EXPECT_EQ(t.ctx->firstMethod, KX_METHOD_DUAL_SIMPLEX);
  EXPECT_EQ(t.ctx->lp_solution_valid, 4);
}

TEST(MipRelax, LimitsBeforeTheSolve) {
  // An exhausted MIP iteration limit: 2016 without a solve.
  {
    MipWork t;
    setup(t);
    t.ctx->iter_limit = 0.0;
    int st = 0, bv = 0;
    bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 2, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    EXPECT_EQ(st, KXERR_ITERATION_LIMIT_REACHED);
    EXPECT_EQ(t.ctx->sim_iters, 0.0);
  }
  // A deadline already passed: 2017, the iteration limit keeps the call's value.
  {
    MipWork t;
    setup(t);
    ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_SOLVER_TIMLMT, 50.0), 0);
    int st = 0, bv = 0;
    bnb_solve_relaxation(t.ctx, &st, -0.5, -1, 2, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    EXPECT_EQ(st, KXERR_TIME_LIMIT_REACHED);
    EXPECT_EQ(dbl_param(t.m, KX_DPARAM_LP_ITRLMT), -1.0);
    EXPECT_EQ(dbl_param(t.m, KX_DPARAM_SOLVER_TIMLMT), 50.0);
    EXPECT_EQ(t.ctx->sim_iters, 0.0);
  }
}

// With an incumbent, a relaxation whose objective reaches it is cut off.
TEST(MipRelax, CutoffByTheIncumbent) {
  MipWork t;
  setup(t);  // maximising: the relaxation's optimum is 21
  t.ctx->bnb_status = 3;
  t.ctx->incumbent_obj = 22.0;
  t.ctx->incumbent_val = -22.0;
  int st = 0, bv = 0;
  bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 4, t.ctx->fwork, 0, &bv, 0, -1e30, 1, 0);
  EXPECT_EQ(st, RELAX_CUTOFF);
  t.ctx->incumbent_val = -20.0;
  bnb_solve_relaxation(t.ctx, &st, -1.0, -1, 4, t.ctx->fwork, 0, &bv, 0, -1e30, 1, 0);
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
}

// A root relaxation that the optimiser calls infeasible or unbounded is settled by a
// primal simplex re-solve: an unbounded model must not look infeasible.  (The dual
// simplex outside branch-and-bound mode answers that way for this model.)
TEST(MipRelax, InfeasibleOrUnboundedRootIsSettled) {
  for (int mode : {2, 4}) {
    MipWork t;
    kxtest::DenseLp lp;
    lp.sense = KX_MAX;
    lp.c = {1, 1};
    lp.a = {{1, -1}};
    lp.b = {1};
    lp.types = "L";
    lp.l = {0, 0};
    lp.u = {1e30, 1e30};
    ASSERT_EQ(t.load(lp, "II"), 0);
    ASSERT_EQ(t.setup(), 0);
    t.m->pLpOptions->nBnbMode = 0;
    int st = 0, bv = 0;
    bnb_solve_relaxation(t.ctx, &st, -1.0, -1, mode, t.ctx->fwork, 0, &bv, 1, -1e30, 1, 0);
    if (mode == 2) EXPECT_EQ(st, RELAX_UNBOUNDED);
    else EXPECT_EQ(st, RELAX_INFEASIBLE);  // a node answer keeps the plain mapping
  }
}
