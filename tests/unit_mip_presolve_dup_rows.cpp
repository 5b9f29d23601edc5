// Parallel rows on hand-built working copies: the duplicate-row pass with parallel
// pairs with and without singleton columns, the doubleton rows through one column, the
// anchor rules of a row group, pairs of big-M rows of one binary, and the literal pairs
// the conflict graph learns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dup.h"
#include "unit_mip_presolve_dup_rows.h"
#include "unit_mip_presolve_dup_support.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

// Two rows over x and y (both in [0, 10], in these rows only).
TEST(MipPresolveDup, ParallelRows) {
  struct Case {
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *types;
    int result;
    int removed;      // -1 none, else the removed row
    int equalityRow;  // -1 none, else the row that became an equality
  };
  const Case cases[] = {
      {{{1, 1}, {1, 1}}, {2, 2}, "EE", 1, 1, -1},
      {{{1, 1}, {2, 2}}, {2, 5}, "EE", -1, -1, -1},
      {{{1, 1}, {-2, -2}}, {2, -4}, "EE", 1, 0, -1},  // the row with rhs -4 stays
      {{{1, 1}, {1, 1}}, {4, 4 + 1e-12}, "LG", 1, 1, 0},
      {{{1, 1}, {1, 1}}, {4, 4.001}, "LG", -1, -1, -1},
      {{{1, 1}, {1, 1}}, {4, 4 + 1e-8}, "LG", 0, -1, -1},
      {{{1, 1}, {-1, -1}}, {4, -1}, "LL", 0, -1, -1},
      {{{1, 1}, {1, 1}}, {4, 1}, "LG", 1, 1, 0},  // a range column joins the first row
      {{{2, 2}, {1, 1}}, {4, 3}, "LL", 1, 1, -1},
      {{{1, 1}, {2, 2}}, {1, 4}, "LG", -1, -1, -1},
      {{{1, 2}, {2, 2}}, {4, 3}, "LL", 1, 0, -1},  // not parallel: the second row implies the first
      {{{1, 2}, {1, 1}}, {4, 3}, "LL", 0, -1, -1},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(k++);
    Work w(make({0, 0}, c.a, c.b, c.types, {0, 0}, {10, 10}), "CC");
    const int r = mprb_dup_rows(&w.ctx, &w.counts);
    EXPECT_EQ(r, c.result);
    if (r < 0) continue;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(mpre_row_removed(&w.ctx, i), i == c.removed) << i;
    EXPECT_EQ(w.counts.ncons, c.removed >= 0 ? 1 : 2);
    if (c.equalityRow >= 0) {
      EXPECT_EQ(w.ctx.lp->rowSense[c.equalityRow], MPRE_SENSE_E);
      EXPECT_EQ(w.ctx.rhs[c.equalityRow], c.b[c.equalityRow]);
    }
  }
  // The range column of x + y <= 4, x + y >= 1 is s in [0, 3]: x + y + s = 4.
  Work w(make({0, 0}, {{1, 1}, {1, 1}}, {4, 1}, "LG", {0, 0}, {10, 10}), "CC");
  ASSERT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 1);
  ASSERT_EQ(w.ctx.n, 3);
  EXPECT_EQ(w.counts.nvars, 3);
  EXPECT_EQ(w.ctx.lb[2], 0.0);
  EXPECT_EQ(w.ctx.ub[2], 3.0);
  ASSERT_EQ(w.ctx.lp->rowMatrix[0].size(), 3u);
  EXPECT_EQ(w.ctx.lp->rowMatrix[0][2].index, 2);
  EXPECT_EQ(w.ctx.lp->rowMatrix[0][2].value, 1.0);
}

