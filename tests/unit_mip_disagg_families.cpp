// Capacity, cardinality-row, row-pass and reduced-cost cover cuts of hand models, each
// cut checked exactly: for every 0-1 point of the binaries the LP over the continuous
// columns (the model's rows, the binaries fixed) maximises the cut's left-hand side, and
// the maximum must stay within the right-hand side.  The separators get the links of the
// flows (x <= u y) through a workspace built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"
#include "unit_mip_support.h"

namespace {

struct Cut {
  char sense = 0;
  int cls = 0;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
  double at(const std::vector<double> &x) const {
    double l = 0.0;
    for (size_t p = 0; p < idx.size(); ++p) l += val[p] * x[static_cast<size_t>(idx[p])];
    return l;
  }
  double violation(const std::vector<double> &x) const { return sense == 'G' ? rhs - at(x) : at(x) - rhs; }
};

// The largest violation of the cut over the model's points with the binaries at bin
// (columns of type 'B'); -inf when the binaries admit no point.
double worst_violation(const kxtest::DenseLp &lp, const std::string &types, const std::vector<int> &bin,
                       const Cut &cut) {
  kxtest::DenseLp sub = lp;
  sub.sense = cut.sense == 'G' ? KX_MIN : KX_MAX;
  std::fill(sub.c.begin(), sub.c.end(), 0.0);
  for (size_t p = 0; p < cut.idx.size(); ++p) sub.c[static_cast<size_t>(cut.idx[p])] += cut.val[p];
  for (size_t j = 0, k = 0; j < types.size(); ++j)
    if (types[j] == 'B') sub.l[j] = sub.u[j] = bin[k++];
  ::EnvModel em;
  int err = 0;
  KXmodel m = KXcreateModel(em.env, &err);
  EXPECT_EQ(kxtest::load(m, sub), 0);
  int status = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  double obj = -INFINITY;
  if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) {
    EXPECT_EQ(KXgetObjective(m, &obj), 0);
    obj = cut.sense == 'G' ? cut.rhs - obj : obj - cut.rhs;
  }
  KXdeleteModel(&m);
  return obj;
}

void expect_valid(const kxtest::DenseLp &lp, const std::string &types, const std::vector<Cut> &cuts,
                  const char *name) {
  const int B = static_cast<int>(std::count(types.begin(), types.end(), 'B'));
  for (const Cut &cut : cuts)
    for (int p = 0; p < (1 << B); ++p) {
      std::vector<int> bin(static_cast<size_t>(B));
      for (int k = 0; k < B; ++k) bin[static_cast<size_t>(k)] = (p >> k) & 1;
      EXPECT_LE(worst_violation(lp, types, bin, cut), 1e-6) << name << ": a cut removes points of binary point " << p;
    }
}

// The root of a hand model with a workspace whose variable upper bounds are vub
// (literal codes, 0 none) and whose bounds are the model's.
struct Harness {
  miptest::MipWork t;
  kxtest::DenseLp lp;
  std::string types;
  std::vector<int> vub;
  std::vector<double> lb, ub;
  std::vector<int> rowUsed, rowOrder, setRow, binLink;
  CutWorkspace w{};
  int *savedSetRow = nullptr, *savedBinLink = nullptr;
  int before = 0;

  Harness(const kxtest::DenseLp &model, const std::string &ty, const std::vector<int> &links)
      : lp(model), types(ty), vub(links) {
    t.m->pLpOptions->nCutRowsInLp = 1;
    t.run_root(lp, types);
    BnbContext *ctx = t.ctx;
    const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
    EXPECT_EQ(n, lp.cols());
    lb = lp.l, ub = lp.u;
    vub.resize(static_cast<size_t>(n) + static_cast<size_t>(m), 0);
    rowUsed.assign(static_cast<size_t>(m) + 1, 0);
    w.vubLiteral = vub.data();
    w.lb = lb.data();
    w.ub = ub.data();
    w.rowUsed = rowUsed.data();
    savedSetRow = ctx->col_set_row;
    savedBinLink = ctx->bin_link;
    binLink.assign(vub.begin(), vub.begin() + n);
    ctx->bin_link = binLink.data();
    for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~SEP_IMPLIED_CUT_DONE;
    EXPECT_TRUE(sepimpl::maps_ready(ctx));
    pool_get_count(t.m, &before, nullptr);
  }
  ~Harness() {
    t.ctx->col_set_row = savedSetRow;
    t.ctx->bin_link = savedBinLink;
  }
  // The GUB of each binary (row r + 1, 0 none).
  void gub(const std::vector<int> &rows) {
    setRow = rows;
    setRow.resize(static_cast<size_t>(t.ctx->lpdata.nCols), 0);
    t.ctx->col_set_row = setRow.data();
  }
  std::vector<Cut> cuts() const {
    int after = 0;
    pool_get_count(t.m, &after, nullptr);
    std::vector<Cut> out;
    for (int k = before; k < after; ++k) {
      Cut cut;
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      pool_peek_cut(t.m, k, nullptr, &cut.sense, &cut.cls, &nnz, &idx, &val, &cut.rhs);
      cut.idx.assign(idx, idx + nnz);
      cut.val.assign(val, val + nnz);
      out.push_back(cut);
    }
    return out;
  }
};

}  // namespace

