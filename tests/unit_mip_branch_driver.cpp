// The branching driver's passes on small contexts: the rounding conflict test shrinks
// a fixed literal set to the subset its relaxation proves infeasible (at the root with
// confirming re-solves, below it with one certificate), the objective branching trial
// leaves at most its own row in the pool, list and branch-row children carry their
// fixings and rows, and the set-row split deals a row's members into two parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// A context after its root: model loaded, set up, root solved, the tree started.
struct Root {
  MipWork t;
  BnbContext &c;
  explicit Root(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    t.run_root(lp, types);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, nullptr), 0);
    c.cur_node = c.root_node;
  }
  std::vector<int> lower() const { return {c.ipdata.intLower, c.ipdata.intLower + c.ipdata.nIntCols}; }
  std::vector<int> upper() const { return {c.ipdata.intUpper, c.ipdata.intUpper + c.ipdata.nIntCols}; }
};

// Columns a, b, c, e binary and y in [0, 1]: a + b + y >= 1 and c - y >= 0.  With a, b
// and c at 0 the rows ask y >= 1 and y <= 0, which no single row shows; releasing any
// one of the three makes the relaxation feasible, and e takes no part.
kxtest::DenseLp conflict_model(int sense) {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 0, 0, 1}, {0, 0, 1, 0, -1}}, "GG", {1, 0}, {1, 1, 1, 1, 1},
                                     {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
  if (sense == KX_MAX) {
    lp.sense = KX_MAX;
    lp.c = {-1, -1, -1, -1, -1};
  }
  return lp;
}

}  // namespace

TEST(MipConflictTest, TheCertificateLeavesTheSubsetThatCannotHold) {
  for (const int sense : {KX_MIN, KX_MAX}) {
    for (const int mode : {1, 2}) {
      SCOPED_TRACE(std::to_string(sense) + " mode " + std::to_string(mode));
      Root R(conflict_model(sense), "BBBBC");
      const std::vector<int> lo = R.lower(), up = R.upper();
      const std::vector<double> wl(R.c.work_model->padL, R.c.work_model->padL + 5),
          wu(R.c.work_model->padU, R.c.work_model->padU + 5);
      // a, b and c at 0, e at 1.
      std::vector<int> lits = {0, -1 - 3, 1, 2};
      int nfix = 0, frac = 0, solved = 0, err = 0;
      double obj = 0.0;
      const int lps = R.c.lp_count;
      const int r = node_fix_literals_solve(&R.c, 4, lits.data(), &nfix, &obj, &frac, &solved, &err, mode);
      EXPECT_EQ(r, -1);
      // Below the root one infeasible solve (confirmed once) is analysed.  At the root the
      // shrunk set is solved again (still infeasible, confirmed), one literal is released
      // by force and that solve turns feasible: the set the previous solve proved stays.
      EXPECT_EQ(R.c.lp_count - lps, mode == 1 ? 2 : 5);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(solved, 1);
      ASSERT_EQ(4 - nfix, 3);
      std::vector<int> subset(lits.begin(), lits.begin() + 3);
      std::sort(subset.begin(), subset.end());
      EXPECT_EQ(subset, (std::vector<int>{0, 1, 2}));
      // Every bound as on entry, in the context and in the working model.
      EXPECT_EQ(R.lower(), lo);
      EXPECT_EQ(R.upper(), up);
      for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(R.c.work_model->padL[j], wl[j]) << j;
        EXPECT_EQ(R.c.work_model->padU[j], wu[j]) << j;
      }
    }
  }
}

