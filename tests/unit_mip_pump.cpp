// The feasibility pump's pieces on small models: the rounding of an LP point into a
// target (its modes, the stall rule of set-row columns at one half, the variable-bound
// correction), the history of targets, the ranked flip, the "HEU" and "OBJ" rows, the
// distance; the main loop's iteration limit without incumbents; and the whole pump on
// a model with general integers, which leaves the working model as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/pump/pump.h"
#include "simplex/simplex.h"
#include "unit_mip_support.h"

using namespace miptest;

namespace {

std::vector<double> costs_of(KXmodel m, int n, double *c0) {
  std::vector<double> c(static_cast<size_t>(n));
  EXPECT_EQ(KXgetLPData(m, nullptr, c0, c.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr),
            0);
  return c;
}

}  // namespace

// The three modes, a fixed column, a general column copied with all = 0, a value clamped
// into its bounds first, and the ties of mode 0 that go up nine times in ten.
TEST(PumpTarget, RoundingModes) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // b binary, g general in [0, 10], f fixed at 3 by its bounds; one row to hold them.
  w.run_root(rows({{1, 1, 1}}, "L", {20}, {-1, -1, -1}, {0, 0, 3}, {1, 10, 3}), "BII");
  const BnbContext *ctx = w.ctx;
  ASSERT_EQ(ctx->ipdata.nIntCols, 3);
  auto target_of = [&](std::vector<double> x, int all, int mode) {
    std::vector<double> t(3);
    heu_round_lp_point(ctx, x.data(), t.data(), all, 0.49999999, mode, nullptr, nullptr);
    // Back in column order.
    std::vector<double> byCol(3);
    for (int k = 0; k < 3; ++k) byCol[ctx->ipdata.intCols[k]] = t[k];
    return byCol;
  };
  struct Case {
    std::vector<double> x;
    int all, mode;
    std::vector<double> want;
  };
  const Case cases[] = {
      {{0.3, 2.6, 7.0}, 1, 0, {0, 3, 3}},   {{0.3, 2.6, 7.0}, 1, 1, {1, 3, 3}},
      {{0.3, 2.6, 7.0}, 1, 2, {0, 2, 3}},   {{0.7, 2.2, 3.0}, 1, 2, {0, 2, 3}},
      {{0.7, 2.2, 3.0}, 1, 1, {1, 3, 3}},   {{0.3, 2.6, 3.0}, 0, 0, {0, 2.6, 3}},
      {{1.3, 0.0, 3.0}, 1, 0, {1, 0, 3}},   {{1.3, 0.0, 3.0}, 1, 2, {1, 0, 3}},
      {{1.3, 0.0, 3.0}, 1, 1, {1, 0, 3}},   {{-0.4, 11.5, 3.0}, 1, 1, {0, 10, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x[0] << " " << c.x[1] << " mode " << c.mode << " all " << c.all);
    EXPECT_EQ(target_of(c.x, c.all, c.mode), c.want);
  }
  spx_srand(1);
  int up = 0;
  for (int t = 0; t < 200; ++t) up += target_of({0.5, 0.0, 3.0}, 1, 0)[0] == 1.0 ? 1 : 0;
  EXPECT_GT(up, 160);
  EXPECT_LT(up, 200);
}

