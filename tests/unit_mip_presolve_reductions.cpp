// MIP presolve reductions on the working copy: singleton rows, forcing rows, column
// singletons and doubletons, empty columns, bound steps, the knapsack step and the
// dual fixing of one-sided columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "unit_mip_presolve_work.h"

using namespace mpretest;

// Core reductions: the rounding of an integer singleton row, a tiny coefficient that
// only narrows, empty equality rows against the feasibility tolerance, a forcing row.
TEST(MipPresolveReductions, CoreRowCases) {
  {
    Work w(make({0, 0}, {{2, 0}, {1, 1}}, {7.9999995, 1}, "LG", {0, 0}, {10, 10}), "II");
    EXPECT_EQ(mpre_core_reductions(&w.ctx, &w.counts), MPRE_REDUCED);
    EXPECT_EQ(w.ctx.ub[0], 4.0);  // the violation at 4 (5e-7) is within 1e-6
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  }
  {
    Work w(make({0, 0}, {{2, 0}, {1, 1}}, {7, 1}, "LG", {0, 0}, {10, 10}), "II");
    mpre_core_reductions(&w.ctx, &w.counts);
    EXPECT_EQ(w.ctx.ub[0], 3.0);
  }
  {
    // 1e-7 x = 2e-7: x is not fixed at 2, its range only narrows, the row goes.  y
    // costs 1, so that the two singletons of the second row do not merge.
    Work w(make({0, 1}, {{1e-7, 0}, {1, 1}}, {2e-7, 1.5}, "EG", {-100, 0}, {100, 10}), "CC");
    EXPECT_NE(mpre_core_reductions(&w.ctx, &w.counts), MPRE_INFEASIBLE);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
    EXPECT_GE(w.ctx.colCount[0], 0);
    EXPECT_LT(w.ctx.lb[0], 2.0);
    EXPECT_GT(w.ctx.ub[0], 2.0);
  }
  for (double b : {2e-7, 5e-8}) {
    // An equality row whose only column is fixed at 0 becomes empty.
    Work w(make({0, 0}, {{1, 0}, {1, 1}}, {b, 20}, "EL", {0, 0}, {0, 10}), "CC");
    w.ctx.lp->rowMatrix[0].clear();
    w.ctx.lp->colMatrix[0].clear();
    w.ctx.colCount[0] = 0;
    EXPECT_EQ(mpre_core_reductions(&w.ctx, &w.counts) == MPRE_INFEASIBLE, b > 1e-7) << b;
  }
  {
    // x + y <= 0 with binaries: both fixed at 0.
    Work w(make({-1, -1, -2}, {{1, 1, 0}, {0, 1, 1}}, {0, 1}, "LL", {0, 0, 0}, {1, 1, 1}), "III");
    EXPECT_EQ(pre_forcing_row(&w.ctx, &w.counts, 0), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_LT(w.ctx.colCount[1], 0);
    EXPECT_EQ(w.ctx.lb[1], 0.0);
  }
}

// Column singletons: an implied free column leaves record 5 and its cost on the row's
// other column; a doubleton moves the other column's bounds; a singleton whose row
// only limits its increase is fixed at its lower bound; an improving direction
// without limit gives -2.
TEST(MipPresolveReductions, ColumnSingletonCases) {
  {
    // Free x with cost 1 in x + 2y = 6, y in [0, 1] costing 3.
    Work w(make({1, 3}, {{1, 2}}, {6}, "E", {-1e30, 0}, {1e30, 1}), "CC");
    w.ctx.colCount[1] = 2;  // y counts as in a second row: x is the singleton
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), 2);
    EXPECT_EQ(w.ints(), (std::vector<int>{1, 1, 0, 0, 5}));
    const std::vector<double> r = w.reals();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 6.0);
    EXPECT_DOUBLE_EQ(w.ctx.cost[1], 3.0 - 2.0);
    EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 6.0);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  }
  {
    // x - 3y = 0, x in [0, 3] continuous: y's upper bound becomes 1, x goes.
    Work w(make({-1, 0}, {{1, -3}}, {0}, "E", {0, 0}, {3, 2}), "CC");
    w.ctx.colCount[1] = 2;
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), 2);
    EXPECT_DOUBLE_EQ(w.ctx.ub[1], 1.0);
    EXPECT_LT(w.ctx.colCount[0], 0);
  }
  {
    // 2x + 3y = 6, x an integer singleton, y integer in [1, 5]: 1.5 y must be whole.
    Work w(make({0, 0}, {{2, 3}}, {6}, "E", {0, 1}, {10, 5}), "II");
    w.ctx.colCount[1] = 2;
    EXPECT_EQ(pre_doubleton_equation(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.ctx.lb[1], 2.0);
    EXPECT_EQ(w.ctx.ub[1], 4.0);
    EXPECT_GE(w.ctx.colCount[0], 0);
  }
  {
    // x + y = 3 and x + 2y + z <= 10, x in [0, 5]: x = 3 - y goes into the second row,
    // which becomes y + z <= 7; y keeps x within its range: y in [0, 3].
    Work w(make({1, 0, 0}, {{1, 1, 0}, {1, 2, 1}}, {3, 10}, "EL", {0, 0, 0}, {5, 10, 10}), "CCC");
    EXPECT_EQ(pre_doubleton_equation(&w.ctx, &w.counts, 0), 2);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.rhs[1], 7.0);
    ASSERT_EQ(w.ctx.lp->rowMatrix[1].size(), 2u);
    EXPECT_EQ(w.ctx.lp->rowMatrix[1][0].index, 1);
    EXPECT_EQ(w.ctx.lp->rowMatrix[1][0].value, 1.0);
    EXPECT_EQ(w.ctx.ub[1], 3.0);
    EXPECT_EQ(w.ctx.cost[1], -1.0);
    EXPECT_EQ(w.ctx.lp->objConstant, 3.0);
  }
  {
    // min 3x + y, x + y <= 4: x goes to 0.
    Work w(make({3, 1}, {{1, 1}}, {4}, "L", {0, 0}, {10, 10}), "CC");
    w.ctx.colCount[1] = 2;
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), 2);
    EXPECT_EQ(w.ints().back(), MIP_UNDO_FIX_REAL);
  }
  {
    // min -3x + y + z, x + y + z <= 4, x >= 0 unbounded above: the row binds.
    Work w(make({-3, 1, 1}, {{1, 1, 1}}, {4}, "L", {0, 0, 0}, {1e30, 10, 10}), "CCC");
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), 1);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_E);
  }
  {
    // Cost -3 with x free below in -x + y <= 4: x may rise without limit.
    Work w(make({-3, 0}, {{-1, 1}}, {4}, "L", {-1e30, 0}, {1e30, 1}), "CC");
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), MPRE_UNBOUNDED);
  }
  {
    // Equality 2x + y + z = 4, x >= 0 a singleton: the row becomes y + z <= 4.
    Work w(make({1, 0, 0}, {{2, 1, 1}}, {4}, "E", {0, 0, 0}, {1e30, 1e30, 1e30}), "CCC");
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 0), 0);
    EXPECT_EQ(pre_col_singleton(&w.ctx, &w.counts, 0, 1), 2);
    EXPECT_EQ(w.ctx.lp->rowSense[0], MPRE_SENSE_L);
    EXPECT_EQ(w.ctx.rhs[0], 4.0);
    EXPECT_EQ(w.ctx.lp->rowMatrix[0].size(), 2u);
  }
}

