// The flow cover separators called one by one on small flow sets.  Every cut or rewritten
// row is checked against the flow polytope of each binary point of its model (binaries
// enumerated, the rest by LP), and the known cuts against their coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "unit_mip_flow_support.h"
#include "unit_mip_support.h"

namespace {

using flowtest::FlowLp;
using flowtest::Model;

// A model given row by row: columns, their bounds and types, rows (dense) with sense and
// right-hand side; the objective only steers the root LP point.
Model make(const std::string &types, const std::vector<double> &c, const std::vector<double> &l,
           const std::vector<double> &u, const std::vector<std::vector<double>> &rows, const std::string &senses,
           const std::vector<double> &rhs, int sense = KX_MAX) {
  Model m;
  m.lp.sense = sense;
  m.lp.c = c;
  m.lp.l = l;
  m.lp.u = u;
  m.lp.a = rows;
  m.lp.types = senses;
  m.lp.b = rhs;
  m.types = types;
  for (size_t j = 0; j < types.size(); ++j)
    if (types[j] == 'B') m.bins.push_back(static_cast<int>(j));
  return m;
}

// The cut round's records on the solved root of a model: the workspace with its variable
// bounds and flow rows, and a candidate record.
struct FlowBench {
  Model md;
  miptest::MipWork t;
  CutWorkspace work{};
  std::vector<int> candIdx = std::vector<int>(512);
  std::vector<double> candVal = std::vector<double>(512);
  CutCandidate cand{};
  int cuts = 0;

  explicit FlowBench(const Model &m) : md(m) {
    t.run_root(md.lp, md.types);
    BnbContext *ctx = t.ctx;
    ctx->work_model->pLpOptions->nCutRowsInLp = 1;
    EXPECT_EQ(1, cut_workspace_alloc(&work, ctx, 100));
    EXPECT_EQ(1, cut_rhs_minus_fixed(ctx, work.rhs, work.lb, work.ub));
    cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
    (void)cut_select_flow_rows(&work, ctx);
    clear();
  }
  ~FlowBench() { cut_workspace_free(&work); }
  FlowBench(const FlowBench &) = delete;
  FlowBench &operator=(const FlowBench &) = delete;

