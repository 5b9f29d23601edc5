// The LP driver's judgement of a finished simplex run (recovery action and warning),
// the agreement test between the solution record's basis and the kept work, and the
// warm start that loads the record's basis into a new work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/lp_driver.h"
#include "driver/spx_checks.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/lp_options.h"
#include "simplex/simplex_work.h"

namespace {

constexpr double kInf = 1e30;

class SpxChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    // min x0 + x1 + x2, rows x0 + x1 <= 4 (L), x1 - x2 = 1 (E); x2 free, x1 has only an
    // upper bound (the work holds it mirrored).
    const double c[] = {1, 1, 1}, b[] = {4, 1}, l[] = {0, -kInf, -kInf}, u[] = {5, 3, kInf};
    const int starts[] = {0, 1, 3, 4};
    const int rows[] = {0, 0, 1, 1};
    const double vals[] = {1, 1, 1, -1};
    ASSERT_EQ(KXloadLPData(model, 2, 3, KX_MIN, 0.0, c, b, "LE", 4, starts, nullptr, vals, rows,
                           l, u),
              0);
    ASSERT_EQ(mdl_init_lp_solution(model), 0);
    ASSERT_EQ(KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &ftol), 0);
    ASSERT_EQ(KXgetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, &otol), 0);
  }
  void TearDown() override {
    drop_work();
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  // A bare work with the fields the checks read.
  SimplexWork *bare_work() {
    drop_work();
    auto *w = static_cast<SimplexWork *>(std::calloc(1, sizeof(SimplexWork)));
    w->n = 3;
    w->m = 2;
    w->dInf = kInf;
    w->panStatus = static_cast<int *>(std::calloc(5, sizeof(int)));
    w->paiFlipped = static_cast<int *>(std::calloc(5, sizeof(int)));
    w->padLower = static_cast<double *>(std::calloc(5, sizeof(double)));
    w->padUpper = static_cast<double *>(std::calloc(5, sizeof(double)));
    const double lo[] = {0, -3, -kInf, 0, 0}, up[] = {5, kInf, kInf, kInf, 0};
    for (int k = 0; k < 5; ++k) {
      w->padLower[k] = lo[k];
      w->padUpper[k] = up[k];
    }
    w->paiFlipped[1] = 1;
    model->pSimplexWork = w;
    return w;
  }
  void drop_work() {
    if (model && model->pSimplexWork) {
      spx_free_work(model->pSimplexWork);
      model->pSimplexWork = nullptr;
    }
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
  double ftol = 0.0, otol = 0.0;
};

TEST_F(SpxChecks, RecoveryActionsAndWarnings) {
  struct Case {
    int scale, r;
    double pivots, ppfeas, ddfeas, ratio;
    int primal;
    int action;
    const char *text;
  };
  const double F = ftol, O = otol;
  const Case cases[] = {
      {1, 2019, 0, 0, 0, 1, 12, SPX_ACT_SINGULAR_START, "initial basis singular"},
      {0, 2019, 0, 0, 0, 1, 12, SPX_ACT_SINGULAR_START, "crashing a new basis"},
      {0, 2019, 7, 0, 0, 1, 12, SPX_ACT_UNSTABLE_UNSCALED, "optimizing model using another method"},
      {0, 0, 7, 100 * F, 0, 1, 2, SPX_ACT_NOT_PRIMAL_FEAS,
       "Severe: descaled solution is not primal feasible (ppfeas="},
      {0, 0, 7, 0, 100 * O, 1, 2, SPX_ACT_NOT_DUAL_FEAS,
       "Severe: descaled solution is not dual feasible"},
      {0, 0, 7, 0, 0, 1, 3, SPX_ACT_NONE, ""},
      {1, 2019, 7, 0, 0, 1, 12, SPX_ACT_UNSTABLE_SCALED, "optimizing unscaled model..."},
      {1, 0, 7, 100 * F, 0, 1, 2, SPX_ACT_NOT_PRIMAL_FEAS,
       "\nWarning: descaled solution is not primal feasible (ppfeas="},
      {1, 0, 7, 5 * F, 0, 1, 2, SPX_ACT_NONE, ""},
      {1, 0, 7, 0, 100 * O, 1, 2, SPX_ACT_NOT_DUAL_FEAS, "descaled solution is not dual feasible"},
      {1, 0, 7, 0, 100 * O, 1, 10, SPX_ACT_CUTOFF_NOT_DUAL, "descaled cutoff solution"},
      {1, 0, 7, 0.5 * F, 3.0, 1, 3, SPX_ACT_FEAS_BUT_INFEAS,
       "descaled solution is primal feasible (ppfeas="},
      {1, 0, 7, 10 * F, 0, 1e4, 3, SPX_ACT_FEAS_BUT_INFEAS, "scaled solution is near (primal)"},
      {1, 0, 7, 1000 * F, 0, 1e4, 3, SPX_ACT_NONE, ""},
      {3, 0, 7, 0, 0, 1, 2, SPX_ACT_NONE, ""},
  };
  char text[SPX_CHECK_TEXT_LEN];
  EXPECT_EQ(opt_check_lp_result(model, 2019, text), SPX_ACT_NONE);  // no work
  EXPECT_STREQ(text, "");
  SimplexWork *w = bare_work();
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.text) + " scale " + std::to_string(k.scale));
    model->pLpOptions->nScale = k.scale;
    w->dPivots = k.pivots;
    w->dMaxPinf = k.ppfeas;
    w->dMaxDinf = k.ddfeas;
    w->dMaxDinfPastRounding = k.ddfeas;  // every miss above the rounding of its terms
    w->dUnscaledRatio = k.ratio;
    model->pSolution->nPrimalStatus = k.primal;
    model->pLpOptions->nPrintLevel = 1;
    EXPECT_EQ(opt_check_lp_result(model, k.r, text), k.action);
    EXPECT_NE(std::string(text).find(k.text), std::string::npos) << text;
    // Without printing the verdict is the same and the buffer is empty.
    model->pLpOptions->nPrintLevel = 0;
    EXPECT_EQ(opt_check_lp_result(model, k.r, text), k.action);
    EXPECT_STREQ(text, "");
  }
  model->pLpOptions->nPrintLevel = 1;
  // A dual infeasibility that is all rounding of its terms (reduced costs over terms of
  // 1e12) calls for no unscaled run, scaled or not; a real one beside it does.
  for (const int scale : {0, 1}) {
    SCOPED_TRACE("rounding only, scale " + std::to_string(scale));
    model->pLpOptions->nScale = scale;
    model->pSolution->nPrimalStatus = 2;
    w->dMaxPinf = 0.0;
    w->dMaxDinf = 100 * O;
    w->dMaxDinfPastRounding = 0.0;
    EXPECT_EQ(opt_check_lp_result(model, 0, text), SPX_ACT_NONE);
    w->dMaxDinfPastRounding = 20 * O;
    EXPECT_EQ(opt_check_lp_result(model, 0, text), SPX_ACT_NOT_DUAL_FEAS);
  }
  model->pLpOptions->nScale = 1;
  w->dMaxPinf = 1e-5;
  model->pSolution->nPrimalStatus = 2;
  ASSERT_EQ(opt_check_lp_result(model, 0, text), SPX_ACT_NOT_PRIMAL_FEAS);
  EXPECT_STREQ(text,
               "\nWarning: descaled solution is not primal feasible (ppfeas=1.000000e-05),\n"
               "Warning: optimizing unscaled model...\n");
}

