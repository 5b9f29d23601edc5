// The best bound of the search: moving it (cap, sub-MIP rules, publishing, the
// progress callback's stop), the bound of the current tree, sub-step deadlines, the
// best-bound pair, the optimality-tolerance test, the tree bound from the open nodes,
// and a stop that the dispatcher answered being kept for the next stop test.
#include <gtest/gtest.h>

#include <cstring>

#include "mip/tree/tree.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

int g_calls = 0, g_answer = 0;
int count_calls(KXmodel, int, void *) {
  ++g_calls;
  return g_answer;
}

void setup_min(MipWork &t) {
  kxtest::DenseLp lp = miptest::two_rows();
  lp.sense = KX_MIN;
  ASSERT_EQ(t.load(lp, "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_EQ(KXsetCallback(t.m, count_calls, nullptr), 0);
  g_calls = g_answer = 0;
}

}  // namespace

TEST(MipBestBound, MovesCapsAndNotifies) {
  MipWork t;
  setup_min(t);
  MipSolution *s = t.m->pMipSolution;
  EXPECT_EQ(mip_set_best_bound(t.ctx, 3.0, nullptr, 0, -1.0, 0, 0, 0), 0);
  EXPECT_EQ(t.ctx->best_bound, 3.0);
  EXPECT_EQ(s->dBestBound, 3.0);
  EXPECT_EQ(g_calls, 1);
  // The same bound again without the final flag touches nothing.
  s->dBestBound = 99.0;
  EXPECT_EQ(mip_set_best_bound(t.ctx, 3.0, nullptr, 0, -1.0, 0, 0, 0), 0);
  EXPECT_EQ(s->dBestBound, 99.0);
  EXPECT_EQ(g_calls, 1);
  // The cap.
  t.ctx->bound_cap = 5.0;
  EXPECT_EQ(mip_set_best_bound(t.ctx, 7.0, nullptr, 0, -1.0, 0, 0, 0), 0);
  EXPECT_EQ(t.ctx->best_bound, 5.0);
  EXPECT_EQ(s->dBestBound, 5.0);
  // A sub-MIP with mode 1 never changes the published bound.
  t.ctx->submip_mode = 1;
  t.ctx->parent_bound = -10.0;
  s->dBestBound = 42.0;
  EXPECT_EQ(mip_set_best_bound(t.ctx, 1.0, nullptr, 0, -1.0, 0, 1, 0), 0);
  EXPECT_EQ(s->dBestBound, 42.0);
  t.ctx->submip_mode = 0;
  // A progress callback that asks to stop.
  g_answer = 1;
  EXPECT_EQ(mip_set_best_bound(t.ctx, 2.0, nullptr, 0, -1.0, 0, 0, 0), KXERR_USER_INTERRUPT);
  EXPECT_EQ(s->nNewIpSol, 0);
  EXPECT_EQ(mip_best_bound(t.ctx), 2.0);
}

TEST(MipBestBound, TimeBudgetAndComparator) {
  MipWork t;
  setup_min(t);
  t.ctx->start_stamp = tim_now();
  EXPECT_NEAR(mip_time_budget(t.ctx, -1.0, 600.0), 600.0, 0.5);
  EXPECT_NEAR(mip_time_budget(t.ctx, 0.0, 600.0), 0.1, 0.5);
  EXPECT_NEAR(mip_time_budget(t.ctx, 100.0, 600.0), 50.0, 0.5);
  struct Rec {
    double w;
    int col;
  };
  const Rec a{-7.9, 1}, b{3.2, 2}, c{7.1, 3};
  EXPECT_EQ(mip_cmp_trunc_abs_desc(&a, &b), -1);
  EXPECT_EQ(mip_cmp_trunc_abs_desc(&b, &a), 1);
  EXPECT_EQ(mip_cmp_trunc_abs_desc(&a, &c), 0);
}

TEST(MipBestBound, BestPairAndGapTest) {
  MipWork t;
  setup_min(t);
  BnbContext &c = *t.ctx;
  double bound = 0, obj = 0;
  bnb_best_pair(&c, &bound, &obj);
  EXPECT_EQ(obj, c.incumbent_obj);  // no incumbent, no cutoff
  c.bnb_status = 3;
  c.incumbent_obj = 100.0;
  c.best_bound = 99.5;
  c.use_cutoff = 1;
  c.cutoff_value = 90.0;
  bnb_best_pair(&c, &bound, &obj);
  EXPECT_EQ(obj, 90.0);
  EXPECT_EQ(bound, 99.5);
  c.use_cutoff = 0;
  struct Case {
    double rel, abs;
    int want;
  };
  for (const Case &k : {Case{0.005, 0.0, 1}, Case{0.006, 0.0, 1}, Case{0.004, 0.0, 0},
                        Case{0.004, 1.0, 1}}) {
    ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_RELOPTTOL, k.rel), 0);
    ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_ABSOPTTOL, k.abs), 0);
    EXPECT_EQ(bnb_gap_satisfied(&c), k.want) << k.rel << " " << k.abs;
  }
  c.bnb_status = 0;
  ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_RELOPTTOL, 1.0), 0);
  EXPECT_EQ(bnb_gap_satisfied(&c), 0);  // no incumbent and no cutoff
}

