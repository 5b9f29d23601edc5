// The callback slots as the model stores them, the function-evaluation adapter, and
// the corrections that the callback queries make for the work that runs.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "driver/info/callbacks.h"
#include "driver/info/items.h"
#include "env/options/gop_options.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/lp_options.h"

namespace {

class CallbackModel : public ::testing::Test {
 protected:
  void SetUp() override { make(3, 2); }
  void TearDown() override { drop(); }
  void make(int nVars, int nCons) {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    std::vector<double> c(nVars, 1.0), b(nCons, 1.0);
    std::vector<int> starts(nVars + 1), rows(nVars);
    std::vector<double> coef(nVars, 1.0);
    for (int j = 0; j <= nVars; ++j) starts[j] = j;
    for (int j = 0; j < nVars; ++j) rows[j] = j % nCons;
    std::string types(nCons, 'L');
    ASSERT_EQ(KXloadLPData(model, nCons, nVars, KX_MIN, 0.0, c.data(), b.data(), types.c_str(),
                           nVars, starts.data(), nullptr, coef.data(), rows.data(), nullptr,
                           nullptr),
              0);
  }
  void drop() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  // Calls the combined evaluator installed in the model.
  int evaluate(int row, int mode, int newPoint, std::vector<int> cols, double *value,
               std::vector<double> *jac) {
    int errors = 0;
    auto f = reinterpret_cast<KXfuncEvalFunc_t>(model->pfFuncEval);
    EXPECT_NE(f, nullptr);
    std::vector<double> x(model->nVars, 0.5);
    f(model, model->pvFuncEvalData, 0, row, mode, x.data(), newPoint, cols.data(),
      static_cast<int>(cols.size()), value, jac->data(), &errors);
    return errors;
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

struct Calls {
  int funcalc = 0;
  int funcalcRet = 0;
  int lastChanged = -99;
  int grad = 0;
  int gradFP = 0;
  int lastNewPoint = -1;
  void *lastData = nullptr;
  std::vector<int> lastCols;
  int gradRet = 0;
};
Calls g_calls;

int count_funcalc(KXmodel, void *, int row, double *, int changed, double, double *value,
                  void *) {
  ++g_calls.funcalc;
  g_calls.lastChanged = changed;
  *value = 10.0 + row;
  return g_calls.funcalcRet;
}

int count_grad(KXmodel, void *data, int, double *, double *, double *, int newPoint, int n,
               int *cols, double *partials) {
  ++g_calls.grad;
  g_calls.lastNewPoint = newPoint;
  g_calls.lastData = data;
  g_calls.lastCols.assign(cols, cols + n);
  for (int i = 0; i < n; ++i) partials[i] = 100.0 + cols[i];
  return g_calls.gradRet;
}

int count_grad_fp(KXmodel, void *data, int, double *, double *, double *, int newPoint, int n,
                  int *cols, double *full) {
  ++g_calls.gradFP;
  g_calls.lastNewPoint = newPoint;
  g_calls.lastData = data;
  g_calls.lastCols.assign(cols, cols + n);
  for (int i = 0; i < n; ++i) full[cols[i]] = 200.0 + cols[i];
  return g_calls.gradRet;
}

int fde(KXmodel, void *, int, int, int, double *, int, int *, int, double *, double *, int *) {
  return 0;
}

TEST_F(CallbackModel, FuncalcInstallsTheAdapterAndItsRemovalClearsTheEvaluator) {
  int data = 0;
  ASSERT_EQ(KXsetFDECallback(model, fde, &data), 0);
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, &data), 0);
  EXPECT_EQ(model->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(&nlp_funcalc_adapter));
  EXPECT_EQ(model->pvFuncEvalData, &data);
  // A later combined evaluator replaces the adapter.
  ASSERT_EQ(KXsetFDECallback(model, fde, nullptr), 0);
  EXPECT_EQ(model->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(&fde));
  // Removing the function callback also removes the combined evaluator.
  ASSERT_EQ(KXsetFuncalc(model, nullptr, &data), 0);
  EXPECT_EQ(model->pfFuncEval, nullptr);
  EXPECT_EQ(model->pvFuncEvalData, nullptr);
  EXPECT_EQ(model->pfFuncalc, nullptr);
}

TEST_F(CallbackModel, HessianUserDataFollowsItsFunction) {
  int data = 0;
  ASSERT_EQ(KXsetHessdccalc(model, nullptr, &data), 0);
  EXPECT_EQ(model->pvHessData, nullptr);
}

TEST_F(CallbackModel, GradientRowMasks) {
  int data = 0;
  int rows[] = {-1, 1, -2, 2, 7};  // the objective, row 1, and three entries out of range
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &data, 5, rows), 0);
  ASSERT_NE(model->pachGradRows, nullptr);
  EXPECT_EQ(model->pachGradRows[0], 1);  // objective
  EXPECT_EQ(model->pachGradRows[1], 0);  // row 0
  EXPECT_EQ(model->pachGradRows[2], 1);  // row 1
  // KXsetGradcalc: a negative count means every row, a zero count with a list none.
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &data, -1, rows), 0);
  EXPECT_EQ(model->pachGradRows, nullptr);
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &data, 0, rows), 0);
  ASSERT_NE(model->pachGradRows, nullptr);
  EXPECT_EQ(model->pachGradRows[0] + model->pachGradRows[1] + model->pachGradRows[2], 0);
  ASSERT_EQ(KXsetGradcalc(model, nullptr, nullptr, 0, nullptr), 0);
  // KXsetGradcalcFullPartial the other way round.
  ASSERT_EQ(KXsetGradcalcFullPartial(model, count_grad_fp, &data, 0, rows), 0);
  EXPECT_EQ(model->pachGradRows, nullptr);
  ASSERT_EQ(KXsetGradcalcFullPartial(model, count_grad_fp, &data, -1, rows), 0);
  ASSERT_NE(model->pachGradRows, nullptr);
  EXPECT_EQ(model->pachGradRows[0] + model->pachGradRows[1] + model->pachGradRows[2], 0);
}

