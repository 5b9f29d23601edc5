// The separators of flow-balance paths, three-literal covering rows and locking rows on
// small hand models, called directly after the root relaxation: each cut is checked
// against every binary point of the model that satisfies its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/flow_violation.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_support.h"

namespace {

using miptest::PoolRow;

// The root of a model with its cut workspace built as the cut rounds build it.
struct Root {
  miptest::MipWork t;
  CutWorkspace work{};
  bool ok = false;
  explicit Root(const kxtest::DenseLp &lp, const std::string &types) {
    t.run_root(lp, types);
    if (::testing::Test::HasFatalFailure()) return;
    ok = cut_workspace_alloc(&work, t.ctx, 100) != 0;
    if (!ok) return;
    KXmodel w = t.ctx->work_model;
    (void)cut_rhs_minus_fixed(t.ctx, work.rhs, w->padL, w->padU);
    cut_vb_build(t.ctx, &work, t.ctx->node_lp.x, 0);
  }
  ~Root() { cut_workspace_free(&work); }
  SepCall call(int *count, double tol) {
    SepCall c{};
    c.row = -1;
    c.direction = 1;
    c.x = t.ctx->node_lp.x;
    c.count = count;
    c.limit = 100;
    c.tol = tol;
    c.mask = -1;
    c.work = &work;
    return c;
  }
};

// Every binary point (all columns binary) that satisfies the rows of lp.
std::vector<std::vector<double>> binary_points(const kxtest::DenseLp &lp) {
  const int n = lp.cols();
  std::vector<std::vector<double>> pts;
  for (long p = 0; p < (1L << n); ++p) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = (p >> j) & 1;
    bool ok = true;
    for (int i = 0; i < lp.rows() && ok; ++i) {
      double a = 0.0;
      for (int j = 0; j < n; ++j) a += lp.a[static_cast<size_t>(i)][static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
      const char t = lp.types[static_cast<size_t>(i)];
      const double b = lp.b[static_cast<size_t>(i)];
      ok = t == 'L' ? a <= b + 1e-9 : t == 'G' ? a >= b - 1e-9 : std::fabs(a - b) <= 1e-9;
    }
    if (ok) pts.push_back(x);
  }
  return pts;
}

// Shared binaries s_0..s_{q-1} (cost 1) and one private binary (cost 3) per listed pair
// in the row s_a + s_b + p >= 1.
kxtest::DenseLp covering(int q, const std::vector<std::pair<int, int>> &pairs, double coef = 1.0) {
  const int n = q + static_cast<int>(pairs.size());
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c.assign(static_cast<size_t>(n), 3.0);
  for (int k = 0; k < q; ++k) lp.c[static_cast<size_t>(k)] = 1.0;
  lp.l.assign(static_cast<size_t>(n), 0.0);
  lp.u.assign(static_cast<size_t>(n), 1.0);
  for (size_t r = 0; r < pairs.size(); ++r) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    row[static_cast<size_t>(pairs[r].first)] = coef;
    row[static_cast<size_t>(pairs[r].second)] = 1.0;
    row[static_cast<size_t>(q) + r] = 1.0;
    lp.a.push_back(row);
    lp.types += 'G';
    lp.b.push_back(1.0);
  }
  return lp;
}

TEST(MipGlbCuts, OnlyPairwiseLinkedLiteralsGiveACut) {
  struct Case {
    const char *what;
    int q;
    std::vector<std::pair<int, int>> pairs;
    double coef;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"three literals linked pairwise", 3, {{0, 1}, {1, 2}, {0, 2}}, 1.0, true},
      {"four literals linked pairwise", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 2}, {1, 3}}, 1.0, true},
      {"a path of four literals", 4, {{0, 1}, {1, 2}, {2, 3}}, 1.0, false},
      {"a cycle of four literals", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 1.0, false},
      {"a coefficient other than one", 3, {{0, 1}, {1, 2}, {0, 2}}, 2.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const kxtest::DenseLp lp = covering(c.q, c.pairs, c.coef);
    Root R(lp, std::string(static_cast<size_t>(lp.cols()), 'B'));
    ASSERT_TRUE(R.ok);
    int count = 0;
    SepCall call = R.call(&count, 1e-4);
    const int got = sep_glb_cuts(R.t.ctx, &call);
    const std::vector<PoolRow> rows = miptest::read_pool_rows(R.t.ctx->work_model);
    int glb = 0;
    for (const PoolRow &r : rows) {
      if (r.cls != CUT_CLASS_GLB) continue;
      ++glb;
      // Valid at every feasible binary point, violated at the root point.
      for (const std::vector<double> &x : binary_points(lp))
        EXPECT_LE(miptest::pool_row_violation(r, x), 1e-9);
      std::vector<double> xr(R.t.ctx->node_lp.x, R.t.ctx->node_lp.x + lp.cols());
      EXPECT_GT(miptest::pool_row_violation(r, xr), 1e-4);
    }
    EXPECT_EQ(got, glb);
    EXPECT_EQ(glb > 0, c.cut);
  }
}

