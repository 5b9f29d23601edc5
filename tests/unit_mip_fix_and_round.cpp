// Fix-and-round of an integer point: over small models and deliberately poor feasible
// points, it offers nothing or a strictly better point that satisfies the loaded rows,
// bounds and integrality, and it leaves the scratch marks zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/heur/round/unit_moves.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  std::vector<double> point;
  bool expectOffer;
};

kxtest::DenseLp with_sense(kxtest::DenseLp lp, int sense) {
  lp.sense = sense;
  return lp;
}

std::vector<Case> cases() {
  return {
      // max 8a + 11b + 6c + 4d, 5a + 7b + 4c + 3d <= 14 (21 at (0, 1, 1, 1)), from 0.
      {"knapsack_from_zero",
       with_sense(rows({{5, 7, 4, 3}}, "L", {14}, {8, 11, 6, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}), KX_MAX),
       "BBBB", {0, 0, 0, 0}, true},
      // The same from its optimum: nothing better exists.
      {"knapsack_optimal",
       with_sense(rows({{5, 7, 4, 3}}, "L", {14}, {8, 11, 6, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}), KX_MAX),
       "BBBB", {0, 1, 1, 1}, false},
      // min 3x + 2y + 4z over the three pair covers (5 at (1, 1, 0)), from all ones.
      {"pair_cover_from_ones",
       rows({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "GGG", {1, 1, 1}, {3, 2, 4}, {0, 0, 0}, {1, 1, 1}), "BBB",
       {1, 1, 1}, true},
      // min x + y, x + 2y >= 4, general integers in [0, 10], from (10, 10).
      {"general_from_top", rows({{1, 2}}, "G", {4}, {1, 1}, {0, 0}, {10, 10}), "II", {10, 10}, true},
      // A point that breaks its row is not worked on.
      {"violating_point", rows({{1, 2}}, "G", {4}, {1, 1}, {0, 0}, {10, 10}), "II", {1, 1}, false},
      // Mixed: min 2x + 3y + z with a continuous z, x + y + z >= 2.5, x, y binary.
      {"mixed_cover", rows({{1, 1, 1}, {1, 1, 0}}, "GG", {2.5, 1}, {2, 3, 1}, {0, 0, 0}, {1, 1, 1}), "BBC",
       {1, 1, 1}, true},
  };
}

// Rows, bounds and integrality of x against the model's loaded data.
void expect_feasible(KXmodel m, const std::vector<double> &x) {
  int n = 0, rowsN = 0, nnz = 0;
  ASSERT_EQ(KXgetDimensions(m, &n, &rowsN, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  std::vector<double> c(n), b(rowsN), l(n), u(n), val(nnz + 1);
  std::vector<int> beg(n + 1), cnt(n), idx(nnz + 1);
  std::vector<char> types(rowsN + 1);
  int sense = 0;
  double c0 = 0;
  ASSERT_EQ(KXgetLPData(m, &sense, &c0, c.data(), b.data(), types.data(), beg.data(), cnt.data(), val.data(),
                        idx.data(), l.data(), u.data()),
            0);
  std::vector<double> act(rowsN, 0.0);
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(x[j], l[j] - 1e-9) << j;
    EXPECT_LE(x[j], u[j] + 1e-9) << j;
    for (int e = beg[j]; e < beg[j] + cnt[j]; ++e) act[idx[e]] += val[e] * x[j];
  }
  std::vector<char> vt(n + 1);
  ASSERT_EQ(KXgetVarType(m, vt.data()), 0);
  for (int j = 0; j < n; ++j) {
    if (vt[j] != 'C') {
      EXPECT_NEAR(x[j], std::round(x[j]), 1e-9) << j;
    }
  }
  for (int i = 0; i < rowsN; ++i) {
    const double slack = types[i] == 'G' ? act[i] - b[i] : b[i] - act[i];
    if (types[i] == 'E') {
      EXPECT_NEAR(act[i], b[i], 1e-7) << i;
    } else {
      EXPECT_GE(slack, -1e-7) << i;
    }
  }
}

}  // namespace

TEST(FixAndRound, OffersOnlyStrictlyBetterFeasiblePoints) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    w.run_root(c.lp, c.types);
    BnbContext *ctx = w.ctx;
    // No incumbent from the root: the point under test is the only reference.
    ASSERT_NE(ctx->bnb_status, 3);
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
    double ref = 0.0;
    for (int j = 0; j < n; ++j) ref += c.lp.c[j] * c.point[j];
    std::vector<double> dw(static_cast<size_t>(n + std::max(m, w.m->nCons)) + 8);
    std::vector<int> iw(static_cast<size_t>(n + m) + 8);
    int found = -1;
    const int rc = rnd_fix_and_round(ctx, c.point.data(), ref, &found, dw.data(), iw.data(),
                                     static_cast<int>(dw.size()), static_cast<int>(iw.size()), 11);
    EXPECT_EQ(rc, 0);
    const bool offered = ctx->bnb_status == 3;
    EXPECT_EQ(offered, c.expectOffer);
    EXPECT_EQ(found, offered ? 1 : 0);
    if (offered) {
      const double s = c.lp.sense == KX_MAX ? -1.0 : 1.0;
      EXPECT_LT(s * ctx->incumbent_obj, s * ref);
      std::vector<double> x(static_cast<size_t>(n));
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(w.m, &obj, x.data()), 0);
      EXPECT_NEAR(obj, ctx->incumbent_obj, 1e-9);
      expect_feasible(w.m, x);
    }
    for (int j = 0; ctx->col_mark && j < ctx->mark_cols_cap; ++j) EXPECT_EQ(ctx->col_mark[j], 0) << j;
    for (int i = 0; ctx->row_mark && i < ctx->mark_rows_cap; ++i) EXPECT_EQ(ctx->row_mark[i], 0) << i;
  }
}

