// Tree switching in decomposition mode on a context built by hand with two independent
// trees: when the search stays, when it ends, and the bounds it brings over when it
// moves to the other tree.
#include <gtest/gtest.h>

#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/bb_ipdata.h"
#include "mip/prop/bb_lpdata.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

namespace {

// Two blocks: x0 + x1 <= 3 (tree 0: x0 integer, x1 continuous) and x2 + x3 <= 5
// (tree 1: both integer); every column in [0, 4].
struct TwoTrees {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BnbContext ctx{};
  std::vector<int> cols{0, 1, 2, 3}, ends{2, 4}, colTree{1, 1, 2, 2}, types{0, 0};
  std::vector<double> bounds{0.0, 0.0};
  std::vector<BnbNodeHeap> heaps;
  int roots[2] = {-1, -1};
  std::vector<double> startLo{0, 0, 0, 0}, startUp{4, 4, 4, 4};
  std::vector<double> savedLo{0, 0, 0, 0}, savedUp{4, 4, 4, 4};
  int mark = 0;
  TwoTrees() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {1, 1, 1, 1}, b[] = {3, 5}, a[] = {1, 1, 1, 1}, l[] = {0, 0, 0, 0}, u[] = {4, 4, 4, 4};
    const int beg[] = {0, 1, 2, 3, 4}, idx[] = {0, 0, 1, 1};
    EXPECT_EQ(KXloadLPData(m, 2, 4, KX_MIN, 0.0, c, b, "LL", 4, beg, nullptr, a, idx, l, u), 0);
    EXPECT_EQ(KXloadVarType(m, "ICII"), 0);
    EXPECT_EQ(prop_lpdata_build(m, 1, 1, &ctx.lpdata, 0, 0, 0, 1e-10, 0, 0), 0);
    EXPECT_EQ(prop_ipdata_build(m, &ctx.lpdata, 0, 0, 0, 1e-10, 1e-6, &ctx.ipdata, 1, nullptr), 0);
    ctx.work_model = m;
    ctx.tree_count = 2;
    ctx.tree_cols = cols.data();
    ctx.tree_ends = ends.data();
    ctx.col_tree = colTree.data();
    ctx.tree_type = types.data();
    ctx.tree_bound = bounds.data();
    heaps.resize(2);
    ctx.tree_heaps = heaps.data();
    ctx.tree_roots = roots;
    ctx.cur_tree = 0;
    ctx.cur_node = -1;
    EXPECT_EQ(mem_calloc_doubles(&ctx.fwork, 64, MEM_HERE), 0);
  }
  ~TwoTrees() {
    mem_free(&ctx.fwork);
    prop_ipdata_free(&ctx.ipdata);
    prop_lpdata_free(&ctx.lpdata);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  int run() { return bnb_switch_tree(&ctx, startLo.data(), startUp.data(), savedLo.data(), savedUp.data(), &mark); }
  int int_lower(int j) const { return ctx.ipdata.intLower[ctx.ipdata.colToInt[j]]; }
  int int_upper(int j) const { return ctx.ipdata.intUpper[ctx.ipdata.colToInt[j]]; }
  double model_upper(int j) const { return m->padU[j]; }
};

}  // namespace

TEST(TreeSwitch, StaysEndsOrMovesByTheTreesStates) {
  struct Case {
    int open0, open1, type0, type1, branches;
    int result, tree;
  };
  // open counts, tree statuses (3 has a solution), branch count since the last switch.
  const std::vector<Case> cases = {
      {1, 1, 0, 0, 0, 1, 0},    // current tree unsolved with open nodes: stay
      {0, 1, 0, 0, 0, 0, 0},    // searched out without a solution: the search ends
      {1, 0, 3, 0, 0, 1, 0},    // no other tree has open nodes: stay
      {0, 0, 3, 3, 0, 0, 0},    // nothing open anywhere: the end
      {1, 1, 3, 3, 400, 1, 0},  // every tree solved: stay for 400 branches
      {1, 1, 3, 3, 401, 1, 1},  // then switch
      {1, 1, 3, 0, 0, 1, 1},    // the other tree is unsolved: switch at once
      {0, 1, 3, 3, 0, 1, 1},    // the current tree ran empty: switch
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases.data()));
    TwoTrees t;
    t.heaps[0].count = c.open0;
    t.heaps[1].count = c.open1;
    t.types[0] = c.type0;
    t.types[1] = c.type1;
    t.ctx.branch_count = c.branches;
    EXPECT_EQ(t.run(), c.result);
    EXPECT_EQ(t.ctx.cur_tree, c.tree);
    if (c.tree == 1) {
      EXPECT_EQ(t.mark, c.branches);
    }
  }
}

