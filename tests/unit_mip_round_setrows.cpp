// The set-row group method of the rounding driver: a point of a model of set rows is
// settled row by row into a feasible point, a listed column with two set rows gives up,
// and an integer work area shorter than the method needs gives up at once; the scratch
// marks are zero after every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mip/heur/round/round.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

struct GroupRun {
  int ret = -1, found = 0, result = -1;
};

GroupRun call_groups(BnbContext *ctx, const std::vector<double> &x, const std::vector<int> &list, int niwork) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  std::vector<int> iw(static_cast<size_t>(std::max(niwork, 1)));
  std::vector<double> dw(static_cast<size_t>(n + 2 * static_cast<int>(list.size()) + m) + 8);
  double obj = 0.0;
  for (int j = 0; j < n; ++j) obj += rnd_cost(ctx, j) * x[j];
  GroupRun r;
  r.ret = rnd_set_row_groups(ctx, x.data(), nullptr, obj, static_cast<int>(list.size()), 0, 0, list.data(),
                             &r.found, iw.data(), dw.data(), niwork, static_cast<int>(dw.size()), 1e-6,
                             &r.result);
  return r;
}

void expect_marks_zero(const BnbContext *ctx) {
  for (int j = 0; ctx->col_mark && j < ctx->mark_cols_cap; ++j) EXPECT_EQ(ctx->col_mark[j], 0) << j;
}

// min x0 + 2x1 + 3x2 + x3 + x4, x0 + x1 = 1, x2 + x3 = 1, 2x1 + 3x3 + x4 <= 4, binaries.
kxtest::DenseLp two_sets() {
  return rows({{1, 1, 0, 0, 0}, {0, 0, 1, 1, 0}, {0, 2, 0, 3, 1}}, "EEL", {1, 1, 4}, {1, 2, 3, 1, 1},
              {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
}

}  // namespace

TEST(RoundSetRowGroups, SettlesSetRowsIntoAFeasiblePoint) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(two_sets(), "BBBBB");
  BnbContext *ctx = w.ctx;
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const std::vector<double> x = {0.6, 0.4, 0.3, 0.7, 0.0};
  const GroupRun r = call_groups(ctx, x, {0, 1, 2, 3}, std::max(2 * m, n));
  expect_marks_zero(ctx);
  EXPECT_EQ(r.result, 0);
  if (r.ret == 1) {
    EXPECT_EQ(r.found, 1);
    std::vector<double> xs(static_cast<size_t>(n));
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, xs.data()), 0);
    EXPECT_DOUBLE_EQ(xs[0] + xs[1], 1.0);
    EXPECT_DOUBLE_EQ(xs[2] + xs[3], 1.0);
    EXPECT_LE(2 * xs[1] + 3 * xs[3] + xs[4], 4.0);
    // The largest relaxation values are settled first: x0 and x3.
    EXPECT_EQ(xs[0], 1.0);
    EXPECT_EQ(xs[3], 1.0);
  } else {
    ADD_FAILURE() << "no point offered";
  }
}

TEST(RoundSetRowGroups, GivesUpOnTwoSetRowsAndOnAShortIntegerArea) {
  {
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    // x1 lies in both set rows.
    w.run_root(rows({{1, 1, 0}, {0, 1, 1}}, "EE", {1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}), "BBB");
    ASSERT_TRUE(rnd_ensure_marks(w.ctx));
    const int n = w.ctx->lpdata.nCols, m = w.ctx->lpdata.nRows;
    const GroupRun r = call_groups(w.ctx, {0.5, 0.5, 0.5}, {0, 1, 2}, std::max(2 * m, n));
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.found, 0);
    EXPECT_NE(w.ctx->bnb_status, 3);
    expect_marks_zero(w.ctx);
  }
  {
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.run_root(two_sets(), "BBBBB");
    ASSERT_TRUE(rnd_ensure_marks(w.ctx));
    const int n = w.ctx->lpdata.nCols, m = w.ctx->lpdata.nRows;
    const GroupRun r = call_groups(w.ctx, {0.6, 0.4, 0.3, 0.7, 0.0}, {0, 1, 2, 3}, std::max(2 * m, n) - 1);
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.found, 0);
    EXPECT_NE(w.ctx->bnb_status, 3);
    expect_marks_zero(w.ctx);
  }
}