// Removing one gradient callback must leave the other one working: its user data and
// its row list are shared and stay with it.
TEST_F(CallbackModel, RemovingOneGradientCallbackKeepsTheOthersUserData) {
  int data = 0;
  int rows[] = {0};
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, nullptr), 0);
  ASSERT_EQ(KXsetGradcalcFullPartial(model, count_grad_fp, &data, 1, rows), 0);
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &data, 1, rows), 0);
  ASSERT_EQ(KXsetGradcalc(model, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(model->pvGradData, &data);
  ASSERT_NE(model->pachGradRows, nullptr);
  g_calls = Calls();
  std::vector<double> jac(model->nVars, 0.0);
  EXPECT_EQ(evaluate(0, 2, 1, {0, 2}, nullptr, &jac), 0);
  EXPECT_EQ(g_calls.gradFP, 1);
  EXPECT_EQ(g_calls.lastData, &data);
  EXPECT_EQ(jac[2], 202.0);
  // With both removed the shared state goes as well.
  ASSERT_EQ(KXsetGradcalcFullPartial(model, nullptr, &data, 0, nullptr), 0);
  EXPECT_EQ(model->pvGradData, nullptr);
  EXPECT_EQ(model->pachGradRows, nullptr);
}

// Removing the gradient callbacks touches no other callback's function or user data.
int any_progress(KXmodel, int, void *) { return 0; }
int any_hess(KXmodel, void *, int, double *, double *, double *, double *, int, int, int *,
             double *) {
  return 0;
}
int any_user(KXmodel, int, double *, void *, double *) { return 0; }

TEST_F(CallbackModel, RemovingGradientCallbacksLeavesTheOtherSlotsAlone) {
  int progress = 0, funcalc = 0, hess = 0, user = 0, grad = 0;
  ASSERT_EQ(KXsetCallback(model, any_progress, &progress), 0);
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, &funcalc), 0);
  ASSERT_EQ(KXsetHessdccalc(model, any_hess, &hess), 0);
  ASSERT_EQ(KXsetUsercalc(model, any_user, &user), 0);
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &grad, -1, nullptr), 0);
  const auto evaluator = model->pfFuncEval;
  ASSERT_EQ(KXsetGradcalc(model, nullptr, &grad, 0, nullptr), 0);
  ASSERT_EQ(KXsetGradcalcFullPartial(model, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(model->pvGradData, nullptr);
  EXPECT_EQ(model->pvCbData, &progress);
  EXPECT_EQ(model->pvFuncalcData, &funcalc);
  EXPECT_EQ(model->pvFuncEvalData, &funcalc);
  EXPECT_EQ(model->pfFuncEval, evaluator);
  EXPECT_EQ(model->pvHessData, &hess);
  EXPECT_EQ(model->pvUsercalcData, &user);
}

TEST_F(CallbackModel, AdapterCallsValueThenGradient) {
  int data = 0;
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, &data), 0);
  ASSERT_EQ(KXsetGradcalc(model, count_grad, &data, -1, nullptr), 0);
  g_calls = Calls();
  double value = 0.0;
  std::vector<double> jac(model->nVars, -1.0);
  // Mode 3 (value and Jacobian) at a new point: one value call with the changed column
  // -1, then the gradient callback with new-point flag 0.
  EXPECT_EQ(evaluate(1, 3, 1, {0, 2}, &value, &jac), 0);
  EXPECT_EQ(g_calls.funcalc, 1);
  EXPECT_EQ(g_calls.lastChanged, -1);
  EXPECT_EQ(value, 11.0);
  EXPECT_EQ(g_calls.grad, 1);
  EXPECT_EQ(g_calls.lastNewPoint, 0);
  EXPECT_EQ(g_calls.lastCols, (std::vector<int>{0, 2}));
  EXPECT_EQ(jac[0], 100.0);
  EXPECT_EQ(jac[1], -1.0);
  EXPECT_EQ(jac[2], 102.0);
  // Mode 2 at a new point: no value call, flag 1 for the gradient callback.
  g_calls = Calls();
  EXPECT_EQ(evaluate(1, 2, 1, {1}, &value, &jac), 0);
  EXPECT_EQ(g_calls.funcalc, 0);
  EXPECT_EQ(g_calls.lastNewPoint, 1);
  // Mode 1 at an old point: the changed column is nVars; no gradient.
  g_calls = Calls();
  EXPECT_EQ(evaluate(-1, 1, 0, {}, &value, &jac), 0);
  EXPECT_EQ(g_calls.lastChanged, model->nVars);
  EXPECT_EQ(g_calls.grad, 0);
  // A failed value and a gradient callback's result are counted as errors.
  g_calls = Calls();
  g_calls.funcalcRet = 1;
  g_calls.gradRet = 2;
  EXPECT_EQ(evaluate(0, 3, 0, {0}, &value, &jac), 3);
}

