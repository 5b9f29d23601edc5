// The add-cut rules on a branch-and-bound context (one-column rows at the root and in
// the tree, the row limit, flags and classes), the knapsack clique separator, and the
// pool scans (selection, slack tests, bound slack, folding of fixed columns).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "runtime/lmatrix.h"
#include "unit_mip_support.h"

namespace {

// min x0 + x1 + x2 + x3, x0 + x1 + x2 + x3 >= 1; x0 integer in [0, 10], x1..x3 binary.
kxtest::DenseLp four_columns() {
  return miptest::rows({{1, 1, 1, 1}}, "G", {1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {10, 1, 1, 1});
}

struct Fixture {
  miptest::MipWork t;
  Fixture() {
    EXPECT_EQ(0, t.load(four_columns(), "IBBB"));
    EXPECT_EQ(0, t.setup());
  }
  BnbContext *ctx() { return t.ctx; }
  KXmodel w() { return t.ctx->work_model; }
  int cuts() {
    int c = 0;
    pool_get_count(w(), &c, nullptr);
    return c;
  }
};

}  // namespace

TEST(UnitMipAddCut, OneColumnRowsAtTheRootAndInTheTree) {
  struct Case {
    double a, rhs;
    int sense;
    double lb, ub;
  };
  // 2 x <= 7 gives ub 3; -2 x <= -7 gives lb 3; an 'E' row changes only the lower bound.
  const Case cases[] = {{2, 7, 1, 0, 3}, {-2, -7, 1, 3, 10}, {2, 7, 0, 3, 10}};
  for (const Case &c : cases) {
    Fixture f;
    std::vector<double> shift(1, 0.0);
    int counter = 0;
    const int col = 0;
    EXPECT_EQ(CUT_ADD_NO_ROW, cut_add_cut(f.ctx(), 100, c.sense, 1e-9, c.rhs, 1, &col, &c.a, &counter,
                                          0, shift.data(), 1, "GMRY"));
    EXPECT_EQ(0, f.cuts());
    EXPECT_EQ(0, counter);
    EXPECT_DOUBLE_EQ(c.lb, f.w()->padL[0]);
    EXPECT_DOUBLE_EQ(c.ub, f.w()->padU[0]);
    EXPECT_EQ(1, f.ctx()->counted_cuts) << "a counted row counts even as a bound change";

    f.ctx()->cut_node_depth = 3;
    EXPECT_EQ(CUT_ADD_ADDED, cut_add_cut(f.ctx(), 100, c.sense, 1e-9, c.rhs, 1, &col, &c.a, &counter,
                                         0, shift.data(), 1, "GMRY"));
    EXPECT_EQ(1, f.cuts()) << "in the tree the row is a cut";
    EXPECT_EQ(1, counter);
  }
}

TEST(UnitMipAddCut, FlagsClassesBudgetAndEmptyRows) {
  Fixture f;
  int counter = 0;
  const int cols[3] = {1, 2, 3};
  const double ones[3] = {1, 1, 1}, tiny[3] = {1e-12, 0, -1e-12};
  EXPECT_EQ(CUT_ADD_NO_ROW, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 3, cols, tiny, &counter, 0,
                                        nullptr, 0, "GMRY"));
  EXPECT_EQ(0, f.cuts());
  EXPECT_EQ(CUT_ADD_ADDED, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 3, cols, ones, &counter, 0,
                                       nullptr, 1, "CLIQUE"));
  int flags = 0, cls = -1;
  pool_get_cut(f.w(), 0, nullptr, &flags, &cls, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(112, flags);
  EXPECT_EQ(CUT_CLASS_GUB, cls);
  EXPECT_EQ(3, f.ctx()->counted_cut_nnz);
  const int n = f.ctx()->lpdata.nCols, m = f.ctx()->lpdata.nRows;
  EXPECT_EQ(0, f.ctx()->ipdata.colToInt[n + m + 0]) << "integral slack";

  const int mixed[2] = {0, 1};
  const double half[2] = {0.5, 1};
  ASSERT_EQ(CUT_ADD_ADDED, cut_add_cut(f.ctx(), 100, -1, 1e-9, 1, 2, mixed, half, &counter, 0,
                                       nullptr, 0, "GMRY RU"));
  pool_get_cut(f.w(), 1, nullptr, &flags, &cls, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(0, flags);
  EXPECT_EQ(CUT_CLASS_GMRY, cls);
  EXPECT_EQ(-1, f.ctx()->ipdata.colToInt[n + m + 1]);
  EXPECT_EQ(CUT_CLASS_NONE, cut_class_of_tag("COVER"));
  EXPECT_EQ(CUT_CLASS_NONE, cut_class_of_tag(nullptr));
  EXPECT_EQ(CUT_CLASS_OBJ, cut_class_of_tag("OBJCUT2"));
  EXPECT_EQ(CUT_ADD_REFUSED, cut_add_cut(f.ctx(), 2, 1, 1e-9, 1, 3, cols, ones, &counter, 0,
                                         nullptr, 0, "GMRY")) << "budget reached";
}

TEST(UnitMipAddCut, RowLimitKeepsTheLastRowForTheObjectiveCut) {
  Fixture f;
  const int m = f.ctx()->lpdata.nRows;
  f.ctx()->no_basis_store = 0;
  f.ctx()->basis_store.mode = 1;
  f.ctx()->basis_store.row_capacity = m + 2;  // room for two cut rows, the last one for "OBJ"
  int counter = 0;
  const int cols[2] = {1, 2};
  const double ones[2] = {1, 1};
  EXPECT_EQ(CUT_ADD_ADDED, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 2, cols, ones, &counter, 0, nullptr, 0, "GMRY"));
  EXPECT_EQ(CUT_ADD_REFUSED, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 2, cols, ones, &counter, 0, nullptr, 0, "GMRY"));
  EXPECT_EQ(CUT_ADD_ADDED, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 2, cols, ones, &counter, 0, nullptr, 0, "OBJ"));
  EXPECT_EQ(CUT_ADD_REFUSED, cut_add_cut(f.ctx(), 100, 1, 1e-9, 1, 2, cols, ones, &counter, 0, nullptr, 0, "OBJ"));
  EXPECT_EQ(2, counter);
  f.ctx()->basis_store.mode = -1;
  f.ctx()->no_basis_store = 1;
}

