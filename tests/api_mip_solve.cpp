// KXsolveMIP through the public header: models whose root relaxation settles them
// (integral, infeasible, unbounded, no integers), a fractional root that the tree
// search settles, argument errors, and the caller's model left as it
// was after normal solves and after every kind of stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

std::vector<std::string> g_log;
void collect(KXmodel, const char *line, void *) { g_log.emplace_back(line); }
bool logged(const std::string &text) {
  return std::any_of(g_log.begin(), g_log.end(),
                     [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(ApiMipSolve, AssignmentRootIsIntegral) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, kxtest::assignment3(), "BBBBBBBBB"), 0);
  // Solver type 1: plain branch and bound.  Otherwise the root's exact methods settle
  // the one-component model before its relaxation is solved.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 5.0, 1e-9);
  EXPECT_NEAR(r.bound, 5.0, 1e-9);
  // Row by row: column 1, column 0, column 2.
  const double expect[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  for (int j = 0; j < 9; ++j) EXPECT_NEAR(r.x[j], expect[j], 1e-9) << j;
  int st = 0;
  EXPECT_EQ(KXgetMIPSolutionStatus(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  double pfeas = -1, ipfeas = -1;
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_PFEAS, &pfeas), 0);
  EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_INTPFEAS, &ipfeas), 0);
  EXPECT_LE(pfeas, 1e-9);
  EXPECT_LE(ipfeas, 1e-9);
  int lps = 0;
  EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_LPCOUNT, &lps), 0);
  EXPECT_GE(lps, 1);
}

// Infeasible and unbounded roots: an unbounded MIP is not reported infeasible, also
// when the dual simplex cannot tell the two apart at the root.
TEST(ApiMipSolve, InfeasibleAndUnboundedRoots) {
  {
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 1};
    lp.a = {{1, 1}, {1, 1}};
    lp.b = {3, 2};
    lp.types = "GL";
    lp.l = {0, 0};
    lp.u = {5, 5};
    ASSERT_EQ(load_mip(em.model, lp, "II"), 0);
    // Without presolve the root relaxation finds it; with presolve the rows do.
    for (int level : {0, 1022}) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      g_log.clear();
      ASSERT_EQ(KXsetModelLogfunc(em.model, collect, nullptr), 0);
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0) << level;
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << level;
      EXPECT_TRUE(logged(level == 0 ? "The MIP is infeasible."
                                    : "Problem found infeasible in MIP presolving."))
          << level;
    }
  }
  for (int topopt : {0, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    EnvModel em;
    kxtest::DenseLp lp;
    lp.sense = KX_MAX;
    lp.c = {1, 1};
    lp.a = {{1, -1}};
    lp.b = {1};
    lp.types = "L";
    lp.l = {0, 0};
    lp.u = {1e30, 1e30};
    ASSERT_EQ(load_mip(em.model, lp, "II"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_TOPOPT, topopt), 0);
    // Presolve sees y improve without limit, and the point (0, 0) makes the model
    // unbounded; the root relaxation is reached with presolve off.
    const Result pre = solve(em.model);
    EXPECT_EQ(pre.rc, 0) << topopt;
    EXPECT_EQ(pre.status, KX_STATUS_UNBOUNDED) << topopt;
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    g_log.clear();
    ASSERT_EQ(KXsetModelLogfunc(em.model, collect, nullptr), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0) << topopt;
    EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED) << topopt;
    EXPECT_TRUE(logged("Root node LP is unbounded. MIP is likely unbounded.")) << topopt;
  }
}

// A model without integer columns is solved as its relaxation.
TEST(ApiMipSolve, ContinuousModelIsItsRelaxation) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("afiro.mps").c_str(), 1), 0);
  g_log.clear();
  ASSERT_EQ(KXsetModelLogfunc(em.model, collect, nullptr), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, -464.75314286, 1e-6);
  EXPECT_NEAR(r.bound, -464.75314286, 1e-6);
  EXPECT_TRUE(logged("The problem is an LP."));
  // Presolve reduces it first.
  EXPECT_TRUE(logged("New  size (m, n, nz,  nip):"));
}

