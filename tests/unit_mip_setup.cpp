// The branch-and-bound set-up and release: option copies and derived sizes, the
// records and arrays a model with and without integers gets, equality rows that act as
// inequalities, rounded integer bounds, and the working model's bounds after release.
#include <gtest/gtest.h>

#include "unit_mip_support.h"

using miptest::MipWork;

TEST(MipSetup, OptionCopiesAndDerivedSizes) {
  MipWork t;
  // 150 rows x_i + x_{i+1} <= 1 over 151 binaries.
  kxtest::DenseLp lp;
  const int m = 150, n = 151;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int i = 0; i < m; ++i) lp.a[i][i] = lp.a[i][i + 1] = 1.0;
  lp.b.assign(m, 1.0);
  lp.types.assign(m, 'L');
  lp.c.assign(n, -1.0);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  lp.sense = KX_MAX;
  ASSERT_EQ(t.load(lp, std::string(n, 'B')), 0);
  ASSERT_EQ(KXsetModelIntParameter(t.m, KX_IPARAM_MIP_NODESELRULE, 0), 0);
  ASSERT_EQ(KXsetModelDouParameter(t.m, KX_DPARAM_MIP_PSEUDOCOST_WEIGT, 0.5), 0);
  ASSERT_EQ(t.setup(), 0);
  const BnbContext &c = *t.ctx;
  EXPECT_EQ(c.cut_row_cap, 460);  // trunc(2 * 150 * 0.75) + 5, doubled below 200 rows
  EXPECT_EQ(c.cut_nnz_cap, std::max(1000, static_cast<int>(300 * 0.75) + m + n));
  EXPECT_EQ(c.node_sel_rule, 4);
  EXPECT_DOUBLE_EQ(c.pc_weight_1, 6.25);
  EXPECT_DOUBLE_EQ(c.pc_weight_2, 3.125);
  EXPECT_EQ(c.incumbent_obj, -1e30);
  EXPECT_EQ(c.incumbent_val, 1e30);
  EXPECT_EQ(c.best_bound, -1e30);
  EXPECT_EQ(c.bound_cap, 1e30);
  EXPECT_EQ(c.cur_node, -1);
  EXPECT_EQ(c.root_node, -1);
  EXPECT_EQ(c.basis_store.mode, -1);
  EXPECT_EQ(c.ipdata.nIntCols, n);
  EXPECT_EQ(c.int_count_at_setup, n);
  EXPECT_EQ(c.time_limit, -1.0);
  EXPECT_EQ(c.has_time_limit, 0);
  EXPECT_EQ(c.lpdata.objSign, -1.0);
  // Work arrays, root bounds and the pending-bound block exist with integers.
  EXPECT_NE(c.fwork, nullptr);
  EXPECT_NE(c.iwork, nullptr);
  EXPECT_NE(c.iwork3, nullptr);
  EXPECT_EQ(c.gen_int_a, nullptr);  // binaries only
  ASSERT_NE(c.col_lb, nullptr);
  EXPECT_EQ(c.col_ub[3], 1.0);
  EXPECT_EQ(c.row_rhs[5], 1.0);
  EXPECT_EQ(c.row_slack_mark[0], 1e30);
  EXPECT_EQ(c.row_max_abs[0], 1.0);
  // The pseudocost rules.
  for (int rule : {1, 2}) {
    MipWork u;
    ASSERT_EQ(u.load(miptest::two_rows(), "II"), 0);
    ASSERT_EQ(KXsetModelIntParameter(u.m, KX_IPARAM_MIP_PSEUDOCOST_RULE, rule), 0);
    ASSERT_EQ(u.setup(), 0);
    EXPECT_EQ(u.ctx->pc_weight_1, rule == 1 ? 0.0 : 6.25);
    EXPECT_EQ(u.ctx->pc_weight_2, rule == 1 ? 6.25 : 0.0);
    EXPECT_NE(u.ctx->gen_int_a, nullptr);  // general integers
  }
}

