// Presolve reductions once nonlinear columns have left the model: a nonlinear row or
// objective whose nonlinear columns are all fixed turns linear through one evaluation of
// the host's function, host failures while fixing, rows that keep a live nonlinear
// column, and the forwarded evaluation at the fixed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "unit_presolve_nonlinear_support.h"

using namespace prenl;

namespace {

// A working context over a model, set up as the presolve driver does it, for the
// reductions that act once nonlinear columns have left the model.
struct Work {
  Model model;
  BbLpData w;
  PresolveRecord rec;
  LpPresolveCtx ctx{};
  std::vector<int> nlRowCount;
  int nIneq = 0;
  explicit Work(const Lp &p) : model(p, false) {
    KXmodel m = model.m;
    for (char t : p.types) nIneq += t != 'E';
    EXPECT_EQ(pre_working_copy(m, &w, nIneq, 0.0, &ctx.rhs, &ctx.cost), 0);
    EXPECT_EQ(prop_lpdata_mark_nlp(m, &w), 0);
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 64), 1);
    rec.model = m;
    rec.nCols = p.n;
    rec.nRows = p.m;
    nlRowCount.assign(p.m, 0);
    nlRowCount[0] = 2;
    rec.nlRowCount = nlRowCount.data();
    const int cap = p.n + nIneq;
    ctx.lb = w.lower.data();
    ctx.ub = w.upper.data();
    ctx.work = &w;
    ctx.colCount.assign(cap, -1);
    for (int j = 0; j < p.n; ++j) ctx.colCount[j] = static_cast<int>(w.colMatrix[j].size());
    ctx.rowSlack.assign(p.m, 0);
    ctx.slackRow.assign(cap, 0);
    ctx.record = &rec;
    ctx.options = m->pLpOptions;
    ctx.protectNonlinear = 1;
    ctx.level = 126;
    ctx.feasTol = 1e-7;
    ctx.optTol = 1e-7;
    ctx.model = m;
    ctx.timeLimit = -1.0;
    ctx.counts = {p.m, p.n, 0, 0, 0, p.beg[p.n], m};
    pre_compact_matrices(&ctx);
    EXPECT_EQ(prop_activity_compute(&w, ctx.rhs.data(), ctx.colCount), 0);
  }
  ~Work() { pre_record_free(&rec); }
  // Column j fixed at v and taken out, as a pass does it.
  void fix(int j, double v) {
    const double L = ctx.lb[j], U = ctx.ub[j];
    ctx.lb[j] = ctx.ub[j] = v;
    prop_lb_changed(&w, j, L, v);
    prop_ub_changed(&w, j, U, v);
    ASSERT_EQ(pre_fix_col_lp(&ctx, &rec, j, &ctx.counts, -1, -1, L, U, 0, -1), 1);
  }
};

// Columns x0 .. x2:
//   r0 (nonlinear, L): f(x) + 3 x2 <= 12
//   r1:                x0 + x2     >= -20
// objective g(x) + 5 x2; x0, x1 in [-5, 5], x2 in [0, 10].
Lp small_model() {
  return dense_lp({{0, 0, 3}, {1, 0, 1}}, "LG", {12, -20}, {0, 0, 5}, {-5, -5, 0},
                  {5, 5, 10}, {{0, 0}, {0, 1}});
}

}  // namespace

