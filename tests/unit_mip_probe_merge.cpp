// Carrying probe outcomes into the node, the conflict edges that probes and
// variable-bound rows give, and the row changes that probing applies to both copies
// of the rows, on small models set up as the MIP driver sets them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/tree.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::rows;

namespace {

// One probe on binary x0 of: x0, x1 binary, y2, y3 continuous in [0, 10] and [-1e9, 10].
struct Probe {
  MipWork t;
  BnbContext &c;
  std::vector<int> lo, up, list;
  std::vector<double> saved, lb, ub, x;
  int nSaved = 0, nChanged = 0;
  Probe() : c(*t.ctx) {
    t.run_root(rows({{1, 1, 1, 1}}, "L", {100}, {1, 1, 1, 1}, {0, 0, 0, -1e9}, {1, 1, 10, 10}),
             "BBCC");
    const BbIpData &ip = c.ipdata;
    lo.assign(ip.intLower, ip.intLower + ip.nIntCols);
    up.assign(ip.intUpper, ip.intUpper + ip.nIntCols);
    list.assign(4, 0);
    saved.assign(8, 0.0);
    lb.assign(c.col_lb, c.col_lb + 4);
    ub.assign(c.col_ub, c.col_ub + 4);
    x = {0.5, 0.5, 1.0, 5.0};
  }
  int slot(int j) const { return c.ipdata.colToInt[j]; }
  void set_lb(int j, double v) {
    prop_lb_changed(&c.lpdata, j, lb[j], v);
    lb[j] = v;
  }
  void set_ub(int j, double v) {
    prop_ub_changed(&c.lpdata, j, ub[j], v);
    ub[j] = v;
  }
  void fix_int(int j, int v) {
    BbIpData &ip = c.ipdata;
    const int k = slot(j);
    prop_int_lb_changed(&c.lpdata, j, ip.intLower[k], v);
    prop_int_ub_changed(&c.lpdata, j, ip.intUpper[k], v);
    ip.intLower[k] = ip.intUpper[k] = v;
  }
  // The engine puts the integer bounds back after every outcome.
  void restore_ints() {
    BbIpData &ip = c.ipdata;
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      prop_int_lb_changed(&c.lpdata, j, ip.intLower[k], lo[k]);
      prop_int_ub_changed(&c.lpdata, j, ip.intUpper[k], up[k]);
      ip.intLower[k] = lo[k];
      ip.intUpper[k] = up[k];
    }
  }
  int save() {
    return prop_merge_probe_bounds_ib(&c, &nSaved, list.data(), saved.data(), lb.data(), ub.data(),
                                      lo.data(), up.data(), &nChanged, 0, 1, x.data());
  }
  int apply() {
    return prop_merge_probe_bounds_ib(&c, &nSaved, list.data(), saved.data(), lb.data(), ub.data(),
                                      lo.data(), up.data(), &nChanged, 0, 0, x.data());
  }
};

}  // namespace

TEST(ProbeMerge, UnionOfTwoOutcomesReachesNodeAndModel) {
  Probe P;
  BnbContext &c = P.c;
  // Outcome x0 = 0: x1 = 1, y2 >= 2, y3 <= 4, y3 >= -5e8.
  P.fix_int(1, 1);
  P.set_lb(2, 2.0);
  P.set_ub(3, 4.0);
  P.set_lb(3, -5e8);
  ASSERT_EQ(P.save(), 0);
  EXPECT_EQ(P.lb[2], 0.0) << "outcome bounds resynchronised to the node";
  P.restore_ints();
  // Outcome x0 = 1: x1 = 1, y2 >= 3, y3 <= 6, y3 >= -4e8; y2 alone is not tightened on
  // its upper side by either.
  P.fix_int(1, 1);
  P.set_lb(2, 3.0);
  P.set_ub(3, 6.0);
  P.set_lb(3, -4e8);
  ASSERT_EQ(P.apply(), 0);
  EXPECT_EQ(c.col_lb[1], 1.0);
  EXPECT_EQ(P.lo[P.slot(1)], 1);
  ASSERT_EQ(P.nSaved, 1);
  EXPECT_EQ(P.list[0], 1) << "the binary both outcomes fixed is listed";
  EXPECT_EQ(c.probe_fixed_count, 1);
  EXPECT_EQ(c.col_lb[2], 2.0);
  EXPECT_EQ(c.col_ub[2], 10.0);
  EXPECT_EQ(c.col_ub[3], 6.0);
  EXPECT_EQ(c.col_lb[3], -5e8);
  KXmodel w = c.work_model;
  EXPECT_EQ(w->padL[1], 1.0);
  EXPECT_EQ(w->padL[2], 2.0);
  EXPECT_EQ(w->padU[3], 6.0);
  EXPECT_EQ(w->padL[3], -1e9) << "a merged lower bound of -5e8 stays out of the model";
  // x1 (+1), y2 cut off at x = 1 (+1), y3's upper bound with x inside (+1); the lower
  // bound of y3 (x inside) counts nothing.
  EXPECT_EQ(P.nChanged, 3);
}