// Without integers: the records but no work arrays, and exactly one line in the log
// (none for a sub-MIP).
TEST(MipSetup, ModelWithoutIntegers) {
  for (int sub : {0, 1}) {
    MipWork t;
    ASSERT_EQ(t.load(miptest::two_rows(), ""), 0);
    t.capture_log();
    ASSERT_EQ(t.setup(1, sub), 0);
    EXPECT_EQ(t.ctx->ipdata.nIntCols, 0);
    EXPECT_EQ(t.ctx->lpdata.nCols, 2);
    EXPECT_NE(t.ctx->node_lp.x, nullptr);
    EXPECT_EQ(t.ctx->fwork, nullptr);
    EXPECT_EQ(t.ctx->col_lb, nullptr);
    EXPECT_EQ(t.ctx->down_score, nullptr);
    EXPECT_EQ(t.ctx->int_count_at_setup, 0);
    if (sub) {
      EXPECT_TRUE(t.log.empty());
    } else {
      ASSERT_EQ(t.log.size(), 1u);
      EXPECT_EQ(t.log[0], "\n\nThe problem is an LP.\n\n");
    }
  }
}

// x + s = 5 with s continuous, in no other row, without cost, s >= 0: the row acts as
// x <= 5; the same with s <= 0 and a coefficient +1 acts as x >= 5.
TEST(MipSetup, EqualityRowsWithAFreeSlackActAsInequalities) {
  for (double sLower : {0.0, -1e30}) {
    MipWork t;
    kxtest::DenseLp lp;
    lp.c = {1, 0};
    lp.a = {{1, 1}};
    lp.b = {5};
    lp.types = "E";
    lp.l = {0, sLower};
    lp.u = {10, sLower == 0.0 ? 1e30 : 0.0};
    ASSERT_EQ(t.load(lp, "IC"), 0);
    ASSERT_EQ(t.setup(), 0);
    const unsigned f = t.ctx->lpdata.rowFlags[0];
    EXPECT_EQ((f & 0x100u) != 0, sLower == 0.0);
    EXPECT_EQ((f & 0x80u) != 0, sLower != 0.0);
    EXPECT_TRUE(f & 0x40000u);
    EXPECT_TRUE(t.ctx->lpdata.colFlags[1] & 128u);
  }
}

// Integer bounds that the integer record rounds go into the root bounds and the working
// model; the restore puts the model's own bounds back, and so does the release.
TEST(MipSetup, RoundedIntegerBoundsAreTakenBack) {
  MipWork t;
  kxtest::DenseLp lp = miptest::two_rows();
  lp.u = {4.5, 3.7};
  ASSERT_EQ(t.load(lp, "II"), 0);
  ASSERT_EQ(t.setup(), 0);
  EXPECT_EQ(t.ctx->col_ub[0], 4.0);
  EXPECT_EQ(t.m->padU[0], 4.0);
  EXPECT_EQ(t.m->padU[1], 3.0);
  EXPECT_EQ(mip_restore_working_model(t.ctx), 0);
  EXPECT_EQ(t.m->padU[0], 4.5);
  EXPECT_EQ(t.m->padU[1], 3.7);
  // Bounds moved during a run come back with the release, which is safe twice.
  const int j = 1;
  const double v = 2.0;
  ASSERT_EQ(KXmodifyLowerBounds(t.m, 1, &j, &v), 0);
  bnb_context_free(t.ctx);
  EXPECT_EQ(t.m->padL[1], 0.0);
  bnb_context_free(t.ctx);
  EXPECT_EQ(t.ctx->fwork, nullptr);
  EXPECT_EQ(t.ctx->col_lb, nullptr);
}

// Release of a context whose set-up never ran, or failed early, touches no bound.
TEST(MipSetup, ReleaseOfAnEmptyContext) {
  MipWork t;
  ASSERT_EQ(t.load(miptest::two_rows(), "II"), 0);
  t.ctx->work_model = t.m;
  bnb_context_free(t.ctx);
  EXPECT_EQ(t.m->padU[0], 10.0);
}
