// Stochastic programs whose core has quadratic terms or cones.  A core in matrix form is
// cut into linear stage blocks, from which the equivalents, the scenario models and the
// node models are assembled: a core with quadratic terms is refused with 2029 rather
// than solved without them, and so are the equivalents of a core with cones (the
// stage-block decomposition carries cones and still solves it).  The quadratic program
// given as an instruction list keeps its terms and solves to its optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Two-stage program with x in stage 0, y in stage 1 and one stage-1 row whose right-hand
// side d is random: d = 3 or 10 with probability 0.5 each, or the single outcome 10.
//   objective form: min (x - 6)^2 + y  s.t. x + y >= d, 0 <= x, y <= 100
//     two outcomes: E = (x - 6)^2 + 0.5 (10 - x) at its minimum x = 6.25: 1.9375
//     outcome 10 alone: (x - 6)^2 + 10 - x at x = 6.5: 3.75
//   row form:       min -x  s.t. x^2 + y <= d, y fixed at 0: x = sqrt(3), or sqrt(10)
// Without their quadratic terms both forms end at x = 100 (objective -1164 and -100).
enum class Form { Objective, Row };

int load_matrix_core(KXmodel m, Form form, bool oneOutcome) {
  const double quad[] = {2.0};  // 0.5 x 2 x^2
  const int starts[] = {0, 1, 2}, cols[] = {0}, rs[] = {1}, cs[] = {0, 1};
  int rc = 0;
  if (form == Form::Objective) {
    const double c[] = {-12, 1}, b[] = {3}, lb[] = {0, 0}, ub[] = {100, 100}, a[] = {1, 1};
    const int rows[] = {0, 0}, qrow[] = {-1};
    rc = KXloadLPData(m, 1, 2, KX_MIN, 36, c, b, "G", 2, starts, nullptr, a, rows, lb, ub);
    if (!rc) rc = KXloadQCData(m, 1, qrow, cols, cols, quad);
  } else {
    // x has no linear entry in the row: its column is empty.
    const int st2[] = {0, 0, 1}, rows[] = {0}, qrow[] = {0};
    const double c[] = {-1, 0}, b[] = {3}, lb[] = {0, 0}, ub[] = {100, 0}, a[] = {1};
    rc = KXloadLPData(m, 1, 2, KX_MIN, 0, c, b, "L", 1, st2, nullptr, a, rows, lb, ub);
    if (!rc) rc = KXloadQCData(m, 1, qrow, cols, cols, quad);
  }
  const double p2[] = {0.5, 0.5}, d2[] = {3, 10}, p1[] = {1.0}, d1[] = {10};
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  if (!rc) rc = KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, oneOutcome ? 1 : 2, oneOutcome ? p1 : p2, oneOutcome ? d1 : d2,
                                   KX_REPLACE);
  return rc;
}

struct RefusedCase {
  const char *name;
  Form form;
  bool oneOutcome;
  int method, deteqType;
  double chanceLevel;  // 0: no chance constraint
};

TEST(StocQuadraticCore, MatrixCoreWithQuadraticTermsIsRefused) {
  const RefusedCase cases[] = {
      {"automatic kind", Form::Objective, false, 0, -1, 0},
      {"implicit", Form::Objective, false, 0, 0, 0},
      {"explicit", Form::Objective, false, 0, 1, 0},
      {"automatic method", Form::Objective, false, -1, -1, 0},
      {"chance-constrained", Form::Objective, false, 0, -1, 0.5},
      {"chance-constrained, stage blocks", Form::Objective, false, 3, -1, 0.5},
      {"stage blocks", Form::Objective, true, 3, -1, 0},
      {"nested Benders", Form::Objective, true, 1, -1, 0},
      {"quadratic row, explicit", Form::Row, false, 0, 1, 0},
      {"quadratic row, stage blocks", Form::Row, true, 3, -1, 0},
  };
  for (const RefusedCase &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
    ASSERT_EQ(load_matrix_core(em.model, c.form, c.oneOutcome), 0);
    if (c.chanceLevel > 0) {
      const int row[] = {0};
      ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, row, c.chanceLevel, 0), 0);
    }
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, c.method), 0);
    if (c.deteqType >= 0) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, c.deteqType), 0);
    }
    int status = -1;
    EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_FEATURE_NOT_YET_SUPPORTED);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
}

TEST(StocQuadraticCore, ModelsOfMatrixCoreWithQuadraticTermsAreRefused) {
  EnvModel em;
  ASSERT_EQ(load_matrix_core(em.model, Form::Objective, false), 0);
  for (int kind = 0; kind < 2; ++kind) {
    int err = 0;
    EXPECT_EQ(KXgetDeteqModel(em.model, kind, &err), nullptr);
    EXPECT_EQ(err, KXERR_FEATURE_NOT_YET_SUPPORTED);
  }
  int err = 0;
  KXmodel scen = KXgetScenarioModel(em.model, 0, &err);
  EXPECT_EQ(err, KXERR_FEATURE_NOT_YET_SUPPORTED);
  if (scen) KXdeleteModel(&scen);
}

