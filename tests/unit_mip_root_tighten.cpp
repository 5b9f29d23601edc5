// Root tightening: the node bound tightening driver, global reduced-cost fixing from
// the root estimates, and row reduced-cost fixing that chains through set rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "unit_mip_support.h"

namespace {

using Ctx = miptest::TreeContext;

}  // namespace

// x + y + z <= 4 with y >= 3 over [0, 10], z integer: the driver publishes x <= 1 and
// z <= 1 in the context's
// bounds (a continuous bound is kept there, not sent to the model; an integer bound is
// sent); with bit 2 of the tree level clear nothing moves.  1 <= 3z <= 2 over integers is infeasible.
TEST(MipRootTighten, DriverTightensPublishesAndProvesInfeasibility) {
  // The default level less the dual reductions (bit 32), which would fix x and z at 0.
  for (unsigned level : {654u, 652u}) {
    Ctx S(miptest::rows({{1, 1, 1}, {0, 1, 0}}, "LG", {4, 3}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}), "CCI");
    BnbContext &c = S.c;
    c.prelevel_tree = level;
    int err = -1;
    const int r = prop_node_tighten(&c, &err, 0);
    EXPECT_EQ(err, 0);
    if (level & 2u) {
      EXPECT_EQ(r, 1);
      EXPECT_NEAR(c.col_ub[0], 1.0, 1e-9);
      EXPECT_NEAR(c.col_lb[1], 3.0, 1e-9);
      EXPECT_EQ(c.work_model->padU[0], 10.0);
      EXPECT_EQ(S.up(2), 1);
      EXPECT_EQ(c.work_model->padU[2], 1.0);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(c.col_ub[0], 10.0);
    }
  }
  Ctx S(miptest::rows({{3}, {3}}, "GL", {1, 2}, {1}, {0}, {5}), "I");
  S.c.prelevel_tree = 686u;
  int err = -1;
  EXPECT_EQ(prop_node_tighten(&S.c, &err, 1), -1);
  EXPECT_EQ(err, 0);
}

// Estimates against the gap 1 between the incumbent 1 and the root objective 0:
// binaries with |estimate| 10 are fixed at the bound their sign points to; a general
// integer with estimate 0.25 keeps the four units that cost at most the gap when its
// range is 10, and all of a range of 4.  Without an incumbent or cutoff, mode 0 does
// nothing.
TEST(MipRootTighten, GlobalReducedCostFixing) {
  for (bool limit : {true, false}) {
    Ctx S(miptest::rows({{1, 1, 1, 1}}, "L", {30}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 10, 4}), "IIII");
    BnbContext &c = S.c;
    c.prelevel_tree = 0;
    c.redcost_fix_cutoff = 1.0;
    c.root_redcost_valid = 1;
    c.scores_valid = 1;
    c.root_lp_objective = 0.0;
    const float up[4] = {10.0f, 0.0f, 0.25f, 0.25f}, down[4] = {0.0f, -10.0f, 0.0f, 0.0f};
    for (int j = 0; j < 4; ++j) {
      c.up_score[j] = up[j];
      c.down_score[j] = down[j];
    }
    if (limit) {
      c.bnb_status = 3;
      c.incumbent_val = 1.0;
    }
    int err = -1, cut = -1;
    const int r = bnb_global_redcost_fix(&c, 0, &cut, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(cut, 0);
    if (limit) {
      EXPECT_EQ(r, 2);
      EXPECT_EQ(S.up(0), 0);
      EXPECT_EQ(S.lo(1), 1);
      EXPECT_EQ(S.up(2), 4);
      EXPECT_EQ(S.up(3), 4);
      EXPECT_EQ(c.work_model->padU[0], 0.0);
      EXPECT_EQ(c.col_ub[2], 4.0);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(S.up(0), 1);
      EXPECT_EQ(S.up(2), 10);
    }
  }
}

