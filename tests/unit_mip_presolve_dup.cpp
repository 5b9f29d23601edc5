// Parallel columns on hand-built working copies: the aggregation record, the
// implied-free test and the key comparators, the duplicate-column pass with its
// continuous and integer classes and their bounds, and the merge of column singletons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "presolve/mip/dup.h"
#include "unit_mip_presolve_dup_support.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

TEST(MipPresolveDup, AggregationRecordKeepsTheBoundsAndCodesAnIntegerSurvivor) {
  Work w(make({0, 0}, {{1, 1}}, {4}, "L", {-1, 2}, {3, 7}), "II");
  ASSERT_EQ(mprb_push_aggregation(0, 1, 1, 1, -1.0, w.ctx.lb, w.ctx.ub, &w.rec), 1);
  const std::vector<int> I = w.ints();
  const std::vector<double> R = w.reals();
  ASSERT_GE(I.size(), 4u);
  EXPECT_EQ(std::vector<int>(I.end() - 4, I.end()), (std::vector<int>{0, 1, -2, 8}));
  EXPECT_EQ(std::vector<double>(R.end() - 5, R.end()), (std::vector<double>{-1, 3, 2, 7, -1}));
}

// Column x (in [0, ux]) of one row x + y (sense, rhs) with y in [0, 10].
TEST(MipPresolveDup, ImpliedFreeTest) {
  struct Case {
    const char *sense;
    double rhs, ux;
    int lowerNeeded, upperNeeded;
    double lo, up;
  };
  const Case cases[] = {
      {"E", 4, 10, 1, 0, 0, 4},    // x = 4 - y lies in [-6, 4]
      {"L", 4, 10, 1, 0, 0, 4},    // an 'L' row gives no lower bound
      {"G", 4, 10, 1, 1, 0, 10},   // a 'G' row gives no upper bound; -6 is looser than 0
      {"G", 10, 10, 0, 1, 0, 10},  // the candidate 0 ties the bound: found
      {"L", 4, 1e30, 1, 0, 0, 4},  // an infinite bound is never needed
      {"L", 4, 3, 1, 1, 0, 3},     // the row's 4 is looser than 3
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.sense) + " " + std::to_string(c.rhs) + " " + std::to_string(c.ux));
    Work w(make({0, 0}, {{1, 1}}, {c.rhs}, c.sense, {0, 0}, {c.ux, 10}), "CC");
    int ln = -1, un = -1;
    double lo = 0, up = 0;
    mprb_col_implied_free(&w.ctx, 0, &ln, &un, &lo, &up);
    EXPECT_EQ(ln, c.lowerNeeded);
    EXPECT_EQ(un, c.upperNeeded);
    EXPECT_DOUBLE_EQ(lo, c.lo);
    EXPECT_DOUBLE_EQ(up, c.up);
  }
}

TEST(MipPresolveDup, KeyComparatorsUseTheTolerance) {
  MprbKeyRec a{0, 0, 1.0}, b{1, 1, 1.0 + 1e-10}, c{2, 2, 1.0 + 1e-9};
  EXPECT_EQ(mprb_cmp_key_asc(&a, &b), 0);
  EXPECT_EQ(mprb_cmp_key_asc(&a, &c), -1);
  EXPECT_EQ(mprb_cmp_key_asc(&c, &a), 1);
  MprbIndexKey p{5, 2.0}, q{3, 2.0 + 5e-11}, r{1, 2.1};
  EXPECT_EQ(mprb_cmp_key_then_index(&p, &q), 1);  // equal keys: by index
  EXPECT_EQ(mprb_cmp_key_then_index(&q, &p), -1);
  EXPECT_EQ(mprb_cmp_key_then_index(&r, &p), 1);
  int l1 = 4, l2 = ~4, l3 = 2;
  EXPECT_EQ(mprb_cmp_literal_abs(&l1, &l2), 0);
  EXPECT_EQ(mprb_cmp_literal_abs(&l3, &l2), -1);
  std::vector<int> lits = {~7, 3, ~0, 5};
  std::qsort(lits.data(), lits.size(), sizeof(int), mprb_cmp_literal_abs);
  EXPECT_EQ(lits, (std::vector<int>{~0, 3, 5, ~7}));
}