  void clear() {
    cand = CutCandidate{};
    cand.indices = candIdx.data();
    cand.values = candVal.data();
  }
  BnbContext *ctx() { return t.ctx; }
  const double *x() { return t.ctx->node_lp.x; }
  std::vector<double> point() { return std::vector<double>(x(), x() + md.lp.c.size()); }
  // The candidate's largest excess over the flow polytope of the model.
  double cand_excess() {
    FlowLp flp(md);
    std::vector<int> idx(cand.indices, cand.indices + cand.nnz);
    std::vector<double> val(cand.values, cand.values + cand.nnz);
    for (int j : idx) EXPECT_LT(j, static_cast<int>(md.lp.c.size())) << "slack term left in the cut";
    return flowtest::worst_excess(md, flp, idx, val, cand.rhs, cand.sense);
  }
  double cand_violation(const std::vector<double> &at) {
    double act = 0.0;
    for (int k = 0; k < cand.nnz; ++k) act += cand.values[k] * at[static_cast<size_t>(cand.indices[k])];
    return cand.sense > 0 ? act - cand.rhs : cand.rhs - act;
  }
};

// max 2x1 + 2x2 - 8y1 - 8y2, x1 + x2 <= 10, x_i <= 8 y_i (x_i <= 8).  At the LP point
// (5, 5, 0.625, 0.625) the lifted flow cover of the cover {1, 2} (excess 6) is
// x1 + x2 - 2y1 - 2y2 <= 6.
Model two_arcs() {
  return make("CCBB", {2, 2, -8, -8}, {0, 0, 0, 0}, {8, 8, 1, 1},
              {{1, 1, 0, 0}, {1, 0, -8, 0}, {0, 1, 0, -8}}, "LLL", {10, 0, 0});
}

// The row of a cut in the orientation sum <= rhs, scaled so that the entry on column
// `lead` is 1.
std::vector<double> scaled(const CutCandidate &c, int n, int lead, double *rhs) {
  std::vector<double> d(static_cast<size_t>(n), 0.0);
  for (int k = 0; k < c.nnz; ++k) d[static_cast<size_t>(c.indices[k])] += c.values[k] * (c.sense > 0 ? 1 : -1);
  const double f = d[static_cast<size_t>(lead)];
  EXPECT_GT(f, 0.0);
  for (double &v : d) v /= f;
  *rhs = c.rhs * (c.sense > 0 ? 1 : -1) / f;
  return d;
}

TEST(FlowTables, LiftedFlowCoverOfTwoArcs) {
  FlowBench b(two_arcs());
  const std::vector<int> idx = {0, 1};
  const std::vector<double> val = {1, 1};
  const std::vector<double> x = {5, 5, 0.625, 0.625};
  ASSERT_EQ(1, flow_flow_cuts(b.ctx(), &b.work, 1, 2, idx.data(), val.data(), 10.0, x.data(), 1e-4, 100, &b.cuts,
                              &b.cand, 0, 0));
  EXPECT_STREQ(b.cand.tag, "FLOW");
  double r = 0.0;
  const std::vector<double> d = scaled(b.cand, 4, 0, &r);
  EXPECT_NEAR(d[1], 1.0, 1e-9);
  EXPECT_NEAR(d[2], -2.0, 1e-9);
  EXPECT_NEAR(d[3], -2.0, 1e-9);
  EXPECT_NEAR(r, 6.0, 1e-9);
  EXPECT_NEAR(b.cand_violation(x), 1.5 * b.cand.values[0], 1e-9);
  EXPECT_LE(b.cand_excess(), 1e-7);
}

TEST(FlowTables, KnapsackFlowCoverOfTwoArcs) {
  FlowBench b(two_arcs());
  const std::vector<int> idx = {0, 1};
  const std::vector<double> val = {1, 1};
  const std::vector<double> x = {5, 5, 0.625, 0.625};
  (void)flow_flos_cuts(b.ctx(), &b.work, x.data(), 2, 1, 10.0, idx.data(), val.data(), 1e-4, 100, &b.cuts, &b.cand,
                       0, 0);
  ASSERT_NE(b.cand.sense, 0);
  EXPECT_STREQ(b.cand.tag, "FLOS");
  EXPECT_GT(b.cand_violation(x), 0.1);
  EXPECT_LE(b.cand_excess(), 1e-7);
}

// Flow sets of other shapes: each separator's cut (when it finds one) holds over the
// flow polytope and is violated at the root point.  `want` marks the sets whose root
// point a "FLOW" cut must cut off.
TEST(FlowTables, FlowCoverCutsHoldOnMixedFlowSets) {
  struct Case {
    const char *name;
    Model md;
    int row;  // the flow row; its sense gives the orientation
    bool want;
  };
  const Case cases[] = {
      // Inflows x1, x2 and an outflow x3 <= 6 y3 through one node: x1 + x2 - x3 <= 4.
      {"outflow", make("CCCBBB", {3, 3, -1, -5, -5, -2}, {0, 0, 0, 0, 0, 0}, {7, 7, 6, 1, 1, 1},
                       {{1, 1, -1, 0, 0, 0}, {1, 0, 0, -7, 0, 0}, {0, 1, 0, 0, -7, 0}, {0, 0, 1, 0, 0, -6}},
                       "LLLL", {4, 0, 0, 0}),
       0, true},
      // A demand of 9 met by arcs of capacity 6 and 5 at least cost (a '>=' flow set).
      {"demand", make("CCBB", {1, 1, 6, 5}, {0, 0, 0, 0}, {6, 5, 1, 1},
                      {{1, 1, 0, 0}, {1, 0, -6, 0}, {0, 1, 0, -5}}, "GLL", {9, 0, 0}, KX_MIN),
       0, false},
      // A binary in the row and a bounded continuous column without a switch.
      {"binary in row", make("CCCBBB", {2, 2, 1, -7, -7, -1}, {0, 0, 0, 0, 0, 0}, {8, 8, 3, 1, 1, 1},
                             {{1, 1, 1, 0, 0, 4}, {1, 0, 0, -8, 0, 0}, {0, 1, 0, 0, -8, 0}}, "LLL", {11, 0, 0}),
       0, false},
      // An equality node x1 + x2 = x3 + 3 read as the '<=' half.
      {"equality", make("CCCBB", {2, 2, -1, -6, -6}, {0, 0, 0, 0, 0}, {6, 6, 2, 1, 1},
                        {{1, 1, -1, 0, 0}, {1, 0, 0, -6, 0}, {0, 1, 0, 0, -6}}, "ELL", {3, 0, 0}),
       0, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    FlowBench b(k.md);
    const std::vector<double> &row = k.md.lp.a[static_cast<size_t>(k.row)];
    std::vector<int> idx;
    std::vector<double> val;
    for (size_t j = 0; j < row.size(); ++j)
      if (row[j] != 0.0) idx.push_back(static_cast<int>(j)), val.push_back(row[j]);
    const int sense = k.md.lp.types[static_cast<size_t>(k.row)] == 'G' ? -1 : 1;
    const double rhs = k.md.lp.b[static_cast<size_t>(k.row)];
    const int got = flow_flow_cuts(b.ctx(), &b.work, sense, static_cast<int>(idx.size()), idx.data(), val.data(), rhs,
                                   b.x(), 1e-4, 100, &b.cuts, &b.cand, 0, k.row);
    if (k.want) {
      EXPECT_EQ(got, 1);
    }
    if (got) {
      EXPECT_GT(b.cand_violation(b.point()), 1e-4);
      EXPECT_LE(b.cand_excess(), 1e-7);
    }
    b.clear();
    (void)flow_flos_cuts(b.ctx(), &b.work, b.x(), static_cast<int>(idx.size()), sense, rhs, idx.data(), val.data(),
                         1e-4, 100, &b.cuts, &b.cand, 0, k.row);
    if (b.cand.sense != 0) {
      EXPECT_GT(b.cand_violation(b.point()), 1e-4);
      EXPECT_LE(b.cand_excess(), 1e-7);
    }
  }
}

// The separator keeps its row copy, flow set and cut from call to call: a call after
// others on longer and shorter rows gives, bit for bit, the cut of a first call.
TEST(FlowTables, LiftedFlowCoverRepeatsAfterOtherRows) {
  const Model md = make("CCCBBB", {3, 3, -1, -5, -5, -2}, {0, 0, 0, 0, 0, 0}, {7, 7, 6, 1, 1, 1},
                        {{1, 1, -1, 0, 0, 0}, {1, 0, 0, -7, 0, 0}, {0, 1, 0, 0, -7, 0}, {0, 0, 1, 0, 0, -6}},
                        "LLLL", {4, 0, 0, 0});
  struct Row {
    std::vector<int> idx;
    std::vector<double> val;
    double rhs;
  };
  const Row node = {{0, 1, 2}, {1, 1, -1}, 4.0};
  const Row others[] = {{{0, 1, 2, 3, 4, 5}, {1, 1, -1, -2, -2, 1}, 4.0}, {{0, 3}, {1, -7}, 0.0}};
  struct Cut {
    int got, nnz, sense;
    std::vector<int> idx;
    std::vector<double> val;
    double rhs;
  };
  auto run = [](FlowBench &b, const Row &r) {
    b.clear();
    Cut c;
    c.got = flow_flow_cuts(b.ctx(), &b.work, 1, static_cast<int>(r.idx.size()), r.idx.data(), r.val.data(), r.rhs,
                           b.x(), 1e-4, 100, &b.cuts, &b.cand, 0, 0);
    c.nnz = b.cand.nnz;
    c.sense = b.cand.sense;
    c.idx.assign(b.cand.indices, b.cand.indices + b.cand.nnz);
    c.val.assign(b.cand.values, b.cand.values + b.cand.nnz);
    c.rhs = b.cand.rhs;
    return c;
  };
  FlowBench fresh(md);
  const Cut first = run(fresh, node);
  ASSERT_EQ(first.got, 1);
  FlowBench b(md);
  for (const Row &r : others) (void)run(b, r);
  for (int pass = 0; pass < 2; ++pass) {
    const Cut again = run(b, node);
    EXPECT_EQ(again.got, first.got);
    EXPECT_EQ(again.sense, first.sense);
    EXPECT_EQ(again.idx, first.idx);
    EXPECT_EQ(again.val, first.val);  // exact: the same arithmetic on the same data
    EXPECT_EQ(again.rhs, first.rhs);
    (void)run(b, others[0]);
  }
}

// Implied bounds from the rows, under the bounds the caller passes (which may be tighter
// than the model's): bit 2 a raised lower bound, bit 4 a lowered upper bound.
TEST(FlowTables, ImpliedColumnBounds) {
  // x0 + x1 <= 10 (x1 >= 2), 2 x0 - x2 >= 4 (x2 in [0, 6]), x0 - x3 = 1 (x3 in [0, 5]),
  // x4 + x5 <= 7 with x5 free below (nothing implied for x4).
  const Model md = make("CCCCCC", {1, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, -1e30}, {1e30, 1e30, 6, 5, 1e30, 1e30},
                        {{1, 1, 0, 0, 0, 0}, {2, 0, -1, 0, 0, 0}, {1, 0, 0, -1, 0, 0}, {0, 0, 0, 0, 1, 1}}, "LGEL",
                        {10, 4, 1, 7});
  FlowBench b(md);
  std::vector<double> lb = md.lp.l, ub = md.lp.u;
  struct Case {
    const char *name;
    int j;
    double lb1, ub1;  // bound of column 1 passed in
    double ub3;       // bound of column 3 passed in
    int bits;
    double L, U;
  };
  const Case cases[] = {
      {"model bounds", 0, 2, 1e30, 5, 2 | 4, 2, 6},      // L from 2x0 >= 4, U from x0 = 1 + x3 <= 6
      {"tighter x1", 0, 7, 1e30, 5, 2 | 4, 2, 3},        // U from x0 <= 10 - 7
      {"tighter x3", 0, 2, 1e30, 1, 2 | 4, 2, 2},        // U from x0 <= 1 + 1
      {"free partner", 4, 2, 1e30, 5, 0, 0, 1e30},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    lb[1] = k.lb1;
    ub[1] = k.ub1;
    ub[3] = k.ub3;
    double L = 0.0, U = 0.0;
    const int bits = flow_column_implied_bounds(b.ctx(), lb.data(), ub.data(), k.j, &L, &U);
    EXPECT_EQ(bits, k.bits);
    EXPECT_NEAR(L, k.L, 1e-9);
    if (k.U < 1e29) EXPECT_NEAR(U, k.U, 1e-9);
    else EXPECT_GE(U, 1e29);
  }
}

// A fixed column in a row with a tight variable lower bound and a variable upper bound:
// its share leaves the right-hand side unless the caller's right-hand side is already
// net of it.  x1 >= 2 y1, x2 <= 8 y2 (x2 <= 8), x3 fixed at 2; x1 + x2 + x3 <= 12.
TEST(FlowTables, VariableLowerBoundSubstitutionWithAFixedColumn) {
  const Model md = make("CCCBB", {-1, 1, 0, -1, -1}, {0, 0, 2, 0, 0}, {12, 8, 2, 1, 1},
                        {{1, 1, 1, 0, 0}, {1, 0, 0, -2, 0}, {0, 1, 0, 0, -8}}, "LGL", {12, 0, 0});
  FlowBench b(md);
  std::vector<double> x = b.point();
  for (int net = 0; net < 2; ++net) {
    SCOPED_TRACE(net ? "net right-hand side" : "gross right-hand side");
    std::vector<int> idx = {0, 1, 2, 0, 0, 0};
    std::vector<double> val = {1, 1, 1, 0, 0, 0};
    double rhs = net ? 10.0 : 12.0;
    int nnz = 3;
    ASSERT_EQ(0, flow_substitute_vlbs(b.ctx(), &b.work, &nnz, 1, idx.data(), val.data(), &rhs, x.data(), net));
    EXPECT_NEAR(rhs, 10.0, 1e-9);
    idx.resize(static_cast<size_t>(nnz));
    val.resize(static_cast<size_t>(nnz));
    std::vector<double> d(5, 0.0);
    for (size_t k = 0; k < idx.size(); ++k) d[static_cast<size_t>(idx[k])] += val[k];
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_NEAR(d[3], 2.0, 1e-9);
    FlowLp flp(md);
    EXPECT_LE(flowtest::worst_excess(md, flp, idx, val, rhs, 1), 1e-7);
  }
}

// Two arcs into a transit node z that passes at most 10 on: x1 + x2 - z <= 0, z <= 10.
// The sum of the two rows, x1 + x2 + s0 + s1 = 10 with the slacks s0, s1 >= 0, is the
// two-arc flow set once the slacks leave it.
Model transit() {
  return make("CCBBC", {2, 2, -8, -8, 0}, {0, 0, 0, 0, 0}, {8, 8, 1, 1, 1e30},
              {{1, 1, 0, 0, -1}, {0, 0, 0, 0, 1}, {1, 0, -8, 0, 0}, {0, 1, 0, -8, 0}}, "LLLL", {0, 10, 0, 0});
}

// A derived row, read in either orientation and with its slack terms: the best cut is
// over columns, holds over the flow polytope and cuts off the root point.
TEST(FlowTables, DerivedRowInBothOrientations) {
  for (int orientation : {1, -1}) {
    SCOPED_TRACE(orientation > 0 ? "<=" : ">=");
    FlowBench b(transit());
    const double sg = orientation;
    const std::vector<int> cols = {0, 1};
    const std::vector<double> coefs = {sg, sg};
    const std::vector<int> rows = {0, 1};
    std::vector<double> slackMult(4, 0.0);
    slackMult[0] = slackMult[1] = sg;
    (void)flow_separate_derived_row(b.ctx(), &b.work, &b.cand, b.x(), 2, cols.data(), coefs.data(), slackMult.data(),
                                    10.0 * sg, orientation, 0, 2, rows.data(), 1e-4, 1, 1, 4u, 100, 1, &b.cuts);
    ASSERT_NE(b.cand.sense, 0);
    EXPECT_GT(b.cand_violation(b.point()), 0.1);
    EXPECT_LE(b.cand_excess(), 1e-7);
  }
}

// Bound substitution: continuous columns replaced by simple or variable bounds, partners
// merged.  Columns: x0 in [1, 5], x1 <= 10 y1, y1, x2 <= 10 (1 - y2), y2, x3 <= 4 y1, k
// integer in [0, 3].  Each case's row joins the model, so that the rewritten row can be
// checked against the flow polytope.
TEST(FlowTables, BoundSubstitution) {
  const std::vector<std::vector<double>> base = {
      {0, 1, -10, 0, 0, 0, 0}, {0, 0, 0, 1, 10, 0, 0}, {0, 0, -4, 0, 0, 1, 0}};
  struct Case {
    const char *name;
    std::vector<double> row;
    double rhs;
    std::vector<double> x;
    int code;
    std::vector<double> want;  // the rewritten row, dense (code 0)
    double wantRhs;
  };
  const std::vector<double> at = {1, 3, 0.3, 3, 0.3, 1.2, 1};
  std::vector<double> above = at;
  above[0] = 1.5;
  const Case cases[] = {
      {"integers only", {0, 0, 2, 0, 0, 0, 1}, 3, at, -1, {}, 0},
      {"at its lower bound", {1, 0, 0, 0, 0, 0, 1}, 4, at, 0, {0, 0, 0, 0, 0, 0, 1}, 3},
      {"above its lower bound", {1, 0, 0, 0, 0, 0, 1}, 4, above, 0, {1, 0, 0, 0, 0, 0, 1}, 4},
      // A row of integer and switched columns only has nothing to rewrite: x0 at its
      // lower bound joins the rows below.
      {"flow, negative coefficient", {1, -1, 0, 0, 0, 0, 1}, 3, at, 0, {0, 0, -10, 0, 0, 0, 1}, 2},
      {"complemented partner", {1, 0, 0, -1, 0, 0, 1}, 3, at, 0, {0, 0, 0, 0, 10, 0, 1}, 12},
      {"two flows on one partner", {1, -1, 2, 0, 0, -1, 1}, 3, at, 0, {0, 0, -12, 0, 0, 0, 1}, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<double>> rows = base;
    rows.push_back(k.row);
    const Model md = make("CCBCBCI", {0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0}, {5, 10, 1, 10, 1, 4, 3}, rows,
                          "LLLL", {0, 10, 0, k.rhs});
    FlowBench b(md);
    std::vector<int> cols;
    std::vector<double> coefs;
    for (size_t j = 0; j < k.row.size(); ++j)
      if (k.row[j] != 0.0) cols.push_back(static_cast<int>(j)), coefs.push_back(k.row[j]);
    const std::vector<int> cols0 = cols;
    const std::vector<double> coefs0 = coefs;
    int len = static_cast<int>(cols.size());
    cols.resize(16, 0);
    coefs.resize(16, 0.0);
    double rhs = k.rhs;
    const int code = flow_check_flow_row(b.ctx(), &b.work, &len, 1, -1, cols.data(), coefs.data(), &rhs, k.x.data(),
                                         nullptr, 0, 0);
    EXPECT_EQ(code, k.code);
    if (code != 0) {
      EXPECT_EQ(std::vector<int>(cols.begin(), cols.begin() + static_cast<long>(cols0.size())), cols0);
      EXPECT_EQ(std::vector<double>(coefs.begin(), coefs.begin() + static_cast<long>(coefs0.size())), coefs0);
      EXPECT_EQ(rhs, k.rhs);
      continue;
    }
    std::vector<double> d(7, 0.0);
    for (int q = 0; q < len; ++q) {
      ASSERT_LT(cols[q], 7);
      d[static_cast<size_t>(cols[q])] += coefs[q];
    }
    for (size_t j = 0; j < d.size(); ++j) EXPECT_NEAR(d[j], k.want[j], 1e-9) << "column " << j;
    EXPECT_NEAR(rhs, k.wantRhs, 1e-9);
    FlowLp flp(md);
    cols.resize(static_cast<size_t>(len));
    coefs.resize(static_cast<size_t>(len));
    EXPECT_LE(flowtest::worst_excess(md, flp, cols, coefs, rhs, 1), 1e-7);
  }
}

}  // namespace