TEST(ProbeMerge, OneSidedTighteningChangesNothing) {
  Probe P;
  BnbContext &c = P.c;
  P.set_lb(2, 2.0);
  P.fix_int(1, 0);
  ASSERT_EQ(P.save(), 0);
  P.restore_ints();
  ASSERT_EQ(P.apply(), 0);
  EXPECT_EQ(c.col_lb[2], 0.0);
  EXPECT_EQ(c.col_ub[1], 1.0);
  EXPECT_EQ(P.nChanged, 0);
  EXPECT_EQ(P.nSaved, 0);
}

TEST(ProbeMerge, UpperBoundCountsTwiceWhenItCutsThePoint) {
  Probe P;
  BnbContext &c = P.c;
  P.x[2] = 8.0;
  P.set_ub(2, 5.0);
  ASSERT_EQ(P.save(), 0);
  P.set_ub(2, 4.0);
  ASSERT_EQ(P.apply(), 0);
  EXPECT_EQ(c.col_ub[2], 5.0);
  EXPECT_EQ(P.nChanged, 2);
}

TEST(ProbeMerge, InfeasibleSideFixesTheProbedColumn) {
  Probe P;
  BnbContext &c = P.c;
  ASSERT_EQ(prop_fix_probed_column(&c, 0, 1, P.lo.data(), P.up.data()), 0);
  EXPECT_EQ(c.col_ub[0], 0.0);
  EXPECT_EQ(c.work_model->padU[0], 0.0);
  EXPECT_EQ(c.ipdata.intUpper[P.slot(0)], 0);
  EXPECT_EQ(P.up[P.slot(0)], 0);
  EXPECT_EQ(c.probe_fixed_count, 1);
}

TEST(ProbeConflicts, ProbeFixingsBecomeEdgesUnlessASetRowExplainsThem) {
  MipWork t;
  // x0 + x1 <= 1 (set packing) and x2 + x3 <= 1; the probe x0 = 1 is taken to fix x1 at 0
  // (the set row states it) and, through other rows, x2 at 1 and x3 at 0.
  t.run_root(rows({{1, 1, 0, 0}, {0, 0, 1, 1}}, "LL", {1, 1}, {-1, -1, -1, -1}, {0, 0, 0, 0},
                   {1, 1, 1, 1}),
           "BBBB");
  BnbContext &c = *t.ctx;
  const int n = 4;
  std::vector<int> rowCode(static_cast<size_t>(c.lpdata.nRows), 0), colMark(n, 0);
  ASSERT_EQ(c.lpdata.rowClass[0], ROWCLASS_SETPACK);
  BbIpData &ip = c.ipdata;
  auto fix = [&](int j, int v) {
    const int k = ip.colToInt[j];
    ip.intLower[k] = ip.intUpper[k] = v;
  };
  std::vector<int> keepLo(ip.intLower, ip.intLower + ip.nIntCols), keepUp(ip.intUpper, ip.intUpper + ip.nIntCols);
  // The probe fixes nothing else: no edge, no graph made.
  cgraph_free(&c.conflict_graph);
  fix(0, 1);
  prop_mark_row_codes(&c, rowCode.data(), colMark.data(), nullptr, 0, 0);
  EXPECT_EQ(prop_add_probe_conflicts(&c, 0, colMark.data(), rowCode.data()), 0);
  EXPECT_EQ(c.conflict_graph, nullptr);
  fix(1, 0);
  fix(2, 1);
  fix(3, 0);
  EXPECT_EQ(prop_add_probe_conflicts(&c, 0, colMark.data(), rowCode.data()), 2);
  ASSERT_NE(c.conflict_graph, nullptr);
  std::vector<int> nb(2 * n);
  int cnt = 0;
  cgraph_neighbours(c.conflict_graph, 0, &cnt, nb.data());
  std::sort(nb.begin(), nb.begin() + cnt);
  ASSERT_EQ(cnt, 2);
  EXPECT_EQ(nb[0], 3) << "x0 = 1 and x3 = 1 exclude each other";
  EXPECT_EQ(nb[1], 2 + n) << "x0 = 1 and x2 = 0 exclude each other";
  prop_clear_row_codes(&c, rowCode.data(), colMark.data(), nullptr, 0, 0);
  EXPECT_TRUE(std::all_of(rowCode.begin(), rowCode.end(), [](int v) { return v == 0; }));
  std::copy(keepLo.begin(), keepLo.end(), ip.intLower);
  std::copy(keepUp.begin(), keepUp.end(), ip.intUpper);
}

