// Bound propagation of branch and bound: rounding of implied bounds and congruences,
// implied bounds of a column from its rows, the objective over the box, and deduced
// bounds recorded on the tree so that they hold for the node's subtree only.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/vub_records.h"
#include "mip/tree/node_loop.h"
#include "mip/tree/search.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min x0 + 2 x1 + x2, x0 + x1 + x2 <= 8, x0 integer in [2, 10], x1 binary, x2 integer
// in [0, 6]; a set-up context with a started tree.
struct Small {
  MipWork t;
  BnbContext &c;
  Small() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::rows({{1, 1, 1}}, "L", {8}, {1, 2, 1}, {2, 0, 0}, {10, 1, 6}), "III"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    miptest::recompute_activities(c);
  }
  int slot(int j) const { return c.ipdata.colToInt[j]; }
};

}  // namespace

TEST(MipPropagate, ImpliedBoundsRoundWithTheirTolerance) {
  struct Case { double v; bool lower; int want; };
  for (const Case &k : {Case{2.00005, true, 2}, Case{2.0002, true, 3}, Case{2.99995, false, 3},
                        Case{2.5, false, 2}, Case{-1.5, true, -1}, Case{-1.5, false, -2}}) {
    const int got = k.lower ? prop_round_implied_lower(k.v, 1e-6) : prop_round_implied_upper(k.v, 1e-6);
    EXPECT_EQ(got, k.want) << k.v << " " << k.lower;
  }
}

TEST(MipPropagate, CongruencesRoundBothBounds) {
  Small S;
  BnbContext &c = S.c;
  const int k = S.slot(2);
  c.ipdata.intLower[k] = 1;
  c.ipdata.intUpper[k] = 7;
  int lo = 1, up = 7;
  prop_round_bounds_to_divisor2(&c, 2, 2, 4, &lo, &up);  // 2x = 0 (mod 4)
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(up, 6);
  struct Case { int m, d, lo, up, wantLo, wantUp; };
  for (const Case &t : {Case{3, 6, 1, 5, 2, 4}, Case{3, 6, 2, 4, 2, 4}, Case{1, 2, 7, 7, 8, 6},
                        Case{3, 4, -2147482999, -2147482001, -2147482996, -2147482004}}) {
    int a = t.lo, b = t.up;
    prop_round_bounds_to_divisor(&c, 0, t.m, t.d, &a, &b, t.lo, t.up);
    EXPECT_EQ(a, t.wantLo) << t.m << " " << t.d << " " << t.lo;
    EXPECT_EQ(b, t.wantUp) << t.m << " " << t.d << " " << t.up;
  }
}

TEST(MipPropagate, RowsImplyColumnBounds) {
  Small S;
  BnbContext &c = S.c;
  BbLpData &lp = c.lpdata;
  BbIpData &ip = c.ipdata;
  // x0 + x1 + x2 <= 8 with x0 >= 2 and x1 >= 0 gives x2 <= 6 (its own bound) and, once
  // x0 >= 5, x2 <= 3.
  int nFixed = 0;
  prop_int_lb_changed(&lp, 0, ip.intLower[S.slot(0)], 5);
  ip.intLower[S.slot(0)] = 5;
  ASSERT_EQ(prop_tighten_from_rows(&lp, nullptr, ip.nIntCols, 1e-6, 0, 0, 0, ip.intCols, ip.colToInt,
                                   ip.intLower, ip.intUpper, c.row_rhs, c.col_lb, c.col_ub, nullptr,
                                   nullptr, nullptr, &nFixed, 0, 0),
            1);
  EXPECT_EQ(ip.intUpper[S.slot(2)], 3);
  EXPECT_EQ(ip.intUpper[S.slot(0)], 8);
  // x0 >= 9 leaves x2 below its lower bound: infeasible.
  prop_int_lb_changed(&lp, 0, ip.intLower[S.slot(0)], 9);
  ip.intLower[S.slot(0)] = 9;
  EXPECT_EQ(prop_tighten_from_rows(&lp, nullptr, ip.nIntCols, 1e-6, 0, 0, 0, ip.intCols, ip.colToInt,
                                   ip.intLower, ip.intUpper, c.row_rhs, c.col_lb, c.col_ub, nullptr,
                                   nullptr, nullptr, &nFixed, 0, 0),
            -1);
}

