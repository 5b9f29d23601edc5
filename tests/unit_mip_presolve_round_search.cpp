// The first presolve rounding search on hand-built row-activity records: the search as
// a whole (one-column rows, a model without rows, a short work area), its repair
// entries, the set-row swaps and the exchanges with repair columns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "presolve_round_rows.h"

namespace {

using rndtest::Row;

// A model of n columns: integer columns listed in ints, classes per column.
struct Fixture {
  BbLpData lp;
  BbIpData ip{};
  std::vector<double> lb, ub, rhs, cost;
  std::vector<int> colToInt, intCols;
  MipOptions opts{};
  int n = 0, m = 0;

  Fixture(int ncols, const std::vector<Row> &rows, const std::vector<int> &ints) : n(ncols) {
    m = static_cast<int>(rows.size());
    lp = rndtest::rows_record(n, rows, &rhs);
    lb.assign(n, 0.0);
    ub.assign(n, 1.0);
    cost.assign(n, 0.0);
    colToInt.assign(n, -1);
    for (size_t t = 0; t < ints.size(); ++t) {
      colToInt[ints[t]] = static_cast<int>(t);
      intCols.push_back(ints[t]);
    }
    ip.nIntCols = static_cast<int>(intCols.size());
    ip.intCols = intCols.data();
    ip.colToInt = colToInt.data();
    ip.colMapCapacity = n;
    opts.dZeroTol = 1e-10;
    opts.dPivotTol = 1e-7;
    opts.dIntTol = 1e-6;
  }

  // Runs the search with the driver's layout: x, then the search's work area.
  struct Run {
    int result;
    std::vector<double> x, resid;
    bool marksClear;
    bool workUntouched;
  };
  Run search(int extraWork = 1 << 12) {
    const int nd = n + extraWork;
    std::vector<double> dwork(static_cast<size_t>(nd) + 4 * n + 2 * m + 8, -7.0);
    std::vector<int> iwork(static_cast<size_t>(4 * n + m + 8), 0);
    std::vector<int> colMark(n + 1, 0), rowMark(m + 1, 0);
    Run r;
    r.result = rnd_round_search(&lp, &ip, lb.data(), ub.data(), rhs.data(), cost.data(), &opts, dwork.data() + n,
                                iwork.data(), nd - n, static_cast<int>(iwork.size()), colMark.data(), rowMark.data(),
                                dwork.data());
    r.x.assign(dwork.begin(), dwork.begin() + n);
    r.resid.assign(dwork.begin() + n, dwork.begin() + n + m);
    r.marksClear = true;
    for (int v : colMark) r.marksClear = r.marksClear && v == 0;
    for (int v : rowMark) r.marksClear = r.marksClear && v == 0;
    r.workUntouched = true;
    for (int p = n + m; p < static_cast<int>(dwork.size()); ++p) r.workUntouched = r.workUntouched && dwork[p] == -7.0;
    return r;
  }
};

// The search's state over a point given by the test, for the phases run on their own.
struct State {
  Fixture &f;
  std::vector<double> x, resid, baseResid, wlb, wub;
  std::vector<PresolveRoundEntry> entries;
  std::vector<int> down, up, count, chosen, flagged, rowList, colMark, rowMark;
  RoundSearchState s{};

  State(Fixture &fx, const std::vector<double> &point) : f(fx), x(point) {
    const int n = f.n, m = f.m;
    resid = f.rhs;
    for (int j = 0; j < n; ++j)
      for (const BbEntry &e : f.lp.colMatrix[j]) resid[e.index] -= e.value * x[j];
    baseResid = f.rhs;
    wlb = f.lb;
    wub = f.ub;
    entries.assign(n + 1, PresolveRoundEntry{0, 0, 0.0});
    for (auto *v : {&down, &up, &count, &chosen, &flagged, &colMark}) v->assign(n + 1, 0);
    rowList.assign(m + 1, 0);
    rowMark.assign(m + 1, 0);
    s.lp = &f.lp;
    s.ip = &f.ip;
    s.cost = f.cost.data();
    s.x = x.data();
    s.resid = resid.data();
    s.base_resid = baseResid.data();
    s.work_lb = wlb.data();
    s.work_ub = wub.data();
    s.entries = entries.data();
    s.down_locks = down.data();
    s.up_locks = up.data();
    s.row_count = count.data();
    s.chosen = chosen.data();
    s.flagged_rows = flagged.data();
    s.row_list = rowList.data();
    s.col_mark = colMark.data();
    s.row_mark = rowMark.data();
    s.n = n;
    s.m = m;
    s.sigma = f.lp.objSign;
    s.tol_zero = 1e-10;
    s.tol_feas = 1e-7;
    s.tol_int = 1e-5;
  }
  double objective() const {
    double o = 0.0;
    for (int j = 0; j < f.n; ++j) o += f.cost[j] * x[j];
    return o;
  }
};

}  // namespace

