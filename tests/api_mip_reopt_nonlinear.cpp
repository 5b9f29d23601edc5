// Integer models whose relaxation is not an LP, solved through KXsolveMIP under each
// node method of KX_IPARAM_MIP_REOPT: a method that cannot take the relaxation ends the
// solve with KXERR_SOLVER_TYPE_NOT_KNOWN (never a tree closed as infeasible), the
// others give the optimum at a point that meets the model as loaded, and the solve
// leaves the host's KX_IPARAM_IPM_CHECK_CONVEXITY as the host set it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

namespace {

struct Outcome {
  int rc = -1, status = -1, checkConvexity = -1;
  double obj = 0.0;
  std::vector<double> x;
};

// Loads one of the two models, sets the node method, the presolve level (-1 keeps the
// default) and the convexity-check parameter, and solves.
Outcome solve_model(bool cone, int reopt, int prelevel, int checkConvexity) {
  Outcome out;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  int rc = 0;
  if (!cone) {
    // Columns x, y, z: min -x - y - 2z, x^2 + y^2 <= 8, x - y <= 1, x + 3z <= 3.5.
    const double c[] = {-1, -1, -2}, b[] = {8, 1, 3.5}, l[] = {-3, -3, 0}, u[] = {3, 3, 1};
    const int beg[] = {0, 2, 3, 4}, rows[] = {1, 2, 1, 2};
    const double a[] = {1, 1, -1, 3};
    rc = KXloadLPData(m, 3, 3, KX_MIN, 0, c, b, "LLL", 4, beg, nullptr, a, rows, l, u);
    const int qr[] = {0, 0}, q1[] = {0, 1}, q2[] = {0, 1};
    const double qv[] = {2, 2};
    if (!rc) rc = KXloadQCData(m, 2, qr, q1, q2, qv);
    if (!rc) rc = KXloadVarType(m, "IIB");
  } else {
    // Columns t, u, v, x, y: min t, u - x = -1.5, v - y = -0.5, (t, u, v) in a 'Q' cone.
    const double inf = 1e30;
    const double c[] = {1, 0, 0, 0, 0}, b[] = {-1.5, -0.5};
    const double l[] = {0, -inf, -inf, 0, 0}, u[] = {inf, inf, inf, 3, 3};
    const int beg[] = {0, 0, 1, 2, 3, 4}, rows[] = {0, 1, 0, 1};
    const double a[] = {1, 1, -1, -1};
    rc = KXloadLPData(m, 2, 5, KX_MIN, 0, c, b, "EE", 4, beg, nullptr, a, rows, l, u);
    const int starts[] = {0, 3}, members[] = {0, 1, 2};
    if (!rc) rc = KXloadConeData(m, 1, "Q", starts, members);
    if (!rc) rc = KXloadVarType(m, "CCCII");
  }
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_REOPT, reopt);
  if (!rc && prelevel >= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, prelevel);
  if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_IPM_CHECK_CONVEXITY, checkConvexity);
  if (rc) {
    out.rc = -100 - rc;
  } else {
    const mipapi::Result r = mipapi::solve(m);
    out.rc = r.rc;
    out.status = r.status;
    out.obj = r.obj;
    out.x = r.x;
    KXgetModelIntParameter(m, KX_IPARAM_IPM_CHECK_CONVEXITY, &out.checkConvexity);
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return out;
}

// The optimum of the quadratic-row model over its integer points.
double enumerate_quadratic_row() {
  double best = 1e30;
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y)
      for (int z = 0; z <= 1; ++z)
        if (x * x + y * y <= 8 && x - y <= 1 && x + 3 * z <= 3.5) best = std::min(best, -x - y - 2.0 * z);
  return best;
}

::testing::AssertionResult quadratic_row_feasible(const std::vector<double> &p, double tol) {
  if (p.size() != 3) return ::testing::AssertionFailure() << "size " << p.size();
  const double x = p[0], y = p[1], z = p[2];
  for (int j = 0; j < 3; ++j)
    if (std::fabs(p[j] - std::round(p[j])) > tol) return ::testing::AssertionFailure() << "column " << j;
  if (x < -3 - tol || x > 3 + tol || y < -3 - tol || y > 3 + tol || z < -tol || z > 1 + tol)
    return ::testing::AssertionFailure() << "bounds";
  if (x * x + y * y > 8 + tol || x - y > 1 + tol || x + 3 * z > 3.5 + tol)
    return ::testing::AssertionFailure() << "rows at " << x << " " << y << " " << z;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult cone_model_feasible(const std::vector<double> &p, double tol) {
  if (p.size() != 5) return ::testing::AssertionFailure() << "size " << p.size();
  const double t = p[0], u = p[1], v = p[2], x = p[3], y = p[4];
  if (std::fabs(x - std::round(x)) > tol || std::fabs(y - std::round(y)) > tol || x < -tol || x > 3 + tol ||
      y < -tol || y > 3 + tol)
    return ::testing::AssertionFailure() << "integers " << x << " " << y;
  if (std::fabs(u - x + 1.5) > tol || std::fabs(v - y + 0.5) > tol) return ::testing::AssertionFailure() << "rows";
  if (t < -tol || t * t < u * u + v * v - tol) return ::testing::AssertionFailure() << "cone";
  return ::testing::AssertionSuccess();
}

}  // namespace

