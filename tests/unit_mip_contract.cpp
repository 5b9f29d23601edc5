// Tree contraction with hoisting on hand-built trees: the root chain absorbed into
// global bounds and row types, fixings and branchings shared by both subtrees of the
// root made global, shared ones below the root moved up to the branching node, and the
// path contraction with hoisting on.  After every global change the working model's
// bounds must agree with the global ones (the model stands at the root).
#include <gtest/gtest.h>

#include <vector>

#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// max 5a + 4b + 3y + w: a and b binary, y integer in [0, 10], w continuous in [0, 10].
kxtest::DenseLp model() { return miptest::four_cols(1); }

enum { A = 0, B = 1, Y = 2, W = 3 };
int up(int j) { return j; }
int down(int j) { return ~j; }

struct Tree {
  MipWork t;
  BnbContext &c;
  BnbNodePool &pool;
  int root = -1;
  Tree() : c(*t.ctx), pool(t.ctx->node_pool) {
    EXPECT_EQ(t.load(model(), "IIIC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    root = c.root_node;
    c.cur_node = root;
  }
  int k(int j) const { return c.ipdata.colToInt[j]; }
  BnbNode &n(int i) { return pool.nodes[i]; }
  int child(int parent, unsigned char kind = CHG_NONE, int j = -1, int oldv = 0, int newv = 0) {
    return miptest::add_child(&pool, parent, kind, j, oldv, newv);
  }
  // Appends bin-chain entries to node i.
  void fix(int i, std::vector<int> values) {
    for (int v : values) {
      int e = -1;
      ASSERT_EQ(node_binpool_alloc(&pool, &e), 0);
      pool.bins[e].value = v;
      pool.bins[e].next = -1;
      int *link = &n(i).bin_head;
      while (*link >= 0) link = &pool.bins[*link].next;
      *link = e;
    }
  }
  std::vector<int> chain(int i) {
    std::vector<int> v;
    for (int e = n(i).bin_head; e >= 0; e = pool.bins[e].next) v.push_back(pool.bins[e].value);
    return v;
  }
  // The working model at the root has exactly the global bounds.
  void expect_model_at_global_bounds() {
    KXmodel w = c.work_model;
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(w->padL[j], c.col_lb[j]);
      EXPECT_EQ(w->padU[j], c.col_ub[j]);
      if (k(j) >= 0) {
        EXPECT_EQ(c.ipdata.intLower[k(j)], c.col_lb[j]);
        EXPECT_EQ(c.ipdata.intUpper[k(j)], c.col_ub[j]);
      }
    }
  }
};

}  // namespace

// root -> c (fresh: a <= 0, chain b up and row 0 as equality) -> d (fresh: y >= 3)
// -> e (not fresh: y <= 8) -> two leaves.  c and d go, e hangs from the root.
TEST(MipContract, FreshRootChainBecomesGlobal) {
  Tree T;
  BnbContext &c = T.c;
  const int cn = T.child(T.root, CHG_INT_UB, A, 1, 0);
  T.n(cn).flags |= NODE_SETTLED;
  T.fix(cn, {up(B), up(4 + 0)});  // 4 columns: entry 4 names row 0
  const int d = T.child(cn, CHG_INT_LB, Y, 0, 3);
  T.n(d).flags |= NODE_SETTLED;
  const int e = T.child(d, CHG_INT_UB, Y, 10, 8);
  const int l1 = T.child(e), l2 = T.child(e);
  c.ipdata.intColMarks[T.k(Y)] |= 3;  // y's pseudo-costs were initialised
  c.cur_node = cn;
  const int fixed0 = c.fixed_int_count;
  T.expect_model_at_global_bounds();

  bnb_subtree_cleanup(&c);

  EXPECT_EQ(c.col_ub[A], 0.0);
  EXPECT_EQ(c.col_lb[B], 1.0);
  EXPECT_EQ(c.col_lb[Y], 3.0);
  EXPECT_EQ(c.col_ub[Y], 10.0);  // e's change is not fresh: it stays on e
  EXPECT_EQ(c.fixed_int_count, fixed0 + 2);
  EXPECT_EQ(c.ipdata.intColMarks[T.k(Y)] & 3, 0);
  T.expect_model_at_global_bounds();
  EXPECT_EQ(c.work_model->pachConTypes[0], 'E');
  EXPECT_TRUE(c.lpdata.rowFlags[0] & BB_ROW_TIGHT);
  EXPECT_EQ(c.cur_node, T.root);
  EXPECT_EQ(c.last_node, T.root);
  const BnbNode &r = T.n(T.root);
  ASSERT_TRUE((r.flags & NODE_CHILD1) && !(r.flags & NODE_CHILD2));
  EXPECT_EQ(r.child1, e);
  EXPECT_EQ(T.n(e).parent, T.root);
  EXPECT_EQ(T.n(l1).parent, e);
  EXPECT_EQ(T.n(l2).parent, e);
}

