// Dev instances of $KAVOR_DATA_DIR/mip under the heuristic settings that switch the
// tree heuristics and the enumeration heuristic off or fully on: each reaches its known
// optimum with a proven bound, and a default solve repeated on a fresh model gives the
// same incumbents in the same order and the same branch count.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

const char *const kModels[] = {"flugpl", "p0033", "misc03", "lseu", "mod008", "p0201", "stein27", "blend2"};

// The repeat is checked where the search meets no clock-driven choice on any machine:
// these give the same run with every clock reading stretched up to 100 times.  blend2
// and misc03 do not: with no time limit the mid-search cut round is weighed against
// 7.5 s of node loop, which blend2 reaches on a machine a few times slower than a
// desktop (misc03 twenty times slower), and then the round lands at whatever node the
// loop has reached, which varies from run to run on a loaded machine.
bool repeats(const std::string &name) { return name != "blend2" && name != "misc03"; }

struct SolveRun {
  int rc = -1, status = -1, branches = -1;
  double obj = 0.0, bound = 0.0, relTol = 0.0;
  std::vector<double> incumbents;  // objective of every incumbent, in order
};

int keep_incumbent(KXmodel, void *data, double obj, double *) {
  static_cast<SolveRun *>(data)->incumbents.push_back(obj);
  return 0;
}

SolveRun solve_file(const std::string &file, int param, int value) {
  SolveRun r;
  EnvModel em;
  if (KXreadMPSFile(em.model, file.c_str(), 0) != 0) return r;
  if (param >= 0 && KXsetModelIntParameter(em.model, param, value) != 0) return r;
  if (KXsetMIPCallback(em.model, keep_incumbent, &r) != 0) return r;
  r.rc = KXsolveMIP(em.model, &r.status);
  KXgetMIPSolution(em.model, &r.obj, nullptr);
  KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &r.bound);
  KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &r.branches);
  KXgetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, &r.relTol);
  return r;
}

}  // namespace

TEST(MipHeurModes, SettingsReachTheOptimaAndRepeat) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  struct Setting {
    const char *name;
    int param, value;
  };
  const Setting settings[] = {{"default", -1, 0},
                              {"heuristics off", KX_IPARAM_MIP_HEULEVEL, 0},
                              {"enumeration with cuts", KX_IPARAM_MIP_ENUM_HEUMODE, 4},
                              {"enumeration off", KX_IPARAM_MIP_ENUM_HEUMODE, 0}};
  for (const char *name : kModels) {
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it) << name;
    const double opt = it->second;
    for (const Setting &s : settings) {
      SCOPED_TRACE(std::string(name) + ", " + s.name);
      const std::string file = dir + "/" + name + ".mps";
      const SolveRun r = solve_file(file, s.param, s.value);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_LE(std::fabs(r.obj - opt) / std::max(1.0, std::fabs(opt)), 1e-6) << r.obj;
      EXPECT_LE(std::fabs(r.obj - r.bound) / std::max(1.0, std::fabs(r.obj)), r.relTol) << r.bound;
      ASSERT_FALSE(r.incumbents.empty());
      EXPECT_LE(std::fabs(r.incumbents.back() - r.obj), 1e-6 * std::max(1.0, std::fabs(r.obj)));
      if (s.param < 0 && repeats(name)) {
        const SolveRun again = solve_file(file, s.param, s.value);
        EXPECT_EQ(again.incumbents, r.incumbents);
        EXPECT_EQ(again.branches, r.branches);
      }
    }
  }
}