// A set-row column at one half rounds the usual way six times in a row and the other
// way in the seventh, its counter then reading 1; binaries switching a continuous
// partner follow it.
TEST(PumpTarget, StallRuleAndVariableBoundCorrection) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // x0 + x1 <= 1 (a set row), z - 10 y <= 0 and y + x1 <= 1 (y has two entries).
  w.run_root(rows({{1, 1, 0, 0}, {0, 0, 1, -10}, {0, 1, 0, 1}}, "LLL", {1, 0, 1}, {-1, -1, -1, -1},
                  {0, 0, 0, 0}, {1, 1, 10, 1}),
             "BBCB");
  BnbContext *ctx = w.ctx;
  ASSERT_NE(ctx->col_set_row, nullptr);
  ASSERT_NE(ctx->col_set_row[0], 0);
  const int n = ctx->lpdata.nCols, nInt = ctx->ipdata.nIntCols;
  const int k0 = ctx->ipdata.colToInt[0], ky = ctx->ipdata.colToInt[3];
  std::vector<int> counters(static_cast<size_t>(n), 0);
  std::vector<double> t(static_cast<size_t>(nInt));
  const std::vector<double> half = {0.5, 0.0, 0.0, 0.0};
  for (int call = 1; call <= 7; ++call) {
    heu_round_lp_point(ctx, half.data(), t.data(), 0, 0.4999999, 1, counters.data(), nullptr);
    EXPECT_EQ(t[k0], call < 7 ? 1.0 : 0.0) << call;
    EXPECT_EQ(counters[0], call < 7 ? call : 1) << call;
  }
  // The variable-bound link y -> z through row 1 (z <= 10 y).
  VubRecord rec{3, 2, -1, 1, 0.0};
  const VubList kept = ctx->vub_rows;
  ctx->vub_rows = VubList{&rec, nullptr, 1, 0};
  struct Case {
    double z, y;
    double want;
  };
  for (const Case &c : {Case{3.0, 1.0, 0.0}, Case{7.0, 0.0, 1.0}, Case{5.0, 1.0, 1.0}, Case{5.0, 0.0, 0.0}}) {
    SCOPED_TRACE(c.z);
    const std::vector<double> x = {0.0, 0.0, c.z, c.y};
    heu_round_lp_point(ctx, x.data(), t.data(), 1, 0.49999999, 0, nullptr, nullptr);
    EXPECT_EQ(t[ky], c.want);
  }
  ctx->vub_rows = kept;
}

// A repeated target is found with its visits counted, a general column does not tell
// targets apart when only binaries are compared, the lower-bound point is the empty
// list, and the entry arrays grow past their first capacity.
TEST(PumpHistory, RepeatsAreFoundAndTheArraysGrow) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  std::vector<std::vector<double>> a(1, std::vector<double>(11, 1.0));
  std::vector<double> l(11, 0.0), u(11, 1.0), c(11, -1.0);
  u[10] = 5.0;
  w.run_root(rows(a, "L", {100}, c, l, u), "BBBBBBBBBBI");
  const BnbContext *ctx = w.ctx;
  const int nInt = ctx->ipdata.nIntCols;
  ASSERT_EQ(nInt, 11);
  FpHistory h;
  ASSERT_EQ(heu_fp_history_create(&h, 1000, 100 * nInt), 1);
  std::vector<int> work(2 * static_cast<size_t>(nInt));
  double pa = -1, pd = -1;
  auto target = [&](int bits, double general) {
    std::vector<double> t(static_cast<size_t>(nInt), 0.0);
    for (int k = 0; k < nInt; ++k) {
      const int j = ctx->ipdata.intCols[k];
      t[k] = j == 10 ? general : ((bits >> j) & 1);
    }
    return t;
  };
  EXPECT_EQ(heu_fp_history_store(ctx, &h, target(5, 2).data(), 0.5, 3.0, &pa, &pd, work.data(), 0), 0);
  EXPECT_EQ(pa, 0.0);
  EXPECT_EQ(heu_fp_history_store(ctx, &h, target(5, 4).data(), 0.4, 2.0, &pa, &pd, work.data(), 0), 1);
  EXPECT_EQ(pa, 0.5);
  EXPECT_EQ(pd, 3.0);
  EXPECT_EQ(h.visits[0], 2);
  // Compared over all integer columns, the general column tells them apart.
  EXPECT_EQ(heu_fp_history_store(ctx, &h, target(5, 3).data(), 0.4, 2.0, &pa, &pd, work.data(), 1), 0);
  // The lower-bound point is stored as an empty entry.
  EXPECT_EQ(heu_fp_history_store(ctx, &h, target(0, 0).data(), 0.4, 2.0, &pa, &pd, work.data(), 0), 0);
  EXPECT_EQ(h.starts[h.count], h.starts[h.count - 1]);
  for (int bits = 6; h.count < 1001; ++bits)
    ASSERT_GE(heu_fp_history_store(ctx, &h, target(bits, 0).data(), 0.1, 1.0, &pa, &pd, work.data(), 0), 0);
  EXPECT_EQ(h.count, 1001);
  EXPECT_EQ(h.capacity, 2250);
  EXPECT_EQ(heu_fp_history_store(ctx, &h, target(6, 0).data(), 0.1, 1.0, &pa, &pd, work.data(), 0), 4);
  heu_fp_history_free(&h);
  EXPECT_EQ(h.capacity, 0);
}

