// Strong branching on the context: a child proved infeasible fixes its column at the
// other side (globally at the root, on a node below the branched node elsewhere, with
// the set-row partners of a fixed binary), the
// pseudo-cost pre-choice separates the unobserved candidates, and the candidate order
// under the pseudo-cost rules 1 and 2 reads the pseudo-costs only.
#include <gtest/gtest.h>

#include <vector>

#include "mip/tree/strong_branch.h"
#include "mip/tree/search.h"
#include "mip/prop/row_class.h"
#include "mip/bnb.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min x subject to x - y >= 1.5, x integer in [0, 5], y in [0, 1]: the relaxation sits at
// x = 1.5, and the down child x <= 1 is infeasible.
struct Fixture {
  MipWork t;
  BnbContext &c;
  int column[1] = {0};
  int floor[1] = {1};
  double fraction[1] = {0.5};
  Fixture() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::rows({{1, -1}}, "G", {1.5}, {1, 0}, {0, 0}, {5, 1}), "IC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
  }
  int run(int *node, int *outcome, int *count) {
    int err = 0, allow = 1, dropped = 0;
    unsigned penErr = 0;
    SbChildResult res[2] = {};
    SbLog log;
    log.count = 0;
    *count = 1;
    const int r = branch_strong(&c, count, column, fraction, floor, 4, node, &err, &allow, outcome,
                                res, &log, 1, 1, &dropped, 1, &penErr);
    EXPECT_EQ(err, 0);
    return r;
  }
};

}  // namespace

TEST(MipStrongBranching, AnInfeasibleChildAtTheRootFixesTheColumnGlobally) {
  Fixture F;
  ASSERT_NEAR(F.c.node_lp.x[0], 1.5, 1e-9);
  int node = -1, outcome = 0, count = 0;
  EXPECT_EQ(F.run(&node, &outcome, &count), -1);
  const int k = F.c.ipdata.colToInt[0];
  EXPECT_EQ(F.c.ipdata.intLower[k], 2);
  EXPECT_EQ(F.c.col_lb[0], 2.0);
  EXPECT_EQ(count, 0);       // the candidate is settled and leaves the list
  EXPECT_EQ(outcome, 1);     // the node must be solved again
  EXPECT_EQ(node, -1);       // no node records a global fixing
  EXPECT_EQ(F.c.work_model->padL[0], 2.0);  // and the working model holds it
}

TEST(MipStrongBranching, AnInfeasibleChildBelowTheRootFixesTheColumnForTheSubtree) {
  Fixture F;
  BnbContext &c = F.c;
  const int s = miptest::add_child(&c.node_pool, c.root_node, CHG_NONE, -1, 0, 0);
  c.node_pool.nodes[s].flags = NODE_SETTLED;
  c.node_pool.nodes[s].bound = 1.5;
  c.cur_node = s;
  c.branch_rule = 3;  // no dual-penalty look: the child probe finds the fixing
  int node = s, outcome = 0, count = 0;
  EXPECT_EQ(F.run(&node, &outcome, &count), -1);
  const int k = c.ipdata.colToInt[0];
  EXPECT_EQ(c.ipdata.intLower[k], 2);
  EXPECT_EQ(c.col_lb[0], 0.0);  // the global bound stays
  ASSERT_NE(node, s);
  EXPECT_EQ(c.cur_node, node);
  const BnbNode &S = c.node_pool.nodes[s];
  ASSERT_TRUE(S.flags & NODE_CHILD1);
  EXPECT_EQ(S.child1, node);
  const BnbNode &K = c.node_pool.nodes[node];
  EXPECT_EQ(K.parent, s);
  EXPECT_EQ(K.chg.kind, CHG_INT_LB);
  EXPECT_EQ(K.chg.index, 0);
  EXPECT_EQ(K.chg.new_, 2);
}

TEST(MipStrongBranching, PreChoiceMovesUnobservedCandidatesToTheEnd) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::four_cols(10), "IIIC"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  int col[3] = {0, 1, 2}, fl[3] = {0, 4, 3};
  double fr[3] = {0.5, 0.5, 0.25};
  for (int j = 0; j < 3; ++j) c.ipdata.intColMarks[c.ipdata.colToInt[j]] &= ~3u;
  int u = -1;
  EXPECT_EQ(branch_sb_pick_reliable(3, col, &u, fr, fl, &c, 0.0), -1);
  EXPECT_EQ(u, 3);
  // Column 2 observed both ways: it is the reliable one, the others go behind it.
  c.ipdata.intColMarks[c.ipdata.colToInt[2]] |= 3u;
  EXPECT_EQ(branch_sb_pick_reliable(3, col, &u, fr, fl, &c, 0.0), 0);
  EXPECT_EQ(u, 2);
  EXPECT_EQ(col[0], 2);
  EXPECT_EQ(fl[0], 3);
  EXPECT_EQ(fr[0], 0.25);
}