// Parallel rows where one holds a column s of no other row (x, y in [0, 10]).
TEST(MipPresolveDup, ParallelRowsWithASingletonColumn) {
  {
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(order);
      std::vector<std::vector<double>> a = {{2, 2, 1}, {1, 1, 0}};
      std::vector<double> b = {7, 3};
      if (order) std::swap(a[0], a[1]), std::swap(b[0], b[1]);
      Work w(make({0, 0, 0}, a, b, "EE", {0, 0, 0}, {10, 10, 10}), "CCC");
      ASSERT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 1);
      EXPECT_LT(w.ctx.colCount[2], 0);
      EXPECT_EQ(w.ctx.lb[2], 1.0);
      EXPECT_EQ(w.counts.ncons, 1);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, order ? 1 : 0));
    }
  }
  {
    // An integer s cannot take 0.5.
    Work w(make({0, 0, 0}, {{2, 2, 1}, {1, 1, 0}}, {6.5, 3}, "EE", {0, 0, 0}, {10, 10, 10}), "CCI");
    EXPECT_EQ(mprb_dup_rows(&w.ctx, &w.counts), MPRE_INFEASIBLE);
  }
  {
    // 2x + 2y + s <= 8 beside x + y = 3 becomes s <= 2.
    Work w(make({0, 0, 1}, {{2, 2, 1}, {1, 1, 0}}, {8, 3}, "LE", {0, 0, 0}, {10, 10, 10}), "CCC");
    ASSERT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lp->rowMatrix[0].size(), 1u);
    EXPECT_EQ(w.ctx.lp->rowMatrix[0][0].index, 2);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 2.0);
    EXPECT_EQ(w.ctx.lp->rowClass[0], 9);
    EXPECT_EQ(live_rows(w.ctx), 2);
  }
  {
    // x + y + w <= 5 beside x + y + w + s = 3 (s of the equality only): the inequality
    // becomes -s <= 2 and s sits in both rows.
    Work w(make({0, 0, 0, 1}, {{1, 1, 1, 0}, {1, 1, 1, 1}}, {5, 3}, "LE", {0, 0, 0, 0}, {10, 10, 10, 10}), "CCCC");
    ASSERT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 1);
    ASSERT_EQ(w.ctx.lp->rowMatrix[0].size(), 1u);
    EXPECT_EQ(w.ctx.lp->rowMatrix[0][0].index, 3);
    EXPECT_DOUBLE_EQ(w.ctx.lp->rowMatrix[0][0].value, -1.0);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 2.0);
    EXPECT_EQ(w.ctx.colCount[3], 2);
    EXPECT_EQ(live_rows(w.ctx), 2);
  }
  {
    // Two inequalities with one singleton each are left alone.
    Work w(make({0, 0, 1, 1}, {{1, 1, 1, 0}, {1, 1, 0, 1}}, {4, 6}, "LL", {0, 0, 0, 0}, {10, 10, 1, 1}),
           "CCII");
    EXPECT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 0);
  }
}

// Doubleton rows through column x = 0 with partner y = 1 (both in [0, 10], in these
// rows only).
TEST(MipPresolveDup, ParallelDoubletonRows) {
  struct Case {
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    const char *types;
    int result, removed, equalityRow;
  };
  const Case cases[] = {
      {{{2, 2}, {1, 1}}, {4, 3}, "LL", 1, 1, -1},
      {{{1, 1}, {2, 2}}, {3, 4}, "LL", 1, 0, -1},
      {{{1, 1}, {1, 1}}, {4, 4.000000001}, "LG", 1, 1, 0},
      {{{1, 1}, {1, 1}}, {4, 4.001}, "LG", -1, -1, -1},
      {{{1, 1}, {1, 1}}, {4, 3}, "LG", 0, -1, -1},
      {{{1, 1}, {2, 2}}, {2, 5}, "EE", -1, -1, -1},
      {{{1, 2}, {1, 1}}, {4, 3}, "LL", 0, -1, -1},
      {{{1, 2}, {2, 2}}, {4, 3}, "LL", 1, 0, -1},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(k++);
    Work w(make({0, 0}, c.a, c.b, c.types, {0, 0}, {10, 10}), "CC");
    const int r = mprb_parallel_doubletons(&w.ctx, &w.counts, 0);
    EXPECT_EQ(r, c.result);
    if (r < 0) continue;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(mpre_row_removed(&w.ctx, i), i == c.removed) << i;
    if (c.equalityRow >= 0) {
      EXPECT_EQ(w.ctx.lp->rowSense[c.equalityRow], MPRE_SENSE_E);
      EXPECT_EQ(w.ctx.rhs[c.equalityRow], c.b[c.equalityRow]);
    }
  }
  // One doubleton row only: nothing.
  Work w(make({0, 0}, {{1, 1}, {1, 0}}, {4, 3}, "LL", {0, 0}, {10, 10}), "CC");
  EXPECT_EQ(mprb_parallel_doubletons(&w.ctx, &w.counts, 0), 0);
}

