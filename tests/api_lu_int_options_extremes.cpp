// The integer LU options accept values without an upper end (candidate count and
// update count from 1 up).  A basis factor sized its candidate list by the candidate
// count before the first search, so the largest accepted count made every factor that
// reaches the Markowitz nucleus fail for want of memory (2001 from a 50-row model).
// An update type other than 0 and 1 keeps no update file: the factor only counts the
// exchanges, and the simplex kept solving with the factor of the basis before them,
// running hundreds of thousands of iterations and ending without a solution (2019).
// Each option at the values below still solves to the optimum.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct LuOptionCase {
  int id;
  int value;
};

const LuOptionCase kCases[] = {
    {KX_IPARAM_LU_NUM_CANDITS, -1},       {KX_IPARAM_LU_NUM_CANDITS, 1},
    {KX_IPARAM_LU_NUM_CANDITS, INT_MAX},  {KX_IPARAM_LU_NUM_CANDITS, INT_MAX - 1},
    {KX_IPARAM_LU_MAX_UPDATES, 1},        {KX_IPARAM_LU_MAX_UPDATES, INT_MAX},
    {KX_IPARAM_LU_UPDATE_TYPE, -1},       {KX_IPARAM_LU_UPDATE_TYPE, 0},
    {KX_IPARAM_LU_UPDATE_TYPE, 2},
    {KX_IPARAM_LU_USE_PIVCOL, -1},        {KX_IPARAM_LU_USE_PIVCOL, 1},
    {KX_IPARAM_LU_PIVMOD, -1},            {KX_IPARAM_LU_PIVMOD, 3},
};

struct ModelCase {
  const char *file;
  double optimum;
};

const ModelCase kModels[] = {
    {"sc50a.mps", -6.4575077059e+01},
    {"sc50b.mps", -7.0000000000e+01},
    {"blend.mps", -3.0812149846e+01},
};

TEST(LuIntOptionsExtremes, AcceptedValuesSolveToTheOptimum) {
  for (const ModelCase &mc : kModels) {
    for (const LuOptionCase &c : kCases) {
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
        SCOPED_TRACE(testing::Message() << mc.file << " option " << c.id << " = " << c.value
                                        << " method " << method);
        EnvModel em;
        ASSERT_EQ(0, KXreadMPSFile(em.model, data_path(mc.file).c_str(), 1));
        ASSERT_EQ(0, KXsetModelIntParameter(em.model, c.id, c.value));
        int status = 0;
        ASSERT_EQ(0, KXoptimize(em.model, method, &status));
        EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
        double obj = 0.0;
        ASSERT_EQ(0, KXgetObjective(em.model, &obj));
        EXPECT_NEAR(mc.optimum, obj, 1e-6 * (1.0 + std::fabs(mc.optimum)));
      }
    }
  }
}

// Larger models of the data folder at the counting-only update type: each exchange is
// followed by a fresh factor, so the methods reach the known optima.
TEST(LuIntOptionsExtremes, CountingOnlyUpdatesReachTheDataOptima) {
  if (!std::getenv("KAVOR_DATA_DIR")) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string lp;
  const std::map<std::string, double> optima = data_optima("lp", &lp);
  const struct {
    const char *name;
    int method;
  } kRuns[] = {
      {"kb2", KX_METHOD_PRIMAL_SIMPLEX},      {"kb2", KX_METHOD_DUAL_SIMPLEX},
      {"share2b", KX_METHOD_PRIMAL_SIMPLEX},  {"share2b", KX_METHOD_DUAL_SIMPLEX},
      {"adlittle", KX_METHOD_PRIMAL_SIMPLEX}, {"adlittle", KX_METHOD_DUAL_SIMPLEX},
      {"25fv47", KX_METHOD_DUAL_SIMPLEX},
  };
  for (const auto &run : kRuns) {
    SCOPED_TRACE(testing::Message() << run.name << " method " << run.method);
    const auto it = optima.find(run.name);
    ASSERT_NE(optima.end(), it);
    EnvModel em;
    ASSERT_EQ(0, KXreadMPSFile(em.model, (lp + "/" + run.name + ".mps").c_str(), 1));
    ASSERT_EQ(0, KXsetModelIntParameter(em.model, KX_IPARAM_LU_UPDATE_TYPE, 2));
    int status = 0;
    EXPECT_EQ(0, KXoptimize(em.model, run.method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    ASSERT_EQ(0, KXgetObjective(em.model, &obj));
    EXPECT_NEAR(it->second, obj, 1e-6 * (1.0 + std::fabs(it->second)));
  }
}

// The environment's value reaches the models created afterwards the same way.
TEST(LuIntOptionsExtremes, LargestCandidateCountFromTheEnvironment) {
  EnvModel em;
  ASSERT_EQ(0, KXsetEnvIntParameter(em.env, KX_IPARAM_LU_NUM_CANDITS, INT_MAX));
  KXmodel m = em.fresh();
  ASSERT_EQ(0, KXreadMPSFile(m, data_path("sc50a.mps").c_str(), 1));
  int value = 0;
  ASSERT_EQ(0, KXgetModelIntParameter(m, KX_IPARAM_LU_NUM_CANDITS, &value));
  EXPECT_EQ(INT_MAX, value);
  int status = 0;
  ASSERT_EQ(0, KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status));
  EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
  double obj = 0.0;
  ASSERT_EQ(0, KXgetObjective(m, &obj));
  EXPECT_NEAR(-6.4575077059e+01, obj, 1e-6 * 65.0);
}

}  // namespace
