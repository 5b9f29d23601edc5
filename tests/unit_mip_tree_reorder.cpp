// The tree reorder after a closed node: a decision proved hopeless at the level right
// below the root becomes a global bound; one proved hopeless below a deeper branching
// node puts a node with the opposite decision above that node's children; decisions
// the reorder does not handle leave the tree and the working model as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mip/bnb.h"
#include "mip/tree/sb_probe_ancestors.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "mip/tree/tree_links.h"
#include "mip/tree/tree_reorder.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::add_child;

namespace {

struct Tree {
  MipWork t;
  BnbContext &c;
  explicit Tree(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    c.tree_reorder_level = 1;  // row and saved-cost tests only: no probes
    c.node_pool.nodes[c.root_node].bound = 0.0;
  }
  // A branching pair below parent on integer column j: (j >= v + 1, j <= v); the up
  // child first.
  std::pair<int, int> split(int parent, int j, int v) {
    const int k = c.ipdata.colToInt[j];
    const int up = add_child(&c.node_pool, parent, CHG_INT_LB, j, c.ipdata.intLower[k], v + 1);
    const int dn = add_child(&c.node_pool, parent, CHG_INT_UB, j, c.ipdata.intUpper[k], v);
    for (int q : {up, dn}) {
      c.node_pool.nodes[q].flags |= NODE_SETTLED;
      c.node_pool.nodes[q].bound = 0.0;
    }
    return {up, dn};
  }
  // Moves the working model to s and closes it there.
  void close_at(int s) {
    ASSERT_EQ(node_common_ancestor(c.root_node, s, &c, nullptr), 0);
    c.cur_node = s;
    c.node_pool.nodes[s].flags |= NODE_SETTLED;
  }
  int lower(int j) const { return c.ipdata.intLower[c.ipdata.colToInt[j]]; }
  int upper(int j) const { return c.ipdata.intUpper[c.ipdata.colToInt[j]]; }
  int reorder(int s, int *again) {
    int out = -1, err = -1;
    const int r = bnb_tree_reorder(&c, s, &out, 0, 0, &err, again);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(out, s);
    return r;
  }
};

}  // namespace

// min -x, x + y <= 2, x in [0, 5] and y binary.  Root -> (y >= 1 | y <= 0); below y >= 1
// the closed node x >= 3.  Without y >= 1, x >= 3 still breaks the row, so x <= 2 holds
// everywhere.
TEST(MipTreeReorder, AProofRightBelowTheRootBecomesAGlobalBound) {
  Tree T(miptest::rows({{1, 1}}, "L", {2}, {-1, 0}, {0, 0}, {5, 1}), "II");
  ASSERT_EQ(T.c.col_ub[0], 5.0);
  const auto g = T.split(T.c.root_node, 1, 0);
  const auto s = T.split(g.first, 0, 2);
  T.close_at(s.first);
  int again = -1;
  EXPECT_EQ(T.reorder(s.first, &again), 0);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(T.c.col_ub[0], 2.0);
  EXPECT_EQ(T.upper(0), 2);
  EXPECT_EQ(T.c.work_model->padU[0], 2.0);
  EXPECT_EQ(T.c.cur_node, T.c.root_node);  // the working model is back at the root
  EXPECT_EQ(T.lower(1), 0);
}

