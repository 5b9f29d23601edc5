// The reduced model of a nonlinear MIP: its nonlinear pattern, the right-hand sides of
// its nonlinear rows, the constant a fixed nonlinear objective leaves, and the
// forwarded functions, which give the loaded model's values at the mapped points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/nonlinear_data.h"
#include "presolve/presolve_record.h"

namespace {

// Columns x0 fixed at 1, x1 and x2 in [-5, 5], x3 integer in [0, 4].
//   row 0: x0^2 + x1 <= 3        (nonlinear in x0 only)
//   row 1: x1 x2 + x3 >= -1      (nonlinear in x1 and x2)
//   objective: x0^3 + x2^2 + x3 (withX2) or x0^3 + 2 x0 + x3 (a linear cost on x0)
struct Host {
  bool withX2 = true;
};

int host(KXmodel, void *data, int, int row, int mode, double *x, int, int *cols, int count, double *value,
         double *jac, int *) {
  const bool withX2 = static_cast<Host *>(data)->withX2;
  if ((mode == 1 || mode == 3) && value) {
    if (row < 0) *value = x[0] * x[0] * x[0] + (withX2 ? x[2] * x[2] : 2 * x[0]) + x[3];
    else if (row == 0) *value = x[0] * x[0] + x[1];
    else *value = x[1] * x[2] + x[3];
  }
  if (mode > 1 && jac && cols)
    for (int k = 0; k < count; ++k) {
      const int j = cols[k];
      const double g[3][4] = {{3 * x[0] * x[0] + (withX2 ? 0.0 : 2.0), 0, withX2 ? 2 * x[2] : 0.0, 1}, {2 * x[0], 1, 0, 0},
                              {0, x[2], x[1], 1}};
      jac[j] = g[row + 1][j];
    }
  return 0;
}

struct NlRun {
  KXenv env = nullptr;
  KXmodel m = nullptr, R = nullptr;
  Host h;
  PresolveRecord rec{};
  int status = 0, rc = -1;
  explicit NlRun(bool withX2) {
    h.withX2 = withX2;
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {withX2 ? 0.0 : 2.0, 0, 0, 1}, b[] = {3, -1}, l[] = {1, -5, -5, 0}, u[] = {1, 5, 5, 4};
    // x0 in row 0 (nonlinear position), x1 in rows 0 and 1, x2 in row 1, x3 in row 1.
    const int beg[] = {0, 1, 3, 4, 5}, idx[] = {0, 0, 1, 1, 1};
    const double a[] = {0, 1, 0, 0, 1};
    EXPECT_EQ(KXloadLPData(m, 2, 4, KX_MIN, 0.0, c, b, "LG", 5, beg, nullptr, a, idx, l, u), 0);
    const int nb[] = {0, 1, 2, 3}, nl[] = {1, 1, 1, 0}, nr[] = {0, 1, 1};
    const int objAll[] = {0, 2}, objX0[] = {0};
    EXPECT_EQ(KXloadNLPData(m, nb, nl, nullptr, nr, withX2 ? 2 : 1, withX2 ? objAll : objX0, nullptr), 0);
    EXPECT_EQ(KXsetFDECallback(m, host, &h), 0);
    EXPECT_EQ(KXloadVarType(m, "CCCI"), 0);
    int level = 0;
    EXPECT_EQ(KXgetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, &level), 0);
    rc = mpre_presolve_mip(m, &R, &rec, level, 0, 0, -1.0, &status, 0, 0.0, nullptr, nullptr, 1, 0, nullptr, 0);
  }
  ~NlRun() {
    if (R) KXdeleteModel(&R);
    pre_record_free(&rec);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  // The loaded point that the reduced point y maps to.
  std::vector<double> mapped(const std::vector<double> &y) {
    std::vector<double> x(4, 0.0);
    int err = 0;
    mpre_postsolve_mip(&rec, nullptr, x.data(), y.data(), &err);
    EXPECT_EQ(err, 0);
    return x;
  }
};

}  // namespace

