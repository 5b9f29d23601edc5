// Elimination kernels and the 'eli' pass on small working models: the pivot rules
// (threshold, tiny coefficients, implied freeness from the counters), the acceptance
// check (bounds moved onto the other column of a doubleton row, tiny, small and large
// new coefficients, short rows, start basis), the substitution (costs, right-hand
// sides, both matrix copies, counters, fill-in), and the pass: singleton rows, the
// first mode, models without equalities, and the state it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "unit_presolve_support.h"
#include "presolve/pass_eli_kernel.h"

namespace {

constexpr double INF = 1e30;

struct Work : presolvetest::PresolveWork {
  EliWork wk;
  // Dense rows; types gives each row's sense.
  Work(const std::vector<std::vector<double>> &a, const char *types, const std::vector<double> &b,
       const std::vector<double> &c, const std::vector<double> &l, const std::vector<double> &u)
      : PresolveWork(a, types, b, c, l, u, KX_MIN) {
    w.coefTol = 1e-10;
    rec.model = model;
    pre_eli_work_init(&ctx, &wk);
  }
  // Live coefficient of column j in row i read from the column-wise copy.
  double col_coef(int i, int j) const {
    double v = 0.0;
    for (const BbEntry &e : w.colMatrix[j])
      if (e.index == i) v += e.value;
    return v;
  }
  double row_coef(int i, int j) const {
    double v = 0.0;
    for (const BbEntry &e : w.rowMatrix[i])
      if (e.index == j) v += e.value;
    return v;
  }
  // The kernels on column j: gather, pivot, check; *fill and *need from the check.
  struct Try {
    int ok = 0, isFree = 0, pivot = -1, accepted = 0, fill = 0, need = 0;
    double apj = 0.0;
  };
  Try attempt(int j, int maxRowLen = 100, int fillBase = 20) {
    Try t;
    pre_eli_gather_col(&ctx, &wk, j, &wk.col, true);
    t.ok = pre_eli_choose_pivot(&ctx, &wk, j, wk.col, maxRowLen, fillBase, 0.001, 2, &t.isFree,
                                &t.pivot);
    if (t.ok) {
      pre_eli_gather_row(&ctx, &wk, t.pivot, &wk.row);
      t.apj = wk.col.value[wk.colPos[t.pivot] - 1];
      t.accepted = pre_eli_check(&ctx, &wk, t.pivot, j, &t.fill, &t.need, wk.col, wk.row, t.apj,
                                 t.isFree);
    }
    return t;
  }
  // Check of substituting j through row p, bypassing the pivot choice.
  int check(int p, int j, int isFree, int *fill = nullptr, int *need = nullptr) {
    pre_eli_gather_col(&ctx, &wk, j, &wk.col, true);
    pre_eli_gather_row(&ctx, &wk, p, &wk.row);
    const double apj = wk.col.value[wk.colPos[p] - 1];
    int f = 0, nd = 0;
    const int r = pre_eli_check(&ctx, &wk, p, j, &f, &nd, wk.col, wk.row, apj, isFree);
    pre_eli_clear_map(&wk, wk.col);
    if (fill) *fill = f;
    if (need) *need = nd;
    return r;
  }
  // Substitution of j through row p (gathered as by the pass); the fix candidate.
  int substitute(int p, int j, int isFree) {
    pre_eli_gather_col(&ctx, &wk, j, &wk.col, true);
    pre_eli_gather_row(&ctx, &wk, p, &wk.row);
    const double apj = wk.col.value[wk.colPos[p] - 1];
    int fix = -2;
    pre_eli_substitute(&ctx, &wk, p, j, wk.col, wk.row, apj, isFree, &fix);
    pre_eli_clear_map(&wk, wk.col);
    w.rowFlags[p] |= BB_ROW_REMOVED;
    return fix;
  }
};

// Every live row's kept counters against a rebuild from scratch, and the two copies
// of the matrix against each other (live entries only, each once).
void expect_consistent(Work &k) {
  BbLpData &w = k.w;
  for (int i = 0; i < w.nRows; ++i) {
    if (w.rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_INEXACT)) continue;
    const int nnz = w.termCount[i], fmin = w.minCount[i], fmax = w.maxCount[i];
    const double rmin = w.minResidual[i], rmax = w.maxResidual[i];
    prop_activity_reset_row(&w, i, k.ctx.rhs.data(), k.ctx.colCount);
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(nnz, w.termCount[i]);
    EXPECT_EQ(fmin, w.minCount[i]);
    EXPECT_EQ(fmax, w.maxCount[i]);
    EXPECT_NEAR(rmin, w.minResidual[i], 1e-9 * (1 + std::fabs(rmin)));
    EXPECT_NEAR(rmax, w.maxResidual[i], 1e-9 * (1 + std::fabs(rmax)));
  }
  std::map<std::pair<int, int>, double> byCol, byRow;
  for (int j = 0; j < w.nCols; ++j) {
    if (k.ctx.colCount[j] < 0) continue;
    int live = 0;
    for (const BbEntry &e : w.colMatrix[j]) {
      if (e.value == 0.0 || (w.rowFlags[e.index] & BB_ROW_REMOVED)) continue;
      ++live;
      EXPECT_TRUE(byCol.emplace(std::make_pair(e.index, j), e.value).second) << "duplicate";
    }
    EXPECT_EQ(live, k.ctx.colCount[j]) << "column " << j;
  }
  for (int i = 0; i < w.nRows; ++i) {
    if (w.rowFlags[i] & BB_ROW_REMOVED) continue;
    for (const BbEntry &e : w.rowMatrix[i]) {
      if (e.value == 0.0 || k.ctx.colCount[e.index] < 0) continue;
      EXPECT_TRUE(byRow.emplace(std::make_pair(i, e.index), e.value).second) << "duplicate";
    }
  }
  EXPECT_EQ(byCol, byRow);
}

