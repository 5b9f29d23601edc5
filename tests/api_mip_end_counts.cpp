// The MIP information items a finished branch and bound leaves, on MIPLIB 3 instances
// of $KAVOR_DATA_DIR/mip: a search proven optimal reports its known optimum, c'x at its
// point, a best bound at the objective and no active node (also when the proof came at
// the root); a search stopped by the branch limit keeps its open nodes and a bound on
// the right side of its incumbent.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "kavor.h"

namespace {

struct MipEnd {
  int rc = -1, status = -1, active = -1, branches = -1;
  double obj = 0.0, bound = 0.0, cx = 0.0;
};

// Solves the file's model with the given branch limit (-1: none) and reads the items.
MipEnd solve_file(const std::string &path, int branchLimit) {
  mpstest::EnvModel em;
  MipEnd r;
  EXPECT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0) << path;
  if (branchLimit >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, branchLimit), 0);
  }
  int n = 0, m = 0, nz = 0;
  EXPECT_EQ(KXgetDimensions(em.model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  int sense = 0;
  double c0 = 0.0;
  std::vector<double> c(n);
  EXPECT_EQ(KXgetLPData(em.model, &sense, &c0, c.data(), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  int status = 0;
  r.rc = KXsolveMIP(em.model, &status);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &r.status), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_ACTIVENODES, &r.active), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &r.branches), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &r.obj), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &r.bound), 0);
  std::vector<double> x(n);
  EXPECT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
  r.cx = c0;
  for (int j = 0; j < n; ++j) r.cx += c[j] * x[j];
  return r;
}

TEST(MipEndCounts, ProvenOptimalSearchLeavesNoActiveNode) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  // flugpl and mod010 are proven optimal at the root, where the root still counted as
  // open; the others close their trees by branching.
  for (const char *name :
       {"flugpl", "mod010", "p0033", "egout", "gt2", "mod008", "lseu", "bell5"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(optima.count(name), 1u);
    const double opt = optima.at(name);
    const MipEnd r = solve_file(dir + "/" + name + ".mps", -1);
    const double tol = 1e-6 * (1.0 + std::fabs(opt));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, opt, tol);
    EXPECT_NEAR(r.cx, r.obj, tol);
    EXPECT_NEAR(r.bound, r.obj, tol);
    EXPECT_EQ(r.active, 0);
  }
}

TEST(MipEndCounts, BranchLimitKeepsOpenNodesAndSoundBound) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  for (const char *name : {"lseu", "stein27"}) {  // both minimise
    SCOPED_TRACE(name);
    const double opt = optima.at(name);
    const MipEnd r = solve_file(dir + "/" + name + ".mps", 20);
    const double tol = 1e-6 * (1.0 + std::fabs(opt));
    EXPECT_EQ(r.rc, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND);
    EXPECT_EQ(r.status, KX_STATUS_FEASIBLE);
    EXPECT_EQ(r.branches, 20);
    EXPECT_GT(r.active, 0);
    EXPECT_NEAR(r.cx, r.obj, tol);
    EXPECT_GE(r.obj, opt - tol);
    EXPECT_LE(r.bound, opt + tol);
  }
}

}  // namespace