// min -x, x + 2z <= 4, x in [0, 5], y and z binary.  Root -> (z >= 1 | z <= 0) -> below
// z >= 1: (y >= 1 | y <= 0) -> below y >= 1 the closed node x >= 3.  Without y >= 1 the
// row still refuses x >= 3 (with z = 1); without z >= 1 it allows it.  So x <= 2 goes on
// a node between z >= 1 and its two children.
TEST(MipTreeReorder, AProofBelowABranchingNodePutsTheOppositeDecisionAboveItsChildren) {
  Tree T(miptest::rows({{1, 0, 2}}, "L", {4}, {-1, 0, 0}, {0, 0, 0}, {5, 1, 1}), "III");
  const auto g = T.split(T.c.root_node, 2, 0);
  const auto a = T.split(g.first, 1, 0);
  const auto s = T.split(a.first, 0, 2);
  T.close_at(s.first);
  int again = -1;
  EXPECT_EQ(T.reorder(s.first, &again), 1);
  EXPECT_EQ(again, 0);
  BnbNodePool &pool = T.c.node_pool;
  const BnbNode &G = pool.nodes[g.first];
  ASSERT_TRUE(G.flags & NODE_CHILD1);
  EXPECT_FALSE(G.flags & NODE_CHILD2);
  const int w = G.child1;
  const BnbNode &W = pool.nodes[w];
  EXPECT_EQ(W.parent, g.first);
  EXPECT_EQ(W.chg.kind, CHG_INT_UB);
  EXPECT_EQ(W.chg.index, 0);
  EXPECT_EQ(W.chg.new_, 2);
  EXPECT_EQ(W.chg.old, 5);
  ASSERT_TRUE((W.flags & NODE_CHILD1) && (W.flags & NODE_CHILD2));
  EXPECT_EQ(pool.nodes[a.first].parent, w);
  EXPECT_EQ(pool.nodes[a.second].parent, w);
  // The working model stands at z >= 1, the node above the inserted one.
  EXPECT_EQ(T.c.cur_node, g.first);
  EXPECT_EQ(T.lower(2), 1);
  EXPECT_EQ(T.lower(1), 0);
  EXPECT_EQ(T.lower(0), 0);
  EXPECT_EQ(T.upper(0), 5);
  EXPECT_EQ(T.c.col_ub[0], 5.0);  // no global change
  // Moving down through the new node carries x <= 2 to the sibling subtree.
  ASSERT_EQ(node_common_ancestor(g.first, a.second, &T.c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 2);
  EXPECT_EQ(T.upper(1), 0);
}

// Decisions the reorder leaves alone: a row change, a node right below the root, and a
// decision no test refutes.  The tree keeps its links and the model stays at the node.
TEST(MipTreeReorder, UnprovedOrUnhandledDecisionsLeaveTreeAndModelAsTheyWere) {
  Tree T(miptest::rows({{1, 0, 2}}, "L", {4}, {-1, 0, 0}, {0, 0, 0}, {5, 1, 1}), "III");
  const auto g = T.split(T.c.root_node, 2, 0);
  const auto a = T.split(g.second, 1, 0);    // below z <= 0 nothing refutes x >= 3
  const auto s = T.split(a.first, 0, 2);
  const int rowChange = add_child(&T.c.node_pool, a.second, CHG_ROW_TYPE, 0, 0, 1);
  struct Case {
    const char *what;
    int node;
  } cases[] = {{"row change", rowChange}, {"below the root", g.first}, {"no proof", s.first}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    T.close_at(k.node);
    const std::vector<int> lo(T.c.ipdata.intLower, T.c.ipdata.intLower + 3),
        up(T.c.ipdata.intUpper, T.c.ipdata.intUpper + 3);
    const int parent = T.c.node_pool.nodes[k.node].parent;
    int again = -1;
    EXPECT_EQ(T.reorder(k.node, &again), 0);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(T.c.cur_node, k.node);
    EXPECT_EQ(T.c.node_pool.nodes[k.node].parent, parent);
    EXPECT_EQ(std::vector<int>(T.c.ipdata.intLower, T.c.ipdata.intLower + 3), lo);
    EXPECT_EQ(std::vector<int>(T.c.ipdata.intUpper, T.c.ipdata.intUpper + 3), up);
    EXPECT_EQ(T.c.col_ub[0], 5.0);
    ASSERT_EQ(node_common_ancestor(k.node, T.c.root_node, &T.c, nullptr), 0);
  }
}

TEST(MipTreeReorder, TheOppositeOfADecisionMadeGlobal) {
  Tree T(miptest::rows({{1, 0, 2}}, "L", {4}, {-1, 0, 0}, {0, 0, 0}, {5, 1, 1}), "III");
  BnbNode nd = BnbNode();
  nd.chg.kind = CHG_INT_UB;  // x <= 3 refuted: x >= 4 everywhere
  nd.chg.index = 0;
  nd.chg.new_ = 3;
  EXPECT_EQ(bnb_branch_to_global(nd, &T.c), 0);
  EXPECT_EQ(T.c.col_lb[0], 4.0);
  EXPECT_EQ(T.lower(0), 4);
  EXPECT_EQ(T.c.work_model->padL[0], 4.0);
  nd.chg.kind = CHG_INT_LB;  // z >= 1 refuted: z <= 0 everywhere
  nd.chg.index = 2;
  nd.chg.new_ = 1;
  EXPECT_EQ(bnb_branch_to_global(nd, &T.c), 0);
  EXPECT_EQ(T.c.col_ub[2], 0.0);
  EXPECT_EQ(T.upper(2), 0);
}

// Strong branching's fixing moved up the tree.  min -x - 3w, x + u <= 4, u - 2w >= 0 (u
// continuous in [0, 10]), x in [0, 5], w and y binary.  Root -> (w >= 1 | w <= 0);
// below w >= 1: (y >= 1 | y <= 0); below y >= 1 the origin and its sibling.  At the
// origin x >= 3 is pruned, so x <= 2 is the fixing.  Without y >= 1 the relaxation still
// refuses x >= 3 (u >= 2 with w = 1), though no single row does; without w >= 1 it
// allows it (at the fractional x = 3, w = 0.5).  The fixing goes between w >= 1 and
// y >= 1, and the model at the origin holds it.
TEST(MipTreeReorder, AStrongBranchingFixingMovesAboveTheAncestorWhereItHoldsInBothSubtrees) {
  Tree T(miptest::rows({{1, 1, 0, 0}, {0, 1, -2, 0}}, "LG", {4, 0}, {-1, 0, -3, 0}, {0, 0, 0, 0},
                       {5, 10, 1, 1}),
         "ICII");
  BnbContext &c = T.c;
  c.tree_reorder_level = 10;
  const auto h = T.split(c.root_node, 2, 0);
  const auto g = T.split(h.first, 3, 0);
  const int origin = add_child(&c.node_pool, g.first, CHG_NONE, -1, 0, 0);
  const int sibling = add_child(&c.node_pool, g.first, CHG_NONE, -1, 0, 0);
  c.node_pool.nodes[sibling].flags |= NODE_SETTLED;
  T.close_at(origin);
  c.node_pool.nodes[origin].flags = 0;
  ASSERT_EQ(T.upper(0), 5);
  int fixing = -1;
  ASSERT_EQ(node_add_int_bound_change(-1, 1, 0, 2, &c, &fixing, 1, 0, 0, 0, 0.0), 0);
  int err = -1;
  EXPECT_EQ(branch_sb_probe_fixing(&c, fixing, origin, 1, &err), 1);
  EXPECT_EQ(err, 0);
  BnbNodePool &pool = c.node_pool;
  EXPECT_EQ(pool.nodes[h.first].child1, fixing);
  EXPECT_EQ(pool.nodes[fixing].parent, h.first);
  EXPECT_EQ(pool.nodes[fixing].child1, g.first);
  EXPECT_EQ(pool.nodes[g.first].parent, fixing);
  EXPECT_EQ(pool.nodes[fixing].chg.kind, CHG_INT_UB);
  EXPECT_EQ(pool.nodes[fixing].chg.old, 5);
  EXPECT_EQ(pool.nodes[fixing].chg.new_, 2);
  // The model stands at the origin again, with the fixing.
  EXPECT_EQ(T.upper(0), 2);
  EXPECT_EQ(T.lower(2), 1);
  EXPECT_EQ(T.lower(3), 1);
  EXPECT_EQ(c.col_ub[0], 5.0);
  // The sibling of y >= 1 does not see it; the subtree below it does.
  ASSERT_EQ(node_common_ancestor(origin, g.second, &c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 5);
  ASSERT_EQ(node_common_ancestor(g.second, sibling, &c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 2);
}

// The same model and tree, with a record x <= 4 made on the origin's path before the
// fixing: origin below m (x <= 4), m and a sibling below y >= 1.  Once x <= 2 goes above
// y >= 1, leaving m for its sibling must keep x <= 2: the record below the fixing no
// longer restores the x <= 5 it was made from.  When it did, the next strong branching
// at the origin found x <= 2 again, moved it up again and undid a fixing of another
// column the same way, and the node was solved over and over without end.
TEST(MipTreeReorder, RecordsBelowAMovedFixingKeepItWhenTheyAreUndone) {
  Tree T(miptest::rows({{1, 1, 0, 0}, {0, 1, -2, 0}}, "LG", {4, 0}, {-1, 0, -3, 0}, {0, 0, 0, 0},
                       {5, 10, 1, 1}),
         "ICII");
  BnbContext &c = T.c;
  c.tree_reorder_level = 10;
  const auto h = T.split(c.root_node, 2, 0);
  const auto g = T.split(h.first, 3, 0);
  const int m = add_child(&c.node_pool, g.first, CHG_INT_UB, 0, 5, 4);
  const int sibling = add_child(&c.node_pool, g.first, CHG_NONE, -1, 0, 0);
  const int origin = add_child(&c.node_pool, m, CHG_NONE, -1, 0, 0);
  c.node_pool.nodes[m].flags |= NODE_SETTLED;
  c.node_pool.nodes[sibling].flags |= NODE_SETTLED;
  T.close_at(origin);
  c.node_pool.nodes[origin].flags = 0;
  ASSERT_EQ(T.upper(0), 4);
  int fixing = -1;
  ASSERT_EQ(node_add_int_bound_change(-1, 1, 0, 2, &c, &fixing, 1, 0, 0, 0, 0.0), 0);
  int err = -1;
  EXPECT_EQ(branch_sb_probe_fixing(&c, fixing, origin, 1, &err), 1);
  EXPECT_EQ(err, 0);
  BnbNodePool &pool = c.node_pool;
  ASSERT_EQ(pool.nodes[fixing].parent, h.first);
  ASSERT_EQ(pool.nodes[fixing].child1, g.first);
  EXPECT_EQ(pool.nodes[fixing].chg.old, 5);
  EXPECT_EQ(T.upper(0), 2);
  // m's record now goes from and to the fixing's bound.
  EXPECT_EQ(pool.nodes[m].chg.old, 2);
  EXPECT_EQ(pool.nodes[m].chg.new_, 2);
  ASSERT_EQ(node_common_ancestor(origin, sibling, &c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 2);
  ASSERT_EQ(node_common_ancestor(sibling, origin, &c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 2);
  // Above the fixing the bound is x's own again.
  ASSERT_EQ(node_common_ancestor(origin, g.second, &c, nullptr), 0);
  EXPECT_EQ(T.upper(0), 5);
}

namespace {

// The exchange phase on a chain root -> G -> A -> P -> s of branchings on the given
// (column, value) pairs, by default w, z, y and x at 0 with the path through the up
// children; every other child is an open leaf, and the depths lie past the probe
// limit so that only rows and propagation decide.  The model is put in the phase's
// entry form: at A's state (P's and s's changes off) with s's decision applied on
// its own.
struct Level {
  int col, value;
  bool up;  // the path goes through the up child (col >= value + 1)
};

struct ExchangeChain {
  Tree T;
  std::pair<int, int> g, a, p, s;  // (path child, open child) of each level
  BnbChange d = BnbChange();
  explicit ExchangeChain(const kxtest::DenseLp &lp, const std::string &types = "IIII",
                         const std::vector<Level> &lv = {{3, 0, true}, {2, 0, true}, {1, 0, true}, {0, 0, true}},
                        const std::vector<std::pair<int, int>> &chains = {})
      : T(lp, types) {
    BnbContext &c = T.c;
    c.tree_reorder_level = 50;
    auto level = [&](int parent, const Level &l) {
      const auto q = T.split(parent, l.col, l.value);
      return l.up ? q : std::make_pair(q.second, q.first);
    };
    g = level(c.root_node, lv[0]);
    a = level(g.first, lv[1]);
    p = level(a.first, lv[2]);
    s = level(p.first, lv[3]);
    for (int q : {g.first, g.second, a.first, a.second, p.first, p.second, s.first, s.second})
      c.node_pool.nodes[q].depth += 20;
    for (int q : {g.second, a.second, p.second, s.second}) open(q);
    // Bin-chain entries (level 1 to 4: the path node, -1 to -4: the open child).
    for (const auto &ch : chains) {
      const std::pair<int, int> *lvl[] = {&g, &a, &p, &s};
      const auto &pr = *lvl[std::abs(ch.first) - 1];
      BnbNode &nd = c.node_pool.nodes[ch.first > 0 ? pr.first : pr.second];
      int e = -1;
      EXPECT_EQ(node_binpool_alloc(&c.node_pool, &e), 0);
      c.node_pool.bins[e].value = ch.second;
      c.node_pool.bins[e].next = nd.bin_head;
      nd.bin_head = e;
    }
    T.close_at(s.first);
    EXPECT_EQ(node_undo_change(s.first, &c, 1, 0, 1), 0);
    EXPECT_EQ(node_undo_change(p.first, &c, 1, 0, 1), 0);
    d = c.node_pool.nodes[s.first].chg;
    d.old = d.kind == CHG_INT_LB ? T.lower(d.index) : T.upper(d.index);
    int inf = 0;
    EXPECT_EQ(node_apply_record(&d, &c, 1, 0, &inf), 0);
  }
  void open(int q) {
    BnbNode &nd = T.c.node_pool.nodes[q];
    nd.flags &= static_cast<unsigned char>(~NODE_SETTLED);
    nd.bound = 5.0;  // above the bound that holds without the dropped decisions
    ASSERT_EQ(node_heap_push(node_current_heap(&T.c), q, &T.c.node_pool), 0);
    ASSERT_TRUE(nd.flags & NODE_OPEN);
    T.c.open_nodes += 1;
  }
  int run() {
    int err = -1;
    const int drops = bnb_reorder_exchange(&T.c, s.first, &d, true, false, 0.0, &err);
    EXPECT_EQ(err, 0);
    // Back at s's state through the tree as it now stands.
    EXPECT_EQ(node_undo_record(&d, &T.c, 1, 0), 0);
    int inf = 0;
    EXPECT_EQ(node_apply_changes(p.first, &T.c, 1, 0, 1, &inf), 0);
    EXPECT_EQ(node_apply_changes(s.first, &T.c, 1, 0, 1, &inf), 0);
    EXPECT_EQ(node_flush_bounds(&T.c, T.c.fwork), 0);
    return drops;
  }
};

}  // namespace

// x + y <= 1: s (x >= 1) fails with P's y >= 1 alone, so neither z >= 1 nor w >= 1 is
// needed.  x + y + z <= 2: the failure needs z >= 1, so A stays and only G's w >= 1
// goes.  A dropped decision takes its open sibling with it, the open nodes below take
// the dropped node's parent's bound, and moving through the new tree restores every
// bound the dropped records had set.
TEST(MipTreeReorder, TheExchangeDropsOnlyTheAncestorDecisionsTheClosedNodeDoesNotNeed) {
  {
    SCOPED_TRACE("neither needed");
    ExchangeChain X(miptest::rows({{1, 1, 0, 0}}, "L", {1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}));
    BnbContext &c = X.T.c;
    const int open0 = c.open_nodes, drops0 = c.reorder_exchange_drops;
    EXPECT_EQ(X.run(), 2);
    EXPECT_EQ(c.reorder_exchange_drops - drops0, 2);
    EXPECT_EQ(c.open_nodes, open0 - 2);  // the siblings of A and G
    const BnbNodePool &pool = c.node_pool;
    const BnbNode &R = pool.nodes[c.root_node];
    ASSERT_TRUE(both_children(R));
    EXPECT_EQ(R.child1, X.p.first);
    EXPECT_EQ(R.child2, X.p.second);
    EXPECT_EQ(pool.nodes[X.p.first].parent, c.root_node);
    EXPECT_EQ(pool.nodes[X.p.second].parent, c.root_node);
    EXPECT_EQ(pool.nodes[X.p.first].depth, 1);
    EXPECT_EQ(pool.nodes[X.s.first].depth, 2);
    EXPECT_EQ(pool.nodes[X.p.second].bound, 0.0);
    EXPECT_EQ(pool.nodes[X.s.second].bound, 0.0);
    // s's state: x >= 1 and y >= 1 only.
    EXPECT_EQ(X.T.lower(0), 1);
    EXPECT_EQ(X.T.lower(1), 1);
    EXPECT_EQ(X.T.lower(2), 0);
    EXPECT_EQ(X.T.lower(3), 0);
    ASSERT_EQ(node_common_ancestor(X.s.first, X.p.second, &c, nullptr), 0);
    EXPECT_EQ(X.T.upper(1), 0);
    EXPECT_EQ(X.T.lower(0), 0);
    ASSERT_EQ(node_common_ancestor(X.p.second, c.root_node, &c, nullptr), 0);
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(X.T.lower(j), 0) << j;
      EXPECT_EQ(X.T.upper(j), 1) << j;
    }
  }
  {
    // A carries a fixing of v at 1 and the open leaf below it one of v at 0: A goes
    // with its fixing, the leaf loses its own, and v is free again above s.
    SCOPED_TRACE("with fixings");
    ExchangeChain X(miptest::rows({{1, 1, 0, 0, 0}}, "L", {1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}),
                    "IIIII", {{3, 0, true}, {2, 0, true}, {1, 0, true}, {0, 0, true}}, {{2, 4}, {-3, ~4}});
    BnbContext &c = X.T.c;
    EXPECT_EQ(X.run(), 2);
    EXPECT_EQ(c.node_pool.nodes[X.p.second].bin_head, -1);
    EXPECT_EQ(X.T.lower(4), 0);
    EXPECT_EQ(X.T.upper(4), 1);
    EXPECT_EQ(X.T.lower(0), 1);
    EXPECT_EQ(X.T.lower(1), 1);
    ASSERT_EQ(node_common_ancestor(X.s.first, c.root_node, &c, nullptr), 0);
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(X.T.lower(j), 0) << j;
      EXPECT_EQ(X.T.upper(j), 1) << j;
    }
  }
  {
    SCOPED_TRACE("z needed");
    ExchangeChain X(miptest::rows({{1, 1, 1, 0}}, "L", {2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}));
    BnbContext &c = X.T.c;
    EXPECT_EQ(X.run(), 1);
    const BnbNodePool &pool = c.node_pool;
    const BnbNode &R = pool.nodes[c.root_node];
    ASSERT_TRUE(both_children(R));
    EXPECT_EQ(R.child1, X.a.first);
    EXPECT_EQ(R.child2, X.a.second);
    EXPECT_EQ(pool.nodes[X.p.first].parent, X.a.first);
    EXPECT_EQ(X.T.lower(2), 1);
    EXPECT_EQ(X.T.lower(3), 0);
    EXPECT_EQ(pool.nodes[X.a.second].bound, 0.0);
    ASSERT_EQ(node_common_ancestor(X.s.first, c.root_node, &c, nullptr), 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(X.T.lower(j), 0) << j;
  }
  {
    // A's x <= 2 is repeated below by P's x <= 1: A goes without a test, and P's
    // record now comes from x's own upper bound 5.  Nothing refutes s without w >= 1,
    // so G stays.
    SCOPED_TRACE("repeated below");
    ExchangeChain X(miptest::rows({{1, 1, 0}}, "L", {10}, {0, 0, 0}, {0, 0, 0}, {5, 1, 1}), "III",
                    {{2, 0, true}, {0, 2, false}, {0, 1, false}, {1, 0, true}});
    BnbContext &c = X.T.c;
    EXPECT_EQ(X.run(), 1);
    const BnbNodePool &pool = c.node_pool;
    EXPECT_EQ(pool.nodes[X.p.first].parent, X.g.first);
    EXPECT_EQ(pool.nodes[X.p.second].parent, X.g.first);
    EXPECT_EQ(pool.nodes[X.p.first].chg.old, 5);
    EXPECT_EQ(X.T.upper(0), 1);
    EXPECT_EQ(X.T.lower(2), 1);
    ASSERT_EQ(node_common_ancestor(X.s.first, X.p.second, &c, nullptr), 0);
    EXPECT_EQ(X.T.lower(0), 2);
    EXPECT_EQ(X.T.upper(0), 5);
    ASSERT_EQ(node_common_ancestor(X.p.second, c.root_node, &c, nullptr), 0);
    EXPECT_EQ(X.T.upper(0), 5);
    EXPECT_EQ(X.T.lower(0), 0);
  }
}

// The far-subtree release.  min -x, x + 2z <= 4, x in [0, 5], y and z binary; root ->
// (y >= 1 | y <= 0) -> below y >= 1: (z >= 1 | z <= 0) -> below z >= 1 the closed node
// x >= 3.  Saved reduced costs 1 on x with bound 0 and the incumbent 2.5: with x >= 3
// they bound every level by 3, so the decision is refuted up to the root and x <= 2
// becomes global.  Without the decision they bound the levels by 0 only, so the open
// node y <= 0 at the top does not go; the decision's own increase added to the bound
// with the decision (3 + 3) would have released it.
TEST(MipTreeReorder, TheFarSubtreeGoesOnlyWhenTheSavedCostsPruneItWithoutTheDecision) {
  Tree T(miptest::rows({{1, 0, 2}}, "L", {4}, {-1, 0, 0}, {0, 0, 0}, {5, 1, 1}), "III");
  BnbContext &c = T.c;
  const auto g = T.split(c.root_node, 1, 0);
  const auto a = T.split(g.first, 2, 0);
  const auto s = T.split(a.first, 0, 2);
  c.node_pool.nodes[g.second].flags &= static_cast<unsigned char>(~NODE_SETTLED);
  ASSERT_EQ(node_heap_push(node_current_heap(&c), g.second, &c.node_pool), 0);
  c.open_nodes += 1;
  T.close_at(s.first);
  std::vector<double> rc = {1.0, 0.0, 0.0};
  c.saved_redcost = rc.data();
  c.saved_redcost_valid = 1;
  c.saved_redcost_bound = 0.0;
  c.incumbent_val = 2.5;
  c.bnb_status = 3;
  const int far0 = c.reorder_far_releases;
  int again = -1;
  (void)T.reorder(s.first, &again);
  c.saved_redcost = nullptr;
  EXPECT_EQ(c.reorder_far_releases, far0);
  EXPECT_EQ(c.col_ub[0], 2.0);
  const BnbNode &R = c.node_pool.nodes[c.root_node];
  EXPECT_TRUE(both_children(R));
  EXPECT_TRUE(R.child1 == g.second || R.child2 == g.second);
  EXPECT_EQ(c.node_pool.nodes[g.second].parent, c.root_node);
  EXPECT_TRUE(c.node_pool.nodes[g.second].flags & NODE_OPEN);
}

// The chain of the exchange test with x + y <= 1 (neither z >= 1 nor w >= 1 needed), but
// one level's other child already closed: that side of its parent is settled, so the
// decision below it stays, since without it the open nodes would cover the settled side
// again and the search would go over it once more (after every closed node alike, the
// tree never ran empty).  Above the kept level nothing can go either.
TEST(MipTreeReorder, TheExchangeKeepsADecisionWhoseOtherSideIsSettled) {
  struct Case {
    const char *name;
    bool closeSiblingOfA, closeSiblingOfG;
    int drops;
  };
  for (const Case &k : {Case{"A's sibling closed", true, false, 0}, Case{"G's sibling closed", false, true, 1},
                        Case{"both closed", true, true, 0}}) {
    SCOPED_TRACE(k.name);
    ExchangeChain X(miptest::rows({{1, 1, 0, 0}}, "L", {1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}));
    BnbContext &c = X.T.c;
    if (k.closeSiblingOfA) {
      ASSERT_EQ(node_release(X.a.second, &c), 0);
    }
    if (k.closeSiblingOfG) {
      ASSERT_EQ(node_release(X.g.second, &c), 0);
    }
    const int open0 = c.open_nodes;
    EXPECT_EQ(X.run(), k.drops);
    EXPECT_EQ(c.open_nodes, open0 - k.drops);
    const BnbNodePool &pool = c.node_pool;
    // G stays below the root, and every level from the kept one down stays too.
    if (k.closeSiblingOfG) {
      EXPECT_FALSE(both_children(pool.nodes[c.root_node]));
    }
    EXPECT_EQ(pool.nodes[X.g.first].parent, c.root_node);
    if (k.closeSiblingOfA) {
      EXPECT_EQ(pool.nodes[X.a.first].parent, X.g.first);
      EXPECT_EQ(pool.nodes[X.p.first].parent, X.a.first);
    } else {
      EXPECT_EQ(pool.nodes[X.p.first].parent, X.g.first);
      EXPECT_EQ(pool.nodes[X.p.second].parent, X.g.first);
    }
    // The model at s's state through the tree as it stands, and back at the root.
    EXPECT_EQ(X.T.lower(3), 1);
    EXPECT_EQ(X.T.lower(2), k.closeSiblingOfA ? 1 : 0);
    ASSERT_EQ(node_common_ancestor(X.s.first, c.root_node, &c, nullptr), 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(X.T.lower(j), 0) << j;
  }
}