TEST(MipDominanceCuts, ColumnInAnEqualityRowGivesNothing) {
  // min 3 x0 + 2 x1 + x2 with x0 in an equality row and a knapsack row: the costly x0 is
  // held by a row that fixes its level both ways, so no dominance cut is built on it.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 0}, {3, 0, 2}}, "EG", {1, 2}, {3, 2, 1}, {0, 0, 0}, {1, 1, 1});
  Root R(lp, "BBB");
  ASSERT_TRUE(R.ok);
  int count = 0;
  SepCall call = R.call(&count, 1e-6);
  (void)sep_wh_cuts(R.t.ctx, &call);
  for (const PoolRow &r : miptest::read_pool_rows(R.t.ctx->work_model)) {
    if (r.cls != CUT_CLASS_WH) continue;
    for (size_t k = 0; k < r.idx.size(); ++k) EXPECT_FALSE(r.idx[k] == 0 && r.val[k] != 0.0);
  }
}

TEST(MipPathGenerators, MeasureAndMergeGuards) {
  // max x0 + x1 over two flows with their switches: x_k <= 4 y_k, x0 + x1 = 5.
  kxtest::DenseLp lp = miptest::rows({{1, 0, -4, 0}, {0, 1, 0, -4}, {1, 1, 0, 0}}, "LLE", {0, 0, 5}, {1, 1, 3, 3},
                                     {0, 0, 0, 0}, {4, 4, 1, 1});
  Root R(lp, "CCBB");
  ASSERT_TRUE(R.ok);
  BnbContext *ctx = R.t.ctx;
  const double *x = ctx->node_lp.x;
  // A cut whose coefficients are all at most 1e-10 measures -rhs and is not normalised.
  {
    const int idx[2] = {0, 1};
    const double tiny[2] = {1e-11, -1e-10};
    double out = 0.0;
    flow_cut_violation(2, 1, tiny, 2.5, x, nullptr, R.work.lb, R.work.ub, idx, &out, 1, 0, ctx);
    EXPECT_DOUBLE_EQ(out, -2.5);
    flow_cut_violation(2, -1, tiny, 2.5, x, nullptr, R.work.lb, R.work.ub, idx, &out, 1, 0, ctx);
    EXPECT_DOUBLE_EQ(out, 2.5);
  }
  // A merge that would make a coefficient beyond 1e8 is rejected; a plain one is rated.
  {
    std::vector<int> pos(4, 0);
    std::vector<double> coef;
    const int cols[2] = {0, 2};
    const double big[2] = {1.0, 3e8};
    BalanceEval ev;
    EXPECT_EQ(flow_balance_eval_row(ctx, &R.work, x, pos, coef, 1, 1.0, 2, cols, big, -1, &ev, 1e-5, 1e-6), 0);
    const double plain[2] = {1.0, -4.0};
    EXPECT_EQ(flow_balance_eval_row(ctx, &R.work, x, pos, coef, 1, 1.0, 2, cols, plain, -1, &ev, 1e-5, 1e-6), 1);
  }
  // A path with the aggregation limit 0 adds nothing.
  {
    PathRow start;
    start.idx = {0, 1};
    start.coef = {-1.0, -1.0};
    start.rhs = -5.0;
    CutCandidate cand = CutCandidate();
    std::vector<int> ci(16);
    std::vector<double> cv(16);
    cand.indices = ci.data();
    cand.values = cv.data();
    std::vector<int> path;
    int count = 0;
    EXPECT_EQ(flow_balance_path_cut(ctx, &R.work, start, 2, x, nullptr, 0.00055625, path, 100, &count, nullptr, 0,
                                    &cand),
              0);
    EXPECT_EQ(count, 0);
  }
}

