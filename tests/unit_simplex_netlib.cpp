// Netlib LPs read from MPS files and solved by the primal simplex against their
// published optima: the two small models of tests/data always, and every model of
// $KAVOR_DATA_DIR/lp (with its optima.tsv) when that setting is given.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "unit_simplex_support.h"

using namespace spxtest;

namespace {

class SimplexNetlib : public SimplexFixture {
 protected:
  // Reads and solves one model; returns the relative objective error.
  double solve_file(const std::string &path, double optimum, double *seconds = nullptr) {
    if (model->nLoadState != KX_STATUS_UNLOADED) {
      EXPECT_EQ(KXdeleteModel(&model), 0);
      int err = 0;
      model = KXcreateModel(env, &err);
    }
    EXPECT_EQ(KXreadMPSFile(model, path.c_str(), 1), 0) << path;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(spx_solve(model, 1), 0) << path;
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!model->pSolution) return 1.0;
    EXPECT_EQ(sol().nModelStatus, KX_STATUS_BASIC_OPTIMAL) << path;
    EXPECT_LT(model->pSimplexWork->dMaxPinf, 1e-6) << path;
    return std::fabs(sol().dPobj - optimum) / std::max(1.0, std::fabs(optimum));
  }
};

TEST_F(SimplexNetlib, SmallModelsOfTheTestData) {
  const std::string dir = KAVOR_TEST_DATA;
  EXPECT_LT(solve_file(dir + "/afiro.mps", -4.6475314286e+02), 1e-9);
  EXPECT_LT(solve_file(dir + "/sc50b.mps", -7.0e+01), 1e-9);
}

TEST_F(SimplexNetlib, EveryModelOfTheDataFolder) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string dir = std::string(root) + "/lp";
  struct stat st;
  ASSERT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      << "KAVOR_DATA_DIR names no folder with lp/: " << dir;
  std::ifstream in(dir + "/optima.tsv");
  ASSERT_TRUE(in.good()) << "no optima.tsv in " << dir;
  std::string line;
  int count = 0;
  double total = 0.0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    double opt;
    if (!(s >> name >> opt)) continue;  // the header line
    SCOPED_TRACE(name);
    double secs = 0.0;
    EXPECT_LT(solve_file(dir + "/" + name + ".mps", opt, &secs), 1e-6);
    total += secs;
    ++count;
  }
  EXPECT_GT(count, 0);
  std::printf("[ timing   ] %d netlib models by the primal simplex: %.3f s\n", count, total);
}

}  // namespace