// Anchor x1 + x2 + x3 <= 1 (a set row) against a weighted row R over the same binaries.
TEST(MipPresolveDup, AnchorRulesOfADuplicateRowGroup) {
  struct Case {
    std::vector<double> r;
    double b;
    const char *sense;
    int result;
    bool rRemoved, anchorEquality;
    std::vector<int> fixedAtZero;
  };
  const Case cases[] = {
      {{2, 3, 4}, 10, "L", 1, true, false, {}},    // the largest value fits: R goes
      {{2, 3, 4}, 3, "G", 1, false, false, {0}},   // x1 alone cannot reach 3; x2 can
      {{1, 2, 3}, 3, "E", 1, false, true, {}},     // one literal reaches 3: exactly one
      {{2, 3, 4}, 20, "G", 1, false, false, {0, 1, 2}},  // no single literal reaches 20
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(k++);
    std::string rt = std::string("L") + c.sense;
    Work w(make({0, 0, 0}, {{1, 1, 1}, c.r}, {1, c.b}, rt.c_str(), {0, 0, 0}, {1, 1, 1}), "III");
    w.ctx.lp->rowClass[0] = 3;
    w.ctx.lp->rowClass[1] = 2;
    MprbRowParts parts = whole_rows(w);
    std::vector<int> L = {0, 1};
    EXPECT_EQ(mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts), c.result);
    EXPECT_EQ(mpre_row_removed(&w.ctx, 1), c.rRemoved);
    EXPECT_FALSE(mpre_row_removed(&w.ctx, 0));
    EXPECT_EQ(w.ctx.lp->rowSense[0] == MPRE_SENSE_E, c.anchorEquality);
    for (int j = 0; j < 3; ++j) {
      const bool fixed = std::find(c.fixedAtZero.begin(), c.fixedAtZero.end(), j) != c.fixedAtZero.end();
      EXPECT_EQ(w.ctx.colCount[j] < 0, fixed) << j;
      if (fixed) {
        EXPECT_EQ(w.ctx.lb[j], 0.0);
      }
    }
  }
  // An anchor whose coefficients are not all +-1 (a stale class) is not used.
  Work w(make({0, 0, 0}, {{1, 2, 1}, {2, 3, 4}}, {1, 10}, "LL", {0, 0, 0}, {1, 1, 1}), "III");
  w.ctx.lp->rowClass[0] = 3;
  w.ctx.lp->rowClass[1] = 2;
  MprbRowParts parts = whole_rows(w);
  std::vector<int> L = {0, 1};
  EXPECT_EQ(mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts), 0);
}

