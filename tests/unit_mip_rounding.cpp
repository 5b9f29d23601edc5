// The branch-and-bound rounding heuristic: its move primitives keep the residuals and
// the objective of a point consistent, the driver offers a rounded point only when it
// satisfies every row, bound and integrality, and a rounding that breaks a row is
// repaired into the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/round/round.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

std::vector<double> residuals(BnbContext *ctx, const std::vector<double> &x) {
  std::vector<double> r(static_cast<size_t>(std::max(ctx->lpdata.nRows, ctx->work_model->nCons)) + 1);
  prop_row_residuals(ctx, x.data(), r.data(), nullptr, 0, 0);
  return r;
}

double objective(const BnbContext *ctx, const std::vector<double> &x) {
  double v = 0.0;
  for (int j = 0; j < ctx->lpdata.nCols; ++j) v += rnd_cost(ctx, j) * x[j];
  return v;
}

// The lock counts of the columns, as the search computes them after the root.
void compute_locks(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  lp.downLockCount.assign(static_cast<size_t>(lp.nCols), 0);
  lp.upLockCount.assign(static_cast<size_t>(lp.nCols), 0);
  for (int i = 0; i < lp.nRows; ++i) {
    const int s = lp.rowSense[i];
    if (s != BB_SENSE_L && s != BB_SENSE_G) continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if ((s < 0 ? -e.value : e.value) > 0.0) lp.upLockCount[e.index] += 1;
      else lp.downLockCount[e.index] += 1;
    }
  }
}

bool marks_clear(const BnbContext *ctx) {
  for (int j = 0; j < ctx->mark_cols_cap; ++j)
    if (ctx->col_mark[j]) return false;
  for (int i = 0; i < ctx->mark_rows_cap; ++i)
    if (ctx->row_mark[i]) return false;
  return true;
}

// Runs the full driver form on point x with the fractional list.
int run_driver(BnbContext *ctx, const std::vector<double> &x, const std::vector<int> &list,
               int ntail, int *found) {
  const int n = ctx->lpdata.nCols, m = std::max(ctx->lpdata.nRows, ctx->work_model->nCons);
  std::vector<int> iw(static_cast<size_t>(4 * (n + m) + 64));
  std::vector<double> dw(static_cast<size_t>(4 * (n + m) + 64));
  return rnd_round_heuristic(ctx, x.data(), nullptr, nullptr, objective(ctx, x),
                             static_cast<int>(list.size()), ntail, ntail, list.data(), found,
                             iw.data(), dw.data(), static_cast<int>(iw.size()),
                             static_cast<int>(dw.size()), 20, -1);
}

}  // namespace

TEST(MipRounding, MovesKeepResidualsAndObjectiveAndMeasureSteps) {
  MipWork w;
  // max 5x0 + 4x1 + 3x2 + x3, 6x0 + 4x1 + x2 + x3 <= 24, x0 + 2x1 + x2 + x3 <= 16.
  w.run_root(four_cols(10), "IIIC");
  BnbContext *ctx = w.ctx;
  std::vector<double> x = {0.5, 1.0, 2.0, 3.0};
  std::vector<double> r = residuals(ctx, x);
  double v = objective(ctx, x);
  const double moves[][2] = {{0, 1.0}, {2, 4.0}, {3, 0.25}, {1, 1.0}, {2, 0.0}};
  for (const auto &mv : moves) {
    rnd_move_column(static_cast<int>(mv[0]), mv[1], ctx, x.data(), r.data(), &v);
    const std::vector<double> fresh = residuals(ctx, x);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(r[i], fresh[i], 1e-12);
    EXPECT_NEAR(v, objective(ctx, x), 1e-12);
  }
  // x = (1, 1, 0, 0.25): slacks 24 - 10.25 = 13.75 and 16 - 3.25 = 12.75.
  EXPECT_NEAR(rnd_max_step(ctx, 2, 1, x.data(), r.data(), 1e-9), 12.75, 1e-12);
  EXPECT_NEAR(rnd_max_step(ctx, 0, 1, x.data(), r.data(), 1e-9), 13.75 / 6.0, 1e-12);
  EXPECT_EQ(rnd_max_step(ctx, 2, 0, x.data(), r.data(), 1e-9), 1e30);  // no row limits down
  // The objective wants every column up: x2 rises by the smaller slack, within its bound.
  EXPECT_NEAR(rnd_objective_step(2, ctx, x.data(), r.data(), 1e-9), 10.0, 1e-12);
  EXPECT_NEAR(rnd_objective_step(0, ctx, x.data(), r.data(), 1e-9), 1.0, 1e-12);
  // A tight row stops every move.
  rnd_move_column(2, 10.0, ctx, x.data(), r.data(), &v);
  rnd_move_column(3, 3.0, ctx, x.data(), r.data(), &v);  // row 1: 1 + 2 + 10 + 3 = 16
  EXPECT_NEAR(r[1], 0.0, 1e-12);
  EXPECT_EQ(rnd_objective_step(3, ctx, x.data(), r.data(), 1e-9), x[3]);
  EXPECT_EQ(rnd_max_step(ctx, 3, 1, x.data(), r.data(), 1e-9), 0.0);
}