// After the pass: the row-wise copy is the transpose of the column-wise copy and
// neither holds entries of removed rows or columns or zeros.
void expect_clean(const Work &k) {
  const BbLpData &w = k.w;
  std::vector<std::vector<BbEntry>> t(w.nRows);
  for (int j = 0; j < w.nCols; ++j) {
    if (k.ctx.colCount[j] < 0) {
      EXPECT_TRUE(w.colMatrix[j].empty());
    }
    EXPECT_EQ(static_cast<int>(w.colMatrix[j].size()), std::max(k.ctx.colCount[j], 0));
    for (const BbEntry &e : w.colMatrix[j]) {
      EXPECT_NE(e.value, 0.0);
      EXPECT_FALSE(w.rowFlags[e.index] & BB_ROW_REMOVED);
      t[e.index].push_back({j, e.value});
    }
  }
  for (int i = 0; i < w.nRows; ++i) {
    ASSERT_EQ(w.rowMatrix[i].size(), t[i].size()) << "row " << i;
    for (size_t q = 0; q < t[i].size(); ++q) {
      EXPECT_EQ(w.rowMatrix[i][q].index, t[i][q].index);
      EXPECT_EQ(w.rowMatrix[i][q].value, t[i][q].value);
    }
  }
}

}  // namespace

// A pivot below 0.001 of its row's largest coefficient is refused in a row of five
// entries, taken at 1e-5 of it in rows of three or four, and always in a doubleton.
TEST(PresolveEliKernel, PivotThresholdDependsOnRowLength) {
  struct Case { int len; double a; bool pivot; };
  for (const Case &t : {Case{5, 5e-4, false}, Case{5, 2e-3, true}, Case{4, 2e-5, true},
                        Case{3, 2e-5, true}, Case{3, 5e-6, false}, Case{2, 1e-6, true}}) {
    SCOPED_TRACE(std::to_string(t.len) + " " + std::to_string(t.a));
    std::vector<double> row(t.len, 1.0), c(t.len, 0.0), l(t.len, 0.0), u(t.len, 1.0);
    row[0] = t.a;
    l[0] = -INF;
    u[0] = INF;
    Work k({row}, "E", {1}, c, l, u);
    const Work::Try r = k.attempt(0);
    EXPECT_EQ(r.pivot, t.pivot ? 0 : -1);
    EXPECT_EQ(r.ok, t.pivot ? 1 : 0);
    EXPECT_EQ(r.isFree, 1);
  }
}