// A fractional root is settled by the tree search: the optimum 20 at (4, 0) with the
// bound closed on it; a branch limit of 0 stops with 2037 before the tree, with the
// root bound.
TEST(ApiMipSolve, FractionalRootIsSettledByTheTree) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  g_log.clear();
  ASSERT_EQ(KXsetModelLogfunc(em.model, collect, nullptr), 0);
  Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 20.0, 1e-9);
  EXPECT_NEAR(r.bound, 20.0, 1e-9);
  EXPECT_FALSE(logged("Error"));
  int st = -1;
  EXPECT_EQ(KXgetMIPSolutionStatus(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  // Without a branch (and without the rounding heuristic, which finds the optimum at
  // the root, and the root cuts, which close its gap) the tree cannot settle the root.
  // A fresh copy of the model: a second
  // solve of the same model starts from the solution it holds, with which the root
  // proves the optimum by itself.
  EnvModel fresh;
  ASSERT_EQ(load_mip(fresh.model, two_items(KX_MAX), "II"), 0);
  ASSERT_EQ(KXsetModelLogfunc(fresh.model, collect, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  // Plain branch and bound: the root's knapsack reduction would settle the model.
  ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  g_log.clear();
  r = solve(fresh.model);
  EXPECT_EQ(r.rc, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND);
  EXPECT_TRUE(logged("Error 2037"));
  EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.bound, 21.0, 1e-9);
  int err = 0;
  EXPECT_EQ(KXgetInfo(fresh.model, KX_IINFO_ERR_OPTIM, &err), 0);
  EXPECT_EQ(err, KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND);
  // The model that holds its optimum is settled at the root, without a branch.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NEAR(r.obj, 20.0, 1e-9);
}

TEST(ApiMipSolve, ArgumentsAndRefusedModels) {
  EXPECT_EQ(KXsolveMIP(nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EnvModel em;
  int st = -1;
  EXPECT_EQ(KXsolveMIP(em.model, &st), KXERR_MODEL_DATA_NOT_LOADED);
  // A set is solved through its reformulation, which is gone again afterwards: with
  // x and y continuous, the SOS1 {x, y} leaves x = 4 (objective 20) or y = 3 (12).
  kxtest::DenseLp lp = two_items(KX_MAX);
  ASSERT_EQ(load_mip(em.model, lp, "CC"), 0);
  const int beg[] = {0, 2}, members[] = {0, 1};
  const char type[] = {1, 0};
  ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, members), 0);
  const mpstest::Snapshot before = mpstest::take(em.model);
  EXPECT_EQ(KXsolveMIP(em.model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  double obj = 0;
  EXPECT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 20.0, 1e-7);
  const mpstest::Snapshot after = mpstest::take(em.model);
  EXPECT_EQ(after.n, before.n);
  EXPECT_EQ(after.m, before.m);
  EXPECT_EQ(after.setMembers, before.setMembers);
  // A null status pointer is allowed.
  EnvModel em2;
  ASSERT_EQ(load_mip(em2.model, kxtest::assignment3(), "BBBBBBBBB"), 0);
  EXPECT_EQ(KXsolveMIP(em2.model, nullptr), 0);
}

namespace {

int stop_at_mip(KXmodel, int location, void *) { return location == KX_LOC_MIP ? 1 : 0; }

std::string params_of(KXmodel m) { return mpstest::model_parameter_text(m, "mip"); }

}  // namespace

// After a normal solve and after every kind of stop, the model's data equal a fresh
// read of its file, every parameter reads as before and a loaded start point is kept.
TEST(ApiMipSolve, TheCallersModelIsLeftAsItWas) {
  mpstest::EnvModel em;
  const std::string file = mpstest::data_path("mip_restore.mps");
  KXmodel ref = em.fresh();
  ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
  const ModelData fresh = data_of(ref);
  ASSERT_EQ(fresh.s.n, 3);
  struct Case {
    const char *name;
    int expect;
    void (*setup)(KXmodel);
  };
  const Case cases[] = {
      {"normal", 0, [](KXmodel) {}},
      {"iteration limit", KXERR_ITERATION_LIMIT_REACHED,
       [](KXmodel m) { ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_ITRLIM, 0.0), 0); }},
      {"time limit", KXERR_TIME_LIMIT_REACHED,
       [](KXmodel m) { ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, 0.0), 0); }},
      {"progress callback", KXERR_USER_INTERRUPT,
       [](KXmodel m) { ASSERT_EQ(KXsetCallback(m, stop_at_mip, nullptr), 0); }},
      {"branch limit", KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND,
       [](KXmodel m) {
         // Without the rounding heuristic and the root cuts, either of which settles
         // this model at the root.
         ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
         ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0), 0);
         ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
       }},
  };
  for (const Case &c : cases) {
    KXmodel m = em.fresh();
    ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
    c.setup(m);
    const double start[] = {1.0, 0.5, 2.0};
    ASSERT_EQ(KXloadVarStartPoint(m, start), 0);
    const std::string params = params_of(m);
    int st = -1;
    EXPECT_EQ(KXsolveMIP(m, &st), c.expect) << c.name;
    if (c.expect == 0) {
      EXPECT_EQ(st, KX_STATUS_OPTIMAL) << c.name;
    }
    expect_same(data_of(m), fresh, c.name);
    EXPECT_EQ(params_of(m), params) << c.name;
    double kept[3] = {0, 0, 0};
    EXPECT_EQ(KXgetVarStartPoint(m, kept), 0) << c.name;
    for (int j = 0; j < 3; ++j) EXPECT_EQ(kept[j], start[j]) << c.name << " " << j;
    // The model solves as before afterwards.
    ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_ITRLIM, -1.0), 0);
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_TIMLIM, -1.0), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_BRANCH_LIMIT, -1), 0);
    double bound = 0;
    EXPECT_EQ(KXsolveMIP(m, &st), 0) << c.name;
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(bound, -20.0, 1e-9) << c.name;
  }
}

// The continuous solution of a model stays what its last KXoptimize left.
TEST(ApiMipSolve, TheContinuousSolutionIsKept) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, two_items(KX_MAX), "II"), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
  double obj = 0, x[2] = {0, 0};
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  EXPECT_NEAR(obj, 21.0, 1e-9);
  EXPECT_EQ(KXsolveMIP(em.model, &st), 0);
  ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
  EXPECT_NEAR(obj, 21.0, 1e-9);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x), 0);
  EXPECT_NEAR(x[0], 3.0, 1e-9);
  EXPECT_NEAR(x[1], 1.5, 1e-9);
}
