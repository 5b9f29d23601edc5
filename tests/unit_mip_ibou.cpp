// Implied-bound cuts at a strong-branching child's point: the pair cut of a two-column
// row that links a continuous column to a costly single-row integer column, and the
// cut of a row bounded through links, where the near-upper columns take their bounds
// and a switched continuous column is tied to its binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/tree/strong_branch.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

struct Cut {
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
};

Cut pool_cut(BnbContext *ctx, int k) {
  Cut c;
  int nnz = 0;
  char sense = 0;
  const int *pi = nullptr;
  const double *pv = nullptr;
  pool_peek_cut(ctx->work_model, k, nullptr, &sense, nullptr, &nnz, &pi, &pv, &c.rhs);
  c.idx.assign(pi, pi + nnz);
  c.val.assign(pv, pv + nnz);
  return c;
}

double coef(const Cut &c, int j) {
  double v = 0.0;
  for (size_t q = 0; q < c.idx.size(); ++q)
    if (c.idx[q] == j) v += c.val[q];
  return v;
}

// Work areas as the search sizes them, and link data owned by the context.
void grow_work(BnbContext *ctx) {
  ASSERT_EQ(0, mem_realloc_ints(&ctx->iwork, 1000, MEM_HERE));
  ASSERT_EQ(0, mem_realloc_doubles(&ctx->fwork, 1000, MEM_HERE));
  ctx->iwork_size = ctx->fwork_size = 1000;
  ASSERT_EQ(1, prop_work_fits(ctx));
}

void set_links(BnbContext *ctx, const std::vector<int> &link, const std::vector<double> &w) {
  const int n = ctx->lpdata.nCols;
  mem_free(&ctx->bin_link);
  mem_free(&ctx->root.linkBound);
  ASSERT_EQ(0, mem_calloc_ints(&ctx->bin_link, n, MEM_HERE));
  ctx->col_switch = ctx->bin_link;  // the switch literals are a view of the links
  std::copy(link.begin(), link.end(), ctx->bin_link);
  if (!w.empty()) {
    ASSERT_EQ(0, mem_calloc_doubles(&ctx->root.linkBound, n, MEM_HERE));
    std::copy(w.begin(), w.end(), ctx->root.linkBound);
  }
}

}  // namespace

// Row 0: x_k + 4 x1 + 6 c <= 10 (class 12 partner k near zero, x1 at its bound 1, c
// switched by binary y: c <= 2 y).  At x = (0, 1, 0.8, 0.4) the cut 4 x1 + 6 c - 6 y <= 4
// is violated by 2.4; it holds for y = 0 (c = 0) and y = 1 (the row itself).
TEST(MipIbouCuts, LinkedRowCutTiesTheSwitchedColumnToItsBinary) {
  miptest::MipWork t;
  t.run_root(miptest::rows({{1, 4, 6, 0}, {0, 0, 1, -2}}, "LL", {10, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 2, 1}),
             "CICB");
  BnbContext *ctx = t.ctx;
  set_links(ctx, {4, 4, 4, 0}, {});  // k, x1 and c name binary y (column 3)
  ctx->lpdata.rowFlags[0] |= 0x20000u;
  grow_work(ctx);
  const double x[4] = {0.0, 1.0, 0.8, 0.4};
  std::vector<double> vals(8);
  std::vector<int> idx(8);
  const int before = cut_pool_count(ctx);
  EXPECT_EQ(1, node_ibou_row_cut(ctx, 0, 0, x, vals.data(), idx.data(), 8, 8, 0));
  ASSERT_EQ(before + 1, cut_pool_count(ctx));
  const Cut c = pool_cut(ctx, before);
  EXPECT_DOUBLE_EQ(4.0, coef(c, 1));
  EXPECT_DOUBLE_EQ(6.0, coef(c, 2));
  EXPECT_DOUBLE_EQ(-6.0, coef(c, 3));
  EXPECT_DOUBLE_EQ(0.0, coef(c, 0));
  EXPECT_DOUBLE_EQ(4.0, c.rhs);
  // A row not bounded through links gets no cut.
  ctx->lpdata.rowFlags[0] &= ~0x20000u;
  EXPECT_EQ(0, node_ibou_row_cut(ctx, 0, 0, x, vals.data(), idx.data(), 8, 8, 0));
}

// Row 0: x_k - x_col <= 0 with col an integer of cost 1 in that row only: at an
// optimum x_col = ceil(x_k), so x_k >= x_col - 1; at (x_col, x_k) = (2.5, 0.5) the cut
// x_col - x_k <= 1 is violated.
TEST(MipIbouCuts, PairCutOfACostlySingleRowColumn) {
  for (double xk : {0.5, 1.6}) {
    miptest::MipWork t;
    t.run_root(miptest::rows({{-1, 1}}, "L", {0}, {1, 0}, {0, 0}, {5, 5}), "IC");
    BnbContext *ctx = t.ctx;
    ctx->lpdata.colClass[0] = 4;
    ctx->lpdata.rowClass[0] = 17;
    set_links(ctx, {0, 1}, {0.0, 1.0});  // x_k <= 1 * x_col
    grow_work(ctx);
    const double x[2] = {2.5, xk};
    const int before = cut_pool_count(ctx);
    EXPECT_EQ(xk < 1.0 ? 1 : 0, node_ibou_pair_cut(ctx, 0, x)) << xk;
    if (xk < 1.0) {
      ASSERT_EQ(before + 1, cut_pool_count(ctx));
      const Cut c = pool_cut(ctx, before);
      EXPECT_DOUBLE_EQ(1.0, coef(c, 0));
      EXPECT_DOUBLE_EQ(-1.0, coef(c, 1));
      EXPECT_DOUBLE_EQ(1.0, c.rhs);
    }
  }
}