// Columns (1, 2) and (2, 4) with costs 1 and 2 have the same cost per unit: one goes,
// the other stands for both, and postsolve splits its value within the old bounds.
TEST(MipPresolveDup, ProportionalContinuousColumnsMergeAndSplitBack) {
  Work w(make({1, 2, 0}, {{1, 2, 1}, {2, 4, 0}, {0, 0, 1}}, {20, 30, 5}, "LLL", {0, 0, 0}, {3, 5, 9}), "CCI");
  ASSERT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), 1);
  EXPECT_EQ(w.counts.nvars, 2);
  const int gone = w.ctx.colCount[0] < 0 ? 0 : 1, kept = 1 - gone;
  ASSERT_LT(w.ctx.colCount[gone], 0);
  ASSERT_GE(w.ctx.colCount[kept], 0);
  if (gone == 0) {
    EXPECT_DOUBLE_EQ(w.ctx.ub[1], 0.5 * 3 + 5);  // r = 0.5
  } else {
    EXPECT_DOUBLE_EQ(w.ctx.ub[0], 2 * 5 + 3);  // r = 2
  }
  EXPECT_EQ(w.ctx.lb[kept], 0.0);
  // Every value of the survivor splits into a point within both old bounds with the
  // same contribution to the rows.
  for (double v : {0.0, 0.3 * w.ctx.ub[kept], w.ctx.ub[kept]}) {
    std::vector<double> x(3, 0.0);
    x[kept] = v;
    x = unwind(w, x);
    EXPECT_GE(x[0], -1e-12);
    EXPECT_LE(x[0], 3 + 1e-12);
    EXPECT_GE(x[1], -1e-12);
    EXPECT_LE(x[1], 5 + 1e-12);
    const double activity = x[0] + 2 * x[1];
    EXPECT_NEAR(activity, kept == 1 ? 2 * v : v, 1e-9);
  }
}

// A continuous column that must move to an infinite bound makes the pass report an
// unbounded direction (-2), not infeasibility: min x0 over x0 + x1 in [0, 10] with x0
// free and x1 unbounded above.
TEST(MipPresolveDup, DominanceTowardsAnInfiniteBoundIsUnbounded) {
  Work w(make({1, 0}, {{1, 1}, {1, 1}}, {0, 10}, "GL", {-1e30, 0}, {1e30, 1e30}), "CC");
  EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), MPRE_UNBOUNDED);
}

// A dearer parallel column whose partner's bound is implied goes to its own bound.
TEST(MipPresolveDup, DominatedContinuousColumnIsFixed) {
  // min x0 + 3 x1, rows x0 + x1 >= 2 and x0 + x1 <= 8; x0 in [0, 10] (its upper bound
  // implied by the second row), x1 in [0, 4]: x1 goes to 0.
  Work w(make({1, 3}, {{1, 1}, {1, 1}}, {2, 8}, "GL", {0, 0}, {10, 4}), "CC");
  ASSERT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), 1);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_GE(w.ctx.colCount[0], 0);
  const std::vector<double> R = w.reals();
  EXPECT_EQ(R.back(), 0.0);  // record 3 with the value 0
}

