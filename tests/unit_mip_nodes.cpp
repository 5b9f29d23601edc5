// Node management of the tree search: the open-node heap and its comparators, node
// changes applied to and undone on the working model with the pending bound lists,
// moves between siblings through their common ancestor, column branching, releases,
// the pseudo-cost update and the objective grid rounding.
#include <gtest/gtest.h>

#include "mip/tree/node_loop.h"
#include "mip/tree/search.h"
#include "runtime/mem.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// A set-up context with a node pool, a heap and a selected root.
struct Tree {
  MipWork t;
  BnbContext &c;
  explicit Tree(int rule = 4) : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::two_rows(), "II"), 0);
    EXPECT_EQ(KXsetModelIntParameter(t.m, KX_IPARAM_MIP_NODESELRULE, rule), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
  }
  int node(double bound, int depth = 1) {
    int k = -1;
    EXPECT_EQ(node_pool_alloc(&c.node_pool, &k), 0);
    node_init(&c.node_pool, k, -1, depth);
    c.node_pool.nodes[k].chg = BnbChange();
    c.node_pool.nodes[k].bound = bound;
    return k;
  }
};

}  // namespace

TEST(MipNodes, HeapPopsByRuleAndRemovesAnyNode) {
  Tree T;
  BnbNodePool *pool = &T.c.node_pool;
  BnbNodeHeap *h = &T.c.open_heap;
  const double bounds[] = {5, 3, 9, 1, 7, 4};
  int ids[6];
  for (int k = 0; k < 6; ++k) {
    ids[k] = T.node(bounds[k], k);
    ASSERT_EQ(node_heap_push(h, ids[k], pool), 0);
  }
  // Removing an inner node keeps the order; its position word follows every move.
  ASSERT_EQ(node_heap_remove(h, ids[1], pool), 0);
  EXPECT_FALSE(pool->nodes[ids[1]].flags & NODE_OPEN);
  EXPECT_EQ(node_heap_remove(h, ids[1], pool), 0);  // not open: left alone
  const double want[] = {1, 4, 5, 7, 9};
  for (double w : want) {
    int k = -1;
    ASSERT_EQ(node_heap_pop(h, &k, pool), 0);
    EXPECT_EQ(pool->nodes[k].bound, w);
  }
  int k = -1;
  EXPECT_EQ(node_heap_pop(h, &k, pool), 2002);
  // A deferred node waits behind the others; when all are deferred the last slot goes.
  const int a = T.node(1.0), b = T.node(2.0);
  ASSERT_EQ(node_heap_push_flagged(h, a, pool), 0);
  ASSERT_EQ(node_heap_push(h, b, pool), 0);
  ASSERT_EQ(node_heap_pop(h, &k, pool), 0);
  EXPECT_EQ(k, b);
  ASSERT_EQ(node_heap_pop(h, &k, pool), 0);
  EXPECT_EQ(k, a);
  // Rule 7 takes the larger bound plus estimate, rules 5 and 6 the smaller.
  pool->nodes[a].flags &= ~NODE_DEFERRED;
  const BnbNode &x = pool->nodes[a], &y = pool->nodes[b];
  EXPECT_EQ(node_cmp_rule7(&y, &x, pool), 1);
  EXPECT_EQ(node_cmp_rule5(&x, &y, pool), 1);
  EXPECT_EQ(node_cmp_for_rule(3), node_cmp_default);
  EXPECT_EQ(node_cmp_for_rule(6), node_cmp_rule5);
}