// Rows of one binary x and one other column y: both bounds on y at x = 0 and x = 1 go
// into the first row.
TEST(MipPresolveDup, PairsOfRowsOfOneBinaryAndOneColumn) {
  struct Case {
    std::vector<std::vector<double>> a;  // columns x, y in this order
    std::vector<double> b;
    bool binaryFirst;
    int result;
    double dx, rhs;  // the first row afterwards: dx x + y <= rhs (dx 0: x left it)
  };
  const Case cases[] = {
      {{{-5, 1}, {-3, 1}}, {0, 1}, true, 1, -4, 0},
      {{{-5, 1}, {-3, 1}}, {0, 1}, false, 2, -4, 0},
      {{{5, 1}, {-1, 1}}, {5, 0}, true, 1, 0, 0},  // y <= 0 either way: the binary leaves
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(k++);
    std::vector<std::vector<double>> a = c.a;
    std::vector<double> lo = {0, -10}, up = {1, 10};
    std::string types = "IC";
    if (!c.binaryFirst) {
      for (auto &r : a) std::swap(r[0], r[1]);
      std::swap(lo[0], lo[1]);
      std::swap(up[0], up[1]);
      types = "CI";
    }
    const int x = c.binaryFirst ? 0 : 1, y = 1 - x;
    Work w(make({0, 0}, a, c.b, "LL", lo, up), types.c_str());
    w.ctx.lp->rowClass[0] = w.ctx.lp->rowClass[1] = 12;
    MprbRowParts parts = whole_rows(w);
    std::vector<int> L = {0, 1};
    EXPECT_EQ(mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts), c.result);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
    EXPECT_DOUBLE_EQ(w.ctx.rhs[0], c.rhs);
    double dx = 0, dy = 0;
    for (const MpreEntry &e : w.ctx.lp->rowMatrix[0]) (e.index == x ? dx : dy) = e.value;
    EXPECT_DOUBLE_EQ(dx, c.dx);
    EXPECT_DOUBLE_EQ(dy, 1.0);
    EXPECT_EQ(L[0] < 0, c.dx == 0);  // a row that lost the binary is marked
    (void)y;
  }
}

// Big-M rows of a binary z and a column y on [4, 6] that pin y to 4 at z = 0 and to 4.5
// at z = 1, two of them with a right-hand side one unit of rounding below its value (as
// elimination leaves them):
//   -2y + 1e7 z <= 9999991-,  -2y - 1e7 z <= -8,  2y + 1e7 z <= 10000009-,  2y - 1e7 z <= 8.
// The pairs merge into y >= 4 + d z and y <= 4 + d' z; the residue must not leave d above
// d', which would rule out z = 1, nor may the merged rows let y stray at either z.
TEST(MipPresolveDup, PairsOfBigMRowsKeepBothValuesOfTheBinary) {
  const double b1 = std::nextafter(9999991.0, 0.0), b3 = std::nextafter(10000009.0, 0.0);
  for (const bool binaryFirst : {false, true}) {
    SCOPED_TRACE(binaryFirst ? "binary first" : "binary second");
    std::vector<std::vector<double>> a = {{-2, 1e7}, {-2, -1e7}, {2, 1e7}, {2, -1e7}};
    std::vector<double> lo = {4, 0}, up = {6, 1};
    std::string types = "CI";
    if (binaryFirst) {
      for (auto &r : a) std::swap(r[0], r[1]);
      std::swap(lo[0], lo[1]);
      std::swap(up[0], up[1]);
      types = "IC";
    }
    const int z = binaryFirst ? 0 : 1;
    Work w(make({0, 0}, a, {b1, -8, b3, 8}, "LLLL", lo, up), types.c_str());
    for (int i = 0; i < 4; ++i) w.ctx.lp->rowClass[i] = 12;
    MprbRowParts parts = whole_rows(w);
    std::vector<int> L = {0, 1, 2, 3};
    EXPECT_GT(mprb_dup_rows_by_class(&w.ctx, &w.counts, L, parts), 0);
    int left = 0;
    for (int i = 0; i < 4; ++i) left += !mpre_row_removed(&w.ctx, i);
    EXPECT_EQ(left, 2);
    for (const double zv : {0.0, 1.0}) {
      SCOPED_TRACE(zv);
      double ylo = -1e30, yhi = 1e30;  // the range the live rows leave to y at z = zv
      for (int i = 0; i < 4; ++i) {
        if (mpre_row_removed(&w.ctx, i)) continue;
        double cy = 0, cz = 0;
        for (const MpreEntry &e : w.ctx.lp->rowMatrix[i]) (e.index == z ? cz : cy) = e.value;
        ASSERT_NE(cy, 0.0);
        const double s = w.ctx.lp->rowSense[i] == MPRE_SENSE_G ? -1.0 : 1.0, t = (w.ctx.rhs[i] - cz * zv) / cy;
        if (s * cy > 0) yhi = std::min(yhi, t);
        else ylo = std::max(ylo, t);
      }
      const double want = 4.0 + 0.5 * zv;
      EXPECT_LE(ylo, want);
      EXPECT_GE(yhi, want);
      EXPECT_GT(ylo, want - 1e-7);
      EXPECT_LT(yhi, want + 1e-7);
    }
  }
}

