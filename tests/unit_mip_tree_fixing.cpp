// Fixing operations of the tree heuristics on the context's integer bounds: the three
// fixing conventions, fixing and restoring, the implication step, the release chain,
// the fixed counter, the candidate order, the threshold pass and the dive bookkeeping
// (no-good row, list of fixings, time budget).
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "mip/cuts/row_lists.h"
#include "mip/heur/setrow.h"
#include "mip/heur/tree_fixing.h"
#include "runtime/mem.h"
#include "mip/prop/bb_lpdata.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

static_assert(!std::is_convertible<HeuColumnCode, HeuFixEntry>::value, "conventions stay apart");
static_assert(!std::is_convertible<HeuFixEntry, HeuCheapFix>::value, "conventions stay apart");
static_assert(!std::is_convertible<int, HeuColumnCode>::value, "no bare ints");

// The hand context with the column helpers of these tests.
struct Hand : miptest::HandContext {
  using HandContext::HandContext;
  int k(int j) const { return c.ipdata.colToInt[j]; }
  int lo(int j) const { return c.ipdata.intLower[k(j)]; }
  int up(int j) const { return c.ipdata.intUpper[k(j)]; }
  void fix(int j, int v) {
    heu_set_int_lower(&c, k(j), v);
    heu_set_int_upper(&c, k(j), v);
  }
  void set(int j, int l, int u) {
    heu_set_int_lower(&c, k(j), l);
    heu_set_int_upper(&c, k(j), u);
  }
  std::vector<int> lows() const { return {c.ipdata.intLower, c.ipdata.intLower + c.ipdata.nIntCols}; }
  std::vector<int> ups() const { return {c.ipdata.intUpper, c.ipdata.intUpper + c.ipdata.nIntCols}; }
  // The activities kept by the reports equal a fresh computation.
  void expect_activities_current() {
    const std::vector<double> mn = c.lpdata.minResidual, mx = c.lpdata.maxResidual;
    miptest::recompute_activities(c);
    for (int i = 0; i < c.lpdata.nRows; ++i) {
      EXPECT_NEAR(mn[i], c.lpdata.minResidual[i], 1e-9) << i;
      EXPECT_NEAR(mx[i], c.lpdata.maxResidual[i], 1e-9) << i;
    }
  }
};

// x0, x1, x2 binary, x3 integer in [0, 2], x4 continuous in [0, 1]:
// row 0: x0 + x1 - x2 + x3 + x4 <= 10; row 1: x0 + 2 x4 + 2 x1 <= 10; row 2: x1 + x2 <= 5.
kxtest::DenseLp five() {
  return miptest::rows({{1, 1, -1, 1, 1}, {1, 0, 0, 0, 2}, {0, 1, 1, 0, 0}}, "LLL", {10, 10, 5}, {1, 1, 1, 1, 1},
                       {0, 0, 0, 0, 0}, {1, 1, 1, 2, 1});
}

}  // namespace

TEST(MipTreeFixing, ConventionsNameOppositeSides) {
  EXPECT_EQ(HeuColumnCode::atLower(3).code, 3);
  EXPECT_EQ(HeuColumnCode::atUpper(3).code, -4);
  EXPECT_EQ(HeuFixEntry::atUpper(3).code, 3);
  EXPECT_EQ(HeuFixEntry::atLower(3).code, -4);
  EXPECT_EQ(HeuCheapFix::atOne(3).code, 4);
  EXPECT_EQ(HeuColumnCode::atUpper(3).column(), 3);
  EXPECT_EQ(HeuFixEntry::atLower(3).column(), 3);
  EXPECT_EQ(HeuCheapFix::atOne(3).column(), 3);
  Hand h(five(), "BBBIC");
  // Column codes: x0 at its lower, x3 at its upper; an already fixed column stays.
  h.fix(1, 1);
  const HeuColumnCode codes[] = {HeuColumnCode::atLower(0), HeuColumnCode::atUpper(3), HeuColumnCode::atLower(1)};
  heu_fix_candidates(&h.c, 3, codes);
  EXPECT_EQ(h.lo(0), 0);
  EXPECT_EQ(h.up(0), 0);
  EXPECT_EQ(h.lo(3), 2);
  EXPECT_EQ(h.up(3), 2);
  EXPECT_EQ(h.lo(1), 1);
  h.expect_activities_current();
}

