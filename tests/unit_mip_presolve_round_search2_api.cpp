// The presolve rounding through kavor.h on MIPLIB instances: every point handed to
// the MIP callback (the presolve rounding's own marked by KX_IINFO_MIP_LTYPE 9) is
// feasible for the loaded data (rows within 1e-6, bounds, integrality), and the
// search still ends at the known optimum.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

TEST(PresolveRoundSearch2Miplib, EveryPointFeasibleAndOptimaReached) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  // Instances whose presolve rounding point (the second search's on p0282) comes
  // before the first branch.
  for (const char *name : {"p0282", "mod008", "p0033"}) {
    SCOPED_TRACE(name);
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0), 0);
    LoadedPoints seen;
    ASSERT_TRUE(seen.load(em.model));
    // The pre-relaxation heuristic would also report its points as type 9.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    ASSERT_EQ(KXsetMIPCallback(em.model, count_loaded_point, &seen), 0);
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    EXPECT_GT(seen.points, 0);
    EXPECT_EQ(seen.infeasible, 0);
    // On p0282 the second search gives the presolve point.
    if (std::string(name) == "p0282") {
      EXPECT_GT(seen.presolvePoints, 0);
    }
    double obj = 0.0;
    std::vector<double> x(static_cast<size_t>(seen.n) + 1);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_TRUE(seen.feasible(x.data()));
    EXPECT_NEAR(obj, it->second, 1e-6 * std::max(1.0, std::fabs(it->second)));
  }
}
