// The stage-block decomposition front end: its checks and paths, and the copy of a
// stochastic solve's results into the model's solution records through the seam of
// the stochastic calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "decomp/sbd.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// min x0 + x1 + 2y, x0 + y >= 1, x1 + y >= 1 (stage 0: x0, x1; stage 1: y).
kxtest::DenseLp small() {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 2};
  lp.a = {{1, 0, 1}, {0, 1, 1}};
  lp.b = {1, 1};
  lp.types = "GG";
  lp.l.assign(3, 0.0);
  lp.u.assign(3, 10.0);
  return lp;
}

// A fake stochastic solver: scenario 0 holds fixed values, the info items fixed numbers.
struct Fake {
  static int stagedCalls;
  static int staged(StocData *, KXmodel, int n, const int *, const int *, int *status) {
    ++stagedCalls;
    if (status) *status = KX_STATUS_OPTIMAL;
    return n == 2 ? 0 : KXERR_INTERNAL_ERROR;
  }
  static int primal(KXmodel, int, double *x, double *obj) {
    x[0] = 1.0;
    x[1] = 1.0;
    x[2] = 0.0;
    *obj = 2.0;
    return 0;
  }
  static int duals(KXmodel m, int, double *v) {
    for (int k = 0; k < m->nCons; ++k) v[k] = 0.5;
    return 0;
  }
  static int redcosts(KXmodel m, int, double *v) {
    for (int k = 0; k < m->nVars; ++k) v[k] = 0.25;
    return 0;
  }
  static int slacks(KXmodel m, int, double *v) {
    for (int k = 0; k < m->nCons; ++k) v[k] = 0.0;
    return 0;
  }
  static int info(KXmodel, int item, int, void *value) {
    if (item == 2207 || item == 2208 || item == 2209) *static_cast<int *>(value) = item - 2200;
    else if (item == KX_DINFO_STOC_EVOBJ) *static_cast<double *>(value) = 2.0;
    else if (item == 2217) *static_cast<double *>(value) = 3.7;
    else *static_cast<double *>(value) = 0.0;
    return 0;
  }
  static SbdStocCalls calls() {
    SbdStocCalls c = dec_sbd_default_calls();
    c.solve_staged = staged;
    c.scenario_primal = primal;
    c.scenario_slacks = slacks;
    c.scenario_dual = duals;
    c.scenario_redcost = redcosts;
    c.get_stoc_info = info;
    return c;
  }
};
int Fake::stagedCalls = 0;

}  // namespace

TEST(DecompSbd, ChecksAndPaths) {
  EXPECT_EQ(KXsolveSBD(nullptr, 2, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, small()), 0);
  const int rows[] = {0, 1}, cols[] = {0, 0, 1};
  // Exactly one stage array.
  EXPECT_EQ(KXsolveSBD(em.model, 2, rows, nullptr, nullptr), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, cols, nullptr), KXERR_ERROR_IN_INPUT);
  // Both arrays: straight to the staged solve, which refuses stages that are not block
  // lower-triangular (row 0 of stage 0 holds y of stage 1), and with fitting stages
  // reaches the stage-block solver.
  EXPECT_EQ(KXsolveSBD(em.model, 2, rows, cols, nullptr), KXERR_INVALID_TOTAL_NONZEROES);
  EnvModel fit;
  ASSERT_EQ(kxtest::load(fit.model, small()), 0);
  const int laterRows[] = {1, 1};
  EXPECT_EQ(KXsolveSBD(fit.model, 2, laterRows, cols, nullptr), 0);
  // A pure LP without a structure needs the staged decomposition type.
  int status = 0;
  EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), KXERR_INVALID_DECOMPOSITION_TYPE);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  // A stored structure of another type, and one with a single block.
  const int rb[] = {1, 1}, cb[] = {0, 1, 1};
  ASSERT_EQ(KXloadBlockStructure(em.model, 2, rb, cb, 3), 0);
  EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), KXERR_INVALID_DECOMPOSITION_TYPE);
  const int r0[] = {0, 0}, c0[] = {0, 0, 0};
  ASSERT_EQ(KXloadBlockStructure(em.model, 1, r0, c0, 6), 0);
  EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), KXERR_INVALID_TIME_STAGE_NUMBER);
  // With the staged type the finder makes the stages, which leave a stage without
  // columns here; the three saved settings come back.
  EnvModel st;
  ASSERT_EQ(kxtest::load(st.model, small()), 0);
  ASSERT_EQ(KXsetModelIntParameter(st.model, KX_IPARAM_DECOMPOSITION_TYPE, KX_DECOMP_STAGED), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(st.model, KX_IPARAM_STOC_BENCHMARK_SCEN, -2), 0);
  EXPECT_EQ(KXsolveSBD(st.model, 2, nullptr, nullptr, &status), KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE);
  int nb = 0, type = 0;
  ASSERT_EQ(KXgetBlockStructure(st.model, &nb, nullptr, nullptr, &type), 0);
  EXPECT_EQ(nb, 2);
  EXPECT_EQ(type, KX_DECOMP_STAGED);
  int bench = 0;
  ASSERT_EQ(KXgetModelStocIntParameter(st.model, KX_IPARAM_STOC_BENCHMARK_SCEN, &bench), 0);
  EXPECT_EQ(bench, -2);
}