// Branching on y at the root, moving between the two children and back: bounds are
// deferred and sent in one pass, and the working model ends where it started.
TEST(MipNodes, ChildrenMovesAndReleaseRestoreTheBounds) {
  Tree T;
  BnbContext &c = T.c;
  KXmodel w = c.work_model;
  const int root = c.root_node, y = 1, ky = c.ipdata.colToInt[y];
  c.bnb_status = 3;  // with an incumbent both children are dived into
  ASSERT_EQ(node_branch_int(&c, root, 2, y, 1, 0.5, nullptr, nullptr), 0);
  const BnbNode &r = c.node_pool.nodes[root];
  ASSERT_TRUE((r.flags & NODE_CHILD1) && (r.flags & NODE_CHILD2));
  const int up = r.child1, down = r.child2;
  EXPECT_EQ(c.node_pool.nodes[up].chg.kind, CHG_INT_LB);
  EXPECT_EQ(c.node_pool.nodes[up].chg.new_, 2);
  EXPECT_EQ(c.node_pool.nodes[down].chg.new_, 1);
  EXPECT_FLOAT_EQ(c.node_pool.nodes[up].branch_dist, 0.5f);
  EXPECT_EQ(c.heldCount1, 3);  // the root, then the two children
  EXPECT_EQ(c.open_nodes, 3);
  const double u0 = w->padU[y], l0 = w->padL[y];
  int report = 0;
  ASSERT_EQ(node_common_ancestor(root, up, &c, &report), 0);
  EXPECT_EQ(report, -1);
  EXPECT_EQ(w->padL[y], 2.0);
  EXPECT_EQ(c.ipdata.intLower[ky], 2);
  ASSERT_EQ(node_common_ancestor(up, down, &c, &report), 0);
  EXPECT_EQ(w->padL[y], l0);
  EXPECT_EQ(w->padU[y], 1.0);
  EXPECT_EQ(c.pend_lb_count + c.pend_ub_count, 0);
  // Releasing the current node undoes its change and makes its parent current.
  c.cur_node = down;
  ASSERT_EQ(node_release(down, &c), 0);
  EXPECT_EQ(c.cur_node, root);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);  // the undo was deferred
  EXPECT_EQ(w->padU[y], u0);
  EXPECT_FALSE(c.node_pool.nodes[root].flags & NODE_CHILD2);
  EXPECT_EQ(c.heldCount1, 2);
  // A child whose change contradicts the bounds in force is reported by the move.
  c.ipdata.intUpper[ky] = 1;
  ASSERT_EQ(node_common_ancestor(root, up, &c, &report), 0);
  EXPECT_EQ(report, up);
}

TEST(MipNodes, PseudoCostsLearnFromChildren) {
  Tree T;
  BnbContext &c = T.c;
  const int root = c.root_node, y = 1, ky = c.ipdata.colToInt[y];
  c.node_pool.nodes[root].bound = -21.0;
  c.bnb_status = 3;
  ASSERT_EQ(node_branch_int(&c, root, 2, y, 1, 0.5, nullptr, nullptr), 0);
  const int up = c.node_pool.nodes[root].child1;
  c.node_pool.nodes[up].bound = -20.0;
  // Without a reference value a first observation of a closed child changes nothing.
  c.bnb_status = 0;
  const float before = c.ipdata.costScoreA[ky];
  node_update_branch_scores(up, &c, -1);
  EXPECT_EQ(c.ipdata.costScoreA[ky], before);
  // A solved child: the bound change per unit distance (1 / 0.5) becomes the estimate.
  node_update_branch_scores(up, &c, 0);
  EXPECT_FLOAT_EQ(c.ipdata.costScoreA[ky], 2.0f);
  EXPECT_TRUE(c.ipdata.intColMarks[ky] & 1);
}

TEST(MipNodes, ObjectiveBoundsRiseOntoTheGrid) {
  Tree T;
  BnbContext &c = T.c;
  c.lpdata.objConstant = 0.0;
  c.obj_improve_min = 0.49;
  c.obj_step = 0.5;
  EXPECT_DOUBLE_EQ(node_round_objbound(&c, 3.2), 3.5);
  EXPECT_DOUBLE_EQ(node_round_objbound(&c, 3.5), 3.5);
  c.obj_step = 0.3333;  // 1000 x step is no whole number
  EXPECT_DOUBLE_EQ(node_round_objbound(&c, 3.2), 3.2);
  EXPECT_DOUBLE_EQ(node_round_to_step(&c, 3.2, 0.5, 0.0), 3.5);
  EXPECT_DOUBLE_EQ(node_round_to_step(&c, 3.2, 0.5, 0.25), 3.25);
  c.obj_improve_min = 0.0;
  c.obj_step = 0.5;
  EXPECT_DOUBLE_EQ(node_round_objbound(&c, 3.2), 3.2);
}