TEST(MipTreeFixing, RestorePutsBackOnlyFreeSavedPairs) {
  Hand h(five(), "BBBIC");
  h.fix(1, 1);  // fixed in the saved pair
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  h.fix(0, 1);
  h.set(3, 1, 1);
  h.set(1, 0, 0);  // saved pair (1, 1): left alone
  heu_restore_int_bounds(&h.c, L0.data(), U0.data());
  EXPECT_EQ(h.lo(0), 0);
  EXPECT_EQ(h.up(0), 1);
  EXPECT_EQ(h.lo(3), 0);
  EXPECT_EQ(h.up(3), 2);
  EXPECT_EQ(h.lo(1), 0);
  EXPECT_EQ(h.up(1), 0);
  h.expect_activities_current();
  EXPECT_EQ(heu_count_fixed(&h.c, nullptr, nullptr), 1);
  EXPECT_EQ(heu_count_fixed(&h.c, L0.data(), U0.data()), 0);
  h.fix(0, 0);
  EXPECT_EQ(heu_count_fixed(&h.c, L0.data(), U0.data()), 1);
}

// The implication step in a set row: the driving column at its one side forces every
// free integer partner to its zero side and conflicts with a partner at its one side.
TEST(MipTreeFixing, ImplicationStepInSetRows) {
  struct Case {
    const char *name;
    int cls;
    int drive;         // value x0 is fixed at
    int preset, pval;  // a column fixed beforehand (-1 none) and its value
    int want;          // result
    int w1, w2, w3;    // values of x1, x2, x3 afterwards (-1 free)
  };
  const Case cases[] = {
      {"class 3 at one", 3, 1, -1, 0, 3, 0, 1, 0},
      {"class 3 at zero", 3, 0, -1, 0, 0, -1, -1, -1},
      {"class 3 conflict", 3, 1, 1, 1, -1, 1, -1, -1},
      {"class 15 at zero", 15, 0, -1, 0, 3, 1, 0, 2},
      {"class 15 at one", 15, 1, -1, 0, 0, -1, -1, -1},
      {"partner at 2", 3, 1, 3, 2, 2, 0, 1, 2},
  };
  for (const Case &t : cases) {
    Hand h(five(), "BBBIC");
    h.c.lpdata.rowClass[0] = static_cast<unsigned char>(t.cls);
    if (t.preset >= 0) h.fix(t.preset, t.pval);
    h.fix(0, t.drive);
    EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, nullptr, nullptr, nullptr, nullptr, 0), t.want) << t.name;
    const int want[] = {t.w1, t.w2, t.w3};
    for (int j = 1; j <= 3; ++j) {
      if (want[j - 1] < 0) {
        EXPECT_LT(h.lo(j), h.up(j)) << t.name << " x" << j;
      } else {
        EXPECT_EQ(h.lo(j), want[j - 1]) << t.name << " x" << j;
        EXPECT_EQ(h.up(j), want[j - 1]) << t.name << " x" << j;
      }
    }
    h.expect_activities_current();
  }
}

TEST(MipTreeFixing, ImplicationStepGates) {
  Hand h(five(), "BBBIC");
  h.c.lpdata.rowClass[0] = 3;
  EXPECT_EQ(heu_fix_binary_implied(&h.c, 4, nullptr, nullptr, nullptr, nullptr, 0), 0);  // continuous
  EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);  // not fixed
  h.fix(0, 1);
  std::vector<int> L0 = h.lows(), U0 = h.ups();
  L0[h.k(0)] = 0;
  U0[h.k(0)] = 2;  // saved pair (0, 2)
  EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, L0.data(), U0.data(), nullptr, nullptr, 0), 0);
  L0[h.k(0)] = 1;
  U0[h.k(0)] = 1;  // saved pair (1, 1)
  EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, L0.data(), U0.data(), nullptr, nullptr, 0), 0);
  EXPECT_LT(h.lo(1), h.up(1));
  U0[h.k(0)] = 1;
  L0[h.k(0)] = 0;
  EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, L0.data(), U0.data(), nullptr, nullptr, 0), 3);
}