TEST(MipPresolveDup, IntegerClasses) {
  {
    // Parallel binaries of a set row: the dearer literal is fixed at 0.
    Work w(make({-3, -5, 0}, {{1, 1, 0}, {2, 2, 1}}, {1, 3}, "LL", {0, 0, 0}, {1, 1, 1}), "III");
    w.ctx.lp->rowClass[0] = 3;
    ASSERT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), 1);
    EXPECT_LT(w.ctx.colCount[0], 0);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
    EXPECT_GE(w.ctx.colCount[1], 0);
  }
  {
    // x - y over two rows with costs 1 and -1 merge in ratio -1; the survivor is coded
    // complemented and its bounds are the integer range of the difference (the rows
    // leave the difference its whole range).
    Work w(make({1, -1, 0}, {{1, -1, 1}, {2, -2, 0}}, {30, -10}, "LG", {0, 1, 0}, {4, 5, 2}), "III");
    ASSERT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), 1);
    EXPECT_EQ(w.counts.nvars, 2);
    EXPECT_EQ(w.counts.nint, 2);
    const int kept = w.ctx.colCount[0] >= 0 ? 0 : 1;
    if (kept == 1) {
      EXPECT_EQ(w.ctx.lb[1], -3.0);
      EXPECT_EQ(w.ctx.ub[1], 5.0);
    } else {
      EXPECT_EQ(w.ctx.lb[0], -5.0);
      EXPECT_EQ(w.ctx.ub[0], 3.0);
    }
    const std::vector<int> I = w.ints();
    EXPECT_EQ(I[I.size() - 2], -kept - 1);
    std::vector<double> x(3, 0.0);
    x[kept] = w.ctx.lb[kept];
    x = unwind(w, x);
    EXPECT_GE(x[0], 0.0);
    EXPECT_LE(x[0], 4.0);
    EXPECT_GE(x[1], 1.0);
    EXPECT_LE(x[1], 5.0);
    EXPECT_EQ(x[0], std::round(x[0]));
    EXPECT_EQ(x[1], std::round(x[1]));
  }
  {
    // Two identical binaries outside set rows stay (the rows allow both at 1).
    Work w(make({1, 1, 0}, {{1, 1, 1}, {3, 3, 0}}, {2, 7}, "LL", {0, 0, 0}, {1, 1, 1}), "III");
    EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), 0);
    EXPECT_EQ(w.counts.nvars, 3);
  }
}

TEST(MipPresolveDup, SingletonColumnsOfOneRow) {
  {
    // Integer singletons with a_j = -a_k and matching costs merge into
    // [lb_k - ub_j, ub_k - lb_j].
    Work w(make({2, -2, 1}, {{1, -1, 1}}, {3}, "L", {0, 1, 0}, {4, 6, 1}), "III");
    int cols[] = {0, 1};
    MprbKeyRec work[4];
    ASSERT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols, work, 4), 1);
    const int kept = w.ctx.colCount[0] >= 0 ? 0 : 1;
    EXPECT_LT(w.ctx.colCount[1 - kept], 0);
    if (kept == 1) {
      EXPECT_EQ(w.ctx.lb[1], 1.0 - 4.0);
      EXPECT_EQ(w.ctx.ub[1], 6.0 - 0.0);
    } else {
      EXPECT_EQ(w.ctx.lb[0], 0.0 - 6.0);
      EXPECT_EQ(w.ctx.ub[0], 4.0 - 1.0);
    }
  }
  {
    // Coefficients in ratio 0.5: neither merged nor fixed.
    Work w(make({1, 2, 1}, {{1, 2, 1}}, {3}, "L", {0, 0, 0}, {4, 6, 1}), "III");
    int cols[] = {0, 1};
    MprbKeyRec work[4];
    EXPECT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols, work, 4), 0);
    EXPECT_EQ(w.counts.nvars, 3);
  }
  {
    // Continuous singletons with a work array too small are left alone.
    Work w(make({1, 1, 1}, {{1, 1, 1}}, {3}, "L", {0, 0, 0}, {4, 6, 1}), "CCI");
    int cols[] = {0, 1};
    MprbKeyRec work[4];
    EXPECT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols, work, 3), 0);
    int cols2[] = {0, 1};
    EXPECT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols2, work, 4), 1);
    EXPECT_EQ(w.counts.nvars, 2);
  }
}

// Continuous singletons x1, x2 in [0, 3] of x1 + x2 + y <= b, y also in a second row:
// min -2 x1 - x2 sends x1 to 3 while the row holds with x2 at 0 and y at its largest;
// the last singleton in key order stays.
TEST(MipPresolveDup, SingletonRowDualFix) {
  struct Case {
    const char *name;
    double b, uy, rowTwo;  // rhs of row 0, y's upper bound, rhs of y + z <= rowTwo
    const char *sense;
    std::vector<double> c;
    bool x1Fixed;
    double uyAfter;
  };
  const Case cases[] = {
      {"room for x1 at 3", 4, 1, 1, "L", {-2, -1, 0, 0}, true, 1},
      {"no room: y may take 1", 3.5, 1, 1, "L", {-2, -1, 0, 0}, false, 1},
      {"a positive key stops the walk", 4, 1, 1, "L", {2, 1, 0, 0}, false, 1},
      // y <= 10 leaves no room, but y's other row implies y <= 1: after that the walk fixes.
      {"implied bound of y opens the walk", 4, 10, 1, "L", {-2, -1, 0, 0}, true, 1},
      // The same row written as -x1 - x2 - y >= -4.
      {"G row", -4, 1, 1, "G", {-2, -1, 0, 0}, true, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const double g = c.sense[0] == 'G' ? -1.0 : 1.0;
    Work w(make(c.c, {{g, g, g, 0}, {0, 0, 1, 1}}, {c.b, c.rowTwo}, std::string(c.sense).append("L").c_str(),
                {0, 0, 0, 0}, {3, 3, c.uy, 1}),
           "CCCI");
    int cols[] = {0, 1};
    MprbKeyRec work[4];
    EXPECT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols, work, 4), c.x1Fixed ? 1 : 0);
    EXPECT_EQ(w.ctx.lb[0] == 3.0 && w.ctx.ub[0] == 3.0, c.x1Fixed);
    EXPECT_EQ(w.ctx.lb[1], 0.0);
    EXPECT_EQ(w.ctx.ub[1], 3.0);
    if (c.x1Fixed) {
      EXPECT_EQ(w.ctx.ub[2], c.uyAfter);
    }
  }
}