// The ranked flip moves at most T of the fractional binaries, each one flipped in the
// target with its weight raised; the distance of a point to its own rounding ignores
// fixed columns and, with all = 0, general ones.
TEST(PumpPerturb, RankedFlipRaisesTheWeightsOfTheFlipped) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  std::vector<std::vector<double>> a = {{1, 1, 1, 1, 1, 1, 1}, {1, -1, 1, -1, 1, -1, 0}};
  w.run_root(rows(a, "EE", {3, 0}, {1, 2, 3, 4, 5, 6, 1}, {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 9}),
             "BBBBBBI");
  BnbContext *ctx = w.ctx;
  const int n = ctx->lpdata.nCols, nInt = ctx->ipdata.nIntCols, m = ctx->lpdata.nRows;
  std::vector<double> x = {0.4, 0.3, 0.45, 0.2, 0.35, 0.1, 2.5};
  std::vector<double> t(static_cast<size_t>(nInt), 0.0);
  for (int k = 0; k < nInt; ++k)
    if (ctx->ipdata.intCols[k] == 6) t[k] = 2.0;
  // Distance: the general column is left out with all = 0.
  EXPECT_NEAR(heu_fp_distance(ctx, x.data(), t.data(), nullptr, 0), 1.8, 1e-12);
  EXPECT_NEAR(heu_fp_distance(ctx, x.data(), t.data(), nullptr, 1), 2.3, 1e-12);
  std::vector<double> self(static_cast<size_t>(nInt));
  for (int k = 0; k < nInt; ++k) self[k] = x[ctx->ipdata.intCols[k]];
  EXPECT_EQ(heu_fp_distance(ctx, x.data(), self.data(), nullptr, 1), 0.0);
  std::vector<int> markRows(static_cast<size_t>(m) + 1, 0), markList(static_cast<size_t>(m) + 1, 0);
  FpSetMarks marks;
  marks.mark = markRows.data();
  marks.list = markList.data();
  for (int T : {3, 20}) {
    SCOPED_TRACE(T);
    std::vector<double> tt = t, weights(static_cast<size_t>(n), 1.0);
    spx_srand(7);
    const int flips = heu_fp_ranked_flip(ctx, tt.data(), x.data(), weights.data(), &marks, T, 0, 40);
    EXPECT_GT(flips, 0);
    EXPECT_LE(flips, T);
    int changed = 0;
    for (int k = 0; k < nInt; ++k) {
      const int j = ctx->ipdata.intCols[k];
      if (tt[k] != t[k]) {
        ++changed;
        EXPECT_GT(weights[j], 1.0) << j;
      } else {
        EXPECT_EQ(weights[j], 1.0) << j;
      }
    }
    EXPECT_EQ(changed, flips);
    EXPECT_EQ(marks.count, 0);
  }
}

