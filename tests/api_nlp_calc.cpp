// KXcalcObjFunc, KXcalcConFunc, KXcalcObjGrad and KXcalcConGrad: values at a point equal
// direct evaluation, failed evaluations and bad arguments give their codes.
#include <gtest/gtest.h>

#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"
#include "kavor.h"

using nlptest::HostNlp;

TEST(NlpCalc, ValuesEqualDirectEvaluation) {
  EnvModel em;
  HostNlp h = nlptest::hs071();
  nlptest::load(em.model, h);
  const double x[4] = {1.5, 4.0, 3.5, 1.25};
  double f = 0.0, g0 = 0.0, g1 = 0.0;
  h.f(-1, x, &f);
  h.f(0, x, &g0);
  h.f(1, x, &g1);

  double obj = -1.0;
  EXPECT_EQ(KXcalcObjFunc(em.model, x, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, f);
  // Row -1: the residuals b - value of every row.
  double r[2] = {0, 0};
  EXPECT_EQ(KXcalcConFunc(em.model, -1, x, r), 0);
  EXPECT_DOUBLE_EQ(r[0], 25.0 - g0);
  EXPECT_DOUBLE_EQ(r[1], 40.0 - g1);
  // Row 0: its value.
  double v = -1.0;
  EXPECT_EQ(KXcalcConFunc(em.model, 0, x, &v), 0);
  EXPECT_DOUBLE_EQ(v, g0);

  // Partials of row 1 for columns 3 and 0, in list order.
  const int cols[2] = {3, 0};
  double part[2] = {0, 0};
  EXPECT_EQ(KXcalcConGrad(em.model, 1, x, 2, cols, part), 0);
  EXPECT_DOUBLE_EQ(part[0], 2 * x[3]);
  EXPECT_DOUBLE_EQ(part[1], 2 * x[0]);
}

TEST(NlpCalc, LinearAndQuadraticModelsWithoutCallbacks) {
  EnvModel em;
  // min 1 + x0 - 2 x1 + x0^2 + 2 x0 x1, x0 + x1 <= 4.
  const double c[] = {1, -2}, b[] = {4}, l[] = {0, 0}, u[] = {10, 10}, coef[] = {1, 1};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 1.0, c, b, "L", 2, starts, nullptr, coef, rows,
                         l, u),
            0);
  const int qr[] = {-1, -1}, q1[] = {0, 0}, q2[] = {0, 1};
  const double qv[] = {2, 2};
  ASSERT_EQ(KXloadQCData(em.model, 2, qr, q1, q2, qv), 0);
  const double x[2] = {3, 3};
  double obj = 0.0;
  EXPECT_EQ(KXcalcObjFunc(em.model, x, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 1 + 3 - 6 + 9 + 18);
  double r = 0.0;
  EXPECT_EQ(KXcalcConFunc(em.model, -1, x, &r), 0);
  EXPECT_DOUBLE_EQ(r, -2.0);
  // Without a function routine a single row has no value to give.
  EXPECT_EQ(KXcalcConFunc(em.model, 0, x, &r), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(r, 0.0);
}

TEST(NlpCalc, FailuresAndArguments) {
  EnvModel em;
  HostNlp h = nlptest::hs071();
  nlptest::load(em.model, h);
  const double x[4] = {1, 5, 5, 1};
  double v = 0.0;
  int cols[2] = {0, 4};
  double part[2];

  EXPECT_EQ(KXcalcObjGrad(em.model, x, 1, cols, part), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcObjGrad(nullptr, nullptr, 0, nullptr, nullptr), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConGrad(em.model, 0, x, 2, cols, part), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConGrad(em.model, 0, x, 0, cols, part), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConGrad(em.model, 2, x, 1, cols, part), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConGrad(em.model, -1, x, 1, cols, part), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConGrad(em.model, 0, nullptr, 1, cols, part), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXcalcConFunc(em.model, 2, x, &v), KXERR_ROW_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXcalcConFunc(em.model, 0, nullptr, &v), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXcalcObjFunc(em.model, nullptr, &v), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXcalcObjFunc(em.model, x, nullptr), KXERR_ILLEGAL_NULL_POINTER);

  // Undefined functions: the objective reports a failed computation and leaves what the
  // routine left; the residuals too; a single row returns the routine's own code.
  h.f = [](int, const double *, double *value) {
    *value = 42.0;
    return false;
  };
  v = 0.0;
  EXPECT_EQ(KXcalcObjFunc(em.model, x, &v), KXERR_NUMERICAL_INSTABILITY);
  EXPECT_DOUBLE_EQ(v, 42.0);
  double r[2];
  EXPECT_EQ(KXcalcConFunc(em.model, -1, x, r), KXERR_NUMERICAL_INSTABILITY);
  EXPECT_DOUBLE_EQ(r[0], 25.0 - 42.0);
  EXPECT_EQ(KXcalcConFunc(em.model, 1, x, &v), 1);
  EXPECT_EQ(v, 0.0);

  // Without a gradient routine.
  ASSERT_EQ(KXsetGradcalc(em.model, nullptr, nullptr, -1, nullptr), 0);
  cols[1] = 1;
  EXPECT_EQ(KXcalcConGrad(em.model, 0, x, 2, cols, part), KXERR_INFORMATION_NOT_AVAILABLE);
}

// The final feasibility check: with KX_IPARAM_NLP_FEASCHK 2 the point is kept but its
// status is unknown; with 0 the solver's status stands.
TEST(NlpCalc, FeasibilityCheckSetting) {
  for (int check : {0, 2}) {
    EnvModel em;
    HostNlp h = nlptest::hs071();
    nlptest::load(em.model, h);
    const double x0[4] = {1, 5, 5, 1};
    ASSERT_EQ(KXloadVarStartPoint(em.model, x0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_FEASCHK, check), 0);
    const nlptest::Result r = nlptest::solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, check == 2 ? KX_STATUS_UNKNOWN : KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_NEAR(r.x[1], 4.7429994, 1e-4);
  }
}
