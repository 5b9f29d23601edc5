// The clique and GUB cover separators on small rows: cliques from single rows, from
// set rows combined two of three, from the conflict graph; the pool-cut lists; the
// lifted GUB cover of one knapsack row and the knapsack row substitution.  Every cut is
// checked against the points of its model by enumeration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/clique.h"
#include "mip/sep/gub.h"
#include "mip/sep/pool_lists.h"
#include "unit_mip_support.h"

namespace {

struct Row {
  std::vector<int> idx;
  std::vector<double> val;
  char sense = 0;
  double rhs = 0.0;
};

Row pool_row(BnbContext *ctx, int k) {
  Row r;
  int nnz = 0;
  const int *idx = nullptr;
  const double *val = nullptr;
  pool_peek_cut(ctx->work_model, k, nullptr, &r.sense, nullptr, &nnz, &idx, &val, &r.rhs);
  r.idx.assign(idx, idx + nnz);
  r.val.assign(val, val + nnz);
  return r;
}

// A model of binaries (the rows a, types and b) with the pool in every relaxation, its
// root solved.
void binary_root(miptest::MipWork &t, const std::vector<std::vector<double>> &a, const std::string &types,
                 const std::vector<double> &b) {
  const int n = static_cast<int>(a[0].size());
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(miptest::rows(a, types, b, std::vector<double>(static_cast<size_t>(n), -1.0),
                           std::vector<double>(static_cast<size_t>(n), 0.0),
                           std::vector<double>(static_cast<size_t>(n), 1.0)),
             std::string(static_cast<size_t>(n), 'B'));
}

bool holds(const std::vector<double> &a, char type, double b, const std::vector<int> &x) {
  double act = 0.0;
  for (size_t j = 0; j < a.size(); ++j) act += a[j] * x[j];
  return type == 'L' ? act <= b + 1e-9 : type == 'G' ? act >= b - 1e-9 : std::fabs(act - b) <= 1e-9;
}

// Every 0-1 point that satisfies the rows satisfies every cut of the pool.
void expect_pool_valid(BnbContext *ctx, const std::vector<std::vector<double>> &a, const std::string &types,
                       const std::vector<double> &b) {
  const int n = static_cast<int>(a[0].size());
  for (int p = 0; p < (1 << n); ++p) {
    std::vector<int> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = (p >> j) & 1;
    bool ok = true;
    for (size_t i = 0; i < a.size() && ok; ++i) ok = holds(a[i], types[i], b[i], x);
    if (!ok) continue;
    for (int k = 0; k < cut_pool_count(ctx); ++k) {
      const Row r = pool_row(ctx, k);
      double act = 0.0;
      for (size_t q = 0; q < r.idx.size(); ++q) act += r.val[q] * x[static_cast<size_t>(r.idx[q])];
      EXPECT_TRUE(r.sense == 'L' ? act <= r.rhs + 1e-9 : act >= r.rhs - 1e-9) << "cut " << k << " point " << p;
    }
  }
}

}  // namespace

TEST(MipCliqueRows, CoreAndFurtherLiteralsGiveCliques) {
  struct Case {
    std::vector<double> a;
    double b;
    std::vector<double> x;
    int mode;
    double viol;
    std::vector<std::vector<double>> cuts;  // per cut: the coefficient per column
    std::vector<double> rhs;
  };
  const Case cases[] = {
      {{1, 1, 1}, 1.5, {0.5, 0.5, 0.5}, 1, 0.1, {{1, 1, 1}}, {1}},
      {{3, 1, 1}, 3, {0, 0, 0}, -1, 5.5625e-5, {{1, 1, 0}, {1, 0, 1}}, {1, 1}},
      {{3, 1, 1}, 3, {0.6, 0.6, 0.1}, 1, 0.1, {{1, 1, 0}}, {1}},
      {{-2, 1, 1}, 0, {0.5, 0.6, 0.6}, 1, 0.05, {{-1, 1, 0}, {-1, 0, 1}}, {0, 0}},
      {{1, 1}, 2, {0.9, 0.9}, 1, 0.01, {}, {}},
  };
  for (const Case &c : cases) {
    miptest::MipWork t;
    binary_root(t, {c.a}, "L", {c.b});
    BnbContext *ctx = t.ctx;
    KXmodel w = ctx->work_model;
    int count = 0;
    const int got = clique_row_cuts(ctx, 0, w->padB, false, w->padL, w->padU, c.x.data(), &count, 100, c.viol, c.mode);
    ASSERT_EQ(got, static_cast<int>(c.cuts.size())) << c.b;
    ASSERT_EQ(cut_pool_count(ctx), got);
    for (int k = 0; k < got; ++k) {
      const Row r = pool_row(ctx, k);
      std::vector<double> dense(c.a.size(), 0.0);
      for (size_t q = 0; q < r.idx.size(); ++q) dense[static_cast<size_t>(r.idx[q])] = r.val[q];
      EXPECT_EQ(dense, c.cuts[static_cast<size_t>(k)]) << "cut " << k;
      EXPECT_DOUBLE_EQ(r.rhs, c.rhs[static_cast<size_t>(k)]);
    }
    expect_pool_valid(ctx, {c.a}, "L", {c.b});
  }
}

