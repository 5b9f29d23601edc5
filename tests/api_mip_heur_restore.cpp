// Dev instances solved by KXsolveMIP with the tree heuristics at work (fix-and-round of
// the incumbents, the set-row group rounding, the restart of the search), with and
// without MIP presolve and the heuristics: each reaches its known optimum, its data
// equal a fresh read of its file and every parameter reads as before.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

std::string params_of(KXmodel m) { return mpstest::model_parameter_text(m, "heur"); }

// flugpl, mod008 and mod010 restart their search.
const char *const kModels[] = {"p0033", "flugpl", "egout", "stein27", "mod008", "misc03", "mod010"};

}  // namespace

TEST(MipHeurRestore, DevInstancesKeepTheirDataAndParameters) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  for (const char *name : kModels) {
    const std::string file = dir + "/" + name + ".mps";
    const auto it = optima.find(name);
    ASSERT_NE(it, optima.end()) << name;
    for (int pre = 0; pre < 2; ++pre) {
      for (int heu = 0; heu < 2; ++heu) {
        SCOPED_TRACE(std::string(name) + (pre ? " presolve" : " no presolve") + (heu ? " heuristics" : " level 0"));
        mpstest::EnvModel em;
        KXmodel ref = em.fresh();
        ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
        const ModelData fresh = data_of(ref);
        KXmodel m = em.fresh();
        ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
        if (!pre) {
          ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
        }
        if (!heu) {
          ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
        }
        const std::string params = params_of(m);
        int st = -1;
        ASSERT_EQ(KXsolveMIP(m, &st), 0);
        EXPECT_EQ(st, KX_STATUS_OPTIMAL);
        double obj = 0;
        ASSERT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
        EXPECT_LE(std::fabs(obj - it->second) / std::max(1.0, std::fabs(it->second)), 1e-6) << obj;
        expect_same(data_of(m), fresh, name);
        EXPECT_EQ(params_of(m), params);
      }
    }
  }
}

// With a one-second limit the larger instances stop with the time-limit code.
TEST(MipHeurRestore, OneSecondLimitStopsWithTheTimeLimitCode) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  (void)mpstest::data_optima("mip", &dir);
  for (const char *name : {"gesa2"}) {
    SCOPED_TRACE(name);
    mpstest::EnvModel em;
    KXmodel m = em.fresh();
    ASSERT_EQ(KXreadMPSFile(m, (dir + "/" + name + ".mps").c_str(), 0), 0);
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, 1.0), 0);
    int st = -1;
    EXPECT_EQ(KXsolveMIP(m, &st), KXERR_TIME_LIMIT_REACHED);
  }
}
