// The implication pass over branching candidates below the root: with general integer
// columns, a chain node whose own change already raised the candidate's lower bound
// takes the tighter implied bound in place, and no node is inserted.
#include <gtest/gtest.h>

#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipImplications, AChainNodeThatRaisedTheBoundTakesTheTighterOne) {
  MipWork t;
  // min x, x - y >= 1.5, x integer in [0, 5], y integer in [0, 3].
  ASSERT_EQ(t.load(miptest::rows({{1, -1}}, "G", {1.5}, {1, 0}, {0, 0}, {5, 3}), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  c.prelevel_tree |= 2u;
  const int kx = c.ipdata.colToInt[0];
  // root -> a (x >= 1) -> s, the working model at s.
  const int a = miptest::add_child(&c.node_pool, c.root_node, CHG_INT_LB, 0, 0, 1);
  c.node_pool.nodes[a].flags = NODE_SETTLED;
  const int s = miptest::add_child(&c.node_pool, a, CHG_NONE, -1, 0, 0);
  c.node_pool.nodes[s].flags = NODE_SETTLED;
  int inf = 0;
  BnbChange chg = c.node_pool.nodes[a].chg;
  ASSERT_EQ(node_apply_record(&chg, &c, 1, 0, &inf), 0);
  ASSERT_EQ(c.ipdata.intLower[kx], 1);
  c.cur_node = s;
  const int used = c.node_pool.used;
  int column[1] = {0}, floor[1] = {1}, count = 1, secondary = 0, allow = 1, found = 0;
  double fraction[1] = {0.5};
  c.ipdata.fracCount = 1;
  EXPECT_EQ(branch_implications(&c, &count, &secondary, column, fraction, floor, &allow, s, &found), 0);
  EXPECT_EQ(count, 1);        // the last candidate stays
  EXPECT_EQ(floor[0], 2);     // its floor moves into the new range
  EXPECT_EQ(c.ipdata.intLower[kx], 2);
  EXPECT_EQ(c.node_pool.nodes[a].chg.kind, CHG_INT_LB);
  EXPECT_EQ(c.node_pool.nodes[a].chg.new_, 2);
  EXPECT_EQ(c.node_pool.nodes[a].chg.old, 0);  // the record keeps its own old value
  EXPECT_EQ(c.node_pool.used, used);            // no node was inserted
  EXPECT_EQ(c.col_lb[0], 0.0);                  // nothing global
}