// Knapsack row 2x0 + 2x1 + 2x3 <= 3 whose binaries x0, x1 prefer 0 (reduced cost 1
// against the gap 1.5), and the set row x0 + x2 <= 1 where x2 prefers 1 (reduced cost
// -3): x0 at 1 forces x2 to 0, which together costs 4, so x0 is fixed at 0; x1, which
// lies in no set row, is not.  Without the set row's class nothing chains.
TEST(MipRootTighten, RowFixingChainsThroughSetRows) {
  for (bool setRow : {true, false}) {
    Ctx S(miptest::rows({{2, 2, 0, 2}, {1, 0, 1, 0}}, "LL", {3, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}),
          "IIII");
    BnbContext &c = S.c;
    c.lpdata.rowClass[0] = ROWCLASS_BIN_KNAP;
    c.lpdata.rowClass[1] = setRow ? ROWCLASS_SETPACK : 0;
    c.up_score[0] = 4.0f;
    const std::vector<double> rc = {1, 1, -3, 0};
    int err = -1;
    EXPECT_EQ(bnb_redcost_fix_rows(&c, rc.data(), 0, 1.5, 1.0, nullptr, &err), setRow ? 1 : 0) << setRow;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(S.up(0), setRow ? 0 : 1);
    EXPECT_EQ(S.up(1), 1);
    EXPECT_EQ(S.lo(2), 0);
  }
}