TEST(MipPropagate, ObjectiveOverTheBox) {
  Small S;
  BnbContext &c = S.c;
  // c = (1, -2, 0), bounds [0, 3] and [1, 4]: 5 + 0 - 8; an infinite upper bound of the
  // second column is counted instead.
  const double cost[] = {1, -2, 0};
  std::vector<int> lo(3, 0), up(3, 0);
  lo[S.slot(0)] = 0; up[S.slot(0)] = 3;
  lo[S.slot(1)] = 1; up[S.slot(1)] = 4;
  int nInf = -1;
  EXPECT_DOUBLE_EQ(prop_row_min_activity(&c, cost, 5, lo.data(), up.data(), c.col_lb, c.col_ub, &nInf), -3);
  EXPECT_EQ(nInf, 0);
  up[S.slot(1)] = 2147483647;
  EXPECT_DOUBLE_EQ(prop_row_min_activity(&c, cost, 5, lo.data(), up.data(), c.col_lb, c.col_ub, &nInf), 5);
  EXPECT_EQ(nInf, 1);
  // The objective of the model over its box is 2: an incumbent better by 1e-3 proves the
  // node infeasible, one better by 5e-5 fixes every column at its cheaper bound.
  c.bnb_status = 3;
  std::vector<int> L(c.ipdata.intLower, c.ipdata.intLower + 3), U(c.ipdata.intUpper, c.ipdata.intUpper + 3);
  c.incumbent_val = 2 - 1e-3;
  EXPECT_EQ(prop_objective_bound(&c, 0, c.work_model->padC, L.data(), U.data(), c.col_lb, c.col_ub), -1);
  c.incumbent_val = 2 - 5e-5;
  EXPECT_EQ(prop_objective_bound(&c, 0, c.work_model->padC, c.ipdata.intLower, c.ipdata.intUpper, c.col_lb,
                                 c.col_ub),
            3);
  EXPECT_EQ(c.ipdata.intUpper[S.slot(0)], 2);
  EXPECT_EQ(c.ipdata.intUpper[S.slot(1)], 0);
  EXPECT_EQ(c.ipdata.intUpper[S.slot(2)], 0);
}

// The switch step of the objective test: x1 <= 4 x0, x0 binary, x1 integer in [0, 4],
// estimate -x1.  With x1's integer bounds at [0, 1] the box sum is -1; against an
// incumbent of 0.5 switching x1 off loses 1, within the gap of 1.5, so x0 stays open
// (x0 = x1 = 0 beats the incumbent).  Measured on x1's f64 range [0, 4], the loss of 4
// fixed x0 at 1.  With the integer bounds [0, 4] and an incumbent of -0.5 the loss 4
// passes the gap of 3.5 and x0 is fixed at 1.
TEST(MipPropagate, SwitchStepTakesTheIntegerBoundsOfTheColumn) {
  MipWork t;
  BnbContext &c = *t.ctx;
  ASSERT_EQ(t.load(miptest::rows({{-4, 1}}, "L", {0}, {0, -1}, {0, 0}, {1, 4}), "BI"), 0);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  miptest::recompute_activities(c);
  const int k0 = c.ipdata.colToInt[0], k1 = c.ipdata.colToInt[1];
  ASSERT_GE(k0, 0);
  ASSERT_GE(k1, 0);
  VubRecord rec{0, 1, -1, 0, 0.0};
  const VubList kept = c.vub_rows;
  c.vub_rows = VubList{&rec, nullptr, 1, 0};
  c.bnb_status = 3;
  const double cost[] = {0, -1};
  struct Case {
    int up1;
    double incumbent;
    int fixings;
  };
  for (const Case &k : {Case{1, 0.5, 0}, Case{4, -0.5, 1}}) {
    SCOPED_TRACE(k.up1);
    c.incumbent_val = k.incumbent;
    std::vector<int> lo(c.ipdata.intLower, c.ipdata.intLower + c.ipdata.nIntCols);
    std::vector<int> up(c.ipdata.intUpper, c.ipdata.intUpper + c.ipdata.nIntCols);
    up[k1] = k.up1;
    EXPECT_EQ(prop_objective_bound(&c, 0, cost, lo.data(), up.data(), c.col_lb, c.col_ub), k.fixings);
    EXPECT_EQ(lo[k0], k.fixings);
  }
  c.vub_rows = kept;
}