TEST(UnitMipAddCut, KnapsackCliqueAndImplications) {
  Fixture f;
  const double lb[4] = {0, 0, 0, 0}, ub[4] = {10, 1, 1, 1};
  std::vector<int> done(4, 0);
  CutRowBounds bounds{lb, ub, done.data()};
  // 3 x1 + 2 x2 + 2 x3 <= 3 at (0, 0.5, 0.6, 0.6): x2 + x3 <= 1 with x1 is violated.
  const int cols[3] = {1, 2, 3};
  const double a[3] = {3, 2, 2};
  const double x[4] = {0, 0.5, 0.6, 0.6};
  double coef[3];
  int counter = 0;
  CutCandidate cand = {};
  EXPECT_EQ(CUT_ADD_ADDED, sep_knapsack_clique_cuts(f.ctx(), &bounds, 3, cols, a, coef, 3.0, 1, x,
                                                    0.01, &counter, 10, nullptr, &cand, 0));
  EXPECT_DOUBLE_EQ(1.0, coef[0]);
  EXPECT_EQ(1, f.cuts());
  int flags = 0;
  pool_get_cut(f.w(), 0, nullptr, &flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CUT_FLAG_CLIQUE | CUT_FLAG_BINARY, flags) << "never counted";
  EXPECT_EQ(0, sep_knapsack_clique_cuts(f.ctx(), &bounds, 3, cols, a, coef, 3.0, 1, x, 0.01,
                                        &counter, 10, nullptr, &cand, 2));
  EXPECT_EQ(1, done[2]) << "columns already used by such a cut close the row";

  // 5 x1 + x2 <= 3: x1 must be 0.
  const double b[2] = {5, 1};
  EXPECT_EQ(0, sep_knapsack_clique_cuts(f.ctx(), &bounds, 2, cols, b, coef, 3.0, 1, x, 0.01,
                                        &counter, 10, nullptr, &cand, -1));
  ASSERT_EQ(1, cand.implied.count);
  EXPECT_EQ(1, cand.implied.codes[0]);
  EXPECT_DOUBLE_EQ(0.0, cand.implied.values[0]);
}

