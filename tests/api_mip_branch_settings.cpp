// MIPLIB 3 instances of $KAVOR_DATA_DIR/mip solved to their known optima under the
// branching settings: strong branching off, tree reordering off, at level 1 (no probes)
// or 2, every branching rule, and p0033 under every node-selection rule from 1 to 6.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

const char *const kModels[] = {"p0033", "flugpl", "egout", "lseu", "mod008", "stein27"};

// Solves name with one integer parameter set; the objective, or NaN on failure.
double solve_with(const std::string &dir, const char *name, int param, int value) {
  EnvModel em;
  if (KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0) != 0) return std::nan("");
  if (KXsetModelIntParameter(em.model, param, value) != 0) return std::nan("");
  int st = -1;
  if (KXsolveMIP(em.model, &st) != 0 || st != KX_STATUS_OPTIMAL) return std::nan("");
  double obj = 0.0;
  if (KXgetMIPSolution(em.model, &obj, nullptr) != 0) return std::nan("");
  return obj;
}

}  // namespace

TEST(MipBranchSettings, OptimaHoldUnderStrongBranchingReorderAndBranchRuleSettings) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  const struct {
    int param, value;
  } settings[] = {{KX_IPARAM_MIP_STRONGBRANCHLEVEL, 0},
                  {KX_IPARAM_MIP_TREEREORDERLEVEL, 0},
                  {KX_IPARAM_MIP_TREEREORDERLEVEL, 1},
                  {KX_IPARAM_MIP_TREEREORDERLEVEL, 2},
                  {KX_IPARAM_MIP_BRANCHRULE, 0},
                  {KX_IPARAM_MIP_BRANCHRULE, 1},
                  {KX_IPARAM_MIP_BRANCHRULE, 2},
                  {KX_IPARAM_MIP_BRANCHRULE, 3}};
  for (const auto &set : settings) {
    for (const char *name : kModels) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(set.param) + "=" + std::to_string(set.value));
      const auto it = optima.find(name);
      ASSERT_NE(optima.end(), it);
      const double obj = solve_with(dir, name, set.param, set.value);
      EXPECT_LE(std::fabs(obj - it->second) / std::max(1.0, std::fabs(it->second)), 1e-6) << obj;
    }
  }
}

TEST(MipBranchSettings, P0033ReachesItsOptimumUnderEveryNodeRule) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  (void)data_optima("mip", &dir);
  for (int rule = 1; rule <= 6; ++rule) {
    SCOPED_TRACE(rule);
    EXPECT_NEAR(solve_with(dir, "p0033", KX_IPARAM_MIP_NODESELRULE, rule), 3089.0, 1e-6);
  }
}