TEST(PresolveRoundSearch, OneColumnEqualityRowFixesOrFails) {
  struct Case {
    double rhs;
    int result;
    double x;
  };
  // 2 x = rhs on an integer column in [0, 10]: 2.5 cannot be met, 3 fixes the column.
  for (const Case &c : {Case{5.0, 0, 0.0}, Case{6.0, 1, 3.0}}) {
    SCOPED_TRACE(c.rhs);
    Fixture f(1, {{'E', c.rhs, {{0, 2.0}}, 11}}, {0});
    f.ub[0] = 10.0;
    f.cost[0] = 1.0;
    const Fixture::Run r = f.search();
    EXPECT_EQ(r.result, c.result);
    EXPECT_TRUE(r.marksClear);
    if (c.result) {
      EXPECT_EQ(r.x[0], c.x);
      EXPECT_NEAR(r.resid[0], 0.0, 1e-12);
    }
  }
}

TEST(PresolveRoundSearch, ModelWithoutRowsPushesOnlyEligibleClasses) {
  // Class 3 with cost 1 goes to its lower bound, class 4 with cost -1 to its upper
  // bound, a column of another class stays at 0; a fixed column keeps its value.
  Fixture f(4, {}, {0, 1, 3});
  f.lb = {-3.0, -2.0, -5.0, 4.0};
  f.ub = {5.0, 7.0, 5.0, 4.0};
  f.cost = {1.0, -1.0, 1.0, 2.0};
  f.lp.colClass = {3, 4, 0, 3};
  for (int work : {1 << 12, 0}) {
    SCOPED_TRACE(work);
    const Fixture::Run r = f.search(work);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.x, (std::vector<double>{-3.0, 7.0, 0.0, 4.0}));
    EXPECT_TRUE(r.marksClear);
  }
  // Too short a work area: the search works in a block of its own.
  EXPECT_TRUE(f.search(0).workUntouched);
}

TEST(PresolveRoundSearch, SetRowPointSatisfiesRowsAndLeavesResiduals) {
  // Two packing rows (one of sign -1) and a knapsack over the same binaries: the point the
  // search returns meets every row, and its residuals are where the driver reads them.
  Fixture f(4,
            {{'L', 1.0, {{0, 1.0}, {1, 1.0}}, 3},
             {'G', -1.0, {{1, -1.0}, {2, -1.0}, {3, -1.0}}, 15},
             {'L', 4.0, {{0, 3.0}, {2, 2.0}, {3, 2.0}}}},
            {0, 1, 2, 3});
  f.cost = {-2.0, -1.0, 3.0, 1.0};
  f.lp.colClass = {0, 0, 0, 0};
  for (int work : {1 << 12, 0}) {
    const Fixture::Run r = f.search(work);
    ASSERT_EQ(r.result, 1);
    // The cheapest member of the packing row goes on.
    EXPECT_EQ(r.x, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
    for (int i = 0; i < f.m; ++i) {
      double act = 0.0;
      for (const BbEntry &e : f.lp.rowMatrix[i]) act += e.value * r.x[e.index];
      EXPECT_NEAR(r.resid[i], f.rhs[i] - act, 1e-12);
      EXPECT_TRUE(rnd_pre_row_ok(f.lp.rowSense[i], r.resid[i], 1e-7)) << i;
    }
    for (double v : r.x) EXPECT_TRUE(v == 0.0 || v == 1.0);
  }
}

TEST(PresolveRoundRepair, TightIntegerValueIsRoundedTowardTheRow) {
  struct Case {
    char type;
    short cls;
    double start;
    double expect;
  };
  // 5 y against 12: the tight value 2.4 is raised to 3 for class 4 ('G' row) and
  // lowered to 2 for class 3 ('L' row).
  for (const Case &c : {Case{'G', 4, 0.0, 3.0}, Case{'L', 3, 10.0, 2.0}}) {
    SCOPED_TRACE(c.cls);
    Fixture f(1, {{c.type, 12.0, {{0, 5.0}}}}, {0});
    f.ub[0] = 10.0;
    f.cost[0] = 1.0;
    f.lp.colClass[0] = c.cls;
    State st(f, {c.start});
    EXPECT_EQ(rnd_pre_repair_passes(st.s), 1);
    EXPECT_EQ(st.x[0], c.expect);
    EXPECT_EQ(st.rowMark[0], 1);
    EXPECT_EQ(st.s.repair_moves, 1);
    EXPECT_NEAR(st.resid[0], 12.0 - 5.0 * c.expect, 1e-12);
  }
}

TEST(PresolveRoundRepair, RowThatOnlyWorsensFailsThePass) {
  // An 'L' row whose only column is class 3 at its lower bound cannot be repaired.
  Fixture f(1, {{'L', -1.0, {{0, 1.0}}}}, {0});
  f.lp.colClass[0] = 3;
  State st(f, {0.0});
  EXPECT_EQ(rnd_pre_repair_passes(st.s), 0);
}

TEST(PresolveRoundSetRowMoves, BestSwapAndChainSwap) {
  // A tight 'E' set row: member 0 on costs 5, members 1 and 2 cost 4 and 3.
  Fixture f(3, {{'E', 1.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}, 3}}, {0, 1, 2});
  f.cost = {5.0, 4.0, 3.0};
  {
    // No off member is cheaper on (all costs positive): the best swap leaves the row.
    State st(f, {1.0, 0.0, 0.0});
    rnd_pre_best_swap(st.s);
    EXPECT_EQ(st.x, (std::vector<double>{1.0, 0.0, 0.0}));
  }
  {
    // The chain swap walks the on member along both cheaper members.
    State st(f, {1.0, 0.0, 0.0});
    rnd_pre_chain_swap(st.s);
    EXPECT_EQ(st.x, (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_NEAR(st.resid[0], 0.0, 1e-12);
  }
  {
    // Maximising the same costs: a positive cost is cheaper on, so the best swap moves
    // the on member to the dearest one.
    Fixture g(3, {{'E', 1.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}}, 3}}, {0, 1, 2});
    g.cost = {3.0, 4.0, 5.0};
    g.lp.objSign = -1.0;
    State st(g, {1.0, 0.0, 0.0});
    rnd_pre_best_swap(st.s);
    EXPECT_EQ(st.x, (std::vector<double>{0.0, 0.0, 1.0}));
  }
}