// x1 + x2 + y = 4 with x1, x2 continuous singletons in [0, 10] of equal cost and y an
// integer in [0, 3]: the merged column lies in [1, 4] whatever y takes, so it is
// computed from the row, which leaves.  Postsolve splits 4 - y back within the bounds.
TEST(MipPresolveDup, MergedSingletonLeavesThroughItsEquality) {
  Work w(make({1, 1, 1, 0}, {{1, 1, 1, 0}, {0, 0, 1, 1}}, {4, 3}, "EL", {0, 0, 0, 0}, {10, 10, 3, 1}), "CCII");
  const int rows = w.counts.ncons, vars = w.counts.nvars;
  int cols[] = {0, 1};
  MprbKeyRec work[4];
  ASSERT_EQ(mprb_merge_singleton_cols(&w.ctx, &w.counts, 2, cols, work, 4), 2);
  EXPECT_TRUE(mpre_row_removed(&w.ctx, 0));
  EXPECT_EQ(w.counts.ncons, rows - 1);
  EXPECT_EQ(w.counts.nvars, vars - 2);
  EXPECT_LT(w.ctx.colCount[0], 0);
  EXPECT_LT(w.ctx.colCount[1], 0);
  // The objective moved onto y: x1 + x2 + y = 4 whatever y.
  EXPECT_NEAR(w.ctx.cost[2], 0.0, 1e-12);
  for (double y : {0.0, 3.0}) {
    std::vector<double> x = {0, 0, y, 0};
    x = unwind(w, x);
    EXPECT_NEAR(x[0] + x[1] + x[2], 4.0, 1e-9);
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(x[j], -1e-9);
      EXPECT_LE(x[j], 10.0 + 1e-9);
    }
  }
}

// -x + 2m <= 1 and -3x - 2m <= -1 with m integer: 0.5 - 1.5x <= m <= 0.5 + 0.5x.  At
// x = 0 both lines meet at 0.5; the lower reaches 0 at x = 1/3, the upper reaches 1 at
// x = 1, so x >= 1/3 (x = 0.5 with m = 0 is feasible: the bound is the nearer point).
TEST(MipPresolveDup, TwoColumnRowsRaiseTheLowerBound) {
  for (const char *xt : {"CI", "II"}) {
    SCOPED_TRACE(xt);
    Work w(make({1, 0}, {{-1, 2}, {-3, -2}}, {1, -1}, "LL", {0, 0}, {10, 5}), xt);
    EXPECT_EQ(mprb_dup_rows(&w.ctx, &w.counts), 1);
    EXPECT_NEAR(w.ctx.lb[0], xt[0] == 'C' ? 1.0 / 3.0 : 1.0, 1e-12);
    EXPECT_EQ(live_rows(w.ctx), 2);
  }
  {
    // Both lines narrow as x rises (m between 0.5 + 1.5x and 0.5 - 0.5x): no bound.
    Work w(make({1, 0}, {{1, 2}, {3, -2}}, {1, -1}, "LL", {0, 0}, {10, 5}), "CI");
    mprb_dup_rows(&w.ctx, &w.counts);
    EXPECT_EQ(w.ctx.lb[0], 0.0);
  }
}

