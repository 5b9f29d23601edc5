// The tableau and row separators on small hand-made cases: the finish of a rounding cut,
// the weakening at 0/1 bounds, the lifted knapsack cover, the per-row dispatcher's
// bound form and its rejections, the Gomory pass on small models (its cut and its row
// budget), the tableau row dispatch and the loose-cut purge's renumbering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gomory.h"
#include "mip/sep/mir_engine.h"
#include "mip/sep/row_sep.h"
#include "unit_mip_support.h"
#include "unit_mip_row_root.h"

namespace {

// A context over columns of the given types, each in [0, u] (a dummy row keeps the
// model loadable).
struct Bench {
  miptest::MipWork t;
  explicit Bench(const std::string &types, const std::vector<double> &u) {
    const int n = static_cast<int>(types.size());
    std::vector<double> row(n, 1.0), c(n, 0.0), l(n, 0.0);
    double sum = 0.0;
    for (double v : u) sum += v;
    EXPECT_EQ(0, t.load(miptest::rows({row}, "L", {sum}, c, l, u), types));
    EXPECT_EQ(0, t.setup());
  }
};

using rowroot::Candidate;

// The workspace of a cut round on a context whose root is solved.
struct Round {
  CutWorkspace work{};
  CutStats stats{};
  Candidate cand;
  explicit Round(BnbContext *ctx) {
    // As in the MIP solve: the pool's rows join every relaxation solve.
    ctx->work_model->pLpOptions->nCutRowsInLp = 1;
    EXPECT_EQ(1, cut_workspace_alloc(&work, ctx, 100));
    EXPECT_EQ(1, cut_rhs_minus_fixed(ctx, work.rhs, work.lb, work.ub));
  }
  ~Round() { cut_workspace_free(&work); }
  Round(const Round &) = delete;
  Round &operator=(const Round &) = delete;
};

struct StoredCut {
  char sense = 0;
  double rhs = 0.0;
  std::vector<int> idx;
  std::vector<double> val;
};

StoredCut stored(BnbContext *ctx, int k) {
  StoredCut s;
  int nnz = 0;
  const int *pi = nullptr;
  const double *pv = nullptr;
  pool_peek_cut(ctx->work_model, k, nullptr, &s.sense, nullptr, &nnz, &pi, &pv, &s.rhs);
  s.idx.assign(pi, pi + nnz);
  s.val.assign(pv, pv + nnz);
  return s;
}

}  // namespace

// The finish of a '>=' cut over integer terms: the common divisor divides it, the
// right-hand side rounds up (within 0.001 above an integer it goes down), and a
// right-hand side within the rounding tolerance above 0 becomes 0.
TEST(UnitMipTableauCuts, FinishingScalesAndClampsTheCut) {
  Bench b("III", {3, 3, 3});
  struct Case {
    std::vector<double> c;
    double rhs;
    std::vector<double> want;
    double wantRhs;
  };
  const Case cases[] = {
      {{3, 6, 3}, 4.0, {1, 2, 1}, 2.0},        // gcd 3: 4/3 rounds up to 2
      {{3, 6, 3}, 6.002, {1, 2, 1}, 2.0},      // 2.0007 goes down to 2
      {{1, 1, 1}, 5e-7, {1, 1, 1}, 0.0},       // within the tolerance above 0
      {{1, 1, 1}, -2.0, {1, 1, 1}, -2.0},      // a negative right-hand side stays
      {{1.5, 3, 1}, 2.0, {1.5, 3, 1}, 2.0},    // fractional: no scaling
  };
  for (const Case &k : cases) {
    std::vector<double> a = k.c, c = k.c, u = {3, 3, 3}, x = {0, 0, 0}, lb = {0, 0, 0};
    std::vector<int> idx = {0, 1, 2};
    mir::Row r;
    r.ctx = b.t.ctx;
    r.count = 3;
    r.a = a.data();
    r.c = c.data();
    r.u = u.data();
    r.idx = idx.data();
    r.x = x.data();
    r.lb = lb.data();
    r.n = 3;
    r.tol = 1e-6;
    double rhs = k.rhs;
    int sense = -1;
    mir::finish_cut(r, &rhs, &sense);
    EXPECT_EQ(-1, sense);
    EXPECT_NEAR(k.wantRhs, rhs, 1e-12) << k.rhs;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k.want[i], c[i], 1e-12) << k.rhs;
  }
}