TEST(MipCliqueSetRows, TwoOfThreeSetRowsGiveTheTriangle) {
  {
    miptest::MipWork t;
    binary_root(t, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "LLL", {1, 1, 1});
    BnbContext *ctx = t.ctx;
    KXmodel w = ctx->work_model;
    const std::vector<double> x = {0.5, 0.5, 0.5};
    int count = 0;
    CliqueRun R(ctx, w->padL, w->padU, x.data(), &count, 100, 0.1);
    std::vector<int> marks;
    EXPECT_EQ(sep_gub_clique_cuts(R, w->padB, ctx->node_lp.slacks, marks), 1);
    ASSERT_EQ(cut_pool_count(ctx), 1);
    const Row r = pool_row(ctx, 0);
    EXPECT_EQ(r.idx, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.val, (std::vector<double>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(r.rhs, 1.0);
    EXPECT_EQ(marks, (std::vector<int>{2, 2, 2}));
  }
  {
    // Two set rows only: nothing.
    miptest::MipWork t;
    binary_root(t, {{1, 1, 0}, {0, 1, 1}}, "LL", {1, 1});
    KXmodel w = t.ctx->work_model;
    const std::vector<double> x = {0.5, 0.5, 0.5};
    int count = 0;
    CliqueRun R(t.ctx, w->padL, w->padU, x.data(), &count, 100, 0.1);
    std::vector<int> marks;
    EXPECT_EQ(sep_gub_clique_cuts(R, w->padB, t.ctx->node_lp.slacks, marks), 0);
    EXPECT_EQ(cut_pool_count(t.ctx), 0);
  }
}

TEST(MipCliqueSeparation, ConflictGraphPairsFixedNeighboursAndIntegerConflicts) {
  // x0 + x1 <= 1 and 5 x0 + x2 <= 5 with x0, x1 binary and x2 integer in [0, 5].
  const std::vector<std::vector<double>> a = {{1, 1, 0}, {5, 0, 1}};
  miptest::MipWork t;
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(miptest::rows(a, "LL", {1, 5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 5}), "BBI");
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  ctx->conflict_graph = cgraph_create(3, 20);
  ASSERT_NE(ctx->conflict_graph, nullptr);
  ASSERT_EQ(cgraph_add_edge(ctx->conflict_graph, 0, 1, 1, 0), 1);
  ASSERT_EQ(cgraph_add_edge(ctx->conflict_graph, 0, 2, 1, 0), 1);  // x0 = 1 holds x2 at 0
  std::vector<double> lb(w->padL, w->padL + 3), ub(w->padU, w->padU + 3);
  ctx->cut_node_depth = 2;
  // Deep in the tree a pair cut needs v + w - 1 >= viol; the conflict with x2 gives the
  // integer conflict cut 5 x0 + x2 <= 5.
  {
    const std::vector<double> x = {0.7, 0.6, 2.0};
    int count = 0;
    EXPECT_EQ(sep_clique_cuts(ctx, nullptr, lb.data(), ub.data(), &count, 100, 0.1, x.data(), nullptr), 1);
    ASSERT_EQ(count, 2);
    bool pair = false, conflict = false;
    for (int k = 0; k < 2; ++k) {
      const Row r = pool_row(ctx, k);
      if (r.idx == std::vector<int>{0, 1} && r.val == std::vector<double>{1, 1} && r.rhs == 1.0) pair = true;
      if (r.idx == std::vector<int>{0, 2} && r.val == std::vector<double>{5, 1} && r.rhs == 5.0) conflict = true;
    }
    EXPECT_TRUE(pair);
    EXPECT_TRUE(conflict);
  }
  // Both columns of the pair now carry the clique flag: no second pair cut.
  {
    const std::vector<double> x = {0.7, 0.6, 0.0};
    int count = 0;
    EXPECT_EQ(sep_clique_cuts(ctx, nullptr, lb.data(), ub.data(), &count, 100, 0.1, x.data(), nullptr), 0);
    EXPECT_EQ(count, 0);
  }
  // A neighbour fixed at 1 makes the base literal 0: the recorder gets x0 <= 0.
  {
    for (unsigned &f : ctx->lpdata.colFlags) f &= ~CLQ_COL_IN_CLIQUE_CUT;
    lb[1] = 1.0;
    const std::vector<double> x = {0.5, 1.0, 0.0};
    CutCandidate cand{};
    int count = 0;
    (void)sep_clique_cuts(ctx, nullptr, lb.data(), ub.data(), &count, 100, 0.1, x.data(), &cand);
    ASSERT_EQ(cand.implied.count, 1);
    EXPECT_EQ(cand.implied.codes[0], 0);
    EXPECT_DOUBLE_EQ(cand.implied.values[0], 0.0);
  }
}

TEST(MipCliqueSeparation, SetRowsAloneGrowTheCliqueOfTenPairs) {
  // x_i + x_j <= 1 for all 45 pairs at x = 1/3: the grown clique sum x <= 1.
  std::vector<std::vector<double>> a;
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j) {
      std::vector<double> row(10, 0.0);
      row[static_cast<size_t>(i)] = row[static_cast<size_t>(j)] = 1.0;
      a.push_back(row);
    }
  miptest::MipWork t;
  binary_root(t, a, std::string(45, 'L'), std::vector<double>(45, 1.0));
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  ctx->cut_node_depth = 1;
  const std::vector<double> x(10, 1.0 / 3.0);
  int count = 0;
  EXPECT_EQ(sep_clique_cuts(ctx, nullptr, w->padL, w->padU, &count, 100, 0.01, x.data(), nullptr), 1);
  bool all = false;
  for (int k = 0; k < cut_pool_count(ctx); ++k)
    if (pool_row(ctx, k).idx.size() == 10) all = true;
  EXPECT_TRUE(all) << "a clique over all ten columns";
  expect_pool_valid(ctx, a, std::string(45, 'L'), std::vector<double>(45, 1.0));
}

TEST(MipPoolLists, CliqueListHoldsInequalityCliqueCutsOnceAnyWasCounted) {
  miptest::MipWork t;
  binary_root(t, {{1, 1, 1}}, "L", {2});
  BnbContext *ctx = t.ctx;
  const int idx[2] = {0, 1};
  const double one[2] = {1, 1};
  int counter = 0;
  ASSERT_EQ(cut_add_cut(ctx, 10, 0, 1e-12, 1.0, 2, idx, one, &counter, 0, nullptr, 0, "CLIQUE"), CUT_ADD_ADDED);
  ASSERT_EQ(cut_add_cut(ctx, 10, 1, 1e-12, 1.0, 2, idx, one, &counter, 0, nullptr, 0, "CLIQUE"), CUT_ADD_ADDED);
  ASSERT_EQ(cut_add_cut(ctx, 10, 1, 1e-12, 1.0, 2, idx, one, &counter, 0, nullptr, 0, "COV"), CUT_ADD_ADDED);
  CutWorkspace work{};
  CutStats stats{};
  cut_list_pool_cliques(ctx, &work, &stats);
  EXPECT_EQ(work.cliqueCutCount, 0) << "no clique cut counted in the solve yet";
  stats.count[12] = 1;
  cut_list_pool_cliques(ctx, &work, &stats);
  ASSERT_EQ(work.cliqueCutCount, 1);
  EXPECT_EQ(work.cliqueCutList[0], 1) << "the equality is left out";
  EXPECT_EQ(work.cliqueCutNonzeros, 2);
  // After the pool is emptied the list is empty.
  const int all[3] = {0, 1, 2};
  ASSERT_EQ(pool_delete_cuts(ctx->work_model, 3, all), 0);
  cut_list_pool_cliques(ctx, &work, &stats);
  EXPECT_EQ(work.cliqueCutCount, 0);
}

namespace {

// The lifted GUB cover of row (coefficients a, less-or-equal b) with the GUBs given as
// column lists, at x; the cut is checked against every 0-1 point of the row and GUBs.
void lift_and_check(const std::vector<double> &a, double b, const std::vector<std::vector<int>> &gubs,
                    const std::vector<double> &x, bool expectCut) {
  const int n = static_cast<int>(a.size());
  std::vector<std::vector<double>> rows;
  std::string types;
  std::vector<double> rhs;
  for (const auto &g : gubs) {
    std::vector<double> r(static_cast<size_t>(n), 0.0);
    for (int j : g) r[static_cast<size_t>(j)] = 1.0;
    rows.push_back(r);
    types += 'L';
    rhs.push_back(1.0);
  }
  rows.push_back(a);
  types += 'L';
  rhs.push_back(b);
  miptest::MipWork t;
  binary_root(t, rows, types, rhs);
  BnbContext *ctx = t.ctx;
  KXmodel w = ctx->work_model;
  GubIncidence inc;
  const int G = static_cast<int>(gubs.size());
  for (int g = 0; g < G; ++g) inc.gubRow.push_back(g);
  inc.colStart.assign(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < n; ++j) {
    inc.colStart[static_cast<size_t>(j) + 1] = inc.colStart[static_cast<size_t>(j)];
    for (int g = 0; g < G; ++g)
      for (int c : gubs[static_cast<size_t>(g)])
        if (c == j) {
          inc.colGub.push_back(g);
          inc.colStart[static_cast<size_t>(j) + 1] += 1;
        }
  }
  inc.count.assign(static_cast<size_t>(G), 0);
  inc.score.assign(static_cast<size_t>(G), 0);
  std::vector<int> cols(static_cast<size_t>(n)), pos(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) cols[static_cast<size_t>(j)] = j, pos[static_cast<size_t>(j)] = j + 1;
  GubRow row;
  row.nnz = n;
  row.cols = cols.data();
  row.coefs = a.data();
  row.b = b;
  int nnz = 0;
  double cutRhs = 0.0;
  std::vector<double> coef;
  std::vector<int> cutCols;
  const int r = gub_cover_lift(ctx, row, pos.data(), x.data(), w->padL, w->padU, inc, 1e-3, 1e-3, 1000, n, &nnz,
                               &cutRhs, &coef, &cutCols);
  ASSERT_EQ(r, expectCut ? 1 : 0);
  for (int g : inc.count) EXPECT_EQ(g, 0);
  if (!expectCut) return;
  double act = 0.0;
  for (int k = 0; k < nnz; ++k) {
    EXPECT_EQ(coef[static_cast<size_t>(k)], std::round(coef[static_cast<size_t>(k)])) << "integral coefficients";
    EXPECT_NE(coef[static_cast<size_t>(k)], 0.0);
    act += coef[static_cast<size_t>(k)] * x[static_cast<size_t>(cutCols[static_cast<size_t>(k)])];
  }
  EXPECT_GT(act, cutRhs + 1e-3) << "the point is cut off";
  for (int p = 0; p < (1 << n); ++p) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) v[static_cast<size_t>(j)] = (p >> j) & 1;
    bool ok = true;
    for (size_t i = 0; i < rows.size() && ok; ++i) ok = holds(rows[i], 'L', rhs[i], v);
    if (!ok) continue;
    double lhs = 0.0;
    for (int k = 0; k < nnz; ++k) lhs += coef[static_cast<size_t>(k)] * v[static_cast<size_t>(cutCols[static_cast<size_t>(k)])];
    EXPECT_LE(lhs, cutRhs + 1e-9) << "point " << p;
  }
}

}  // namespace