// x1, x2 in [0, 1e7], identical in x1 + x2 + y <= 10 and x1 + x2 + w <= 12 (y, w
// integers of another row), costs -1 and 1: the ranges are too wide for the greedy
// move, but at the preferred point z* = 1e7 the cheaper way to meet z <= 10 lowers x1
// only, so x2 stays at 0.
TEST(MipPresolveDup, UnitClassKeepsMembersNearTheirPreferredBounds) {
  Work w(make({-1, 1, 0, 0}, {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, {10, 12, 1}, "LLL", {0, 0, 0, 0},
              {1e7, 1e7, 1, 1}),
         "CCII");
  std::vector<int> cls = {0, 1};
  const std::vector<MpreEntry> seed = live_entries(w, 0);
  ASSERT_EQ(mprb_dup_unit_class_bounds(&w.ctx, &w.counts, 2, cls, seed), 1);
  EXPECT_EQ(w.ctx.lb[1], 0.0);
  EXPECT_EQ(w.ctx.ub[1], 0.0);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_EQ(cls, (std::vector<int>{0}));
  EXPECT_EQ(w.ctx.lb[0], 0.0);
  EXPECT_EQ(w.ctx.ub[0], 1e7);
}

// Binaries x0, x1 of one pattern, not parallel: x0 + x1 (sense, rhs) and
// 3 x0 + 2 x1 + y <= 6 with y an integer of another row, min c0 x0 + c1 x1.
TEST(MipPresolveDup, PairDominanceOfBinaries) {
  struct Case {
    const char *name;
    const char *sense;
    double rhs, c0, c1;
    int passCount, result;
    double lb0, ub0, lb1, ub1;
  };
  const Case cases[] = {
      {"x1 dominates, at most one: x0 at 0", "L", 1, -2, -3, 0, 1, 0, 0, 0, 1},
      {"x1 dominates, at least one: x1 at 1", "G", 1, -2, -3, 0, 1, 0, 1, 1, 1},
      {"both may be 1: nothing", "L", 2, -2, -3, 0, 0, 0, 1, 0, 1},
      {"x0 cheaper, x1 lighter: nothing", "L", 1, -4, -3, 0, 0, 0, 1, 0, 1},
      {"later runs of the pass: nothing", "L", 1, -2, -3, 1, 0, 0, 1, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Work w(make({c.c0, c.c1, 0}, {{1, 1, 0}, {3, 2, 1}, {0, 0, 1}}, {c.rhs, 6, 1},
                std::string(c.sense).append("LL").c_str(), {0, 0, 0}, {1, 1, 1}),
           "III");
    EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, c.passCount), c.result);
    EXPECT_EQ(w.ctx.lb[0], c.lb0);
    EXPECT_EQ(w.ctx.ub[0], c.ub0);
    EXPECT_EQ(w.ctx.lb[1], c.lb1);
    EXPECT_EQ(w.ctx.ub[1], c.ub1);
  }
}

// x1 in [0, 8] and x2 in [0, 5] parallel in ratio 2: z = x1 + 2 x2 with z <= 10 from
// x1 + 2 x2 + y <= 10 and z >= 3 from 2 x1 + 4 x2 - w >= 6 (y, w integers of a third
// row).  min -x1 - x2: x1 is the cheaper per unit of z, so it carries at least 3, and
// x2 takes at most what is left beside x1 at 8.
TEST(MipPresolveDup, ClassBoundsOfParallelColumns) {
  Work w(make({-1, -1, 0, 0}, {{1, 2, 1, 0}, {2, 4, 0, -1}, {0, 0, 1, 1}}, {10, 6, 1}, "LGL", {0, 0, 0, 0},
              {8, 5, 1, 1}),
         "CCII");
  std::vector<int> cls = {0, 1};
  const std::vector<MpreEntry> seed = live_entries(w, 0);
  ASSERT_EQ(mprb_dup_class_bounds(&w.ctx, &w.counts, cls, seed), 1);
  EXPECT_NEAR(w.ctx.lb[0], 3.0, 1e-6);
  EXPECT_EQ(w.ctx.ub[0], 8.0);
  EXPECT_EQ(w.ctx.lb[1], 0.0);
  EXPECT_NEAR(w.ctx.ub[1], 1.0, 1e-6);
  EXPECT_GE(w.ctx.ub[1], 1.0);  // loosened, never tighter
}