TEST(MipBalanceCofr, PathsOfEqualityRowsGiveImpliedBounds) {
  // Node T: x1 + x2 - x3 = 0; customer C: x3 + 4 y1 (=, >=) 8, padded with tiny columns
  // up to 50 entries in the last case; x_k <= 10 y_k.  From T in >= form the path
  // eliminates x3 with C: x1 + x2 + 4 y1 = 8, so x1, x2 <= 8 when every row is an
  // equality.
  struct Case {
    const char *what;
    char customer;
    int pad;
    size_t pathRows;
    bool bounds;
  };
  const std::vector<Case> cases = {
      {"equality path", 'E', 0, 2, true},
      {"inequality row on the path", 'G', 0, 2, false},
      {"a row of 50 entries", 'E', 48, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = 5 + c.pad;
    std::vector<std::vector<double>> a(4, std::vector<double>(static_cast<size_t>(n), 0.0));
    a[0][0] = a[0][1] = 1.0, a[0][2] = -1.0;
    a[1][2] = 1.0, a[1][3] = 4.0;
    for (int k = 0; k < c.pad; ++k) a[1][static_cast<size_t>(5 + k)] = 1e-3;
    a[2][0] = 1.0, a[2][3] = -10.0;
    a[3][1] = 1.0, a[3][4] = -10.0;
    std::vector<double> cost(static_cast<size_t>(n), 0.0), lo(static_cast<size_t>(n), 0.0), up(static_cast<size_t>(n), 1.0);
    cost[0] = 1, cost[1] = 2, cost[3] = 5, cost[4] = 5;
    up[0] = up[1] = 10.0, up[2] = 20.0;
    std::string types = "CCCBB" + std::string(static_cast<size_t>(c.pad), 'C');
    std::string rt = "E";
    rt += c.customer;
    rt += "LL";
    Root R(miptest::rows(a, rt, {0, 8, 0, 0}, cost, lo, up), types);
    ASSERT_TRUE(R.ok);
    BnbContext *ctx = R.t.ctx;
    R.work.rowMark[1] |= 16;
    CutImpliedBounds list{};
    R.work.boundChangeList = &list;
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    x[0] = 4.5, x[1] = 1.7, x[2] = 6.2, x[3] = 0.45, x[4] = 0.2;
    const int cols[3] = {0, 1, 2};
    const double coefs[3] = {-1.0, -1.0, 1.0};
    std::vector<int> path, rowScratch(static_cast<size_t>(ctx->lpdata.nRows), 0);
    std::vector<int> ci(static_cast<size_t>(n) + 8);
    std::vector<double> cv(ci.size());
    CutCandidate cand = CutCandidate();
    cand.indices = ci.data();
    cand.values = cv.data();
    int count = 0;
    int *link = ctx->bin_link;
    ctx->bin_link = nullptr;  // the demand cover separator stays out
    const int got = flow_path_cofr_cuts(ctx, &R.work, 3, 1, 0, cols, coefs, 0.0, x.data(), 1e-4, path, 100, &count,
                                        nullptr, -1, &cand, rowScratch);
    ctx->bin_link = link;
    R.work.boundChangeList = nullptr;
    EXPECT_EQ(got, 0);
    EXPECT_EQ(path.size(), c.pathRows);
    bool x1 = false, x2 = false;
    for (int k = 0; k < list.count; ++k) {
      if (list.codes[k] == 0) x1 = std::fabs(list.values[k] - 8.0) < 1e-9;
      if (list.codes[k] == 1) x2 = std::fabs(list.values[k] - 8.0) < 1e-9;
    }
    EXPECT_EQ(x1, c.bounds);
    EXPECT_EQ(x2, c.bounds);
    // The marks are back at rest.
    for (int r = 0; r < ctx->lpdata.nRows; ++r) EXPECT_EQ(R.work.rowUsed[r], 0);
    for (int j = 0; j < n; ++j) EXPECT_EQ(ctx->sep_col_pos[static_cast<size_t>(j)], 0);
  }
}

TEST(MipBalanceCofr, SubstitutionCutKeepsABinarysOwnTerm) {
  // T: x1 - x3 + 3 y2 = 4, C: x2 + x3 - 2 y2 = 5, x1 <= 10 y1, x2 <= 10 y2.  From T the
  // path takes C: x1 + x2 + y2 = 9.  For the flow x2, T is substituted for x1, which
  // leaves x2 + x3 - 2 y2 = 5: x2 <= 5 + 2 y2 - x3, so x2 - 7 y2 <= 0.  The binary y2 is
  // a term of the row (-2) beside its literal's share (-5); writing the share over the
  // term would give x2 - 5 y2 <= 0, which cuts off x1 = 1, x3 = 0, x2 = 7, y = (1, 1).
  kxtest::DenseLp lp = miptest::rows({{1, 0, -1, 0, 3}, {0, 1, 1, 0, -2}, {1, 0, 0, -10, 0}, {0, 1, 0, 0, -10}}, "EELL",
                                     {4, 5, 0, 0}, {1, 1, 1, 5, 5}, {0, 0, 0, 0, 0}, {10, 10, 20, 1, 1});
  Root R(lp, "CCCBB");
  ASSERT_TRUE(R.ok);
  BnbContext *ctx = R.t.ctx;
  ASSERT_EQ(R.work.vubLiteral[1], 4 + 1);  // x2 <= 10 y2
  R.work.rowMark[1] |= 16;
  const std::vector<double> x = {6.75, 2.0, 3.5, 0.7, 0.25};
  const int cols[3] = {0, 2, 4};
  const double coefs[3] = {-1.0, 1.0, -3.0};
  std::vector<int> path, rowScratch(static_cast<size_t>(ctx->lpdata.nRows), 0);
  std::vector<int> ci(16);
  std::vector<double> cv(16);
  CutCandidate cand = CutCandidate();
  cand.indices = ci.data();
  cand.values = cv.data();
  int before = 0, count = 0;
  pool_get_count(ctx->work_model, &before, nullptr);
  int *link = ctx->bin_link;
  ctx->bin_link = nullptr;  // the demand cover separator stays out
  const int got = flow_path_cofr_cuts(ctx, &R.work, 3, 1, 0, cols, coefs, -4.0, x.data(), 1e-4, path, 100, &count,
                                      nullptr, -1, &cand, rowScratch);
  ctx->bin_link = link;
  EXPECT_EQ(got, 1);
  const std::vector<PoolRow> rows = miptest::read_pool_rows(ctx->work_model);
  ASSERT_EQ(static_cast<int>(rows.size()), before + 1);
  const PoolRow &r = rows.back();
  EXPECT_EQ(r.cls, CUT_CLASS_COFR);
  double y2 = 0.0, x2 = 0.0;
  for (size_t k = 0; k < r.idx.size(); ++k) {
    if (r.idx[k] == 4) y2 = r.val[k];
    if (r.idx[k] == 1) x2 = r.val[k];
  }
  EXPECT_NEAR(y2 / x2, -7.0, 1e-9);
  EXPECT_LE(miptest::pool_row_violation(r, {1, 7, 0, 1, 1}), 1e-9);
  EXPECT_GT(miptest::pool_row_violation(r, x), 1e-4);
}

}  // namespace