TEST(UnitMipCutScans, SelectionSlackTestsAndBoundSlack) {
  Fixture f;
  KXmodel w = f.w();
  const int m = w->nCons;
  const int starts[3] = {0, 2, 4};
  const int idx[4] = {1, 2, 1, 2};
  const double val[4] = {1, 1, 1, 1};
  const char senses[2] = {'L', 'L'};
  const double rhs[2] = {1, 1};
  const signed char states[2] = {0, 0};
  ASSERT_EQ(0, pool_add_cuts(w, 2, states, senses, starts, val, idx, rhs, 0, -1));
  std::vector<double> x = {0, 0.6, 0.6, 0};
  int list[4], count = 0;
  EXPECT_EQ(1, pool_select_violated(w, x.data(), nullptr, nullptr, list, &count, 4, 0.1, -1, nullptr));
  EXPECT_EQ(2, count);
  EXPECT_EQ(1, pool_select_violated(w, x.data(), nullptr, nullptr, list, &count, 1, 0.1, -1, nullptr));
  EXPECT_EQ(1, count);
  EXPECT_EQ(0, list[0]);
  x = {0, 0.5, 0.505, 0};
  EXPECT_EQ(1, pool_select_violated(w, x.data(), nullptr, nullptr, list, &count, 4, 0.001, 3, nullptr));
  EXPECT_EQ(2, count) << "violation 0.005 with few entries";
  EXPECT_EQ(0, pool_select_violated(w, x.data(), nullptr, nullptr, list, &count, 4, 0.001, 2, nullptr));
  EXPECT_EQ(0, pool_select_violated(w, x.data(), nullptr, nullptr, list, &count, 4, 0.01, -1, nullptr));

  // Slack tests need a basis: cut 0 nonbasic, cut 1 basic.
  w->pLpOptions->nCutRowsInLp = 1;
  ASSERT_EQ(0, mdl_init_lp_solution(w));
  LpNlpSolution *s = w->pSolution;
  ASSERT_GE(s->nConsCap, m + 2);
  s->nBasisStatus = KX_STATUS_OPTIMAL;
  s->panRstatus[m] = -1;
  s->panRstatus[m + 1] = 0;
  x = {0, 0.1, 0.1, 0};
  EXPECT_EQ(0, pool_cut_is_slack(w, x.data(), 1, 0, 0.5, 0.5)) << "inactive without force";
  EXPECT_EQ(1, pool_cut_is_slack(w, x.data(), 1, 1, 0.5, 0.5)) << "threshold min(0.5, 1e-4)";
  EXPECT_EQ(0, pool_cut_is_slack(w, x.data(), 0, 1, 0.5, 0.5)) << "nonbasic row";
  const int one = 1;
  const char e = 'E';
  ASSERT_EQ(0, pool_set_senses(w, 1, &one, &e));
  EXPECT_EQ(0, pool_cut_is_slack(w, x.data(), 1, 1, 0.5, 0.5)) << "an 'E' cut is never slack";

  const double lb[4] = {0, 0, 0, 0}, ub[4] = {10, 1, 1, 1};
  const int three = 0;
  const double r3 = 3.0;
  ASSERT_EQ(0, pool_set_rhs(w, 1, &three, &r3));
  pool_update_bound_slack(w, 0, lb, ub);
  EXPECT_DOUBLE_EQ(3.0, pool_get_bound_slack(w, 0));
  EXPECT_DOUBLE_EQ(0.0, pool_get_bound_slack(w, 1));
  const double freeLb[4] = {0, 0, -1e30, 0};
  pool_update_bound_slack(w, 0, freeLb, ub);
  EXPECT_DOUBLE_EQ(1e30, pool_get_bound_slack(w, 0));
}

// A cut whose column is fixed only at the node keeps its stored row: the column enters
// the activity.  A column fixed in the global bounds is folded into the right-hand side.
TEST(UnitMipCutScans, FoldingOnlyGloballyFixedColumns) {
  Fixture f;
  KXmodel w = f.w();
  const int starts[2] = {0, 2};
  const int idx[2] = {1, 2};
  const double val[2] = {1, 1};
  const char sense = 'L';
  const double rhs = 1;
  const signed char st = 0;
  ASSERT_EQ(0, pool_add_cuts(w, 1, &st, &sense, starts, val, idx, &rhs, 0, -1));
  const double nodeLb[4] = {0, 1, 0, 0}, nodeUb[4] = {10, 1, 1, 1};
  const double rootLb[4] = {0, 0, 0, 0}, rootUb[4] = {10, 1, 1, 1};
  const std::vector<double> x = {0, 1, 0.3, 0};
  int list[2], count = 0;
  const CutFoldBounds global{rootLb, rootUb};
  EXPECT_EQ(1, pool_select_violated(w, x.data(), nodeLb, nodeUb, list, &count, 2, 0.1, -1, &global));
  const CutPool *p = w->pCutPool;
  EXPECT_DOUBLE_EQ(1.0, p->rhs[0]);
  EXPECT_DOUBLE_EQ(1.0, p->rows->value[0]) << "the stored row is untouched";

  const CutFoldBounds fixedToo{nodeLb, nodeUb};
  w->nCutPoolMergeCurrent = 1;
  EXPECT_EQ(1, pool_select_violated(w, x.data(), nodeLb, nodeUb, list, &count, 2, 0.1, -1, &fixedToo));
  EXPECT_DOUBLE_EQ(0.0, p->rhs[0]);
  EXPECT_DOUBLE_EQ(0.0, p->rows->value[0]);
  EXPECT_EQ(0, w->nCutPoolMergeCurrent);

  // Cleaning the newest cuts drops the zero entry, except in the cut named by keep.
  EXPECT_EQ(0, pool_fold_fixed_columns(w, 1, nodeLb, nodeUb, nullptr, 0));
  EXPECT_EQ(2, p->rows->begin[1]);
  EXPECT_EQ(1, pool_fold_fixed_columns(w, 1, nodeLb, nodeUb, nullptr, -1));
  EXPECT_EQ(1, p->rows->begin[1]);
}

