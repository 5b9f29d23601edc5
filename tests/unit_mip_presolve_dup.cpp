// Parallel columns and rows on hand-built working copies: the aggregation record, the
// implied-free test and the key comparators, the duplicate-column pass with its
// continuous and integer classes, the merge of column singletons, the duplicate-row
// pass with parallel pairs with and without singleton columns, and the doubleton rows
// through one column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dup.h"
#include "unit_mip_presolve_dup_rows.h"
#include "unit_mip_presolve_work.h"

using namespace mpretest;

namespace {

int live_rows(const MipPresolveCtx &c) {
  int k = 0;
  for (int i = 0; i < c.m; ++i) k += !mpre_row_removed(&c, i);
  return k;
}

// The nonzero entries of column j of the working copy.
std::vector<MpreEntry> live_entries(Work &w, int j) {
  std::vector<MpreEntry> e;
  for (const MpreEntry &x : w.ctx.lp->colMatrix[j])
    if (x.value != 0.0) e.push_back(x);
  return e;
}

// The working value of every column after postsolve of a point given on the survivors.
std::vector<double> unwind(Work &w, std::vector<double> x) {
  int err = 0;
  mpre_postsolve_mip(&w.rec, w.md.m, x.data(), nullptr, &err);
  EXPECT_EQ(err, 0);
  return x;
}

}  // namespace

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
