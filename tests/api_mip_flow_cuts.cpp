// Lifted flow cover cuts through KXsolveMIP: on a small fixed-charge model the root
// bound (branch limit 0, presolve off, cut level 4 | 64 | 256) reaches the optimum that
// the relaxation misses, and the flow cover cut counter reports the cuts; bell5 (data
// folder) solves to its optimum with covers that hold row slacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"

namespace {

constexpr int kFlowBits = 4 | 64 | 256;

void set_common(KXmodel m, int cutLevel) {
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, 0), 0);
}

// k copies of: max 2x1 + 2x2 - 8y1 - 8y2 with x1 + x2 <= 10, x1 <= 8y1, x2 <= 8y2 (the
// relaxation gives 10 a copy at y = x/8, the optimum 8 with one arc open; the lifted
// flow cover x1 + x2 - 2y1 - 2y2 <= 6 of cover {1, 2}, excess 6, brings the relaxation
// to 8).  Columns of copy c: x1, x2, y1, y2 at 4c .. 4c + 3.
kxtest::DenseLp two_arcs(int copies) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  const int n = 4 * copies;
  for (int c = 0; c < copies; ++c) {
    const std::vector<double> cost = {2, 2, -8, -8};
    lp.c.insert(lp.c.end(), cost.begin(), cost.end());
    std::vector<double> cap(n, 0.0), v1(n, 0.0), v2(n, 0.0);
    cap[4 * c] = cap[4 * c + 1] = 1;
    v1[4 * c] = 1, v1[4 * c + 2] = -8;
    v2[4 * c + 1] = 1, v2[4 * c + 3] = -8;
    lp.a.push_back(cap);
    lp.a.push_back(v1);
    lp.a.push_back(v2);
    lp.b.insert(lp.b.end(), {10, 0, 0});
    lp.types += "LLL";
    lp.l.insert(lp.l.end(), {0, 0, 0, 0});
    lp.u.insert(lp.u.end(), {1e30, 1e30, 1, 1});
  }
  return lp;
}

std::string types(int copies) {
  std::string t;
  for (int c = 0; c < copies; ++c) t += "CCBB";
  return t;
}

// Three copies: six binaries, so that the driver keeps its cut rounds.
TEST(MipFlowCuts, TwoArcRootBoundReachesTheOptimum) {
  mpstest::EnvModel em;
  ASSERT_EQ(mipapi::load_mip(em.model, two_arcs(3), types(3)), 0);
  set_common(em.model, kFlowBits);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  int status = 0;
  (void)KXsolveMIP(em.model, &status);
  double bound = 0.0;
  int flow = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_FLOW_COVER_CUTS, &flow), 0);
  EXPECT_NEAR(bound, 24.0, 1e-6);
  EXPECT_GE(flow, 3);
}

// The root cut rounds with the optimum already known (a start point, or the pump's
// point with the pump on): the round whose cuts bring the relaxation down to the
// incumbent ends with a cut-off relaxation, which settles the root at the optimum.
// The cut-off status once stayed that of the solve before, the rounds went on with the
// old point and the root ended with the bound 27.43 and the branch limit.
TEST(MipFlowCuts, TwoArcRootWithTheOptimumKnownClosesAtTheRoot) {
  for (int pump : {0, 1}) {
    SCOPED_TRACE(pump ? "pump on, no start point" : "pump off, start point");
    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, two_arcs(3), types(3)), 0);
    int fpDefault = 0;
    ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_FP_MODE, &fpDefault), 0);
    ASSERT_GT(fpDefault, 0);
    set_common(em.model, kFlowBits);
    if (pump) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_FP_MODE, fpDefault), 0);
    } else {
      // One arc open in every copy: x1 = 8 with y1 = 1.
      std::vector<double> start(12, 0.0);
      for (int c = 0; c < 3; ++c) start[4 * c] = 8.0, start[4 * c + 2] = 1.0;
      ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start.data()), 0);
    }
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 24.0, 1e-6);
    EXPECT_NEAR(r.bound, 24.0, 1e-6);
  }
}

TEST(MipFlowCuts, TwoArcSolvesToTheOptimumWithAndWithoutTheFlowBits) {
  for (int level : {0, kFlowBits, -1}) {
    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, two_arcs(3), types(3)), 0);
    set_common(em.model, level < 0 ? 0 : level);
    if (level < 0) {
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 24574), 0);
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 20478), 0);
    }
    const mipapi::Result r = mipapi::solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 24.0, 1e-6) << "cut level " << level;
  }
}

// bell5 with the default settings: the tableau rows of its cut rounds hand the flow
// cover separator rows whose cover holds the slacks of model rows.  The merge of cover
// inflows on a shared binary once read the column marks of those slacks, past the end
// of the mark array (the address sanitizer build stops there); a slack has no variable
// bound of its own and is never merged.  The search still ends at the known optimum.
TEST(MipFlowCuts, Bell5CoverWithRowSlacksSolvesToTheOptimum) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  const auto it = optima.find("bell5");
  ASSERT_NE(it, optima.end()) << "bell5 is not listed in " << dir << "/optima.tsv";
  mpstest::EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/bell5.mps").c_str(), 0), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  const double tol = 1e-6 * std::fmax(1.0, std::fabs(it->second));
  EXPECT_NEAR(r.obj, it->second, tol);
  EXPECT_NEAR(r.bound, it->second, 1e-4 * std::fabs(it->second));
  int flow = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_FLOW_COVER_CUTS, &flow), 0);
  EXPECT_GT(flow, 0);
}

}  // namespace