TEST_F(CallbackModel, RowsOutsideTheMaskFallBackToDifferences) {
  int rows[] = {1};
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, nullptr), 0);
  ASSERT_EQ(KXsetGradcalc(model, count_grad, nullptr, 1, rows), 0);
  g_calls = Calls();
  std::vector<double> jac(model->nVars, 0.0);
  (void)evaluate(0, 2, 0, {0}, nullptr, &jac);
  EXPECT_EQ(g_calls.grad, 0);
  (void)evaluate(1, 2, 0, {0}, nullptr, &jac);
  EXPECT_EQ(g_calls.grad, 1);
}

TEST_F(CallbackModel, GradientWorkArraysGrowOnceAndNeverPastTheColumns) {
  drop();
  make(3000, 1);
  ASSERT_EQ(KXsetFuncalc(model, count_funcalc, nullptr), 0);
  ASSERT_EQ(KXsetGradcalcFullPartial(model, count_grad_fp, nullptr, 0, nullptr), 0);
  g_calls = Calls();
  std::vector<double> jac(model->nVars, 0.0);
  // 5000 entries on 3000 columns: arrays of 3001 entries are made, and the list, longer
  // than they are, is not handed to the gradient callback.
  std::vector<int> many(5000);
  for (int i = 0; i < 5000; ++i) many[i] = i % 3000;
  (void)evaluate(0, 2, 0, many, nullptr, &jac);
  EXPECT_EQ(model->nGradWorkLen, 3001);
  EXPECT_EQ(g_calls.gradFP, 0);
  const int *work = model->paiGradWork;
  // A later request for 10 entries reuses them.
  std::vector<int> few{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  (void)evaluate(0, 2, 0, few, nullptr, &jac);
  EXPECT_EQ(g_calls.gradFP, 1);
  EXPECT_EQ(model->paiGradWork, work);
  EXPECT_EQ(jac[9], 209.0);
}

// ---------------------------------------------------------------------------------
// Corrections of the callback queries.

TEST_F(CallbackModel, MipLocationAddsTheMipCountsToTheGlobalTotals) {
  ASSERT_EQ(mdl_alloc_gop_solution(model), 0);
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  model->pGopSolution->dSimIter = 100.0;
  model->pMipSolution->dSimIter = 25.75;
  int v = -1;
  // Without the branch-and-bound mark: the stored value.
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_MIP, KX_IINFO_GOP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 100);
  model->pLpOptions->nBnbMode = 1;
  model->pGopOptions->flg_in_gop = 1;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_MIP, KX_IINFO_GOP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 125);
  model->pLpOptions->nBnbMode = 0;
  model->pGopOptions->flg_in_gop = 0;
}

