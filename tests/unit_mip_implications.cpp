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

// Candidates with negative values keep the floor truncated toward zero (x = -0.4 has floor
// 0 and fraction -0.4).  When the rows lower the upper bound to 0 the value still lies
// inside the new range [-5, 0]: two such candidates stay in the list, and a last one keeps
// its floor, so that its children x <= -1 and x >= 0 still separate the point.
TEST(MipImplications, NegativeValuesInsideTheTightenedRangeStay) {
  struct Case {
    int count;
    int removed, countAfter;
  } cases[] = {{2, 0, 2}, {1, 0, 1}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.count);
    MipWork t;
    // min x + y, x <= 0.5, y <= 0.5, x and y integer in [-5, 5].
    ASSERT_EQ(t.load(miptest::rows({{1, 0}, {0, 1}}, "LL", {0.5, 0.5}, {1, 1}, {-5, -5}, {5, 5}), "II"),
              0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext &c = *t.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    c.prelevel_tree |= 2u;
    const int kx = c.ipdata.colToInt[0], ky = c.ipdata.colToInt[1];
    ASSERT_EQ(c.ipdata.intUpper[kx], 5);
    ASSERT_EQ(c.ipdata.intUpper[ky], 5);
    int column[2] = {0, 1}, floor[2] = {0, 0}, count = cs.count, secondary = 0, allow = 1, found = 0;
    double fraction[2] = {-0.4, -0.3};
    c.ipdata.fracCount = cs.count;
    EXPECT_EQ(branch_implications(&c, &count, &secondary, column, fraction, floor, &allow, c.root_node,
                                  &found),
              cs.removed);
    EXPECT_EQ(count, cs.countAfter);
    EXPECT_EQ(c.ipdata.intUpper[kx], 0);
    for (int p = 0; p < count; ++p) {
      EXPECT_EQ(floor[p], 0) << "candidate " << column[p];
      EXPECT_LT(fraction[p], 0.0);
    }
  }
}
