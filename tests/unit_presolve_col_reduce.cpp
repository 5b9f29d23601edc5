// Doubleton equalities and single-column reductions on a small working model: the
// second row of the substituted column (new entry, cancelled entry, right-hand side and
// counters), the stability and magnitude refusals, empty columns by the sign of their
// cost, crossed bounds and singleton equality rows.
#include <gtest/gtest.h>

#include <vector>

#include "unit_presolve_support.h"
#include "model/model.h"
#include "presolve/pass_col_reduce.h"
#include "env/options/lp_options.h"

namespace {

constexpr double INF = 1e30;

struct Work : presolvetest::PresolveWork {
  Work(const std::vector<std::vector<double>> &a, const char *types, const std::vector<double> &b,
       const std::vector<double> &c, const std::vector<double> &l, const std::vector<double> &u,
       int sense = KX_MIN)
      : PresolveWork(a, types, b, c, l, u, sense) {
    ctx.options = model->pLpOptions;
    ctx.optTol = 1e-7;
  }
  double coef(int j, int i) const {
    double v = 0.0;
    for (const BbEntry &e : w.colMatrix[j])
      if (e.index == i) v = e.value;
    return v;
  }
  double row_coef(int i, int j) const {
    double v = 0.0;
    for (const BbEntry &e : w.rowMatrix[i])
      if (e.index == j) v = e.value;
    return v;
  }
  int top_type() const { return rec.intTop > 0 ? rec.intStack[rec.intTop - 1] : -1; }
  // The counters of row i as they stand, then rebuilt from scratch: both must agree.
  void expect_counters_exact(int i) {
    const int n = w.termCount[i], fmin = w.minCount[i], fmax = w.maxCount[i];
    const double rmin = w.minResidual[i], rmax = w.maxResidual[i];
    prop_activity_reset_row(&w, i, ctx.rhs.data(), ctx.colCount);
    EXPECT_EQ(n, w.termCount[i]);
    EXPECT_EQ(fmin, w.minCount[i]);
    EXPECT_EQ(fmax, w.maxCount[i]);
    EXPECT_NEAR(rmin, w.minResidual[i], 1e-12);
    EXPECT_NEAR(rmax, w.maxResidual[i], 1e-12);
  }
};

}  // namespace

