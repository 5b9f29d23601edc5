// The local nonlinear solve on a model one of whose columns has its lower bound above
// its upper bound (an edit after a solve put it there): no point exists, and the solve
// reports the model infeasible instead of failing with an internal error.  Presolve is
// off, so the nonlinear solver itself meets the bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_nlp_support.h"
#include "api_support.h"

namespace {

// min x0^2 + q1 x1^2 + x0 - x1  s.t.  x0 + x1 >= 1,  x in [0, 3]^2; q1 = 1 (convex) or
// -1 (not convex).
void load_qp(KXmodel m, double q1) {
  kxtest::DenseLp lp;
  lp.c = {1, -1};
  lp.l = {0, 0};
  lp.u = {3, 3};
  lp.types = "G";
  lp.b = {1};
  lp.a = {{1, 1}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(kxtest::load_quad_terms(m, {{-1, 0, 0, 2}, {-1, 1, 1, 2 * q1}}), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
}

TEST(ApiNlpCrossedBounds, LocalSolveReportsCrossedBoundsAsInfeasible) {
  enum class Kind { kHostNlp, kConvexQpByNlpMethod, kNonconvexQpByOptimizeQP };
  struct Case {
    const char *name;
    Kind kind;
  };
  const Case cases[] = {{"host NLP (HS071) by KXoptimize", Kind::kHostNlp},
                        {"convex QP by KXoptimize, nonlinear method", Kind::kConvexQpByNlpMethod},
                        {"nonconvex QP by KXoptimizeQP", Kind::kNonconvexQpByOptimizeQP}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    nlptest::HostNlp h = nlptest::hs071();
    if (c.kind == Kind::kHostNlp) {
      nlptest::load(em.model, h);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
    } else {
      load_qp(em.model, c.kind == Kind::kConvexQpByNlpMethod ? 1.0 : -1.0);
    }
    auto solve = [&](int *status) {
      return c.kind == Kind::kNonconvexQpByOptimizeQP ? KXoptimizeQP(em.model, status)
                                                       : KXoptimize(em.model, KX_METHOD_NLP, status);
    };
    // A first solve on the model as loaded finds a point.
    int status = -1;
    ASSERT_EQ(solve(&status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;

    // Column 0's upper bound goes below its lower bound (1 for HS071, 0 for the QPs).
    const int col = 0;
    const double u = -0.5;
    ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, &col, &u), 0);
    status = -1;
    EXPECT_EQ(solve(&status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    int recorded = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MODEL_STATUS, &recorded), 0);
    EXPECT_EQ(recorded, KX_STATUS_INFEASIBLE);
  }
}

}  // namespace
