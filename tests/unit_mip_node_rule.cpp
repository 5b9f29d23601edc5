// Node-order switching between nodes: the held-node lists flushed into the heap after a
// long run, the active-node switch and its end, the phase switch of rules 4 and 6, and
// node strengthening (implied bounds of flagged equality rows, rows turned into
// equalities and back).
#include <gtest/gtest.h>

#include "mip/prop/row_class.h"
#include "mip/tree/node_rule_switch.h"
#include "mip/tree/node_strengthen.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// Shared set-up for the node-order tests: a four-column model, three of them integer, is loaded
// and set up, and the tree is started. The reference c is bound from t.ctx, so t has to stay
// declared before c.
struct Fixture {
  MipWork t;
  BnbContext &c;
  Fixture() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::four_cols(10), "IIIC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    c.heldCount1 = c.heldCount2 = 0;
    // A value of -1 means no active-node switch is in force; while one is, the field holds the
    // mode to return to.
    c.saved_node_rule = -1;
  }
  int open_child(int parent) {
    const int n = miptest::add_child(&c.node_pool, parent, CHG_NONE, -1, 0, 0);
    // Marks the node as held outside the heap, the state that a flush has to clear.
    c.node_pool.nodes[n].flags = NODE_SELECTED;
    return n;
  }
  int switch_rule(int *mode, int toggle) {
    return bnb_switch_node_rule(&c, mode, 0, 0, 0, 0, 0, 0, 1, toggle, 0.0);
  }
};

}  // namespace

// With a limit of 100, a run of 101 nodes leaves the lists alone at status 0, while 1001 flushes
// them. At status 3 a run of 101 is enough, provided more than 100 LPs were solved since the
// incumbent: 101 flushes, 100 does not.
TEST(MipNodeRule, HeldNodesGoToTheHeapOnlyAfterALongRun) {
  struct Case {
    int streak, status, lpSinceIncumbent;
    bool flushed;
  } cases[] = {{101, 0, 0, false}, {1001, 0, 0, true}, {101, 3, 101, true}, {101, 3, 100, false}};
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.streak);
    Fixture F;
    BnbContext &c = F.c;
    const int a = F.open_child(c.root_node), b = F.open_child(c.root_node);
    c.heldNodes1[0] = a;
    c.heldCount1 = 1;
    c.heldNodes2[0] = b;
    c.heldCount2 = 1;
    c.dive_length = cs.streak;
    c.bnb_status = cs.status;
    c.lp_count = 1000;
    c.lpCountAtIncumbent = 1000 - cs.lpSinceIncumbent;
    // Only the growth of the heap is compared, so nodes already in it do not matter.
    const int before = c.open_heap.count;
    EXPECT_EQ(bnb_flush_held_nodes(&c, 100), 0);
    EXPECT_EQ(c.heldCount1 + c.heldCount2, cs.flushed ? 0 : 2);
    EXPECT_EQ(c.open_heap.count, before + (cs.flushed ? 2 : 0));
    EXPECT_EQ((c.node_pool.nodes[a].flags & NODE_SELECTED) != 0, !cs.flushed);
  }
}

// Exactly 5000 branchings, status 0 or rule 1 each keep phase 5. A null cmp stands for a
// comparator left as it was.
TEST(MipNodeRule, PhaseFiveTurnsToPhaseThreeAfter5001BranchingsWithAnIncumbent) {
  struct Case {
    int rule, status, branches, toggle, result, mode;
    BnbNodeCompare cmp;
  } cases[] = {
      {4, 3, 5001, 0, 1, 3, node_cmp_switch},  {6, 3, 5001, 1, 1, 3, node_cmp_default},
      {4, 3, 5000, 0, 0, 5, nullptr},          {4, 0, 5001, 0, 0, 5, nullptr},
      {1, 3, 5001, 0, 0, 5, nullptr},
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.rule * 100000 + cs.branches);
    Fixture F;
    BnbContext &c = F.c;
    c.node_sel_rule = cs.rule;
    c.bnb_status = cs.status;
    c.branch_count = cs.branches;
    c.anodes_switch_df = -1;
    c.openAtIncumbent = 1 << 20;
    // No switching case expects this comparator, so an unwanted or missing change shows up.
    c.nodeCompare = node_cmp_bound;
    int mode = 5;
    EXPECT_EQ(F.switch_rule(&mode, cs.toggle), cs.result);
    EXPECT_EQ(mode, cs.mode);
    EXPECT_EQ(c.nodeCompare, cs.cmp ? cs.cmp : node_cmp_bound);
  }
}

