// The re-solve after postsolve: lp_postsolve_near_singular.mps (a random LP of 50 rows
// and 45 columns, reduced from a generated one; Clp finds the optimum -39.3626534 and a
// point feasible to 1e-10) is reduced by presolve into a small model; its postsolved
// point is feasible and optimal but the postsolved basis is nearly singular and leaves
// a small dual infeasibility.  The primal simplex re-solve from that basis sees
// rounding errors above the feasibility tolerance in the basic values and, without
// scaling, ends infeasible at its first iteration.  The model is feasible: every
// presolve level and method must reach the optimum with a point that satisfies the
// optimality conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

TEST(PresolveResolve, NearlySingularPostsolvedBasisKeepsAFeasibleModelFeasible) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_postsolve_near_singular.mps";
  const double optimum = -39.362653449;  // Clp, tolerance 1e-10
  struct Run {
    int pre, scale, method;
  };
  const Run runs[] = {{6, 0, KX_METHOD_DUAL_SIMPLEX},   {6, 0, KX_METHOD_PRIMAL_SIMPLEX},
                      {126, 0, KX_METHOD_DUAL_SIMPLEX}, {126, 0, KX_METHOD_PRIMAL_SIMPLEX},
                      {6, 1, KX_METHOD_DUAL_SIMPLEX},   {0, 0, KX_METHOD_DUAL_SIMPLEX}};
  for (const Run &r : runs) {
    SCOPED_TRACE("presolve " + std::to_string(r.pre) + " scale " + std::to_string(r.scale) +
                 " method " + std::to_string(r.method));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, r.pre), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_SCALE, r.scale), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, r.method, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, optimum, 1e-6 * (1 + std::fabs(optimum)));
    const Kkt k = check_solution(em.model);
    EXPECT_LE(k.pinf, 1e-6);
    EXPECT_LE(k.dinf, 1e-6);
    EXPECT_LE(k.comp, 1e-6);
    EXPECT_TRUE(k.basisOk);
    EXPECT_EQ(k.basic, 50);
  }
}
