// Every LP of $KAVOR_DATA_DIR/lp solves with the default presolve to its known optimum,
// and the postsolved solution is primal and dual feasible with a full basis.  The
// folder test also solves each model with presolve off and prints the totals of time
// and simplex iterations of both when KAVOR_PRESOLVE_BENCH is set.  Without
// KAVOR_DATA_DIR the folder test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "api_presolve_support.h"
#include "api_support.h"

using namespace presolvetest;

namespace {

struct SolveRun {
  double obj = 0, secs = 0;
  int iters = 0, status = 0;
};

SolveRun solve(const std::string &path, int level, Kkt *kkt) {
  EnvModel em;
  SolveRun r;
  EXPECT_EQ(KXreadMPSFile(em.model, path.c_str(), 1), 0) << path;
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, level), 0);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(KXoptimize(em.model, KX_METHOD_AUTO, &r.status), 0) << path;
  r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(KXgetObjective(em.model, &r.obj), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_SIM_ITER, &r.iters), 0);
  if (kkt) *kkt = check_solution(em.model);
  return r;
}

}  // namespace

TEST(PresolveNetlib, EveryModelReachesItsOptimumWithPresolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root) GTEST_SKIP() << "KAVOR_DATA_DIR not set";
  const std::string dir = std::string(root) + "/lp/";
  std::ifstream in(dir + "optima.tsv");
  ASSERT_TRUE(in.good()) << dir;
  std::string line;
  std::getline(in, line);
  const bool bench = std::getenv("KAVOR_PRESOLVE_BENCH") != nullptr;
  double on[2] = {0, 0}, off[2] = {0, 0};
  int models = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name;
    double opt = 0;
    if (!(ls >> name >> opt)) continue;
    const std::string path = dir + name + ".mps";
    if (!std::ifstream(path).good()) continue;
    SCOPED_TRACE(name);
    Kkt k;
    const SolveRun a = solve(path, 126, &k);
    const SolveRun b = bench ? solve(path, 0, nullptr) : SolveRun();
    EXPECT_EQ(a.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(a.obj, opt, 1e-6 * (1.0 + std::fabs(opt)));
    EXPECT_LE(k.pinf, 1e-7);
    EXPECT_LE(k.dinf, 1e-7);
    EXPECT_TRUE(k.basisOk);
    int n = 0, rows = 0;
    {
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 1), 0);
      ASSERT_EQ(KXgetDimensions(em.model, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr), 0);
    }
    EXPECT_EQ(k.basic, rows);
    if (bench)
      std::printf("%-10s on %8.3fs %7d it   off %8.3fs %7d it\n", name.c_str(), a.secs, a.iters,
                b.secs, b.iters);
    on[0] += a.secs;
    on[1] += a.iters;
    off[0] += b.secs;
    off[1] += b.iters;
    ++models;
  }
  if (!bench) return;
  std::printf("presolve on : %d models, %.3f s, %.0f iterations\n", models, on[0], on[1]);
  std::printf("presolve off: %d models, %.3f s, %.0f iterations\n", models, off[0], off[1]);
}