TEST(PresolveRoundSetRowMoves, EmptyRowSwitchesOnWithCompensatingPartner) {
  // Packing row 0 is empty; its cheap member 0 is blocked by the class-1 row
  // x0 + x2 <= 1 with x2 on.  Flipping x2 off restores that row and pays.
  Fixture f(3,
            {{'L', 1.0, {{0, 1.0}, {1, 1.0}}, 3},
             {'L', 1.0, {{0, 1.0}, {2, 1.0}}, 1}},
            {0, 1, 2});
  f.cost = {-5.0, 0.0, -1.0};
  State st(f, {0.0, 0.0, 1.0});
  rnd_pre_empty_rows(st.s);
  EXPECT_EQ(st.x, (std::vector<double>{1.0, 0.0, 0.0}));
  // A fixed partner is passed over: nothing moves.
  State fixedPartner(f, {0.0, 0.0, 1.0});
  fixedPartner.wlb[2] = 1.0;
  rnd_pre_empty_rows(fixedPartner.s);
  EXPECT_EQ(fixedPartner.x, (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST(PresolveRoundExchange, RepairColumnMovesBackOnlyWhenEveryTouchedRowIsKept) {
  // Set row x0 + x1 <= 1 with x0 on; x0 - y <= 0 is repaired by y (cost 1, raised
  // to 1).  Switching x0 off and x1 on (cost 0.5) lets y return to 0.
  struct Case {
    const char *what;
    bool slackRow;     // x1 also in x1 <= 5, left with slack and no repair column
    bool yOtherRow;    // y also in y <= 10: the repair column has a second row
    int result;
  };
  for (const Case &c : {Case{"plain", false, false, 1}, Case{"slack row", true, false, 0},
                        Case{"repair column in two rows", false, true, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<Row> rows = {{'L', 1.0, {{0, 1.0}, {1, 1.0}}, 3}, {'L', 0.0, {{0, 1.0}, {2, -1.0}}}};
    if (c.slackRow) rows.push_back({'L', 5.0, {{1, 1.0}}});
    if (c.yOtherRow) rows.push_back({'L', 10.0, {{2, 1.0}}});
    Fixture f(3, rows, {0, 1});
    f.ub[2] = 10.0;
    f.cost = {0.0, 0.5, 1.0};
    State st(f, {1.0, 0.0, 1.0});
    st.rowMark[1] = 3;  // y repairs row 1
    st.colMark[2] = 1;
    const double before = st.objective();
    const std::vector<double> x0 = st.x;
    EXPECT_EQ(rnd_pre_exchange(st.s, 0, 1, 1e-7, 1e-6), c.result);
    if (c.result) {
      EXPECT_EQ(st.x, (std::vector<double>{0.0, 1.0, 0.0}));
      EXPECT_LT(st.objective(), before - 1e-6);
    } else {
      EXPECT_EQ(st.x, x0);
    }
    for (int i = 0; i < f.m; ++i) EXPECT_TRUE(rnd_pre_row_ok(f.lp.rowSense[i], st.resid[i], 1e-7)) << i;
  }
}

TEST(PresolveRoundExchange, PhaseMarksAndExchangesThroughFlipCost) {
  // The same model through the whole phase: x0 is marked (its other row is repaired
  // and loosened by the move), pass A finds x1 and the exchange is kept.
  Fixture f(3, {{'L', 1.0, {{0, 1.0}, {1, 1.0}}, 3}, {'L', 0.0, {{0, 1.0}, {2, -1.0}}}}, {0, 1});
  f.ub[2] = 10.0;
  f.cost = {0.0, 0.5, 1.0};
  State st(f, {1.0, 0.0, 1.0});
  st.rowMark[1] = 3;
  EXPECT_LT(rnd_pre_flip_gain(st.s, 0, 0, 1e-7), -0.5);
  rnd_pre_exchanges(st.s);
  EXPECT_EQ(st.x, (std::vector<double>{0.0, 1.0, 0.0}));
}
