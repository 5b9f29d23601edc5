// Row classification: the class of every row form, infeasible and redundant rows, the
// marks written besides the classes (integral rows and slacks, set membership, first
// priorities), and the single-row variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_root_support.h"

using roottest::one_row;
using roottest::Records;

namespace {

struct ClassCase {
  const char *name;
  std::vector<double> a;
  char sense;
  double rhs;
  std::string types;
  std::vector<double> l, u;
  int cls;
};

const double inf = 1e30;

}  // namespace

TEST(RowClass, EveryRowFormGetsItsClass) {
  const std::vector<ClassCase> cases = {
      {"set packing", {1, 1, 1}, 'L', 1, "BBB", {0, 0, 0}, {1, 1, 1}, 3},
      {"set partitioning", {1, 1, 1}, 'E', 1, "BBB", {0, 0, 0}, {1, 1, 1}, 3},
      {"complemented packing", {1, 1, -1}, 'L', 0, "BBB", {0, 0, 0}, {1, 1, 1}, 3},
      {"two binaries x1 - x2 <= 0", {1, -1}, 'L', 0, "BB", {0, 0}, {1, 1}, 3},
      {"packing with the opposite sign", {-1, -1}, 'G', -1, "BB", {0, 0}, {1, 1}, 15},
      {"cover", {1, 1, 1}, 'G', 1, "BBB", {0, 0, 0}, {1, 1, 1}, 4},
      {"complemented cover", {1, 1, 1}, 'L', 2, "BBB", {0, 0, 0}, {1, 1, 1}, 22},
      {"unit binaries", {1, 1, 1, 1}, 'L', 2, "BBBB", {0, 0, 0, 0}, {1, 1, 1, 1}, 1},
      {"binary variable upper bound", {1, 1, 1, -3}, 'L', 0, "BBBB", {0, 0, 0, 0}, {1, 1, 1, 1}, 6},
      {"one big binary", {1, 1, 1, -4}, 'L', 0, "BBBB", {0, 0, 0, 0}, {1, 1, 1, 1}, 23},
      {"binary knapsack", {3, 5, 2}, 'L', 6, "BBB", {0, 0, 0}, {1, 1, 1}, 2},
      {"variable bound", {1, -10}, 'L', 0, "CB", {0, 0}, {inf, 1}, 12},
      {"integer and binary", {1, -1}, 'L', 0, "IB", {0, 0}, {5, 1}, 12},
      {"tight switch", {1, 1, -10}, 'L', 0, "CCB", {0, 0, 0}, {5, 5, 1}, 19},
      {"switch", {1, 1, -10}, 'L', 0, "CCB", {0, 0, 0}, {4, 4, 1}, 7},
      {"loose switch", {1, 1, -10}, 'L', 0, "CCB", {0, 0, 0}, {6, 6, 1}, 27},
      {"mixed binary", {1, -1, 2}, 'L', 3, "CCB", {0, 0, 0}, {4, 4, 1}, 8},
      {"continuous uniform", {2, 2}, 'L', 3, "CC", {0, 0}, {5, 5}, 24},
      {"continuous", {2, 3}, 'L', 3, "CC", {0, 0}, {5, 5}, 16},
      {"integer and continuous", {2, 3}, 'L', 20, "IC", {0, 0}, {5, 5}, 17},
      {"integer and many continuous", {2, 3, 1, 1}, 'L', 20, "ICCC", {0, 0, 0, 0}, {5, 5, 5, 5}, 33},
      {"unit integers", {1, 1}, 'L', 7, "II", {0, 0}, {5, 5}, 28},
      {"general integers", {2, 3}, 'L', 7, "II", {0, 0}, {5, 5}, 25},
      {"mixed", {2, 3, 1}, 'L', 7, "IIC", {0, 0, 0}, {5, 5, 5}, 9},
      {"singleton", {2}, 'L', 3, "C", {0}, {5}, 11},
      {"redundant", {1, 1}, 'L', 30, "CC", {0, 0}, {5, 5}, 10},
      {"free row", {1, 1}, 'N', 0, "CC", {0, 0}, {5, 5}, 10},
  };
  for (const ClassCase &c : cases) {
    SCOPED_TRACE(c.name);
    Records r(one_row(c.a, c.sense, c.rhs, c.l, c.u), c.types);
    ASSERT_EQ(r.classify(), 0);
    EXPECT_EQ(r.infeasible, 0);
    EXPECT_EQ(r.d.rowClass[0], c.cls);
  }
}