// Both subtrees of the root: the left one a leaf s, the right one a node x with a
// single leaf child.  What both hold becomes global and leaves every chain; the rest
// stays where it was.
TEST(MipContract, WhatBothSidesOfTheRootShareBecomesGlobal) {
  struct Case {
    const char *name;
    BnbChange sChg, xChg;
    std::vector<int> sChain, xChain, leafChain;
    double lb[4], ub[4];
    std::vector<int> sLeft, xLeft, leafLeft;
    bool sVoid, xOld;
  };
  const BnbChange none = BnbChange();
  auto chg = [](unsigned char kind, int j, int o, int v) {
    BnbChange h = BnbChange();
    h.kind = kind;
    h.index = j;
    h.old = o;
    h.new_ = v;
    return h;
  };
  const Case cases[] = {
      {"same fixing in both chains", none, none, {up(A), down(B)}, {up(A)}, {down(B)},
       {1, 0, 0, 0}, {1, 0, 10, 10}, {}, {}, {}, false, false},
      {"opposite fixings stay", none, none, {up(A)}, {down(A)}, {}, {0, 0, 0, 0}, {1, 1, 10, 10},
       {up(A)}, {down(A)}, {}, false, false},
      {"s branches up on b, x fixes b up", chg(CHG_INT_LB, B, 0, 1), none, {}, {up(B)}, {},
       {0, 1, 0, 0}, {1, 1, 10, 10}, {}, {}, {}, true, false},
      {"y <= 5 and y <= 3 from 10: y <= 5 everywhere", chg(CHG_INT_UB, Y, 10, 5),
       chg(CHG_INT_UB, Y, 10, 3), {}, {}, {}, {0, 0, 0, 0}, {1, 1, 5, 10}, {}, {}, {}, true, true},
      {"different old bounds: nothing moves", chg(CHG_INT_UB, Y, 10, 5), chg(CHG_INT_UB, Y, 8, 3), {},
       {}, {}, {0, 0, 0, 0}, {1, 1, 10, 10}, {}, {}, {}, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Tree T;
    BnbContext &c = T.c;
    const int s = T.child(T.root);
    const int x = T.child(T.root);
    const int leaf = T.child(x);
    T.n(s).chg = k.sChg;
    T.n(x).chg = k.xChg;
    T.fix(s, k.sChain);
    T.fix(x, k.xChain);
    T.fix(leaf, k.leafChain);
    const int fixed0 = c.fixed_int_count;
    int fixedNow = 0;
    for (int j = 0; j < 4; ++j) fixedNow += k.lb[j] == k.ub[j];

    bnb_subtree_cleanup(&c);

    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(c.col_lb[j], k.lb[j]) << j;
      EXPECT_EQ(c.col_ub[j], k.ub[j]) << j;
    }
    EXPECT_EQ(c.fixed_int_count, fixed0 + fixedNow);
    T.expect_model_at_global_bounds();
    EXPECT_EQ(T.chain(s), k.sLeft);
    EXPECT_EQ(T.chain(x), k.xLeft);
    EXPECT_EQ(T.chain(leaf), k.leafLeft);
    EXPECT_EQ(T.n(s).chg.old == T.n(s).chg.new_, k.sVoid || k.sChg.kind == CHG_NONE);
    if (k.xOld) {
      EXPECT_EQ(T.n(x).chg.old, 5);  // x keeps its tighter bound below the global one
      EXPECT_EQ(T.n(x).chg.new_, 3);
    }
    EXPECT_EQ(T.n(T.root).child1, s);
    EXPECT_EQ(T.n(T.root).child2, x);
  }
}