// Column pass: an empty column without cost on [-3, 5] is fixed at 0; a singleton
// with lower bound 150 on a unit coefficient is shifted to 0 (record 10).
TEST(MipPresolveReductions, ColumnPassCases) {
  {
    Work w(make({0, 1}, {{0, 1}}, {4}, "L", {-3, 0}, {5, 10}), "IC");
    int out = 0;
    EXPECT_GT(mpre_core_column_reductions(&w.ctx, &w.counts, 1, &out), 0);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ints()[0], 0);  // fixed at 0 (record 4: value, column, code)
  }
  {
    Work w(make({1, 1}, {{1, 1}, {0, 1}}, {400, 2}, "LL", {150, 0}, {300, 10}), "CC");
    w.ctx.cost[0] = -1.0;  // pushes x up, so it is not fixed
    w.ctx.lp->rowSense[0] = MPRE_SENSE_E;
    int out = 0;
    mpre_core_column_reductions(&w.ctx, &w.counts, 0, &out);
    bool shifted = false;
    const std::vector<int> s = w.ints();
    for (size_t k = 1; k < s.size(); ++k)
      if (s[k] == MIP_UNDO_SCALE_SHIFT && s[k - 1] == 0) shifted = true;
    EXPECT_TRUE(shifted);
  }
  {
    // An empty column whose cost improves without limit.
    Work w(make({-1, 1}, {{0, 1}}, {4}, "L", {0, 0}, {1e30, 10}), "CC");
    int out = 0;
    EXPECT_EQ(mpre_core_column_reductions(&w.ctx, &w.counts, 1, &out), MPRE_UNBOUNDED);
  }
}

