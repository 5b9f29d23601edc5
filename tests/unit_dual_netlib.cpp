// Netlib LPs read from MPS files and solved by the dual simplex against their
// published optima: the two small models of tests/data always, and every model
// of $KAVOR_DATA_DIR/lp (with its optima.tsv) when that setting is given, once
// with the default options and once with the textbook ratio test, and those of
// the optional $KAVOR_DATA_DIR/lp-more with the default options when it exists.
// Each final basis must hold exactly one basic entry per row.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "unit_dual_support.h"

namespace {

class DualNetlib : public dualtest::DualFixture {
 protected:
  // Reads and solves one model; returns the relative objective error.
  double solve_file(const std::string &path, double optimum, double *seconds = nullptr) {
    fresh_model();
    for (const auto &p : intParams) KXsetModelIntParameter(model, p.first, p.second);
    EXPECT_EQ(KXreadMPSFile(model, path.c_str(), 1), 0) << path;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), 0) << path;
    if (seconds)
      *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!model->pSolution || !model->pSimplexWork) return 1.0;
    EXPECT_EQ(model->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL) << path;
    EXPECT_LT(model->pSimplexWork->dMaxPinf, 1e-6) << path;
    // The final basis holds exactly one basic entry per row.
    int nv = 0, nc = 0;
    KXgetDimensions(model, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    std::vector<int> cs(static_cast<size_t>(nv)), rs(static_cast<size_t>(nc));
    if (KXgetBasis(model, cs.data(), rs.data()) == 0) {
      int basic = 0;
      for (int v : cs) basic += v >= 0;
      for (int v : rs) basic += v >= 0;
      EXPECT_EQ(basic, nc) << path;
    } else {
      ADD_FAILURE() << "no basis after the solve: " << path;
    }
    return std::fabs(model->pSolution->dPobj - optimum) / std::max(1.0, std::fabs(optimum));
  }
  void solve_folder(const std::string &dir, std::initializer_list<int> ratios);
};

TEST_F(DualNetlib, SmallModelsOfTheTestData) {
  const std::string dir = KAVOR_TEST_DATA;
  EXPECT_LT(solve_file(dir + "/afiro.mps", -4.6475314286e+02), 1e-9);
  EXPECT_LT(solve_file(dir + "/sc50b.mps", -7.0e+01), 1e-9);
}

// A right-hand side edit of a netlib model re-optimises from the kept basis.
TEST_F(DualNetlib, ReoptimiseAfterRightHandSideEdit) {
  const std::string path = std::string(KAVOR_TEST_DATA) + "/afiro.mps";
  ASSERT_LT(solve_file(path, -4.6475314286e+02), 1e-9);
  const double cold = model->pSimplexWork->dPivots;
  // Shrink the right-hand side of the first 'L' row with a positive one.
  SimplexWork *w = model->pSimplexWork;
  int row = -1;
  for (int i = 0; i < model->nCons; ++i)
    if (model->pachConTypes[i] == 'L' && model->padB[i] > 0.0) {
      row = i;
      break;
    }
  ASSERT_GE(row, 0);
  const double b = model->padB[row] * 0.8;
  model->padB[row] = b;
  w->padRhs[row] = (w->padRowScale ? w->padRowScale[row] : 1.0) * b;
  w->nDataChanged = 1;
  w->nStat = SPX_STAT_RUNNING;
  w->dPivots = 0.0;
  w->dIterOffset = 0.0;
  ASSERT_EQ(spx_reoptimize(model, KX_METHOD_DUAL_SIMPLEX), 0);
  ASSERT_EQ(model->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  const double warm = model->pSimplexWork->dPivots;
  const double obj = model->pSolution->dPobj;
  // The same edit solved from scratch.
  fresh_model();
  ASSERT_EQ(KXreadMPSFile(model, path.c_str(), 1), 0);
  model->padB[row] = b;
  ASSERT_EQ(spx_solve(model, KX_METHOD_DUAL_SIMPLEX), 0);
  EXPECT_NEAR(obj, model->pSolution->dPobj, 1e-7 * (1.0 + std::fabs(obj)));
  EXPECT_LT(warm, cold);
}

// Every model of a folder with its optima.tsv, under each ratio test of `ratios`.
void DualNetlib::solve_folder(const std::string &dir, std::initializer_list<int> ratios) {
  for (int ratio : ratios) {
    intParams = {{KX_IPARAM_LP_DRATIO, ratio}};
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
      SCOPED_TRACE(name + " dratio " + std::to_string(ratio));
      double secs = 0.0;
      EXPECT_LT(solve_file(dir + "/" + name + ".mps", opt, &secs), 1e-6);
      total += secs;
      ++count;
    }
    EXPECT_GT(count, 0);
    std::printf(
        "[ timing   ] %d models of %s by the dual simplex (dratio %d): %.3f s\n", count,
        dir.c_str(), ratio, total);
  }
}

TEST_F(DualNetlib, EveryModelOfTheDataFolder) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string dir = std::string(root) + "/lp";
  struct stat st;
  ASSERT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      << "KAVOR_DATA_DIR names no folder with lp/: " << dir;
  solve_folder(dir, {1, 0});
}

// The larger optional folder, when the data folder has it.
TEST_F(DualNetlib, EveryModelOfTheOptionalFolder) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string dir = std::string(root) + "/lp-more";
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) GTEST_SKIP() << "no " << dir;
  solve_folder(dir, {1});
}

}  // namespace
