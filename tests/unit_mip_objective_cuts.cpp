// The objective cuts: the kept row "OBJCUT" whose right-hand side is the best bound
// raised onto the objective grid, and the lattice rows "OBJCUT2" of an objective with
// two coefficient magnitudes, checked against the points of the lattice band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/objcut.h"
#include "unit_mip_support.h"

namespace {

struct Row {
  std::vector<int> idx;
  std::vector<double> val;
  char sense = 0;
  double rhs = 0.0;
  int cls = 0;
};

Row pool_row(BnbContext *ctx, int k) {
  Row r;
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  pool_peek_cut(ctx->work_model, k, nullptr, &r.sense, &r.cls, &nnz, &idx, &val, &r.rhs);
  r.idx.assign(idx, idx + nnz);
  r.val.assign(val, val + nnz);
  return r;
}

// The root as the MIP driver runs it, with the cut pool joining every relaxation solve.
void run_root(miptest::MipWork &t, const kxtest::DenseLp &lp, const std::string &types) {
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(lp, types);
}

// min c x over integer columns in [0, 10] with x0 + x1 >= 1 (a root that solves).
kxtest::DenseLp two_columns(double c0, double c1, int sense) {
  kxtest::DenseLp lp = miptest::rows({{1, 1}}, "G", {1}, {c0, c1}, {0, 0}, {10, 10});
  lp.sense = sense;
  return lp;
}

}  // namespace

TEST(MipObjectiveCut, RightHandSideIsTheBestBoundOnTheGrid) {
  struct Case {
    double c0, c1;
    int sense;
    double step, bound;
    int mode;
    bool row;
    double rhs;
    bool integralSlack;
  };
  const Case cases[] = {
      {1, 1.5, KX_MIN, 0.5, 3.2, 0, true, 3.5, false},        // raised onto the grid
      {1, 1.5, KX_MIN, 0.5, 3.5000001, 0, true, 3.5, false},  // just above a grid value keeps it
      {1, 1.5, KX_MIN, 0.5, 3.5, 0, false, 0.0, false},       // on the grid: nothing gained
      {2, 3, KX_MIN, 1.0, 4.3, 0, true, 5.0, true},           // integral row: integral slack
      {2, 3, KX_MAX, 1.0, -13.6, 0, true, -13.0, true},       // -2x - 3y >= -13
      {1, 1.5, KX_MIN, 0.001, 9e6, 2, true, 9e6, false},      // q beyond 32 bits: R stays the bound
      {1, 1.5, KX_MIN, 0.001, 9e6, 0, false, 0.0, false},
  };
  for (const Case &c : cases) {
    miptest::MipWork t;
    run_root(t, two_columns(c.c0, c.c1, c.sense), "II");
    BnbContext *ctx = t.ctx;
    ctx->obj_step = c.step;
    ctx->obj_step_base = 0.0;
    ctx->obj_improve_min = c.step / 2.0;
    ctx->best_bound = c.bound;
    int budget = 1, added = 0, lpStatus = 0, integral = 0, action = -1;
    const int rc = sep_objective_cut(ctx, c.mode, 0, c.mode == 0 ? 1 : 0, &budget, &added, &lpStatus, &integral, 0,
                                     SEP_ALL_CUT_BITS, 0, &action);
    EXPECT_EQ(rc, 0) << c.bound;
    ASSERT_EQ(added, c.row ? 1 : 0) << c.bound;
    EXPECT_EQ(action, c.row ? 2 : 0);
    if (!c.row) {
      EXPECT_EQ(ctx->obj_cut_ref, 0);
      continue;
    }
    ASSERT_GT(ctx->obj_cut_ref, 0);
    const int p = ctx->obj_cut_ref - 1;
    const Row r = pool_row(ctx, p);
    EXPECT_EQ(r.sense, 'G');
    EXPECT_EQ(r.cls, CUT_CLASS_OBJ);
    ASSERT_EQ(r.idx.size(), 2u);
    const double s = c.sense == KX_MAX ? -1.0 : 1.0;
    EXPECT_DOUBLE_EQ(r.val[0], s * c.c0);
    EXPECT_DOUBLE_EQ(r.val[1], s * c.c1);
    EXPECT_NEAR(r.rhs, c.rhs, 1e-9) << c.bound;
    EXPECT_NEAR(ctx->obj_cut_rhs, c.rhs, 1e-9);
    EXPECT_TRUE(ctx->obj_cut_flags & 2u);
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
    EXPECT_EQ(ctx->ipdata.colToInt[n + m + p], c.integralSlack ? p : -1) << c.bound;
    // The bound never falls, and a gain moves it onto the grid.
    EXPECT_GE(ctx->best_bound, std::min(c.bound, c.rhs) - 1e-9);
  }
}