// Coefficients 1e-9 and 1.0 in one free column, in either order: through the 1.0 entry
// the column's smallest coefficient is too small, through the 1e-9 entry the largest
// is too large.  A bounded column whose only equality has three entries stays too.
TEST(PresolveEliKernel, UnsafePivotsAreRefused) {
  for (const bool tinyFirst : {true, false}) {
    SCOPED_TRACE(tinyFirst);
    const double a0 = tinyFirst ? 1e-9 : 1.0, a1 = tinyFirst ? 1.0 : 1e-9;
    Work k({{a0, 1, 0}, {a1, 0, 1}}, "EE", {1, 2}, {1, 1, 1}, {-INF, 0, 0}, {INF, 5, 5});
    EXPECT_EQ(k.attempt(0).ok, 0);
  }
  Work k({{1, 1, 1}}, "E", {2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1});
  const Work::Try r = k.attempt(0);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.isFree, 0);
}

// x0 in [0, 10] with x0 + x1 + x2 = 4, x1, x2 in [0, 1]: the row keeps x0 in [2, 4],
// so x0 is implied free and may go through the three-entry row.  With the row's
// counters flagged inexact they are not used and x0 stays bounded; a range tighter
// than 100 feasibility tolerances is never treated as free.
TEST(PresolveEliKernel, ImpliedFreeFromTheRowCounters) {
  {
    Work k({{1, 1, 1}}, "E", {4}, {1, 0, 0}, {0, 0, 0}, {10, 1, 1});
    const Work::Try r = k.attempt(0);
    EXPECT_EQ(r.isFree, 1);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.pivot, 0);
    EXPECT_TRUE(k.wk.colMark[0] & ELI_COL_EXAMINED);
    EXPECT_TRUE(k.wk.colMark[0] & ELI_COL_FREE);
  }
  {
    Work k({{1, 1, 1}}, "E", {4}, {1, 0, 0}, {0, 0, 0}, {10, 1, 1});
    k.w.rowFlags[0] |= BB_ROW_INEXACT;
    const Work::Try r = k.attempt(0);
    EXPECT_EQ(r.isFree, 0);
    EXPECT_EQ(r.ok, 0);
    EXPECT_FALSE(k.wk.colMark[0] & ELI_COL_FREE);
  }
  // The row keeps x0 in [2, 2 + 1e-6]: within [2, 2 + 5e-6] that is not free (a range
  // below 100 feasibility tolerances), within [2, 2 + 5e-4] it is.
  for (const double width : {5e-6, 5e-4}) {
    Work k({{1, 1, 1}}, "E", {4}, {1, 0, 0}, {2, 1 - 1e-6, 1}, {2 + width, 1, 1});
    EXPECT_EQ(k.attempt(0).isFree, width > 1e-5 ? 1 : 0) << width;
  }
}

