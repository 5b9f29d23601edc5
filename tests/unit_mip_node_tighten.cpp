// Node tightening: fixings implied through the conflict graph and set rows, reduced-cost
// fixing from stored vectors at the root and below it, the integer equality rows of node
// probing, single-column tightening and integral continuous bounds.
#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"


namespace {

// A tree context that fixes columns and moves to a child of the root.
struct Ctx : miptest::TreeContext {
  using TreeContext::TreeContext;
  void fix(int j, int v) {
    const int k = slot(j);
    prop_int_lb_changed(&c.lpdata, j, c.ipdata.intLower[k], v);
    c.ipdata.intLower[k] = v;
    prop_int_ub_changed(&c.lpdata, j, c.ipdata.intUpper[k], v);
    c.ipdata.intUpper[k] = v;
  }
  // A child of the root branching on column j (up: j >= 1), the working model moved
  // there.
  int child(int j) {
    const int root = c.root_node;
    EXPECT_EQ(node_branch_int(&c, root, 2, j, 0, 0.5, nullptr, nullptr), 0);
    const int upChild = c.node_pool.nodes[root].child1;
    int report = 0;
    EXPECT_EQ(node_common_ancestor(root, upChild, &c, &report), 0);
    c.cur_node = upChild;
    return upChild;
  }
};

// Four binaries, no rows that bind: x0 + x1 + x2 + x3 <= 4.
kxtest::DenseLp four_binaries() {
  return miptest::rows({{1, 1, 1, 1}}, "L", {4}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1});
}

}  // namespace

// Edges {x0=1, x1=1} and {x1=0, x2=0}: x0 at 1 fixes x1 to 0 and then x2 to 1; a fixed
// x2 = 0 makes it a contradiction.  Without a graph nothing follows.
TEST(MipNodeTighten, ImpliedFixingsWalkTheConflictGraph) {
  Ctx S(four_binaries(), "IIII");
  BnbContext &c = S.c;
  EXPECT_EQ(prop_implied_fixings(&c, 0, nullptr), 0);
  if (!c.conflict_graph) c.conflict_graph = cgraph_create(4, 16);
  ASSERT_NE(c.conflict_graph, nullptr);
  ASSERT_EQ(cgraph_add_edge(c.conflict_graph, 0, 1, 1, 0), 1);
  ASSERT_EQ(cgraph_add_edge(c.conflict_graph, 1 + 4, 2 + 4, 1, 0), 1);
  EXPECT_EQ(prop_implied_fixings(&c, 0, nullptr), 0);  // x0 open
  S.fix(0, 1);
  std::vector<int> queue(4);
  EXPECT_EQ(prop_implied_fixings(&c, 0, queue.data()), 2);
  EXPECT_EQ(S.up(1), 0);
  EXPECT_EQ(S.lo(2), 1);
  EXPECT_EQ(S.lo(3), 0);
  EXPECT_EQ(S.up(3), 1);
  // x2 already at 0: the walk meets a contradiction.
  Ctx T(four_binaries(), "IIII");
  T.c.conflict_graph = cgraph_create(4, 16);
  ASSERT_EQ(cgraph_add_edge(T.c.conflict_graph, 0, 1, 1, 0), 1);
  ASSERT_EQ(cgraph_add_edge(T.c.conflict_graph, 1 + 4, 2 + 4, 1, 0), 1);
  T.fix(2, 0);
  T.fix(0, 1);
  EXPECT_EQ(prop_implied_fixings(&T.c, 0, nullptr), -1);
}

