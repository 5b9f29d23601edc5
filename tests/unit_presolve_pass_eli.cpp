// Elimination kernels on a small working model: bounds moved onto the other column of
// a doubleton row, refusals of unsafe substitutions, and the effect of a substitution
// on costs, right-hand sides, coefficients and the undo stack.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "presolve/pass_eli_kernel.h"

namespace {

constexpr double INF = 1e30;

struct Work {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  BbLpData w;
  PresolveRecord rec;
  LpPresolveCtx ctx{};
  // Dense rows, all equalities unless types says otherwise.
  Work(const std::vector<std::vector<double>> &a, const char *types, const std::vector<double> &b,
       const std::vector<double> &c, const std::vector<double> &l, const std::vector<double> &u) {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    const int m = static_cast<int>(b.size()), n = static_cast<int>(c.size());
    std::vector<int> beg(n + 1, 0), idx;
    std::vector<double> val;
    for (int j = 0; j < n; ++j) {
      beg[j] = static_cast<int>(idx.size());
      for (int i = 0; i < m; ++i)
        if (a[i][j] != 0.0) {
          idx.push_back(i);
          val.push_back(a[i][j]);
        }
    }
    beg[n] = static_cast<int>(idx.size());
    EXPECT_EQ(KXloadLPData(model, m, n, KX_MIN, 0.0, c.data(), b.data(), types, beg[n],
                           beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data()), 0);
    EXPECT_EQ(prop_lpdata_build(model, &w, 0, 0.0, &ctx.rhs, &ctx.cost), 0);
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 64), 1);
    ctx.lb = w.lb.data();
    ctx.ub = w.ub.data();
    ctx.work = &w;
    ctx.colCount.assign(n, 0);
    for (int j = 0; j < n; ++j) ctx.colCount[j] = static_cast<int>(w.cols[j].size());
    ctx.rowSlack.assign(m, 0);
    ctx.slackRow.assign(n, 0);
    ctx.record = &rec;
    ctx.feasTol = 1e-7;
    ctx.counts = {m, n, 0, 0, 0, beg[n], model};
    ctx.model = model;
    pre_compact_matrices(&ctx);
    EXPECT_EQ(prop_activity_compute(&w, ctx.rhs.data(), ctx.colCount), 0);
  }
  ~Work() {
    pre_record_free(&rec);
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
};

}  // namespace

// x0 + x1 = 10 with x0 in [0, 4]: x0 goes and x1 in [0, 8] becomes [6, 8]; with x1 in
// [7, 9] the row keeps x0 inside its bounds (implied free) and x1 stays [7, 9]; with
// x1 in [11, 12] the check refuses.
TEST(PresolveEliKernel, DoubletonRowMovesBoundsOntoTheOtherColumn) {
  struct Row { double lk, uk, wantL, wantU; bool ok, isFree; };
  for (const Row &t : {Row{0, 8, 6, 8, true, false}, Row{7, 9, 7, 9, true, true},
                      Row{11, 12, 0, 0, false, false}}) {
    SCOPED_TRACE(t.lk);
    Work k({{1, 1}, {2, 1}}, "EG", {10, 1}, {3, 1}, {0, t.lk}, {4, t.uk});
    EliPivot pv;
    ASSERT_TRUE(pre_eli_choose_pivot(&k.ctx, 0, 2, 0.01, &pv));
    EXPECT_EQ(pv.row, 0);
    EXPECT_EQ(pv.isFree, t.isFree);
    int fill = 0;
    EXPECT_EQ(pre_eli_check(&k.ctx, 0, 0, pv.coef, pv.isFree, &fill), t.ok);
    if (!t.ok) continue;
    ASSERT_EQ(pre_eli_substitute(&k.ctx, 0, 0, pv.coef, pv.isFree), PRE_R_REMOVED);
    EXPECT_DOUBLE_EQ(k.ctx.lb[1], t.wantL);
    EXPECT_DOUBLE_EQ(k.ctx.ub[1], t.wantU);
    // 3 x0 + x1 = 3 (10 - x1) + x1: cost of x1 is -2, constant 30.
    EXPECT_DOUBLE_EQ(k.ctx.cost[1], -2.0);
    EXPECT_DOUBLE_EQ(k.w.objConstant, 30.0);
    // Row 1: 2 (10 - x1) + x1 >= 1 becomes -x1 >= -19.
    EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -19.0);
    double a11 = 0;
    for (const BbEntry &e : k.w.cols[1])
      if (e.index == 1) a11 = e.value;
    EXPECT_DOUBLE_EQ(a11, -1.0);
    EXPECT_EQ(k.ctx.colCount[0], -1);
    EXPECT_EQ(k.ctx.colCount[1], 1);
    EXPECT_EQ(k.ctx.counts.rows, 1);
    EXPECT_EQ(k.ctx.counts.cols, 1);
    EXPECT_EQ(k.ctx.counts.nnz, 1);
    // The column-from-row record (with partner x1 unless x0 is implied free) under the
    // removed-row record.
    ASSERT_GE(k.rec.intTop, 8);
    const int *top = k.rec.intStack + k.rec.intTop;
    EXPECT_EQ(top[-1], LPU_ROW_REMOVED);
    EXPECT_EQ(top[-3], LPU_COL_FROM_ROW);
    EXPECT_EQ(top[-5], t.isFree ? -1 : 1);  // partner column
    EXPECT_EQ(top[-6], 0);                  // substituted column
  }
}