TEST(TreeSwitch, BoundsOfTheTreesAreSavedAndRestored) {
  TwoTrees t;
  t.heaps[0].count = 1;
  t.heaps[1].count = 1;
  t.types[0] = 3;
  t.types[1] = 0;
  t.bounds[1] = 7.5;
  // Tree 0 was branched on: x0 in [1, 2], x1 upper 2.5.
  t.ctx.ipdata.intLower[t.ctx.ipdata.colToInt[0]] = 1;
  t.ctx.ipdata.intUpper[t.ctx.ipdata.colToInt[0]] = 2;
  t.ctx.lpdata.upper[1] = 2.5;
  // Tree 1's saved bounds from an earlier visit: x2 upper 1; x3's lower bound unbounded.
  t.savedUp[2] = 1.0;
  t.savedLo[3] = -1e30;
  ASSERT_EQ(t.run(), 1);
  EXPECT_EQ(t.ctx.cur_tree, 1);
  EXPECT_EQ(t.ctx.cur_tree_bound, 7.5);
  // Tree 0's bounds are saved (integer bounds written into the f64 copies).
  EXPECT_EQ(t.savedLo[0], 1.0);
  EXPECT_EQ(t.savedUp[0], 2.0);
  EXPECT_EQ(t.savedUp[1], 2.5);
  EXPECT_EQ(t.ctx.lpdata.lower[0], 1.0);
  // Tree 1 gets its saved bounds, in the context and in the working model.
  EXPECT_EQ(t.int_upper(2), 1);
  EXPECT_EQ(t.model_upper(2), 1.0);
  EXPECT_EQ(t.int_lower(3), -2147483647 - 1);
  EXPECT_EQ(t.ctx.lpdata.lower[3], -1e30);
  // Back to tree 0: its saved bounds come back, tree 1 is saved.
  t.types[1] = 3;
  t.ctx.branch_count = 1000;
  t.heaps[1].count = 0;
  t.heaps[0].count = 1;
  t.heaps[1].count = 1;
  t.ctx.branch_count = 2000;
  ASSERT_EQ(t.run(), 1);
  EXPECT_EQ(t.ctx.cur_tree, 0);
  EXPECT_EQ(t.int_lower(0), 1);
  EXPECT_EQ(t.int_upper(0), 2);
  EXPECT_EQ(t.ctx.lpdata.upper[1], 2.5);
  EXPECT_EQ(t.savedUp[2], 1.0);
}

namespace {

// Two independent blocks in one model (maximised): max 5x + 4y with 6x + 4y <= 24,
// x + 2y <= 6, x and y integer (optimum 20 at (4, 0)), and the knapsack
// max 8a + 11b + 6c + 4d with 5a + 7b + 4c + 3d <= 14 over binaries (optimum 21 at
// (0, 1, 1, 1)): together 41.
kxtest::DenseLp two_blocks() {
  kxtest::DenseLp lp = miptest::rows({{6, 4, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}, {0, 0, 5, 7, 4, 3}}, "LLL", {24, 6, 14},
                                     {5, 4, 8, 11, 6, 4}, {0, 0, 0, 0, 0, 0}, {10, 10, 1, 1, 1, 1});
  lp.sense = KX_MAX;
  return lp;
}

// The tree fields that the decomposition set-up fills: tree 0 holds columns 0 and 1,
// tree 1 columns 2 to 5.
struct Blocks {
  std::vector<int> cols{0, 1, 2, 3, 4, 5}, ends{2, 6}, types{0, 0};
  std::vector<double> target{0.0, 0.0}, cutoff{1e30, 1e30}, bound{-1e30, -1e30};
  void install(BnbContext *ctx) {
    const int n = ctx->lpdata.nCols;
    ctx->tree_count = 2;
    ctx->tree_cols = cols.data();
    ctx->tree_ends = ends.data();
    ctx->tree_type = types.data();
    ctx->tree_target = target.data();
    ctx->tree_cutoff = cutoff.data();
    ctx->tree_bound = bound.data();
    ASSERT_EQ(mem_calloc_ints(&ctx->col_tree, n, MEM_HERE), 0);
    for (int j = 0; j < n; ++j) ctx->col_tree[j] = j < 2 ? 1 : 2;
    ASSERT_EQ(mem_calloc_doubles(&ctx->tree_fixed_val, n, MEM_HERE), 0);
    ctx->cur_tree = -1;
  }
};

}  // namespace