// Rows of class 6 follow the big coefficients; rows of class 4 with a unit activity
// range fix their first free integer column.
TEST(MipTreeFixing, ImplicationStepBigAndUnitRangeRows) {
  // y0 and y2 binary, y1 continuous: y0 with coefficient a, then 2 y1 + 2 y2.  With
  // a <= 1.5 only the first big partner counts, the continuous y1: nothing moves; with
  // a = 2 every integer partner goes to its zero side.
  for (double a : {1.0, 1.5, 2.0}) {
    Hand h(miptest::rows({{a, 2, 2}}, "L", {10}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "BCB");
    h.c.lpdata.rowClass[0] = 6;
    h.fix(0, 1);
    EXPECT_EQ(heu_fix_binary_implied(&h.c, 0, nullptr, nullptr, nullptr, nullptr, 0), a > 1.5 ? 1 : 0) << a;
    EXPECT_EQ(h.up(2), a > 1.5 ? 0 : 1) << a;
  }
  for (double a : {1.0, 1.0000001}) {
    kxtest::DenseLp lp = five();
    lp.a[2][2] = a;
    Hand h(lp, "BBBIC");
    h.c.lpdata.rowClass[2] = 4;
    h.fix(1, 0);
    EXPECT_EQ(heu_fix_binary_implied(&h.c, 1, nullptr, nullptr, nullptr, nullptr, 0), a == 1.0 ? 1 : 0) << a;
    EXPECT_EQ(h.lo(2), a == 1.0 ? 1 : 0) << a;
    h.expect_activities_current();
  }
}

// Set rows x0 + x1 + x5 <= 1, x1 + x2 <= 1, x2 + x3 <= 1 (x4 in none): giving back x0's
// raised lower bound gives back the partners of the partners, one bound per visit.
TEST(MipTreeFixing, ReleaseChainFollowsSetRowsDepthFirst) {
  const kxtest::DenseLp lp = miptest::rows({{1, 1, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0}, {0, 0, 1, 1, 0, 0}}, "LLL",
                                           {1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  Hand h(lp, "BBBBBB");
  for (int i = 0; i < 3; ++i) h.c.lpdata.rowClass[static_cast<size_t>(i)] = 3;
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  for (int j : {1, 2, 3}) h.set(j, 1, 1);
  h.set(5, 0, 0);
  h.set(4, 1, 1);
  int count = 10;
  heu_release_set_chain(&h.c, L0.data(), U0.data(), 0, 0, &count);
  EXPECT_EQ(count, 6);  // x1, x2 and x3 lower bounds, x5 upper bound, and not x4
  for (int j : {1, 2, 3, 5}) {
    EXPECT_EQ(h.lo(j), 0) << j;
    EXPECT_EQ(h.up(j), 1) << j;
  }
  EXPECT_EQ(h.lo(4), 1);
  h.expect_activities_current();
  // From a column in no set row nothing changes.
  count = 7;
  heu_release_set_chain(&h.c, L0.data(), U0.data(), 4, 0, &count);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(h.lo(4), 1);
}

TEST(MipTreeFixing, OrderPutsWeakScoresInFront) {
  const kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1, 1}}, "L", {5}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
                                           {1, 1, 1, 1, 1});
  Hand h(lp, "BBBBB");
  h.fix(4, 0);
  const double d[] = {0.5, 0.0, 3.0, 1e-7, 9.0};
  const double x[] = {0.5, 0.4, 0.0, 0.1, 0.0};
  std::vector<long long> rec(5);
  std::vector<int> list(5, -1);
  int front = -1, total = -1;
  heu_order_by_redcost(&h.c, d, x, rec.data(), list.data(), 0, nullptr, &front, &total);
  EXPECT_EQ(front, 2);
  EXPECT_EQ(total, 4);
  // Front by fractionality (x1 0.4 before x3 0.1), then by |d| larger first.
  const int want[] = {h.k(1), h.k(3), h.k(2), h.k(0)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], want[i]) << i;
  const int status[] = {-1, -1, 0, -1, -1};
  heu_order_by_redcost(&h.c, d, nullptr, rec.data(), list.data(), 1, status, &front, &total);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(list[0], h.k(2));
  EXPECT_EQ(list[1], h.k(0));
}

