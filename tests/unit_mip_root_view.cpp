// What the root set-up hands on: the row coefficient maxima, the column counts in the
// MIP record (and in a linked model's record), and the node pool's view of the model,
// with and without integer columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// max 3 y + 2 z1 + z2 with y <= 10 z1, 4 z1 + 3 z2 + y <= 12,
// z1, z2 binary, y continuous in [0, 10].
kxtest::DenseLp bound_rows() {
  kxtest::DenseLp lp =
      miptest::rows({{1, -10, 0}, {1, 4, 3}}, "LL", {0, 12}, {3, 2, 1}, {0, 0, 0}, {10, 1, 1});
  lp.sense = KX_MAX;
  return lp;
}

int run_root(MipWork &t) {
  const int st = t.solve_root();
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  EXPECT_EQ(1, mip_root_status(t.ctx, st, 1, &err, t.buf));
  return err;
}

}  // namespace

TEST(RootSetupView, CountsReachTheLinkedModelAndThePoolSeesTheModel) {
  for (int linked = 0; linked < 2; ++linked) {
    MipWork t, other;
    ASSERT_EQ(0, t.load(bound_rows(), "CBB"));
    ASSERT_EQ(0, mdl_init_mip_solution(t.m));
    ASSERT_EQ(0, other.load(bound_rows(), "CBB"));
    ASSERT_EQ(0, mdl_init_mip_solution(other.m));
    other.m->pMipSolution->nSemicontVars = other.m->pMipSolution->nBigMVars = -7;
    if (linked) t.m->pLinkedModel = other.m;
    ASSERT_EQ(0, t.setup());
    ASSERT_EQ(0, run_root(t));
    const BnbContext *ctx = t.ctx;
    const MipSolution *s = t.m->pMipSolution;
    EXPECT_EQ(ctx->root.nSemicont, s->nSemicontVars);
    EXPECT_EQ(ctx->root.nBigM, s->nBigMVars);
    const MipSolution *o = other.m->pMipSolution;
    EXPECT_EQ(linked ? s->nSemicontVars : -7, o->nSemicontVars);
    EXPECT_EQ(linked ? s->nBigMVars : -7, o->nBigMVars);
    // Row coefficient maxima for the rows as loaded.
    ASSERT_GE(ctx->lpdata.rowMaxCoef.size(), 2u);
    EXPECT_DOUBLE_EQ(10.0, ctx->lpdata.rowMaxCoef[0]);
    EXPECT_DOUBLE_EQ(4.0, ctx->lpdata.rowMaxCoef[1]);
    // The node pool's view.
    EXPECT_EQ(ctx->ipdata.nBinFirst, ctx->node_pool.binary_count);
    EXPECT_EQ(2, ctx->node_pool.binary_count);
    EXPECT_EQ(ctx->lpdata.colClass.data(), ctx->node_pool.col_class);
    EXPECT_EQ(ctx->ipdata.colToInt, ctx->node_pool.int_index);
    t.m->pLinkedModel = nullptr;
  }
}

TEST(RootSetupView, ContinuousModelGetsThePoolViewOnly) {
  MipWork t;
  ASSERT_EQ(0, t.load(bound_rows(), "CCC"));
  ASSERT_EQ(0, mdl_init_mip_solution(t.m));
  ASSERT_EQ(0, t.setup());
  ASSERT_EQ(0, run_root(t));
  EXPECT_EQ(0, t.ctx->node_pool.binary_count);
  EXPECT_EQ(t.ctx->ipdata.colToInt, t.ctx->node_pool.int_index);
  EXPECT_EQ(0, t.m->pMipSolution->nSemicontVars) << "no integers: no variable-bound count";
}