// x0 + x1 = 10 with x0 in [0, 4]: x0 goes and x1 in [0, 8] becomes [6, 8]; with x1 in
// [7, 9] the row keeps x0 inside its bounds (implied free) and x1 stays [7, 9]; with
// x1 in [11, 12] the intersection [11, 12] and [6, 10] is empty and the check refuses.
TEST(PresolveEliKernel, DoubletonRowMovesBoundsOntoTheOtherColumn) {
  struct Row { double lk, uk, wantL, wantU; bool ok, isFree; };
  for (const Row &t : {Row{0, 8, 6, 8, true, false}, Row{7, 9, 7, 9, true, true},
                      Row{11, 12, 11, 12, false, false}}) {
    SCOPED_TRACE(t.lk);
    Work k({{1, 1}, {2, 1}}, "EG", {10, 1}, {3, 1}, {0, t.lk}, {4, t.uk});
    const Work::Try r = k.attempt(0, 2);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.pivot, 0);
    EXPECT_EQ(r.isFree, t.isFree);
    EXPECT_EQ(r.accepted, t.ok);
    pre_eli_clear_map(&k.wk, k.wk.col);
    if (!t.ok) continue;
    EXPECT_EQ(k.substitute(0, 0, r.isFree), -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], t.wantL);
    EXPECT_DOUBLE_EQ(k.ctx.ub[1], t.wantU);
    // 3 x0 + x1 = 3 (10 - x1) + x1: cost of x1 is -2, constant 30.
    EXPECT_DOUBLE_EQ(k.ctx.cost[1], -2.0);
    EXPECT_DOUBLE_EQ(k.w.objConstant, 30.0);
    // Row 1: 2 (10 - x1) + x1 >= 1 becomes -x1 >= -19, in both copies.
    EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -19.0);
    EXPECT_DOUBLE_EQ(k.col_coef(1, 1), -1.0);
    EXPECT_DOUBLE_EQ(k.row_coef(1, 1), -1.0);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    EXPECT_EQ(k.ctx.colCount[1], 1);
    expect_consistent(k);
  }
}

// The bounds that meet within the zero tolerance make the other column a fix
// candidate: x0 in [0, 2], x1 in [5, 9] with x0 + x1 = 5 leave x1 in [5, 5].
TEST(PresolveEliKernel, DoubletonTransferReportsAFixedColumn) {
  Work k({{1, 1}, {1, 2}}, "EL", {5, 20}, {1, 1}, {0, 5}, {2, 9});
  const Work::Try r = k.attempt(0, 2);
  ASSERT_EQ(r.ok, 1);
  ASSERT_EQ(r.accepted, 1);
  pre_eli_clear_map(&k.wk, k.wk.col);
  EXPECT_EQ(k.substitute(0, 0, r.isFree), 1);
  EXPECT_DOUBLE_EQ(k.ctx.lb[1], 5.0);
  EXPECT_DOUBLE_EQ(k.ctx.ub[1], 5.0);
  expect_consistent(k);
}

// New coefficients d = a_rk - a_rj a_pk / a_pj in a row with largest magnitude 1: one
// below tiny (1e-15 here) cancels the entry, one between tiny and small (1e-7) is
// refused, one above small is kept.
TEST(PresolveEliKernel, TinyCancelsSmallIsRefused) {
  struct Case { double delta; int ok; int fillChange; };
  const double eps = std::ldexp(1.0, -52);
  for (const Case &t : {Case{eps, 1, -1}, Case{1e-9, 0, 0}, Case{1e-6, 1, 0}}) {
    SCOPED_TRACE(t.delta);
    // Pivot row: x0 + x1 = 1 (x0 free); row 1: x0 + (1 + delta) x1 + x2 = 2.
    Work k({{1, 1, 0}, {1, 1 + t.delta, 1}}, "EE", {1, 2}, {0, 0, 0}, {-INF, 0, 0},
           {INF, 5, 5});
    int fill = 0, need = 0;
    EXPECT_EQ(k.check(0, 0, 1, &fill, &need), t.ok);
    if (!t.ok) {
      continue;
    }
    EXPECT_EQ(fill, 1 - 2 - 2 + t.fillChange);
    EXPECT_EQ(need, 0);
    k.substitute(0, 0, 1);
    EXPECT_EQ(k.ctx.colCount[1], t.fillChange < 0 ? 0 : 1);
    EXPECT_EQ(k.col_coef(1, 1), t.fillChange < 0 ? 0.0 : (1 + t.delta) - 1.0);
    EXPECT_EQ(k.row_coef(1, 1), k.col_coef(1, 1));
    EXPECT_EQ((k.w.rowFlags[1] & ELI_ROW_DROPPED) != 0, t.fillChange < 0);
    expect_consistent(k);
  }
}

