// Node reduced-cost fixing and path contraction on the context: the switch-off, global
// fixings at the root, the allowed steps of a range reduction, changes recorded for a
// subtree, and the contraction of single-child chains (binary branchings into bin-node
// fixings, repeated branchings merged, void and contradicting changes on dropped
// columns).
#include <gtest/gtest.h>

#include <vector>

#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// max 5x + 4y + 3z + w: x binary, y and z integer in [0, 10], w continuous in [0, 10].
kxtest::DenseLp model() { return miptest::four_cols(10); }

struct Fixture {
  MipWork t;
  BnbContext &c;
  Fixture() : c(*t.ctx) {
    EXPECT_EQ(t.load(model(), "IIIC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    // A relaxation of objective 20 against an incumbent of 10: gap 10, factor 0.5.
    c.bnb_status = 3;
    c.incumbent_obj = 10.0;
    c.incumbent_val = -10.0;
    c.node_lp.objective = 20.0;
    c.redcost_fix_cutoff_tree = 0.5;
    c.lpDualInfeas = 0.0;
    c.obj_improve_min = 0.0;
    c.root_lp_obj = 0.0;
    for (int j = 0; j < 4; ++j) c.node_lp.reduced_costs[j] = 0.0;
    // Row tightening off: the reduced-cost rule alone decides the ranges.
    c.prelevel_tree &= ~2u;
  }
  int k(int j) const { return c.ipdata.colToInt[j]; }
  // Reduced cost of j for an estimate d in minimisation form (the model maximises).
  void set_d(int j, double d) { c.node_lp.reduced_costs[j] = -d; }
  // A settled node on a chain: each parent gets this one child.
  int child(int parent, unsigned char kind, int j, int oldv, int newv) {
    const int n = miptest::add_child(&c.node_pool, parent, kind, j, oldv, newv);
    c.node_pool.nodes[n].flags = NODE_SETTLED;
    return n;
  }
};

}  // namespace

TEST(MipRcFixing, SwitchedOffNothingHappensAndTheCountKeepsItsValue) {
  Fixture F;
  F.c.redcost_fix_cutoff_tree = 0.0;
  F.set_d(0, 100.0);
  int count = 7;
  EXPECT_EQ(bnb_node_rc_fixing(&F.c, &count, F.c.root_node, F.c.iwork, F.c.fwork), 0);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(F.c.ipdata.intUpper[F.k(0)], 1);
}

TEST(MipRcFixing, AtTheRootChangesAreGlobalWithTheAllowedSteps) {
  struct Case {
    double k;       // gap / (factor x |d|)
    int upperBound; // of column 1 afterwards
  } cases[] = {{3.7, 3}, {3.0000001, 4}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.k);
    Fixture F;
    F.set_d(0, 100.0);                // the binary at 0: fixed there
    F.set_d(1, 10.0 / (0.5 * cs.k));  // range reduction of y
    const int before = F.c.root_fix_count;
    int count = 0;
    EXPECT_EQ(bnb_node_rc_fixing(&F.c, &count, F.c.root_node, F.c.iwork, F.c.fwork), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(F.c.root_fix_count, before + 2);
    EXPECT_EQ(F.c.ipdata.intUpper[F.k(0)], 0);
    EXPECT_EQ(F.c.col_ub[0], 0.0);
    EXPECT_EQ(F.c.ipdata.intUpper[F.k(1)], cs.upperBound);
    EXPECT_EQ(F.c.col_ub[1], cs.upperBound);
  }
}

TEST(MipRcFixing, BelowTheRootTheChangeHoldsForTheSubtree) {
  Fixture F;
  BnbContext &c = F.c;
  const int a = F.child(c.root_node, CHG_INT_UB, 2, 10, 8);  // z <= 8 on the path
  const int s = F.child(a, CHG_NONE, -1, 0, 0);
  c.cur_node = s;
  F.set_d(2, 10.0 / (0.5 * 3.7));  // z may rise three steps above 0
  F.set_d(1, 10.0 / (0.5 * 3.7));  // y has no path node: a new node above s
  int count = 0;
  EXPECT_EQ(bnb_node_rc_fixing(&c, &count, s, c.iwork, c.fwork), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(c.node_pool.nodes[a].chg.new_, 3);   // the path node took the tighter bound
  const int above = c.node_pool.nodes[s].parent;
  ASSERT_NE(above, a);
  EXPECT_EQ(c.node_pool.nodes[above].parent, a);
  EXPECT_EQ(c.node_pool.nodes[above].chg.kind, CHG_INT_UB);
  EXPECT_EQ(c.node_pool.nodes[above].chg.index, 1);
  EXPECT_EQ(c.node_pool.nodes[above].chg.new_, 3);
  EXPECT_EQ(c.ipdata.intUpper[F.k(1)], 3);
  EXPECT_EQ(c.col_ub[1], 10.0);  // the global bound stays
}

TEST(MipTreeContract, BinaryBranchingsBecomeFixingsAndRepeatedOnesMerge) {
  Fixture F;
  BnbContext &c = F.c;
  BnbNodePool &pool = c.node_pool;
  // root -> up on the binary x -> down on y to 5 -> down on y to 3 -> s
  const int n1 = F.child(c.root_node, CHG_INT_LB, 0, 0, 1);
  const int n2 = F.child(n1, CHG_INT_UB, 1, 10, 5);
  const int n3 = F.child(n2, CHG_INT_UB, 1, 5, 3);
  const int s = F.child(n3, CHG_NONE, -1, 0, 0);
  int e = -1;
  ASSERT_EQ(node_binpool_alloc(&pool, &e), 0);
  pool.bins[e].value = 2;  // the lower y node's own fixing, which the moved one follows
  pool.bins[e].next = -1;
  pool.nodes[n3].bin_head = e;
  c.cur_node = s;
  std::vector<int> U(c.ipdata.nIntCols), D(c.ipdata.nIntCols);
  EXPECT_EQ(bnb_compact_path(&c, s, U.data(), D.data(), nullptr, 0, 0, 0), 0);
  // The merged node (bound 3, old bound 10) hangs from the one that carries x's fixing.
  const int m = pool.nodes[s].parent;
  EXPECT_EQ(m, n3);
  EXPECT_EQ(pool.nodes[m].chg.new_, 3);
  EXPECT_EQ(pool.nodes[m].chg.old, 10);
  EXPECT_EQ(D[F.k(1)], n3 + 1);
  // x's branching node is gone; its fixing sits at the end of the chain below it.
  const int below = pool.nodes[m].parent;
  EXPECT_EQ(below, c.root_node);
  const int first = pool.nodes[m].bin_head;
  ASSERT_GE(first, 0);
  EXPECT_EQ(pool.bins[first].value, 2);
  const int second = pool.bins[first].next;
  ASSERT_GE(second, 0);
  EXPECT_EQ(pool.bins[second].value, 0);
  EXPECT_EQ(pool.bins[second].next, -1);
}

TEST(MipTreeContract, ChangesOnDroppedColumnsAreVoidOrContradict) {
  for (double lower : {2.2, 2.05}) {
    SCOPED_TRACE(lower);
    Fixture F;
    BnbContext &c = F.c;
    // w is continuous: a kind-1 change to 2 on it names a column outside the integer list.
    const int n = F.child(c.root_node, CHG_INT_UB, 3, 10, 2);
    const int s = F.child(n, CHG_NONE, -1, 0, 0);
    c.cur_node = s;
    c.col_lb[3] = lower;
    const int r = bnb_compact_path(&c, s, nullptr, nullptr, nullptr, 0, 0, 0);
    if (lower > 2.1) {
      EXPECT_EQ(r, -1);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(c.node_pool.nodes[s].parent, c.root_node);  // the void node was removed
    }
  }
}
