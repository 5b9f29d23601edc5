// Presolve of models whose nonlinear rows and objective the host evaluates through
// callbacks: the linear part is reduced around the nonlinear columns, which leave only
// when fixed (bounds met, singleton equality) and are then evaluated at their fixed
// values; the reduced model carries the full pattern renumbered, and its forwarded
// callbacks give the full model's values at the expanded point (the reductions once
// nonlinear columns have left are in unit_presolve_nonlinear_fixed.cpp).
#include <gtest/gtest.h>

#include "unit_presolve_nonlinear_support.h"

using namespace prenl;

// The linear part is reduced (fixed column, singleton row, free column singleton,
// redundant slack rows); the nonlinear columns and row stay, and the reduced pattern is
// the full one renumbered.
TEST(PresolveNonlinear, LinearPartReducedPatternRenumbered) {
  Presolved p(true);
  ASSERT_EQ(p.status, PRE_STATUS_REDUCED);
  ASSERT_NE(p.R, nullptr);
  const int t0 = p.reduced_col(0), t1 = p.reduced_col(1), t4 = p.reduced_col(4);
  ASSERT_GE(t0, 0);
  ASSERT_GE(t1, 0);
  ASSERT_GE(t4, 0);
  for (int full : {2, 3, 5}) EXPECT_LT(p.reduced_col(full), 0) << full;
  const int r0 = p.reduced_row(0);
  ASSERT_GE(r0, 0);
  for (int full : {1, 2, 3, 4}) EXPECT_LT(p.reduced_row(full), 0) << full;

  // Nonlinear pattern: x0 and x1 in the row that was r0, and in the objective.
  std::vector<int> nb(p.n + 1), nl(p.n), nr(p.n + 4), obj(p.n);
  int nObj = 0;
  ASSERT_EQ(KXgetNLPData(p.R, nb.data(), nl.data(), nullptr, nr.data(), &nObj, obj.data(),
                         nullptr, nullptr),
            0);
  for (int t = 0; t < p.n; ++t) {
    const bool nonlinear = t == t0 || t == t1;
    ASSERT_EQ(nl[t], nonlinear ? 1 : 0) << t;
    if (nonlinear) {
      EXPECT_EQ(nr[nb[t]], r0);
    }
  }
  ASSERT_EQ(nObj, 2);
  EXPECT_EQ(std::vector<int>(obj.begin(), obj.begin() + 2), (std::vector<int>{t0, t1}));

  // The nonlinear row: x4 keeps its linear coefficient, its right-hand side is 0, and its
  // type is the full row's.
  char type = 0;
  double b = -1;
  int cnt = 0;
  std::vector<int> cols(p.n);
  std::vector<double> vals(p.n);
  ASSERT_EQ(KXgetLPConstraintDatai(p.R, r0, &type, &b, &cnt, cols.data(), vals.data()), 0);
  EXPECT_EQ(type, 'L');
  EXPECT_EQ(b, 0.0);
  bool x4Seen = false;
  for (int k = 0; k < cnt; ++k)
    if (cols[k] == t4) {
      x4Seen = true;
      EXPECT_DOUBLE_EQ(vals[k], 1.0);
    }
  EXPECT_TRUE(x4Seen);

  // Forwarding installed, with the full model's user data.
  EXPECT_EQ(p.R->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(pre_fde_forward));
  EXPECT_EQ(p.R->pvFuncEvalData, &p.model.host);
  EXPECT_EQ(p.R->pfHessdc, reinterpret_cast<KXmdlAnyFn>(pre_hess_forward));
  EXPECT_EQ(p.R->pvHessData, &p.model.host);
}