// REOPT 0 and 3 solve both models. REOPT 1 and 2 ask the simplex method for the node
// relaxations: the cone model is refused at the root and the quadratic-row model in
// the tree, and both solves end with 2006 instead of an infeasible status; REOPT 4
// refuses the cone model the same way and solves the quadratic-row model.
TEST(ApiMipReoptNonlinear, NodeMethodsOnQuadraticRowAndConeModels) {
  const double quadOpt = enumerate_quadratic_row();
  ASSERT_EQ(quadOpt, -4.0);
  const double coneOpt = std::sqrt(0.5);
  struct Case {
    bool cone;
    int reopt;
    bool refused;
  };
  const Case cases[] = {{false, 0, false}, {false, 1, true}, {false, 2, true}, {false, 3, false},
                        {false, 4, false}, {true, 0, false},  {true, 1, true},   {true, 2, true},
                        {true, 3, false},  {true, 4, true}};
  for (const Case &c : cases)
    for (int prelevel : {-1, 0})
      for (int check : {0, 1}) {
        SCOPED_TRACE(std::string(c.cone ? "cone" : "quadratic row") + " reopt " + std::to_string(c.reopt) +
                     " presolve " + std::to_string(prelevel) + " check " + std::to_string(check));
        const Outcome r = solve_model(c.cone, c.reopt, prelevel, check);
        EXPECT_EQ(r.checkConvexity, check);
        if (c.refused) {
          EXPECT_EQ(r.rc, KXERR_SOLVER_TYPE_NOT_KNOWN);
          EXPECT_NE(r.status, KX_STATUS_INFEASIBLE);
          continue;
        }
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
        if (c.cone) {
          EXPECT_NEAR(r.obj, coneOpt, 1e-6);
          EXPECT_TRUE(cone_model_feasible(r.x, 1e-6));
        } else {
          EXPECT_NEAR(r.obj, quadOpt, 1e-6);
          EXPECT_TRUE(quadratic_row_feasible(r.x, 1e-6));
        }
      }
}

// Two second-order cones written as quadratic rows, t^2 >= u^2 + v^2 + w^2 and
// p^2 >= q^2 + r^2 with t, p >= 0: as quadratic rows they are not convex, so with
// KX_IPARAM_MIP_TOPOPT 3 the root barrier solve hands the root to the nonlinear solver
// and the node relaxations are refused.  The refused nodes were never solved: the solve
// must end with KXERR_MODEL_NOT_CONVEX, never with an infeasible verdict; with the
// default root method it reaches the optimum -8.63068312 (u = 0, v = -4, w = 1,
// q = 0, found by fixing the integers and solving each cone model), and since the
// local solver answered the relaxations of rows not known to be convex, it reports
// that optimum as a local one.
TEST(ApiMipReoptNonlinear, RefusedNonConvexNodesNeverCloseTheTree) {
  struct Case {
    int topopt, prelevel;
  };
  const Case cases[] = {{3, -1}, {3, 0}, {0, -1}, {0, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE("topopt " + std::to_string(k.topopt) + " presolve " + std::to_string(k.prelevel));
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    // Columns t, u, v, w, p, q, r, z; row 0: 2p - r + 3z <= 1; rows 1 and 2 the cones.
    const double c[] = {3, -4, 5, -1, 2, 2, 2, 3}, b[] = {1, 0, 0};
    const double l[] = {0, -2, -4, 0, 0, -2, -4, 0}, u[] = {5, 0, 2, 2, 5, 1, 3, 1};
    const int beg[] = {0, 0, 0, 0, 0, 1, 1, 2, 3}, rows[] = {0, 0, 0};
    const double a[] = {2, -1, 3};
    int rc = KXloadLPData(m, 3, 8, KX_MIN, 0, c, b, "LLL", 3, beg, nullptr, a, rows, l, u);
    const int qr[] = {1, 1, 1, 1, 2, 2, 2}, q1[] = {0, 1, 2, 3, 4, 5, 6};
    const double qv[] = {-2, 2, 2, 2, -2, 2, 2};
    if (!rc) rc = KXloadQCData(m, 7, qr, q1, q1, qv);
    if (!rc) rc = KXloadVarType(m, "CICICICB");
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_TOPOPT, k.topopt);
    if (!rc && k.prelevel >= 0) rc = KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, k.prelevel);
    ASSERT_EQ(rc, 0);
    const mipapi::Result r = mipapi::solve(m);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
    EXPECT_NE(r.status, KX_STATUS_INFEASIBLE);
    if (k.topopt == 3) {
      EXPECT_EQ(r.rc, KXERR_MODEL_NOT_CONVEX);
      continue;
    }
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_NEAR(r.obj, -8.63068312, 1e-6);
    ASSERT_EQ(r.x.size(), 8u);
    EXPECT_LE(r.x[1] * r.x[1] + r.x[2] * r.x[2] + r.x[3] * r.x[3], r.x[0] * r.x[0] + 1e-6);
    EXPECT_LE(r.x[5] * r.x[5] + r.x[6] * r.x[6], r.x[4] * r.x[4] + 1e-6);
  }
}