// The "HEU" row of a binary target is violated by exactly the binary points that agree
// with the target on the row's columns; the "OBJ" row's right-hand side follows the
// cutoff, bound and fraction, and the objective lattice rounds it down.
TEST(PumpRows, NoGoodRowAndObjectiveRow) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  w.run_root(rows({{1, 1, 1, 1}}, "L", {4}, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  BnbContext *ctx = w.ctx;
  const int nInt = ctx->ipdata.nIntCols;
  ASSERT_EQ(nInt, 4);
  const std::vector<double> target = {1, 0, 1, 0};
  // The LP point agrees with the target on columns 0, 1, 3.
  const std::vector<double> x = {1, 0, 0.5, 0};
  std::vector<double> t(4), coef(4);
  std::vector<int> cols(4);
  for (int k = 0; k < 4; ++k) t[k] = target[ctx->ipdata.intCols[k]];
  double rhs = 0;
  int count = 0;
  heu_fp_nogood_terms(ctx, t.data(), x.data(), nullptr, 0, &rhs, &count, coef.data(), cols.data(), 0);
  ASSERT_EQ(count, 3);
  for (int p = 0; p < 16; ++p) {
    double lhs = 0;
    for (int q = 0; q < count; ++q) lhs += coef[q] * ((p >> cols[q]) & 1);
    bool agrees = true;
    for (int q = 0; q < count; ++q) agrees = agrees && ((p >> cols[q]) & 1) == target[cols[q]];
    EXPECT_EQ(lhs < rhs - 1e-9, agrees) << p;
  }
  heu_fp_nogood_terms(ctx, t.data(), x.data(), nullptr, 1, &rhs, &count, coef.data(), cols.data(), 0);
  EXPECT_EQ(count, 0);
  // The "OBJ" row: cutoff 250, bound 100, minimising, no constant, no lattice.
  const int pool0 = pool_size(w.m);
  ctx->incumbent_val = ctx->incumbent_obj = 250.0;
  ctx->best_bound = 100.0;
  ctx->obj_step = 0.0;
  int idx = -1;
  rhs = 0;
  EXPECT_EQ(heu_fp_add_obj_row(ctx, &idx, &rhs, 0.1, 0, 0), 0);
  EXPECT_EQ(idx, pool0);
  EXPECT_DOUBLE_EQ(rhs, 235.0);
  int cls = -1;
  pool_peek_cut(w.m, idx, nullptr, nullptr, &cls, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(cls, CUT_CLASS_OBJ);
  // Fraction 0 and no lattice: no row.
  EXPECT_EQ(heu_fp_add_obj_row(ctx, &idx, &rhs, 0.0, 0, 0), 0);
  EXPECT_EQ(idx, -1);
  // On the lattice of step 1 the right-hand side 234.6 becomes 234.
  ctx->obj_step = 1.0;
  ctx->obj_improve_min = 1.0 - 1e-6;
  EXPECT_DOUBLE_EQ(heu_fp_grid_rhs(ctx, 234.6, 0.0), 234.0);
  ctx->incumbent_val = 2e8;
  EXPECT_DOUBLE_EQ(heu_fp_grid_rhs(ctx, 234.6, 0.0), 234.6);
}

// Without an incumbent the loop ends once its counter exceeds KX_IPARAM_MIP_FP_ITRLIM:
// 2(x1 + ... + x6) = 7 has LP points but no integer point.  The working model keeps
// its objective, constant, columns and pool.
TEST(PumpMainLoop, IterationLimitWithoutIncumbent) {
  for (int limit : {1, 10}) {
    SCOPED_TRACE(limit);
    MipWork w;
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_FP_ITRLIM, limit), 0);
    w.run_root(rows({{2, 2, 2, 2, 2, 2}, {1, -1, 0, 0, 0, 0}}, "EL", {7, 0.5}, {1, 2, 3, 4, 5, 6},
                    {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}),
               "BBBBBB");
    BnbContext *ctx = w.ctx;
    ASSERT_EQ(ctx->fp_iter_limit, limit);
    const int n = ctx->lpdata.nCols, pool0 = pool_size(w.m);
    double c00 = 0;
    const std::vector<double> cost0 = costs_of(w.m, n, &c00);
    int result = -1;
    EXPECT_EQ(heu_fp_main(ctx, &result, nullptr, -1.0, -1.0, 1, 0, 0, 0, nullptr, 1, nullptr), 0);
    EXPECT_EQ(result, 0);
    EXPECT_NE(ctx->bnb_status, 3);
    EXPECT_EQ(w.m->pMipSolution->nFpIter, limit + 1);
    EXPECT_EQ(w.m->pMipSolution->nFpMark, 0);
    EXPECT_EQ(ctx->fp_active, 0);
    double c01 = 0;
    EXPECT_EQ(costs_of(w.m, n, &c01), cost0);
    EXPECT_EQ(c01, c00);
    EXPECT_EQ(w.m->nVars, n);
    EXPECT_EQ(pool_size(w.m), pool0);
  }
}

