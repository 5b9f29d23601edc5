// The primal simplex started from a loaded basis that is not primal feasible works on
// the costs plus a penalty on the infeasibility.  lp_warm_primal_ray.mps (a random LP
// of 6 rows and 9 columns with coefficients from 0.005 to 5000; Clp finds a feasible
// point and calls it unbounded) is feasible and unbounded.  From the basis below every
// attractive column at the first penalty weight is an unblocked direction, and the run
// once took that for infeasibility; a larger penalty reaches a feasible point, from
// which the ray shows.  Whatever the method and presolve level, the verdict from that
// basis must be unbounded (or infeasible or unbounded), never infeasible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"

TEST(WarmPrimalVerdict, UnblockedDirectionsAtAnInfeasibleBasisAreNoInfeasibilityProof) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_warm_primal_ray.mps";
  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    for (int pre : {-1, 0}) {  // -1: the default presolve level
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(pre));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
      if (pre >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
      }
      const int cs[9] = {-1, -1, -2, -1, 0, 0, -1, -2, -1}, rs[6] = {0, -1, -1, 0, 0, 0};
      ASSERT_EQ(KXloadBasis(em.model, cs, rs), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB) << status;
    }
  }
}

TEST(WarmPrimalVerdict, TheRayModelIsFeasible) {
  // Zero costs turn the model into a feasibility problem: it has an optimum.
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_warm_primal_ray.mps";
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  int n = 0;
  ASSERT_EQ(KXgetDimensions(em.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  std::vector<int> idx(n);
  std::vector<double> zero(n, 0.0);
  for (int j = 0; j < n; ++j) idx[j] = j;
  ASSERT_EQ(KXmodifyObjective(em.model, n, idx.data(), zero.data()), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
}