TEST(MipGubCover, LiftedCoversCutOffThePointAndHoldForEveryPoint) {
  // Three GUBs beside 5x1 + 4x2 + 5x3 + 4x4 + 5x5 + 4x6 <= 11 at the relaxation's point.
  lift_and_check({5, 4, 5, 4, 5, 4}, 11, {{0, 1}, {2, 3}, {4, 5}}, {0.6, 0.4, 0.6, 0.4, 0.6, 0.4}, true);
  // No GUB holds two binaries: an ordinary lifted cover.
  lift_and_check({4, 3, 3, 2}, 6, {}, {1.0, 0.67, 0.0, 0.0}, true);
  lift_and_check({4, 3, 3, 2}, 6, {{0}, {1}}, {1.0, 0.67, 0.0, 0.0}, true);
  // No member above eps outside a cover that does not cover: no cut.
  lift_and_check({4, 3, 3, 2}, 6, {}, {0.5, 0.0, 0.0, 0.0}, false);
}

TEST(MipGubCover, SeparatorNeedsAGub) {
  miptest::MipWork t;
  binary_root(t, {{4, 3, 3, 2}}, "L", {6});
  BnbContext *ctx = t.ctx;
  CutWorkspace work{};
  ASSERT_EQ(cut_workspace_alloc(&work, ctx, 10), 1);
  const std::vector<double> x = {1.0, 0.67, 0.0, 0.0};
  int count = 0;
  EXPECT_EQ(sep_gub_cover_cuts(ctx, &work, x.data(), 10, &count, 1e-3, 1e-3), 0);
  EXPECT_EQ(count, 0);
  cut_workspace_free(&work);
}