TEST(RowClass, FixedRowsAreRedundantOrInfeasible) {
  // Every column fixed: x1 + x2 with x1 = x2 = 1 against rhs 2 (met) and 2 - 2e-7.
  {
    Records r(one_row({1, 1}, 'L', 2, {1, 1}, {1, 1}), "CC");
    ASSERT_EQ(r.classify(), 0);
    EXPECT_EQ(r.infeasible, 0);
    EXPECT_EQ(r.d.rowClass[0], ROWCLASS_REDUNDANT);
  }
  {
    kxtest::DenseLp lp = one_row({1, 1}, 'L', 2 - 2e-7, {1, 1}, {1, 1});
    lp.a.push_back({1, -1});
    lp.b.push_back(5);
    lp.types += "L";
    Records r(lp, "CC");
    r.d.rowClass[1] = 77;
    ASSERT_EQ(r.classify(), 0);
    EXPECT_EQ(r.infeasible, -1);
    EXPECT_EQ(r.d.rowClass[1], 77) << "rows behind the infeasible one keep their class";
  }
  // Infeasible by activities: x1 + x2 >= 11 with both in [0, 5].
  Records r(one_row({1, 1}, 'G', 11, {0, 0}, {5, 5}), "CC");
  ASSERT_EQ(r.classify(), 0);
  EXPECT_EQ(r.infeasible, -1);
}

TEST(RowClass, MarksWrittenBesideTheClasses) {
  // Rows: 0 set packing over x0..x2; 1 x0 + x1 + x2 - 3 y <= 0 (class 6); 2 a knapsack
  // 2.5 z + x3 <= 3 (fractional: not integral); 3 an integer row with integral rhs;
  // 4 a knapsack holding the four set-row binaries and more.
  kxtest::DenseLp lp;
  //        x0 x1 x2 y  x3 z  i  x4
  lp.a = {{1, 1, 1, 0, 0, 0, 0, 0},
          {1, 1, 1, -3, 0, 0, 0, 0},
          {0, 0, 0, 0, 1, 2.5, 0, 0},
          {0, 0, 0, 0, 0, 0, 2, 0},
          {2, 3, 2, 0, 3, 0, 0, 5}};
  lp.b = {1, 0, 3, 7, 9};
  lp.types = "LLLLL";
  lp.c.assign(8, 0.0);
  lp.l.assign(8, 0.0);
  lp.u = {1, 1, 1, 1, 1, 1, 10, 1};
  lp.a[3][7] = 1;  // 2 i + x4 <= 7
  Records r(lp, "BBBBBBIB");
  ASSERT_EQ(r.classify(), 0);
  ASSERT_EQ(r.infeasible, 0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_SETPACK);
  EXPECT_EQ(r.d.rowClass[1], ROWCLASS_BIN_VUB);
  EXPECT_EQ(r.nSetRows, 1);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(r.setRowOf[j], 1) << j;
  EXPECT_EQ(r.setRowOf[3], 0);
  EXPECT_EQ(r.priority[3], 1) << "max(1, 4 / 10) on the big binary of a class-6 row";
  EXPECT_TRUE(r.d.rowFlags[0] & ROWF_INTEGRAL);
  EXPECT_FALSE(r.d.rowFlags[2] & ROWF_INTEGRAL);
  EXPECT_TRUE(r.d.rowFlags[3] & ROWF_INTEGRAL);
  const int n = r.d.nCols;
  EXPECT_EQ(r.ip.colToInt[n + 0], 0) << "integral row over integers: integral slack";
  EXPECT_EQ(r.ip.colToInt[n + 2], -1);
  EXPECT_EQ(r.ip.colToInt[n + 3], 3);
  // Row 4 holds three set-row columns: not covered (more than three needed).
  EXPECT_FALSE(r.d.rowFlags[4] & ROWF_SET_COVERED);
  EXPECT_EQ(r.maxCover, 3) << "the set row's own length";
}

TEST(RowClass, PairwiseKnapsacksAndBalanceRows) {
  // 4 x1 + 3 x2 + 3 x3 <= 5: no two of x2, x3 ... amax + amin = 7 > 5: pairwise.
  {
    Records r(one_row({4, 3, 3}, 'L', 5, {0, 0, 0}, {1, 1, 1}), "BBB");
    ASSERT_EQ(r.classify(), 0);
    EXPECT_EQ(r.d.rowClass[0], ROWCLASS_BIN_KNAP);
    EXPECT_TRUE(r.d.rowFlags2[0] & ROWF2_PAIRWISE);
  }
  {
    Records r(one_row({4, 3, 3}, 'L', 7, {0, 0, 0}, {1, 1, 1}), "BBB");
    ASSERT_EQ(r.classify(), 0);
    EXPECT_FALSE(r.d.rowFlags2[0] & ROWF2_PAIRWISE);
  }
  // x1 + x2 - x3 - x4 <= 0 is a balance row only when the caller allows it.
  Records r(one_row({1, 1, -1, -1}, 'L', 0, {0, 0, 0, 0}, {1, 1, 1, 1}), "BBBB");
  ASSERT_EQ(r.classify(0), 0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_BIN_UNIT);
  ASSERT_EQ(r.classify(1), 0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_BIN_BALANCE);
  EXPECT_EQ(r.nSetRows, 1);
  EXPECT_EQ(r.priority[2], 1);
  EXPECT_EQ(r.priority[0], 0);
}