// With x0 and x1 fixed the nonlinear row is linear: it gets a slack, becomes an
// equality, and its right-hand side loses f at the fixed values; the host is called
// once, at the fixed point.  The nonlinear objective is then a constant of the reduced
// model, which has no nonlinear data and no forwarders.
TEST(PresolveNonlinear, FixedNonlinearColumnsTurnRowAndObjectiveLinear) {
  Work k(small_model());
  k.fix(0, 2.0);
  k.fix(1, 3.0);
  int rewritten = 0;
  const int r = pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten);
  ASSERT_GE(r, 1);
  EXPECT_EQ(k.model.host.calls, 1);
  EXPECT_EQ(k.model.host.lastX, (std::vector<double>{2.0, 3.0, 0.0}));
  EXPECT_EQ(k.nlRowCount[0], 0);
  EXPECT_FALSE(k.w.rowFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_EQ(prop_row_type(&k.w, 0), 'E');
  ASSERT_EQ(k.w.addedCols, 1);
  EXPECT_EQ(k.ctx.rowSlack[0], 3 + 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0 - (4.0 + 6.0));

  int result = -9;
  KXmodel R = nullptr;
  ASSERT_EQ(pre_build_reduced_model(&R, k.model.m, &k.rec, &k.ctx, &result), 0);
  ASSERT_EQ(result, 1);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(k.model.host.calls, 2);
  EXPECT_EQ(k.model.host.lastX, (std::vector<double>{2.0, 3.0, 0.0}));
  EXPECT_EQ(R->nNLPnnz, 0);
  EXPECT_EQ(R->nNLPobj, 0);
  EXPECT_EQ(R->pfFuncEval, nullptr);
  // g(2, 3) = 1 + 9 + 6 joins the objective constant; x2 keeps its cost.
  EXPECT_DOUBLE_EQ(R->dObjConst, 16.0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(&k.rec, n, m, &colMap, &rowMap);
  int t2 = -1;
  for (int t = 0; t < n; ++t)
    if (colMap[t] == 2) t2 = t;
  ASSERT_GE(t2, 0);
  EXPECT_DOUBLE_EQ(R->padC[t2], 5.0);
  // The former nonlinear row is an ordinary equality with its lowered right-hand side.
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  EXPECT_EQ(R->pachConTypes[i0], 'E');
  EXPECT_DOUBLE_EQ(R->padB[i0], 2.0);
  KXdeleteModel(&R);
}

// A failing host evaluation: of the row, the core reductions report infeasibility; of
// the objective, the reduced model is abandoned and none is returned.
TEST(PresolveNonlinear, HostFailuresWhileFixing) {
  {
    Work k(small_model());
    k.model.host.failRow = 0;
    k.fix(0, 2.0);
    k.fix(1, 3.0);
    int rewritten = 0;
    EXPECT_EQ(pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten),
              PRE_R_INFEASIBLE);
  }
  {
    Work k(small_model());
    k.model.host.failRow = -1;
    k.fix(0, 2.0);
    k.fix(1, 3.0);
    int rewritten = 0;
    ASSERT_GE(pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten), 1);
    int result = -9;
    KXmodel R = nullptr;
    ASSERT_EQ(pre_build_reduced_model(&R, k.model.m, &k.rec, &k.ctx, &result), 0);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(R, nullptr);
  }
}

// A row keeps its nonlinear part while one of its nonlinear columns is live: no host
// call, no change of its right-hand side.
TEST(PresolveNonlinear, RowWithALiveNonlinearColumnStaysNonlinear) {
  Work k(small_model());
  k.fix(0, 2.0);
  int rewritten = 0;
  (void)pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten);
  EXPECT_EQ(k.model.host.calls, 0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_TRUE(k.w.rowFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_EQ(prop_row_type(&k.w, 0), 'L');
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0);
}