TEST_F(CallbackModel, SimplexLocationAddsTheRunningLpCount) {
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  MipSolution *mip = model->pMipSolution;
  // The solution record holds the current values (the end-of-stage call).
  s->nFinalCallback = 1;
  s->dSimIter = 3.0;
  model->pLpOptions->nBnbMode = 1;
  int v = -1;
  mip->dSimIter = 40.0;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_PRIMAL, KX_IINFO_MIP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 43);
  double d = 0;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_PRIMAL, KX_DINFO_MIP_SIM_ITER, &d), 0);
  EXPECT_EQ(d, 43.0);
  // The clamp of a negative stored count: the sum below 1 becomes 0 at the simplex,
  // the stored value below 1 counts as 0 at the barrier.
  mip->dSimIter = -5.0;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_PRIMAL, KX_IINFO_MIP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_BARRIER, KX_IINFO_MIP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 3);
  // The local NLP stage keeps a saturated stored count.
  mip->dSimIter = 3e9;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_LOCAL_NLP, KX_IINFO_MIP_SIM_ITER, &v), 0);
  EXPECT_EQ(v, INT_MAX);
  model->pLpOptions->nBnbMode = 0;
  // During a multistart search the status is the local solver's last status.
  model->nInMultistart = 1;
  s->nNlpStatus = KX_STATUS_LOCAL_OPTIMAL;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_PRIMAL, KX_IINFO_MODEL_STATUS, &v), 0);
  EXPECT_EQ(v, KX_STATUS_LOCAL_OPTIMAL);
  // ... and the multistart totals take the running LP count.
  s->dMswSimIter = 10.0;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_PRIMAL, 22001, &v), 0);
  EXPECT_EQ(v, 13);
  model->nInMultistart = 0;
}

TEST_F(CallbackModel, LocalNlpAddsTheCarriedOverCounts) {
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  s->dNlpIter = 5.0;
  s->dNlpIterSum = 7.9;
  int v = -1;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_LOCAL_NLP, KX_IINFO_NLP_ITER, &v), 0);
  EXPECT_EQ(v, 5);
  model->pLpOptions->nNlpIterMode = 1;
  EXPECT_EQ(KXgetCallbackInfo(model, KX_LOC_LOCAL_NLP, KX_IINFO_NLP_ITER, &v), 0);
  EXPECT_EQ(v, 12);
  model->pLpOptions->nNlpIterMode = 0;
}

TEST_F(CallbackModel, QuickbackDuringAnalysesAndBranchAndBound) {
  int status = -1;
  ASSERT_EQ(mdl_alloc_iis_record(model), 0);
  model->pIisResult->nDone = 1;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_IIS, KX_IINFO_CUR_STATUS, &status), 0);
  EXPECT_EQ(status, 3);
  model->pIisResult->nDone = 0;
  ASSERT_EQ(mdl_alloc_ius_record(model), 0);
  model->pIusResult->nDone = 1;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_IIS, KX_IINFO_CUR_STATUS, &status), 0);
  EXPECT_EQ(status, 4);
  model->pIusResult->nDone = 0;
  mdl_free_iis_record(&model->pIisResult);
  mdl_free_ius_record(&model->pIusResult);

  // Branch and bound: the iteration total saturates.
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  model->pMipSolution->dSimIter = 2e9;
  model->pMipSolution->dBarIter = 2e9;
  model->pMipSolution->dNlpIter = 1.0;
  model->pLpOptions->nBnbMode = 1;
  int iter = -1;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_MIP, KX_IINFO_CUR_ITER, &iter), 0);
  EXPECT_EQ(iter, INT_MAX);
  double total = 0;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_MIP, 1712, &total), 0);
  EXPECT_EQ(total, 4e9 + 1.0);
  int cuts = -1;
  model->pMipSolution->anCutCount[0] = 4;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_MIP, KX_IINFO_CUR_CUT_COUNT, &cuts), 0);
  EXPECT_EQ(cuts, 4);
  // An item outside the progress items is not served while a solver runs.
  int rows = -1;
  EXPECT_EQ(KXgetQuickbackInfo(model, KX_LOC_MIP, KX_IINFO_NUM_CONS, &rows),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(rows, -1);
  model->pLpOptions->nBnbMode = 0;
  // Stored values once the solve is over: the MIP record picks the mapping.
  EXPECT_EQ(opt_get_cur_progress_info(model, KX_IINFO_CUR_ITER, &iter), 0);
  EXPECT_EQ(iter, INT_MAX);
  double sub = 0;
  EXPECT_EQ(opt_get_cur_progress_info(model, KX_DINFO_SUB_PINF, &sub),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(sub, 1e30);  // the default of KX_DINFO_MIP_PFEAS without a solution
}

}  // namespace
