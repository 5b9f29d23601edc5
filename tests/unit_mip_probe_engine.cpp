// Probing at the root: a value whose propagation fails is excluded and its binary
// fixed at the other value (also when both values fail, the node's infeasibility being
// left to the next propagation); probing that is switched off changes nothing; the
// implication priority list ranks the costly member of a set row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

int slot(const BnbContext &c, int j) { return c.ipdata.colToInt[j]; }

}  // namespace

// x0, x1 binary.  Case 0: x0 <= x1 and x0 + x1 <= 1 leave x0 = 1 impossible.  Case 1:
// 2 x0 - 2 x1 = 0 and 2 x0 + 2 x1 = 2 leave both values impossible (the relaxation
// holds at x0 = x1 = 0.5): the up side fixes x0 at 0 and nothing reports the node
// infeasible here.  In both, x0 ends fixed at 0 in the integer bounds, the node bounds
// and the working model, with one or more permanent changes counted.
TEST(ProbeEngine, ExcludedValueFixesTheBinary) {
  const struct {
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> b;
  } cases[] = {
      {{{1, -1}, {1, 1}}, "LL", {0, 1}},
      {{{2, -2}, {2, 2}}, "EE", {0, 2}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.types);
    MipWork t;
    kxtest::DenseLp lp = rows(k.a, k.types, k.b, {1, 0}, {0, 0}, {1, 1});
    lp.sense = KX_MAX;
    t.run_root(lp, "BB");
    BnbContext &c = *t.ctx;
    ASSERT_GT(c.node_lp.x[0], 0.25);
    ASSERT_LT(c.node_lp.x[0], 0.75);
    ASSERT_EQ(c.ipdata.intUpper[slot(c, 0)], 1) << "the set-up alone must not fix x0";
    c.prelevel_tree |= 4u;
    int result = -7, error = -7, lpStatus = -7;
    const int v = prop_probe_binaries(&c, 1, 0, 0, 1, &result, &error, &lpStatus);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(lpStatus, -1) << "no re-solve was asked for";
    EXPECT_GE(result, 1);
    EXPECT_GE(v, 1);
    EXPECT_EQ(c.ipdata.intUpper[slot(c, 0)], 0);
    EXPECT_EQ(c.ipdata.intLower[slot(c, 0)], 0);
    EXPECT_EQ(c.col_ub[0], 0.0);
    EXPECT_EQ(c.work_model->padU[0], 0.0);
    EXPECT_TRUE(c.lpdata.colFlags[0] & 4u) << "the candidate is marked probed";
  }
}

// With bit 4 of the tree level clear nothing is probed: return 0, result 0 and no
// relaxation status, and every bound stays.
TEST(ProbeEngine, SwitchedOffProbesNothing) {
  MipWork t;
  kxtest::DenseLp lp = rows({{1, -1}, {1, 1}}, "LL", {0, 1}, {1, 0}, {0, 0}, {1, 1});
  lp.sense = KX_MAX;
  t.run_root(lp, "BB");
  BnbContext &c = *t.ctx;
  c.prelevel_tree &= ~4u;
  int result = -7, error = -7, lpStatus = -7;
  EXPECT_EQ(prop_probe_binaries(&c, 1, 0, 1, 1, &result, &error, &lpStatus), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(lpStatus, -1);
  EXPECT_EQ(c.ipdata.intUpper[slot(c, 0)], 1);
  EXPECT_EQ(c.col_ub[0], 1.0);
}

// Bound updates of continuous columns when the record keeps no column matrix (the root
// drops it before the first relaxation): the model's column serves.
TEST(ProbeEngine, ContinuousBoundUpdateWithoutColumnMatrix) {
  MipWork t;
  // x0 + 2 y <= 4 with y continuous in [0, 3].
  kxtest::DenseLp lp = rows({{1, 2}}, "L", {4}, {1, 1}, {0, 0}, {1, 3});
  lp.sense = KX_MAX;
  t.run_root(lp, "BC");
  BbLpData &d = t.ctx->lpdata;
  BbMatrix().swap(d.colMatrix);
  const double before = d.maxResidual[0];
  const int cnt = d.maxCount[0];
  prop_ub_changed(&d, 1, 3.0, 1.0);
  EXPECT_DOUBLE_EQ(d.maxResidual[0], before + 2.0 * 3.0 - 2.0 * 1.0);
  EXPECT_EQ(d.maxCount[0], cnt);
  prop_lb_changed(&d, 1, 0.0, 0.5);
  prop_lb_changed(&d, 1, 0.5, 0.0);
  EXPECT_DOUBLE_EQ(d.maxResidual[0], before + 4.0);
}

// A set row x0 + x1 + x2 <= 1 of binaries, min 10 x0 - x1 - 2 x2: x0 is the one member
// whose cost pushes it off; the others link to x0's down side and give it the weight
// 2 (2 * 0 + 1) + 2 = 4.  Without set rows no list is made.
TEST(ImplicationPriority, SetRowMembersRankTheCostlyOne) {
  {
    MipWork t;
    kxtest::DenseLp lp = rows({{1, 1, 1}}, "L", {1}, {10, -1, -2}, {0, 0, 0}, {1, 1, 1});
    t.run_root(lp, "BBB");
    BnbContext &c = *t.ctx;
    ASSERT_EQ(c.lpdata.rowClass[0], 3) << "the row is a set row";
    (void)mip_build_implication_priority(&c);
    ASSERT_EQ(c.prio_count, 1);
    const double *rec = static_cast<const double *>(c.prio_list);
    EXPECT_DOUBLE_EQ(rec[0], 4.0);
    int col = -1;
    std::memcpy(&col, rec + 1, sizeof col);
    EXPECT_EQ(col, 0);
    ASSERT_NE(c.prio_rank, nullptr);
    EXPECT_EQ(c.prio_rank[0], 2);
    EXPECT_EQ(c.prio_rank[1], 0);
  }
  {
    MipWork t;
    kxtest::DenseLp lp = rows({{3, 2, 1}}, "L", {4}, {10, -1, -2}, {0, 0, 0}, {1, 1, 1});
    t.run_root(lp, "BBB");
    (void)mip_build_implication_priority(t.ctx);
    EXPECT_EQ(t.ctx->prio_count, 0);
    EXPECT_EQ(t.ctx->prio_list, nullptr);
  }
}

// Scoring keeps the root reduced costs together with the objective they belong to, so
// that probing measures objective increases from that objective (and not from 0).
TEST(ProbeEngine, ScoringKeepsTheObjectiveOfTheReducedCosts) {
  MipWork t;
  kxtest::DenseLp lp = miptest::two_rows();
  t.run_root(lp, "II");
  BnbContext &c = *t.ctx;
  c.root_lp_objective = 0.0;
  bnb_score_candidates(&c, c.iwork, c.fwork, c.iwork_size, c.fwork_size, 0);
  ASSERT_EQ(c.root_redcost_valid, 1);
  EXPECT_DOUBLE_EQ(c.root_lp_objective, c.node_lp.objective);
  EXPECT_NEAR(c.root_lp_objective, 21.0, 1e-9);
}