// The tree bound is the least bound of the open nodes; a stop that its notification
// brings is kept and ends the next relaxation solve.
TEST(MipTreeBound, OpenNodesRaiseTheBoundAndStopsAreKept) {
  MipWork t;
  setup_min(t);
  BnbContext &c = *t.ctx;
  bnb_update_tree_bound(&c);  // no open node: nothing moves
  EXPECT_EQ(c.best_bound, -1e30);
  EXPECT_EQ(g_calls, 0);
  ASSERT_EQ(mem_calloc_chars(reinterpret_cast<char **>(&c.node_pool.nodes), 3 * sizeof(BnbNode),
                             MEM_HERE),
            0);
  c.node_pool.used = 3;
  c.node_pool.nodes[0].bound = 7.0;
  c.node_pool.nodes[1].bound = 4.0;
  c.node_pool.nodes[2].bound = 9.0;
  ASSERT_EQ(mem_calloc_ints(&c.open_heap.slots, 2, MEM_HERE), 0);
  c.open_heap.slots[0] = 0;
  c.open_heap.slots[1] = 2;
  c.open_heap.count = 2;
  c.heldNodes1[0] = 1;
  c.heldCount1 = 1;
  c.open_nodes = 3;
  g_answer = 1;
  bnb_update_tree_bound(&c);
  EXPECT_EQ(c.best_bound, 4.0);
  EXPECT_EQ(t.m->pMipSolution->dBestBound, 4.0);
  EXPECT_EQ(t.m->pMipSolution->nActiveNodes, 3);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(c.stop_request, KXERR_USER_INTERRUPT);
  // A lower tree bound changes nothing.
  c.node_pool.nodes[1].bound = 1.0;
  bnb_update_tree_bound(&c);
  EXPECT_EQ(c.best_bound, 4.0);
  EXPECT_EQ(g_calls, 1);
  g_answer = 0;
  int st = 0, bv = 0;
  bnb_solve_relaxation(&c, &st, -1.0, -1, 4, c.fwork, 0, &bv, 0, c.best_bound, 1, 0);
  EXPECT_EQ(st, KXERR_USER_INTERRUPT);
  EXPECT_EQ(c.stop_request, 0);
  bnb_solve_relaxation(&c, &st, -1.0, -1, 4, c.fwork, 0, &bv, 0, c.best_bound, 1, 0);
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
}

TEST(MipTreeBound, PublishedBound) {
  MipWork t;
  kxtest::DenseLp lp = miptest::two_rows();
  ASSERT_EQ(t.load(lp, "II"), 0);  // maximising
  ASSERT_EQ(t.setup(), 0);
  t.ctx->bound_cap = -20.0;
  bnb_publish_bound(t.ctx, 25.0);  // internal -25 stays below the cap
  EXPECT_EQ(t.m->pMipSolution->dBestBound, 25.0);
  bnb_publish_bound(t.ctx, 15.0);  // internal -15 is capped at -20
  EXPECT_EQ(t.m->pMipSolution->dBestBound, 20.0);
}