// Terms at 0/1 bounds leave the cut where that keeps it valid; the test is exact, the
// reduced costs keep a term whose column would move, slack terms stay.
TEST(UnitMipTableauCuts, WeakeningAtZeroOneBounds) {
  Bench b("IIII", {1, 1, 1, 1});
  const double lb[4] = {0, 0, 0, 0}, ub[4] = {1, 1, 1, 1};
  struct Case {
    int sense;
    double coef;
    double x;
    const double *rc;
    bool removed;
    double rhsDrop;
  };
  const double rcUp[4] = {2e-6, 2e-6, 2e-6, 2e-6}, rcDown[4] = {-2e-6, -2e-6, -2e-6, -2e-6};
  const Case cases[] = {
      {1, 2.0, 0.0, nullptr, true, 0.0},     // '<=' cut, positive term at lower bound 0
      {1, 2.0, 1e-12, nullptr, false, 0.0},  // not exactly at the bound
      {1, 2.0, 0.0, rcUp, false, 0.0},       // reduced cost 2e-6 keeps it
      {1, -2.0, 1.0, nullptr, true, 2.0},    // negative term at upper bound 1: rhs - c
      {1, -2.0, 1.0, rcDown, false, 0.0},
      {-1, -3.0, 0.0, nullptr, true, 0.0},   // '>=' cut, -3 x at 0: rhs unchanged
      {-1, 3.0, 1.0, nullptr, true, -3.0},   // '>=' cut, +3 x at 1: rhs falls by 3
  };
  for (const Case &k : cases) {
    const int idx[2] = {0, 4};  // column 0 and the slack of row 0
    double coefs[2] = {k.coef, 1.0};
    const double x[4] = {k.x, 0, 0, 0};
    double rhs = 5.0;
    tab_weaken_cut_at_bounds(b.t.ctx, k.sense, &rhs, 2, idx, coefs, x, lb, ub, k.rc);
    EXPECT_EQ(k.removed, coefs[0] == 0.0) << k.coef << " at " << k.x;
    EXPECT_NEAR(5.0 + k.rhsDrop, rhs, 1e-12);
    EXPECT_EQ(1.0, coefs[1]) << "slack terms stay";
  }
}