// Values, partials and Hessian-vector products of the reduced model's callbacks are the
// full model's at the expanded point, for the row and the objective.
TEST(PresolveNonlinear, ForwardedCallbacksGiveTheFullValues) {
  Presolved p(true);
  ASSERT_NE(p.R, nullptr);
  const int r0 = p.reduced_row(0), t0 = p.reduced_col(0), t1 = p.reduced_col(1),
            t4 = p.reduced_col(4);
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(p.R->pfFuncEval);
  auto hess = reinterpret_cast<KXhessdcFunc_t>(p.R->pfHessdc);
  ASSERT_NE(fde, nullptr);
  ASSERT_NE(hess, nullptr);
  const std::vector<std::vector<double>> points = {{0.5, -2.0, 3.0}, {-4.0, 1.25, 0.0}};
  for (const auto &pt : points) {
    std::vector<double> xr(p.n, 0.0);
    xr[t0] = pt[0];
    xr[t1] = pt[1];
    xr[t4] = pt[2];
    const std::vector<double> x = p.expanded(xr);
    std::vector<int> list(p.n);
    for (int t = 0; t < p.n; ++t) list[t] = t;
    for (int row : {r0, -1}) {
      const int fullRow = row < 0 ? -1 : 0;
      double v = 0;
      int errs = 0;
      std::vector<double> jac(p.n, -7.0);
      ASSERT_EQ(fde(p.R, p.R->pvFuncEvalData, 0, row, 3, xr.data(), 1, list.data(), p.n, &v,
                    jac.data(), &errs),
                0);
      EXPECT_EQ(errs, 0);
      // The host saw the expanded point.
      ASSERT_EQ(p.model.host.lastX.size(), 6u);
      for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(p.model.host.lastX[j], x[j]) << j;
      double expect = host_value(fullRow, x.data());
      // The objective constants of the two models differ; the forwarder hands over the
      // value the reduced model's own constant completes to the full objective.
      if (row < 0) expect = expect - p.R->dObjConst + p.model.m->dObjConst;
      // A row keeps right-hand side 0 in the reduced model: it gets the value less the
      // full row's right-hand side.
      if (row >= 0) expect -= p.model.m->padB[fullRow];
      EXPECT_DOUBLE_EQ(v, expect);
      EXPECT_DOUBLE_EQ(jac[t0], host_partial(fullRow, x.data(), 0));
      EXPECT_DOUBLE_EQ(jac[t1], host_partial(fullRow, x.data(), 1));
      EXPECT_DOUBLE_EQ(jac[t4], host_partial(fullRow, x.data(), 4));

      // Hessian along a direction over the reduced columns.
      std::vector<double> dir(p.n, 0.0), out(p.n, -7.0);
      dir[t0] = 1.5;
      dir[t1] = -0.5;
      dir[t4] = 2.0;
      std::vector<double> fullDir(6, 0.0);
      fullDir[0] = 1.5;
      fullDir[1] = -0.5;
      fullDir[4] = 2.0;
      int hcols[2] = {t0, t1};
      hess(p.R, p.R->pvHessData, row, xr.data(), dir.data(), nullptr, nullptr, 0, 2, hcols,
           out.data());
      int fcols[2] = {0, 1};
      double want[2];
      std::vector<double> xf = x;
      host_hess(p.model.m, &p.model.host, fullRow, xf.data(), fullDir.data(), nullptr, nullptr,
                1, 2, fcols, want);
      EXPECT_DOUBLE_EQ(out[0], want[0]);
      EXPECT_DOUBLE_EQ(out[1], want[1]);
    }
  }
}

// Without a second-derivative callback on the full model the reduced model gets none.
TEST(PresolveNonlinear, NoHessianCallbackNoHessianForwarder) {
  Presolved p(false);
  ASSERT_NE(p.R, nullptr);
  EXPECT_EQ(p.R->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(pre_fde_forward));
  EXPECT_EQ(p.R->pfHessdc, nullptr);
}

// Through the solve path: the reduced model is solved by the local nonlinear solve and
// its point mapped back (the optimum: x0 = 4/3, x1 = -2/3, x4 = 0, objective -1/3); the
// model keeps its record and reduced model, reuses them on the next solve, and releases
// everything when deleted.
TEST(PresolveNonlinear, SolvePathKeepsTheReducedModel) {
  Model mdl(linear_part(), true);
  mdl.host.whole = true;
  auto expect_optimum = [&] {
    ASSERT_NE(mdl.m->pSolution, nullptr);
    const LpNlpSolution *s = mdl.m->pSolution;
    EXPECT_TRUE(s->nModelStatus == KX_STATUS_LOCAL_OPTIMAL || s->nModelStatus == KX_STATUS_OPTIMAL);
    EXPECT_NEAR(s->dPobj, -1.0 / 3.0, 1e-6);
    EXPECT_NEAR(s->padX[0], 4.0 / 3.0, 1e-5);
    EXPECT_NEAR(s->padX[1], -2.0 / 3.0, 1e-5);
    EXPECT_NEAR(s->padX[4], 0.0, 1e-6);
    EXPECT_NEAR(s->padX[5], 3.0, 1e-6);
  };
  int status = 0;
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  expect_optimum();
  ASSERT_NE(mdl.m->pPresolvedModel, nullptr);
  ASSERT_NE(mdl.m->pPresolveRecord, nullptr);
  EXPECT_EQ(mdl.m->pPresolveRecord->presolveStatus, PRE_STATUS_REDUCED);
  EXPECT_EQ(mdl.m->pPresolveRecord->nlRowCount, nullptr);
  const KXmodel R = mdl.m->pPresolvedModel;
  // The host's functions were asked through the full model only (host_fde checks it).
  EXPECT_GT(mdl.host.calls, 0);
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  EXPECT_EQ(mdl.m->pPresolvedModel, R);
  expect_optimum();
  // An edit of the data drops the reduced model and the record.
  const int col = 4;
  const double u = 9.0;
  ASSERT_EQ(KXmodifyUpperBounds(mdl.m, 1, &col, &u), 0);
  EXPECT_EQ(mdl.m->pPresolvedModel, nullptr);
  EXPECT_EQ(mdl.m->pPresolveRecord, nullptr);
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  EXPECT_NE(mdl.m->pPresolvedModel, nullptr);
  expect_optimum();
}