// A free column is substituted through a longer row; fill-in enters the other row and
// an entry that cancels leaves it.
TEST(PresolveEliKernel, FreeColumnSubstitutionWithFillAndCancellation) {
  // Row 0: x0 + x1 + x2 = 4; row 1: x0 + x1 + 0 x2 + x3 >= 1.
  Work k({{1, 1, 1, 0}, {1, 1, 0, 1}}, "EG", {4, 1}, {1, 0, 0, 0}, {-INF, 0, 0, 0},
         {INF, 5, 5, 5});
  EliPivot pv;
  ASSERT_TRUE(pre_eli_choose_pivot(&k.ctx, 0, 3, 0.01, &pv));
  EXPECT_TRUE(pv.isFree);
  int fill = 0;
  ASSERT_TRUE(pre_eli_check(&k.ctx, pv.row, 0, pv.coef, pv.isFree, &fill));
  // x1's entry in row 1 cancels, x2's is new: the net change is the pivot row and column.
  EXPECT_EQ(fill, 1 - 2 - 3 - 1 + 1);
  ASSERT_EQ(pre_eli_substitute(&k.ctx, pv.row, 0, pv.coef, pv.isFree), PRE_R_REMOVED);
  pre_compact_matrices(&k.ctx);
  EXPECT_EQ(k.ctx.colCount[1], 0);
  EXPECT_EQ(k.ctx.colCount[2], 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -3.0);
  EXPECT_DOUBLE_EQ(k.ctx.cost[1], -1.0);
  EXPECT_DOUBLE_EQ(k.ctx.cost[2], -1.0);
  EXPECT_EQ(k.ctx.counts.nnz, 2);
}

// Coefficients 1e-9 and 1 in one column: no row may serve as its pivot; nor may a
// bounded column whose only equality has three entries.
TEST(PresolveEliKernel, UnsafePivotsAreRefused) {
  {
    Work k({{1e-9, 1}, {1, 1}}, "EE", {1, 2}, {1, 1}, {-INF, 0}, {INF, 5});
    EliPivot pv;
    EXPECT_FALSE(pre_eli_choose_pivot(&k.ctx, 0, 3, 0.01, &pv));
  }
  {
    Work k({{1, 1, 1}}, "E", {2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1});
    EliPivot pv;
    EXPECT_FALSE(pre_eli_choose_pivot(&k.ctx, 0, 3, 0.01, &pv));
  }
}