TEST(MipConflictTest, FixingsThatHoldAtAnIntegralPointOfferIt) {
  Root R(conflict_model(KX_MIN), "BBBBC");
  // a at 1 and b, c, e at 0: y = 0 gives the integral point of cost 1.
  std::vector<int> lits = {-1 - 0, 1, 2, 3};
  int nfix = 0, frac = 0, solved = 0, err = 0;
  double obj = 0.0;
  EXPECT_EQ(node_fix_literals_solve(&R.c, 4, lits.data(), &nfix, &obj, &frac, &solved, &err, 2), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(frac, 0);
  EXPECT_NEAR(obj, 1.0, 1e-9);
  EXPECT_EQ(R.c.bnb_status, 3);
  EXPECT_NEAR(R.c.incumbent_obj, 1.0, 1e-9);
}

TEST(MipConflictTest, TooFewNearlyIntegralCandidatesDoNotRunTheTest) {
  Root R(conflict_model(KX_MIN), "BBBBC");
  const int cols[] = {0, 1}, floors[] = {0, 0};
  const double fracs[] = {0.3, 0.4};
  const BranchCandidates cand{2, cols, floors, fracs};
  std::vector<int> lits;
  int count = -1, err = -1;
  double bound = 0.0;
  // The branching column itself is never a candidate: one eligible candidate is left.
  EXPECT_EQ(node_glb_literal_test(&R.c, &count, lits, 0, 1.0, cand, 1, &bound, -1, &err), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(err, 0);
}

TEST(MipObjectiveBranching, OutcomesWithoutAPointEndTheTrial) {
  struct Case {
    int outcome;
    double limit;
    int result, err;
  };
  const Case cases[] = {
      {3, -1.0, -1, 0},      {10, -1.0, -1, 0},     {4, -1.0, -2, 0},     {20, -1.0, -2, 0},
      {25, -1.0, -2, 0},     {40, -1.0, -2, 0},     {60, -1.0, -2, 0},    {12345, -1.0, -2, 0},
      {2016, -1.0, 0, 2016}, {2023, -1.0, 0, 2023}, {2001, -1.0, -3, 2001},
      {2017, 100.0, -4, 0},  {2017, 5.0, -3, 0},    {2017, -1.0, -4, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.outcome);
    int err = 0;
    EXPECT_EQ(obj_branch_outcome(k.outcome, 10.0, k.limit, &err), k.result);
    EXPECT_EQ(err, k.err);
  }
}

TEST(MipObjectiveBranching, TheTrialLeavesAtMostItsOwnRow) {
  // Costs of two magnitudes over six binaries; the relaxation sits at a fractional
  // activity of both groups.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}}, "GG", {1.5, 1.5},
                                     {1, 1, 1, 3, 3, 3}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  Root R(lp, "BBBBBB");
  const std::vector<int> lo = R.lower(), up = R.upper();
  const int before = miptest::pool_size(R.c.work_model);
  ObjBranchSides sides;
  int err = -1;
  const int r = obj_branch_trial(&R.c, 0, 0.5, R.c.node_lp.objective, nullptr, 1, R.c.root_node, &sides, &err);
  EXPECT_EQ(err, 0);
  const int after = miptest::pool_size(R.c.work_model);
  EXPECT_EQ(R.lower(), lo);
  EXPECT_EQ(R.upper(), up);
  if (r == 0) {
    EXPECT_EQ(after, before);
    EXPECT_EQ(sides.row, -1);
  } else {
    ASSERT_EQ(after, before + 1);
    EXPECT_EQ(sides.row, before);
    int state = -1, flags = 0;
    pool_get_cut(R.c.work_model, sides.row, &state, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(flags & CUT_FLAG_SKIP);
    EXPECT_EQ(state, r == 1 ? 0 : 1);
  }
}

TEST(MipListBranching, ChildrenCarryTheListedFixingsAndTheRow) {
  // Two binaries and two general integer columns.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1}}, "L", {6.5}, {-1, -1, -1, -1}, {0, 0, 0, 0}, {1, 1, 3, 3});
  Root R(lp, "IIII");
  BnbContext &c = R.c;
  const int node = c.root_node, m = c.lpdata.nRows;
  const int open0 = c.open_nodes;
  // Columns 0 and 2 at their lower bounds, 1 and 3 at their upper bounds.
  const int list[] = {0, -1 - 1, 2, -1 - 3};
  int branched = 0, replaced = 0, A = -1, B = -1;
  ASSERT_EQ(branch_list_children(&c, node, 0.5, 4, 5, 4, list, &branched, &replaced, 0.0, 0, &A, &B), 0);
  EXPECT_EQ(branched, 1);
  EXPECT_EQ(replaced, 1);  // the branching column 5 is not listed: the split goes on at A
  ASSERT_GE(A, 0);
  ASSERT_GE(B, 0);
  const BnbNodePool &pool = c.node_pool;
  // B activates the row, an inactive "BRANCH" row with flag 8.
  const int row = miptest::pool_size(c.work_model) - 1;
  EXPECT_EQ(pool.nodes[B].chg.kind, CHG_ROW_TYPE);
  EXPECT_EQ(pool.nodes[B].chg.index, m + row);
  int state = -1, flags = 0;
  pool_get_cut(c.work_model, row, &state, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(state, 0);
  EXPECT_TRUE(flags & CUT_FLAG_SKIP);
  // A: the binaries on its chain, the first general integer as its change, the second
  // on a node between the node and A.
  std::vector<int> chain;
  for (int e = pool.nodes[A].bin_head; e >= 0; e = pool.bins[e].next) chain.push_back(pool.bins[e].value);
  std::sort(chain.begin(), chain.end());
  EXPECT_EQ(chain, (std::vector<int>{-1 - 0, 1}));  // column 0 down, column 1 up
  EXPECT_EQ(pool.nodes[A].chg.kind, CHG_INT_UB);
  EXPECT_EQ(pool.nodes[A].chg.index, 2);
  EXPECT_EQ(pool.nodes[A].chg.new_, 0);
  const int N = pool.nodes[A].parent;
  ASSERT_NE(N, node);
  EXPECT_EQ(pool.nodes[N].parent, node);
  EXPECT_EQ(pool.nodes[N].chg.kind, CHG_INT_LB);
  EXPECT_EQ(pool.nodes[N].chg.index, 3);
  EXPECT_EQ(pool.nodes[N].chg.new_, 3);
  EXPECT_EQ(pool.nodes[node].child1, N);
  EXPECT_EQ(pool.nodes[node].child2, B);
  // A is handed back for the column split: only B is open.
  EXPECT_TRUE(pool.nodes[A].flags & NODE_SETTLED);
  EXPECT_EQ(c.open_nodes, open0 + 1);
}

TEST(MipListBranching, AnEmptyListMakesNothingAndModeOneOneRowNode) {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1}}, "L", {1.5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1});
  Root R(lp, "BBB");
  BnbContext &c = R.c;
  int branched = -1, replaced = -1, A = 0, B = 0;
  const int before = miptest::pool_size(c.work_model);
  EXPECT_EQ(branch_list_children(&c, c.root_node, 0.5, 3, 0, 0, nullptr, &branched, &replaced, 0.0, 0, &A, &B), 0);
  EXPECT_EQ(branched, 0);
  EXPECT_EQ(miptest::pool_size(c.work_model), before);
  // Mode 1: one settled node below the node, at its depth, that carries the row.
  const int list[] = {1, 2};
  ASSERT_EQ(branch_list_children(&c, c.root_node, 0.5, 3, 0, 2, list, &branched, &replaced, 2.0, 1, &A, &B), 0);
  EXPECT_EQ(branched, 1);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(A, -1);
  const BnbNode &b = c.node_pool.nodes[B];
  EXPECT_EQ(b.depth, c.node_pool.nodes[c.root_node].depth);
  EXPECT_TRUE(b.flags & NODE_SETTLED);
  EXPECT_EQ(b.chg.kind, CHG_ROW_TYPE);
  EXPECT_EQ(c.node_pool.nodes[c.root_node].child2, B);
}

TEST(MipBranchRowChildren, TheDownSideAtItsCornerBecomesFixings) {
  // Three binaries and one general integer column.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1}}, "G", {1.5}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 4});
  Root R(lp, "IIII");
  BnbContext &c = R.c;
  const int entries[] = {0, 1, 2, 3};
  int row = -1;
  ASSERT_EQ(branch_cut_add(&c, 4, entries, &row), 1);
  ObjBranchSides sides;
  sides.row = row;
  sides.rhs_down = 0.0;  // every member at its lower bound
  sides.rhs_up = 1.0;
  sides.obj_down = sides.obj_up = c.node_lp.objective;
  sides.down_at_corner = 1;
  sides.continue_up = 1;
  const int node = c.root_node, open0 = c.open_nodes, held0 = c.heldCount1;
  int D = -1, U = -1;
  ASSERT_EQ(branch_row_children(&c, node, row, 4, 0, sides, &D, &U), 0);
  const BnbNodePool &pool = c.node_pool;
  // D: the first member its own change, the other binaries on its chain, the general
  // integer on a node between the node and D.
  EXPECT_EQ(pool.nodes[D].chg.kind, CHG_INT_UB);
  EXPECT_EQ(pool.nodes[D].chg.index, 0);
  int chain = 0;
  for (int e = pool.nodes[D].bin_head; e >= 0; e = pool.bins[e].next) ++chain;
  EXPECT_EQ(chain, 2);
  const int N = pool.nodes[D].parent;
  ASSERT_NE(N, node);
  EXPECT_EQ(pool.nodes[N].chg.index, 3);
  EXPECT_EQ(pool.nodes[N].chg.new_, 0);
  // U goes on with the column split: only D is queued, in the selected list.
  EXPECT_EQ(pool.nodes[U].chg.kind, CHG_CUT_G);
  EXPECT_TRUE(pool.nodes[U].flags & NODE_SETTLED);
  EXPECT_EQ(c.open_nodes, open0 + 1);
  EXPECT_EQ(c.heldCount1, held0 + 1);
}

TEST(MipBranchRowChildren, ChildrenBeyondTheSelectedListWaitInTheHeap) {
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1}}, "G", {1.5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1});
  Root R(lp, "BBB");
  BnbContext &c = R.c;
  const int entries[] = {0, 1, 2};
  int row = -1;
  ASSERT_EQ(branch_cut_add(&c, 3, entries, &row), 1);
  ObjBranchSides sides;
  sides.rhs_down = 1.0;
  sides.rhs_up = 2.0;
  // The first selected list is full: both children go to the open-node heap.
  const int held0 = c.heldCount1;
  for (int i = held0; i < 4; ++i) c.heldNodes1[i] = c.root_node;
  c.heldCount1 = 4;
  int D = -1, U = -1;
  ASSERT_EQ(branch_row_children(&c, c.root_node, row, 3, 0, sides, &D, &U), 0);
  EXPECT_EQ(c.heldCount1, 4);
  EXPECT_TRUE(c.node_pool.nodes[D].flags & NODE_OPEN);
  EXPECT_TRUE(c.node_pool.nodes[U].flags & NODE_OPEN);
  EXPECT_EQ(c.node_pool.nodes[D].chg.kind, CHG_CUT_L);
  EXPECT_EQ(c.node_pool.nodes[D].chg.new_, 1);
  c.heldCount1 = held0;
}

