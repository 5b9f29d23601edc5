// Pieces of the IIS filters on their own: the scaling row of the fast scan's dual
// model, the sub-solve's budget and the exact restore of the limits it overrides, and
// the restore of a filter run that the model refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"
#include "iis/iis_work.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/timestamp.h"

namespace {

// An environment with one model, both deleted at the end of the scope.
using Session = EnvModel;

// One row, columns with the given costs and bounds, coefficient 1 each.
void load_columns(KXmodel m, const std::vector<double> &c, const std::vector<double> &l,
                  const std::vector<double> &u) {
  const int n = static_cast<int>(c.size());
  std::vector<int> starts(n + 1), rows(n, 0);
  std::vector<double> vals(n, 1.0);
  for (int j = 0; j <= n; ++j) starts[j] = j;
  const double b[] = {1.0};
  ASSERT_EQ(KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "E", n, starts.data(), nullptr,
                         vals.data(), rows.data(), l.data(), u.data()),
            0);
}

TEST(IisSteps, ScalingRowOfTheDualModel) {
  const struct {
    std::vector<double> c, l, u;
    double rhs;
    std::vector<double> rowCoef;
  } cases[] = {
      {{1, -3}, {0, 0}, {1e30, 1e30}, 2.0, {1, -3}},
      {{10, 0}, {0, 0}, {1e30, 1e30}, 5.0, {10}},
      // A nonpositive column is turned around: cost, coefficient and bounds.
      {{4, 2}, {0, -1e30}, {1e30, 0}, 3.0, {4, -2}},
  };
  for (const auto &t : cases) {
    Session s;
    load_columns(s.model, t.c, t.l, t.u);
    IisWork w{};
    ASSERT_EQ(iis_add_cone_slice_row(s.model, &w), 0);
    EXPECT_EQ(w.slice_rhs, t.rhs);
    int rows = 0;
    ASSERT_EQ(KXgetInfo(s.model, KX_IINFO_NUM_CONS, &rows), 0);
    ASSERT_EQ(rows, 2);
    char type = 0;
    double rhs = 0.0;
    int nnz = 0;
    std::vector<int> cols(4);
    std::vector<double> coef(4);
    ASSERT_EQ(KXgetLPConstraintDatai(s.model, 1, &type, &rhs, &nnz, cols.data(), coef.data()), 0);
    EXPECT_EQ(type, 'E');
    EXPECT_EQ(rhs, t.rhs);
    coef.resize(nnz);
    EXPECT_EQ(coef, t.rowCoef);
    std::vector<char> name(64);
    ASSERT_EQ(KXgetConstraintNamei(s.model, 1, name.data()), 0);
    EXPECT_STREQ(name.data(), "CONESLIC");
  }
  Session s;
  load_columns(s.model, {4, 2}, {0, -1e30}, {1e30, 0});
  IisWork w{};
  ASSERT_EQ(iis_add_cone_slice_row(s.model, &w), 0);
  double c[2], l[2], u[2];
  ASSERT_EQ(KXgetLPData(s.model, nullptr, nullptr, c, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, l, u),
            0);
  EXPECT_EQ(c[1], -2.0);
  EXPECT_EQ(l[1], 0.0);
  EXPECT_EQ(u[1], 1e30);
  double a = 0.0;
  int nnz = 0, col = 0;
  ASSERT_EQ(KXgetLPConstraintDatai(s.model, 0, nullptr, nullptr, &nnz, nullptr, nullptr), 0);
  std::vector<int> cols(nnz);
  std::vector<double> coef(nnz);
  ASSERT_EQ(KXgetLPConstraintDatai(s.model, 0, nullptr, nullptr, &nnz, cols.data(), coef.data()), 0);
  for (int k = 0; k < nnz; ++k)
    if (cols[k] == 1) {
      a = coef[k];
      col = 1;
    }
  EXPECT_EQ(col, 1);
  EXPECT_EQ(a, -1.0);
}