namespace {

// Ten binaries in one loose row; x0 of an up class, x1 of a down class, both at 0.7,
// the others of no class at 0.5 with zero scores.
struct Threshold {
  Hand h;
  std::vector<double> x, v;
  std::vector<int> L0, U0;
  int empty = 0, fixedOut = 0, implied = 0;
  HeuThresholdArgs a{};
  explicit Threshold(const kxtest::DenseLp &lp)
      : h(lp, "BBBBBBBBBB"), x(10, 0.5), v(10, 0.0) {
    for (short &cls : h.c.lpdata.colClass) cls = 0;
    h.c.lpdata.colClass[0] = 3;
    h.c.lpdata.colClass[1] = 4;
    x[0] = x[1] = 0.7;
    v[0] = v[1] = 1.0;
    L0 = h.lows();
    U0 = h.ups();
    a.x = x.data();
    a.v = v.data();
    a.savedLower = L0.data();
    a.savedUpper = U0.data();
    a.empty = &empty;
    a.fixedOut = &fixedOut;
    a.impliedCount = &implied;
    a.vMax = 1.0;
    a.allowance = 1.0;
    a.zRef = 100.0;  // objective bound far above every point
    a.classCount = 2;
    a.candLimit = 100;
    a.fixLevel = 1;
    a.retry = 1;
    a.target = 100;
  }
};

kxtest::DenseLp ten(double rhs = 10) {
  return miptest::rows({std::vector<double>(10, 1.0)}, "L", {rhs}, std::vector<double>(10, 1.0),
                       std::vector<double>(10, 0.0), std::vector<double>(10, 1.0));
}

}  // namespace

TEST(MipTreeFixing, ThresholdPassFixesByColumnClass) {
  Threshold T(ten());
  heu_fix_by_redcost_threshold(&T.h.c, T.a);
  EXPECT_EQ(T.h.up(0), 0);  // up class at 0.7 goes to its lower bound
  EXPECT_EQ(T.h.lo(1), 1);  // down class: 0.7 + 0.5 truncates to 1
  for (int j = 2; j < 10; ++j) EXPECT_LT(T.h.lo(j), T.h.up(j)) << j;
  EXPECT_EQ(T.empty, 0);
  T.h.expect_activities_current();
}

TEST(MipTreeFixing, ThresholdPassReferencePointsAndFrontPass) {
  {
    // x0 disagrees with the incumbent by 2e-4: the rounds skip it, and with x1 fixed
    // the pass ends without a front pass.
    Threshold T(ten());
    std::vector<double> inc = T.x;
    inc[0] += 2e-4;
    T.a.r1 = inc.data();
    heu_fix_by_redcost_threshold(&T.h.c, T.a);
    EXPECT_LT(T.h.lo(0), T.h.up(0));
    EXPECT_EQ(T.h.lo(1), 1);
  }
  {
    // Both disagree: nothing is fixed in the rounds, the front pass fixes both.
    Threshold T(ten());
    std::vector<double> inc = T.x;
    inc[0] += 2e-4;
    inc[1] -= 2e-4;
    T.a.r1 = inc.data();
    heu_fix_by_redcost_threshold(&T.h.c, T.a);
    EXPECT_EQ(T.h.up(0), 0);
    EXPECT_EQ(T.h.lo(1), 1);
  }
  {
    // A column of no class with a strong score is fixed at its score side in the
    // rounds; with vMax 0 only the front pass runs and leaves it free.
    for (double vmax : {1.0, 0.0}) {
      Threshold T(ten());
      T.v[2] = 5.0;
      T.x[2] = 0.0;
      T.a.vMax = vmax;
      heu_fix_by_redcost_threshold(&T.h.c, T.a);
      EXPECT_EQ(T.h.up(2) == 0, vmax > 0) << vmax;
      EXPECT_EQ(T.h.up(0), 0) << vmax;
    }
  }
}