// The objective tests on the objective-impact list.  min 0.5x0 - 3x1 + x2 over binaries
// with the set row x0 + x1 <= 1, incumbent -2: the objective's least value is -3, so
// raising x0 (which forces x1 to 0) costs 3.5 against the slack 1 and x0 is fixed at 0;
// without the set row's class only x0's own 0.5 counts and nothing is fixed.  A list
// whose first binary has an impact below the slack has no candidate.
TEST(MipRootTighten, ObjectiveCutoffTestFollowsSetRows) {
  struct Case {
    bool setRow;
    double value0;  // list value of x0
    int up0;        // expected upper bound of x0
  };
  for (const Case &k : {Case{true, 3.5, 0}, Case{false, 3.5, 1}, Case{true, 0.2, 1}}) {
    Ctx S(miptest::rows({{1, 1, 0}}, "L", {1}, {0.5, -3, 1}, {0, 0, 0}, {1, 1, 1}), "III");
    BnbContext &c = S.c;
    if (c.lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    c.lpdata.rowClass[0] = k.setRow ? ROWCLASS_SETPACK : 0;
    std::vector<BnbContext::ObjImpact> list = {{k.value0, 0}, {-3.0, 1}};
    std::vector<int> pos = {1, 1, 0};
    c.obj_impact_list = list.data();
    c.obj_impact_count = 2;
    c.obj_impact_pos = pos.data();
    std::vector<double> lb(c.col_lb, c.col_lb + 3), ub(c.col_ub, c.col_ub + 3);
    const int r = prop_obj_cutoff_fixings(&c, lb.data(), ub.data(), -2.0, -1e30);
    EXPECT_EQ(r, k.up0 == 0 ? 1 : 0) << k.setRow << " " << k.value0;
    EXPECT_EQ(S.up(0), k.up0);
    EXPECT_EQ(ub[0], static_cast<double>(k.up0));
    EXPECT_EQ(S.lo(1), 0);
    c.obj_impact_list = nullptr;
    c.obj_impact_count = 0;
    c.obj_impact_pos = nullptr;
  }
}

// min 2x0 + 2x1 + x2 over binaries against the best bound L: the walk picks x1, and
// lowering it leaves at most 3 for the objective.  With L = 3.5 x1 must be 1; with
// L = 3 the point (1, 0, 1) reaches the bound itself and nothing is fixed.  The test
// routine leaves its marks cleared.
TEST(MipRootTighten, ObjectiveBoundTestKeepsSolutionsAtTheBound) {
  for (double L : {3.5, 3.0}) {
    Ctx S(miptest::rows({{1, 1, 1}}, "L", {3}, {2, 2, 1}, {0, 0, 0}, {1, 1, 1}), "III");
    BnbContext &c = S.c;
    std::vector<BnbContext::ObjImpact> list = {{2.0, 0}, {2.0, 1}, {1.0, 2}};
    std::vector<int> pos = {1, 1, 1};
    c.obj_impact_list = list.data();
    c.obj_impact_count = 3;
    c.obj_impact_pos = pos.data();
    std::vector<double> lb(c.col_lb, c.col_lb + 3), ub(c.col_ub, c.col_ub + 3);
    std::vector<int> queue(8, 0), colMark(4, 0), rowMark(2, 0);
    EXPECT_EQ(prop_obj_implication_test(1, 0, &c, lb.data(), ub.data(), L, 0, queue.data(), colMark.data(),
                                        rowMark.data()),
              L > 3.0 ? -1 : 0);
    EXPECT_EQ(colMark, std::vector<int>(4, 0));
    EXPECT_EQ(prop_obj_cutoff_fixings(&c, lb.data(), ub.data(), 1e30, L), L > 3.0 ? 1 : 0) << L;
    EXPECT_EQ(S.lo(1), L > 3.0 ? 1 : 0);
    EXPECT_EQ(S.lo(0), 0);
    c.obj_impact_list = nullptr;
    c.obj_impact_count = 0;
    c.obj_impact_pos = nullptr;
  }
}

// The block pass of decomposition mode: block 0 holds x0 and x1 with the block gap 1
// and block reduced costs 10 and -10, so x0 goes to 0 and x1 to 1 where the incumbent
// point has them; a point with x0 at 1 keeps x0 open.
TEST(MipRootTighten, BlockPassFixesFromTheBlockReducedCosts) {
  for (double x0 : {0.0, 1.0}) {
    Ctx S(miptest::rows({{1, 1, 1}}, "L", {3}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III");
    BnbContext &c = S.c;
    c.prelevel_tree = 0;
    c.redcost_fix_cutoff = 1.0;
    c.root_redcost_valid = 1;
    c.scores_valid = 1;
    for (int j = 0; j < 3; ++j) c.up_score[j] = c.down_score[j] = 0.0f;
    ASSERT_EQ(mdl_resize_mip_solution(c.work_model), 0);
    const double point[3] = {x0, 1.0, 0.0};
    std::copy(point, point + 3, c.work_model->pMipSolution->padX);
    std::vector<int> type = {3}, cols = {0, 1}, ends = {2};
    std::vector<double> best = {1.0}, lpObj = {0.0}, gap = {-1.0}, rc = {10.0, -10.0, 0.0};
    c.tree_count = 1;
    c.cur_tree = -1;
    c.tree_type = type.data();
    c.tree_cols = cols.data();
    c.tree_ends = ends.data();
    c.blocks_with_incumbent = 1;
    c.block_best_obj = best.data();
    c.block_lp_obj = lpObj.data();
    c.block_gap = gap.data();
    c.block_redcost = rc.data();
    int err = -1, cut = -1;
    const int r = bnb_global_redcost_fix(&c, 0, &cut, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r, x0 == 0.0 ? 2 : 1) << x0;
    EXPECT_EQ(gap[0], 1.0);
    EXPECT_EQ(S.up(0), x0 == 0.0 ? 0 : 1);
    EXPECT_EQ(S.lo(1), 1);
    EXPECT_EQ(c.work_model->padL[1], 1.0);
    EXPECT_EQ(S.up(2), 1);
    c.tree_count = c.blocks_with_incumbent = 0;
    c.tree_type = c.tree_cols = c.tree_ends = nullptr;
    c.block_best_obj = c.block_lp_obj = c.block_gap = c.block_redcost = nullptr;
  }
}

// After a fixing at the root, the stored root point's distance from the new bounds:
// x0 at 0.7 is now above its fixed value 0 and x3 at 5 above its reduced range 4.
TEST(MipRootTighten, RootPointDistanceAfterTheFixing) {
  Ctx S(miptest::rows({{1, 1, 1, 1}}, "L", {30}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 10, 4}), "IIII");
  BnbContext &c = S.c;
  c.prelevel_tree = 0;
  c.redcost_fix_cutoff = 1.0;
  c.root_redcost_valid = 1;
  c.scores_valid = 1;
  c.root_lp_objective = 0.0;
  c.lastCutDepth = 1;
  const float up[4] = {10.0f, 0.0f, 0.25f, 0.0f};
  const double point[4] = {0.7, 0.2, 3.0, 5.0};
  for (int j = 0; j < 4; ++j) {
    c.up_score[j] = up[j];
    c.down_score[j] = 0.0f;
    c.col_score[j] = point[j];
  }
  c.bnb_status = 3;
  c.incumbent_val = 1.0;
  int err = -1;
  EXPECT_EQ(bnb_global_redcost_fix(&c, 0, nullptr, &err), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(S.up(0), 0);
  EXPECT_EQ(S.up(2), 4);
  EXPECT_EQ(c.root_point_out_count, 2);
  EXPECT_NEAR(c.root_point_out_sum, 1.7, 1e-12);
}
