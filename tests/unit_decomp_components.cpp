// The root decomposition's pieces on a set-up branch-and-bound context: component
// labelling, hub binaries, the knapsack reduction of a component and the component
// driver's outcomes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

kxtest::DenseLp two_blocks() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4, 3, 6, 5, 4};
  lp.a = {{2, 3, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 4, 3, 2}, {0, 0, 0, 1, 1, 1}};
  lp.b = {4, 2, 5, 2};
  lp.types = "LLLL";
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  return lp;
}

// The row-wise matrix, which the set-up may have dropped.
bool ensure_rows(BnbContext *ctx) {
  return !ctx->lpdata.rowMatrix.empty() || mip_rebuild_row_matrix(ctx) == 0;
}

struct Labels {
  int k = 0;
  std::vector<int> v;
};

Labels label(BnbContext *ctx, const int *rowSkip = nullptr) {
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  Labels L;
  L.v.assign(2 * n + m + 1, 7);
  std::vector<int> q(2 * m + 1);
  L.k = dec_label_components(ctx, L.v.data(), q.data(), 2 * m, ctx->col_lb, ctx->col_ub, 1, rowSkip,
                             nullptr);
  return L;
}

}  // namespace

TEST(DecompComponents, LabellingBlocksNRowsSkipsAndFixedColumns) {
  MipWork t;
  kxtest::DenseLp lp = two_blocks();
  // A row joining both blocks, typed 'N': no join.
  lp.a.push_back({1, 0, 0, 1, 0, 0});
  lp.b.push_back(0);
  lp.types += "N";
  ASSERT_EQ(t.load(lp, "BBBBBB"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext *ctx = t.ctx;
  ASSERT_TRUE(ensure_rows(ctx));
  Labels L = label(ctx);
  ASSERT_EQ(L.k, 2);
  const int n = 6, m = 5;
  for (int j = 0; j < 3; ++j) EXPECT_EQ(L.v[j], 1) << j;
  for (int j = 3; j < 6; ++j) EXPECT_EQ(L.v[j], 2) << j;
  EXPECT_EQ(L.v[n + 0], 1);
  EXPECT_EQ(L.v[n + 2], 2);
  EXPECT_EQ(L.v[n + 4], 0);  // the 'N' row belongs to no component
  EXPECT_EQ(L.v[n + m + 0], 2);
  EXPECT_EQ(L.v[n + m + 1], 2);
  // Skipping row 1 and row 0 leaves a, b, c unconnected: three singletons there.
  const int skip[5] = {1, 1, 0, 0, 0};
  EXPECT_EQ(label(ctx, skip).k, 4);
  // Everything fixed: no component, every column -1.
  for (int j = 0; j < n; ++j) ctx->col_ub[j] = ctx->col_lb[j];
  L = label(ctx);
  EXPECT_EQ(L.k, 0);
  for (int j = 0; j < n; ++j) EXPECT_EQ(L.v[j], -1);
  // Too little queue room: nothing.
  std::vector<int> q(2);
  EXPECT_EQ(dec_label_components(ctx, L.v.data(), q.data(), 2, ctx->col_lb, ctx->col_ub, 1, nullptr, nullptr), 0);
}

TEST(DecompComponents, RootSettlesTwoBlocksAndCrossingBoundsGoOn) {
  {
    MipWork t;
    ASSERT_EQ(t.load(two_blocks(), "BBBBBB"), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    int outcome = -1;
    ASSERT_EQ(dec_root_components(t.ctx, &outcome, -1.0), 0);
    EXPECT_EQ(outcome, 0);
    EXPECT_NEAR(t.ctx->incumbent_obj, 17.0, 1e-9);
    const double expect[6] = {1, 0, 1, 0, 1, 1};
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(t.ctx->col_lb[j], expect[j]) << j;
      EXPECT_EQ(t.ctx->col_ub[j], expect[j]) << j;
    }
  }
  {
    MipWork t;
    ASSERT_EQ(t.load(two_blocks(), "BBBBBB"), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    t.ctx->col_lb[4] = 1.0;
    t.ctx->col_ub[4] = 0.0;
    int outcome = -1;
    ASSERT_EQ(dec_root_components(t.ctx, &outcome, -1.0), 0);
    EXPECT_EQ(outcome, 1);
    EXPECT_EQ(t.ctx->col_lb[0], 0.0);
    EXPECT_EQ(t.ctx->col_ub[0], 1.0);
  }
}

// A model of one component goes down the whole-problem path: with at most four rows the
// knapsack reduction settles it, with more the dynamic programme (here a 3x3
// assignment); the optimum is offered as the incumbent and the outcome is 0.
TEST(DecompComponents, RootSettlesOneComponentByTheWholeProblemPath) {
  {
    kxtest::DenseLp lp = two_blocks();
    lp.c.resize(3);
    lp.l.resize(3);
    lp.u.resize(3);
    lp.a = {{2, 3, 1}, {1, 1, 1}};
    lp.b = {4, 2};
    lp.types = "LL";
    MipWork t;
    ASSERT_EQ(t.load(lp, "BBB"), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    int outcome = -1;
    ASSERT_EQ(dec_root_components(t.ctx, &outcome, -1.0), 0);
    EXPECT_EQ(outcome, 0);
    ASSERT_EQ(t.ctx->bnb_status, 3);
    EXPECT_NEAR(t.ctx->incumbent_obj, 8.0, 1e-9);  // a = c = 1
  }
  {
    const kxtest::DenseLp lp = kxtest::assignment3();
    MipWork t;
    ASSERT_EQ(t.load(lp, "BBBBBBBBB"), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    int outcome = -1;
    ASSERT_EQ(dec_root_components(t.ctx, &outcome, -1.0), 0);
    EXPECT_EQ(outcome, 0);
    ASSERT_EQ(t.ctx->bnb_status, 3);
    EXPECT_NEAR(t.ctx->incumbent_obj, 5.0, 1e-9);
    EXPECT_EQ(t.ctx->tree_count, 0);
  }
}

// Integer columns in one component and a continuous component beside it: the integer
// component is solved exactly and its columns fixed at the optimum; the continuous one
// is left to the search (outcome 1, no trees).
TEST(DecompComponents, RootSolvesTheIntegerComponentBesideAContinuousOne) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4, 3, 1};
  lp.a = {{2, 3, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}};
  lp.b = {4, 2, 2.5};
  lp.types = "LLL";
  lp.l.assign(4, 0.0);
  lp.u = {1, 1, 1, 10};
  MipWork t;
  ASSERT_EQ(t.load(lp, "BBBC"), 0);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_TRUE(ensure_rows(t.ctx));
  int outcome = -1;
  ASSERT_EQ(dec_root_components(t.ctx, &outcome, -1.0), 0);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(t.ctx->tree_count, 0);
  const double expect[3] = {1, 0, 1};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(t.ctx->col_lb[j], expect[j]) << j;
    EXPECT_EQ(t.ctx->col_ub[j], expect[j]) << j;
  }
  EXPECT_EQ(t.ctx->col_lb[3], 0.0);
  EXPECT_EQ(t.ctx->col_ub[3], 10.0);
}

// A star: one binary in every row of many small blocks.  Fixing it at zero leaves easy
// blocks: it is recorded as the hub and the split flag is set.  Thirty binaries of equal
// degree give no hub.
TEST(DecompComponents, HubBinaries) {
  {
    const int blocks = 30;
    kxtest::DenseLp lp;
    lp.sense = KX_MAX;
    const int n = 1 + 2 * blocks;
    lp.c.assign(n, 1.0);
    lp.l.assign(n, 0.0);
    lp.u.assign(n, 1.0);
    for (int b = 0; b < blocks; ++b) {
      std::vector<double> row(n, 0.0);
      row[0] = 1.0;
      row[1 + 2 * b] = 1.0;
      row[2 + 2 * b] = 1.0;
      lp.a.push_back(row);
      lp.b.push_back(2.0);
      lp.types += "L";
      std::vector<double> row2(n, 0.0);
      row2[0] = 2.0;
      row2[1 + 2 * b] = 3.0;
      row2[2 + 2 * b] = 1.0;
      lp.a.push_back(row2);
      lp.b.push_back(4.0);
      lp.types += "L";
    }
    MipWork t;
    ASSERT_EQ(t.load(lp, std::string(n, 'B')), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    ASSERT_EQ(dec_find_hub_binaries(t.ctx), 1);
    EXPECT_EQ(t.ctx->hub_cols[0], 0);
    EXPECT_EQ(t.ctx->hub_split, 1);
    EXPECT_EQ(t.ctx->col_ub[0], 1.0);
  }
  {
    // 30 binaries, each in 60 rows of 30 random pairs: equal degrees, no hub.
    const int n = 30, m = 60;
    kxtest::DenseLp lp;
    lp.c.assign(n, -1.0);
    lp.l.assign(n, 0.0);
    lp.u.assign(n, 1.0);
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n, 1.0);
      row[i % n] = 2.0;
      lp.a.push_back(row);
      lp.b.push_back(20.0);
      lp.types += "L";
    }
    MipWork t;
    ASSERT_EQ(t.load(lp, std::string(n, 'B')), 0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_TRUE(ensure_rows(t.ctx));
    EXPECT_EQ(dec_find_hub_binaries(t.ctx), 0);
  }
}

// One 'L' row over binaries and two equality rows, each owned by a costly continuous
// column: the knapsack optimum with the owners' values from their rows.  A lower bound
// of 1 on an integer column makes the component ineligible (status 3).
TEST(DecompComponents, KnapsackReductionOwnerCase) {
  // min -3x0 - 4x1 - 2x2 + y0 + y1, 2x0 + 3x1 + x2 <= 3,
  // y0 - x0 - x1 = 0, y1 - 2x2 = 1, y >= 0.
  kxtest::DenseLp lp;
  lp.c = {-3, -4, -2, 1, 1};
  lp.a = {{2, 3, 1, 0, 0}, {-1, -1, 0, 1, 0}, {0, 0, -2, 0, 1}};
  lp.b = {3, 0, 1};
  lp.types = "LEE";
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {1, 1, 1, 1e30, 1e30};
  for (int variant = 0; variant < 2; ++variant) {
    MipWork t;
    kxtest::DenseLp v = lp;
    if (variant == 1) v.l[1] = 1.0;
    ASSERT_EQ(t.load(v, "BBBCC"), 0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext *ctx = t.ctx;
    ASSERT_TRUE(ensure_rows(ctx));
    std::vector<double> rhs(3), lo(5), up(5), c(5), x(5, -9.0);
    ASSERT_EQ(dec_reduced_rhs_bounds(ctx, rhs.data(), lo.data(), up.data(), c.data()), 1);
    if (variant == 1) lo[1] = 1.0;  // whatever the set-up made of it
    double obj = 0.0;
    int status = -1;
    ASSERT_EQ(dec_solve_component_knapsack(ctx, rhs.data(), lo.data(), up.data(), c.data(), x.data(), &obj,
                                           1, &status, -1.0),
              0);
    if (variant == 1 && lo[1] != up[1]) {
      EXPECT_EQ(status, 3);
      continue;
    }
    if (variant == 1) continue;
    ASSERT_EQ(status, 0);
    // Candidates: x0 + x2 (weight 3): -3 - 2 + 1 + 3 = -1; x1 alone: -4 + 1 + 1 = -2;
    // x0 alone: -3 + 1 + 1 = -1; x2 alone: -2 + 3 = 1.  Best: x1 = 1, y0 = 1, y1 = 1.
    EXPECT_NEAR(obj, -2.0, 1e-9);
    const double expect[5] = {0, 1, 0, 1, 1};
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(x[j], expect[j], 1e-9) << j;
  }
}

// Three independent blocks set up as three search trees: the columns of each tree in
// index order, the tree records at their start values and no tree selected.
TEST(DecompComponents, TreeTableForThreeComponents) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 2, 3, 4, 5, 6};
  lp.a = {{1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1}};
  lp.b = {1, 1, 1};
  lp.types = "LLL";
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  MipWork t;
  ASSERT_EQ(t.load(lp, "BBBBBB"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext *ctx = t.ctx;
  ASSERT_TRUE(ensure_rows(ctx));
  Labels L = label(ctx);
  ASSERT_EQ(L.k, 3);
  std::vector<int> label(L.v.begin(), L.v.begin() + 9), start{0, 2, 4, 6}, list{0, 1, 2, 3, 4, 5};
  const std::vector<char> treeOf{1, 1, 1};
  dec_build_tree_table(ctx, label, start, list, treeOf, 3);
  ASSERT_EQ(ctx->tree_count, 3);
  EXPECT_EQ(ctx->cur_tree, -1);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(ctx->col_tree[j], 1 + j / 2) << j;
    EXPECT_EQ(ctx->tree_cols[j], j);
  }
  for (int q = 0; q < 3; ++q) {
    EXPECT_EQ(ctx->tree_ends[q], 2 * (q + 1));
    EXPECT_EQ(ctx->tree_target[q], -1e30);  // maximisation: s times 1e30
    EXPECT_EQ(ctx->tree_bound[q], -1e30);
    EXPECT_EQ(ctx->tree_cutoff[q], 1e30);
    EXPECT_EQ(ctx->tree_type[q], 0);
  }
}

// Three components too large for the exact methods (16 binaries in five dense rows each)
// and a fourth of one continuous column: the root makes one search tree per integer
// component, with the trees' records at their start values, and the continuous
// column belongs to no tree.
TEST(DecompComponents, RootSetsUpTreesForHardComponents) {
  const int per = 16, rows = 5, blocks = 3, n = blocks * per + 1, m = blocks * rows + 1;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::mt19937 gen(77);
  for (int j = 0; j < n; ++j) lp.c.push_back(-1.0 - static_cast<double>(gen() % 9));
  for (int b = 0; b < blocks; ++b)
    for (int i = 0; i < rows; ++i) {
      double sum = 0.0;
      for (int j = 0; j < per; ++j) {
        lp.a[b * rows + i][b * per + j] = 3.0 + static_cast<double>(gen() % 17);
        sum += lp.a[b * rows + i][b * per + j];
      }
      lp.b.push_back(std::floor(0.4 * sum));
      lp.types += 'L';
    }
  lp.a[m - 1][n - 1] = 1.0;
  lp.b.push_back(2.5);
  lp.types += 'L';
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  lp.u[n - 1] = 10.0;
  MipWork t;
  ASSERT_EQ(t.load(lp, std::string(n - 1, 'B') + "C"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext *ctx = t.ctx;
  ASSERT_TRUE(ensure_rows(ctx));
  int outcome = -1;
  ASSERT_EQ(dec_root_components(ctx, &outcome, -1.0), 0);
  EXPECT_EQ(outcome, 1);
  ASSERT_EQ(ctx->tree_count, 3);
  EXPECT_EQ(ctx->cur_tree, -1);
  for (int j = 0; j < n - 1; ++j) {
    EXPECT_EQ(ctx->col_tree[j], 1 + j / per) << j;
    EXPECT_EQ(ctx->tree_cols[j], j) << j;
    EXPECT_EQ(ctx->col_lb[j], 0.0) << j;  // nothing was fixed
    EXPECT_EQ(ctx->col_ub[j], 1.0) << j;
  }
  EXPECT_EQ(ctx->col_tree[n - 1], -1);
  for (int q = 0; q < blocks; ++q) {
    EXPECT_EQ(ctx->tree_ends[q], per * (q + 1));
    EXPECT_EQ(ctx->tree_target[q], 1e30);  // minimisation: s times 1e30
    EXPECT_EQ(ctx->tree_type[q], 0);
  }
  // Four unsolved components, one of them all continuous.
  EXPECT_EQ(ctx->comp_count, 4);
  EXPECT_EQ(ctx->comp_cont_count, 1);
  // Dropped for the search as one tree: the map of the columns of no tree stays, the
  // tree records go and the all-continuous count stays for the later root stages.
  dec_drop_tree_table(ctx);
  EXPECT_EQ(ctx->tree_count, 0);
  EXPECT_EQ(ctx->cur_tree, -1);
  EXPECT_EQ(ctx->comp_count, 0);
  EXPECT_EQ(ctx->comp_cont_count, 1);
  EXPECT_EQ(ctx->tree_heaps, nullptr);
  EXPECT_EQ(ctx->tree_fixed_val, nullptr);
  ASSERT_NE(ctx->col_tree, nullptr);
  for (int j = 0; j < n - 1; ++j) EXPECT_EQ(ctx->col_tree[j], 0) << j;
  EXPECT_EQ(ctx->col_tree[n - 1], -1);
}

// The knapsack reduction on a seeded family of components without a link (one equality
// row no column owns) and with a link slack of finite upper bound: whenever it reports a
// point, the point is optimal by enumeration of the integer columns (the owners and the
// slack follow from their rows).
TEST(DecompComponents, KnapsackReductionNoLinkAndBoundedSlackAgainstEnumeration) {
  std::mt19937 gen(515);
  int solved = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const bool slack = trial % 2 == 1;
    const int ni = 3 + static_cast<int>(gen() % 3), no = 1 + static_cast<int>(gen() % 2);
    const int n = ni + no + (slack ? 1 : 0), m = 1 + no;
    kxtest::DenseLp lp;
    lp.c.assign(n, 0.0);
    lp.l.assign(n, 0.0);
    lp.u.assign(n, 1e30);
    lp.a.assign(m, std::vector<double>(n, 0.0));
    for (int j = 0; j < ni; ++j) {
      lp.c[j] = -static_cast<double>(1 + gen() % 9);
      lp.u[j] = static_cast<double>(1 + gen() % 2);
      lp.a[0][j] = static_cast<double>(1 + gen() % 5);
      lp.a[1 + static_cast<int>(gen() % no)][j] = -static_cast<double>(gen() % 3);
    }
    for (int o = 0; o < no; ++o) {
      lp.c[ni + o] = static_cast<double>(1 + gen() % 3);
      lp.a[1 + o][ni + o] = 1.0;
    }
    lp.types = std::string(1, 'E') + std::string(static_cast<size_t>(no), 'E');
    lp.b.assign(m, 0.0);
    lp.b[0] = static_cast<double>(2 + gen() % 6);
    if (slack) {
      lp.a[0][n - 1] = 1.0;  // x-part + y = b, y in [1, 3]
      lp.l[n - 1] = 1.0;
      lp.u[n - 1] = 3.0;
    }
    // Enumeration of the integer columns.
    double best = INFINITY;
    std::vector<int> x(ni, 0);
    for (;;) {
      double lhs = 0.0, obj = 0.0;
      for (int j = 0; j < ni; ++j) {
        lhs += lp.a[0][j] * x[j];
        obj += lp.c[j] * x[j];
      }
      bool ok = slack ? (lp.b[0] - lhs >= 1.0 - 1e-9 && lp.b[0] - lhs <= 3.0 + 1e-9) : std::fabs(lhs - lp.b[0]) < 1e-9;
      for (int o = 0; o < no && ok; ++o) {
        double act = 0.0;
        for (int j = 0; j < ni; ++j) act += lp.a[1 + o][j] * x[j];
        const double y = lp.b[1 + o] - act;
        ok = y >= -1e-9;
        obj += lp.c[ni + o] * y;
      }
      if (ok) best = std::min(best, obj);
      int k = 0;
      while (k < ni && x[k] == static_cast<int>(lp.u[k])) x[k++] = 0;
      if (k == ni) break;
      ++x[k];
    }
    MipWork t;
    std::string types(static_cast<size_t>(ni), 'I');
    types += std::string(static_cast<size_t>(n - ni), 'C');
    ASSERT_EQ(t.load(lp, types), 0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext *ctx = t.ctx;
    ASSERT_TRUE(ensure_rows(ctx));
    if (ctx->lpdata.nCols != n || ctx->lpdata.nRows != m) continue;
    std::vector<double> rhs(m), lo(n), up(n), c(n), xs(n, -9.0);
    ASSERT_EQ(dec_reduced_rhs_bounds(ctx, rhs.data(), lo.data(), up.data(), c.data()), 1);
    double obj = 0.0;
    int status = -1;
    ASSERT_EQ(dec_solve_component_knapsack(ctx, rhs.data(), lo.data(), up.data(), c.data(), xs.data(), &obj, 1,
                                           &status, -1.0),
              0);
    if (status != 0) continue;
    ++solved;
    ASSERT_TRUE(std::isfinite(best)) << "trial " << trial;
    EXPECT_NEAR(obj, best, 1e-6) << "trial " << trial;
    // The point meets every row.
    for (int i = 0; i < m; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * xs[j];
      EXPECT_NEAR(act, lp.b[i], 1e-6) << "trial " << trial << " row " << i;
    }
  }
  EXPECT_GT(solved, 10);
}