TEST(MipDominanceCuts, KnapsackStepCoversTheRowWithTheCheapestLiterals) {
  // min 10 x0 + x1 + x2 + x3 subject to 5 x0 + 3 x1 + 3 x2 + 3 x3 >= 5: each binary is
  // needed by this row only.  At x = (0.8, 0.9, 0.9, 0.2) no literal is at 1, so a
  // literal's cut needs the cheapest set of the others that covers the row, a knapsack
  // of three items.  The cut is violated at x and every optimal point (x0 = 0, two of
  // the others at 1) meets it.
  const kxtest::DenseLp lp = miptest::rows({{5, 3, 3, 3}}, "G", {5}, {10, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1});
  Root R(lp, "BBBB");
  ASSERT_TRUE(R.ok);
  ASSERT_EQ(R.t.ctx->lpdata.rowClass[0], 2);
  std::vector<double> x = {0.8, 0.9, 0.9, 0.2};
  int count = 0;
  SepCall call = R.call(&count, 1e-4);
  call.x = x.data();
  (void)sep_wh_cuts(R.t.ctx, &call);
  int wh = 0;
  const std::vector<std::vector<double>> optima = {{0, 1, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (const PoolRow &r : miptest::read_pool_rows(R.t.ctx->work_model)) {
    if (r.cls != CUT_CLASS_WH) continue;
    ++wh;
    EXPECT_GT(miptest::pool_row_violation(r, x), 0.5);
    int kept = 0;
    for (const std::vector<double> &o : optima) kept += miptest::pool_row_violation(r, o) <= 1e-9;
    EXPECT_GT(kept, 0);
  }
  EXPECT_GT(wh, 0);
}

TEST(MipPathGenerators, RoundingOfAPathRow) {
  // The path row -x - 10 y <= -5 (x in [lx, 10] continuous, y binary) rounds to
  // x + 5 y >= 5 when x starts at 0; shifted by lx = 2 the rounding works on x - 2 and
  // the cut keeps every point.  A flow bounded above only is reflected (10 - x), which
  // leaves a row the point does not violate after rounding.
  struct Case {
    const char *what;
    double lx;
    bool cut;
  };
  const Case cases[] = {{"flow from zero", 0.0, true}, {"flow from two", 2.0, true}, {"flow bounded above only", -1e30, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const kxtest::DenseLp lp = miptest::rows({{1, 10}}, "G", {5}, {1, 1}, {c.lx, 0}, {10, 1});
    Root R(lp, "CB");
    ASSERT_TRUE(R.ok);
    PathRow row;
    row.idx = {0, 1};
    row.coef = {-1.0, -10.0};
    row.rhs = -5.0;
    row.sense = 1;
    std::vector<double> x = {std::max(c.lx, 0.0), 0.5 - std::max(c.lx, 0.0) / 10.0};
    std::vector<double> lbSaved(R.work.lb, R.work.lb + 2);
    PathRow cut;
    const int got = flow_path_mir(R.t.ctx, &R.work, row, x.data(), nullptr, 1e-4, &cut);
    // The bound form is undone: bounds and point as they came in.
    EXPECT_EQ(R.work.lb[0], lbSaved[0]);
    EXPECT_EQ(x[0], std::max(c.lx, 0.0));
    EXPECT_EQ(got == 1, c.cut);
    if (got != 1) continue;
    auto lhs = [&](double xv, double yv) {
      double s = 0.0;
      for (size_t k = 0; k < cut.idx.size(); ++k) s += cut.coef[k] * (cut.idx[k] == 0 ? xv : yv);
      return s;
    };
    auto holds = [&](double xv, double yv) {
      const double a = lhs(xv, yv);
      return cut.sense > 0 ? a <= cut.rhs + 1e-9 : a >= cut.rhs - 1e-9;
    };
    // The feasible set's vertices: y = 0 with x in [max(lx, 5), 10], y = 1 with x in [lx, 10].
    const double l = std::max(c.lx, 0.0);
    EXPECT_TRUE(holds(std::max(l, 5.0), 0.0));
    EXPECT_TRUE(holds(10.0, 0.0));
    EXPECT_TRUE(holds(l, 1.0));
    EXPECT_TRUE(holds(10.0, 1.0));
    EXPECT_FALSE(holds(x[0], x[1]));
  }
}

TEST(MipDominanceCuts, NodeFixingAtTheCostlyValueGetsTheKnapsackCut) {
  // The knapsack row of the test above at a tree node: a node that fixes x0 at 1 while
  // x1 and x2 already cover the row gets x0 + x1 + x2 <= 2, built over the tree-wide
  // bounds (it cuts the node's point, and every optimum keeps it); a node that leaves x0
  // free, or fixes it at its cheap value 0, gets nothing.
  struct Case {
    const char *what;
    double lo, up;
    bool cut;
  };
  const Case cases[] = {{"x0 fixed at 1", 1, 1, true}, {"x0 free", 0, 1, false}, {"x0 fixed at 0", 0, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const kxtest::DenseLp lp = miptest::rows({{5, 3, 3, 3}}, "G", {5}, {10, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1});
    Root R(lp, "BBBB");
    ASSERT_TRUE(R.ok);
    BnbContext *ctx = R.t.ctx;
    KXmodel w = ctx->work_model;
    ctx->cut_global_lb.assign(w->padL, w->padL + 4);
    ctx->cut_global_ub.assign(w->padU, w->padU + 4);
    const int savedDepth = ctx->cut_node_depth;
    ctx->cut_node_depth = 1;
    const double savedL = w->padL[0], savedU = w->padU[0];
    w->padL[0] = c.lo, w->padU[0] = c.up;
    std::vector<double> x = {c.lo == c.up ? c.lo : 0.5, 1.0, 1.0, 0.0};
    int count = 0;
    SepCall call{};
    call.row = -1, call.x = x.data(), call.count = &count, call.limit = 100, call.tol = 0.0055625;
    const int got = sep_wh_row_cuts(ctx, &call);
    w->padL[0] = savedL, w->padU[0] = savedU;
    ctx->cut_node_depth = savedDepth;
    int wh = 0;
    const std::vector<std::vector<double>> optima = {{0, 1, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const PoolRow &r : miptest::read_pool_rows(w)) {
      if (r.cls != CUT_CLASS_WH) continue;
      ++wh;
      EXPECT_GT(miptest::pool_row_violation(r, x), 0.5);
      for (const std::vector<double> &o : optima) EXPECT_LE(miptest::pool_row_violation(r, o), 1e-9);
    }
    EXPECT_EQ(wh > 0, c.cut);
    EXPECT_EQ(got, wh);
  }
}