// A new coefficient of 5e4 in a row whose largest magnitude is 1 is refused in a row
// of five entries (limit max(1, 10) * 100 = 1000) but accepted in a row of three.
TEST(PresolveEliKernel, LargeNewCoefficientOnlyInShortRows) {
  for (const int len : {5, 3}) {
    SCOPED_TRACE(len);
    const int n = 2 + len - 1;
    std::vector<std::vector<double>> a(2, std::vector<double>(n, 0.0));
    a[0][0] = 1.0;
    a[0][1] = 5e4;  // pivot row x0 + 5e4 x1 = 1
    a[1][0] = -1.0;
    for (int q = 2; q < n; ++q) a[1][q] = 1.0;
    std::vector<double> c(n, 0.0), l(n, 0.0), u(n, 1.0);
    l[0] = -INF;
    u[0] = INF;
    Work k(a, "EE", {1, 0}, c, l, u);
    int fill = 0, need = 0;
    EXPECT_EQ(k.check(0, 0, 1, &fill, &need), len == 3 ? 1 : 0);
    EXPECT_EQ(need, 1);
  }
}

// A fill-in coefficient of at most 10 zt is not stored, though the check (in a row of
// tiny coefficients) accepts it.
TEST(PresolveEliKernel, FillInAtTheDropThresholdIsNotStored) {
  // Pivot row x0 + 5e-7 x1 = 1; row 1: 1e-3 x0 + 1e-3 x2 = 0: x1 would enter row 1
  // with -5e-10.
  Work k({{1, 5e-7, 0}, {1e-3, 0, 1e-3}}, "EE", {1, 0}, {0, 0, 0}, {-INF, 0, 0}, {INF, 1, 1});
  int fill = 0, need = 0;
  ASSERT_EQ(k.check(0, 0, 1, &fill, &need), 1);
  EXPECT_EQ(need, 1);
  k.substitute(0, 0, 1);
  EXPECT_EQ(k.col_coef(1, 1), 0.0);
  EXPECT_EQ(k.ctx.colCount[1], 0);
  EXPECT_EQ(k.w.termCount[1], 1);
  expect_consistent(k);
}

// With a start basis only a basic column goes, and only through a row whose slack is
// nonbasic.
TEST(PresolveEliKernel, StartBasisRule) {
  struct Case { int col, row, ok; };
  for (const Case &t : {Case{0, -1, 1}, Case{-1, -1, 0}, Case{0, 0, 0}}) {
    Work k({{1, 1, 1}, {1, 0, 1}}, "EE", {3, 2}, {1, 0, 0}, {-INF, 0, 0}, {INF, 5, 5});
    k.ctx.colBasis = {t.col, -1, -1};
    k.ctx.rowBasis = {t.row, -1};
    EXPECT_EQ(k.check(0, 0, 1), t.ok) << t.col << " " << t.row;
  }
}

// A free column substituted through a longer row: fill-in enters the other row (in
// both copies and the counters) and an entry that cancels leaves it.
TEST(PresolveEliKernel, FreeColumnSubstitutionWithFillAndCancellation) {
  // Row 0: x0 + x1 + x2 = 4; row 1: x0 + x1 + x3 >= 1.
  Work k({{1, 1, 1, 0}, {1, 1, 0, 1}}, "EG", {4, 1}, {1, 0, 0, 0}, {-INF, 0, 0, 0},
         {INF, 5, 5, 5});
  const Work::Try r = k.attempt(0);
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.isFree, 1);
  ASSERT_EQ(r.accepted, 1);
  // x1's entry in row 1 cancels, x2's is new: the net change is the pivot row and column.
  EXPECT_EQ(r.fill, 1 - 2 - 3 - 1 + 1);
  EXPECT_EQ(r.need, 1);
  pre_eli_clear_map(&k.wk, k.wk.col);
  k.substitute(r.pivot, 0, 1);
  EXPECT_EQ(k.ctx.colCount[1], 0);
  EXPECT_EQ(k.ctx.colCount[2], 1);
  EXPECT_DOUBLE_EQ(k.col_coef(1, 2), -1.0);
  EXPECT_DOUBLE_EQ(k.row_coef(1, 2), -1.0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -3.0);
  EXPECT_DOUBLE_EQ(k.ctx.cost[1], -1.0);
  EXPECT_DOUBLE_EQ(k.ctx.cost[2], -1.0);
  EXPECT_DOUBLE_EQ(k.w.objConstant, 4.0);
  expect_consistent(k);
}