// The bounds of B (min x0 + x1, x0 + x1 >= 3, x0 + 2 x1 <= 10, 0 <= x <= 1) read off
// the solved dual of its zero-cost form: the upper bounds of both columns.
TEST(IisSteps, BoundsFromTheDualSolution) {
  Session s;
  const double c[] = {0, 0}, b[] = {3, 10}, l[] = {0, 0}, u[] = {1, 1};
  const int starts[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
  const double vals[] = {1, 1, 1, 2};
  ASSERT_EQ(KXloadLPData(s.model, 2, 2, KX_MIN, 0.0, c, b, "GL", 4, starts, nullptr, vals, rows,
                         l, u),
            0);
  ASSERT_EQ(mdl_alloc_iis_record(s.model), 0);
  int rc = 0;
  KXmodel dual = KXcreateModel(s.env, &rc);
  ASSERT_EQ(KXgetDualModel(s.model, dual), 0);
  IisWork w{};
  w.n_rows = 2;
  w.n_cols = 2;
  ASSERT_EQ(iis_add_cone_slice_row(dual, &w), 0);
  int dn = 0;
  ASSERT_EQ(KXgetInfo(dual, KX_IINFO_NUM_VARS, &dn), 0);
  std::vector<double> dualCosts(dn);
  ASSERT_EQ(KXgetLPData(dual, nullptr, nullptr, dualCosts.data(), nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  int status = 0;
  ASSERT_EQ(KXoptimize(dual, 0, &status), 0);
  ASSERT_TRUE(status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
  IisResult *r = s.model->pIisResult;
  ASSERT_EQ(iis_bounds_from_dual(dual, s.model, &w, &r->nSufBnds, &r->nIisBnds, r->paiCols,
                                 r->panBndTypes, dualCosts.data()),
            0);
  std::vector<std::pair<int, int>> got;
  for (int k = 0; k < r->nIisBnds; ++k) got.push_back({r->paiCols[k], r->panBndTypes[k]});
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  EXPECT_EQ(w.phase, 2);
  KXdeleteModel(&dual);
}

// A model with integers, as the sub-solve sees it, with an IIS record of a run.
struct IntegerRun : Session {
  IisWork w{};
  IntegerRun() {
    load_columns(model, {1, 1}, {0, 0}, {5, 5});
    EXPECT_EQ(KXloadVarType(model, "II"), 0);
    EXPECT_EQ(mdl_alloc_iis_record(model), 0);
    model->pIisResult->tsStart = tim_now();
    model->pIisResult->nHasInt = 1;
    w.has_integers = 1;
    w.first_solve = 1;
    w.norm = IIS_NORM_ONE_ORG;
    w.n_cols = 2;
    w.n_rows = 1;
  }
};

double dou(KXmodel m, int id) {
  double v = -7.0;
  EXPECT_EQ(KXgetModelDouParameter(m, id, &v), 0);
  return v;
}

TEST(IisSteps, SubSolveRestoresTheLimitsExactly) {
  IntegerRun run;
  ASSERT_EQ(KXsetModelDouParameter(run.model, KX_DPARAM_MIP_TIMLIM, 12.75), 0);
  ASSERT_EQ(KXsetModelDouParameter(run.model, KX_DPARAM_MIP_ITRLIM, 1234.5), 0);
  ASSERT_EQ(KXsetModelDouParameter(run.model, KX_DPARAM_SOLVER_FEASTOL, 3e-7), 0);
  // Budgets of the run, written into the limits for the solve.
  ASSERT_EQ(KXsetModelIntParameter(run.model, KX_IPARAM_IIS_TIME_LIMIT, 100), 0);
  ASSERT_EQ(KXsetModelDouParameter(run.model, KX_DPARAM_IIS_ITER_LIMIT, 50.0), 0);
  int verdict = 7;
  // The integer solve runs through the MIP entry point: x + y = 1 is feasible.
  EXPECT_EQ(iis_solve_subproblem(run.model, &run.w, &verdict), 0);
  EXPECT_EQ(verdict, 1);
  EXPECT_EQ(dou(run.model, KX_DPARAM_MIP_TIMLIM), 12.75);
  EXPECT_EQ(dou(run.model, KX_DPARAM_MIP_ITRLIM), 1234.5);
  EXPECT_EQ(dou(run.model, KX_DPARAM_SOLVER_FEASTOL), 3e-7);
  EXPECT_EQ(run.model->pIisResult->nMipCount, 1);
  EXPECT_EQ(run.w.n_solves, 1);
  EXPECT_EQ(run.w.first_solve, 0);
}

TEST(IisSteps, SpentBudgetsStopBeforeAnySolve) {
  for (int which : {0, 1}) {
    IntegerRun run;
    const int id = which == 0 ? KX_IPARAM_IIS_ITER_LIMIT : KX_IPARAM_IIS_TIME_LIMIT;
    ASSERT_EQ(KXsetModelIntParameter(run.model, id, 0), 0);
    int verdict = 7;
    EXPECT_EQ(iis_solve_subproblem(run.model, &run.w, &verdict),
              which == 0 ? KXERR_ITERATION_LIMIT_REACHED : KXERR_TIME_LIMIT_REACHED);
    EXPECT_EQ(verdict, -1);
    EXPECT_EQ(run.model->pIisResult->nMipCount, 0);
    EXPECT_EQ(run.w.last_status, 0);
  }
}

// A row search that takes a row away from the model: the restore of the run cannot
// put the caller's row types back and says so.
int remove_a_row(KXmodel model, IisWork *, int *, int *, int *, int *, int *) {
  const int i = 0;
  return KXdeleteConstraints(model, 1, &i);
}

TEST(IisSteps, RefusedRestoreGives2015) {
  Session s;
  const double c[] = {1, 1, 1}, b[] = {12, 2, 1, 3, 9}, l[] = {2, 0, 0}, u[] = {10, 10, 10};
  const int starts[] = {0, 2, 5, 8};
  const int rows[] = {0, 3, 1, 3, 4, 0, 2, 4};
  const double vals[] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(s.model, 5, 3, KX_MIN, 0.0, c, b, "LGGLL", 8, starts, nullptr, vals,
                         rows, l, u),
            0);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, 0, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_EQ(mdl_alloc_iis_record(s.model), 0);
  IisResult *r = s.model->pIisResult;
  r->nIsLp = 1;
  r->nDone = 1;
  r->tsStart = tim_now();
  IisFilterPlan plan;
  plan.use_ltf = 0;
  plan.zero_counts = 0;
  plan.rows = remove_a_row;
  EXPECT_EQ(iis_run_filter(s.model, plan, &r->nSufRows, &r->nIisRows, r->paiRows, &r->nSufBnds,
                           &r->nIisBnds, r->paiCols, r->panBndTypes),
            KXERR_INTERNAL_ERROR);
  EXPECT_EQ(r->pFilterState, nullptr);
  r->nDone = 0;
}

// The dispatcher calls the internal progress slot after the host's callback, that of
// the parent model for a sub-model, and the slot's answer does not stop the solver.
std::vector<std::string> g_calls;
int host_poll(KXmodel, int loc, void *) {
  g_calls.push_back("host " + std::to_string(loc));
  return 0;
}
int slot_poll(KXmodel, int loc, void *) {
  g_calls.push_back("slot " + std::to_string(loc));
  return -1;
}

TEST(IisSteps, DispatcherCallsTheSlotAfterTheHost) {
  Session s;
  int rc = 0;
  KXmodel child = KXcreateModel(s.env, &rc);
  ASSERT_EQ(KXsetCallback(child, host_poll, nullptr), 0);
  child->pParentModel = s.model;
  s.model->pfProgressSlot = slot_poll;
  g_calls.clear();
  EXPECT_EQ(env_callback_dispatch(child, tim_now(), -1.0, KX_LOC_PRIMAL, 1), 0);
  EXPECT_EQ(g_calls, std::vector<std::string>({"host 0", "slot 0"}));
  // Without a parent the model's own slot, which is empty by default.
  child->pParentModel = nullptr;
  g_calls.clear();
  EXPECT_EQ(env_callback_dispatch(child, tim_now(), -1.0, KX_LOC_DUAL, 1), 0);
  EXPECT_EQ(g_calls, std::vector<std::string>({"host 1"}));
  s.model->pfProgressSlot = nullptr;
  KXdeleteModel(&child);
}

}  // namespace