// Members in ratio +-1 whose sum the rows bound: the cheaper member per unit of the
// sum carries what the sum must reach.  min x0 + 2 x1 over 6 <= x0 + x1 <= 20, both in
// [0, 4]: x0 goes to 4 (fixed), and x1 >= 2.
TEST(MipPresolveDup, UnitClassBoundsMoveTheSumOntoTheCheapestMember) {
  Work w(make({1, 2}, {{1, 1}, {1, 1}}, {6, 20}, "GL", {0, 0}, {4, 4}), "CC");
  std::vector<int> cls = {0, 1};
  const std::vector<MpreEntry> seed = w.ctx.lp->colMatrix[0];
  ASSERT_EQ(mprb_dup_unit_class_bounds(&w.ctx, &w.counts, 2, cls, seed), 1);
  EXPECT_EQ(w.ctx.colCount[0], -1);
  EXPECT_EQ(w.ctx.lb[0], 4.0);
  EXPECT_EQ(w.ctx.lb[1], 2.0);
  EXPECT_EQ(cls, (std::vector<int>{0, 1}));  // the seed stays listed
  // A complemented member: 2 <= x0 - x1 <= 9, costs 2 and -1: lowering x1 is the
  // cheaper way to raise the sum, so x1 goes to 0, and then x0 >= 2.
  Work v(make({2, -1}, {{1, -1}, {1, -1}}, {2, 9}, "GL", {0, 0}, {4, 4}), "CC");
  std::vector<int> cls2 = {0, 1};
  const std::vector<MpreEntry> seed2 = v.ctx.lp->colMatrix[0];
  ASSERT_EQ(mprb_dup_unit_class_bounds(&v.ctx, &v.counts, 2, cls2, seed2), 1);
  EXPECT_EQ(v.ctx.colCount[1], -1);
  EXPECT_EQ(v.ctx.ub[1], 0.0);
  EXPECT_EQ(v.ctx.lb[0], 2.0);
  EXPECT_EQ(cls2, (std::vector<int>{0}));
  // Integer members: 5.5 <= x0 + x1 rounds to 6.
  Work t(make({1, 2}, {{1, 1}, {1, 1}}, {5.5, 20}, "GL", {0, 0}, {4, 4}), "II");
  std::vector<int> cls4 = {0, 1};
  const std::vector<MpreEntry> seed4 = t.ctx.lp->colMatrix[0];
  ASSERT_EQ(mprb_dup_unit_class_bounds(&t.ctx, &t.counts, 2, cls4, seed4), 1);
  EXPECT_EQ(t.ctx.colCount[0], -1);
  EXPECT_EQ(t.ctx.lb[1], 2.0);
  EXPECT_EQ(t.ctx.ip->intLower[t.ctx.ip->colToInt[1]], 2);
  // Sums the rows do not bound tighter than the members' own bounds: nothing.
  Work u(make({1, 2}, {{1, 1}, {1, 1}}, {0, 20}, "GL", {0, 0}, {4, 4}), "CC");
  std::vector<int> cls3 = {0, 1};
  const std::vector<MpreEntry> seed3 = u.ctx.lp->colMatrix[0];
  EXPECT_EQ(mprb_dup_unit_class_bounds(&u.ctx, &u.counts, 2, cls3, seed3), 0);
}

// A column whose bounds an earlier step left crossed makes both passes report the
// model infeasible instead of reading the bounds as a fixing.
TEST(MipPresolveDup, CrossedBoundsAreInfeasible) {
  Work w(make({1, 1}, {{1, 1}, {1, 1}}, {2, 2}, "EE", {0, 0}, {4, 4}), "II");
  w.ctx.lb[0] = 1.0;
  w.ctx.ub[0] = 0.0;
  EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), MPRE_INFEASIBLE);
  EXPECT_EQ(mprb_dup_rows(&w.ctx, &w.counts), MPRE_INFEASIBLE);
}

