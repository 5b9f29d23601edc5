// Variable bounds for cut separation: the class rules, propagation through flow rows,
// the column scores and the separation row order, the probing store and the context's
// store of upper bounds, the refresh and the node rebuild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

struct VbFixture {
  miptest::MipWork t;
  CutWorkspace w = {};
  std::vector<double> x;
  bool ready = false;
  VbFixture(const kxtest::DenseLp &lp, const std::string &types, const std::vector<int> &classes) {
    EXPECT_EQ(0, t.load(lp, types));
    EXPECT_EQ(0, t.setup());
    for (size_t r = 0; r < classes.size(); ++r) t.ctx->lpdata.rowClass[r] = static_cast<unsigned char>(classes[r]);
    ready = cut_workspace_alloc(&w, t.ctx, 0) == 1;
    EXPECT_TRUE(ready);
    EXPECT_EQ(1, cut_rhs_minus_fixed(t.ctx, w.rhs, w.lb, w.ub));
    x.assign(static_cast<size_t>(t.ctx->lpdata.nCols), 0.0);
  }
  ~VbFixture() { cut_workspace_free(&w); }
  void build() { cut_vb_build(t.ctx, &w, x.data(), 0); }
};

}  // namespace

TEST(UnitMipCutVbound, TwoColumnRowsAndRowReferences) {
  for (double uy : {50.0, 80.0}) {
    // y - 50 z <= 0, y continuous in [0, uy], z binary.
    VbFixture f(miptest::rows({{1, -50}}, "L", {0}, {1, 1}, {0, 0}, {uy, 1}), "CB", {12});
    f.x = {10, 0.3};
    f.build();
    if (uy == 50.0) {
      EXPECT_EQ(2, f.w.vubLiteral[0]) << "y <= 50 z";
      EXPECT_EQ(2, f.w.rowLiteral[0]);
    } else {
      EXPECT_EQ(-1, f.w.vubLiteral[0]) << "no plain bound: a row reference";
    }
    EXPECT_EQ(0, f.w.vubLiteral[1]) << "a binary keeps no literal";
    EXPECT_EQ(0, f.w.vlbLiteral[1]);
  }
}

TEST(UnitMipCutVbound, SwitchedRowsAndShiftedColumns) {
  struct Case {
    double a2, l1;
    bool negative;
    int lit1;
  };
  for (const Case &c : {Case{1, 0, true, 3}, Case{2, 0, false, 3}, Case{1, 1, true, 0}}) {
    // y1 + a2 y2 - 10 z <= 0.
    VbFixture f(miptest::rows({{1, c.a2, -10}}, "L", {0}, {1, 1, 1}, {c.l1, 0, 0}, {5, 5, 1}), "CCB",
                {19});
    f.x = {1, 1, 0.4};
    f.build();
    EXPECT_EQ(c.lit1, f.w.vubLiteral[0]) << "a column with lb != 0 ends without a literal";
    EXPECT_EQ(3, f.w.vubLiteral[1]);
    EXPECT_EQ(c.negative, f.w.rowBinaryPos[0] < 0);
    EXPECT_EQ(3, c.negative ? -f.w.rowBinaryPos[0] : f.w.rowBinaryPos[0]);
  }
}

TEST(UnitMipCutVbound, PropagationThroughAFlowRow) {
  // y3 - 40 z <= 0 gives y3 <= 40 z; y1 + y2 - y3 = 0 hands the literal to y1 and y2.
  VbFixture f(miptest::rows({{0, 0, 1, -40}, {1, 1, -1, 0}}, "LE", {0, 0}, {1, 1, 1, 1},
                            {0, 0, 0, 0}, {40, 40, 40, 1}),
              "CCCB", {12, 16});
  f.x = {1, 2, 3, 0.5};
  f.build();
  EXPECT_EQ(4, f.w.vubLiteral[2]);
  EXPECT_EQ(4, f.w.vubLiteral[0]);
  EXPECT_EQ(4, f.w.vubLiteral[1]);
  EXPECT_EQ(1, f.w.nFlowRows);
  EXPECT_EQ(f.w.nOtherRows + f.w.nFlowRows + f.w.nBoundRows, 1) << "the class-12 row is not ordered";
  EXPECT_EQ(nullptr, f.w.vubCoef) << "no coefficient bound: the array goes";
  EXPECT_EQ(4, cut_vb_refresh(f.t.ctx, &f.w, f.x.data()));
  EXPECT_EQ(4, f.w.vubLiteral[0]);
  std::vector<double> scratch(2);
  EXPECT_EQ(4, cut_vb_node_rebuild(f.t.ctx, &f.w, f.x.data(), scratch.data()));
  EXPECT_EQ(4, f.w.vubLiteral[1]);
}

TEST(UnitMipCutVbound, ColumnScores) {
  VbFixture f(miptest::rows({{1, 1, 1, 1}}, "L", {100}, {1, 1, 1, 1}, {0, 0, -1e30, 0},
                            {10, 10, 1e30, 10}),
              "IICC", {});
  f.x = {2.999995, -0.3, 4, 3};
  for (int j = 0; j < 4; ++j) f.w.vubLiteral[j] = f.w.vlbLiteral[j] = 0;
  EXPECT_EQ(4, cut_column_scores(f.t.ctx, &f.w, f.x.data()));
  EXPECT_NEAR(5e-6, f.w.colScore[0], 1e-9);
  EXPECT_NEAR(0.3, f.w.colScore[1], 1e-12);
  EXPECT_DOUBLE_EQ(1e30, f.w.colScore[2]);
  EXPECT_DOUBLE_EQ(3.0, f.w.colScore[3]);
  // A continuous column with upper literal z: tight scores 0, slack scores 1.
  f.w.vubLiteral[3] = 1;
  f.x[0] = 1.0;
  f.x[3] = 10.0;
  cut_column_scores(f.t.ctx, &f.w, f.x.data());
  EXPECT_DOUBLE_EQ(0.0, f.w.colScore[3]);
  f.x[3] = 5.0;
  cut_column_scores(f.t.ctx, &f.w, f.x.data());
  EXPECT_DOUBLE_EQ(1.0, f.w.colScore[3]);
}

