// Postsolve rules of single undo records, on hand-made stacks over a small model.
#include <gtest/gtest.h>

#include <vector>

#include "unit_presolve_support.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_unwind.h"

namespace {

struct Fixture : presolvetest::HandStack {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Fixture(int rows, int cols, const std::vector<int> &beg, const std::vector<int> &idx,
          const std::vector<double> &val, const std::vector<double> &c,
          const std::vector<double> &b, const char *types, const std::vector<double> &l,
          const std::vector<double> &u) {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    EXPECT_EQ(KXloadLPData(model, rows, cols, KX_MIN, 0.0, c.data(), b.data(), types,
                           beg[cols], beg.data(), nullptr, val.data(), idx.data(), l.data(),
                           u.data()), 0);
    rec.nCols = cols;
    rec.nRows = rows;
    rec.objSense = 1.0;
    rec.basisWanted = 1;
  }
  ~Fixture() {
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
};

}  // namespace

// x0 + 2 x1 = 4: x1 was computed from the row and the row removed; the reduced model
// holds x0 alone.  The column becomes basic, the row nonbasic, and the row's dual
// prices x1 out.
TEST(PresolveUnwind, ColumnFromEqualityRowWithoutPartner) {
  Fixture f(1, 2, {0, 1, 2}, {0, 0}, {1, 2}, {1, 3}, {4}, "E", {0, 0}, {10, 10});
  f.ints({0, 1, 2, 1, 1, -1, 0, LPU_COL_FROM_ROW});
  f.reals({1, 2, 3, 4, 10, 0});
  f.ints({0, LPU_ROW_REMOVED});
  f.ints({0, 1, LPU_COL_MAP, 0, LPU_ROW_MAP});
  std::vector<double> x(2), s(1), y(1), d(2);
  std::vector<int> cs(2), rs(1);
  const double rx[] = {0.0}, rd[] = {-0.5};
  const int rcs[] = {-1};
  ASSERT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(), cs.data(),
                             rs.data(), rx, nullptr, nullptr, rd, rcs, nullptr), 1);
  EXPECT_DOUBLE_EQ(x[1], 2.0);
  EXPECT_DOUBLE_EQ(y[0], 1.5);
  EXPECT_DOUBLE_EQ(d[0], -0.5);
  EXPECT_DOUBLE_EQ(d[1], 0.0);
  EXPECT_DOUBLE_EQ(s[0], 0.0);
  EXPECT_EQ(cs[1], 0);
  EXPECT_EQ(rs[0], -1);
}

// Merged parallel columns with a negative ratio and a free j1: the value of j2 falls
// back to its own lower bound and j1 takes the rest.
TEST(PresolveUnwind, MergedColumnsWithNegativeRatio) {
  Fixture f(1, 2, {0, 1, 2}, {0, 0}, {1, -1}, {0, 0}, {3}, "E", {-1e30, 0}, {1e30, 5});
  f.ints({0, 1, LPU_COLS_MERGED});
  f.reals({0, -1e30, 1e30, 0, 5, -1});
  f.ints({1, 1, LPU_COL_MAP, 0, 1, LPU_ROW_MAP});
  std::vector<double> x(2), s(1), y(1), d(2);
  const double rx[] = {3.0}, rd[] = {0.0}, ry[] = {0.0}, rsl[] = {0.0};
  ASSERT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(), nullptr,
                             nullptr, rx, rsl, ry, rd, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(x[1], 0.0);
  EXPECT_DOUBLE_EQ(x[0], -3.0);
}