// Flows x1..x3 in [0, 6] with x_t <= 6 y_t, y1 + y2 + y3 <= 1, a capacity column k in
// [0, kUp] with x1 + x2 + x3 = k (or <= k - c).
TEST(MipDisaggFamilies, CapacityCutsOfFlowsInOneGub) {
  struct Case {
    const char *name;
    char capType;        // 'E' k = sum x, 'L' sum x - k <= rhs
    double capRhs, kUp;
    std::vector<double> x;  // x1 x2 x3 y1 y2 y3 k
    int cuts;
  };
  const Case cases[] = {
      // At y2 = 1 the capacity is x2 alone: k - x2 + 4 y2 <= 4 cuts off the point.
      {"capacity run", 'E', 0, 4, {3, 1, 0, 0.5, 0.5, 0, 4}, 1},
      // k = x1 + x2 + x3 + 1: at y2 = 1 the flows have room 3 below the capacity 4:
      // k - x2 + 3 y2 <= 4.
      {"capacity with a constant", 'E', -1, 4, {2, 1, 0, 0.5, 0.5, 0, 4}, 1},
      // The capacity column at 0 gives nothing.
      {"capacity at zero", 'E', 0, 4, {0, 0, 0, 0.5, 0.5, 0, 0}, 0},
      // An inequality row is no candidate of the capacity run.
      {"inequality row", 'L', 0, 4, {3, 1, 0, 0.5, 0.5, 0, 4}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = miptest::rows(
        {{1, 0, 0, -6, 0, 0, 0}, {0, 1, 0, 0, -6, 0, 0}, {0, 0, 1, 0, 0, -6, 0}, {0, 0, 0, 1, 1, 1, 0},
         {1, 1, 1, 0, 0, 0, -1}},
        std::string("LLLL") + c.capType, {0, 0, 0, 1, c.capRhs}, {0, 0, 0, 1, 1, 1, 1}, std::vector<double>(7, 0.0),
        {6, 6, 6, 1, 1, 1, c.kUp});
    Harness h(lp, "CCCBBBC", {4, 5, 6, 0, 0, 0, 0});
    h.gub({0, 0, 0, 4, 4, 4, 0});
    h.t.ctx->lpdata.rowFlags[4] |= SEP_ROW_FLOW_CANDIDATE;
    int count = h.before;
    const int got = sep_disagg_capacity_cuts(h.t.ctx, &h.w, &count, 1000, 1e-4, c.x.data(), h.rowUsed.data());
    const std::vector<Cut> cuts = h.cuts();
    EXPECT_EQ(static_cast<int>(cuts.size()), c.cuts);
    EXPECT_EQ(got, c.cuts > 0 ? 1 : 0);
    for (const Cut &cut : cuts) EXPECT_GT(cut.violation(c.x), 1e-4);
    expect_valid(lp, "CCCBBBC", cuts, c.name);
  }
}

// Two rows over one capacity column k whose flows (x_t <= 4 y_t) share one GUB:
// k >= x1 + x2 + 1 and k >= x3 + x4 + 3 give k >= x1 + x2 + x3 + x4 + 1 + 2 y3 + 2 y4.
TEST(MipDisaggFamilies, CapacityCutOverRowsOfOneGub) {
  // Columns x1..x4 (0..3), y1..y4 (4..7), k (8).
  std::vector<std::vector<double>> a;
  for (int t = 0; t < 4; ++t) {
    std::vector<double> r(9, 0.0);
    r[static_cast<size_t>(t)] = 1, r[static_cast<size_t>(4 + t)] = -4;
    a.push_back(r);
  }
  a.push_back({0, 0, 0, 0, 1, 1, 1, 1, 0});
  a.push_back({1, 1, 0, 0, 0, 0, 0, 0, -1});
  a.push_back({0, 0, 1, 1, 0, 0, 0, 0, -1});
  kxtest::DenseLp lp = miptest::rows(a, "LLLLLLL", {0, 0, 0, 0, 1, -1, -3}, {0, 0, 0, 0, 1, 1, 1, 1, 1},
                                     std::vector<double>(9, 0.0), {4, 4, 4, 4, 1, 1, 1, 1, 10});
  Harness h(lp, "CCCCBBBBC", {5, 6, 7, 8, 0, 0, 0, 0, 0});
  h.gub({0, 0, 0, 0, 5, 5, 5, 5, 0});
  h.t.ctx->lpdata.rowFlags[5] |= SEP_ROW_FLOW_CANDIDATE;
  h.t.ctx->lpdata.rowFlags[6] |= SEP_ROW_FLOW_CANDIDATE;
  const std::vector<double> x = {2, 0, 0, 0, 0.5, 0, 0.5, 0, 3};
  int count = h.before;
  EXPECT_EQ(sep_disagg_capacity_cuts(h.t.ctx, &h.w, &count, 1000, 1e-4, x.data(), h.rowUsed.data()), 1);
  const std::vector<Cut> cuts = h.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_NEAR(cuts[0].violation(x), 1.0, 1e-9);
  expect_valid(lp, "CCCCBBBBC", cuts, "one GUB");
}

// A cardinality row y1 + y2 + y3 + y4 <= 2 over switches of flows x_t <= 10 y_t that an
// integer column c in [0, 2] bounds through rows x_t <= u_t c, u = (4, 3, 2, 1).
TEST(MipDisaggFamilies, CardinalityRowCuts) {
  struct Case {
    const char *name;
    int flowsOnC;           // flows tied to c
    std::vector<double> x;  // x1..x4 y1..y4 c
    int cuts;
  };
  const Case cases[] = {
      // Two binaries on carry at most (4 + 3) c: x1 + x2 + x3 + x4 <= 7 c.
      {"two largest capacities", 4, {4, 3, 2, 1, 0.5, 0.5, 0.5, 0.5, 1}, 1},
      // With y1 on the others carry at most 3 c: x2 + x3 + x4 + 6 y1 <= 4 c + 6.
      {"one record taken out", 4, {0, 5, 3, 2, 0.9, 0.5, 0.3, 0.3, 2}, 1},
      // A column that bounds a single flow is no shared column.
      {"one flow on the column", 1, {4, 3, 2, 1, 0.5, 0.5, 0.5, 0.5, 1}, 0},
  };
  const double u[4] = {4, 3, 2, 1};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<double>> a;
    for (int t = 0; t < 4; ++t) {
      std::vector<double> r(9, 0.0);
      r[static_cast<size_t>(t)] = 1, r[static_cast<size_t>(4 + t)] = -10;
      a.push_back(r);
    }
    a.push_back({0, 0, 0, 0, 1, 1, 1, 1, 0});
    std::string types = "LLLLL";
    std::vector<double> b = {0, 0, 0, 0, 2};
    for (int t = 0; t < c.flowsOnC; ++t) {
      std::vector<double> r(9, 0.0);
      r[static_cast<size_t>(t)] = 1, r[8] = -u[t];
      a.push_back(r);
      types += 'L';
      b.push_back(0);
    }
    kxtest::DenseLp lp = miptest::rows(a, types, b, {-1, -1, -1, -1, 1, 1, 1, 1, 0}, std::vector<double>(9, 0.0),
                                       {10, 10, 10, 10, 1, 1, 1, 1, 2});
    Harness h(lp, "CCCCBBBBI", {5, 6, 7, 8, 0, 0, 0, 0, 0});
    ASSERT_EQ(h.t.ctx->lpdata.rowClass[4], 1);
    int count = h.before;
    SepCall call{};
    call.row = -1, call.x = c.x.data(), call.count = &count, call.limit = 1000, call.tol = 1e-4, call.work = &h.w;
    EXPECT_EQ(flow_disagg_flow_cuts(h.t.ctx, &call), c.cuts > 0 ? 1 : 0);
    const std::vector<Cut> cuts = h.cuts();
    EXPECT_EQ(static_cast<int>(cuts.size()), c.cuts);
    for (const Cut &cut : cuts) EXPECT_GT(cut.violation(c.x), 1e-4);
    expect_valid(lp, "CCCCBBBBI", cuts, c.name);
  }
}

