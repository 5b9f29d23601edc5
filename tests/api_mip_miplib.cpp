// MIPLIB 3 instances of $KAVOR_DATA_DIR/mip (with its optima.tsv) solved by KXsolveMIP
// to their known optima: the instances that the benchmark shows finishing in a few
// seconds (bench_mip, default options); the others are left to the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

const char *const kFastModels[] = {"flugpl", "gt2",   "p0033",  "misc03", "lseu",
                                   "mod008", "p0201", "stein27", "misc06", "blend2"};

// The objective and best bound of a solve that must end optimal.
struct Solved {
  double obj = 0.0, bound = 0.0;
};
Solved solve_to_optimal(KXmodel m) {
  Solved r;
  int st = -1;
  EXPECT_EQ(KXsolveMIP(m, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  EXPECT_EQ(KXgetMIPSolution(m, &r.obj, nullptr), 0);
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &r.bound), 0);
  return r;
}

}  // namespace

TEST(MipMiplib, FastInstancesReachTheirOptima) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  for (const char *name : kFastModels) {
    SCOPED_TRACE(name);
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it) << "no optimum listed for " << name;
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0), 0);
    int cols = 0, rows = 0;
    ASSERT_EQ(KXgetDimensions(em.model, &cols, &rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    // The cut rows of the search stay out of the caller's model.
    int colsAfter = 0, rowsAfter = 0;
    ASSERT_EQ(KXgetDimensions(em.model, &colsAfter, &rowsAfter, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(cols, colsAfter);
    EXPECT_EQ(rows, rowsAfter);
    std::vector<int> colBasis(static_cast<size_t>(cols)), rowBasis(static_cast<size_t>(rows) + 1, 77);
    // The search leaves no LP basis in the caller's model; one read, if any, holds the
    // loaded rows only.
    const int basisRc = KXgetBasis(em.model, colBasis.data(), rowBasis.data());
    EXPECT_TRUE(basisRc == 0 || basisRc == KXERR_INFORMATION_NOT_AVAILABLE) << basisRc;
    EXPECT_EQ(77, rowBasis[static_cast<size_t>(rows)]);
    double obj = 0, bound = 0, relTol = 0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, &relTol), 0);
    const double opt = it->second;
    EXPECT_LE(std::fabs(obj - opt) / std::max(1.0, std::fabs(opt)), 1e-6) << obj;
    EXPECT_LE(std::fabs(obj - bound) / std::max(1.0, std::fabs(obj)), relTol) << bound;
  }
}

// lseu in another column and row order: the search reaches nodes where the columns
// still free have costs with a common divisor larger than the objective's, while the
// columns fixed there add a share off that grid.  Rounding a node's bound onto the free
// columns' grid must start from that share, or the node holding the optimum is pruned
// as if it could not beat the incumbent 1128.
TEST(MipMiplib, ReorderedLseuReachesItsOptimum) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, data_path("lseu_reordered.mps").c_str(), 0), 0);
  const Solved r = solve_to_optimal(em.model);
  EXPECT_NEAR(r.obj, 1120.0, 1e-6);
  EXPECT_NEAR(r.bound, 1120.0, 1e-3);
}

// Six instances, among them lseu and p0033, where the root tightening strengthens
// coefficients and right-hand sides of the caller's model: with the default tree level
// and with root probing in the node cut loop off (682) each reaches its optimum, and
// afterwards the model's data equal a fresh read of the file.
TEST(MipMiplib, StrengthenedRowsAreRestoredAfterTheSolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  for (const char *name : {"lseu", "p0033", "flugpl", "egout", "mod008", "stein27"}) {
    for (int level : {686, 682}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(level));
      const std::string file = dir + "/" + name + ".mps";
      EnvModel ref, em;
      ASSERT_EQ(KXreadMPSFile(ref.model, file.c_str(), 0), 0);
      ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, level), 0);
      int st = -1;
      ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
      EXPECT_EQ(st, KX_STATUS_OPTIMAL);
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
      EXPECT_NEAR(obj, optima.at(name), 1e-6 * std::max(1.0, std::fabs(obj)));
      const Snapshot a = take(em.model), b = take(ref.model);
      ASSERT_EQ(a.n, b.n);
      EXPECT_EQ(a.m, b.m);
      EXPECT_EQ(a.b, b.b);
      EXPECT_EQ(a.rowTypes, b.rowTypes);
      EXPECT_EQ(a.l, b.l);
      EXPECT_EQ(a.u, b.u);
      EXPECT_EQ(a.c, b.c);
      for (int j = 0; j < a.n; ++j) {
        auto ca = column(a, j), cb = column(b, j);
        std::sort(ca.begin(), ca.end());
        std::sort(cb.begin(), cb.end());
        EXPECT_EQ(ca, cb) << j;
      }
    }
  }
}

// misc06 without the pump at heuristic level 2: the rounded points of the cut rounds
// improve the incumbent there, its reduced-cost fixings and the pool cuts then bound
// continuous columns, and the root must keep the optimum 12850.86 (a wrong row activity
// once proved the root infeasible above it).
TEST(MipMiplib, Misc06WithoutThePumpKeepsItsOptimum) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  const auto it = optima.find("misc06");
  ASSERT_NE(optima.end(), it);
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/misc06.mps").c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_FP_MODE, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 2), 0);
  const Solved r = solve_to_optimal(em.model);
  EXPECT_LE(std::fabs(r.obj - it->second) / std::fabs(it->second), 1e-6) << r.obj;
  EXPECT_LE(r.bound, it->second + 1e-6 * std::fabs(it->second)) << "the bound passed the optimum";
}