// 3x1 + 3x2 + 3x3 <= 5 over binaries at (0.9, 0.9, 0.2): the cover {x1, x2} lifts to
// x1 + x2 + x3 <= 1, violated by 1; read as '>=' with negated data, the negated cut.
TEST(UnitMipTableauCuts, LiftedCoverOfAKnapsackRow) {
  Bench b("III", {1, 1, 1});
  const double x[3] = {0.9, 0.9, 0.2}, lb[3] = {0, 0, 0}, ranges[3] = {1, 1, 1};
  for (int d : {1, -1}) {
    int idx[3] = {0, 1, 2};
    double coefs[3] = {3.0 * d, 3.0 * d, 3.0 * d}, out[3] = {0, 0, 0}, rhs = 0.0, viol = 0.0;
    std::vector<double> area(64), work2(64);
    int sense = 0;
    ASSERT_EQ(1, knap_lifted_cover_cut(b.t.ctx, 5.0 * d, 3, idx, coefs, out, &rhs, &sense, x, nullptr, lb, ranges,
                                       &viol, area.data(), 64, work2.data(), 64, d, 3, 1e-6, 0.01));
    EXPECT_EQ(d, sense);
    EXPECT_NEAR(1.0, viol, 1e-9);
    EXPECT_NEAR(1.0 * d, rhs, 1e-12);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(1.0 * d, out[k], 1e-12);
      EXPECT_EQ(3.0 * d, coefs[k]) << "the row comes back as it went in";
    }
  }
  {
    // The positive items alone fit the capacity: no knapsack, no cut.
    int idx[3] = {0, 1, 2};
    double coefs[3] = {1, 1, 1}, out[3], rhs = 0.0, viol = 0.0;
    std::vector<double> area(64), work2(64);
    int sense = 7;
    EXPECT_EQ(0, knap_lifted_cover_cut(b.t.ctx, 5.0, 3, idx, coefs, out, &rhs, &sense, x, nullptr, lb, ranges, &viol,
                                       area.data(), 64, work2.data(), 64, 1, 3, 1e-6, 0.01));
    EXPECT_EQ(0, sense);
  }
  {
    // A binary with a negative coefficient is complemented: 3x1 + 3x2 - 3x3 <= 2 at
    // (0.9, 0.9, 0.8) gives x1 + x2 - x3 <= 0 (its right-hand side lowered by 1).
    const double x2[3] = {0.9, 0.9, 0.8};
    int idx[3] = {0, 1, 2};
    double coefs[3] = {3, 3, -3}, out[3] = {0, 0, 0}, rhs = 0.0, viol = 0.0;
    std::vector<double> area(64), work2(64);
    int sense = 0;
    ASSERT_EQ(1, knap_lifted_cover_cut(b.t.ctx, 2.0, 3, idx, coefs, out, &rhs, &sense, x2, nullptr, lb, ranges, &viol,
                                       area.data(), 64, work2.data(), 64, 1, 3, 1e-6, 0.01));
    ASSERT_EQ(1, sense);
    EXPECT_LT(out[2], 0.0);
    // Valid at every 0-1 point of the row.
    for (int p = 0; p < 8; ++p) {
      const double z[3] = {double(p & 1), double((p >> 1) & 1), double((p >> 2) & 1)};
      if (3 * z[0] + 3 * z[1] - 3 * z[2] > 2.0) continue;
      EXPECT_LE(out[0] * z[0] + out[1] * z[1] + out[2] * z[2], rhs + 1e-9) << p;
    }
    EXPECT_EQ(-3.0, coefs[2]);
  }
}