TEST_F(SpxChecks, BasisAgreementWithTheKeptWork) {
  EXPECT_EQ(opt_basis_agrees(model), 1);  // no work
  SimplexWork *w = bare_work();
  LpNlpSolution *s = model->pSolution;
  auto set = [&](std::vector<int> cs, std::vector<int> rs, std::vector<int> header) {
    for (int j = 0; j < 3; ++j) s->panCstatus[j] = cs[j];
    for (int i = 0; i < 2; ++i) s->panRstatus[i] = rs[i];
    for (int k = 0; k < 5; ++k) w->panStatus[k] = header[k];
  };
  // x0 basic, x1 at upper (held mirrored: at lower in the work), x2 superbasic free,
  // row 0 basic, row 1 at its bound.
  set({0, -2, -4}, {1, -1}, {0, -1, -3, 1, -1});
  EXPECT_EQ(opt_basis_agrees(model), 1);
  set({0, -2, -4}, {1, -1}, {0, -2, -3, 1, -1});  // mirror ignored
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -2, -3}, {1, -1}, {0, -1, -1, 1, -1});  // free column not free in the work
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -2, -4}, {1, -1}, {0, -1, -3, 1, -2});  // at upper allowed on the 'E' row
  EXPECT_EQ(opt_basis_agrees(model), 1);
  set({0, -2, -4}, {-1, 1}, {0, -1, -3, -2, 1});  // but not on the 'L' row
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -2, -4}, {-1, 1}, {0, -1, -3, -4, 1});
  EXPECT_EQ(opt_basis_agrees(model), 1);
  set({0, 1, -4}, {2, -1}, {0, 1, -3, 1, -1});  // three basic entries for two rows
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -2, -4}, {-1, -1}, {0, -1, -3, -1, -1});  // too few basic entries
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -2, -4}, {1, -3}, {0, -1, -3, 1, -3});  // a row status outside the basis codes
  EXPECT_EQ(opt_basis_agrees(model), 0);
  set({0, -1, -4}, {1, -1}, {-1, -2, -3, 1, -1});  // basic in the record, not in the work
  EXPECT_EQ(opt_basis_agrees(model), 0);
}