// The step at a node counts the free columns' costs; the fixed columns' share is the
// origin of the grid.  min 3x + 4y + 8z with x fixed at 1: step 4 from origin 3, so a
// node bound of 5.5 rises to 7, not to 8.
TEST(MipNodes, NodeObjectiveStepStartsFromTheFixedShare) {
  MipWork t;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {3, 4, 8};
  lp.a = {{1, 1, 1}};
  lp.b = {1};
  lp.types = "G";
  lp.l = {0, 0, 0};
  lp.u = {5, 5, 5};
  ASSERT_EQ(t.load(lp, "III"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  c.integral_objective = 1;
  c.obj_step = 1.0;
  c.obj_improve_min = 0.999;
  double step = 0.0, origin = 0.0;
  EXPECT_EQ(bnb_node_objective_gcd(&c, &step, &origin), 0);  // all free: the period 1
  EXPECT_EQ(step, 1.0);
  const int k = c.ipdata.colToInt[0];
  ASSERT_GE(k, 0);
  c.ipdata.intLower[k] = c.ipdata.intUpper[k] = 1;
  ASSERT_EQ(bnb_node_objective_gcd(&c, &step, &origin), 1);
  EXPECT_EQ(step, 4.0);
  EXPECT_EQ(origin, 3.0);
  EXPECT_DOUBLE_EQ(node_round_to_step(&c, 5.5, step, origin), 7.0);
  EXPECT_DOUBLE_EQ(node_round_to_step(&c, 7.0, step, origin), 7.0);
}

// Every column of a split node: a fixed column gives one child; a deferred node with
// bounds 0 and 9 is split at 4.
TEST(MipNodes, FixedColumnsAndDeferredSplits) {
  Tree T;
  BnbContext &c = T.c;
  const int root = c.root_node, x = 0, kx = c.ipdata.colToInt[x];
  c.ipdata.intLower[kx] = c.ipdata.intUpper[kx] = 2;
  c.bnb_status = 3;
  ASSERT_EQ(node_branch_int(&c, root, 40000, x, 2, 0.0, nullptr, nullptr), 0);
  const BnbNode &r = c.node_pool.nodes[root];
  EXPECT_TRUE(r.flags & NODE_CHILD1);
  EXPECT_FALSE(r.flags & NODE_CHILD2);
  const BnbNode &one = c.node_pool.nodes[r.child1];
  EXPECT_EQ(one.chg.new_, 2);
  EXPECT_EQ(one.frac_count, 32767);
  // The deferred split picks the only open column (y in 0..9).
  c.ipdata.intLower[kx] = 0;
  c.ipdata.intUpper[kx] = 0;
  const int y = 1, ky = c.ipdata.colToInt[y];
  c.ipdata.intLower[ky] = 0;
  c.ipdata.intUpper[ky] = 9;
  const int n = T.node(0.0);
  ASSERT_EQ(node_split_deferred(n, &c), 0);
  const BnbNode &d = c.node_pool.nodes[n];
  ASSERT_TRUE(d.flags & NODE_CHILD2);
  EXPECT_EQ(c.node_pool.nodes[d.child2].chg.new_, 4);
  EXPECT_EQ(c.node_pool.nodes[d.child1].chg.new_, 5);
  EXPECT_TRUE(d.flags & NODE_SETTLED);
}

// A child that does not fit the four-entry selected list waits in the heap; a node
// whose parent does not list it is a broken link (2015), and nothing is printed.
TEST(MipNodes, ListOverflowAndBrokenLinks) {
  Tree T;
  BnbContext &c = T.c;
  int kids[4];
  for (int &k : kids) {
    k = T.node(0.0);
    ASSERT_EQ(node_select_append(&c, k), 0);
  }
  EXPECT_EQ(c.heldCount1, 4);  // the root and three nodes
  EXPECT_TRUE(c.node_pool.nodes[kids[3]].flags & NODE_OPEN);
  EXPECT_FALSE(c.node_pool.nodes[kids[3]].flags & NODE_SELECTED);
  EXPECT_EQ(c.open_heap.count, 1);
  c.node_pool.nodes[kids[0]].parent = c.root_node;  // the root lists no child
  testing::internal::CaptureStdout();
  EXPECT_EQ(node_release(kids[0], &c), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