TEST(TreeSwitch, SearchOverTwoIndependentTreesReachesTheCombinedOptimum) {
  for (int rule : {1, 2, 4}) {
    SCOPED_TRACE(rule);
    Blocks blocks;  // outlives the context, which points into it
    miptest::MipWork t;
    t.m->pLpOptions->nCutRowsInLp = 1;
    ASSERT_EQ(KXsetModelIntParameter(t.m, KX_IPARAM_MIP_NODESELRULE, rule), 0);
    t.run_root(two_blocks(), "IIBBBB");
    BnbContext *ctx = t.ctx;
    blocks.install(ctx);
    ASSERT_EQ(bnb_tree_start(ctx, 1), 0);
    EXPECT_EQ(ctx->open_nodes, 2);
    EXPECT_EQ(ctx->cur_node, ctx->tree_roots[0]);
    ctx->cur_tree = 0;
    bnb_tree_cutoffs(ctx);
    bnb_init_pseudocosts(ctx);
    pool_get_count(ctx->work_model, &ctx->root_cut_count, nullptr);
    const int statusBefore = ctx->bnb_status;
    ASSERT_EQ(bnb_node_loop(ctx, -1.0, 1), 0);
    // No incumbent before the search: the combined point is the trees' work.
    EXPECT_EQ(statusBefore, 0);
    EXPECT_GT(ctx->branch_count, 0);
    EXPECT_EQ(ctx->tree_first_solutions, 2);
    EXPECT_EQ(ctx->cur_tree, 1);
    EXPECT_EQ(ctx->open_nodes, 0);
    // Both trees were searched and their parts make the optimum.
    EXPECT_EQ(blocks.types[0] == 3 || blocks.types[0] == 4, true);
    EXPECT_EQ(blocks.types[1] == 3 || blocks.types[1] == 4, true);
    EXPECT_NEAR(blocks.target[0], 20.0, 1e-6);
    EXPECT_NEAR(blocks.target[1], 21.0, 1e-6);
    ASSERT_TRUE(ctx->bnb_status == 3 || ctx->bnb_status == 4) << ctx->bnb_status;
    EXPECT_NEAR(ctx->incumbent_obj, 41.0, 1e-6);
    const MipSolution *ms = t.m->pMipSolution;
    const double want[] = {4, 0, 0, 1, 1, 1};
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(ms->padX[j], want[j], 1e-6) << j;
  }
}

TEST(TreeSwitch, TreePartsBecomeAnIncumbentOnlyWhenEveryTreeHasOne) {
  Blocks blocks;
  miptest::MipWork t;
  t.run_root(two_blocks(), "IIBBBB");
  BnbContext *ctx = t.ctx;
  blocks.install(ctx);
  ctx->cur_tree = 0;
  int status = 0;
  // Tree 0 integral at (3, 1), tree 1 fractional: only tree 0's part is kept.
  const double first[] = {3, 1, 0.5, 1, 1, 0};
  EXPECT_EQ(bnb_store_incumbent(ctx, first, 0.0, 1, 1, &status, -1.0, 0), 0);
  EXPECT_EQ(blocks.types[0], 3);
  EXPECT_EQ(blocks.types[1], 0);
  EXPECT_NEAR(blocks.target[0], 19.0, 1e-9);
  EXPECT_EQ(ctx->bnb_status, 0);
  // Tree 1 integral too: the combined point (3, 1 | 0, 1, 1, 1) of objective 40 is offered.
  const double second[] = {3.4, 0.2, 0, 1, 1, 1};
  EXPECT_EQ(bnb_store_incumbent(ctx, second, 0.0, 1, 1, &status, -1.0, 0), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx->bnb_status, 3);
  EXPECT_NEAR(ctx->incumbent_obj, 40.0, 1e-9);
  EXPECT_NEAR(t.m->pMipSolution->padX[0], 3.0, 1e-12);
  EXPECT_NEAR(t.m->pMipSolution->padX[1], 1.0, 1e-12);
  // A worse part of the current tree is not below its cutoff: the node is cut off (2).
  const double worse[] = {2, 1, 0, 1, 1, 1};
  EXPECT_EQ(bnb_store_incumbent(ctx, worse, 0.0, 1, 1, &status, -1.0, 0), 2);
  EXPECT_NEAR(blocks.target[0], 19.0, 1e-9);
  // No trees: never split.
  ctx->tree_count = 0;
  EXPECT_EQ(bnb_store_incumbent(ctx, worse, 0.0, 1, 1, &status, -1.0, 0), 0);
  ctx->tree_count = 2;
}

// Rows over one tree belong to it, rows outside the trees to none, and rows over two
// trees (such as the objective) to neither: the search keeps those out of the LP.
TEST(TreeSwitch, RowsBelongToOneTreeOrSpanTwo) {
  TwoTrees t;
  struct Case {
    std::vector<int> idx;
    int tree;
  };
  std::vector<int> colTree{1, 1, 2, 0};  // column 3 outside every tree
  t.ctx.col_tree = colTree.data();
  const std::vector<Case> cases = {
      {{0, 1}, 0}, {{2}, 1}, {{3}, -1}, {{}, -1}, {{3, 2}, 1}, {{0, 2}, -2}, {{1, 3, 2}, -2}, {{0, 1, 2, 3}, -2}};
  for (const Case &c : cases)
    EXPECT_EQ(bnb_row_tree(&t.ctx, static_cast<int>(c.idx.size()), c.idx.data()), c.tree) << c.idx.size();
  t.ctx.tree_count = 0;
  const int both[] = {0, 2};
  EXPECT_EQ(bnb_row_tree(&t.ctx, 2, both), -1);
}
