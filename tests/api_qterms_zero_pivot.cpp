// Quadratic objectives whose Hessian has a zero or tiny diagonal value over a nonzero
// off-diagonal entry: the quadratic-term check, the convexity check and KXoptimize
// must see them as not convex, while semidefinite Hessians with zero pivots stay
// convex.  The model: min 1/2 x'Qx over -10 <= x <= 10, x1 + x2 <= 10.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"

namespace {

struct QpModel {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  // Q = [[q11, q12], [q12, q22]], stored as its lower-triangle terms.
  QpModel(double q11, double q12, double q22) {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
    if (!model) return;
    const double c[2] = {0, 0}, b[1] = {10}, l[2] = {-10, -10}, u[2] = {10, 10}, a[2] = {1, 1};
    const int beg[3] = {0, 1, 2}, rows[2] = {0, 0};
    EXPECT_EQ(KXloadLPData(model, 1, 2, KX_MIN, 0.0, c, b, "L", 2, beg, nullptr, a, rows, l, u), 0);
    const int qr[3] = {-1, -1, -1}, q1[3] = {0, 0, 1}, q2[3] = {0, 1, 1};
    const double qv[3] = {q11, q12, q22};
    EXPECT_EQ(KXloadQCData(model, 3, qr, q1, q2, qv), 0);
  }
  ~QpModel() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  int objective_type() {
    int obj = -1, type = -1;
    EXPECT_EQ(KXcheckQterms(model, 1, &obj, &type), 0);
    return type;
  }
};

}  // namespace

TEST(QtermsZeroPivot, CheckAndConvexityAgreeOnTheHessian) {
  struct Case {
    const char *name;
    double q11, q12, q22;
    int type;       // of KXcheckQterms for the objective
    int convexity;  // of KXcheckConvexity
  };
  const std::vector<Case> cases = {
      {"tiny diagonal", 1e-14, 1, 1, 1, KXERR_MODEL_NOT_CONVEX},
      {"small diagonal", 1e-3, 1, 1, 1, KXERR_MODEL_NOT_CONVEX},
      {"ones (rank one)", 1, 1, 1, 4, 0},
      {"rank one, scaled", 4e6, 2e6, 1e6, 4, 0},
      {"definite", 2, 1, 2, 2, 0},
  };
  for (const Case &c : cases) {
    QpModel m(c.q11, c.q12, c.q22);
    ASSERT_NE(m.model, nullptr);
    EXPECT_EQ(m.objective_type(), c.type) << c.name;
    EXPECT_EQ(KXcheckConvexity(m.model), c.convexity) << c.name;
  }
}

TEST(QtermsZeroPivot, NonconvexObjectiveIsNotSolvedAsConvex) {
  // 1/2 x'Qx with Q = [[1e-14, 1], [1, 1]] is lowest at (10, -10) (about -50); the
  // origin is only a stationary point.  At the minimum the objective is flat in x2
  // (its gradient there is 10 + x2 = 0), so x2 is checked more loosely.
  {
    QpModel m(1e-14, 1, 1);
    ASSERT_NE(m.model, nullptr);
    int status = -1;
    EXPECT_EQ(KXoptimize(m.model, KX_METHOD_BARRIER, &status), KXERR_MODEL_NOT_CONVEX);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
  }
  {
    QpModel m(1e-14, 1, 1);
    ASSERT_NE(m.model, nullptr);
    int status = -1;
    ASSERT_EQ(KXoptimize(m.model, KX_METHOD_AUTO, &status), 0);
    ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL) << status;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(m.model, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, -50.0, 1e-6);
    double x[2] = {0, 0};
    ASSERT_EQ(KXgetPrimalSolution(m.model, x), 0);
    EXPECT_NEAR(x[0], 10.0, 1e-6);
    EXPECT_NEAR(x[1], -10.0, 1e-3);
  }
}