TEST(MipObjectiveCut, RowIsKeptAndMovedUpButNeverDown) {
  miptest::MipWork t;
  run_root(t, two_columns(1, 1.5, KX_MIN), "II");
  BnbContext *ctx = t.ctx;
  ctx->obj_step = 0.5;
  ctx->obj_improve_min = 0.25;
  ctx->best_bound = 1.2;
  int budget = 5, added = 0, lpStatus = 0;
  ASSERT_EQ(sep_objective_cut(ctx, 0, 0, 1, &budget, &added, &lpStatus, nullptr, 0, SEP_ALL_CUT_BITS, 0, nullptr), 0);
  ASSERT_EQ(added, 1);
  const int p = ctx->obj_cut_ref - 1;
  EXPECT_NEAR(pool_row(ctx, p).rhs, 1.5, 1e-12);
  // A higher bound moves the same row; the tree's refresh needs no budget.
  ctx->best_bound = 2.6;
  int action = -1;
  ASSERT_EQ(sep_objective_cut(ctx, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, SEP_ALL_CUT_BITS, 0, &action), 0);
  EXPECT_EQ(action, 1);
  EXPECT_EQ(ctx->obj_cut_ref - 1, p);
  EXPECT_NEAR(pool_row(ctx, p).rhs, 3.0, 1e-12);
  EXPECT_NEAR(ctx->best_bound, 3.0, 1e-12) << "the bound rises onto the grid";
  EXPECT_EQ(cut_pool_count(ctx), 1);
  // A lower bound leaves the row where it is.
  ctx->best_bound = 1.0;
  ASSERT_EQ(sep_objective_cut(ctx, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, SEP_ALL_CUT_BITS, 0, &action), 0);
  EXPECT_EQ(action, 0);
  EXPECT_NEAR(pool_row(ctx, p).rhs, 3.0, 1e-12);
  // Without bit 0x800 no row is created, and one objective coefficient gives none.
  miptest::MipWork u;
  run_root(u, two_columns(1, 1.5, KX_MIN), "II");
  u.ctx->obj_step = 0.5;
  u.ctx->obj_improve_min = 0.25;
  u.ctx->best_bound = 1.2;
  budget = 5, added = 0;
  EXPECT_EQ(sep_objective_cut(u.ctx, 0, 0, 1, &budget, &added, &lpStatus, nullptr, 0, 0x2, 0, nullptr), 0);
  EXPECT_EQ(added, 0);
  miptest::MipWork v;
  run_root(v, two_columns(1, 0, KX_MIN), "II");
  v.ctx->obj_step = 1.0;
  v.ctx->obj_improve_min = 0.5;
  v.ctx->best_bound = 0.5;
  EXPECT_EQ(sep_objective_cut(v.ctx, 0, 0, 1, &budget, &added, &lpStatus, nullptr, 0, SEP_ALL_CUT_BITS, 0, nullptr), 0);
  EXPECT_EQ(added, 0);
}

namespace {

// min sum_A x + 1.4142136 sum_B x over eight binaries (A: columns 0-3, B: 4-7) with
// sum x >= 1.
kxtest::DenseLp two_magnitudes() {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1, 1, 1, 1, 1}}, "G", {1}, {1, 1, 1, 1, 1.4142136, 1.4142136, 1.4142136, 1.4142136},
                                     std::vector<double>(8, 0.0), std::vector<double>(8, 1.0));
  return lp;
}

// Sets the incumbent point x (objective value z) and the lattice of the objective.
void set_lattice_state(BnbContext *ctx, const std::vector<double> &x, double z) {
  ctx->objLatticeFlag = 1;
  ctx->objLatticeA = 1.0;
  ctx->objLatticeB = 1.4142136;
  ctx->obj_step = 0.0;
  ctx->obj_improve_min = 0.0;
  MipSolution *ms = ctx->work_model->pMipSolution;
  ASSERT_NE(ms, nullptr);
  ASSERT_GE(ms->nXLen, 8);
  for (int j = 0; j < 8; ++j) ms->padX[j] = x[static_cast<size_t>(j)];
  ctx->incumbent_obj = z;
  ctx->incumbent_val = z;
  ctx->bnb_status = 3;
}

}  // namespace