// Binaries of one pattern read as literals.  x0, x1 in the covering rows x0 + x1 + x2 >= 1
// and x0 + x1 + x3 >= 1: the dearer x1 goes to 0 when its cost is not negative; a
// knapsack row that x0 and x1 use up alike leaves that so (and forbids both at 1 when
// it is tight); a negative cost keeps both.
TEST(MipPresolveDup, LiteralPairsOfSetAndCoveringRows) {
  struct Case {
    const char *name;
    double c0, c1;
    const char *senses;
    double knapRhs;
    int result;
    double ub1;
  };
  const Case cases[] = {
      {"covering rows, x1 dearer", 1, 2, "GGL", 4, 1, 0},
      {"covering rows, x0 dearer", 2, 1, "GGL", 4, 1, 1},
      {"x1 dearer at a negative cost", -2, -1, "GGL", 4, 0, 1},
      {"knapsack row that x0 and x1 use up", 1, 3, "GGL", 3, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({c.c0, c.c1, 5, 5}, {{1, 1, 1, 0}, {1, 1, 0, 1}, {2, 2, 1, 1}}, {1, 1, c.knapRhs}, c.senses,
                {0, 0, 0, 0}, {1, 1, 1, 1}),
           "IIII");
    EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 1), c.result);
    EXPECT_EQ(w.ctx.ub[1], c.ub1);
    if (c.result) {
      // The cheaper one stays.
      const int fixed = c.c0 <= c.c1 ? 1 : 0;
      EXPECT_LT(w.ctx.colCount[fixed], 0);
      EXPECT_GE(w.ctx.colCount[1 - fixed], 0);
      EXPECT_EQ(w.ctx.ub[fixed], 0.0);
    }
  }
  {
    // Complemented literals: (1 - x0) + (1 - x1) + x2 >= 1 written as x2 - x0 - x1 >= -1
    // with min -x0 - 2 x1: the literal 1 - x1 costs 2 against 1 for 1 - x0, so it goes
    // to 0 and x1 to 1 (the optimum -2 has x1 = 1, x0 = x2 = 0).
    Work w(make({-1, -2, 5}, {{-1, -1, 1}}, {-1}, "G", {0, 0, 0}, {1, 1, 1}), "III");
    EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 1), 1);
    EXPECT_EQ(w.ctx.lb[1], 1.0);
    EXPECT_LT(w.ctx.colCount[1], 0);
  }
}

namespace {

bool has_edge(const MipPresolveCtx &c, int u, int v) {
  std::vector<int> nbr(2 * c.conflicts->n);
  int cnt = 0;
  cgraph_neighbours(c.conflicts, u, &cnt, nbr.data());
  return std::find(nbr.begin(), nbr.begin() + cnt, v) != nbr.begin() + cnt;
}

}  // namespace