TEST(MipTreeFixing, ThresholdPassReportsInfeasibleTightening) {
  // x1 - x0 + x2 <= 0: x0 at 0 and x1 at 1 leave x2 no value.
  kxtest::DenseLp lp = ten();
  lp.a.push_back(std::vector<double>(10, 0.0));
  lp.a[1][0] = -1;
  lp.a[1][1] = 1;
  lp.a[1][2] = 1;
  lp.types = "LL";
  lp.b = {10, 0};
  Threshold T(lp);
  heu_fix_by_redcost_threshold(&T.h.c, T.a);
  EXPECT_EQ(T.empty, 1);
  EXPECT_EQ(T.fixedOut, heu_count_fixed(&T.h.c, nullptr, nullptr));
  EXPECT_GE(T.fixedOut, 2);
}

// No-good rows and lists of a dive's fixings on current and saved bound arrays.
TEST(MipTreeFixing, NoGoodRowOfTheFixings) {
  // x0..x8 binary, x9 integer in [0, 5]; row 0: x1 + x2 + x3 = 1.
  std::vector<double> r0(10, 0.0);
  r0[1] = r0[2] = r0[3] = 1;
  std::vector<double> u(10, 1.0);
  u[9] = 5;
  Hand h(miptest::rows({r0}, "E", {1}, std::vector<double>(10, 1.0), std::vector<double>(10, 0.0), u),
         "BBBBBBBBBI");
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  std::vector<int> lo = L0, up = U0, cols(10), marks(10, 0), list(10);
  std::vector<double> coef(10);
  auto fixAt = [&](int j, int v) { lo[h.k(j)] = up[h.k(j)] = v; };
  fixAt(3, 1);
  fixAt(7, 0);
  double rhs = -9;
  int count = -1;
  heu_nogood_row(&h.c, lo.data(), up.data(), L0.data(), U0.data(), &rhs, &count, coef.data(), cols.data(),
                 marks.data());
  ASSERT_EQ(count, 2);
  EXPECT_EQ(cols[0], 3);
  EXPECT_EQ(coef[0], -1.0);
  EXPECT_EQ(cols[1], 7);
  EXPECT_EQ(coef[1], 1.0);
  EXPECT_EQ(rhs, 0.0);
  // The row is violated by exactly the binary points that agree with every fixing.
  for (int p = 0; p < 4; ++p) {
    const double x3 = p & 1, x7 = (p >> 1) & 1;
    const bool agrees = x3 == 1 && x7 == 0;
    EXPECT_EQ(coef[0] * x3 + coef[1] * x7 < rhs, agrees) << p;
  }
  // A general integer whose lower bound moved 0 -> 2 (saved upper 5) is no fixing: no row,
  // while the list keeps the fixings before it.
  lo[h.k(9)] = 2;
  heu_nogood_row(&h.c, lo.data(), up.data(), L0.data(), U0.data(), &rhs, &count, coef.data(), cols.data(),
                 marks.data());
  EXPECT_EQ(count, 0);
  heu_list_dive_fixings(&h.c, lo.data(), up.data(), L0.data(), U0.data(), &count, list.data(), marks.data());
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], -1 - 7);
  for (int m : marks) EXPECT_EQ(m, 0);
}

