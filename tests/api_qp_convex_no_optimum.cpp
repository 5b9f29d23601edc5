// KXoptimizeQP on a convex QP or MIQP without an optimum.  An edit that leaves the
// model without a feasible point: the barrier proves the sub-model infeasible, and that
// proof is the model's answer: the call succeeds with status "infeasible" (not "locally
// infeasible" and not a numerical failure), and the model's record says so too rather
// than keeping the answer of the solve before the edit.  A model with a ray of
// decrease: the barrier proves it unbounded, and a far feasible point that the
// nonlinear solver ends at afterwards does not make it merely "feasible".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// min x0^2 + x1^2 - x0  s.t.  x0 + x1 >= 1,  x0 + x1 <= 2,  x in [-10, 10]^2.
// Continuous: x0 + x1 = 1 at the optimum, 4 x0 - 3 = 0 gives (0.75, 0.25), -0.125.
// With x0 integer: (1, 0) with 0 (x0 = 0 needs x1 >= 1 and costs 1).
kxtest::DenseLp linear_part() {
  kxtest::DenseLp lp;
  lp.c = {-1, 0};
  lp.l = {-10, -10};
  lp.u = {10, 10};
  lp.types = "GL";
  lp.b = {1, 2};
  lp.a = {{1, 1}, {1, 1}};
  return lp;
}

enum class Edit {
  // rhs of row 0 to 4: x0 + x1 >= 4 and x0 + x1 <= 2 conflict.
  kRowsConflict,
  // upper bound of x1 to -11, below its lower bound -10.
  kCrossedBounds,
  // rows to x0 + x1 >= 3 and x0 + x1 + 0.5 (x0^2 + x1^2) <= 1: with s = x0 + x1 >= 3,
  // 0.5 (x0^2 + x1^2) >= s^2 / 4 >= 2.25, so the second row's value is at least 5.25.
  kQuadraticRowConflicts,
};

void apply(KXmodel m, Edit e) {
  switch (e) {
    case Edit::kRowsConflict: {
      const int row = 0;
      const double b = 4;
      ASSERT_EQ(KXmodifyRHS(m, 1, &row, &b), 0);
      break;
    }
    case Edit::kCrossedBounds: {
      const int col = 1;
      const double u = -11;
      ASSERT_EQ(KXmodifyUpperBounds(m, 1, &col, &u), 0);
      break;
    }
    case Edit::kQuadraticRowConflicts: {
      const int rows[] = {0, 1};
      const double b[] = {3, 1};
      ASSERT_EQ(KXmodifyRHS(m, 2, rows, b), 0);
      const int qr[] = {1, 1}, qc[] = {0, 1};
      const double qv[] = {1, 1};
      ASSERT_EQ(KXaddQCterms(m, 2, qr, qc, qc, qv), 0);
      break;
    }
  }
}

TEST(ApiQpConvexNoOptimum, EditedConvexModelWithoutFeasiblePointIsReportedInfeasible) {
  struct Case {
    const char *name;
    Edit edit;
  };
  const Case cases[] = {{"rows conflict", Edit::kRowsConflict},
                        {"crossed bounds", Edit::kCrossedBounds},
                        {"quadratic row conflicts", Edit::kQuadraticRowConflicts}};
  for (const Case &c : cases)
    for (bool integer : {false, true})
      for (int prelevel : {0, 1}) {
        SCOPED_TRACE(std::string(c.name) + (integer ? ", x0 integer" : ", continuous") +
                     (prelevel ? ", presolve" : ", no presolve"));
        EnvModel em;
        ASSERT_EQ(kxtest::load(em.model, linear_part()), 0);
        ASSERT_EQ(kxtest::load_quad_terms(em.model, {{-1, 0, 0, 2}, {-1, 1, 1, 2}}), 0);
        if (integer) {
          ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
        }
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, prelevel ? 126 : 0), 0);
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, prelevel ? 1022 : 0), 0);

        int status = -1;
        ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
        ASSERT_EQ(status, KX_STATUS_OPTIMAL);
        double obj = NAN;
        ASSERT_EQ(KXgetInfo(em.model, integer ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, &obj), 0);
        EXPECT_NEAR(obj, integer ? 0.0 : -0.125, 1e-6);

        apply(em.model, c.edit);
        status = -1;
        EXPECT_EQ(KXoptimizeQP(em.model, &status), 0);
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
        // The model's own record holds the new answer, not the optimum before the edit.
        int recorded = -1;
        const int query = integer ? KXgetMIPSolutionStatus(em.model, &recorded)
                                  : KXgetInfo(em.model, KX_IINFO_MODEL_STATUS, &recorded);
        ASSERT_EQ(query, 0);
        EXPECT_EQ(recorded, KX_STATUS_INFEASIBLE);
      }
}

// min x0^2 - x1  s.t.  x0 + x1 >= 0,  x0 in [-10, 10], x1 free: x1 grows without
// limit along (0, 1), every point of the ray is feasible and the objective falls.
TEST(ApiQpConvexNoOptimum, UnboundedConvexQpIsReportedUnbounded) {
  for (int prelevel : {0, 126}) {
    SCOPED_TRACE("presolve " + std::to_string(prelevel));
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {0, -1};
    lp.l = {-10, -1e30};
    lp.u = {10, 1e30};
    lp.types = "G";
    lp.b = {0};
    lp.a = {{1, 1}};
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    ASSERT_EQ(kxtest::load_quad_terms(em.model, {{-1, 0, 0, 2}}), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, prelevel), 0);
    int status = -1;
    EXPECT_EQ(KXoptimizeQP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    int recorded = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MODEL_STATUS, &recorded), 0);
    EXPECT_EQ(recorded, KX_STATUS_UNBOUNDED);
  }
}

}  // namespace