TEST(UnitMipCutStrengthen, TinyCoefficientsReductionAndCommonStep) {
  Fixture f;
  CutWorkspace w = {};
  ASSERT_EQ(1, cut_workspace_alloc(&w, f.ctx(), 0));
  {
    // x1 + x2 + 1e-12 x0 <= 1.5: the tiny entry on a column at lower bound 0 goes, and
    // the binaries' coefficients come down to the gap: x1 + x2 <= 1 scaled by 1/2.
    const int idx[] = {1, 2, 0};
    double a[] = {1, 1, 1e-12};
    double rhs = 1.5;
    EXPECT_EQ(1, cut_strengthen_cut(3, a, nullptr, nullptr, nullptr, &rhs, idx, 1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    EXPECT_DOUBLE_EQ(0.5, a[0]);
    EXPECT_DOUBLE_EQ(0.5, a[1]);
    EXPECT_EQ(0.0, a[2]);
    EXPECT_DOUBLE_EQ(0.5, rhs);
  }
  {
    // 3 x1 + 3 x2 + 5 x3 >= 6 on binaries: no single column reaches 6, so the cut is
    // rounded to x1 + x2 + x3 >= 2 (a rounding that does not count as a change).
    const int idx[] = {1, 2, 3};
    double a[] = {3, 3, 5};
    double rhs = 6;
    EXPECT_EQ(0, cut_strengthen_cut(3, a, nullptr, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    for (double v : a) EXPECT_DOUBLE_EQ(1.0, v);
    EXPECT_DOUBLE_EQ(2.0, rhs);
    // Already strong: nothing changes.
    EXPECT_EQ(0, cut_strengthen_cut(3, a, nullptr, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    for (double v : a) EXPECT_DOUBLE_EQ(1.0, v);
    EXPECT_DOUBLE_EQ(2.0, rhs);
  }
  {
    // 2 x1 + 2 x2 + 2 x3 >= 3 with unbounded per-entry ranges (no rounding applies):
    // divided by the step 2, the right-hand side rounded up: x1 + x2 + x3 >= 2.
    const int idx[] = {1, 2, 3};
    const double ranges[] = {1e30, 1e30, 1e30};
    double a[] = {2, 2, 2};
    double rhs = 3;
    EXPECT_EQ(1, cut_strengthen_cut(3, a, nullptr, nullptr, ranges, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    for (double v : a) EXPECT_DOUBLE_EQ(1.0, v);
    EXPECT_DOUBLE_EQ(2.0, rhs);
  }
  cut_workspace_free(&w);
}

TEST(UnitMipCutStrengthen, RoomAboveTheRightHandSideGivesImpliedBounds) {
  Fixture f;
  CutWorkspace w = {};
  ASSERT_EQ(1, cut_workspace_alloc(&w, f.ctx(), 0));
  CutImpliedBounds list = {};
  w.boundChangeList = &list;
  {
    // x1 + x2 + 5 x0 >= 46, x0 integer in [0, 10]: x0 >= 9; the cut stays.
    const int idx[] = {1, 2, 0};
    double a[] = {1, 1, 5};
    double rhs = 46;
    EXPECT_EQ(0, cut_strengthen_cut(3, a, nullptr, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    EXPECT_DOUBLE_EQ(46, rhs);
    ASSERT_EQ(1, list.count);
    EXPECT_EQ(-1, list.codes[0]);
    EXPECT_DOUBLE_EQ(9, list.values[0]);
  }
  {
    // 7 x3 + x1 + x2 >= 8 on binaries: x3 = 1, and what is left is x1 + x2 >= 1.
    const int idx[] = {3, 1, 2};
    double a[] = {7, 1, 1};
    double rhs = 8;
    EXPECT_EQ(1, cut_strengthen_cut(3, a, nullptr, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST",
                                    f.ctx(), &w, 1));
    EXPECT_EQ(0.0, a[0]);
    EXPECT_DOUBLE_EQ(1, a[1]);
    EXPECT_DOUBLE_EQ(1, a[2]);
    EXPECT_DOUBLE_EQ(1, rhs);
    ASSERT_EQ(2, list.count);
    EXPECT_EQ(-4, list.codes[1]);
    EXPECT_DOUBLE_EQ(1, list.values[1]);
  }
  cut_workspace_free(&w);
}

// A continuous column known to take integer values (flag 8) whose bounds are not whole:
// its distance from the lower bound is not integral, so no integer rounding applies.
// On [0.5, 3.5] it takes 1, 2 or 3; reducing 2 x0 >= 1.4 to the gap in the shifted form
// would give x0 >= 1.5 and cut off x0 = 1.  With whole bounds the same cut becomes x0 >= 1.
TEST(UnitMipCutStrengthen, IntegerValuedColumnWithFractionalBoundsIsNotRounded) {
  for (const double lo : {0.5, 0.0}) {
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(miptest::rows({{1, 1}}, "G", {1}, {1, 1}, {lo, 0}, {lo + 3, 2}), "CI"));
    ASSERT_EQ(0, t.setup());
    t.ctx->lpdata.colFlags[0] |= 8u;
    CutWorkspace w = {};
    ASSERT_EQ(1, cut_workspace_alloc(&w, t.ctx, 0));
    ASSERT_DOUBLE_EQ(lo, w.lb[0]);
    const int idx[] = {0};
    double a[] = {2};
    double rhs = 1.4;
    (void)cut_strengthen_cut(1, a, nullptr, nullptr, nullptr, &rhs, idx, -1, 1e-6, "TEST", t.ctx, &w, 1);
    ASSERT_GT(a[0], 0.0) << "lower bound " << lo;
    const double least = rhs / a[0];
    if (lo == 0.5) {
      EXPECT_LE(least, 1.0 + 1e-9) << "x0 = 1 is cut off";
    } else {
      EXPECT_NEAR(1.0, least, 1e-9);
    }
    cut_workspace_free(&w);
  }
}

// A cut over variables shifted to lower bound 0 (per-entry ranges) on a column x0 in
// [2, 6]: the bounds the room above the right-hand side implies are the column's, not
// the shifted variable's, and a column moved to its top leaves its range, not its upper
// bound, in the right-hand side.
TEST(UnitMipCutStrengthen, ShiftedCutImpliesTheColumnsOwnBounds) {
  miptest::MipWork t;
  ASSERT_EQ(0, t.load(miptest::rows({{1, 1}}, "G", {1}, {1, 1}, {2, 0}, {6, 1}), "IB"));
  ASSERT_EQ(0, t.setup());
  CutWorkspace w = {};
  ASSERT_EQ(1, cut_workspace_alloc(&w, t.ctx, 0));
  ASSERT_DOUBLE_EQ(2, w.lb[0]);
  CutImpliedBounds list = {};
  w.boundChangeList = &list;
  const int idx[] = {0, 1};
  const double ranges[] = {4, 1};
  {
    // -z0 + x1 >= -1 with z0 = x0 - 2 in [0, 4]: z0 <= 2, so x0 <= 4.
    double a[] = {-1, 1};
    double rhs = -1;
    (void)cut_strengthen_cut(2, a, nullptr, nullptr, ranges, &rhs, idx, -1, 1e-6, "TEST", t.ctx, &w, 1);
    ASSERT_EQ(1, list.count);
    EXPECT_EQ(0, list.codes[0]);  // the upper bound of column 0
    EXPECT_DOUBLE_EQ(4, list.values[0]);
  }
  {
    // 5 z0 + x1 >= 20.5: z0 = 4 (x0 = 6) and x1 = 1; what is left of the cut is 0 >= -0.5.
    double a[] = {5, 1};
    double rhs = 20.5;
    (void)cut_strengthen_cut(2, a, nullptr, nullptr, ranges, &rhs, idx, -1, 1e-6, "TEST", t.ctx, &w, 1);
    ASSERT_EQ(3, list.count);
    EXPECT_EQ(-1, list.codes[1]);
    EXPECT_DOUBLE_EQ(6, list.values[1]);
    EXPECT_EQ(0.0, a[0]);
    EXPECT_DOUBLE_EQ(-0.5, rhs);
  }
  cut_workspace_free(&w);
}