// A model with nonlinear terms (here a quadratic objective) is refused before any
// stage is looked at, with or without stage arrays.
TEST(DecompSbd, NonlinearModelsAreRefused) {
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, small()), 0);
  const int qrow[] = {-1}, qcol[] = {2};
  const double qv[] = {1.0};
  ASSERT_EQ(KXloadQCData(em.model, 1, qrow, qcol, qcol, qv), 0);
  const int rows[] = {0, 1}, cols[] = {0, 0, 1};
  int status = KX_STATUS_UNKNOWN;
  EXPECT_EQ(KXsolveSBD(em.model, 2, nullptr, nullptr, &status), KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE);
  EXPECT_EQ(KXsolveSBD(em.model, 2, rows, cols, &status), KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE);
}

TEST(DecompSbd, TwoStagePathOfAMip) {
  // A pure integer model fails after the stage report.
  EnvModel pure;
  ASSERT_EQ(kxtest::load(pure.model, small()), 0);
  ASSERT_EQ(KXloadVarType(pure.model, "III"), 0);
  EXPECT_EQ(KXsolveSBD(pure.model, 2, nullptr, nullptr, nullptr), KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE);
  // A MIP asked for 3 stages is solved with 2, after an objective cut from its relaxation.
  EnvModel mip;
  ASSERT_EQ(kxtest::load(mip.model, small()), 0);
  ASSERT_EQ(KXloadVarType(mip.model, "IIC"), 0);
  Fake::stagedCalls = 0;
  int status = 0;
  EXPECT_EQ(dec_solve_sbd_with(Fake::calls(), mip.model, 3, nullptr, nullptr, &status), 0);
  EXPECT_EQ(Fake::stagedCalls, 1);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  int flag = 0;
  double cut = 0.0;
  ASSERT_EQ(KXgetModelStocIntParameter(mip.model, KX_IPARAM_STOC_SBD_OBJCUTFLAG, &flag), 0);
  ASSERT_EQ(KXgetModelStocDouParameter(mip.model, KX_DPARAM_STOC_SBD_OBJCUTVAL, &cut), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_NEAR(cut, 2.0, 1e-9);
}

TEST(DecompSbd, CopyOfTheScenarioResults) {
  // An LP: the LP record, with the dual status of an unbounded solve.
  EnvModel lp;
  ASSERT_EQ(kxtest::load(lp.model, small()), 0);
  // Without a stochastic solve behind it the copy finds no stochastic data.
  EXPECT_EQ(dec_sbd_copy_solution(lp.model, KX_STATUS_OPTIMAL, nullptr), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  ASSERT_EQ(dec_sbd_copy_solution_with(Fake::calls(), lp.model, KX_STATUS_UNBOUNDED, nullptr), 0);
  std::vector<double> x(3), y(2);
  ASSERT_EQ(KXgetPrimalSolution(lp.model, x.data()), 0);
  ASSERT_EQ(KXgetDualSolution(lp.model, y.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(y, (std::vector<double>{0.5, 0.5}));
  const LpNlpSolution *ls = lp.model->pSolution;
  EXPECT_EQ(ls->nModelStatus, KX_STATUS_UNBOUNDED);
  EXPECT_EQ(ls->nDualStatus, 3);
  EXPECT_EQ(ls->dSimIter, 7.0);
  EXPECT_EQ(ls->dPobj, 2.0);
  int method = -1, elapsed = -1;
  ASSERT_EQ(KXgetInfo(lp.model, KX_IINFO_METHOD, &method), 0);
  ASSERT_EQ(KXgetInfo(lp.model, KX_IINFO_ELAPSED_TIME, &elapsed), 0);
  EXPECT_EQ(method, 9);
  EXPECT_EQ(elapsed, 3);
  // A MIP: the MIP record.
  EnvModel mip;
  ASSERT_EQ(kxtest::load(mip.model, small()), 0);
  ASSERT_EQ(KXloadVarType(mip.model, "IIC"), 0);
  ASSERT_EQ(dec_sbd_copy_solution_with(Fake::calls(), mip.model, KX_STATUS_OPTIMAL, nullptr), 0);
  double obj = 0.0, bound = 0.0;
  ASSERT_EQ(KXgetInfo(mip.model, KX_DINFO_MIP_OBJ, &obj), 0);
  ASSERT_EQ(KXgetInfo(mip.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
  EXPECT_EQ(obj, 2.0);
  EXPECT_EQ(bound, 2.0);
  std::vector<double> mx(3);
  ASSERT_EQ(KXgetMIPPrimalSolution(mip.model, mx.data()), 0);
  EXPECT_EQ(mx, (std::vector<double>{1, 1, 0}));
}