// A dropped row with a partner row changes nothing; an unknown record type ends the
// walk with failure.
TEST(PresolveUnwind, PartneredDroppedRowAndUnknownType) {
  Fixture f(2, 1, {0, 2}, {0, 1}, {1, 1}, {1}, {1, 1}, "EE", {0}, {5});
  f.ints({0, 0, 1, 1, 0, LPU_ROW_DROPPED});
  f.reals({1, 1});
  std::vector<double> x(1), s(2), y(2, 7.0), d(1);
  EXPECT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(), nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(y[0], 7.0);
  EXPECT_DOUBLE_EQ(y[1], 7.0);
  f.ints({99});
  EXPECT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(), nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

namespace {

// A presolve context around the working copy of the fixture's model.
struct Work {
  BbLpData lp;
  LpPresolveCtx ctx{};
  explicit Work(KXmodel model) {
    EXPECT_EQ(pre_working_copy(model, &lp, 0, 1e-12, &ctx.rhs, &ctx.cost), 0);
    ctx.lb = lp.lower.data();
    ctx.ub = lp.upper.data();
    ctx.work = &lp;
    ctx.colCount.assign(lp.nCols, 0);
    for (int j = 0; j < lp.nCols; ++j) ctx.colCount[j] = static_cast<int>(lp.colMatrix[j].size());
    pre_compact_matrices(&ctx);
  }
};

}  // namespace

// The writers' records read back by the walk: x1 substituted out of x0 + 2 x1 = 4
// (record 5, then the row removed), and the same through the nonlinear substitution
// record, whose dual adds gamma * x_k.
TEST(PresolveUnwind, WrittenRecordsReadBack) {
  for (int type : {LPU_COL_FROM_ROW, LPU_NL_SUBST}) {
    SCOPED_TRACE(type);
    Fixture f(1, 2, {0, 1, 2}, {0, 0}, {1, 2}, {1, 3}, {4}, "E", {0, 0}, {10, 10});
    Work w(f.model);
    PresolveCounts counts{1, 2, 0, 0, 0, 2, f.model};
    if (type == LPU_COL_FROM_ROW) ASSERT_EQ(pre_push_col_from_row(&w.ctx, &f.rec, 0, 1, -1), 1);
    else ASSERT_EQ(pre_push_nl_subst(&w.ctx, &f.rec, 0, 1, 0, 2.0), 1);
    ASSERT_EQ(pre_remove_row_lp(0, &w.ctx, &f.rec, &counts, 1), 1);
    EXPECT_EQ(counts.rows, 0);
    f.ints({0, 1, LPU_COL_MAP, 0, LPU_ROW_MAP});
    std::vector<double> x(2), s(1), y(1), d(2);
    std::vector<int> cs(2), rs(1);
    const double rx[] = {1.0}, rd[] = {0.0};
    const int rcs[] = {-4};
    // Substitutions in nonlinear models rebuild no statuses.
    const bool st = type == LPU_COL_FROM_ROW;
    ASSERT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(),
                               st ? cs.data() : nullptr, st ? rs.data() : nullptr, rx, nullptr,
                               nullptr, rd, st ? rcs : nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(x[1], 1.5);
    EXPECT_DOUBLE_EQ(y[0], type == LPU_COL_FROM_ROW ? 1.5 : (2.0 * 1.0 + 3.0) / 2.0);
    EXPECT_DOUBLE_EQ(s[0], 0.0);
    if (st) {
      EXPECT_EQ(cs[1], 0);
      EXPECT_EQ(rs[0], -1);
    }
  }
}

// A dropped row without partner: its one superbasic column becomes basic in place of
// the row.
TEST(PresolveUnwind, DroppedRowHandsItsBasicStatusToASuperbasicColumn) {
  Fixture f(1, 2, {0, 1, 2}, {0, 0}, {1, 1}, {1, 1}, {4}, "L", {0, 0}, {10, 10});
  Work w(f.model);
  ASSERT_EQ(pre_push_dropped_row(&w.ctx, &f.rec, 0, -1), 1);
  f.ints({0, 1, 2, LPU_COL_MAP, 0, 1, LPU_ROW_MAP});
  std::vector<double> x(2), s(1), y(1), d(2);
  std::vector<int> cs(2), rs(1);
  const double rx[] = {0.0, 2.5}, rd[] = {1.0, 0.0}, ry[] = {0.0}, rsl[] = {1.5};
  const int rcs[] = {-1, -4}, rrs[] = {-1};
  ASSERT_EQ(pre_unwind_stack(&f.rec, f.model, x.data(), s.data(), y.data(), d.data(), cs.data(),
                             rs.data(), rx, rsl, ry, rd, rcs, rrs), 1);
  EXPECT_EQ(cs[1], 0);
  EXPECT_EQ(rs[0], -1);
  EXPECT_DOUBLE_EQ(s[0], 1.5);
}

// Fixing a column with one row kept aside: the kept row keeps its right-hand side and
// comes last in the record; the other rows absorb the fixed value.
TEST(PresolveUnwind, FixedColumnWithAKeptRow) {
  Fixture f(2, 1, {0, 2}, {0, 1}, {2, 3}, {5}, {4, 9}, "EE", {1}, {1});
  Work w(f.model);
  PresolveCounts counts{2, 1, 0, 0, 0, 2, f.model};
  ASSERT_EQ(pre_fix_col_keep_row(&w.ctx, &f.rec, 0, &counts, -1, -1, 1, 1, 0, -1, 0, 2.0), 1);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 4.0);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 6.0);
  EXPECT_DOUBLE_EQ(w.lp.objConstant, 5.0);
  EXPECT_EQ(counts.cols, 0);
  EXPECT_EQ(counts.nnz, 0);
  ASSERT_EQ(f.rec.intTop, 8);
  EXPECT_EQ(f.rec.intStack[0], 1);
  EXPECT_EQ(f.rec.intStack[1], 0);
  EXPECT_EQ(f.rec.intStack[7], LPU_COL_FIXED);
  EXPECT_EQ(w.ctx.colCount[0], -1);
}