// Candidate rounding over a chain of set rows x0 + x1 = 1, x1 + x2 = 1, x2 + x3 = 1:
// from the all-halves point the columns in two rows come first, x1 covers the first
// two rows and x3 the last; a model with an equality row that is no set row is left.
TEST(RoundCandidates, CoversTheSetRowsOnceAndGivesUpOnOtherEqualities) {
  {
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.run_root(rows({{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}, "EEE", {1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0},
                    {1, 1, 1, 1}),
               "BBBB");
    BnbContext *ctx = w.ctx;
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
    for (int i = 0; i < m; ++i) ASSERT_TRUE(rnd_row_class(ctx, i) == 3 || rnd_row_class(ctx, i) == 15) << i;
    const std::vector<double> x = {0.5, 0.5, 0.5, 0.5};
    std::vector<int> iw(static_cast<size_t>(3 * ni + m) + 4);
    std::vector<double> dw(static_cast<size_t>(3 * n + m) + 8);
    EXPECT_EQ(rnd_candidate_rounding(ctx, x.data(), static_cast<int>(iw.size()), static_cast<int>(dw.size()),
                                     iw.data(), dw.data()),
              1);
    std::vector<double> xs(static_cast<size_t>(n));
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, xs.data()), 0);
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(obj, 2.0);
    for (int i = 0; ctx->row_mark && i < ctx->mark_rows_cap; ++i) EXPECT_EQ(ctx->row_mark[i], 0) << i;
    // Too little integer room: nothing.
    EXPECT_EQ(rnd_candidate_rounding(ctx, x.data(), 3 * ni + m - 1, static_cast<int>(dw.size()), iw.data(),
                                     dw.data()),
              0);
  }
  {
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.run_root(rows({{1, 1, 0, 0}, {2, 0, 3, 1}}, "EE", {1, 3}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
    BnbContext *ctx = w.ctx;
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
    const std::vector<double> x = {0.5, 0.5, 0.5, 0.5};
    std::vector<int> iw(static_cast<size_t>(3 * ni + m) + 4);
    std::vector<double> dw(static_cast<size_t>(3 * n + m) + 8);
    EXPECT_EQ(rnd_candidate_rounding(ctx, x.data(), static_cast<int>(iw.size()), static_cast<int>(dw.size()),
                                     iw.data(), dw.data()),
              0);
    EXPECT_NE(ctx->bnb_status, 3);
  }
}

// The set-row pass over two packing rows x0 + x1 + x2 <= 1, x2 + x3 <= 1 with equal
// costs (min -x0 - x1 - x2 - x3): a feasible point covering both rows is offered; one
// entry too few of real work does nothing.
TEST(RoundSetRowPass, PacksTheSetRowsAndNeedsItsWorkArea) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{1, 1, 1, 0}, {0, 0, 1, 1}}, "LL", {1, 1}, {-1, -1, -1, -1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  BnbContext *ctx = w.ctx;
  ASSERT_TRUE(rnd_ensure_marks(ctx));
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
  const std::vector<double> x = {1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3};
  const std::vector<int> list = {0, 1, 2, 3};
  std::vector<int> iw(static_cast<size_t>(3 * ni));
  const int need = static_cast<int>(list.size()) + 2 * m + n;
  std::vector<double> dw(static_cast<size_t>(need + n + m + ni) + 8);
  int found = 0;
  EXPECT_EQ(rnd_set_row_pass(ctx, x.data(), nullptr, nullptr, -5.0 / 3, 4, 0, 0, list.data(), &found, iw.data(),
                             dw.data(), static_cast<int>(iw.size()), need - 1, 1e-6),
            0);
  EXPECT_EQ(found, 0);
  EXPECT_NE(ctx->bnb_status, 3);
  EXPECT_EQ(rnd_set_row_pass(ctx, x.data(), nullptr, nullptr, -5.0 / 3, 4, 0, 0, list.data(), &found, iw.data(),
                             dw.data(), static_cast<int>(iw.size()), static_cast<int>(dw.size()), 1e-6),
            0);
  EXPECT_EQ(found, 1);
  std::vector<double> xs(static_cast<size_t>(n));
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(w.m, &obj, xs.data()), 0);
  EXPECT_LE(xs[0] + xs[1] + xs[2], 1.0);
  EXPECT_LE(xs[2] + xs[3], 1.0);
  EXPECT_DOUBLE_EQ(obj, -2.0);
  for (int j = 0; j < ctx->mark_cols_cap; ++j) EXPECT_EQ(ctx->col_mark[j], 0) << j;
  for (int i = 0; i < ctx->mark_rows_cap; ++i) EXPECT_EQ(ctx->row_mark[i], 0) << i;
}

// The cover-row pass over x0 + x1 + x2 >= 1, x2 + x3 + x4 >= 1 (min of the sum) from
// the all-halves point: x2 alone covers both rows.  Listed columns of different costs give
// up at once.
TEST(RoundCoverRowPass, GreedyCoverAndMixedCosts) {
  for (int mixed = 0; mixed < 2; ++mixed) {
    SCOPED_TRACE(mixed);
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.run_root(rows({{1, 1, 1, 0, 0}, {0, 0, 1, 1, 1}}, "GG", {1, 1}, {1, 1, 1, 1, mixed ? 2.0 : 1.0},
                    {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
               "BBBBB");
    BnbContext *ctx = w.ctx;
    ASSERT_TRUE(rnd_ensure_marks(ctx));
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, ni = ctx->ipdata.nIntCols;
    const std::vector<double> x = {0.5, 0.5, 0.5, 0.5, 0.5};
    for (int i = 0; i < m; ++i) ASSERT_EQ(rnd_row_class(ctx, i), 4) << i;
    const std::vector<int> list = {0, 1, 2, 3, 4};
    std::vector<int> iw(static_cast<size_t>(3 * ni));
    std::vector<double> dw(static_cast<size_t>(3 * (n + m) + ni) + 8);
    int found = 0;
    (void)rnd_cover_row_pass(ctx, x.data(), nullptr, mixed ? 3.0 : 2.5, 5, 0, 0, list.data(), &found, iw.data(),
                             dw.data(), static_cast<int>(iw.size()), static_cast<int>(dw.size()), 1e-6);
    for (int j = 0; j < ctx->mark_cols_cap; ++j) EXPECT_EQ(ctx->col_mark[j], 0) << j;
    for (int i = 0; i < ctx->mark_rows_cap; ++i) EXPECT_EQ(ctx->row_mark[i], 0) << i;
    if (mixed) {
      EXPECT_EQ(found, 0);
      EXPECT_NE(ctx->bnb_status, 3);
      continue;
    }
    EXPECT_EQ(found, 1);
    std::vector<double> xs(static_cast<size_t>(n));
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, xs.data()), 0);
    EXPECT_EQ(xs, (std::vector<double>{0, 0, 1, 0, 0}));
  }
}