TEST(UnitMipCutVbound, ProbingStoreMergeIsSoundAndTheUpperStoreFillsOnce) {
  // y - 50 z <= 0 and -y + 2 z <= 0 (y >= 2 z); g a general integer.
  const auto lp = miptest::rows({{1, -50, 0}, {-1, 2, 0}}, "LL", {0, 0}, {1, 1, 1}, {0, 0, 0},
                                {50, 1, 10});
  struct Case {
    int literal;
    double coef;
    int lit2;
    double coef2;
  };
  // The store's y >= 5 g (a general integer) says nothing about y >= c z; y >= 5 z
  // replaces the bound; y >= 1.5 z is weaker and leaves it.
  for (const Case &c : {Case{3, 5.0, 2, 2.0}, Case{2, 5.0, 2, 5.0}, Case{2, 1.5, 2, 2.0}}) {
    VbFixture f(lp, "CBI", {12, 12});
    BnbContext *ctx = f.t.ctx;
    ASSERT_EQ(0, mem_calloc_doubles(&ctx->probe_vlb_coef, 3, MEM_HERE));
    ASSERT_EQ(0, mem_calloc_ints(&ctx->probe_vlb_literal, 3, MEM_HERE));
    ctx->probe_vlb_coef[0] = c.coef;
    ctx->probe_vlb_literal[0] = c.literal;
    ASSERT_EQ(0, mem_calloc_ints(&ctx->vub_store_literal, 3, MEM_HERE));
    ctx->vub_store_literal[2] = 9;
    f.x = {10, 0.3, 2};
    f.build();
    ASSERT_NE(nullptr, f.w.vlbCoef);
    EXPECT_EQ(c.lit2, f.w.vlbLiteral[0]);
    EXPECT_DOUBLE_EQ(c.coef2, f.w.vlbCoef[0]);
    EXPECT_EQ(2, f.w.vubLiteral[0]);
    EXPECT_EQ(2, ctx->vub_store_literal[0]) << "the root build fills an empty slot";
    EXPECT_EQ(9, ctx->vub_store_literal[2]) << "a filled slot keeps its literal";
  }
  {
    // Below the root the workspace holds node bounds: the store is left alone.
    VbFixture f(lp, "CBI", {12, 12});
    ASSERT_EQ(0, mem_calloc_ints(&f.t.ctx->vub_store_literal, 3, MEM_HERE));
    f.t.ctx->cut_node_depth = 3;
    f.x = {10, 0.3, 2};
    f.build();
    EXPECT_EQ(2, f.w.vubLiteral[0]);
    EXPECT_EQ(0, f.t.ctx->vub_store_literal[0]);
  }
  {
    // The refresh merges the store too, and keeps a larger coefficient only.
    VbFixture f(lp, "CBI", {12, 12});
    f.x = {10, 0.3, 2};
    f.build();
    ASSERT_NE(nullptr, f.w.vlbCoef);
    EXPECT_DOUBLE_EQ(2.0, f.w.vlbCoef[0]);
    BnbContext *ctx = f.t.ctx;
    ASSERT_EQ(0, mem_calloc_doubles(&ctx->probe_vlb_coef, 3, MEM_HERE));
    ASSERT_EQ(0, mem_calloc_ints(&ctx->probe_vlb_literal, 3, MEM_HERE));
    ctx->probe_vlb_coef[0] = 3.0;
    ctx->probe_vlb_literal[0] = 2;
    EXPECT_EQ(3, cut_vb_refresh(ctx, &f.w, f.x.data()));
    EXPECT_EQ(2, f.w.vlbLiteral[0]);
    EXPECT_DOUBLE_EQ(3.0, f.w.vlbCoef[0]);
  }
}

TEST(UnitMipCutVbound, NodeRebuildStoresTheCoefficientItsRowImplies) {
  // -z - y <= -1: y >= 1 - z (case 6); y2 - 40 z2 <= 0 and y3 - y2 <= 0 (a two-column
  // flow row): y3 <= 40 z2 as well.
  VbFixture f(miptest::rows({{-1, -1, 0, 0, 0}, {0, 0, 1, -40, 0}, {0, 0, -1, 0, 1}}, "LLL",
                            {-1, 0, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {1, 1, 40, 1, 40}),
              "BCCBC", {12, 12, 16});
  f.x = {0.5, 0.5, 20, 0.5, 10};
  f.build();
  ASSERT_NE(nullptr, f.w.vlbCoef);
  EXPECT_EQ(5 + 0 + 1, f.w.vlbLiteral[1]) << "the complement of z";
  EXPECT_DOUBLE_EQ(1.0, f.w.vlbCoef[1]);
  EXPECT_EQ(4, f.w.vubLiteral[2]);
  EXPECT_EQ(4, f.w.vubLiteral[4]);
  f.w.vlbCoef[1] = 7.0;  // left by some other rule
  std::vector<double> scratch(3);
  EXPECT_EQ(5, cut_vb_node_rebuild(f.t.ctx, &f.w, f.x.data(), scratch.data()));
  EXPECT_EQ(6, f.w.vlbLiteral[1]);
  EXPECT_DOUBLE_EQ(1.0, f.w.vlbCoef[1]) << "the literal comes with its own coefficient";
  EXPECT_EQ(4, f.w.vubLiteral[2]);
  EXPECT_EQ(4, f.w.vubLiteral[4]);
}
