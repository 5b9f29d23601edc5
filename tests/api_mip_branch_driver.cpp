// MIPLIB 3 instances of $KAVOR_DATA_DIR/mip on which the branching driver's structured
// branchings act (set-row branching and, under branching rule 2, the set-row split of
// a child; objective-group rows; list branching at the root): each reaches its known
// optimum and its data equal a fresh read of its file afterwards, the "BRANCH" rows
// of the search gone with the cut pool.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "api_mip_support.h"

using namespace mipapi;

TEST(MipBranchDriver, StructuredBranchingsKeepTheOptimumAndTheModel) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  const struct {
    const char *name;
    int rule;
  } cases[] = {{"lseu", 2}, {"misc03", 2}, {"p0201", 0}, {"mod008", 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " rule " + std::to_string(c.rule));
    const std::string file = dir + "/" + c.name + ".mps";
    const auto it = optima.find(c.name);
    ASSERT_NE(it, optima.end());
    mpstest::EnvModel em;
    KXmodel ref = em.fresh();
    ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
    const ModelData fresh = data_of(ref);
    KXmodel m = em.fresh();
    ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCHRULE, c.rule), 0);
    int st = -1;
    ASSERT_EQ(KXsolveMIP(m, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
    EXPECT_LE(std::fabs(obj - it->second) / std::max(1.0, std::fabs(it->second)), 1e-6) << obj;
    expect_same(data_of(m), fresh, c.name);
  }
}
