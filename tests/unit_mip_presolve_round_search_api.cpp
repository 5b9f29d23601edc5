// The presolve rounding on the MIPLIB set through the public interface: every point
// that reaches the host while presolve and the root run (the presolve rounding's ones
// carry solution type 9) is feasible for the loaded data, and the root incumbent is
// never better than the known optimum.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

TEST(PresolveRoundSearchMiplib, EveryPointThatReachesTheHostIsFeasible) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  for (const auto &inst : optima) {
    SCOPED_TRACE(inst.first);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + inst.first + ".mps").c_str(), 0), 0);
    LoadedPoints seen;
    ASSERT_TRUE(seen.load(em.model));
    // Type 9 then comes from the presolve rounding alone.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
    ASSERT_EQ(KXsetMIPCallback(em.model, count_loaded_point, &seen), 0);
    int st = -1;
    const int rc = KXsolveMIP(em.model, &st);
    ASSERT_TRUE(rc == 0 || rc == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND) << rc;
    EXPECT_EQ(seen.infeasible, 0);
    std::printf("[presolve rounding] %-10s points %d, type 9 %d\n", inst.first.c_str(), seen.points,
                seen.presolvePoints);
    if (st != KX_STATUS_FEASIBLE && st != KX_STATUS_OPTIMAL) continue;
    double obj = 0.0;
    std::vector<double> x(static_cast<size_t>(seen.n) + 1);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_TRUE(seen.feasible(x.data()));
    // Every instance minimises: no feasible point lies below the optimum.
    EXPECT_GE(obj, inst.second - 1e-6 * std::max(1.0, std::fabs(inst.second)));
  }
}