// A singleton equality 2 x = b with x in [0, 1]: beyond the feasibility tolerance the
// pass reports infeasibility; within it the column is fixed at the nearer bound with
// record 3 and the row goes with record 2.
TEST(PresolveEliPass, SingletonRows) {
  struct Case { double b; int infeasible; double x; };
  for (const Case &t : {Case{4, 1, 0}, Case{2 + 1e-7, 0, 1}, Case{1, 0, 0.5}}) {
    SCOPED_TRACE(t.b);
    Work k({{2, 0}, {1, 1}}, "EL", {t.b, 3}, {1, 1}, {0, 0}, {1, 5});
    int inf = -1;
    const int r = pre_eliminate(&k.ctx, 0, 0, 1000, &inf);
    EXPECT_EQ(inf, t.infeasible);
    expect_clean(k);
    if (t.infeasible) continue;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    EXPECT_DOUBLE_EQ(k.ctx.lb[0], t.x);
    EXPECT_TRUE(k.w.rowFlags[0] & BB_ROW_REMOVED);
    EXPECT_DOUBLE_EQ(k.ctx.rhs[1], 3 - t.x);
    const int *top = k.rec.intStack + k.rec.intTop;
    EXPECT_EQ(top[-1], LPU_ROW_REMOVED);
    EXPECT_EQ(top[-2], 0);
    EXPECT_EQ(top[-3], LPU_COL_FIXED);
    EXPECT_EQ(k.ctx.counts.rows, 1);
    EXPECT_EQ(k.ctx.counts.cols, 1);
    EXPECT_EQ(k.ctx.counts.nnz, 1);
    expect_consistent(k);
  }
}

// The pass on a doubleton row pushes record 5 with the other column as partner under
// the removed-row record; a free column goes without partner.
TEST(PresolveEliPass, DoubletonRowRecords) {
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free);
    Work k({{1, 1}, {2, 1}}, "EG", {10, 1}, {3, 1}, {free ? -INF : 0, 0}, {free ? INF : 4, 8});
    int inf = 0;
    EXPECT_EQ(pre_eliminate(&k.ctx, 0, 0, 1000, &inf), 1);
    EXPECT_EQ(inf, 0);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    const int *top = k.rec.intStack + k.rec.intTop;
    EXPECT_EQ(top[-1], LPU_ROW_REMOVED);
    EXPECT_EQ(top[-2], 0);
    EXPECT_EQ(top[-3], LPU_COL_FROM_ROW);
    EXPECT_EQ(top[-4], 0);                // pivot row
    EXPECT_EQ(top[-5], free ? -1 : 1);    // partner column
    EXPECT_EQ(top[-6], 0);                // substituted column
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], free ? 0.0 : 6.0);
    expect_clean(k);
    expect_consistent(k);
  }
}

// The first mode takes only columns with one live entry: the free singleton x0 goes,
// the free column x3 of two rows waits for the full mode.
TEST(PresolveEliPass, FirstModeTakesOnlySingletonColumns) {
  //        x0 x1 x2 x3 x4 x5
  Work k({{1, 1, 1, 0, 0, 0},
          {0, 1, 0, 1, 1, 0},
          {0, 0, 1, 1, 0, 1}},
         "EEE", {3, 2, 2}, {1, 1, 1, 1, 1, 1}, {-INF, 0, 0, -INF, 0, 0},
         {INF, 5, 5, INF, 5, 5});
  int inf = 0;
  EXPECT_EQ(pre_eliminate(&k.ctx, 1, 0, 1000, &inf), 1);
  EXPECT_EQ(k.ctx.colCount[0], -1);
  EXPECT_GE(k.ctx.colCount[3], 0);
  EXPECT_EQ(k.ctx.counts.cols, 5);
  expect_clean(k);
  expect_consistent(k);
  EXPECT_EQ(pre_eliminate(&k.ctx, 1, 0, 1000, &inf), 0);
  EXPECT_EQ(pre_eliminate(&k.ctx, 0, 0, 1000, &inf), 1);
  EXPECT_EQ(k.ctx.colCount[3], -1);
  expect_clean(k);
  expect_consistent(k);
}