// A nonlinear equality holding a free column singleton whose cost pushes it down is
// relaxed to an inequality; the reduced model is built although every row and column
// keeps its place, and it still evaluates through the full model.
//   r0 (nonlinear, E): f(x) + x2 = 1;   r1: x0 + x1 <= 3
// objective g(x) + 2 x2; x0, x1 in [-5, 5], x2 free.
TEST(PresolveNonlinear, RelaxedNonlinearEqualityInAReducedModel) {
  Presolved pr(dense_lp({{0, 0, 1}, {1, 1, 0}}, "EL", {1, 3}, {0, 0, 2}, {-5, -5, -INF},
                         {5, 5, INF}, {{0, 0}, {0, 1}}),
                false);
  ASSERT_EQ(pr.status, PRE_STATUS_REDUCED);
  ASSERT_NE(pr.R, nullptr);
  Model &mdl = pr.model;
  KXmodel R = pr.R;
  const int n = pr.n, m = pr.rows;
  ASSERT_EQ(n, 3);
  ASSERT_EQ(m, 2);
  EXPECT_EQ(R->pachConTypes[0], 'G');
  EXPECT_EQ(R->pachConTypes[1], 'L');
  EXPECT_EQ(R->nNLPnnz, 2);
  EXPECT_EQ(R->nNLPobj, 2);
  double x[3] = {1.5, -0.5, 4.0}, v = 0;
  int errs = 0;
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(R->pfFuncEval);
  ASSERT_NE(fde, nullptr);
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, 0, 1, x, 1, nullptr, 0, &v, nullptr, &errs), 0);
  // The row keeps right-hand side 0 in the reduced model: the value less r0's 1.
  EXPECT_DOUBLE_EQ(v, host_value(0, x) - 1.0);
  EXPECT_EQ(mdl.host.lastX, (std::vector<double>{1.5, -0.5, 4.0}));
}

