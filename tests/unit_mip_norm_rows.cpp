// The normalised row's binary groups and the one-binary disaggregation on hand data:
// columns x1, x2 (continuous in [0, 5]) switched by the binary y through variable upper
// bounds x_i <= 5 y.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "unit_mip_support.h"

namespace {

// x1 x2 y with the links x1 -> y, x2 -> y.
struct LinkedPair {
  miptest::MipWork t;
  CutWorkspace work{};
  std::vector<int> vub = std::vector<int>(6, 0);
  std::vector<double> lb = {0, 0, 0}, ub = {5, 5, 1};
  LinkedPair() {
    kxtest::DenseLp lp = miptest::rows({{1, 1, -10}}, "L", {0}, {-1, -1, 1}, {0, 0, 0}, {5, 5, 1});
    t.m->pLpOptions->nCutRowsInLp = 1;
    t.run_root(lp, "CCB");
    vub[0] = vub[1] = 3;  // literal y (column 2, code 2 + 1)
    work.vubLiteral = vub.data();
    work.lb = lb.data();
    work.ub = ub.data();
  }
};

}  // namespace

TEST(MipNormRows, TwoNegativeEntriesOnOneLiteralFormAGroup) {
  LinkedPair s;
  BnbContext *ctx = s.t.ctx;
  ASSERT_EQ(ctx->lpdata.nCols, 3);
  ASSERT_TRUE(sepimpl::maps_ready(ctx));
  const std::vector<double> x = {2, 1, 0.5};
  sepimpl::Env E(ctx, &s.work, x.data());
  sepimpl::NormRow R;
  R.idx = {0, 1, 2};
  R.a = {-1, -1, 3};
  R.r = 0.0;
  std::vector<int> binaries;
  bool one = false;
  sepimpl::form_groups(E, R, binaries, &one);
  EXPECT_TRUE(one);
  ASSERT_EQ(binaries.size(), 1u);
  EXPECT_EQ(binaries[0], 2);
  EXPECT_EQ(ctx->sep_binary_use[2], 2);
  EXPECT_EQ(R.group[0], 1);   // first entry of the group of a plain literal
  EXPECT_EQ(R.group[1], 2);   // a later entry names the first one at position 0
  EXPECT_EQ(R.group[2], 0);
  EXPECT_NEAR(R.groupTotal[0], 3.0, 1e-12);
  sepimpl::clear_groups(ctx, binaries);
  EXPECT_EQ(ctx->sep_binary_use[2], 0);
  for (int v : ctx->sep_col_pos) EXPECT_EQ(v, 0);
  // A general integer column is not a literal of its own: one such negative entry clears
  // the one-binary condition.
  sepimpl::NormRow G;
  G.idx = {0, 1};
  G.a = {-1, 2};
  s.vub[0] = 0;
  sepimpl::form_groups(E, G, binaries, &one);
  EXPECT_FALSE(one);
  EXPECT_TRUE(binaries.empty());
  sepimpl::clear_groups(ctx, binaries);
}

TEST(MipNormRows, OneBinaryDisaggregationSkipsTheSwitchingBinaryItself) {
  LinkedPair s;
  BnbContext *ctx = s.t.ctx;
  ASSERT_EQ(ctx->lpdata.nCols, 3);
  ASSERT_TRUE(sepimpl::maps_ready(ctx));
  for (int j = 0; j < 3; ++j) ctx->lpdata.colFlags[j] &= ~SEP_IMPLIED_CUT_DONE;
  const std::vector<double> x = {3, 0, 0.2};
  sepimpl::Env E(ctx, &s.work, x.data());
  // x1 + (1 - y) - 10 y <= 0 read as x1 plus the complemented entry of y: both are
  // candidates, y's own entry must give no cut (it would read 1 - y <= y).
  sepimpl::NormRow R;
  R.idx = {0, -1 - 2};
  R.a = {1, 1};
  R.cand = {1, 0};  // the binary's own entry first, before any mark
  R.r = 0.0;
  int before = 0;
  pool_get_count(s.t.m, &before, nullptr);
  int count = before, added = 0;
  ImplRowState S;
  S.E = &E;
  S.R = &R;
  S.sink.count = &count;
  S.sink.limit = 1000;
  S.sink.minViol = 1e-4;
  S.added = &added;
  sep_disagg_one_binary_row(S, 2, 1);
  EXPECT_EQ(added, 1);
  int after = 0;
  pool_get_count(s.t.m, &after, nullptr);
  ASSERT_EQ(after, before + 1);
  char sense = 0;
  int cls = 0, nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  double rhs = 0.0;
  pool_peek_cut(s.t.m, before, nullptr, &sense, &cls, &nnz, &idx, &val, &rhs);
  // x1 <= 5 y.
  ASSERT_EQ(nnz, 2);
  EXPECT_EQ(sense, 'L');
  EXPECT_EQ(cls, CUT_CLASS_DISAGG);
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[1], 2);
  EXPECT_NEAR(val[0], 1.0, 1e-12);
  EXPECT_NEAR(val[1], -5.0, 1e-12);
  EXPECT_NEAR(rhs, 0.0, 1e-12);
  // The binary keeps its bounds: no one-column cut fixed it.
  EXPECT_EQ(ctx->work_model->padL[2], 0.0);
  EXPECT_EQ(ctx->work_model->padU[2], 1.0);
}