TEST(MipRounding, DriverOffersTheRoundedRootPoint) {
  MipWork w;
  // max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6 at (3, 1.5): y goes to its safe side 1;
  // (3, 1) with 19 is feasible (the optimum is 20 at (4, 0)).
  w.run_root(two_rows(), "II");
  BnbContext *ctx = w.ctx;
  ASSERT_NEAR(ctx->node_lp.x[1], 1.5, 1e-9);
  ASSERT_EQ(ctx->bnb_status, 0);
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  int found = 0;
  EXPECT_EQ(rnd_round_heuristic(ctx, ctx->node_lp.x, ctx->node_lp.objective, 1, 20, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(ctx->incumbent_obj, 19.0, 1e-9);
  EXPECT_TRUE(marks_clear(ctx));
  // The same point again is no improvement and is not offered.
  EXPECT_EQ(rnd_round_heuristic(ctx, ctx->node_lp.x, ctx->node_lp.objective, 1, 20, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(marks_clear(ctx));
}

TEST(MipRounding, BrokenRowIsRepairedIntoTheOptimum) {
  MipWork w;
  // min x + 3s + y, x + s >= 2.5, 2x + y <= 5.5 + 0.5w, x, y integer, s in [0, 1] and w
  // continuous (w fixed at 0).  At x = 2.5 rounding x up breaks the second row and rounding it
  // down the first; x = 2 with s = 0.5 repairs it: 3.5, the optimum.
  kxtest::DenseLp lp = rows({{1, 1, 0, 0}, {2, 0, 1, -0.5}}, "GL", {2.5, 5.5}, {1, 3, 1, 0},
                            {0, 0, 0, 0}, {5, 1, 5, 0});
  w.run_root(lp, "ICIC");
  BnbContext *ctx = w.ctx;
  compute_locks(ctx);
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  // Naive rounding of x is infeasible either way.
  for (double t : {2.0, 3.0}) {
    std::vector<double> x = {t, 0.0, 0.0, 0.0};
    const std::vector<double> r = residuals(ctx, x);
    EXPECT_TRUE(-r[0] < -1e-6 || r[1] < -1e-6) << t;
  }
  const std::vector<double> x = {2.5, 0.0, 0.0, 0.0};
  int found = 0;
  EXPECT_EQ(run_driver(ctx, x, {0}, 0, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(ctx->incumbent_obj, 3.5, 1e-9);
  EXPECT_TRUE(marks_clear(ctx));
}

TEST(MipRounding, FractionalValuesLeftOutOfTheListAreNeverOffered) {
  // Integer columns whose values the list leaves out: a value half way between two
  // integers, and a fractional value of a column with a negative lower bound.  The
  // integrality pass tests every integer column, so neither point is offered.
  struct Case {
    double lower, value;
  };
  for (const Case &c : {Case{0.0, 1.5}, Case{-5.0, -1.3}, Case{-5.0, -2.5}}) {
    SCOPED_TRACE(c.value);
    MipWork w;
    kxtest::DenseLp lp = rows({{1, 1}}, "L", {10}, {1, 1}, {c.lower, 0}, {5, 5});
    w.run_root(lp, "IC");
    BnbContext *ctx = w.ctx;
    ASSERT_TRUE(rnd_ensure_marks(ctx));
    int found = 0;
    EXPECT_EQ(run_driver(ctx, {c.value, 0.0}, {}, 0, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(ctx->bnb_status, 0);
    EXPECT_TRUE(marks_clear(ctx));
  }
}

TEST(MipRounding, OneRowRepairMovesACompensatedColumn) {
  MipWork w;
  // x0 + x1 >= 3 is violated at (1, 1); x1 also lies in x1 - x2 <= 0.5 with x2
  // continuous, so x1 can rise only when x2 follows: the plan moves x2 and the row holds.
  kxtest::DenseLp lp = rows({{1, 1, 0}, {0, 1, -1}}, "GL", {3, 0.5}, {1, 1, 1}, {0, 0, 0},
                            {1, 5, 10});
  w.run_root(lp, "IIC");
  BnbContext *ctx = w.ctx;
  compute_locks(ctx);
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  std::vector<double> x = {1.0, 1.0, 0.5};
  std::vector<double> r = residuals(ctx, x);
  double v = objective(ctx, x);
  EXPECT_EQ(rnd_fix_violated_row(ctx, 0, nullptr, x.data(), r.data(), &v, 1e-6), 1);
  EXPECT_NEAR(x[0] + x[1], 3.0, 1e-9);
  const std::vector<double> fresh = residuals(ctx, x);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(r[i], fresh[i], 1e-12);
    EXPECT_TRUE(rnd_row_ok(ctx, i, fresh[i], 1e-9)) << i;
  }
  EXPECT_NEAR(v, objective(ctx, x), 1e-12);
}

TEST(MipRounding, SingleRowCoverMeetsTheRightHandSide) {
  MipWork w;
  // x0 + x1 + x2 + x3 = 2 over binaries: at 0.9, 0.7, 0.6, 0.4 the two largest go to 1.
  kxtest::DenseLp lp = rows({{1, 1, 1, 1}}, "E", {2}, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1});
  w.run_root(lp, "BBBB");
  BnbContext *ctx = w.ctx;
  if (rnd_row_class(ctx, 0) != 1) GTEST_SKIP() << "row class " << rnd_row_class(ctx, 0);
  const std::vector<double> x = {0.9, 0.7, 0.6, 0.4};
  const std::vector<int> list = {0, 1, 2, 3};
  std::vector<RoundKeyEntry> buf(8);
  std::vector<double> xw = x;
  EXPECT_EQ(rnd_single_row_round(ctx, x.data(), xw.data(), 4, list.data(), buf.data(), 8), 1);
  EXPECT_EQ(xw, (std::vector<double>{1, 1, 0, 0}));
  // With 2.3 left the same cover leaves 0.3 uncovered.
  ctx->row_rhs[0] = 2.3;
  xw = x;
  EXPECT_EQ(rnd_single_row_round(ctx, x.data(), xw.data(), 4, list.data(), buf.data(), 8), 0);
  EXPECT_EQ(xw, (std::vector<double>{1, 1, 0, 0}));
  ctx->row_rhs[0] = 2.0;
}

TEST(MipRounding, CommonRowRoundsDownThenRaisesByWeight) {
  MipWork w;
  // x0 + x1 + x2 <= 2 over integers in [0, 1] at (0.9, 0.7, 0.4): all go down, then x0
  // and x1 come back up while the row allows.
  kxtest::DenseLp lp = rows({{1, 1, 1}}, "L", {2}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1});
  w.run_root(lp, "III");
  BnbContext *ctx = w.ctx;
  compute_locks(ctx);
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  std::vector<double> x = {0.9, 0.7, 0.4};
  std::vector<double> r = residuals(ctx, x);
  double v = objective(ctx, x);
  std::vector<int> list = {0, 1, 2};
  for (int p = 0; p < 3; ++p) ctx->col_mark[p] = p + 1;  // positions in the row
  std::vector<int> scratch(16);
  int count = 3;
  EXPECT_EQ(rnd_round_common_row(ctx, 0, &count, list.data(), ctx->col_mark, x.data(), r.data(),
                                 &v, scratch.data(), 16, -1),
            2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x, (std::vector<double>{1, 1, 0}));
  EXPECT_NEAR(r[0], residuals(ctx, x)[0], 1e-12);
  EXPECT_NEAR(v, objective(ctx, x), 1e-12);
  EXPECT_TRUE(marks_clear(ctx));
}

TEST(MipRounding, ChoiceGroupSwitchesOneMemberOn) {
  MipWork w;
  // A set row x0 + x1 + x2 = 1 whose members form one choice group.
  kxtest::DenseLp lp = rows({{1, 1, 1}, {1, 2, 3}}, "EL", {1, 3}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1});
  w.run_root(lp, "BBB");
  BnbContext *ctx = w.ctx;
  compute_locks(ctx);
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  for (int j = 0; j < 3; ++j) ctx->lpdata.colFlags[j] |= 0x800000u;
  std::vector<double> x = {0.5, 0.3, 0.2};
  std::vector<double> r = residuals(ctx, x);
  double v = objective(ctx, x);
  std::vector<int> hard(64);
  hard[0] = 0;
  hard[1] = 1;
  hard[2] = 2;
  int count = 3;
  EXPECT_EQ(rnd_round_choice_groups(ctx, x.data(), r.data(), &v, hard.data(), &count, 64), 1);
  EXPECT_EQ(count, 0);
  EXPECT_NEAR(x[0] + x[1] + x[2], 1.0, 1e-12);
  for (double t : x) EXPECT_TRUE(t == 0.0 || t == 1.0);
  const std::vector<double> fresh = residuals(ctx, x);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(r[i], fresh[i], 1e-12);
  EXPECT_NEAR(v, objective(ctx, x), 1e-12);
  EXPECT_TRUE(marks_clear(ctx));
}

TEST(MipRounding, FlipsAreCostedThroughAbsorbingColumns) {
  MipWork w;
  // 3x0 + 2x1 - z <= 0 with z (cost 1, one entry) absorbing the row; x0 + x1 <= 1 is a
  // plain row.
  kxtest::DenseLp lp = rows({{3, 2, -1}, {1, 1, 0}}, "LL", {0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 1, 4});
  w.run_root(lp, "BBC");
  BnbContext *ctx = w.ctx;
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  std::vector<int> absorb = {3, 0};
  ctx->row_absorb_col = absorb.data();
  ctx->lpdata.rowFlags[0] |= 0x2000u;
  std::vector<double> x = {0.0, 1.0, 2.0};
  const std::vector<double> r = residuals(ctx, x);
  double out = -1.0;
  // x1 off: z may fall to 0, a gain of 2 (row 1 is the skipped row).
  EXPECT_EQ(rnd_eval_flip(ctx, 1, 1.0, 0.0, x.data(), r.data(), ctx->row_mark, &out, 1e-9, 1), 1);
  EXPECT_NEAR(out, -2.0, 1e-12);
  // Without skipping row 1 the plain row holds the column.
  EXPECT_EQ(rnd_eval_flip(ctx, 1, 1.0, 0.0, x.data(), r.data(), ctx->row_mark, &out, 1e-9, -1), 0);
  EXPECT_EQ(out, 0.0);
  // x0 on: z would have to reach 5, beyond its bound 4.
  EXPECT_EQ(rnd_eval_flip(ctx, 0, 0.0, 1.0, x.data(), r.data(), ctx->row_mark, &out, 1e-9, 1), 0);
  ctx->work_model->padU[2] = 10.0;
  EXPECT_EQ(rnd_eval_flip(ctx, 0, 0.0, 1.0, x.data(), r.data(), ctx->row_mark, &out, 1e-9, 1), 1);
  EXPECT_NEAR(out, 3.0, 1e-12);
  // The step of z up is not limited by its rows, that of x0 up by the slack of row 1.
  EXPECT_EQ(rnd_max_step(ctx, 2, 1, x.data(), r.data(), 1e-9), 1e30);
  EXPECT_EQ(rnd_max_step(ctx, 0, 1, x.data(), r.data(), 1e-9), 0.0);
  ctx->row_absorb_col = nullptr;
}

TEST(MipRounding, PairSwapThroughASetRowLetsAbsorbingColumnsFall) {
  MipWork w;
  // Set row x0 + x1 <= 1; 3x0 - z <= 0 and 2x1 - u <= 0 are absorbed by z and u (cost 1).
  // At x0 = 1, z = 3 swapping to x1 = 1 (cost -5) needs u = 2 and frees z: 3 -> -3.
  kxtest::DenseLp lp = rows({{1, 1, 0, 0}, {3, 0, -1, 0}, {0, 2, 0, -1}}, "LLL", {1, 0, 0},
                            {0, -5, 1, 1}, {0, 0, 0, 0}, {1, 1, 10, 10});
  w.run_root(lp, "BBCC");
  BnbContext *ctx = w.ctx;
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  if (rnd_row_class(ctx, 0) != 3) GTEST_SKIP() << "row class " << rnd_row_class(ctx, 0);
  std::vector<int> absorb = {0, 3, 4};
  ctx->row_absorb_col = absorb.data();
  ctx->lpdata.rowFlags[1] |= 0x2000u;
  ctx->lpdata.rowFlags[2] |= 0x2000u;
  ctx->lpdata.colFlags[0] |= 0x800000u;
  ctx->lpdata.colFlags[1] |= 0x800000u;
  std::vector<double> x = {1.0, 0.0, 3.0, 0.0};
  std::vector<double> r = residuals(ctx, x);
  double v = objective(ctx, x);
  rnd_shift_moves(ctx, x.data(), &v, r.data(), 1e-6);
  EXPECT_EQ(x, (std::vector<double>{0, 1, 0, 2}));
  EXPECT_NEAR(v, -3.0, 1e-12);
  const std::vector<double> fresh = residuals(ctx, x);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], fresh[i], 1e-12);
  EXPECT_TRUE(marks_clear(ctx));
  ctx->row_absorb_col = nullptr;
}

TEST(MipRounding, BalancingColumnMustStayWithinItsBounds) {
  // x + s = 2.5 measured from the balancing column s in [0, 0.6]: at x = 2 the column
  // takes 0.5 and the point is offered; at x = 1 it would need 1.5 and nothing is.
  for (const double xv : {2.0, 1.0}) {
    SCOPED_TRACE(xv);
    MipWork w;
    kxtest::DenseLp lp = rows({{1, 1}}, "E", {2.5}, {0, 0}, {0, 0}, {5, 0.6});
    w.run_root(lp, "IC");
    BnbContext *ctx = w.ctx;
    ASSERT_TRUE(rnd_ensure_marks(ctx));
    ctx->lpdata.rowFlags[0] |= 0x100u;
    ctx->lpdata.colFlags[1] |= 0x80u;
    int found = 0;
    EXPECT_EQ(run_driver(ctx, {xv, 2.5 - xv}, {}, 0, &found), 0);
    EXPECT_EQ(found, xv == 2.0 ? 1 : 0);
    EXPECT_EQ(ctx->bnb_status != 0, xv == 2.0);
    EXPECT_TRUE(marks_clear(ctx));
  }
}

TEST(MipRounding, BlocksRunOncePerTreeAndReportOnlyImprovements) {
  MipWork w;
  w.run_root(two_rows(), "II");
  BnbContext *ctx = w.ctx;
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  const std::vector<double> x(ctx->node_lp.x, ctx->node_lp.x + 2);
  const std::vector<int> list = {1};
  const int n = 2, m = std::max(ctx->lpdata.nRows, ctx->work_model->nCons);
  std::vector<int> iw(static_cast<size_t>(4 * (n + m) + 64));
  std::vector<double> dw(static_cast<size_t>(4 * (n + m) + 64));
  auto blocks = [&](int *found) {
    return rnd_round_blocks(ctx, x.data(), nullptr, objective(ctx, x), 1, 0, 0, list.data(), found,
                            iw.data(), dw.data(), static_cast<int>(iw.size()),
                            static_cast<int>(dw.size()), 20, -1);
  };
  // Two trees, the second one skipped: each block's point goes to the block store, which
  // keeps no point here, so the best objective does not move and nothing is reported.
  std::vector<int> colTree = {1, 2}, treeType = {0, 4};
  ctx->tree_count = 2;
  ctx->col_tree = colTree.data();
  ctx->tree_type = treeType.data();
  ctx->cur_tree = -1;
  int found = -1;
  EXPECT_EQ(blocks(&found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ctx->cur_tree, -1);
  EXPECT_EQ(ctx->bnb_status, 0);
  EXPECT_TRUE(marks_clear(ctx));
  // One tree: a single driver run, which offers the rounded point.
  ctx->tree_count = 1;
  EXPECT_EQ(blocks(&found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(ctx->incumbent_obj, 19.0, 1e-9);
  ctx->tree_count = 0;
  ctx->col_tree = nullptr;
  ctx->tree_type = nullptr;
}
