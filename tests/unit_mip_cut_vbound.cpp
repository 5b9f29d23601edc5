// Variable bounds for cut separation: the class rules, propagation through flow rows,
// the column scores and the separation row order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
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
