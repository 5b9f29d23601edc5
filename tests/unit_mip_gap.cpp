// The gap and stop test and the violation of a point: relative and absolute gaps in
// both senses, the approximate-optimality time, the objective threshold, and points
// that leave a bound or a row, or whose rows cannot be evaluated.
#include <gtest/gtest.h>

#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipGap, GapsAndStopRules) {
  MipWork t;
  kxtest::DenseLp lp = miptest::two_rows();
  lp.sense = KX_MIN;
  ASSERT_EQ(t.load(lp, "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  double gap = 0, tts = 0;
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 0);  // no incumbent, no cutoff
  EXPECT_EQ(gap, 1e30);
  EXPECT_EQ(tts, -1.0);
  c.bnb_status = 3;
  c.incumbent_obj = 100.0;
  c.best_bound = 99.0;
  ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_RELOPTTOL, 1e-2), 0);
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 1);
  EXPECT_NEAR(gap, 0.01, 1e-15);
  c.best_bound = 100.5;  // the bound passes the incumbent
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 1);
  EXPECT_EQ(gap, 0.0);
  // Approximate optimality: a gap below the tolerance after the time is used up.
  ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_RELOPTTOL, 1e-9), 0);
  c.best_bound = 99.0;
  c.aopt_time_limit = 100.0;
  c.per_opt_tol = 0.05;
  c.start_stamp = tim_now();
  c.start_stamp.seconds -= 120;
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 1);
  EXPECT_EQ(tts, 0.0);
  c.start_stamp.seconds += 100;  // 20 s elapsed: 80 s left
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 0);
  EXPECT_NEAR(tts, 80.0, 1.0);
  // The objective threshold counts only while one of the two time rules is set.
  c.obj_threshold = 150.0;
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 2);
  c.aopt_time_limit = -1.0;
  EXPECT_EQ(bnb_current_gap(&c, &gap, &tts), 0);
}

TEST(MipGap, MaximisingGap) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  c.bnb_status = 3;
  c.incumbent_obj = 100.0;
  c.best_bound = -101.0;  // the model's bound is 101
  c.aopt_time_limit = -1.0;
  double gap = 0, tts = 0;
  (void)bnb_current_gap(&c, &gap, &tts);
  EXPECT_NEAR(gap, 1.0 / 101.0, 1e-15);
}

TEST(MipGap, PointViolation) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  double v = -1;
  const double inside[] = {1, 1}, outside[] = {-0.5, 1}, rowOver[] = {4, 0.5};
  EXPECT_EQ(bnb_point_violation(t.ctx, inside, &v, 0), 1);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(bnb_point_violation(t.ctx, outside, &v, 0), 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_EQ(bnb_point_violation(t.ctx, rowOver, &v, 0), 1);  // 6*4 + 4*0.5 = 26 > 24
  EXPECT_DOUBLE_EQ(v, 2.0);
}

// Rows that cannot be evaluated make the point count as violated, in the point
// violation and in the measures of a candidate solution alike.
TEST(MipGap, UnevaluatedRowsCountAsViolated) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  // Row 1 has a nonlinear term in x: its value needs the host's evaluator, which
  // fails at every point.
  const int beg[] = {0, 1}, len[] = {1, 0}, rows[] = {1};
  ASSERT_EQ(KXloadNLPData(t.m, beg, len, nullptr, rows, 0, nullptr, nullptr), 0);
  const KXfuncalcFunc_t failing = [](KXmodel, void *, int, double *, int, double, double *,
                                     void *) { return 1; };
  ASSERT_EQ(KXsetFuncalc(t.m, failing, nullptr), 0);
  ASSERT_EQ(t.setup(), 0);
  const double x[] = {1, 1};
  double v = -1, p = -1, i = -1;
  int nerr = 0;
  EXPECT_EQ(bnb_point_violation(t.ctx, x, &v, 0), 0);
  EXPECT_EQ(v, 1e30);
  EXPECT_EQ(bnb_solution_violations(t.ctx, x, &p, &i, &nerr), 0);
  EXPECT_EQ(p, 1e30);
  EXPECT_GE(nerr, 1);
}