// Columns of nonlinear terms, integer columns and fixed columns are never the column
// that goes: the free singleton x0 stays when marked; a fixed x0 in a doubleton row
// lets the other column go through the row instead.
TEST(PresolveEliPass, MarkedAndFixedColumnsStay) {
  for (const int mark : {0, 1, 2}) {
    SCOPED_TRACE(mark);
    Work k({{1, 1, 1}, {0, 1, -1}}, "EL", {3, 1}, {1, 1, 1}, {-INF, 0, 0}, {INF, 5, 5});
    signed char isInt[3] = {1, 0, 0};
    if (mark == 0) k.w.colFlags[0] |= BB_ROW_NONLINEAR;
    if (mark == 1) k.ctx.isInt = isInt;
    int inf = 0;
    EXPECT_EQ(pre_eliminate(&k.ctx, mark == 2 ? 1 : 0, 0, 1000, &inf), mark == 2 ? 1 : 0);
    EXPECT_EQ(k.ctx.colCount[0] < 0, mark == 2);
    expect_clean(k);
  }
  Work k({{1, 1}, {1, 2}}, "EL", {3, 8}, {1, 1}, {1, 0}, {1, 5});
  int inf = 0;
  EXPECT_EQ(pre_eliminate(&k.ctx, 0, 0, 1000, &inf), 1);
  EXPECT_EQ(k.ctx.colCount[1], -1);
  // x1 = 3 - x0 goes with x0 as partner; the bounds it leaves on x0 are a point, so x0
  // is taken out too (record 3 on top of the removed row and record 5).
  EXPECT_EQ(k.ctx.colCount[0], -1);
  const int *top = k.rec.intStack + k.rec.intTop;
  EXPECT_EQ(top[-1], LPU_COL_FIXED);
  EXPECT_EQ(top[-2], 0);
  EXPECT_EQ(top[-8], LPU_ROW_REMOVED);
  EXPECT_EQ(top[-10], LPU_COL_FROM_ROW);
  EXPECT_EQ(top[-12], 0);  // partner
  EXPECT_EQ(top[-13], 1);  // the substituted column
  EXPECT_DOUBLE_EQ(k.ctx.lb[0], 1.0);
  // x0 + 2 (3 - x0) <= 8 is -x0 <= 2, and x0 = 1 leaves 0 <= 3.
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], 3.0);
  expect_consistent(k);
  expect_clean(k);
}

// Without equality rows nothing changes; the matrices come back as the transpose of
// each other, and nothing is pushed.
TEST(PresolveEliPass, NoEqualityRowsChangeNothing) {
  Work k({{1, 2, 0}, {0, 1, 1}, {3, 0, 1}}, "LGL", {4, 1, 6}, {1, -1, 2}, {-INF, 0, 0},
         {INF, 5, 5});
  // Leave the row-wise copy stale on purpose: the pass must rebuild it.
  k.w.rowMatrix[0].clear();
  const auto cols = k.w.colMatrix;
  int inf = 0;
  EXPECT_EQ(pre_eliminate(&k.ctx, 0, 0, 1000, &inf), 0);
  EXPECT_EQ(pre_eliminate(&k.ctx, 1, 0, 1000, &inf), 0);
  EXPECT_EQ(inf, 0);
  EXPECT_EQ(k.rec.intTop, 0);
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(k.w.colMatrix[j].size(), cols[j].size());
    for (size_t q = 0; q < cols[j].size(); ++q) EXPECT_EQ(k.w.colMatrix[j][q].value, cols[j][q].value);
  }
  expect_clean(k);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(k.w.rowFlags[i] & (ELI_ROW_LISTED | ELI_ROW_DROPPED));
  // With compactFirst, stale entries (here of a removed row) go and each column lists
  // its rows in ascending order.
  k.w.rowFlags[1] |= BB_ROW_REMOVED;
  std::reverse(k.w.colMatrix[2].begin(), k.w.colMatrix[2].end());
  EXPECT_EQ(pre_eliminate(&k.ctx, 0, 1, 1000, &inf), 0);
  expect_clean(k);
  EXPECT_EQ(k.ctx.colCount[1], 1);
  ASSERT_EQ(k.w.colMatrix[2].size(), 1u);
  EXPECT_EQ(k.w.colMatrix[2][0].index, 2);
  EXPECT_EQ(k.w.colMatrix[0][0].index, 0);
  EXPECT_EQ(k.w.colMatrix[0][1].index, 2);
}