// Reduced-cost cover cuts of y1 + y2 + 2 y3 + 2 y4 + y5 <= 4.5 at a relaxation point with
// y1 = y2 = 1 and y5 = 0, whose reduced costs (-5, -5, 0, 0, +5) each exceed half the gap
// to the incumbent: no point that beats the incumbent moves two of them, so y1 + y2 >= 1
// leaves 2 y3 + 2 y4 <= 3.5.  Every binary point whose reduced-cost bound stays within
// the incumbent must satisfy the cut.
TEST(MipDisaggFamilies, ReducedCostCoverCuts) {
  struct Case {
    const char *name;
    double gap;
    int cuts;
    double liftCoef;  // coefficient of y5 in the cut
  };
  const Case cases[] = {
      {"cover with a lifted member", 8.0, 1, 1.0},
      // Two reduced costs of 5 do not exceed a gap of 11: no group.
      {"gap too large", 11.0, 0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = miptest::rows({{1, 1, 2, 2, 1}}, "L", {4.5}, {-1, -1, -1, -1, -1}, std::vector<double>(5, 0.0),
                                       std::vector<double>(5, 1.0));
    miptest::MipWork t;
    t.m->pLpOptions->nCutRowsInLp = 1;
    t.run_root(lp, "BBBBB");
    BnbContext *ctx = t.ctx;
    ASSERT_EQ(ctx->lpdata.nCols, 5);
    const double I = ctx->incumbent_val;
    ctx->incumbent_val = c.gap;  // the relaxation value is 0
    const int tree = ctx->tree_started, depth = ctx->cut_node_depth;
    ctx->tree_started = 0, ctx->cut_node_depth = 0;
    const std::vector<double> lb(5, 0.0), ub(5, 1.0), x = {1, 1, 0.625, 0.625, 0};
    const std::vector<double> rc = {-5 * ctx->lpdata.objSign, -5 * ctx->lpdata.objSign, 0, 0, 5 * ctx->lpdata.objSign};
    const int cols[5] = {0, 1, 2, 3, 4};
    const double coefs[5] = {1, 1, 2, 2, 1};
    int before = 0;
    pool_get_count(t.m, &before, nullptr);
    int count = before;
    const int got = sep_redcost_cover_cuts(ctx, 1000, &count, nullptr, 1e-4, 1, 5, 4.5, cols, coefs, x.data(),
                                           rc.data(), x.data(), 0.0, lb.data(), ub.data());
    ctx->incumbent_val = I, ctx->tree_started = tree, ctx->cut_node_depth = depth;
    EXPECT_EQ(got, c.cuts);
    int after = 0;
    pool_get_count(t.m, &after, nullptr);
    ASSERT_EQ(after - before, c.cuts);
    if (c.cuts == 0) continue;
    Cut cut;
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    pool_peek_cut(t.m, before, nullptr, &cut.sense, &cut.cls, &nnz, &idx, &val, &cut.rhs);
    cut.idx.assign(idx, idx + nnz);
    cut.val.assign(val, val + nnz);
    EXPECT_GT(cut.violation(x), 1e-4);
    double y5 = 0.0;
    for (size_t p = 0; p < cut.idx.size(); ++p)
      if (cut.idx[p] == 4) y5 = cut.val[p];
    EXPECT_NEAR(y5, c.liftCoef, 1e-9);
    for (int p = 0; p < 32; ++p) {
      std::vector<double> y(5);
      for (int k = 0; k < 5; ++k) y[static_cast<size_t>(k)] = (p >> k) & 1;
      const double act = y[0] + y[1] + 2 * y[2] + 2 * y[3] + y[4];
      double bound = 0.0;  // the reduced-cost bound on the objective of y
      for (int k = 0; k < 5; ++k) bound += std::fabs(rc[static_cast<size_t>(k)]) * std::fabs(y[static_cast<size_t>(k)] - x[static_cast<size_t>(k)]);
      if (act > 4.5 || bound > c.gap) continue;
      EXPECT_LE(cut.violation(y), 1e-9) << "point " << p;
    }
  }
}

// The disaggregation pass over a variable-bound row x1 + x2 + x3 <= 5 y + r with
// x_t in [0, 4], x1, x2 <= 4 z1 and x3 <= 4 z2: the group of z1 with x3 lifted gives
// x1 + x2 + x3 <= (5 - 4) z1 + 4 y.
TEST(MipDisaggFamilies, RowPassLiftsColumnsOfOtherLiterals) {
  struct Case {
    const char *name;
    double r;
    std::vector<double> x;  // x1 x2 x3 z1 z2 y
    int cuts;
    double yCoef;  // the coefficient of y in the cut
  };
  const Case cases[] = {
      {"lifted column", 0, {1.5, 1, 0.5, 0.5, 0.5, 0.6}, 1, -4},
      {"group alone", 0, {2, 1, 0, 0.5, 0.5, 0.6}, 1, 0},
      // Room left with y = 0: no cut of the row.
      {"room at the switch's zero", 1, {2, 1, 0.5, 0.5, 0.5, 0.6}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::DenseLp lp = miptest::rows({{1, 0, 0, -4, 0, 0}, {0, 1, 0, -4, 0, 0}, {0, 0, 1, 0, -4, 0}, {1, 1, 1, 0, 0, -5}},
                                       "LLLL", {0, 0, 0, c.r}, {-1, -1, -1, 1, 1, 1}, std::vector<double>(6, 0.0),
                                       {4, 4, 4, 1, 1, 1});
    Harness h(lp, "CCCBBB", {4, 4, 5, 0, 0, 0});
    // The row as the round's order holds it among its variable-bound rows.
    h.t.ctx->lpdata.rowClass[3] = 27;
    h.rowOrder = {3};
    h.w.rowOrder = h.rowOrder.data();
    int count = h.before, reached = -1;
    (void)sep_disagg_row_pass(h.t.ctx, &h.w, 0, 1, &count, 1000, 1e-4, nullptr, c.x.data(), &reached);
    EXPECT_EQ(reached, 1);
    const std::vector<Cut> cuts = h.cuts();
    ASSERT_EQ(static_cast<int>(cuts.size()), c.cuts);
    for (const Cut &cut : cuts) {
      EXPECT_GT(cut.violation(c.x), 1e-4);
      double y = 0.0;
      for (size_t p = 0; p < cut.idx.size(); ++p)
        if (cut.idx[p] == 5) y = cut.val[p];
      EXPECT_NEAR(y, c.yCoef, 1e-9);
    }
    expect_valid(lp, "CCCBBB", cuts, c.name);
  }
}

// The root's variable-bound cut x1 <= 4 y of the row x1 + x3 <= 8 y grows by the columns
// of a partner row x1 + x2 <= 4 whose columns y switches too: x1 + x2 <= 4 y.
TEST(MipDisaggFamilies, VariableBoundCutTakesInItsPartnerRow) {
  // Columns x1 x2 x3 y; rows: x1 + x3 <= 8 y, x2 <= 4 y, x1 + x2 <= 4.
  kxtest::DenseLp lp = miptest::rows({{1, 0, 1, -8}, {0, 1, 0, -4}, {1, 1, 0, 0}}, "LLL", {0, 0, 4}, {-1, -1, -1, 1},
                                     std::vector<double>(4, 0.0), {4, 4, 4, 1});
  for (int extend : {0, 1}) {
    SCOPED_TRACE(extend);
    Harness h(lp, "CCCB", {0, 0, 0, 0});
    BnbContext *ctx = h.t.ctx;
    h.binLink[1] = 4;  // x2 is switched by y
    ctx->lpdata.rowClass[2] = 24;
    ctx->lpdata.rowFlags[2] |= SEP_ROW_COFR;
    CutVbWarmStart ws{nullptr, nullptr, nullptr, extend};
    int count = h.before;
    EXPECT_EQ(cut_vb_disagg_row(ctx, 0, 1000, &count, &ws), 1);
    const std::vector<Cut> cuts = h.cuts();
    bool found = false;
    for (const Cut &cut : cuts) {
      double x1 = 0.0, x2 = 0.0;
      for (size_t p = 0; p < cut.idx.size(); ++p) {
        if (cut.idx[p] == 0) x1 = cut.val[p];
        if (cut.idx[p] == 1) x2 = cut.val[p];
      }
      if (x1 == 0.0) continue;
      found = true;
      EXPECT_EQ(x2, extend ? 1.0 : 0.0);
    }
    EXPECT_TRUE(found);
    expect_valid(lp, "CCCB", cuts, extend ? "extended" : "plain");
  }
}

// "FLOW" cuts of a cardinality row sum y <= k over five binaries whose flows
// x_i <= 10 y_i serve demands x_i + z_i >= D_i, D = (3, 4, 5, 6, 7): with k = 2 at least
// three demands go to z, so z1 + ... + z5 - 3 y1 - 2 y2 - y3 >= 12.  Equality demands
// give the same cut, whichever side they are written on.
TEST(MipDisaggFamilies, FlowCutsOfCardinalityRows) {
  struct Case {
    const char *name;
    int switched;  // binaries with a flow
    double k;
    int cuts;
    char demand = 'G';   // the demand rows' sense
    double sign = 1.0;   // -1: written negated, -(x + z) = -D
  };
  const Case cases[] = {
      {"three demands left to the others", 5, 2, 1},
      {"two switched binaries", 2, 2, 0},
      {"bound too large for the candidates", 5, 3, 0},
      {"equality demands", 5, 2, 1, 'E', 1.0},
      {"equality demands written negated", 5, 2, 1, 'E', -1.0},
  };
  const double D[5] = {3, 4, 5, 6, 7};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Columns x1..x5 (0..4), z1..z5 (5..9), y1..y5 (10..14).
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> b;
    for (int i = 0; i < c.switched; ++i) {
      std::vector<double> r(15, 0.0);
      r[static_cast<size_t>(i)] = 1, r[static_cast<size_t>(10 + i)] = -10;
      a.push_back(r), types += 'L', b.push_back(0);
    }
    for (int i = 0; i < 5; ++i) {
      std::vector<double> r(15, 0.0);
      r[static_cast<size_t>(i)] = i < c.switched ? c.sign : 0, r[static_cast<size_t>(5 + i)] = c.sign;
      a.push_back(r), types += c.demand, b.push_back(c.sign * D[i]);
    }
    std::vector<double> card(15, 0.0);
    for (int i = 0; i < 5; ++i) card[static_cast<size_t>(10 + i)] = 1;
    a.push_back(card), types += 'L', b.push_back(c.k);
    std::vector<double> cost(15, 0.0), up(15, 10.0);
    for (int i = 0; i < 5; ++i) cost[static_cast<size_t>(5 + i)] = 5, cost[static_cast<size_t>(10 + i)] = 1, up[static_cast<size_t>(10 + i)] = 1;
    kxtest::DenseLp lp = miptest::rows(a, types, b, cost, std::vector<double>(15, 0.0), up);
    std::vector<int> links(15, 0);
    for (int i = 0; i < c.switched; ++i) links[static_cast<size_t>(i)] = 11 + i;
    Harness h(lp, "CCCCCCCCCCBBBBB", links);
    const int card_row = static_cast<int>(b.size()) - 1;
    ASSERT_EQ(h.t.ctx->lpdata.rowClass[static_cast<size_t>(card_row)], 1);
    std::vector<double> x(15, 0.0);
    for (int i = 0; i < 5; ++i) {
      x[static_cast<size_t>(10 + i)] = c.k / 5;
      x[static_cast<size_t>(i)] = i < c.switched ? std::min(D[i], 10 * c.k / 5) : 0;
      x[static_cast<size_t>(5 + i)] = D[i] - x[static_cast<size_t>(i)];
    }
    int count = h.before;
    SepCall call{};
    call.row = -1, call.x = x.data(), call.count = &count, call.limit = 1000, call.tol = 1e-4, call.work = &h.w;
    (void)flow_disagg_flow_cuts(h.t.ctx, &call);
    const std::vector<Cut> cuts = h.cuts();
    ASSERT_EQ(static_cast<int>(cuts.size()), c.cuts);
    for (const Cut &cut : cuts) {
      EXPECT_EQ(cut.sense, 'G');
      EXPECT_EQ(cut.cls, CUT_CLASS_FLOW);
      EXPECT_NEAR(cut.rhs, 12.0, 1e-9);
      EXPECT_GT(cut.violation(x), 1e-4);
    }
    expect_valid(lp, "CCCCCCCCCCBBBBB", cuts, c.name);
  }
}