// A work area shorter than columns plus rows: nothing is done.
TEST(FixAndRound, ShortWorkAreaDoesNothing) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{1, 2}}, "G", {4}, {1, 1}, {0, 0}, {10, 10}), "II");
  std::vector<double> x = {10, 10}, dw(2);
  std::vector<int> iw(8);
  int found = -1;
  EXPECT_EQ(rnd_fix_and_round(w.ctx, x.data(), 20.0, &found, dw.data(), iw.data(), 2, 8, 1), 0);
  EXPECT_EQ(found, 0);
  EXPECT_NE(w.ctx->bnb_status, 3);
}

// A 0/1 column whose flip alone breaks its row is flipped together with a partner of
// that row whose flip repairs it, when the pair gains: min -3a + b, a - b <= 0 from
// (0, 0) gives (1, 1) at -2.
TEST(FixAndRound, UnitMoveRepairsItsOneRow) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{1, -1, 0}, {0, 1, 1}}, "LL", {0, 2}, {-3, 1, 0}, {0, 0, 0}, {1, 1, 1}), "BBB");
  BnbContext *ctx = w.ctx;
  std::vector<double> x = {0, 0, 0};
  std::vector<double> r(static_cast<size_t>(std::max(ctx->lpdata.nRows, w.m->nCons)) + 1);
  prop_row_residuals(ctx, x.data(), r.data(), nullptr, 0, 0);
  double obj = 0.0;
  const int moves = rnd_unit_moves(ctx, x.data(), r.data(), &obj, 1e-9);
  EXPECT_GT(moves, 0);
  EXPECT_EQ(x, (std::vector<double>{1, 1, 0}));
  EXPECT_DOUBLE_EQ(obj, -2.0);
  // The residuals follow the moves.
  std::vector<double> fresh(r.size());
  prop_row_residuals(ctx, x.data(), fresh.data(), nullptr, 0, 0);
  for (int i = 0; i < ctx->lpdata.nRows; ++i) EXPECT_NEAR(r[i], fresh[i], 1e-12);
}

// The exchange stage: a flip that gains but breaks two rows is not made by the single
// moves; together with a paying flip that repairs both rows it gains.  min -5a - b over
// two copies of a + p <= 1 with p the paying column: from (a, p) = (0, 1) at -1 to
// (1, 0) at -5, every row kept.
TEST(FixAndRound, ExchangeStageRepairsWithPayingFlips) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{1, 1}, {1, 1}}, "LL", {1, 1}, {-5, -1}, {0, 0}, {1, 1}), "BB");
  BnbContext *ctx = w.ctx;
  ASSERT_GT(ctx->obj_step, 0.0);
  ASSERT_EQ(ctx->rowmat_rows, ctx->lpdata.nRows);
  std::vector<double> x = {0, 1};
  std::vector<double> r(static_cast<size_t>(std::max(ctx->lpdata.nRows, w.m->nCons)) + 1);
  prop_row_residuals(ctx, x.data(), r.data(), nullptr, 0, 0);
  double obj = -1.0;
  // The exchange stage adds nothing to the count of single moves.
  EXPECT_EQ(rnd_unit_moves(ctx, x.data(), r.data(), &obj, 1e-9), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 0}));
  EXPECT_DOUBLE_EQ(obj, -5.0);
  for (int i = 0; i < ctx->lpdata.nRows; ++i) EXPECT_GE(r[i], -1e-12) << i;
  // Without an objective lattice the stage does not run.
  ctx->obj_step = 0.0;
  x = {0, 1};
  prop_row_residuals(ctx, x.data(), r.data(), nullptr, 0, 0);
  obj = -1.0;
  (void)rnd_unit_moves(ctx, x.data(), r.data(), &obj, 1e-9);
  EXPECT_EQ(x, (std::vector<double>{0, 1}));
}
