// Root tightening: the node bound tightening driver, global reduced-cost fixing from
// the root estimates, and row reduced-cost fixing that chains through set rows.
#include <gtest/gtest.h>

#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/search.h"
#include "model/model.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// A set-up context with a started tree, the activities rebuilt from its bounds.
struct Ctx {
  MipWork t;
  BnbContext &c;
  Ctx(const kxtest::DenseLp &lp, const std::string &types) : c(*t.ctx) {
    EXPECT_EQ(t.load(lp, types), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    miptest::recompute_activities(c);
  }
  int slot(int j) const { return c.ipdata.colToInt[j]; }
  int lo(int j) const { return c.ipdata.intLower[slot(j)]; }
  int up(int j) const { return c.ipdata.intUpper[slot(j)]; }
};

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