// Row 0: x0 + x1 = 3 with x0 also in row 1 and x1 also in row 2 (no column singleton):
// x0 = 3 - x1 goes out.  Row 1 = 2 x0 + a x1 + x2 gets x1's coefficient a - 2 and the
// right-hand side 8 - 6: with a = 0 the entry is new, with a = 2 it cancels and goes.
TEST(PresolveDoubleton, SecondRowGetsTheFoldedCoefficient) {
  struct Row { double a12; int wantCount; };
  for (const Row &t : {Row{0.0, 2}, Row{2.0, 1}, Row{3.0, 2}}) {
    SCOPED_TRACE(t.a12);
    Work k({{1, 1, 0, 0}, {2, t.a12, 1, 0}, {0, 1, 0, 1}}, "EEE", {3, 8, 1}, {4, 1, 0, 0},
           {0, 0, 0, 0}, {2, 5, 5, 5});
    ASSERT_EQ(pre_doubleton_eq_lp(&k.ctx, 0), PRE_R_REMOVED);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    EXPECT_EQ(k.ctx.colCount[1], t.wantCount);
    const double anew = t.a12 - 2.0;
    EXPECT_DOUBLE_EQ(k.coef(1, 1), anew);
    EXPECT_DOUBLE_EQ(k.row_coef(1, 1), anew);
    EXPECT_DOUBLE_EQ(k.coef(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(k.row_coef(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(k.ctx.rhs[1], 2.0);
    // x0 in [0, 2] keeps x1 = 3 - x0 in [1, 3]; x0's cost 4 moves onto x1 (1 - 4) and
    // the constant (12).
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], 1.0);
    EXPECT_DOUBLE_EQ(k.ctx.ub[1], 3.0);
    EXPECT_DOUBLE_EQ(k.ctx.cost[1], -3.0);
    EXPECT_DOUBLE_EQ(k.w.objConstant, 12.0);
    EXPECT_TRUE(k.w.rowFlags[0] & BB_ROW_REMOVED);
    EXPECT_EQ(k.top_type(), LPU_ROW_REMOVED);
    EXPECT_EQ(k.ctx.counts.rows, 2);
    EXPECT_EQ(k.ctx.counts.cols, 3);
    k.expect_counters_exact(1);
    // The working matrices stay consistent through a compaction.
    pre_compact_matrices(&k.ctx);
    EXPECT_EQ(k.ctx.colCount[1], t.wantCount);
    EXPECT_DOUBLE_EQ(k.row_coef(1, 1), anew);
  }
}

// The substituted column must not have a coefficient much smaller than the other one
// (|a_o| > 5 |a_c| + 1 is refused); a coefficient of 6 with a_c = 1 still passes.
TEST(PresolveDoubleton, StabilityAndBoundRefusals) {
  for (const double ao : {7.0, 6.0}) {
    SCOPED_TRACE(ao);
    Work k({{1, ao, 0}, {0, 1, 1}}, "EE", {6, 4}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10});
    EXPECT_EQ(pre_doubleton_eq_lp(&k.ctx, 0), ao == 7.0 ? PRE_R_NONE : PRE_R_REMOVED);
  }
  // x0 in [0, 1] would put x1 = 10 - x0 in [9, 10], outside x1 in [0, 5]: left alone.
  {
    Work k({{1, 1, 0}, {0, 1, 1}}, "EE", {10, 4}, {1, 1, 1}, {0, 0, 0}, {1, 5, 10});
    EXPECT_EQ(pre_doubleton_eq_lp(&k.ctx, 0), PRE_R_NONE);
  }
  // The bound that would move onto x1 lies beyond 1e8: left alone.
  {
    Work k({{1, 1, 0}, {0, 1, 1}}, "EE", {0, 4}, {1, 1, 1}, {2e8, -INF, 0}, {3e8, INF, 10});
    EXPECT_EQ(pre_doubleton_eq_lp(&k.ctx, 0), PRE_R_NONE);
  }
  // A row with three entries, or an inequality, is no doubleton equality.
  {
    Work k({{1, 1, 1}}, "E", {1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(pre_doubleton_eq_lp(&k.ctx, 0), PRE_R_NONE);
  }
}

// Empty columns by the sign of the cost (minimising): toward the bound the cost
// prefers, 0 when the cost is zero and 0 lies inside, the unbounded verdict when the
// preferred bound is missing, unless the cost is below the zero tolerance.
TEST(PresolveColReduce, EmptyColumnByItsCost) {
  struct Row { double c, l, u; int want; double x; };
  for (const Row &t : {Row{2, 2, 7, 1, 2}, Row{-2, 2, 7, 1, 7}, Row{0, -5, 3, 1, 0},
                       Row{0, 2, 7, 1, 2}, Row{0, -7, -2, 1, -2}, Row{2, -INF, 3, PRE_R_UNBOUNDED, 0},
                       Row{-2, 0, INF, PRE_R_UNBOUNDED, 0}, Row{1e-12, -INF, 3, 1, 0},
                       Row{-1e-12, -4, INF, 1, 0}}) {
    SCOPED_TRACE(t.c);
    SCOPED_TRACE(t.l);
    Work k({{1, 0}}, "G", {1}, {1, t.c}, {0, t.l}, {5, t.u});
    ASSERT_EQ(k.ctx.colCount[1], 0);
    EXPECT_EQ(pre_col_reduce_lp(1, &k.ctx), t.want);
    if (t.want != 1) continue;
    EXPECT_EQ(k.ctx.colCount[1], -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], t.x);
    EXPECT_EQ(k.top_type(), LPU_COL_FIXED);
  }
}

// A column singleton of x0 + 2 x1 = 4 that the row does not keep within its bounds goes
// through the doubleton row onto x0 (bounds [0, 4] from x1 in [0, 10]); one whose bounds
// the row implies goes alone, its cost spread over the row.
TEST(PresolveColReduce, ColumnSingletonThroughItsRow) {
  {
    Work k({{1, 2}, {1, 0}}, "EG", {4, 1}, {1, -3}, {0, 0}, {6, 10});
    EXPECT_EQ(pre_col_reduce_lp(1, &k.ctx), 2);  // substitution and a tightened bound
    EXPECT_EQ(k.ctx.colCount[1], -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[0], 0.0);
    EXPECT_DOUBLE_EQ(k.ctx.ub[0], 4.0);
    // x1 = (4 - x0) / 2: cost of x0 becomes 1 + 3 / 2, the constant -6.
    EXPECT_DOUBLE_EQ(k.ctx.cost[0], 2.5);
    EXPECT_DOUBLE_EQ(k.w.objConstant, -6.0);
    k.expect_counters_exact(1);
  }
  {
    // x2 = x0 + x1 + 1 lies in [1, 8], inside [0, 10]: implied free.
    Work k({{1, 1, -1}, {1, -1, 0}}, "EL", {-1, 1}, {2, 1, -1}, {0, 0, 0}, {3, 4, 10});
    EXPECT_EQ(pre_col_reduce_lp(2, &k.ctx), 1);
    EXPECT_EQ(k.ctx.colCount[2], -1);
    EXPECT_DOUBLE_EQ(k.ctx.cost[0], 1.0);
    EXPECT_DOUBLE_EQ(k.ctx.cost[1], 0.0);
    EXPECT_DOUBLE_EQ(k.w.objConstant, -1.0);
    EXPECT_EQ(k.ctx.colCount[0], 1);
  }
}

// Row 1 holds x0 alone: x0 is fixed at 6 / 2 and both rows lose it; a value outside
// x0's bounds is infeasible.
TEST(PresolveColReduce, SingletonEqualityRowFixesItsColumn) {
  for (const double b : {6.0, 12.0}) {
    SCOPED_TRACE(b);
    Work k({{1, 1}, {2, 0}}, "EE", {5, b}, {1, 1}, {0, 0}, {4, 10});
    const int st = pre_col_reduce_lp(0, &k.ctx);
    if (b == 12.0) {
      EXPECT_EQ(st, PRE_R_INFEASIBLE);
      continue;
    }
    EXPECT_EQ(st, 1);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[0], 3.0);
    EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 2.0);
    EXPECT_TRUE(k.w.rowFlags[1] & BB_ROW_REMOVED);
  }
}