// The two thresholds differ, so a count hovering at the limit does not flip the order back and
// forth. With the limit at 1000, 1000 open nodes change nothing and 1001 start the switch; 900 is
// exactly nine tenths and keeps it, 899 ends it.
TEST(MipNodeRule, ActiveNodeSwitchStartsAboveTheLimitAndEndsBelowNineTenths) {
  Fixture F;
  BnbContext &c = F.c;
  c.node_sel_rule = 4;
  c.anodes_switch_df = 1000;
  c.nodeCompare = node_cmp_default;
  int mode = 3;
  c.open_nodes = 1000;
  EXPECT_EQ(F.switch_rule(&mode, 0), 0);
  EXPECT_EQ(c.saved_node_rule, -1);
  c.open_nodes = 1001;
  EXPECT_EQ(F.switch_rule(&mode, 0), 0);
  EXPECT_EQ(mode, 1);
  // The saved value is the mode (3), not node_sel_rule (4).
  EXPECT_EQ(c.saved_node_rule, 3);
  EXPECT_EQ(c.nodeCompare, node_cmp_bound);
  c.open_nodes = 900;
  EXPECT_EQ(F.switch_rule(&mode, 0), 0);
  EXPECT_EQ(mode, 1);
  c.open_nodes = 899;
  EXPECT_EQ(F.switch_rule(&mode, 0), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(c.saved_node_rule, -1);
  EXPECT_EQ(c.nodeCompare, node_cmp_default);
  // The heap keeps its own comparator, which must follow nodeCompare or nodes would be ordered by
  // the old rule.
  EXPECT_EQ(c.open_heap.compare, node_cmp_default);
}

// -2 x + y = -4 with y in [0, 2]: x = (4 + y) / 2 <= 3.  The right-hand side enters with
// the row's orientation; without it the bound would be -1 and cut off every solution.
TEST(MipNodeStrengthen, ImpliedUpperBoundOfANegativeCoefficientInAnEqualityRow) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::rows({{-2, 1}}, "E", {-4}, {1, 0}, {0, 0}, {10, 2}), "CI"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  ASSERT_FALSE(c.lpdata.colMatrix.empty());
  c.lpdata.rowFlags[0] |= 0x20000u;
  c.lpdata.rowSense[0] = BB_SENSE_E;
  // Starts at the column's loaded upper bound and is tightened in place.
  double U = 10.0;
  bnb_implied_upper_bound(&c, 0, &U);
  EXPECT_NEAR(U, 3.0, 1e-12);
}

TEST(MipNodeStrengthen, RowsTurnedIntoEqualitiesAreRestored) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  // The rows are prepared alike below, so this estimate decides which one is turned: 100 is far
  // above the distance of 1 between the cutoff reference 10 and the root objective 9, and 0 is
  // below it.
  float est[2] = {100.0f, 0.0f};
  c.row_dual_est = est;
  c.scores_valid = 1;
  c.bnb_status = 3;
  c.redcost_fix_cutoff = 0.5;
  c.cutoff_reference = 10.0;
  c.root_lp_objective = 9.0;
  for (int i = 0; i < 2; ++i) {
    c.lpdata.rowFlags[i] |= ROWF_INTEGRAL;
    // A row already carrying this flag would be skipped.
    c.lpdata.rowFlags[i] &= ~static_cast<unsigned>(BB_ROW_TIGHT);
    c.lpdata.rowClass[i] = ROWCLASS_BIN_UNIT;
    c.lpdata.rowSense[i] = BB_SENSE_L;
  }
  int count = 0;
  EXPECT_EQ(bnb_rows_to_equalities(&c, nullptr, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(c.work_model->pachConTypes[0], 'E');
  EXPECT_EQ(c.work_model->pachConTypes[1], 'L');
  EXPECT_TRUE(c.lpdata.rowFlags[0] & BB_ROW_TIGHT);
  EXPECT_FALSE(c.lpdata.rowFlags[1] & BB_ROW_TIGHT);
  // A flagged row is not looked at again.
  EXPECT_EQ(bnb_rows_to_equalities(&c, nullptr, &count), 0);
  // The count covers one call and is not a running total.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(node_relax_equalities(&c), 1);
  EXPECT_EQ(c.work_model->pachConTypes[0], 'L');
  // The array lives on this stack frame and is gone before t is destroyed, so the context must not
  // keep pointing to it.
  c.row_dual_est = nullptr;
}