// A full presolve run in which the nonlinear columns leave the model: x0 by its met
// bounds, x1 by the singleton equality r1.  The nonlinear row then turns linear with
// f(2, 3) = 10 off its right-hand side (x0's entry there only holds the place of the
// nonlinear part and moves nothing), and the objective, whose nonlinear columns are
// all fixed, becomes the constant g(2, 3) = 16 (x0's own cost is part of what the host
// gives).  The reduced model is linear and has no forwarders.
//   r0 (nonlinear, L): f(x) + x0 + 3 x2 + x3 <= 12
//   r1:                2 x1                   = 6
//   r2:                x2 + x3               >= 1
// objective g(x) + 7 x0 + 5 x2 + 4 x3; x0 fixed at 2, x1 in [-5, 5], x2, x3 in [0, 10].
TEST(PresolveNonlinear, PresolveRunFixesNonlinearColumns) {
  Model mdl(dense_lp({{1, 0, 3, 1}, {0, 2, 0, 0}, {0, 0, 1, 1}}, "LEG", {12, 6, 1},
                     {7, 0, 5, 4}, {2, -5, 0, 0}, {2, 5, 10, 10}, {{0, 0}, {0, 1}}),
            false);
  PresolveRecord *rec = nullptr;
  ASSERT_EQ(pre_record_alloc(&rec), 0);
  pre_record_set_path(rec, 1);
  KXmodel R = nullptr;
  int status = 0;
  ASSERT_EQ(pre_presolve_lp(mdl.m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
  // The host was asked for the row and the objective, both at the fixed point.
  EXPECT_EQ(mdl.host.calls, 2);
  ASSERT_EQ(mdl.host.lastX.size(), 4u);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[0], 2.0);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[1], 3.0);
  ASSERT_EQ(status, PRE_STATUS_REDUCED);
  ASSERT_NE(R, nullptr);
  mdl.m->pPresolvedModel = R;
  mdl.m->pPresolveRecord = rec;
  EXPECT_EQ(R->nNLPnnz, 0);
  EXPECT_EQ(R->nNLPobj, 0);
  EXPECT_EQ(R->pfFuncEval, nullptr);
  EXPECT_DOUBLE_EQ(R->dObjConst, 16.0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(rec, n, m, &colMap, &rowMap);
  for (int j : colMap) EXPECT_TRUE(j == 2 || j == 3 || j >= 4) << "column " << j;
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  EXPECT_DOUBLE_EQ(R->padB[i0], 2.0);
  // The linear columns keep their costs and their coefficients in the former
  // nonlinear row.
  for (int t = 0; t < n; ++t) {
    if (colMap[t] != 2 && colMap[t] != 3) continue;
    EXPECT_DOUBLE_EQ(R->padC[t], colMap[t] == 2 ? 5.0 : 4.0);
    double a = 0.0;
    for (int q = R->paiAcols[t]; q < R->paiAcols[t + 1]; ++q)
      if (R->paiArows[q] == i0) a = R->padAcoef[q];
    EXPECT_DOUBLE_EQ(a, colMap[t] == 2 ? 3.0 : 1.0);
  }
}

// The fixed-column writer on a nonlinear column: its nonlinear row counts one live
// nonlinear column less and keeps its right-hand side (the entry 1.5 x0 there holds the
// place of the nonlinear part), a linear row takes the column's share, and the
// objective constant does not take its cost.  A linear column fixed afterwards moves
// its shares as usual, in the nonlinear row too.
TEST(PresolveNonlinear, FixedColumnWriterOnANonlinearColumn) {
  Work k(dense_lp({{1.5, 0, 3}, {1, 0, 1}}, "LG", {12, -20}, {7, 0, 5}, {-5, -5, 0},
                  {5, 5, 10}, {{0, 0}, {0, 1}}));
  std::vector<int> scratch(3, 0);
  k.rec.nlScratch = scratch.data();
  k.fix(0, 2.0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -22.0);
  EXPECT_DOUBLE_EQ(k.w.objConstant, 0.0);
  k.fix(2, 1.0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 9.0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -23.0);
  EXPECT_DOUBLE_EQ(k.w.objConstant, 5.0);
  k.fix(1, -1.0);
  EXPECT_EQ(k.nlRowCount[0], 0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 9.0);
}

// A nonlinear column fixed by its bounds while the other one stays: the row keeps its
// nonlinear part, the reduced pattern holds x1 alone, and the forwarded callbacks
// evaluate the host at the fixed value of x0.
//   r0 (nonlinear, L): f(x) + 3 x2 <= 12;   r1: x1 + x2 >= -20
// objective g(x) + 7 x0 + 5 x2; x0 fixed at 2, x1 in [-5, 5], x2 in [0, 10].
TEST(PresolveNonlinear, ForwardedEvaluationAtTheFixedValue) {
  Presolved pr(dense_lp({{0, 0, 3}, {0, 1, 1}}, "LG", {12, -20}, {7, 0, 5}, {2, -5, 0},
                         {2, 5, 10}, {{0, 0}, {0, 1}}),
                false);
  ASSERT_EQ(pr.status, PRE_STATUS_REDUCED);
  ASSERT_NE(pr.R, nullptr);
  Model &mdl = pr.model;
  KXmodel R = pr.R;
  EXPECT_EQ(mdl.host.calls, 0);
  const int n = pr.n, m = pr.rows;
  const std::vector<int> &colMap = pr.colMap, &rowMap = pr.rowMap;
  int t1 = -1;
  for (int t = 0; t < n; ++t) {
    EXPECT_NE(colMap[t], 0);
    if (colMap[t] == 1) t1 = t;
  }
  ASSERT_GE(t1, 0);
  EXPECT_EQ(R->nNLPnnz, 1);
  EXPECT_EQ(R->nNLPobj, 1);
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  std::vector<double> xr(n, 0.0);
  xr[t1] = 0.5;
  for (int t = 0; t < n; ++t)
    if (colMap[t] == 2) xr[t] = 1.25;
  const double full[3] = {2.0, 0.5, 1.25};
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(R->pfFuncEval);
  ASSERT_NE(fde, nullptr);
  double v = 0.0;
  int errs = 0;
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, i0, 1, xr.data(), 1, nullptr, 0, &v, nullptr, &errs), 0);
  // The value less r0's right-hand side 12, which the reduced row does not keep.
  EXPECT_DOUBLE_EQ(v, host_value(0, full) - 12.0);
  ASSERT_EQ(mdl.host.lastX.size(), 3u);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[0], 2.0);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[1], 0.5);
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, -1, 1, xr.data(), 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, host_value(-1, full));
}