TEST(MipKnapsackRowSubst, RowsBecomeImpliedKnapsacksOverBinaries) {
  // Columns: y0, y1 binary; z2, z3 continuous in [0, 10] with z <= 10 y0; z4 continuous in
  // [-5e8, 1e9] without a link; z5 continuous in [0, 10] with z5 <= 10 (1 - y1).
  miptest::MipWork t;
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(miptest::rows({{1, 1, 1, 1, 1, 1}}, "L", {1e9}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, -5e8, 0},
                           {1, 1, 10, 10, 1e9, 10}),
             "BBCCCC");
  BnbContext *ctx = t.ctx;
  const int n = 6;
  CutWorkspace work{};
  ASSERT_EQ(cut_workspace_alloc(&work, ctx, 10), 1);
  std::vector<double> lb(t.ctx->work_model->padL, t.ctx->work_model->padL + n),
      ub(t.ctx->work_model->padU, t.ctx->work_model->padU + n);
  work.lb = lb.data();
  work.ub = ub.data();
  work.vubLiteral[2] = work.vubLiteral[3] = 1;  // y0 + 1
  work.vubLiteral[5] = n + 1 + 1;                // complement of y1
  const std::vector<double> x = {0.5, 0.5, 5, 5, 0, 5};
  struct Case {
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs;
    int side;
    int result;
    std::vector<int> outCols;
    std::vector<double> outCoefs;
    double outRhs;
  };
  const Case cases[] = {
      {{0, 1}, {1, 1}, 1, 1, 2, {}, {}, 0},                             // only binaries: fails
      {{2, 3, 1}, {-1, -1, 5}, 0, 1, 0, {0, 1}, {-20, 5}, 0},            // one binary for both
      {{4, 0}, {-1, 1}, 0, 1, 2, {}, {}, 0},                             // unbounded above: fails
      {{4, 0}, {1, 1}, 0, 1, 0, {0}, {1}, 5e8},                          // lower bound moves over
      {{0, 1, 2}, {0.5, 0.25, 1}, 3, 1, 0, {0, 1}, {2, 1}, 12},          // scaled by 0.25
      {{0, 2}, {10, -1}, 0, 1, 0, {}, {}, 0},                            // 10 y0 - 10 y0 cancels
      {{5, 0}, {-1, 2}, 0, 1, 0, {1, 0}, {10, 2}, 10},                   // complemented link
      {{2, 3, 1}, {1, 1, -5}, 0, -1, 0, {0, 1}, {20, -5}, 0},            // read as >=
  };
  for (const Case &c : cases) {
    std::vector<int> cols = c.cols;
    std::vector<double> coefs = c.coefs;
    int nnz = static_cast<int>(cols.size());
    double rhs = c.rhs;
    const int r = sep_knapsack_row_subst(ctx, &nnz, c.side, cols.data(), coefs.data(), &rhs, &work, x.data(), 0,
                                         nullptr);
    ASSERT_EQ(r, c.result) << c.rhs;
    if (r != 0) continue;
    cols.resize(static_cast<size_t>(nnz));
    coefs.resize(static_cast<size_t>(nnz));
    EXPECT_EQ(cols, c.outCols);
    EXPECT_EQ(coefs, c.outCoefs);
    EXPECT_DOUBLE_EQ(rhs, c.outRhs);
    // The rewritten row is implied: for binaries y and continuous values at the ends of
    // their (linked) ranges, a point of the input row satisfies it.
    for (int p = 0; p < 4; ++p) {
      const double y0 = p & 1, y1 = (p >> 1) & 1;
      for (int e = 0; e < 16; ++e) {
        std::vector<double> v = {y0, y1, (e & 1) ? 10 * y0 : 0, (e & 2) ? 10 * y0 : 0, (e & 4) ? 1e9 : -5e8,
                                 (e & 8) ? 10 * (1 - y1) : 0};
        double in = 0.0, out = 0.0;
        for (size_t q = 0; q < c.cols.size(); ++q) in += c.coefs[q] * v[static_cast<size_t>(c.cols[q])];
        for (int q = 0; q < nnz; ++q) out += coefs[static_cast<size_t>(q)] * v[static_cast<size_t>(cols[static_cast<size_t>(q)])];
        const bool inOk = c.side == -1 ? in >= c.rhs - 1e-9 : in <= c.rhs + 1e-9;
        const bool outOk = c.side == -1 ? out >= rhs - 1e-6 : out <= rhs + 1e-6;
        if (inOk) {
          EXPECT_TRUE(outOk) << "case rhs " << c.rhs << " point " << p << "/" << e;
        }
      }
    }
  }
  cut_workspace_free(&work);
}