// Bound steps: an implied-integer column on [0.2, 3.7] ends on [1, 3], crossing
// rounded bounds are infeasible, a free column that its rows hold in [3, 7] keeps only
// the sign bound 0, and the first and eleventh steps are full passes.
TEST(MipPresolveReductions, BoundStepCases) {
  {
    Work w(make({0, 0}, {{1, 1}}, {10}, "L", {0.2, 0}, {3.7, 1}), "CC");
    w.ctx.impliedInt.assign(w.ctx.n, 0);
    w.ctx.impliedInt[0] = 1;
    EXPECT_EQ(mpre_round_implied_int_bounds(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lb[0], 1.0);
    EXPECT_EQ(w.ctx.ub[0], 3.0);
    w.ctx.lb[0] = 2.000005;
    w.ctx.ub[0] = 3.0;
    mpre_round_implied_int_bounds(&w.ctx, &w.counts);
    EXPECT_EQ(w.ctx.lb[0], 2.000005);
    w.ctx.lb[0] = 2.6;
    w.ctx.ub[0] = 2.4;
    EXPECT_EQ(mpre_round_implied_int_bounds(&w.ctx, &w.counts), MPRE_INFEASIBLE);
  }
  {
    // x - y = 0 and x + z = 10 with y in [3, 7], z in [3, 7]: x free in the model.  y and
    // z are integer, so that no dual step moves x through them.
    Work w(make({0, 0, 0}, {{1, -1, 0}, {1, 0, 1}}, {0, 10}, "EE", {-1e30, 3, 3}, {1e30, 7, 7}), "CII");
    w.ctx.impliedInt.assign(w.ctx.n, 0);
    EXPECT_EQ(mpre_pass_coe(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_GE(w.ctx.ub[0], 1e30);
  }
  EXPECT_TRUE(mpre_bound_step_is_full(0, 0));
  EXPECT_FALSE(mpre_bound_step_is_full(1, 0));
  EXPECT_TRUE(mpre_bound_step_is_full(10, 0));
  EXPECT_TRUE(mpre_bound_step_is_full(3, 1));
}

// Knapsack step and dual fixing: max 10x1 + x2 + x3, 5x1 + 4x2 + 4x3 <= 9 fixes x1 at 1;
// a 'G' row is read as a knapsack of the negated row; a continuous column stops it.
// Dual fixing leaves a free zero-cost column alone and reports -2 for a free column
// that its cost drives down without limit.
TEST(MipPresolveReductions, KnapsackAndDualFixing) {
  {
    kxtest::DenseLp lp = make({10, 1, 1}, {{5, 4, 4}}, {9}, "L", {0, 0, 0}, {1, 1, 1});
    lp.sense = KX_MAX;
    Work w(lp, "III");
    EXPECT_EQ(mpre_pass_spk(&w.ctx, &w.counts), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.lb[0], 1.0);
    EXPECT_GE(w.ctx.colCount[1], 0);
    EXPECT_GE(w.ctx.colCount[2], 0);
  }
  {
    kxtest::DenseLp lp = make({-10, -1, -1}, {{-5, -4, -4}}, {-9}, "G", {0, 0, 0}, {1, 1, 1});
    Work w(lp, "III");
    EXPECT_EQ(mpre_pass_spk(&w.ctx, &w.counts), 1);
    EXPECT_EQ(w.ctx.lb[0], 1.0);
    Work c(lp, "CII");
    EXPECT_EQ(mpre_pass_spk(&c.ctx, &c.counts), 0);
  }
  {
    // Both rows limit only increases of x (class 3); y appears in opposite directions.
    Work w(make({0, 0}, {{1, 1}, {1, -1}}, {4, 4}, "LL", {-1e30, 0}, {1e30, 10}), "CC");
    EXPECT_EQ(mpre_dual_fix_one_sided(&w.ctx, &w.counts), 0);
    EXPECT_GE(w.ctx.colCount[0], 0);
    w.ctx.cost[0] = 1.0;
    EXPECT_EQ(mpre_dual_fix_one_sided(&w.ctx, &w.counts), MPRE_UNBOUNDED);
    w.ctx.lb[0] = -2.0;
    EXPECT_EQ(mpre_dual_fix_one_sided(&w.ctx, &w.counts), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
  }
}

// Dual thresholds: min x with x + y >= 2, y in [0, 1]: past x = 2 the row holds for
// every y, so x's upper bound becomes 2 (and x - y <= 5 then holds for all values and
// goes: change plus removal); with x in an equality row nothing moves.
TEST(MipPresolveReductions, DualThresholds) {
  for (const char *types : {"II", "CC"}) {
    SCOPED_TRACE(types);
    Work w(make({1, 0}, {{1, 1}, {1, -1}}, {2, 5}, "GL", {0, 0}, {10, 1}), types);
    EXPECT_EQ(mpre_dual_reductions(&w.ctx, &w.counts, 0), 2);
    EXPECT_TRUE(mpre_row_removed(&w.ctx, 1));
    EXPECT_NEAR(w.ctx.ub[0], 2.0, 1e-8);
    EXPECT_GE(w.ctx.ub[0], 2.0);
  }
  Work e(make({1, 0}, {{1, 1}, {1, -1}}, {2, 5}, "GE", {0, 0}, {10, 10}), "CC");
  mpre_dual_reductions(&e.ctx, &e.counts, 0);
  EXPECT_EQ(e.ctx.ub[0], 10.0);
}

// Row reductions over listed rows: empty rows against their right-hand side, singleton
// rows made bounds, forcing rows, bounds from short rows (integer columns rounded, a
// continuous column only as the row's own singleton, the listed column left alone),
// redundant rows, and a row listed with 0 looked at only when empty.
TEST(MipPresolveReductions, ListedRowReductions) {
  struct Case {
    const char *what;
    std::vector<double> row;  // coefficients of x, y
    double b;
    char sense;
    const char *types;
    std::vector<double> ub;
    double value;             // the row's list value
    int skip;
    int result;
    bool gone;
    std::vector<double> ubAfter;
  };
  const std::vector<Case> cases = {
      {"empty E", {0, 0}, 1, 'E', "CC", {10, 10}, 1, -1, MPRE_INFEASIBLE, false, {10, 10}},
      {"empty L", {0, 0}, 1, 'L', "CC", {10, 10}, 1, -1, 1, true, {10, 10}},
      {"empty L listed with 0", {0, 0}, 1, 'L', "CC", {10, 10}, 0, -1, 1, true, {10, 10}},
      {"singleton", {2, 0}, 7, 'L', "II", {10, 10}, 1, -1, 1, true, {3, 10}},
      {"forcing", {1, 1}, 0, 'L', "CC", {5, 5}, 1, -1, 1, true, {0, 0}},
      {"short integer row", {1, 1}, 3.5, 'L', "II", {10, 10}, 1, -1, 1, false, {3, 3}},
      {"listed column left alone", {1, 1}, 3.5, 'L', "II", {10, 10}, 1, 0, 1, false, {10, 3}},
      {"continuous columns", {1, 1}, 3.5, 'L', "CC", {10, 10}, 1, -1, 0, false, {10, 10}},
      {"own continuous singleton", {1, 2}, 4, 'L', "CI", {10, 1}, 1, -1, 1, false, {4, 1}},
      {"redundant", {1, 1}, 30, 'L', "CC", {10, 10}, 1, -1, 1, true, {10, 10}},
      {"redundant listed with 0", {1, 1}, 30, 'L', "CC", {10, 10}, 0, -1, 0, false, {10, 10}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Row 1 keeps both columns in a second row (y + x >= -1 holds always but is not
    // listed).
    Work w(make({0, 0}, {k.row, {1, 1}}, {k.b, -1}, std::string{k.sense, 'G'}.c_str(), {0, 0}, k.ub), k.types);
    std::vector<double> keepLo(w.ctx.lb, w.ctx.lb + 2), keepHi(w.ctx.ub, w.ctx.ub + 2);
    keepHi[0] = keepHi[1] = 100;
    w.ctx.keepLo = keepLo.data();
    w.ctx.keepHi = keepHi.data();
    const int r = pre_row_reductions(&w.ctx, &w.counts, k.skip, {{0, k.value}}, 20);
    EXPECT_EQ(r, k.result);
    if (r < 0) continue;
    EXPECT_EQ(mpre_row_removed(&w.ctx, 0), k.gone);
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(w.ctx.ub[j], k.ubAfter[j], 1e-7) << j;
      // A bound the row gave is kept once the row is gone or when it is the own one.
      if (k.ubAfter[j] < k.ub[j] && w.ctx.colCount[j] >= 0 && (k.gone || k.types[j] == 'C')) {
        EXPECT_NEAR(keepHi[j], w.ctx.ub[j], 1e-12) << j;
      }
    }
  }
}