// At the root the implied fixings change the working model at once; below it a fixed
// binary becomes a bin-node entry of the node, and the global bounds stay.
TEST(MipNodeTighten, FixImplicationsAtTheRootAndAtANode) {
  Ctx S(four_binaries(), "IIII");
  BnbContext &c = S.c;
  c.conflict_graph = cgraph_create(4, 16);
  ASSERT_EQ(cgraph_add_edge(c.conflict_graph, 0, 1, 1, 0), 1);
  S.fix(0, 1);
  int count = 0;
  ASSERT_EQ(prop_fix_implications(&c, 0, nullptr, -1, &count, c.col_lb, c.col_ub, nullptr, nullptr, nullptr,
                                  nullptr),
            0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(S.up(1), 0);
  EXPECT_EQ(c.work_model->padU[1], 0.0);
  EXPECT_EQ(c.col_ub[1], 0.0);

  Ctx T(four_binaries(), "IIII");
  BnbContext &d = T.c;
  d.conflict_graph = cgraph_create(4, 16);
  ASSERT_EQ(cgraph_add_edge(d.conflict_graph, 2, 3, 1, 0), 1);  // x2 = 1 excludes x3 = 1
  const int node = T.child(2);
  ASSERT_EQ(T.lo(2), 1);
  const int used = d.node_pool.used;
  ASSERT_EQ(prop_fix_implications(&d, 2, nullptr, node, &count, d.col_lb, d.col_ub, nullptr, nullptr, nullptr,
                                  nullptr),
            0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(T.up(3), 0);
  EXPECT_EQ(d.node_pool.used, used);  // no new node
  EXPECT_GE(d.node_pool.nodes[node].bin_head, 0);
  EXPECT_EQ(d.col_ub[3], 1.0);
  ASSERT_EQ(node_flush_bounds(&d, d.fwork), 0);
  EXPECT_EQ(d.work_model->padU[3], 0.0);
}

// A set-packing row x0 + x1 + x2 <= 1: x0 at 1 fixes the others to 0; at 0 nothing.
TEST(MipNodeTighten, SetRowPartners) {
  for (int v : {1, 0}) {
    Ctx S(miptest::rows({{1, 1, 1}}, "L", {1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III");
    BnbContext &c = S.c;
    c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
    S.fix(0, v);
    int count = -5;
    ASSERT_EQ(bnb_fix_set_row_partners(&c, 0, -1, &count), 0);
    EXPECT_EQ(count, v ? 2 : 0);
    EXPECT_EQ(S.up(1), v ? 0 : 1);
    EXPECT_EQ(S.up(2), v ? 0 : 1);
    // The probing form fixes globally, the working model too.
    Ctx T(miptest::rows({{1, 1, 1}}, "L", {1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III");
    T.c.lpdata.rowClass[0] = ROWCLASS_SETPACK;
    T.fix(0, v);
    int err = -1;
    EXPECT_EQ(prop_fix_set_row_partners(0, &T.c, nullptr, nullptr, nullptr, &err), v ? 2 : 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(T.c.work_model->padU[2], v ? 0.0 : 1.0);
    // Signs of the column in marked set rows; none without marks.
    std::vector<int> mark(1, 1);
    EXPECT_EQ(prop_set_row_signs(0, &c, mark.data()), c.col_set_row && c.col_set_row[0] == 0 ? 0 : 4);
    EXPECT_EQ(prop_set_row_signs(0, &c, nullptr), 0);
  }
}

// A column with cost 0 and one 'L' row with a positive coefficient can go to its lower
// bound, unless a conflict edge sits on its zero literal; a negative cost pulls a column
// up, which the 'L' row forbids.
TEST(MipNodeTighten, DualFixDirection) {
  Ctx S(miptest::rows({{1, 1}}, "L", {1.5}, {0, -1}, {0, 0}, {1, 1}), "II");
  BnbContext &c = S.c;
  EXPECT_EQ(prop_dual_fix_direction(&c, 0, nullptr), 1);
  EXPECT_EQ(prop_dual_fix_direction(&c, 1, nullptr), 0);
  if (!c.conflict_graph) c.conflict_graph = cgraph_create(2, 8);
  ASSERT_EQ(cgraph_add_edge(c.conflict_graph, 0 + 2, 1, 1, 0), 1);
  EXPECT_EQ(prop_dual_fix_direction(&c, 0, nullptr), 0);
}

// Reduced-cost fixing from a stored vector: with an incumbent of 10 and a dual bound of
// 9 (gap 1), a binary whose reduced cost is 3 is fixed at 0, one with reduced cost 0.5
// stays; at the root the change is global, at a node it is a bin-node entry and a
// general integer gets a change node.  An unbounded continuous column with a reduced
// cost that matters stops the fixing.
TEST(MipNodeTighten, RedcostFixNode) {
  auto model = [](double contUpper) {
    return miptest::rows({{1, 1, 1, 1}}, "L", {50}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 8, contUpper});
  };
  const std::vector<double> rc = {3, 0.5, 2, 0};
  {
    Ctx S(model(5), "IIIC");
    BnbContext &c = S.c;
    c.bnb_status = 3;
    c.incumbent_val = 10;
    c.redcost_fix_cutoff_tree = 0.9;
    EXPECT_EQ(bnb_redcost_fix_node(&c, 9, rc.data(), -1, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(S.up(0), 0);
    EXPECT_EQ(S.up(1), 1);
    EXPECT_EQ(S.up(2), 0);
    EXPECT_EQ(c.work_model->padU[0], 0.0);
    EXPECT_EQ(c.col_ub[2], 0.0);
  }
  {
    Ctx S(model(5), "IIIC");
    BnbContext &c = S.c;
    c.bnb_status = 3;
    c.incumbent_val = 10;
    c.redcost_fix_cutoff_tree = 0.9;
    ASSERT_EQ(node_branch_int(&c, c.root_node, 2, 1, 0, 0.5, nullptr, nullptr), 0);
    const int node = c.node_pool.nodes[c.root_node].child1;
    int report = 0;
    ASSERT_EQ(node_common_ancestor(c.root_node, node, &c, &report), 0);
    c.cur_node = node;
    const int used = c.node_pool.used;
    std::vector<int> upN(c.ipdata.nIntCols, 0), downN(c.ipdata.nIntCols, 0);
    EXPECT_EQ(bnb_redcost_fix_node(&c, 9, rc.data(), node, upN.data(), downN.data(), nullptr), 2);
    EXPECT_GE(c.node_pool.nodes[node].bin_head, 0);  // x0 on the node's chain
    EXPECT_EQ(c.node_pool.used, used + 1);           // x2 on a change node
    EXPECT_GT(downN[S.slot(2)], 0);
    EXPECT_EQ(c.col_ub[0], 1.0);
    EXPECT_EQ(c.col_ub[2], 8.0);
    EXPECT_EQ(S.up(0), 0);
    EXPECT_EQ(S.up(2), 0);
  }
  {
    Ctx S(model(1e30), "IIIC");
    BnbContext &c = S.c;
    c.bnb_status = 3;
    c.incumbent_val = 10;
    c.redcost_fix_cutoff_tree = 0.9;
    const std::vector<double> rc2 = {3, 0.5, 2, -1};
    EXPECT_EQ(bnb_redcost_fix_node(&c, 9, rc2.data(), -1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(S.up(0), 1);
  }
}

// The stored-vector fixing of the root: nothing without an incumbent or cutoff while the
// objective has costs; with an incumbent the same fixings as above, and a stored bound
// above the limit proves the root infeasible.
TEST(MipNodeTighten, RedcostFixStored) {
  Ctx S(miptest::rows({{1, 1, 1}}, "L", {50}, {1, 1, 1}, {0, 0, 0}, {1, 1, 8}), "III");
  BnbContext &c = S.c;
  c.redcost_fix_cutoff = 0.9;
  const std::vector<double> rc = {3, 0.5, 2};
  EXPECT_EQ(bnb_redcost_fix_stored(&c, 9, rc.data(), nullptr), 0);
  c.bnb_status = 3;
  c.incumbent_val = 10;
  EXPECT_EQ(bnb_redcost_fix_stored(&c, 11, rc.data(), nullptr), -1);
  EXPECT_EQ(bnb_redcost_fix_stored(&c, 9, rc.data(), nullptr), 2);
  EXPECT_EQ(S.up(0), 0);
  EXPECT_EQ(S.up(1), 1);
  EXPECT_EQ(S.up(2), 0);
  EXPECT_EQ(c.work_model->padU[2], 0.0);
}

// One free binary and one other free column: 1 whatever the right-hand side; a third
// free column gives 0; a 'G' row is read with its signs reversed.
TEST(MipNodeTighten, RowSingleBinary) {
  Ctx S(miptest::rows({{2, -3, 0}, {2, -3, 1}, {2, -3, 0}}, "LLG", {7, 7, 7}, {1, 1, 1}, {0, 0, 0},
                      {1, 10, 10}),
        "ICC");
  BnbContext &c = S.c;
  int y, x;
  double ay, ax, r;
  EXPECT_TRUE(bnb_row_single_binary(&c, 0, &y, &x, &ay, &ax, &r));
  EXPECT_EQ(y, 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(ay, 2);
  EXPECT_EQ(ax, -3);
  EXPECT_EQ(r, 7);
  EXPECT_FALSE(bnb_row_single_binary(&c, 1, &y, &x, &ay, &ax, &r));
  EXPECT_TRUE(bnb_row_single_binary(&c, 2, &y, &x, &ay, &ax, &r));
  EXPECT_EQ(ay, -2);
  EXPECT_EQ(r, -7);
}

// A knapsack row of binaries whose reduced costs all exceed half the gap: at most one
// can leave its preferred value 0, and only x0 (coefficient 5 > capacity 4 at the least
// activity with x1 at 1) cannot; with a gap above the two largest reduced costs the row
// is left alone.
TEST(MipNodeTighten, RedcostFixRows) {
  Ctx S(miptest::rows({{-5, -2, -2}}, "G", {-4}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III");
  BnbContext &c = S.c;
  c.lpdata.rowClass[0] = ROWCLASS_BIN_KNAP;
  const std::vector<double> rc = {1, 1, 1};
  EXPECT_EQ(bnb_redcost_fix_rows(&c, rc.data(), 0, 5.0, 1.0, nullptr, nullptr), 0);
  EXPECT_EQ(S.up(0), 1);
  EXPECT_EQ(bnb_redcost_fix_rows(&c, rc.data(), 0, 1.5, 1.0, nullptr, nullptr), 1);
  EXPECT_EQ(S.up(0), 0);
  EXPECT_EQ(S.up(1), 1);
  EXPECT_EQ(S.up(2), 1);
}

// Integer equality rows at the root: 3x + 3y - 2z = 6 over [0, 5] gives 2z = 0 (mod 3),
// so z in [0, 3] with the congruence stored; with right-hand side 4 nothing follows.
TEST(MipNodeTighten, IntegerEqualityCongruences) {
  for (double b : {6.0, 4.0}) {
    Ctx S(miptest::rows({{3, 3, -2}}, "E", {b}, {1, 1, 1}, {0, 0, 0}, {5, 5, 5}), "III");
    BnbContext &c = S.c;
    c.lpdata.rowClass[0] = ROWCLASS_INT_GENERAL;
    c.ipdata.colToInt[c.lpdata.nCols + 0] = 0;  // the row's slack is integral
    int newNodes = 0, changes = 0, result = 0;
    ASSERT_EQ(prop_int_equality_rows(&c, -1, &newNodes, &changes, &result, 0, nullptr, nullptr, nullptr,
                                     c.col_lb, c.col_ub),
              0);
    EXPECT_GE(result, 0);
    EXPECT_EQ(S.up(2), b == 6.0 ? 3 : 5) << b;
    if (b == 6.0) {
      ASSERT_NE(c.congruence_coef, nullptr);
      EXPECT_EQ(c.congruence_coef[2], 2);
      EXPECT_EQ(c.congruence_modulus[2], 3);
      EXPECT_EQ(c.work_model->padU[2], 3.0);
    }
    // With strict nothing is done.
    EXPECT_EQ(prop_int_equality_rows(&c, -1, &newNodes, &changes, &result, 1, nullptr, nullptr, nullptr,
                                     c.col_lb, c.col_ub),
              0);
  }
}

// The overshoot step: 4x - 3y = 2 with x, y in [0, 5]: x = 0 would need y < 0, so y
// rises (activity at the lower bounds 0 needs 2 < 4 from x, 4 - 2 = 2 absorbed by y).
TEST(MipNodeTighten, IntegerEqualityOvershoot) {
  Ctx S(miptest::rows({{4, -3}}, "E", {2}, {1, 1}, {0, 0}, {5, 5}), "II");
  BnbContext &c = S.c;
  c.lpdata.rowClass[0] = ROWCLASS_INT_GENERAL;
  int newNodes = 0, changes = 0, result = 0;
  ASSERT_EQ(prop_int_equality_rows(&c, -1, &newNodes, &changes, &result, 0, nullptr, nullptr, nullptr,
                                   c.col_lb, c.col_ub),
            0);
  EXPECT_EQ(S.lo(1), 1);  // 4x = 2 + 3y needs y >= 1 (y = 2, x = 2 is a solution)
  EXPECT_EQ(S.lo(0), 0);
}

// One column from its rows: x0 + x1 + x2 <= 8 with x0 >= 5 gives x2 <= 3; the result
// counts the change (and a fixing).
TEST(MipNodeTighten, TightenIntColumn) {
  Ctx S(miptest::rows({{1, 1, 1}}, "L", {8}, {1, 2, 1}, {5, 0, 0}, {10, 1, 6}), "III");
  BnbContext &c = S.c;
  BbIpData &ip = c.ipdata;
  EXPECT_EQ(prop_tighten_int_column(2, &c.lpdata, nullptr, 1e-6, 0, 0, 0, ip.colToInt, ip.intLower,
                                    ip.intUpper, c.row_rhs, c.col_lb, c.col_ub, nullptr, 0),
            1);
  EXPECT_EQ(S.up(2), 3);
  EXPECT_EQ(c.col_ub[2], 6.0);  // without writeBack
  S.fix(1, 1);
  miptest::recompute_activities(c);
  prop_int_lb_changed(&c.lpdata, 2, ip.intLower[S.slot(2)], 2);
  ip.intLower[S.slot(2)] = 2;
  EXPECT_EQ(prop_tighten_int_column(2, &c.lpdata, nullptr, 1e-6, 0, 0, 0, ip.colToInt, ip.intLower,
                                    ip.intUpper, c.row_rhs, c.col_lb, c.col_ub, nullptr, 1),
            2);
  EXPECT_EQ(S.up(2), 2);
  EXPECT_EQ(c.col_ub[2], 2.0);
  EXPECT_EQ(prop_tighten_int_column(1, &c.lpdata, nullptr, 1e-6, 0, 0, 0, ip.colToInt, ip.intLower,
                                    ip.intUpper, c.row_rhs, c.col_lb, c.col_ub, nullptr, 1),
            0);  // fixed
}

// Integral-valued continuous columns: a lower bound 2.0000001 stays, 2.3 rises to 3, an
// upper bound 4.7 falls to 4; bounds equal to the reference are left alone.
TEST(MipNodeTighten, RoundIntegralBounds) {
  Ctx S(miptest::rows({{1, 1}}, "L", {20}, {1, 1}, {0, 0}, {10, 10}), "CI");
  BnbContext &c = S.c;
  c.lpdata.colFlags[0] |= 8u;
  struct Case { double lb, ub; int want; double wantLb, wantUb; };
  for (const Case &k : {Case{2.0000001, 4.7, 1, 2.0000001, 4}, Case{2.3, 9, 1, 3, 9}, Case{1, 9, 0, 1, 9}}) {
    std::vector<double> lb = {k.lb, 0}, ub = {k.ub, 10}, lbRef = {0, 0}, ubRef = {9, 10};
    int err = -1;
    EXPECT_EQ(prop_round_integral_bounds(&c, lb.data(), ub.data(), lbRef.data(), ubRef.data(), 0, &err),
              k.want)
        << k.lb;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(lb[0], k.wantLb) << k.lb;
    EXPECT_EQ(ub[0], k.wantUb) << k.lb;
  }
}

// A deduction on the column and side of the node's own change tightens that change: a
// change node above the node would keep the node's own bound as its old value, and the
// bound would survive leaving the node.  After x0 >= 5 (the node) and x0 >= 7 (deduced),
// the sibling sees x0 in [2, 4] and the node x0 >= 7 again.
TEST(MipNodeTighten, DeductionOnTheNodesOwnChange) {
  Ctx S(miptest::rows({{1, 1, 1}}, "L", {20}, {1, 2, 1}, {2, 0, 0}, {10, 1, 6}), "III");
  BnbContext &c = S.c;
  const int root = c.root_node;
  ASSERT_EQ(node_branch_int(&c, root, 2, 0, 4, 0.5, nullptr, nullptr), 0);
  const int up = c.node_pool.nodes[root].child1, down = c.node_pool.nodes[root].child2;
  int report = 0;
  ASSERT_EQ(node_common_ancestor(root, up, &c, &report), 0);
  c.cur_node = up;
  ASSERT_EQ(S.lo(0), 5);
  const int used = c.node_pool.used;
  std::vector<int> lowerChild(c.ipdata.nIntCols, 0), upperChild(c.ipdata.nIntCols, 0);
  int newNodes = 0, changes = 0, result = 0;
  ASSERT_EQ(prop_record_node_bound(&c, S.slot(0), 0, 1, 1, 5, 6.5, 5, 7, 0, 1, 10, 10, 10, 10, up, &newNodes,
                                   &changes, &result, 0, lowerChild.data(), upperChild.data(), c.col_lb,
                                   c.col_ub),
            0);
  EXPECT_EQ(newNodes, 0);
  EXPECT_EQ(c.node_pool.used, used);
  EXPECT_EQ(S.lo(0), 7);
  EXPECT_EQ(c.node_pool.nodes[up].chg.old, 2);
  ASSERT_EQ(node_common_ancestor(up, down, &c, &report), 0);
  c.cur_node = down;
  EXPECT_EQ(S.lo(0), 2);
  EXPECT_EQ(S.up(0), 4);
  ASSERT_EQ(node_common_ancestor(down, up, &c, &report), 0);
  c.cur_node = up;
  EXPECT_EQ(S.lo(0), 7);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(c.work_model->padL[0], 7.0);
  EXPECT_EQ(c.col_lb[0], 2.0);
}