TEST(UnitMipPresolveNlp, ReducedModelEvaluatesTheLoadedFunctions) {
  NlRun r(true);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, 1);
  ASSERT_NE(r.R, nullptr);
  // x0 went; x1, x2, x3 stay, with the nonlinear positions of row 1 and x2's in the
  // objective.
  EXPECT_EQ(r.R->nVars, 3);
  EXPECT_EQ(r.R->nCons, 2);
  EXPECT_EQ(r.R->nNLPnnz, 2);
  EXPECT_EQ(r.R->nNLPobj, 1);
  // Row 0 lost its nonlinear column: x1 <= 3 - 1; row 1 is evaluated whole.
  EXPECT_DOUBLE_EQ(r.R->padB[0], 2.0);
  EXPECT_DOUBLE_EQ(r.R->padB[1], 0.0);
  // The forwarded functions at a reduced point give the loaded ones at its image.
  const std::vector<double> y{0.5, 2.0, 1.0};
  const std::vector<double> x = r.mapped(y);
  EXPECT_EQ(x, (std::vector<double>{1.0, 0.5, 2.0, 1.0}));
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(r.R->pfFuncEval);
  ASSERT_NE(f, nullptr);
  std::vector<double> yy = y;
  double v = 0.0, jac[3] = {0, 0, 0};
  int cols[3] = {0, 1, 2}, errs = 0;
  ASSERT_EQ(f(r.R, r.R->pvFuncEvalData, 0, 1, 3, yy.data(), 1, cols, 3, &v, jac, &errs), 0);
  // The row's value less its loaded right-hand side: 0.5 * 2 + 1 - (-1).
  EXPECT_DOUBLE_EQ(v, 3.0);
  EXPECT_DOUBLE_EQ(jac[0], 2.0);
  EXPECT_DOUBLE_EQ(jac[1], 0.5);
  int e = 0;
  EXPECT_NEAR(nlp_objective_value(r.R, yy.data(), &e), 1.0 + 4.0 + 1.0, 1e-12);
  EXPECT_EQ(e, 0);
  // The residual of row 1 in the reduced model is the loaded one.
  std::vector<double> res(2, 0.0);
  int fails = 0;
  ASSERT_EQ(nlp_constraint_values(r.R, yy.data(), res.data(), &fails, 0, 0), 0);
  EXPECT_NEAR(res[1], -1.0 - (0.5 * 2.0 + 1.0), 1e-12);
  EXPECT_NEAR(res[0], 2.0 - 0.5, 1e-12);
}

TEST(UnitMipPresolveNlp, FixedNonlinearObjectiveBecomesAConstant) {
  NlRun r(false);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, 1);
  ASSERT_NE(r.R, nullptr);
  EXPECT_EQ(r.R->nNLPobj, 0);
  // x0^3 + 2 x0 at x0 = 1 joins the constant once (the fixing already moved 2 x0
  // there): the objective is x3 + 3 on the reduced columns.
  std::vector<double> y{0.5, 2.0, 3.0};
  int e = 0;
  EXPECT_NEAR(nlp_objective_value(r.R, y.data(), &e), 6.0, 1e-12);
}

// Per row the columns that occur nonlinearly in it: x0 in row 0, x1 and x2 in row 1; a
// column past the loaded ones (an added slack) has no pattern.  The record does not
// keep the driver's counts once presolve is over.
TEST(UnitMipPresolveNlp, RowCountsOfNonlinearColumns) {
  NlRun run(true);
  ASSERT_EQ(run.rc, 0);
  EXPECT_EQ(run.rec.nlRowCount, nullptr);
  EXPECT_EQ(run.rec.nlScratch, nullptr);
  BbLpData lp;
  lp.nRows = 3;
  lp.nCols = 5;
  std::vector<int> counts(3, -7), buffer(3, 0);
  mpre_nlp_row_counts(run.m, &lp, counts.data(), buffer.data());
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 0}));
}