// The per-row dispatcher: a column bounded only above is reflected while the chain
// works and its cut coefficient comes back with the sign of the unshifted column; the
// bounds and the point are as they were afterwards; rows it must reject leave
// everything unchanged.
TEST(UnitMipTableauCuts, DispatcherReflectsAndRestores) {
  miptest::MipWork t;
  // x0 integer in (-inf, 5], x1 binary; the row -2 x0 + 2 x1 >= -9 at x0 = 4.5, x1 = 0.
  ASSERT_EQ(0, t.load(miptest::rows({{-2, 2}}, "G", {-9}, {0, 0}, {-1e30, 0}, {5, 1}), "II"));
  ASSERT_EQ(0, t.setup());
  CutWorkspace work{};
  ASSERT_EQ(1, cut_workspace_alloc(&work, t.ctx, 10));
  std::vector<double> lb = {-1e30, 0}, ub = {5, 1};
  work.lb = lb.data();
  work.ub = ub.data();
  TabRowBuffers tb(8);
  Candidate cand;
  {
    std::vector<double> x = {4.5, 0.0};
    double coefs[2] = {-2, 2};
    int idx[2] = {0, 1};
    cand.c.sense = 0;
    cand.c.violation = 0.0;
    const int r = tb.separate(-1, coefs, x.data(), nullptr, -9.0, 2, idx, 0x100, 1e-3, 1e-6, 2, t.ctx, &cand.c, 0,
                              0, -1, &work, 4);
    EXPECT_EQ(1, r);
    ASSERT_NE(0, cand.c.sense);
    // In the unshifted columns: x0 <= 4 (the only integral way to satisfy the row
    // with x1 = 0), so its coefficient has the sign of a '<=' term on x0.
    const double c0 = cand.c.values[0] * (cand.c.sense > 0 ? 1.0 : -1.0);
    EXPECT_GT(c0, 0.0);
    EXPECT_EQ(-1e30, lb[0]);
    EXPECT_EQ(4.5, x[0]);
    EXPECT_EQ(-2.0, coefs[0]);
    // Valid: every integer point of the row satisfies it.
    for (int v0 = -6; v0 <= 5; ++v0)
      for (int v1 = 0; v1 <= 1; ++v1) {
        if (-2 * v0 + 2 * v1 < -9) continue;
        const double act = cand.c.values[0] * v0 + cand.c.values[1] * v1;
        if (cand.c.sense > 0) EXPECT_LE(act, cand.c.rhs + 1e-9);
        else EXPECT_GE(act, cand.c.rhs - 1e-9);
      }
  }
  {
    // A free column: rejected, nothing changed.
    std::vector<double> flb = {-1e30, 0}, fub = {1e30, 1};
    work.lb = flb.data();
    work.ub = fub.data();
    std::vector<double> x = {4.5, 0.0};
    double coefs[2] = {-2, 2};
    int idx[2] = {0, 1};
    EXPECT_EQ(0, tb.separate(-1, coefs, x.data(), nullptr, -9.0, 2, idx, 0x100, 1e-3, 1e-6, 2, t.ctx, &cand.c, 0, 0,
                             -1, &work, 4));
    EXPECT_EQ(-1e30, flb[0]);
    EXPECT_EQ(4.5, x[0]);
    EXPECT_EQ(-2.0, coefs[0]);
  }
  {
    // A 0-1 row with unit coefficients and a right-hand side of 2e8: rejected.
    std::vector<double> blb = {0, 0}, bub = {1, 1};
    work.lb = blb.data();
    work.ub = bub.data();
    std::vector<double> x = {0.5, 0.5};
    double coefs[2] = {1, 1};
    int idx[2] = {0, 1};
    cand.c.sense = 0;
    EXPECT_EQ(0, tb.separate(1, coefs, x.data(), nullptr, 2e8, 2, idx, 0x100 | 8, 1e-3, 1e-6, 2, t.ctx, &cand.c, 0, 0,
                             -1, &work, 4));
    EXPECT_EQ(0, cand.c.sense);
  }
  cut_workspace_free(&work);
}

// max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6 over integers, relaxation optimum (3, 1.5):
// the tableau row of y gives the Gomory cut x + y <= 4, which the point violates by 0.5.
TEST(UnitMipTableauCuts, GomoryPassCutsOffTheRelaxationPoint) {
  miptest::MipWork t;
  t.run_root(miptest::two_rows(), "II");
  Round rd(t.ctx);
  int added = 0, result = 0;
  ASSERT_EQ(0, tab_gomory_driver(t.ctx, &rd.work, 100, 0, &added, nullptr, 0, 0, nullptr, nullptr, 0.01, &rd.stats,
                                 &result, 0x1000, &rd.cand.c, 0, 0));
  ASSERT_EQ(1, added);
  EXPECT_EQ(1u, rd.stats.count[7]) << "the Gomory counter";
  const StoredCut c = stored(t.ctx, 0);
  ASSERT_EQ(2u, c.idx.size());
  // As a '<=' cut: x + y <= 4.
  const double s = c.sense == 'G' ? -1.0 : 1.0;
  EXPECT_NEAR(1.0, s * c.val[0], 1e-9);
  EXPECT_NEAR(1.0, s * c.val[1], 1e-9);
  EXPECT_NEAR(4.0, s * c.rhs, 1e-9);
  // No room: the pass adds nothing.
  int none = 0;
  ASSERT_EQ(0, tab_gomory_driver(t.ctx, &rd.work, 5, 5, &none, nullptr, 0, 0, nullptr, nullptr, 0.01, &rd.stats,
                                 &result, 0x1000, &rd.cand.c, 0, 0));
  EXPECT_EQ(0, none);
}

