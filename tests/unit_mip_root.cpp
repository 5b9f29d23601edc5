// The root relaxation's status: how each relaxation result ends or continues the run,
// the messages, and the working-model restore (bounds, right-hand sides, row types,
// rows that the search made equalities, refused edits).
#include <gtest/gtest.h>

#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipRootStatus, ResultsThatEndTheRun) {
  struct Case {
    int status, result, err, runState, bnbStatus;
  };
  const Case cases[] = {
      {RELAX_METHOD_UNUSABLE, -1, KXERR_SOLVER_TYPE_NOT_KNOWN, 8, 0},
      {RELAX_NOT_CONVEX, -1, 0, 6, 0},
      {KXERR_USER_INTERRUPT, -1, KXERR_USER_INTERRUPT, 2, 0},
      {KXERR_ITERATION_LIMIT_REACHED, -2, KXERR_ITERATION_LIMIT_REACHED, 7, 0},
      {KXERR_TIME_LIMIT_REACHED, -2, KXERR_TIME_LIMIT_REACHED, 1, 0},
      {KXERR_NOT_ENOUGH_MEMORY, -2, KXERR_NOT_ENOUGH_MEMORY, 3, 0},
      {RELAX_SOLVER_FAILED, -2, KXERR_INTERNAL_ERROR, 3, 0},
      {RELAX_INFEASIBLE, -1, 0, 0, 2},
      {RELAX_CUTOFF, -1, 0, 0, 2},
      {RELAX_UNBOUNDED, -1, 0, 0, 1},
      {RELAX_NO_ANSWER, -1, 0, 5, 0},
      {77, -1, KXERR_INTERNAL_ERROR, 3, 0},
  };
  for (const Case &c : cases) {
    MipWork t;
    ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
    ASSERT_EQ(t.setup(), 0);
    t.ctx->run_state = 3;
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, c.status, 1, &err, t.buf), c.result) << c.status;
    EXPECT_EQ(err, c.err) << c.status;
    EXPECT_EQ(t.ctx->run_state, c.runState) << c.status;
    EXPECT_EQ(t.ctx->bnb_status, c.bnbStatus) << c.status;
  }
}

// The failure line tells the first root solve from a re-solve; messages need print
// level 2 and a log function.
TEST(MipRootStatus, FailureMessages) {
  for (int first : {1, 0}) {
    MipWork t;
    ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
    t.capture_log();
    ASSERT_EQ(t.setup(2), 0);
    int err = -1;
    EXPECT_EQ(mip_root_status(t.ctx, RELAX_NO_ANSWER, first, &err, t.buf), -1);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0], first ? "Solver failed at the root node.\n" : "\nBENIGN on the top. \n");
  }
  MipWork quiet;
  ASSERT_EQ(quiet.load(miptest::two_rows(), "II"), 0);
  quiet.capture_log();
  ASSERT_EQ(quiet.setup(1), 0);
  int err = -1;
  EXPECT_EQ(mip_root_status(quiet.ctx, RELAX_NO_ANSWER, 1, &err, quiet.buf), -1);
  EXPECT_TRUE(quiet.log.empty());
}

// A solved root: the solution is taken in, the best bound moves, the relaxation point
// becomes the start point.
TEST(MipRootStatus, SolvedRootMovesTheBound) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(t.ctx->lp_solution_valid, 1);
  EXPECT_NEAR(t.ctx->node_lp.objective, 21.0, 1e-9);
  EXPECT_NEAR(t.ctx->best_bound, -21.0, 1e-9);
  EXPECT_NEAR(t.m->pMipSolution->dBestBound, 21.0, 1e-9);
  double x[2] = {0, 0};
  ASSERT_EQ(KXgetVarStartPoint(t.m, x), 0);
  EXPECT_NEAR(x[0], 3.0, 1e-9);
  EXPECT_NEAR(x[1], 1.5, 1e-9);
}

// The restore: bounds, right-hand sides and row types back from the saved copies, rows
// that the search made equalities back to 'L'; an edit that the model refuses gives
// 2015 and the rest is still restored.
TEST(MipRestore, PutsTheWorkingModelBack) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  const int j = 0, rows[] = {0, 1};
  const double lo = 1.0, rhs[] = {20.0, 5.0};
  ASSERT_EQ(KXmodifyLowerBounds(t.m, 1, &j, &lo), 0);
  ASSERT_EQ(KXmodifyRHS(t.m, 2, rows, rhs), 0);
  ASSERT_EQ(KXmodifyConstraintType(t.m, 2, rows, "EE"), 0);
  t.ctx->lpdata.rowFlags[1] |= 0x20u;
  EXPECT_EQ(mip_restore_working_model(t.ctx), 0);
  EXPECT_EQ(t.m->padL[0], 0.0);
  EXPECT_EQ(t.m->padB[0], 24.0);
  EXPECT_EQ(t.m->padB[1], 6.0);
  EXPECT_EQ(t.m->pachConTypes[0], 'L');
  EXPECT_EQ(t.m->pachConTypes[1], 'L');
  // A saved row type the model does not accept: refused, the bounds still come back.
  ASSERT_EQ(KXmodifyLowerBounds(t.m, 1, &j, &lo), 0);
  ASSERT_EQ(KXmodifyRHS(t.m, 2, rows, rhs), 0);
  t.ctx->lpdata.rowTypes[0] = '?';
  EXPECT_EQ(mip_restore_working_model(t.ctx), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(t.m->padL[0], 0.0);
  EXPECT_EQ(t.m->padB[1], 6.0);
}