// The whole pump and the loop on a model with one binary and general integers (the
// auxiliary-column pump runs): the working model ends with its loaded objective,
// constant and columns, no pump row in the pool and the basis it had.
TEST(PumpDriver, GeneralIntegerModelIsPutBack) {
  MipWork w;
  ASSERT_EQ(KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // max 3g1 + 2g2 + 4g3 + g4 + 2g5 + 5b with 2g1 + 3g2 + 4g3 + g4 + 2g5 + 3b <= 17.5,
  // g1 + g2 - g3 <= 3.5, g4 + g5 - 4b >= 0.5, gi in [0, 6], b binary.
  kxtest::DenseLp lp = rows({{2, 3, 4, 1, 2, 3}, {1, 1, -1, 0, 0, 0}, {0, 0, 0, 1, 1, -4}}, "LLG",
                            {17.5, 3.5, 0.5}, {3, 2, 4, 1, 2, 5}, {0, 0, 0, 0, 0, 0}, {6, 6, 6, 6, 6, 1});
  lp.sense = KX_MAX;
  lp.objConst = 1.5;
  w.run_root(lp, "IIIIIB");
  BnbContext *ctx = w.ctx;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  ASSERT_GT(ctx->ipdata.nIntCols, 5);
  double c00 = 0;
  const std::vector<double> cost0 = costs_of(w.m, n, &c00);
  const int pool0 = pool_size(w.m);
  std::vector<int> cb0(static_cast<size_t>(n)), rb0(static_cast<size_t>(m + pool0) + 1);
  ASSERT_EQ(KXgetBasis(w.m, cb0.data(), rb0.data()), 0);
  auto expect_as_loaded = [&]() {
    double c01 = 0;
    EXPECT_EQ(costs_of(w.m, n, &c01), cost0);
    EXPECT_EQ(c01, c00);
    EXPECT_EQ(w.m->nVars, n);
    const int pool1 = pool_size(w.m);
    EXPECT_EQ(pool1, pool0);
    for (int k = 0; k < pool1; ++k) {
      int cls = -1;
      pool_peek_cut(w.m, k, nullptr, nullptr, &cls, nullptr, nullptr, nullptr, nullptr);
      EXPECT_NE(cls, CUT_CLASS_HEU);
      EXPECT_NE(cls, CUT_CLASS_OBJ);
    }
    std::vector<int> cb1(cb0.size()), rb1(rb0.size());
    ASSERT_EQ(KXgetBasis(w.m, cb1.data(), rb1.data()), 0);
    EXPECT_EQ(cb1, cb0);
    EXPECT_EQ(rb1, rb0);
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(w.m->padL[j], lp.l[j]) << j;
      EXPECT_EQ(w.m->padU[j], lp.u[j]) << j;
    }
  };
  int result = -1;
  const int rc = heu_feaspump(ctx, &result, 100.0, 10.0);
  EXPECT_TRUE(rc == 0 || rc == 1) << rc;
  expect_as_loaded();
  // The loop itself hands a model with fewer than two binaries to the auxiliary pump,
  // whose iterations the pump counter shows.
  w.m->pMipSolution->nFpIter = 0;
  EXPECT_EQ(heu_fp_main(ctx, &result, nullptr, 100.0, 10.0, 1, 0, 0, 0, nullptr, 1, nullptr), 0);
  EXPECT_GT(w.m->pMipSolution->nFpIter, 0);
  expect_as_loaded();
  // Every incumbent the pump stored is a point of the model.
  if (ctx->bnb_status == 3) {
    std::vector<double> x(static_cast<size_t>(n));
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(w.m, &obj, x.data()), 0);
    double v = lp.objConst;
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(x[j], std::round(x[j]), 1e-9);
      v += lp.c[j] * x[j];
    }
    EXPECT_NEAR(v, obj, 1e-9);
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      if (lp.types[i] == 'L') EXPECT_LE(act, lp.b[i] + 1e-9);
      else EXPECT_GE(act, lp.b[i] - 1e-9);
    }
  }
}