// Three separate rows 2x_i + 2y_i <= 3 (maximise the sum): three fractional candidates.
// With fewer than ten rows the row budget starts at 0, and the budget test after each
// position lets positions 0 and 1 through; each cut added raises the budget by one, so
// the third row is examined too: three cuts x_i + y_i <= 1.
TEST(UnitMipTableauCuts, GomoryPassRowBudgetGrowsWithEachCut) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 1.01, 1, 1.02, 1, 1.03};
  lp.a = {{2, 2, 0, 0, 0, 0}, {0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 2, 2}};
  lp.b = {3, 3, 3};
  lp.types = "LLL";
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  miptest::MipWork t;
  t.run_root(lp, "IIIIII");
  int fractional = 0;
  for (int j = 0; j < 6; ++j)
    if (std::fabs(t.ctx->node_lp.x[j] - std::round(t.ctx->node_lp.x[j])) > 1e-6) ++fractional;
  ASSERT_EQ(3, fractional);
  Round rd(t.ctx);
  int added = 0, result = 0;
  ASSERT_EQ(0, tab_gomory_driver(t.ctx, &rd.work, 100, 0, &added, nullptr, 0, 0, nullptr, nullptr, 0.01, &rd.stats,
                                 &result, 0x1000, &rd.cand.c, 0, 0));
  EXPECT_EQ(3, added);
  for (int k = 0; k < added; ++k) {
    const StoredCut c = stored(t.ctx, k);
    ASSERT_EQ(2u, c.idx.size());
    const double s = c.sense == 'G' ? -1.0 : 1.0;
    EXPECT_NEAR(1.0, s * c.rhs, 1e-9);
    EXPECT_EQ(c.idx[0] / 2, c.idx[1] / 2) << "one row's pair";
  }
  // The poll of the pass: first at position 200, then every 100.
  EXPECT_FALSE(tab_gomory_poll_due(100));
  EXPECT_TRUE(tab_gomory_poll_due(200));
  EXPECT_FALSE(tab_gomory_poll_due(250));
  EXPECT_TRUE(tab_gomory_poll_due(300));
}

// The tableau row dispatch: no multipliers, no work; a row of more than 1000 entries
// goes to the mixed-integer pass without the families 4 and 8.
TEST(UnitMipTableauCuts, RowDispatchEdgeCases) {
  miptest::MipWork t;
  t.run_root(miptest::two_rows(), "II");
  Round rd(t.ctx);
  TabRowRound rr{};
  rr.ctx = t.ctx;
  rr.work = &rd.work;
  int len = -5;
  EXPECT_EQ(0, tab_gomory_row_dispatch(rr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, -1, -1, &len));
  EXPECT_EQ(-5, len) << "nothing was built";
  EXPECT_EQ(0x1000 | 0x100 | 4 | 8, tab_migc_mask(0x1000 | 0x100 | 4 | 8, 1000));
  EXPECT_EQ(0x1000 | 0x100, tab_migc_mask(0x1000 | 0x100 | 4 | 8, 1001));
}