TEST(MipStrongBranching, OrderUnderPseudoCostRulesOneAndTwoReadsOnlyPseudoCosts) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::four_cols(10), "IIIC"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  // Columns 2 (cost 3) and 1 (cost 4) with equal pseudo-costs and fractions.
  int col[2] = {2, 1}, fl[2] = {3, 3};
  double fr[2] = {0.5, 0.5};
  for (int j = 1; j <= 2; ++j) {
    const int k = c.ipdata.colToInt[j];
    c.ipdata.costScoreA[k] = c.ipdata.costScoreB[k] = 2.0f;
  }
  c.incumbent_val = 1e30;
  c.bnb_status = 0;
  struct Case {
    int rule;
    int first;  // position evaluated first
  } cases[] = {{0, 1}, {3, 1}, {1, 0}, {2, 0}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.rule);
    c.pseudocost_rule = cs.rule;
    int order[2] = {-1, -1};
    branch_order_candidates(2, fr, col, fl, &c, order, 10.0, 0);
    EXPECT_EQ(order[0], cs.first);
    EXPECT_EQ(order[1], 1 - cs.first);
  }
}

TEST(MipStrongBranching, LinkedPartnerFurtherDownIsEvaluatedFirst) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::four_cols(10), "IIIC"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  // Column 0 is linked to column 2 (literal 3); column 1 has no link.
  int *savedLink = c.bin_link;
  int link[4] = {3, 0, 1, 0};
  c.bin_link = link;
  const int col[3] = {0, 1, 2};
  int order[3] = {0, 1, 2};
  branch_sb_arrange_order(&c, 3, col, order);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 0);
  // Without links the order stays.
  c.bin_link = nullptr;
  int plain[3] = {0, 1, 2};
  branch_sb_arrange_order(&c, 3, col, plain);
  EXPECT_EQ(plain[0], 0);
  EXPECT_EQ(plain[2], 2);
  c.bin_link = savedLink;
}

// The row x - y >= 1.5 is a model row, valid everywhere: the bound x >= 2 its tableau
// row gives below the root is global, and no node carries it.
TEST(MipStrongBranching, TheTableauRowBelowTheRootRaisesTheGlobalBound) {
  Fixture F;
  BnbContext &c = F.c;
  const int s = miptest::add_child(&c.node_pool, c.root_node, CHG_NONE, -1, 0, 0);
  c.node_pool.nodes[s].flags = NODE_SETTLED;
  c.node_pool.nodes[s].bound = 1.5;
  c.cur_node = s;
  int node = s, outcome = 0, count = 0;
  EXPECT_EQ(F.run(&node, &outcome, &count), -1);
  const int k = c.ipdata.colToInt[0];
  EXPECT_EQ(c.ipdata.intLower[k], 2);  // x - y >= 1.5 with y <= 1: x >= 2 before any child solve
  EXPECT_EQ(c.col_lb[0], 2.0);
  EXPECT_EQ(c.work_model->padL[0], 2.0);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(node, s);
  EXPECT_EQ(c.node_pool.nodes[s].parent, c.root_node);
}

// A pruned child below the root whose other side fixes the binary x0 at 1: the set row
// x0 + x1 + x2 <= 1 fixes x1 and x2 at 0 for the node's subtree as well (the global
// bounds stay); without the implication bit of the tree level only x0 is fixed.
TEST(MipStrongBranching, AFixingBelowTheRootFixesItsSetRowPartners) {
  for (unsigned level : {686u, 686u & ~128u}) {
    MipWork t;
    ASSERT_EQ(t.load(miptest::rows({{1, 1, 1}}, "L", {1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}), "III"), 0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext &c = *t.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    if (c.lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
    c.prelevel_tree = level;
    const int s = miptest::add_child(&c.node_pool, c.root_node, CHG_NONE, -1, 0, 0);
    c.node_pool.nodes[s].flags = NODE_SETTLED;
    c.cur_node = s;
    int node = s;
    ASSERT_EQ(branch_sb_fix_pruned(&c, &node, 0, false, 1, 0, nullptr, 0.0), 0);
    const BbIpData &ip = c.ipdata;
    EXPECT_EQ(ip.intLower[ip.colToInt[0]], 1);
    const int partner = level & 128u ? 0 : 1;
    EXPECT_EQ(ip.intUpper[ip.colToInt[1]], partner) << level;
    EXPECT_EQ(ip.intUpper[ip.colToInt[2]], partner) << level;
    EXPECT_EQ(c.col_ub[1], 1.0);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    EXPECT_EQ(c.work_model->padU[1], static_cast<double>(partner));
  }
}
