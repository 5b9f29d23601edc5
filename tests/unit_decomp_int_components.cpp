// Components of the unfixed integer columns at the root, the unfixed continuous columns
// left out: the answer and the labels, and the tests of the split's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// g groups of s binaries, one row per group over its binaries and every continuous
// column (so the groups meet only in the nc continuous columns); an optional 'N' row
// over the first binary of every group.
kxtest::DenseLp groups(int g, int s, int nc, bool nRow) {
  kxtest::DenseLp lp;
  const int n = g * s + nc;
  lp.c.assign(n, 1.0);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  for (int k = 0; k < g; ++k) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < s; ++j) row[k * s + j] = 1.0;
    for (int j = 0; j < nc; ++j) row[g * s + j] = 1.0;
    lp.a.push_back(row);
    lp.b.push_back(1.0);
    lp.types += "L";
  }
  if (nRow) {
    std::vector<double> row(n, 0.0);
    for (int k = 0; k < g; ++k) row[k * s] = 1.0;
    lp.a.push_back(row);
    lp.b.push_back(0.0);
    lp.types += "N";
  }
  return lp;
}

int run(const kxtest::DenseLp &lp, int g, int s, int nc, std::vector<int> *labels) {
  MipWork t;
  std::string types(static_cast<size_t>(g * s), 'B');
  types += std::string(static_cast<size_t>(nc), 'C');
  EXPECT_EQ(t.load(lp, types), 0);
  EXPECT_EQ(t.setup(), 0);
  BnbContext *ctx = t.ctx;
  if (ctx->lpdata.rowMatrix.empty()) {
    EXPECT_EQ(mip_rebuild_row_matrix(ctx), 0);
  }
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  labels->assign(static_cast<size_t>(n), -7);
  std::vector<int> A(static_cast<size_t>(n)), B(static_cast<size_t>(2 * n + 3 * m + 2));
  return dec_label_int_components(ctx, labels->data(), A.data(), B.data(), n, static_cast<int>(B.size()));
}

}  // namespace

TEST(DecompIntComponents, SplitTestsAndLabels) {
  std::vector<int> labels;
  // A pure integer model: no unfixed continuous column, no answer.
  EXPECT_EQ(run(groups(3, 4, 0, false), 3, 4, 0, &labels), 0);
  // Three groups joined only through one continuous column (and an 'N' row): split.
  ASSERT_EQ(run(groups(3, 4, 1, true), 3, 4, 1, &labels), 1);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(labels[static_cast<size_t>(k * 4 + j)], k + 1);
  EXPECT_EQ(labels[12], 0);
  // A single group: no split.
  EXPECT_EQ(run(groups(1, 5, 1, false), 1, 5, 1, &labels), 0);
  // 60 continuous columns among 1000 unfixed: too many (60 >= 50 and 60 >= 20).
  EXPECT_EQ(run(groups(10, 94, 60, false), 10, 94, 60, &labels), 0);
  // 49 of them: the split test goes on (10 groups of 95 integers, 10 < 950 / 20).
  EXPECT_EQ(run(groups(10, 95, 49, false), 10, 95, 49, &labels), 1);
  // Twelve components: among 100 integers too many (12 >= 10, 12 >= 5), among 300 not.
  EXPECT_EQ(run(groups(12, 8, 1, false), 12, 8, 1, &labels), 0);
  EXPECT_EQ(run(groups(12, 25, 1, false), 12, 25, 1, &labels), 1);
}