// The equality-row pass: a singleton row fixes its column, a doubleton row with a column
// singleton substitutes it and hands the other column on (listed once).
TEST(PresolveEqRowPass, SingletonAndDoubletonRows) {
  // Row 0: 2 x0 = 4; row 1: x1 + x2 = 3 (x2 a singleton, x1 also in row 2).
  Work k({{2, 0, 0}, {0, 1, 1}, {0, 1, 0}}, "EEL", {4, 3, 5}, {1, 1, 1}, {0, 0, 0},
         {5, 5, 2});
  std::vector<int> fixed, list;
  std::vector<char> marked(3, 0);
  const int rows[] = {0, 1, 2};
  EXPECT_EQ(pre_eq_row_pass(&k.ctx, 3, rows, &fixed, &marked, &list), 1);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_EQ(fixed[0], 0);
  EXPECT_DOUBLE_EQ(k.ctx.lb[0], 2.0);
  EXPECT_EQ(k.ctx.colCount[2], -1);
  // x2 in [0, 2] keeps x1 = 3 - x2 in [1, 3].
  EXPECT_DOUBLE_EQ(k.ctx.lb[1], 1.0);
  EXPECT_DOUBLE_EQ(k.ctx.ub[1], 3.0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], 1);
  EXPECT_TRUE(marked[1]);
  // A singleton row whose value lies outside its column's bounds is infeasible.
  Work bad({{2, 1}}, "E", {12}, {1, 1}, {0, 0}, {5, 5});
  bad.ctx.colCount[1] = -1;
  bad.ctx.counts.cols = 1;
  prop_activity_reset_row(&bad.w, 0, bad.ctx.rhs.data(), bad.ctx.colCount);
  const int r0[] = {0};
  EXPECT_EQ(pre_eq_row_pass(&bad.ctx, 1, r0, &fixed, nullptr, nullptr), PRE_R_INFEASIBLE);
}

// The column reductions: crossed bounds within the tolerance meet at the midpoint, an
// empty zero-cost column goes to its bound of smaller magnitude, and an implied-free
// singleton whose implied bound lies beyond 1e8 is kept unless its own bound is farther
// out by a factor 1e8.
TEST(PresolveColumnReductions, CrossedBoundsEmptyColumnsAndTheLargeBoundGuard) {
  {
    Work k({{1, 1, 0}}, "G", {1}, {1, 1, 0}, {0, 2, -5}, {4, 2 - 5e-8, 3});
    EXPECT_EQ(pre_column_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1), PRE_R_REMOVED);
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], 2 - 2.5e-8);
    EXPECT_EQ(k.ctx.colCount[1], -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[2], 3.0);
    EXPECT_EQ(k.ctx.colCount[2], -1);
  }
  {
    Work k({{1, 1}}, "G", {1}, {1, 1}, {0, 2}, {4, 2 - 1e-6});
    EXPECT_EQ(pre_column_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1), -1 - 1);
  }
  // x1 = -1e9 - x0 - x2 with x0, x2 in [0, 0.5]: the row keeps x1 in [-1e9 - 1, -1e9].
  for (const double l1 : {-1e10, -1e18}) {
    SCOPED_TRACE(l1);
    Work k({{1, 1, 1}, {1, 0, 1}}, "EG", {-1e9, 0}, {1, 1, 1}, {0, l1, 0}, {0.5, INF, 0.5});
    EXPECT_EQ(pre_column_reductions(&k.ctx, &k.rec, &k.ctx.counts, 0),
              l1 == -1e18 ? PRE_R_REMOVED : PRE_R_NONE);
    EXPECT_EQ(k.ctx.colCount[1] < 0, l1 == -1e18);
  }
  // The first cycle of the group leaves column singletons alone.
  {
    Work k({{1, 1, -1}, {1, -1, 0}}, "EL", {-1, 1}, {2, 1, -1}, {0, 0, 0}, {3, 4, 10});
    EXPECT_EQ(pre_column_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1), PRE_R_NONE);
    EXPECT_EQ(pre_column_reductions(&k.ctx, &k.rec, &k.ctx.counts, 0), PRE_R_REMOVED);
    EXPECT_EQ(k.ctx.colCount[2], -1);
  }
}