// The objective form as an instruction list: min (x - 6)^2 + y, x + y - d >= 0.
int load_ilist_core(KXmodel m, double chanceLevel) {
  const double nums[] = {6.0, 3.0};
  std::vector<int> code = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0,
                           EP_MINUS,    EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PLUS};
  const int objBeg = 0, objLen = static_cast<int>(code.size()), conBeg = objLen;
  const std::vector<int> row = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_SPAR, 0, EP_MINUS};
  code.insert(code.end(), row.begin(), row.end());
  const int conLen = static_cast<int>(row.size()), sense = KX_MIN;
  // With a chance constraint y is fixed at 0, so that x alone covers d.
  const double lb[] = {0, 0}, ub[] = {100, chanceLevel > 0 ? 0.0 : 100.0};
  int rc = KXloadInstruct(m, 1, 1, 2, 2, &sense, "G", "CC", code.data(), static_cast<int>(code.size()), nullptr,
                          nums, nullptr, &objBeg, &objLen, &conBeg, &conLen, lb, ub);
  const int rs[] = {1}, cs[] = {0, 1}, sst[] = {1};
  const double sv[] = {3.0};
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  if (!rc) rc = KXsetModelStocIntParameter(m, KX_IPARAM_STOC_MAP_MPI2LP, 0);
  if (!rc) rc = KXloadStocParData(m, sst, sv);
  if (chanceLevel > 0) {
    // d = 3, 5, 8, 10 with probabilities 0.1, 0.3, 0.35, 0.25.
    const double p[] = {0.1, 0.3, 0.35, 0.25}, d[] = {3, 5, 8, 10};
    if (!rc) rc = KXaddDiscreteIndep(m, 0, 0, 0, 4, p, d, KX_REPLACE);
    const int ccRow[] = {0};
    if (!rc) rc = KXaddChanceConstraint(m, 'G', 1, ccRow, chanceLevel, 0);
  } else {
    const double p[] = {0.5, 0.5}, d[] = {3, 10};
    if (!rc) rc = KXaddDiscreteIndep(m, 0, 0, 0, 2, p, d, KX_REPLACE);
  }
  return rc;
}

TEST(StocQuadraticCore, InstructionListCoreKeepsQuadraticTerms) {
  // Without a chance constraint: the two-outcome optimum above.  With the row held with
  // probability at least 0.35 or 0.7, x covers the 0.35 or 0.7 quantile of d (5 or 8):
  // x = max(6, quantile), y = 0, objective (x - 6)^2.
  struct Case {
    double level, obj, x;
  } const cases[] = {{0, 1.9375, 6.25}, {0.35, 0.0, 6.0}, {0.7, 4.0, 8.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    EnvModel em;
    KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
    ASSERT_EQ(load_ilist_core(em.model, c.level), 0);
    int status = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL)
        << status;
    double obj = NAN, x[2] = {NAN, NAN};
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, 0, x, nullptr), 0);
    EXPECT_NEAR(obj, c.obj, 1e-5);
    EXPECT_NEAR(x[0], c.x, 1e-4);
  }
}

// min t  s.t. t >= |x| (a second-order cone), x + y >= d with y fixed at 0; x and t in
// stage 0.  d = 2 or 3 with probability 0.5 each, or the single outcome 3: t = x = 3.
// Without the cone t stays at 0.
int load_cone_core(KXmodel m, bool oneOutcome) {
  const double c[] = {1, 0, 0}, b[] = {2}, lb[] = {0, -100, 0}, ub[] = {100, 100, 0}, a[] = {1, 1};
  const int starts[] = {0, 0, 1, 2}, rows[] = {0, 0}, coneBeg[] = {0, 2}, coneCols[] = {0, 1};
  const int rs[] = {1}, cs[] = {0, 0, 1};
  const double p2[] = {0.5, 0.5}, d2[] = {2, 3}, p1[] = {1.0}, d1[] = {3};
  int rc = KXloadLPData(m, 1, 3, KX_MIN, 0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub);
  if (!rc) rc = KXloadConeData(m, 1, "Q", coneBeg, coneCols);
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  if (!rc) rc = KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, oneOutcome ? 1 : 2, oneOutcome ? p1 : p2, oneOutcome ? d1 : d2,
                                   KX_REPLACE);
  return rc;
}

TEST(StocConicCore, EquivalentsOfMatrixCoreWithConesAreRefused) {
  struct Case {
    const char *name;
    int deteqType;
    double chanceLevel;
  } const cases[] = {{"automatic kind", -1, 0}, {"implicit", 0, 0}, {"explicit", 1, 0}, {"chance-constrained", -1, 0.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
    ASSERT_EQ(load_cone_core(em.model, false), 0);
    if (c.chanceLevel > 0) {
      const int row[] = {0};
      ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, row, c.chanceLevel, 0), 0);
    }
    if (c.deteqType >= 0) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, c.deteqType), 0);
    }
    int status = -1;
    EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_FEATURE_NOT_YET_SUPPORTED);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
  }
  EnvModel em;
  ASSERT_EQ(load_cone_core(em.model, false), 0);
  int err = 0;
  EXPECT_EQ(KXgetDeteqModel(em.model, 1, &err), nullptr);
  EXPECT_EQ(err, KXERR_FEATURE_NOT_YET_SUPPORTED);
}

TEST(StocConicCore, StageBlocksSolveMatrixCoreWithCones) {
  EnvModel em;
  KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0);
  ASSERT_EQ(load_cone_core(em.model, true), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  double obj = NAN;
  ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_NEAR(obj, 3.0, 1e-5);
}

}  // namespace