// Dual fixing of x0 in x0 + x1 <= 1 (both binary, no cost): nothing pulls x0 up, so it
// may sit at 0, unless the row is known to be met with equality at the optimum the
// search keeps, flagged or given a slack bound of 0 that cuts rely on.
TEST(MipPropagate, DualFixingKeepsRowsHeldTight) {
  MipWork t;
  BnbContext &c = *t.ctx;
  ASSERT_EQ(t.load(miptest::rows({{1, 1}}, "L", {1}, {0, 0}, {0, 0}, {1, 1}), "BB"), 0);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_NE(c.row_slack_mark, nullptr);
  EXPECT_EQ(prop_dual_fix_direction(&c, 0, nullptr), 1);
  EXPECT_FALSE(prop_row_held_tight(&c, 0));
  const double kept = c.row_slack_mark[0];
  c.row_slack_mark[0] = 0.0;
  EXPECT_TRUE(prop_row_held_tight(&c, 0));
  EXPECT_EQ(prop_dual_fix_direction(&c, 0, nullptr), 0);
  c.row_slack_mark[0] = kept;
  c.lpdata.rowFlags[0] |= ROWF_TIGHT;
  EXPECT_EQ(prop_dual_fix_direction(&c, 0, nullptr), 0);
}

// Deductions at a node live on the tree: a binary on the node's bin chain, another
// column on one change node above the node that takes the latest bound; moving to the
// sibling and back shows the sibling's bounds and then the node's again, while the
// global bounds never change.
TEST(MipPropagate, NodeDeductionsLiveOnTheTree) {
  Small S;
  BnbContext &c = S.c;
  KXmodel w = c.work_model;
  const int root = c.root_node;
  c.bnb_status = 3;
  ASSERT_EQ(node_branch_int(&c, root, 2, 0, 4, 0.5, nullptr, nullptr), 0);
  const int up = c.node_pool.nodes[root].child1, down = c.node_pool.nodes[root].child2;
  int report = 0;
  ASSERT_EQ(node_common_ancestor(root, up, &c, &report), 0);
  c.cur_node = up;
  const int used0 = c.node_pool.used;
  std::vector<int> lowerChild(c.ipdata.nIntCols, 0), upperChild(c.ipdata.nIntCols, 0);
  int newNodes = 0, changes = 0, result = 0;
  // The binary x1 fixed to 0: a bin-node entry of the node, never a child node.
  ASSERT_EQ(prop_record_node_bound(&c, S.slot(1), 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0.5, 1, 0, up, &newNodes,
                                   &changes, &result, 0, lowerChild.data(), upperChild.data(), c.col_lb,
                                   c.col_ub),
            0);
  EXPECT_EQ(newNodes, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_GE(c.node_pool.nodes[up].bin_head, 0);
  // Two deductions for x2 in one loop: one change node with the latest bound.
  for (int v : {5, 4})
    ASSERT_EQ(prop_record_node_bound(&c, S.slot(2), 2, 0, 1, 0, 0, 0, 0, 1, 1, 6, v + 0.5,
                                     c.ipdata.intUpper[S.slot(2)], v, up, &newNodes, &changes, &result, 0,
                                     lowerChild.data(), upperChild.data(), c.col_lb, c.col_ub),
              0);
  EXPECT_EQ(newNodes, 1);
  EXPECT_EQ(c.node_pool.used, used0 + 1);
  const int ch = upperChild[S.slot(2)] - 1;
  ASSERT_GE(ch, 0);
  EXPECT_EQ(c.node_pool.nodes[up].parent, ch);
  EXPECT_EQ(c.node_pool.nodes[ch].chg.new_, 4);
  EXPECT_EQ(c.node_pool.nodes[ch].chg.old, 6);
  EXPECT_GE(result, 2);  // the bound gained by rounding
  // With strict, a deduction without rounding gain is not recorded.
  int r2 = 0;
  ASSERT_EQ(prop_record_node_bound(&c, S.slot(2), 2, 0, 1, 0, 0, 0, 0, 1, 1, 4, 3.0, 4, 3, up, &newNodes,
                                   &changes, &r2, 1, lowerChild.data(), upperChild.data(), c.col_lb,
                                   c.col_ub),
            0);
  EXPECT_EQ(r2, 0);
  EXPECT_EQ(c.ipdata.intUpper[S.slot(2)], 4);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(w->padU[1], 0.0);
  EXPECT_EQ(w->padU[2], 4.0);
  EXPECT_EQ(w->padL[0], 5.0);
  // To the sibling and back.
  ASSERT_EQ(node_common_ancestor(up, down, &c, &report), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(w->padU[0], 4.0);
  EXPECT_EQ(w->padU[1], 1.0);
  EXPECT_EQ(w->padU[2], 6.0);
  EXPECT_EQ(c.ipdata.intUpper[S.slot(2)], 6);
  ASSERT_EQ(node_common_ancestor(down, up, &c, &report), 0);
  ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
  EXPECT_EQ(report, -1);
  EXPECT_EQ(w->padL[0], 5.0);
  EXPECT_EQ(w->padU[1], 0.0);
  EXPECT_EQ(w->padU[2], 4.0);
  EXPECT_EQ(c.col_ub[1], 1.0);
  EXPECT_EQ(c.col_ub[2], 6.0);
}

// At the root a deduction changes the global bounds at once.
TEST(MipPropagate, RootDeductionsAreGlobal) {
  Small S;
  BnbContext &c = S.c;
  int newNodes = 0, changes = 0, result = 0;
  ASSERT_EQ(prop_record_node_bound(&c, S.slot(2), 2, 1, 1, 0, 0.5, 0, 1, 0, 1, 6, 6, 6, 6, -1, &newNodes,
                                   &changes, &result, 0, nullptr, nullptr, c.col_lb, c.col_ub),
            0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(c.ipdata.intLower[S.slot(2)], 1);
  EXPECT_EQ(c.col_lb[2], 1.0);
  EXPECT_EQ(c.work_model->padL[2], 1.0);
}

// The row test: an 'L' row whose least activity passes its right-hand side by 5e-8
// stands, by 1e-3 it names its row (the pass stops there); a free row is dropped.
TEST(MipPropagate, RowTestFindsInfeasibleAndFreeRows) {
  struct Case { double lower; int want; };
  for (const Case &k : {Case{8.00000005, 0}, Case{8.001, -2}}) {
    MipWork t;
    BnbContext &c = *t.ctx;
    ASSERT_EQ(t.load(miptest::rows({{0, 1}, {1, 1}, {1, 1}}, "LLN", {5, 8, 0}, {1, 1}, {k.lower, 0},
                                   {20, 5}),
                     "CI"),
              0);
    ASSERT_EQ(t.setup(), 0);
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    miptest::recompute_activities(c);
    std::vector<int> status(3, -1);

    EXPECT_EQ(prop_rows_pass(&c, &c.lpdata, 1e-7, 1e-10, status.data(), c.col_lb, c.col_ub), k.want);
    if (k.want < 0) continue;  // the pass stops at the infeasible row
    EXPECT_EQ(status[2], 1);
    EXPECT_EQ(c.lpdata.rowClass[2], ROWCLASS_REDUNDANT);
  }
}

// 3x + 5y - 7z = 1 over [0, 10]: 3x + 5y = 1 has no solution, so z >= 1.
TEST(MipPropagate, IntegerEqualityRowsRaiseLowerBounds) {
  MipWork t;
  BnbContext &c = *t.ctx;
  ASSERT_EQ(t.load(miptest::rows({{3, 5, -7}}, "E", {1}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}), "III"), 0);
  ASSERT_EQ(t.setup(), 0);
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  miptest::recompute_activities(c);
  BbIpData &ip = c.ipdata;
  c.lpdata.rowClass[0] = 25;
  int nFixed = -1;
  EXPECT_EQ(prop_int_equality_tighten(&c.lpdata, nullptr, 1e-6, ip.colToInt, ip.intLower, ip.intUpper,
                                      c.row_rhs, c.col_lb, c.col_ub, nullptr, nullptr, nullptr, &nFixed,
                                      0, 0),
            1);
  EXPECT_EQ(ip.intLower[ip.colToInt[2]], 1);
  EXPECT_EQ(ip.intLower[ip.colToInt[0]], 0);
  EXPECT_EQ(nFixed, 0);
  // A continuous column in the row leaves it alone.
  MipWork u;
  ASSERT_EQ(u.load(miptest::rows({{3, 5, -7}}, "E", {1}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}), "IIC"), 0);
  ASSERT_EQ(u.setup(), 0);
  ASSERT_EQ(bnb_tree_start(u.ctx, 0), 0);
  miptest::recompute_activities(*u.ctx);
  u.ctx->lpdata.rowClass[0] = 25;
  BbIpData &iu = u.ctx->ipdata;
  EXPECT_EQ(prop_int_equality_tighten(&u.ctx->lpdata, nullptr, 1e-6, iu.colToInt, iu.intLower, iu.intUpper,
                                      u.ctx->row_rhs, u.ctx->col_lb, u.ctx->col_ub, nullptr, nullptr,
                                      nullptr, &nFixed, 0, 0),
            0);
}

// Propagation rounds: a raised lower bound travels through the row; a congruence
// rounds both bounds, and one that leaves no value proves the node infeasible.
TEST(MipPropagate, RoundsPropagateRowsAndCongruences) {
  Small S;
  BnbContext &c = S.c;
  BbIpData &ip = c.ipdata;
  const int n = c.lpdata.nCols, m = c.lpdata.nRows;
  std::vector<int> work(static_cast<size_t>(ip.nIntCols + n + m), 0);
  std::vector<int> cong(2 * n, 0);
  c.congruence_coef = cong.data();
  c.congruence_modulus = cong.data() + n;
  c.congruence_coef[2] = 2;  // 2 x2 = 0 (mod 4): x2 even
  c.congruence_modulus[2] = 4;
  prop_int_lb_changed(&c.lpdata, 0, ip.intLower[S.slot(0)], 5);
  ip.intLower[S.slot(0)] = 5;
  int nImplied = -1;
  EXPECT_EQ(prop_propagate_bounds(&c, &nImplied, work.data(), static_cast<int>(work.size()), -1, nullptr,
                                  nullptr, c.col_lb, c.col_ub),
            1);
  EXPECT_EQ(ip.intUpper[S.slot(2)], 2);  // x2 <= 3 from the row, then even
  EXPECT_EQ(ip.intUpper[S.slot(0)], 8);
  // x2 in [1, 1] has no even value.
  prop_int_lb_changed(&c.lpdata, 2, ip.intLower[S.slot(2)], 1);
  ip.intLower[S.slot(2)] = 1;
  prop_int_ub_changed(&c.lpdata, 2, ip.intUpper[S.slot(2)], 1);
  ip.intUpper[S.slot(2)] = 1;
  EXPECT_LT(prop_propagate_bounds(&c, &nImplied, work.data(), static_cast<int>(work.size()), -1, nullptr,
                                  nullptr, c.col_lb, c.col_ub),
            0);
  c.congruence_coef = c.congruence_modulus = nullptr;
}

// Continuous bound pass over 2x + y <= 10 (row 0) and x - y >= lowRhs (row 1), y in
// [0, 4]: x <= 5 is installed and counted, an implied bound beyond 1e8 is not, relax
// mode drops a huge bound the rows imply, and x >= 5.1 against x <= 5 is infeasible.
TEST(MipPropagate, ContinuousBoundPass) {
  struct Case { double xUpper, lowRhs, rowRhs; int relax, want; double wantUpper; };
  for (const Case &k : {Case{10, -100, 10, 0, 1, 5}, Case{10, -100, 4e8, 0, 0, 10},
                        Case{1e20, -100, 10, 1, 1, 1e30}, Case{10, 5.1, 10, 0, -1, 10}}) {
    MipWork t;
    ASSERT_EQ(t.load(miptest::rows({{2, 1}, {1, -1}}, "LG", {k.rowRhs, k.lowRhs}, {1, 1}, {0, 0},
                                   {k.xUpper, 4}),
                     "CC"),
              0);
    BbLpData d;
    ASSERT_EQ(prop_lpdata_build(t.m, 1, 1, &d, 0, 0, 0, 1e-10, 0, 0), 0);
    std::vector<int> live(d.nCols, 1);
    ASSERT_EQ(prop_activity_compute(&d, d.rhs.data(), live), 0);
    int nChanged = -1;
    EXPECT_EQ(prop_cont_bound_pass(&d, d.lower.data(), d.upper.data(), d.rhs.data(), 0, 0, 0, nullptr,
                                   nullptr, nullptr, 0, k.relax, 1e-7, 1e-10, nullptr, nullptr, -1,
                                   &nChanged),
              k.want)
        << k.xUpper << " " << k.rowRhs;
    if (k.want >= 0) {
      EXPECT_EQ(d.upper[0], k.wantUpper) << k.xUpper << " " << k.rowRhs;
    }
    if (k.want == 1) {
      EXPECT_GE(nChanged, 1);
    }
    prop_lpdata_free(&d);
  }
}