TEST(MipSetRowSplit, MembersAreDealtIntoTwoParts) {
  // One set row over eight binaries.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1, 1, 1, 1, 1}}, "L", {1}, {-1, -1, -1, -1, -1, -1, -1, -1},
                                     {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1});
  Root R(lp, "BBBBBBBB");
  BnbContext &c = R.c;
  ASSERT_EQ(c.lpdata.rowClass[0], 3);
  ASSERT_TRUE(c.col_set_row && c.col_set_row[0] != 0);
  // Every free member besides column 0 a candidate, fractionality decreasing.
  const int cols[] = {1, 2, 3, 4, 5, 6, 7};
  const int floors[] = {0, 0, 0, 0, 0, 0, 0};
  const double fracs[] = {0.5, 0.4, 0.3, 0.2, 0.15, 0.1, 0.05};
  int side = 0, child = -1;
  BranchCandidates cand{7, cols, floors, fracs};
  ASSERT_EQ(node_setrow_split(&c, 0, cand, &side, &child), 0);
  EXPECT_EQ(child, 1);  // the branching column is off at 0: its down child is split
  const std::vector<int> &marks = c.setrow_split_marks;
  const std::vector<int> want = {0, 1, -1, -1, 1, -1, 1, -1};
  for (int q = 0; q < 8; ++q) EXPECT_EQ(marks[q], want[q]) << q;
  EXPECT_EQ(side, 1);  // the +1 part (three members) is the smaller one
  // Four free members besides the column are too few.
  cand.count = 4;
  c.ipdata.intUpper[c.ipdata.colToInt[5]] = 0;
  c.ipdata.intUpper[c.ipdata.colToInt[6]] = 0;
  c.ipdata.intUpper[c.ipdata.colToInt[7]] = 0;
  EXPECT_EQ(node_setrow_split(&c, 0, cand, &side, &child), -1);
  // A column without a set row never qualifies.
  c.col_set_row[0] = 0;
  EXPECT_EQ(node_setrow_split(&c, 0, cand, &side, &child), -1);
}