TEST(ProbeConflicts, DisjointVariableBoundRangesGiveAnEdge) {
  MipWork t;
  // Column y (index 0) in [0, 10]; y - 3 x1 <= 0, y - 5 x2 >= 0 and eight rows
  // y + x_k <= 12 that bound nothing.
  const int nb = 10, n = nb + 1;
  std::vector<std::vector<double>> a;
  std::string types;
  std::vector<double> b;
  auto row = [&](int k, double coef, char type, double rhs) {
    std::vector<double> r(n, 0.0);
    r[0] = 1.0;
    r[k] = coef;
    a.push_back(r);
    types += type;
    b.push_back(rhs);
  };
  row(1, -3, 'L', 0);
  row(2, -5, 'G', 0);
  for (int k = 3; k <= nb; ++k) row(k, 1, 'L', 12);
  std::vector<double> cost(n, 0.0), l(n, 0.0), u(n, 1.0);
  cost[0] = -1;
  u[0] = 10;
  t.run_root(rows(a, types, b, cost, l, u), "C" + std::string(nb, 'B'));
  BnbContext &c = *t.ctx;
  for (int i = 0; i < c.lpdata.nRows; ++i) c.lpdata.rowClass[i] = ROWCLASS_VARBOUND;
  const int ni = c.ipdata.nIntCols;
  std::vector<int> list(n);
  std::vector<double> w0(2 * ni), w1(2 * ni);
  std::vector<ProbePair> pairs(2 * n);
  std::vector<int> nbuf(2 * n);
  cgraph_free(&c.conflict_graph);
  const int added = prop_vub_conflicts(&c, 0, list.data(), w0.data(), w1.data(), pairs.data(),
                                       static_cast<int>(pairs.size()), nbuf.data());
  EXPECT_EQ(added, 1);
  ASSERT_NE(c.conflict_graph, nullptr);
  int cnt = 0;
  cgraph_neighbours(c.conflict_graph, 1 + n, &cnt, nbuf.data());
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(nbuf[0], 2) << "x1 = 0 (y <= 0) and x2 = 1 (y >= 5) exclude each other";
  for (int j = 0; j < n; ++j) EXPECT_EQ(c.iwork2[j], 0);
}

// The members of a set row: save after the first, widen after the second, apply after
// the last; only what all three agree on reaches the node.
TEST(ProbeMerge, ThreeOutcomesKeepTheirUnion) {
  Probe P;
  BnbContext &c = P.c;
  auto run = [&](int phase) {
    return prop_merge_probe_bounds(&c, &P.nSaved, P.list.data(), P.saved.data(), P.lb.data(),
                                   P.ub.data(), P.lo.data(), P.up.data(), &P.nChanged, 0, phase,
                                   P.x.data());
  };
  const double lows[3] = {4.0, 2.5, 3.0};
  const int x1[3] = {1, 1, 0};
  for (int q = 0; q < 3; ++q) {
    P.set_lb(2, lows[q]);
    P.fix_int(1, x1[q]);
    ASSERT_EQ(run(q == 0 ? 1 : q == 1 ? 0 : 2), 0);
    P.restore_ints();
  }
  EXPECT_EQ(c.col_lb[2], 2.5);
  EXPECT_EQ(c.work_model->padL[2], 2.5);
  EXPECT_EQ(c.col_lb[1], 0.0) << "x1 differs in the last outcome";
  EXPECT_EQ(c.col_ub[1], 1.0);
  EXPECT_EQ(P.nSaved, 0);
  EXPECT_EQ(P.lb[2], 2.5) << "the outcome bounds follow the node";
}