// Two general integers of one pattern, x0 using no more of the row than x1 at no worse
// cost: x1 keeps only what is left beside x0 at its upper bound (or goes to its lower
// bound), read from an 'L' or a 'G' row; a cheaper x1 or an equality leaves them.
TEST(MipPresolveDup, PairOfGeneralIntegersCapsTheDominatedOne) {
  struct Case {
    const char *name;
    double a0, a1, rhs;
    const char *sense;
    double c0, c1, lb0, ub0, lb1, ub1;
    int result;
    double newUb1;
  };
  const Case cases[] = {
      {"no room beside x0 at 3", 1, 2, 4, "L", -1, -1, 0, 3, 0, 3, 1, 0},
      {"room for two", 1, 2, 7, "L", -1, -1, 0, 3, 0, 3, 1, 2},
      {"the same as a 'G' row", -1, -2, -7, "G", -1, -1, 0, 3, 0, 3, 1, 2},
      {"lower bounds shift the room", 1, 2, 9, "L", -1, -1, 1, 3, 1, 4, 1, 3},
      {"x1 cheaper: nothing", 1, 2, 7, "L", 0, -1, 0, 3, 0, 3, 0, 3},
      {"room for both: nothing", 1, 2, 9, "L", -1, -1, 0, 3, 0, 3, 0, 3},
      {"an equality: nothing", 1, 2, 7, "E", -1, -1, 0, 3, 0, 3, 0, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A loose second row x0 + x1 <= 10 keeps the pair from being parallel.
    Work w(make({c.c0, c.c1}, {{c.a0, c.a1}, {1, 1}}, {c.rhs, 10}, std::string(c.sense).append("L").c_str(),
                {c.lb0, c.lb1}, {c.ub0, c.ub1}),
           "II");
    EXPECT_EQ(mprb_dup_columns(&w.ctx, &w.counts, 0), c.result);
    EXPECT_EQ(w.ctx.ub[0], c.ub0);
    EXPECT_EQ(w.ctx.ub[1], c.newUb1);
  }
}

// x0 in [0, 8] and x1 in [0, 8] parallel: z = x0 + x1 with z >= 1 + y from x0 + x1 - y >= 1
// (so z >= 2 settles it whatever y does) and z <= 10 - w.  min x0 + 2 x1: x1 is the
// dearer, and nothing asks z above 2 beside x0 at 8, so x1 goes to 0; x0 carries at
// least 1.
TEST(MipPresolveDup, ClassBoundsAboveTheFreeLowerValue) {
  Work w(make({1, 2, 0, 0}, {{1, 1, -1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}}, {1, 10, 1}, "GLL", {0, 0, 0, 0},
              {8, 8, 1, 1}),
         "CCII");
  std::vector<int> cls = {0, 1};
  const std::vector<MpreEntry> seed = live_entries(w, 0);
  ASSERT_EQ(mprb_dup_class_bounds(&w.ctx, &w.counts, cls, seed), 1);
  EXPECT_NEAR(w.ctx.lb[0], 1.0, 1e-6);
  EXPECT_LT(w.ctx.colCount[1], 0);
  EXPECT_EQ(w.ctx.ub[1], 0.0);
}

// A class of eleven parallel columns x0 .. x10 first tightens the continuous column y
// beside it from y's rows: y + w <= 4 (w in [0, 1]) cuts y in [0, 10] to 4; a class of
// ten leaves y alone.
TEST(MipPresolveDup, LargeClassTightensItsNeighbours) {
  for (int size : {11, 10}) {
    SCOPED_TRACE(size);
    const int n = size + 2, y = size, w = size + 1;
    std::vector<double> c(n, 1.0), l(n, 0.0), u(n, 5.0);
    std::vector<std::vector<double>> a(3, std::vector<double>(n, 0.0));
    for (int j = 0; j < size; ++j) a[0][j] = a[1][j] = 1;
    a[0][y] = 1, a[2][y] = 1, a[2][w] = 1;
    c[y] = c[w] = 0, u[y] = 10, u[w] = 1;
    const std::string types = std::string(size + 1, 'C') + "I";
    Work wk(make(c, a, {20, 2, 4}, "LGL", l, u), types.c_str());
    std::vector<int> cls;
    for (int j = 0; j < size; ++j) cls.push_back(j);
    const std::vector<MpreEntry> seed = live_entries(wk, 0);
    mprb_dup_class_bounds(&wk.ctx, &wk.counts, cls, seed);
    EXPECT_NEAR(wk.ctx.ub[y], size >= 11 ? 4.0 : 10.0, 1e-9);
  }
}