// The loose-cut purge deletes cuts 2 and 5 of 8 (the two that are far from tight):
// the reference -7 (cut 6) becomes -5, +4 (cut 3) becomes +3, and a reference to a
// deleted cut is cleared; the room grows by two and the counted totals fall.
TEST(UnitMipTableauCuts, LooseCutPurgeRenumbersReferences) {
  const int n = 10;
  std::vector<double> row(n, 1.0), c(n, 1.0), l(n, 0.0), u(n, 1.0);
  miptest::MipWork t;
  t.run_root(miptest::rows({row}, "G", {3}, c, l, u), std::string(n, 'I'));
  BnbContext *ctx = t.ctx;
  ctx->work_model->pLpOptions->nCutRowsInLp = 1;
  std::vector<int> idx(n);
  for (int j = 0; j < n; ++j) idx[j] = j;
  // Cut k: sum x >= 3 (tight at the point, which sums to 3), except cuts 2 and 5:
  // sum x >= -5, loose by 8 / max(1, 5, 1) > 0.1.
  for (int k = 0; k < 8; ++k) {
    int counter = 0;
    const double rhs = (k == 2 || k == 5) ? -5.0 : 3.0;
    ASSERT_EQ(CUT_ADD_ADDED, cut_add_cut(ctx, 100, -1, 1e-12, rhs, n, idx.data(), row.data(), &counter, 0, nullptr,
                                         1, "GMRY"));
  }
  std::vector<int> all(8);
  for (int k = 0; k < 8; ++k) all[k] = k;
  ASSERT_EQ(0, pool_deactivate_cuts(ctx->work_model, 8, all.data()));
  const int st = cut_solve(ctx, 0);
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  ASSERT_EQ(0, cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr));
  ctx->obj_cut_ref = -7;
  ctx->obj_cut2_refs[0] = 4;
  ctx->obj_cut2_refs[1] = 3;  // cut 2, deleted
  const int counted = ctx->counted_cuts, nnz = ctx->counted_cut_nnz;
  std::vector<int> basis(n + 1 + 8 + 8), list(n + 8);
  int limit = 10, status = 0;
  ASSERT_EQ(2, tab_purge_loose_cuts(ctx, basis.data(), list.data(), &limit, &status));
  EXPECT_EQ(12, limit);
  EXPECT_EQ(6, cut_pool_count(ctx));
  EXPECT_EQ(-5, ctx->obj_cut_ref);
  EXPECT_EQ(3, ctx->obj_cut2_refs[0]);
  EXPECT_EQ(0, ctx->obj_cut2_refs[1]);
  EXPECT_EQ(counted - 2, ctx->counted_cuts);
  EXPECT_EQ(nnz - 2 * n, ctx->counted_cut_nnz);
  EXPECT_TRUE(status == RELAX_OPTIMAL || status == RELAX_BASIC_OPTIMAL) << status;
  // At a tree node nothing goes.
  ctx->cut_node_depth = 1;
  EXPECT_EQ(0, tab_purge_loose_cuts(ctx, basis.data(), list.data(), &limit, &status));
  EXPECT_EQ(12, limit);
  ctx->cut_node_depth = 0;
}

// Through the dispatcher with mask 8 an all-binary knapsack row gets its extended
// cover in the unshifted columns.
TEST(UnitMipTableauCuts, DispatcherLiftsCoversOfBinaryRows) {
  Bench b("III", {1, 1, 1});
  CutWorkspace work{};
  ASSERT_EQ(1, cut_workspace_alloc(&work, b.t.ctx, 10));
  std::vector<double> lb = {0, 0, 0}, ub = {1, 1, 1}, x = {0.9, 0.9, 0.2};
  work.lb = lb.data();
  work.ub = ub.data();
  TabRowBuffers tb(8);
  Candidate cand;
  double coefs[3] = {3, 3, 3};
  int idx[3] = {0, 1, 2};
  // The knapsack cover separator runs first and records the extended cover
  // x1 + x2 + x3 <= 1 ("COV"); the chain's lifted cover is the same cut and does not
  // replace it, so the dispatcher reports no chain cut.
  EXPECT_EQ(0, tb.separate(1, coefs, x.data(), nullptr, 5.0, 3, idx, 8, 1e-3, 1e-6, 3, b.t.ctx, &cand.c, 0, 0, -1,
                           &work, 4));
  EXPECT_STREQ("COV", cand.c.tag);
  ASSERT_EQ(3, cand.c.nnz);
  EXPECT_EQ(1, cand.c.sense);
  EXPECT_NEAR(1.0, cand.c.rhs, 1e-12);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(1.0, cand.c.values[k], 1e-12);
  cut_workspace_free(&work);
}