TEST(MipObjectiveCut2, FacetOfTheLatticeHullHoldsForEveryImprovingPoint) {
  miptest::MipWork t;
  run_root(t, two_magnitudes(), "BBBBBBBB");
  BnbContext *ctx = t.ctx;
  // The incumbent at P = 2, Q = 1 (value 3.4142136); the point inside the triangle of
  // the band but outside its integer hull: P = 1.5, Q = 1.2.
  set_lattice_state(ctx, {1, 1, 0, 0, 1, 0, 0, 0}, 3.4142136);
  const std::vector<double> point = {0.75, 0.75, 0, 0, 0.6, 0.6, 0, 0};
  for (int j = 0; j < 8; ++j) ctx->node_lp.x[j] = point[static_cast<size_t>(j)];
  ctx->best_bound = 2.0;
  int added = 0, lpStatus = 0, integral = 0;
  (void)sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x800);
  ASSERT_EQ(added, 1);
  ASSERT_NE(ctx->obj_cut2_refs[0], 0) << "the facet row";
  const Row r = pool_row(ctx, ctx->obj_cut2_refs[0] - 1);
  EXPECT_EQ(r.sense, 'L');
  EXPECT_EQ(r.cls, CUT_CLASS_OBJ);
  // cA on the columns of magnitude 1 and cB on the others: 2 P + 3 Q <= 6.
  ASSERT_EQ(r.idx.size(), 8u);
  for (size_t k = 0; k < r.idx.size(); ++k) EXPECT_DOUBLE_EQ(r.val[k], r.idx[k] < 4 ? 2.0 : 3.0);
  EXPECT_DOUBLE_EQ(r.rhs, 6.0);
  double act = 0.0;
  for (size_t k = 0; k < r.idx.size(); ++k) act += r.val[k] * point[static_cast<size_t>(r.idx[k])];
  EXPECT_GT(act, r.rhs + 1e-4) << "the point is cut off";
  // Every binary point better than the incumbent satisfies the row.
  for (int p = 0; p < 256; ++p) {
    double z = 0.0, lhs = 0.0;
    for (int j = 0; j < 8; ++j) {
      const int v = (p >> j) & 1;
      z += (j < 4 ? 1.0 : 1.4142136) * v;
    }
    for (size_t k = 0; k < r.idx.size(); ++k) lhs += r.val[k] * ((p >> r.idx[k]) & 1);
    if (z < 3.4142136 - 1e-9) {
      EXPECT_LE(lhs, r.rhs + 1e-9) << "point " << p;
    }
  }
}

TEST(MipObjectiveCut2, NeedsAnUpperLimitAndTheObjectiveBit) {
  miptest::MipWork t;
  run_root(t, two_magnitudes(), "BBBBBBBB");
  BnbContext *ctx = t.ctx;
  set_lattice_state(ctx, {1, 1, 0, 0, 1, 0, 0, 0}, 3.4142136);
  int added = 0, lpStatus = 0, integral = 0;
  EXPECT_EQ(sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x2), 0);
  // A point in the hull gives no row; with the bound and the incumbent unchanged, a
  // later call does not look at the (now violating) point again.
  ctx->best_bound = 2.0;
  const double inside[8] = {0.75, 0.75, 0, 0, 0.2, 0, 0, 0};
  for (int j = 0; j < 8; ++j) ctx->node_lp.x[j] = inside[j];
  EXPECT_EQ(sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x800), 0);
  EXPECT_EQ(added, 0);
  const double outside[8] = {0.75, 0.75, 0, 0, 0.6, 0.6, 0, 0};
  for (int j = 0; j < 8; ++j) ctx->node_lp.x[j] = outside[j];
  EXPECT_EQ(sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x800), 0);
  EXPECT_EQ(added, 0);
  ctx->bnb_status = 0;  // no incumbent, no cutoff
  ctx->objcut2_seen = 0;
  ctx->use_cutoff = 0;
  EXPECT_EQ(sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x800), 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(cut_pool_count(ctx), 0);
}