// Random sparse models with many equality rows: after the pass both copies agree, the
// counters agree with a rebuild, the candidate flags are gone, and the undo stack
// holds one record 5 per substituted column.
TEST(PresolveEliPass, RandomModelsLeaveConsistentData) {
  std::mt19937 gen(4711u);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  int changedModels = 0;
  for (int t = 0; t < 60; ++t) {
    SCOPED_TRACE(t);
    const int m = 8 + static_cast<int>(gen() % 30), n = m + static_cast<int>(gen() % 20);
    std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
    std::string types(m, 'E');
    for (int i = 0; i < m; ++i) {
      const int len = 1 + static_cast<int>(gen() % 4);
      for (int q = 0; q < len; ++q) a[i][gen() % n] = std::round(U(gen) * 8) / 2 + 0.25;
      if (gen() % 4 == 0) types[i] = gen() % 2 ? 'L' : 'G';
    }
    // Right-hand sides from a point inside the bounds, so that the rows can hold.
    std::vector<double> b(m, 0.0), c(n), l(n), u(n), x(n);
    for (int j = 0; j < n; ++j) {
      c[j] = std::round(U(gen) * 5);
      const int kind = static_cast<int>(gen() % 5);
      l[j] = kind == 0 ? -INF : -std::round(std::fabs(U(gen)) * 5);
      u[j] = kind == 0 || kind == 1 ? INF : std::round(std::fabs(U(gen)) * 5) + 1;
      x[j] = std::max(l[j], std::min(u[j], std::round(U(gen) * 4)));
    }
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < n; ++j) b[i] += a[i][j] * x[j];
      if (types[i] == 'L') b[i] += 1;
      if (types[i] == 'G') b[i] -= 1;
    }
    Work k(a, types.c_str(), b, c, l, u);
    const int cols0 = k.ctx.counts.cols;
    int inf = 0;
    int r = pre_eliminate(&k.ctx, 1, 0, 1000, &inf);
    if (!inf && r == 0) r = pre_eliminate(&k.ctx, 0, 0, 1000, &inf);
    EXPECT_EQ(inf, 0);
    expect_clean(k);
    expect_consistent(k);
    int substituted = 0, fixed = 0;
    for (int pos = k.rec.intTop; pos >= 1;) {
      const int type = k.rec.intStack[pos - 1];
      if (type == LPU_ROW_REMOVED) {
        pos -= 2;
      } else if (type == LPU_COL_FIXED) {
        const int kk = k.rec.intStack[pos - 4];
        pos -= (kk < 0 ? ~kk : kk) + 6;
        ++fixed;
      } else {
        ASSERT_EQ(type, LPU_COL_FROM_ROW);
        const int nr = k.rec.intStack[pos - 6], nj = k.rec.intStack[pos - 5];
        const int kc = k.rec.intStack[pos - 3];
        pos -= 6 + nr + nj - 1 + (kc >= 0 ? k.rec.intStack[pos - 7] : 0);
        ++substituted;
      }
    }
    EXPECT_EQ(cols0 - k.ctx.counts.cols, substituted + fixed);
    for (int i = 0; i < k.w.nRows; ++i)
      EXPECT_FALSE(k.w.rowFlags[i] & (ELI_ROW_LISTED | ELI_ROW_DROPPED));
    if (r) ++changedModels;
  }
  EXPECT_GT(changedModels, 40);
}