// Two inequalities over Z = x + y with one binary each (s in the first row, t in the
// second; x, y continuous in [-10, 10]).  Literal 2 is s = 1, 6 is s = 0 (4 columns).
TEST(MipPresolveDup, ParallelInequalitiesWithOneBinaryEach) {
  struct Case {
    const char *what;
    std::vector<double> c, p, q;  // costs; rows as (x, y, s, t, rhs)
    int fixed;                    // column fixed (-1 none) and its value
    double value;
    std::vector<std::pair<int, int>> edges;
    bool merged;
  };
  const std::vector<Case> cases = {
      // Z + s <= 6, Z + t <= 4: with s = 1 the first row still holds wherever the
      // second does, and s is worth taking.
      {"s goes to 1", {0, 0, -1, 0}, {1, 1, 1, 0, 6}, {1, 1, 0, 1, 4}, 2, 1.0, {}, false},
      // Z - s <= 5, Z + t <= 4: s only loosens a row that the second implies.
      {"s goes to 0", {0, 0, 1, 0}, {1, 1, -1, 0, 5}, {1, 1, 0, 1, 4}, 2, 0.0, {}, false},
      // Z - s <= 4, Z - 2t <= 4 (both cost): s = 1 is worth it only with t = 1 and the
      // reverse, and with t = s the second row follows from the first: t becomes s.
      {"t becomes s", {0, 0, 1, 2}, {1, 1, -1, 0, 4}, {1, 1, 0, -2, 4}, -1, 0.0, {}, true},
      // -Z - s <= 0 and Z - t <= 0: Z in [-s, t].  With both binaries at 1 Z may take
      // [-1, 1], which s alone or t alone covers as well, and both cost: not both.
      {"not both", {0, 0, 1, 1}, {-1, -1, -1, 0, 0}, {1, 1, 0, -1, 0}, -1, 0.0, {{2, 3}}, false},
      // -Z + s <= 0 and Z - 2t <= -1: Z >= s and Z <= 2t - 1, so t = 1 always and
      // s = 1 needs t = 1 (implications, whatever the costs).
      {"implications", {0, 0, 0, 0}, {-1, -1, 1, 0, 0}, {1, 1, 0, -2, -1}, -1, 0.0, {{7, 6}, {7, 2}}, false},
      // Continuous singletons: nothing.
      {"continuous", {0, 0, -1, 0}, {1, 1, 1, 0, 6}, {1, 1, 0, 1, 4}, -2, 0.0, {}, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::vector<double>> a = {{k.p[0], k.p[1], k.p[2], k.p[3]}, {k.q[0], k.q[1], k.q[2], k.q[3]}};
    Work w(make(k.c, a, {k.p[4], k.q[4]}, "LL", {-10, -10, 0, 0}, {10, 10, 1, 1}),
           k.fixed == -2 ? "CCCC" : "CCII");
    w.ctx.conflicts = cgraph_create(4, 16);
    ASSERT_NE(w.ctx.conflicts, nullptr);
    const int r = mprb_dup_rows(&w.ctx, &w.counts);
    if (k.fixed == -2) {
      EXPECT_EQ(r, 0);
      continue;
    }
    if (k.fixed >= 0) {
      EXPECT_EQ(r, 1);
      EXPECT_LT(w.ctx.colCount[k.fixed], 0);
      EXPECT_EQ(w.ctx.lb[k.fixed], k.value);
    }
    for (const auto &e : k.edges) EXPECT_TRUE(has_edge(w.ctx, e.first, e.second)) << e.first << " " << e.second;
    if (k.merged) {
      EXPECT_EQ(r, 1);
      EXPECT_LT(w.ctx.colCount[3], 0);
      EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
      EXPECT_EQ(w.ctx.cost[2], 3.0);
      EXPECT_EQ(w.counts.nint, 1);
      // Postsolve gives t the value of s.
      const std::vector<double> x = unwind(w, {2, 3, 1, 0});
      EXPECT_EQ(x[3], 1.0);
    } else {
      EXPECT_GE(w.ctx.colCount[3], 0);
    }
  }
}