TEST(MipTreeFixing, SetRowImpliedMembersLeftOut) {
  std::vector<double> r0(4, 0.0);
  r0[1] = r0[2] = r0[3] = 1;
  Hand h(miptest::rows({r0}, "E", {1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  h.c.lpdata.rowClass[0] = 3;
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  std::vector<int> lo = L0, up = U0, cols(4), marks(4, 0), list(4);
  std::vector<double> coef(4);
  lo[h.k(1)] = up[h.k(1)] = 1;
  lo[h.k(2)] = up[h.k(2)] = 0;
  lo[h.k(3)] = up[h.k(3)] = 0;
  int count = -1;
  heu_list_dive_fixings(&h.c, lo.data(), up.data(), L0.data(), U0.data(), &count, list.data(), marks.data());
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], 1);
  double rhs = 0;
  heu_nogood_row(&h.c, lo.data(), up.data(), L0.data(), U0.data(), &rhs, &count, coef.data(), cols.data(),
                 marks.data());
  ASSERT_EQ(count, 1);
  EXPECT_EQ(cols[0], 1);
  EXPECT_EQ(rhs, 0.0);
  for (int m : marks) EXPECT_EQ(m, 0);
}

TEST(MipTreeFixing, DiveTimeBudget) {
  struct Case {
    double R, P;
    int H, N, m, n;
    double want;
  };
  // 350 + 150 = 500 -> 5 s; 14000 + 300 capped by 600R + 100P -> 121 s; H = 5 lifts
  // 70 to 750, + 50 -> 8 s.
  const Case cases[] = {{0.5, 1, 3, 200, 300, 400, 5.0}, {20, 1, 3, 200, 300, 400, 121.0},
                        {0.1, 0, 5, 200, 300, 400, 8.0}};
  Hand h(five(), "BBBIC");
  BnbContext &c = h.c;
  const int n0 = c.lpdata.nCols, m0 = c.lpdata.nRows, N0 = c.ipdata.nIntCols, H0 = c.heu_level;
  const TimeStamp r0 = c.root_lp_time, p0 = c.parent_stamp;
  const int extra0 = c.extra_nnz;
  for (const Case &t : cases) {
    c.root_lp_time = TimeStamp{static_cast<int>(t.R), static_cast<int>((t.R - static_cast<int>(t.R)) * 1000 + 0.5)};
    c.parent_stamp = TimeStamp{static_cast<int>(t.P), 0};
    c.heu_level = t.H;
    c.ipdata.nIntCols = t.N;
    c.lpdata.nRows = t.m;
    c.lpdata.nCols = t.n;
    c.extra_nnz = 0;
    double b = -1;
    heu_dive_time_budget(&c, &b);
    EXPECT_NEAR(b, t.want, 1e-9) << t.R << " " << t.H;
  }
  c.lpdata.nCols = n0;
  c.lpdata.nRows = m0;
  c.ipdata.nIntCols = N0;
  c.heu_level = H0;
  c.root_lp_time = r0;
  c.parent_stamp = p0;
  c.extra_nnz = extra0;
}

// The set-row rule with p = 0.9, q = 0.5: set rows x0 + x1 + x2 = 1, x3 + x4 + x5 = 1,
// x6 + x7 + x8 = 1 and the two-entry row x9 + x10 = 1 among 29 binaries, beside one
// row of no class.  A row's
// member is its column with the largest value; no member below 0.5 is fixed, the walk
// stops once the summed loss would pass 0.55, and two-entry rows give nothing.
TEST(MipTreeFixing, SetRowRuleStopsAtItsLossAndValueLimits) {
  struct Case {
    double v0, v1;
    int wantListed;
  };
  for (const Case &t : {Case{0.9, 0.7, 2}, Case{0.8, 0.6, 1}, Case{0.4, 0.3, 0}}) {
    const int n = 29;
    std::vector<std::vector<double>> a(5, std::vector<double>(n, 0.0));
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) a[r][3 * r + k] = 1;
    a[3][9] = a[3][10] = 1;
    a[4].assign(n, 1.0);
    Hand h(miptest::rows(a, "EEEEL", {1, 1, 1, 1, 29}, std::vector<double>(n, 1.0), std::vector<double>(n, 0.0),
                         std::vector<double>(n, 1.0)),
           std::string(n, 'B'));
    BnbContext &c = h.c;
    for (int r = 0; r < 4; ++r) c.lpdata.rowClass[static_cast<size_t>(r)] = 3;
    ASSERT_EQ(mem_calloc_ints(&c.cut_groups.rowGroups, 2 * 5 + 1, MEM_HERE), 0);
    for (int r = 0; r < 4; ++r) c.cut_groups.rowGroups[r] = r;
    c.cut_groups.grpClass15EqRows = 4;
    std::vector<double> x(n, 0.0);
    x[0] = t.v0;
    x[1] = x[2] = (1 - t.v0) / 2;
    x[3] = t.v1;
    x[4] = x[5] = (1 - t.v1) / 2;
    x[6] = 0.4;
    x[7] = x[8] = 0.3;
    x[9] = 1.0;
    const std::vector<int> L0 = h.lows(), U0 = h.ups();
    std::vector<HeuFixEntry> list(n);
    int nf = 0, len = -1;
    double last = 0;
    heu_setrow_choose(&c, x.data(), &nf, L0.data(), U0.data(), 0, &last, &len, list.data(), 0.9, 0.5, n);
    ASSERT_EQ(len, t.wantListed) << t.v0;
    if (len >= 1) {
      EXPECT_EQ(list[0].code, HeuFixEntry::atUpper(0).code);
    }
    if (len >= 2) {
      EXPECT_EQ(list[1].code, HeuFixEntry::atUpper(3).code);
    }
    EXPECT_LT(h.lo(9), h.up(9));  // the two-entry row fixes nothing
    EXPECT_EQ(nf, len == 0 ? 0 : 3 * len);  // each member with its two partners at 0
    h.expect_activities_current();
    pool_class_rows_free(&c);
  }
}