TEST(RowClass, EqualMagnitudeTestNeedsAPositiveTolerance) {
  Records r(one_row({2, 2}, 'L', 3, {0, 0}, {5, 5}), "CC", 0.0);
  ASSERT_EQ(r.classify(), 0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_CONT);
}

TEST(RowClass, VarboundPairsOnOneColumnLowerTheBinarysPriority) {
  // x + 10 y <= 0 twice over the same x: the second pairing puts -1 on y.
  kxtest::DenseLp lp;
  lp.a = {{1, 10}, {2, 5}};
  lp.b = {0, 0};
  lp.types = "LL";
  lp.c = {0, 0};
  lp.l = {-100, 0};
  lp.u = {100, 1};
  Records r(lp, "CB");
  ASSERT_EQ(r.classify(), 0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_VARBOUND);
  EXPECT_EQ(r.d.rowClass[1], ROWCLASS_VARBOUND);
  EXPECT_EQ(r.setRowOf[0], 2 + 1 + 1);
  EXPECT_EQ(r.priority[1], -1);
}

TEST(RowClass, SingleRowVariants) {
  // An 'L' row with maximum activity just below its rhs: feasTol 1e-3 makes the
  // one-row variant call it redundant (threshold -1e-5), the all-rows pass does not.
  Records r(one_row({1, 1}, 'L', 10 - 5e-6, {0, 0}, {5, 5}), "CC");
  int inf = 7;
  unsigned info = 7;
  EXPECT_EQ(prop_classify_row(&r.d, 0, 1e-3, 1e-10, 0, r.ip.colToInt, r.ip.intLower,
                              r.ip.intUpper, &inf, r.d.lower.data(), r.d.upper.data(),
                              r.d.rhs.data(), nullptr, &info),
            ROWCLASS_REDUNDANT);
  EXPECT_EQ(inf, 0);
  ASSERT_EQ(prop_classify_all_rows(&r.d, r.m, r.d.rowClass.data(), &r.nSetRows, &r.maxCover,
                                   1e-3, 1e-10, 0, r.ip.colToInt, r.ip.intLower, r.ip.intUpper,
                                   nullptr, &r.infeasible, r.d.lower.data(), r.d.upper.data(),
                                   r.d.rhs.data(), 0, nullptr, r.setRowOf.data()),
            0);
  EXPECT_EQ(r.d.rowClass[0], ROWCLASS_CONT_UNIFORM);

  // Infeasible 'G' rows give -(row + 1), 'L' rows -1.
  Records g(one_row({1, 1}, 'G', 11, {0, 0}, {5, 5}), "CC");
  EXPECT_NE(prop_classify_row(&g.d, 0, 1e-7, 1e-10, 0, g.ip.colToInt, g.ip.intLower,
                              g.ip.intUpper, &inf, g.d.lower.data(), g.d.upper.data(),
                              g.d.rhs.data(), nullptr, &info),
            ROWCLASS_REDUNDANT);
  EXPECT_EQ(inf, -1);

  // A set-packing row flagged inexact is still class 3 for both; a masked column is
  // invisible.
  Records s(one_row({1, 1, 1}, 'L', 1, {0, 0, 0}, {1, 1, 1}), "BBB");
  s.d.rowFlags[0] |= ROWF_INEXACT;
  EXPECT_EQ(prop_classify_row_static(&s.d, 0, 1e-10, s.ip.colToInt, &inf, s.d.lower.data(),
                                     s.d.upper.data(), s.d.rhs.data(), nullptr, &info),
            ROWCLASS_SETPACK);
  EXPECT_EQ(info, 1u);
  EXPECT_EQ(prop_classify_row(&s.d, 0, 1e-7, 1e-10, 0, s.ip.colToInt, s.ip.intLower,
                              s.ip.intUpper, &inf, s.d.lower.data(), s.d.upper.data(),
                              s.d.rhs.data(), nullptr, &info),
            ROWCLASS_SETPACK);
  EXPECT_FALSE(s.d.rowFlags[0] & ROWF_INEXACT);
  Records one(one_row({2}, 'L', 3, {0}, {5}), "C");
  int mask[] = {-1};
  EXPECT_EQ(prop_classify_row_static(&one.d, 0, 1e-10, one.ip.colToInt, &inf, one.d.lower.data(),
                                     one.d.upper.data(), one.d.rhs.data(), mask, &info),
            ROWCLASS_REDUNDANT);
  // Inexact: one binary with two continuous columns takes the mixed rule.
  Records mx(one_row({1, 1, -10}, 'L', 0, {0, 0, 0}, {5, 5, 1}), "CCB");
  mx.d.rowFlags[0] |= ROWF_INEXACT;
  EXPECT_EQ(prop_classify_row_static(&mx.d, 0, 1e-10, mx.ip.colToInt, &inf, mx.d.lower.data(),
                                     mx.d.upper.data(), mx.d.rhs.data(), nullptr, &info),
            ROWCLASS_MIXED);
}