// t is a branching node below the root: a fixing both its subtrees hold moves to the
// head of t's chain; a branching of the same value on both sides moves above t and the
// other side's branching becomes void.  Nothing becomes global.
TEST(MipContract, SharedChangesBelowTheRootMoveUpToTheBranchingNode) {
  Tree T;
  BnbContext &c = T.c;
  const int t = T.child(T.root, CHG_INT_LB, Y, 0, 1);  // a change of its own keeps t in place
  T.fix(t, {down(B)});
  const int m = T.child(t, CHG_INT_UB, Y, 10, 4);  // path node above s
  const int s = T.child(m);
  const int x = T.child(t, CHG_INT_UB, Y, 10, 4);
  T.fix(s, {up(A)});
  T.fix(x, {up(A)});
  std::vector<int> U(c.ipdata.nIntCols), D(c.ipdata.nIntCols), buf(2 * c.ipdata.nIntCols);

  ASSERT_EQ(bnb_compact_path(&c, s, U.data(), D.data(), buf.data(), static_cast<int>(buf.size()), 0, 1), 0);

  EXPECT_EQ(T.chain(t), (std::vector<int>{up(A), down(B)}));
  EXPECT_TRUE(T.chain(s).empty());
  EXPECT_TRUE(T.chain(x).empty());
  EXPECT_EQ(c.col_lb[A], 0.0);
  EXPECT_EQ(c.col_ub[Y], 10.0);
  // m now sits between the root and t; s hangs from t.
  EXPECT_EQ(T.n(T.root).child1, m);
  EXPECT_EQ(T.n(m).parent, T.root);
  EXPECT_EQ(T.n(m).child1, t);
  EXPECT_EQ(T.n(t).parent, m);
  EXPECT_EQ(T.n(s).parent, t);
  EXPECT_EQ(T.n(m).chg.new_, 4);
  EXPECT_EQ(T.n(x).chg.old, T.n(x).chg.new_);
  EXPECT_EQ(T.n(x).parent, t);  // a leaf stays, with its change void
  T.expect_model_at_global_bounds();
}

// With the working model standing at t itself nothing may move above it.
TEST(MipContract, NoHoistingAboveTheNodeTheModelStandsAt) {
  Tree T;
  BnbContext &c = T.c;
  const int t = T.child(T.root, CHG_INT_LB, Y, 0, 1);
  const int s = T.child(t), x = T.child(t);
  T.fix(s, {up(A)});
  T.fix(x, {up(A)});
  c.cur_node = t;
  std::vector<int> U(c.ipdata.nIntCols), D(c.ipdata.nIntCols), buf(2 * c.ipdata.nIntCols);
  ASSERT_EQ(bnb_compact_path(&c, s, U.data(), D.data(), buf.data(), static_cast<int>(buf.size()), 0, 1), 0);
  EXPECT_TRUE(T.chain(t).empty());
  EXPECT_EQ(T.chain(s), std::vector<int>{up(A)});
  EXPECT_EQ(T.chain(x), std::vector<int>{up(A)});
}

// The path contraction keeps its results with hoisting on: a binary up-branching with
// one child leaves its fixing after the child's own entries, down-branchings to 5 and 3
// merge into one node with bound 3, and changes on a dropped column contradict (global
// lower bound 2.2) or are void (2.05).
TEST(MipContract, PathContractionWithHoistingOn) {
  {
    Tree T;
    BnbContext &c = T.c;
    const int sib = T.child(T.root);
    const int n1 = T.child(T.root, CHG_INT_LB, A, 0, 1);
    const int n2 = T.child(n1, CHG_INT_UB, Y, 10, 5);
    const int n3 = T.child(n2, CHG_INT_UB, Y, 5, 3);
    const int s = T.child(n3);
    T.fix(s, {down(B)});
    (void)sib;
    std::vector<int> U(c.ipdata.nIntCols), D(c.ipdata.nIntCols), buf(2 * c.ipdata.nIntCols);
    ASSERT_EQ(bnb_compact_path(&c, s, U.data(), D.data(), buf.data(), static_cast<int>(buf.size()), 0, 1), 0);
    const int merged = T.n(s).parent;
    EXPECT_EQ(merged, n3);
    EXPECT_EQ(T.n(merged).chg.new_, 3);
    EXPECT_EQ(T.n(merged).chg.old, 10);
    EXPECT_EQ(T.n(merged).parent, T.root);
    EXPECT_EQ(T.chain(s), (std::vector<int>{down(B)}));
    EXPECT_EQ(T.chain(merged), std::vector<int>{up(A)});
  }
  for (double lower : {2.2, 2.05}) {
    SCOPED_TRACE(lower);
    Tree T;
    BnbContext &c = T.c;
    const int n = T.child(T.root, CHG_INT_UB, W, 10, 2);
    const int s = T.child(n);
    T.child(T.root);
    c.col_lb[W] = lower;
    std::vector<int> buf(2 * c.ipdata.nIntCols);
    const int r = bnb_compact_path(&c, s, nullptr, nullptr, buf.data(), static_cast<int>(buf.size()), 0, 1);
    if (lower > 2.1) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(T.n(s).parent, n);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(T.n(s).parent, T.root);
    }
  }
}