// After a conflict on x0 fixed at 1 in the set row x0 + x1 + x2 <= 1, the repair gives
// x0 its saved bounds back and frees the row's columns fixed since the bounds were
// saved; a column fixed in the saved pair stays fixed.
TEST(MipTreeFixing, ConflictRepairFreesTheRowsForcedPartners) {
  Hand h(miptest::rows({{1, 1, 1, 1}}, "L", {1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  h.c.lpdata.rowClass[0] = 3;
  h.fix(3, 0);
  const std::vector<int> L0 = h.lows(), U0 = h.ups();
  h.fix(0, 1);
  h.fix(1, 0);
  h.fix(2, 0);
  heu_repair_conflict(&h.c, 0, L0.data(), U0.data());
  for (int j : {0, 1, 2}) {
    EXPECT_EQ(h.lo(j), 0) << j;
    EXPECT_EQ(h.up(j), 1) << j;
  }
  EXPECT_EQ(h.up(3), 0);
  h.expect_activities_current();
  // A column that is free again is left as it is.
  heu_repair_conflict(&h.c, 0, L0.data(), U0.data());
  EXPECT_EQ(h.up(0), 1);
}

// Without a basis from the last solve, a nonlinear model gets statuses made up from the
// bounds: free columns are free at zero, fixed ones at their lower bound; a linear
// model passes the failure on.
TEST(MipTreeFixing, SubstituteBasisOfANonlinearModel) {
  Hand h(miptest::rows({{1, 1, 1}}, "L", {5}, {1, 1, 1}, {-1e30, -1e30, 2}, {1e30, 1e30, 2}), "CCI");
  std::vector<int> cols(3, 99);
  const int linear = heu_get_basis(&h.c, h.c.work_model, cols.data(), nullptr);
  if (linear == 0) GTEST_SKIP() << "the model holds a basis";
  h.c.is_nonlinear = 1;
  EXPECT_EQ(heu_get_basis(&h.c, h.c.work_model, cols.data(), nullptr), 0);
  EXPECT_EQ(cols[0], KX_BASTYPE_FNUL);
  EXPECT_EQ(cols[1], KX_BASTYPE_FNUL);
  EXPECT_EQ(cols[2], KX_BASTYPE_ATLO);
  h.c.is_nonlinear = 0;
}