TEST_F(SpxChecks, WarmStartLoadsTheRecordBasis) {
  LpNlpSolution *s = model->pSolution;
  // x0 basic, x1 at upper, x2 free at zero; row 0 basic, row 1 at its bound.
  const int cs[] = {0, KX_BASTYPE_ATUP, KX_BASTYPE_FNUL}, rs[] = {1, KX_BASTYPE_ATLO};
  for (int j = 0; j < 3; ++j) s->panCstatus[j] = cs[j];
  for (int i = 0; i < 2; ++i) s->panRstatus[i] = rs[i];
  ASSERT_EQ(opt_spx_warm_start(model), 0);
  SimplexWork *w = model->pSimplexWork;
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->paiFlipped[1]);  // only an upper bound: held mirrored
  EXPECT_EQ(w->panStatus[0], 0);
  EXPECT_EQ(w->panStatus[1], SPX_ATLO);
  EXPECT_EQ(w->panStatus[2], SPX_FREE);
  EXPECT_EQ(w->panStatus[3], 1);
  EXPECT_EQ(w->panStatus[4], SPX_ATLO);
  EXPECT_EQ(w->paiHead[0], 0);
  EXPECT_EQ(w->paiHead[1], 3);
  EXPECT_EQ(w->dPivots, 1.0);
  EXPECT_EQ(w->nWarmFlag1, 1);
  EXPECT_EQ(w->nWarmFlag2, 1);
  EXPECT_EQ(w->paiPrefPos[2], SPX_FREE);
  EXPECT_EQ(w->paiPrefPos[3], 0);
  EXPECT_EQ(w->paiPrefPos[4], 1);
  EXPECT_EQ(opt_basis_agrees(model), 1);

  // A basis that does not fit the rows releases the work: the next run starts cold.
  s->panRstatus[1] = 2;
  ASSERT_EQ(opt_spx_warm_start(model), 0);
  EXPECT_EQ(model->pSimplexWork, nullptr);

  // A row at its upper bound is no row status: internal error, the work stays for the
  // caller to discard.
  s->panRstatus[1] = KX_BASTYPE_ATUP;
  EXPECT_EQ(opt_spx_warm_start(model), KXERR_INTERNAL_ERROR);
  s->panRstatus[1] = KX_BASTYPE_ATLO;
  s->panCstatus[0] = -7;
  EXPECT_EQ(opt_spx_warm_start(model), KXERR_INTERNAL_ERROR);
}

}  // namespace