// A bound so high that no lattice point reaches the band: the bound row leaves no point
// better than the incumbent, and the re-solve shows it (infeasible, cut off, or an
// objective no better than the incumbent's).
TEST(MipObjectiveCut2, BandWithoutLatticePointsEmptiesTheNode) {
  miptest::MipWork t;
  run_root(t, two_magnitudes(), "BBBBBBBB");
  BnbContext *ctx = t.ctx;
  set_lattice_state(ctx, {1, 1, 0, 0, 1, 0, 0, 0}, 3.4142136);
  ctx->best_bound = 3.3;  // (P, Q) in band (3.3, 3.4142136]: only the incumbent's own
  int lpStatus = 0, flag = 0, any = 0, total = 0, budget = 5;
  (void)sep_objective_cut_entry(ctx, &total, &budget, nullptr, &flag, &any, &lpStatus, 0x800, 1);
  EXPECT_EQ(any, 1);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(budget, 4);
  if (lpStatus == 3 || lpStatus == 10) {
    EXPECT_EQ(flag, -1);
  } else {
    ASSERT_TRUE(lpStatus == 1 || lpStatus == 2) << lpStatus;
    EXPECT_GE(ctx->node_lp.objective, 3.4142136 - 1e-9);
  }
  // The row: P >= Pmax + 1 = 5 over the four columns of magnitude 1 would need more
  // columns than there are; P >= 4 forces all of them, worse than the incumbent.
  ASSERT_NE(ctx->obj_cut2_refs[1], 0);
  const Row r = pool_row(ctx, ctx->obj_cut2_refs[1] - 1);
  EXPECT_EQ(r.sense, 'G');
  EXPECT_DOUBLE_EQ(r.rhs, 4.0);
}

namespace {

// min 2 x0 + 2 x1 - 4 x2 over integers x0 in [-3, 3], x1 in [0, 4], x2 in [1, 3] with
// -x1 + 4 x2 <= 9.5: a grid of step 2, so the bound rows of one axis are the ones tried.
kxtest::DenseLp step_two_objective() {
  return miptest::rows({{0, -1, 4}}, "L", {9.5}, {2, 2, -4}, {-3, 0, 1}, {3, 4, 3});
}

}  // namespace

// An incumbent whose value lies a little below its grid point (a relaxation's point,
// integral to the tolerance: x0 = -3e-7 in (0, 3, 3), value -6 - 6e-7) puts the upper
// limit U' = 10 - 6e-7 just under the grid point 10 of the next better value.  The
// points of value -8 = incumbent - step (P = 5, Q = 0 such as (-2, 4, 3)) still improve
// on it; the axis scan must start at P = 5, not at trunc(U' / 2 + 1e-7) = 4, where the
// first point reaching the band was P = 3 and the row P <= 3 (x0 + x1 <= 0) cut them off.
TEST(MipObjectiveCut2, IncumbentJustBelowItsGridPointKeepsTheNextGridValue) {
  miptest::MipWork t;
  run_root(t, step_two_objective(), "III");
  BnbContext *ctx = t.ctx;
  ctx->objLatticeFlag = 1;
  ctx->objLatticeA = 2.0;
  ctx->objLatticeB = 4.0;
  ctx->obj_step = 2.0;
  ctx->obj_improve_min = 1.999;
  MipSolution *ms = ctx->work_model->pMipSolution;
  ASSERT_NE(ms, nullptr);
  ASSERT_GE(ms->nXLen, 3);
  const double inc[3] = {-3e-7, 3, 3};
  for (int j = 0; j < 3; ++j) ms->padX[j] = inc[j];
  ctx->incumbent_obj = ctx->incumbent_val = 2 * inc[0] + 2 * inc[1] - 4 * inc[2];
  ctx->bnb_status = 3;
  ctx->best_bound = -8.0;
  const double point[3] = {-2, 4, 3};
  for (int j = 0; j < 3; ++j) ctx->node_lp.x[j] = point[j];
  int added = 0, lpStatus = 0, integral = 0;
  (void)sep_objective_cut2(ctx, 1, 5, &added, &lpStatus, &integral, 0x800);
  // Whatever rows were placed hold at every integer point of value at most -8.
  for (int kind = 0; kind < 5; ++kind) {
    if (ctx->obj_cut2_refs[kind] == 0) continue;
    const Row r = pool_row(ctx, ctx->obj_cut2_refs[kind] - 1);
    for (int x0 = -3; x0 <= 3; ++x0)
      for (int x1 = 0; x1 <= 4; ++x1)
        for (int x2 = 1; x2 <= 3; ++x2) {
          if (-x1 + 4 * x2 > 9.5 || 2 * x0 + 2 * x1 - 4 * x2 > -8) continue;
          const double x[3] = {double(x0), double(x1), double(x2)};
          double lhs = 0.0;
          for (size_t k = 0; k < r.idx.size(); ++k) lhs += r.val[k] * x[r.idx[k]];
          EXPECT_TRUE(r.sense == 'L' ? lhs <= r.rhs + 1e-9 : lhs >= r.rhs - 1e-9)
              << "kind " << kind << " cuts off (" << x0 << ", " << x1 << ", " << x2 << ")";
        }
  }
}
