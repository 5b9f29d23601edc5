// Cutoff pruning on the context: open nodes in the selected lists, the heap and its
// waiting list whose bound reached the cutoff are released (over several batches when
// the work area is small), nodes passing only the user cutoff value are counted, and
// the best bound rises to the least bound left.
#include <gtest/gtest.h>

#include <vector>

#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

struct Tree {
  MipWork t;
  BnbContext &c;
  Tree() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::two_rows(), "II"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    // The root leaves the selected list: the test places its own open nodes.
    c.heldCount1 = 0;
    c.node_pool.nodes[c.root_node].flags = NODE_SETTLED;
    c.open_nodes = 0;
  }
  int open(double bound, bool held) {
    int k = -1;
    EXPECT_EQ(node_pool_alloc(&c.node_pool, &k), 0);
    node_init(&c.node_pool, k, -1, 1);
    c.node_pool.nodes[k].chg = BnbChange();
    c.node_pool.nodes[k].bound = bound;
    c.open_nodes += 1;
    if (held) {
      c.node_pool.nodes[k].flags = NODE_SELECTED;
      c.heldNodes1[c.heldCount1++] = k;
    } else {
      EXPECT_EQ(node_heap_push(&c.open_heap, k, &c.node_pool), 0);
    }
    return k;
  }
  bool alive(int k) const { return c.node_pool.nodes[k].flags & (NODE_OPEN | NODE_SELECTED); }
};

}  // namespace

TEST(MipPrune, NodesAtOrPastTheCutoffGoAndTheBestBoundRises) {
  Tree T;
  BnbContext &c = T.c;
  // Minimisation form: the cutoff is 10.
  const std::vector<double> heldBounds = {3.0, 10.0};
  const std::vector<double> heapBounds = {12.0, 4.5, 10.0, 7.0, 11.0, 15.0, 20.0, 9.99};
  std::vector<int> held, heap;
  for (double b : heldBounds) held.push_back(T.open(b, true));
  for (double b : heapBounds) heap.push_back(T.open(b, false));
  c.best_bound = 1.0;
  c.incumbent_val = 10.0;
  c.bnb_status = 3;
  c.iwork_size = 2;  // the heap is scanned in several batches
  bnb_prune_by_cutoff(&c);
  int left = 0;
  for (size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(T.alive(held[k]), heldBounds[k] < 10.0) << heldBounds[k];
    left += heldBounds[k] < 10.0;
  }
  for (size_t k = 0; k < heap.size(); ++k) {
    if (heapBounds[k] < 10.0) {
      EXPECT_TRUE(T.alive(heap[k])) << heapBounds[k];
      ++left;
    }
  }
  EXPECT_EQ(c.heldCount1, 1);
  EXPECT_EQ(c.open_heap.count + c.open_heap.waitCount, 3);
  EXPECT_EQ(c.open_nodes, left);
  EXPECT_EQ(c.cutoffPruneCount, 0);
  EXPECT_DOUBLE_EQ(c.best_bound, 3.0);
  // Every open node gone and nothing in hand: the best bound stays.
  c.incumbent_val = 2.0;
  bnb_prune_by_cutoff(&c);
  EXPECT_EQ(c.open_nodes, 0);
  EXPECT_DOUBLE_EQ(c.best_bound, 3.0);
}

TEST(MipPrune, TheUserCutoffPrunesBelowTheIncumbentAndIsCounted) {
  Tree T;
  BnbContext &c = T.c;
  const int a = T.open(-30.0, false), b = T.open(-19.0, false), d = T.open(-25.0, true);
  // two_rows maximises: a cutoff value of 20 (model sense) is -20 in minimisation form.
  c.use_cutoff = 1;
  c.cutoff_value = 20.0;
  c.best_bound = -40.0;
  bnb_prune_by_cutoff(&c);  // no incumbent: only the cutoff value prunes
  EXPECT_TRUE(T.alive(a));
  EXPECT_FALSE(T.alive(b));
  EXPECT_TRUE(T.alive(d));
  EXPECT_EQ(c.cutoffPruneCount, 1);
  EXPECT_DOUBLE_EQ(c.best_bound, -30.0);
}
