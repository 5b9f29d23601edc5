// KXsolveMIP's tree search through the public header: small models whose root is
// fractional proved optimal or infeasible by branch and bound, every node-selection
// rule, the branch limit, the MIP callback's incumbents, and the caller's model left
// as it was after a stop in mid-tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 10y + x, -x + y <= 1, 3x + 2y <= 12, 2x + 3y <= 12, x continuous, y integer.
kxtest::DenseLp mixed() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {1, 10};
  lp.a = {{-1, 1}, {3, 2}, {2, 3}};
  lp.b = {1, 12, 12};
  lp.types = "LLL";
  lp.l = {0, 0};
  lp.u = {1e30, 1e30};
  return lp;
}

std::vector<double> g_seen;
int record_incumbent(KXmodel, void *, double obj, double *) {
  g_seen.push_back(obj);
  return 0;
}

}  // namespace

TEST(ApiMipTree, SmallModelsAreProvedOptimal) {
  for (int sense : {KX_MAX, KX_MIN}) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, two_items(sense), "II"), 0);
    // The tree itself settles the model: the rounding heuristic, which finds the
    // optimum at the root, is off, and so are the root cuts, whose Gomory cuts close
    // the gap before any branch, and the root's exact methods (solver type 1, plain
    // branch and bound), whose knapsack reduction settles the model.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
    const Result r = solve(em.model);
    const double want = sense == KX_MAX ? 20.0 : -20.0;
    EXPECT_EQ(r.rc, 0) << sense;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << sense;
    EXPECT_NEAR(r.obj, want, 1e-9) << sense;
    EXPECT_NEAR(r.bound, want, 1e-9) << sense;
    EXPECT_NEAR(r.x[0], 4.0, 1e-9) << sense;
    EXPECT_NEAR(r.x[1], 0.0, 1e-9) << sense;
    int branches = 0;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_GE(branches, 2) << sense;
  }
  {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, mixed(), "CI"), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 68.0 / 3.0, 1e-9);
    EXPECT_NEAR(r.bound, 68.0 / 3.0, 1e-9);
    EXPECT_NEAR(r.x[1], 2.0, 1e-9);
    EXPECT_NEAR(r.x[0], 8.0 / 3.0, 1e-9);
  }
}

// 2x + 2y = 3 has no integer point: the tree ends with nothing found.
TEST(ApiMipTree, AnEmptyTreeIsInfeasible) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {1, 1};
  lp.a = {{2, 2}};
  lp.b = {3};
  lp.types = "E";
  lp.l = {0, 0};
  lp.u = {3, 3};
  ASSERT_EQ(load_mip(em.model, lp, "II"), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
  double obj = 0;
  EXPECT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
}

// One branch: the limit stops the search after the root's turn.
TEST(ApiMipTree, BranchLimitStopsTheSearch) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // Plain branch and bound: the root's knapsack reduction would settle the model.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  // Without root cuts, which would close this model before the first branch.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND);
  int branches = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
  EXPECT_EQ(branches, 1);
  EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
}

// Every node-selection rule reaches the same optima; the MIP callback sees strictly
// improving incumbents, the last one the final objective.
TEST(ApiMipTree, EveryNodeRuleGivesTheSameOptimum) {
  for (int rule = 0; rule <= 6; ++rule) {
    for (int model = 0; model < 2; ++model) {
      EnvModel em;
      if (model == 0) ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
      else ASSERT_EQ(load_mip(em.model, mixed(), "CI"), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_NODESELRULE, rule), 0);
      g_seen.clear();
      ASSERT_EQ(KXsetMIPCallback(em.model, record_incumbent, nullptr), 0);
      const Result r = solve(em.model);
      const double want = model == 0 ? 20.0 : 68.0 / 3.0;
      EXPECT_EQ(r.rc, 0) << rule << " " << model;
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << rule << " " << model;
      EXPECT_NEAR(r.obj, want, 1e-9) << rule << " " << model;
      ASSERT_FALSE(g_seen.empty()) << rule << " " << model;
      for (size_t k = 1; k < g_seen.size(); ++k) EXPECT_GT(g_seen[k], g_seen[k - 1]) << rule;
      EXPECT_NEAR(g_seen.back(), r.obj, 1e-9) << rule << " " << model;
    }
  }
}

namespace {

int g_calls = 0;
int stop_at_fifth(KXmodel, int location, void *) {
  if (location != KX_LOC_MIP) return 0;
  return ++g_calls >= 5 ? 1 : 0;
}

}  // namespace

// A stop in mid-tree (a progress callback at its fifth call, a short time limit) leaves
// the caller's model as it was read, and the model solves to its optimum afterwards.
TEST(ApiMipTree, AStopInMidTreeLeavesTheModelAsItWas) {
  mpstest::EnvModel em;
  const std::string file = mpstest::data_path("p0033.mps");
  KXmodel ref = em.fresh();
  ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
  const ModelData fresh = data_of(ref);
  for (int c = 0; c < 2; ++c) {
    KXmodel m = em.fresh();
    ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
    g_calls = 0;
    if (c == 0) ASSERT_EQ(KXsetCallback(m, stop_at_fifth, nullptr), 0);
    else ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, 0.01), 0);
    int st = -1;
    const int rc = KXsolveMIP(m, &st);
    if (c == 0) EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
    else EXPECT_TRUE(rc == 0 || rc == KXERR_TIME_LIMIT_REACHED) << rc;
    expect_same(data_of(m), fresh, c == 0 ? "callback" : "time limit");
    ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, -1.0), 0);
    EXPECT_EQ(KXsolveMIP(m, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    EXPECT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
    EXPECT_NEAR(obj, 3089.0, 1e-6);
  }
}
