// Nested Benders decomposition (KX_IPARAM_STOC_METHOD 1) against the deterministic
// equivalent (method 0): optima, first-stage values, cut counts, multi-cut buckets,
// the environment's print levels, infeasible recourse, an integer root that its cuts
// make infeasible and reported values that form one point of every scenario.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"
#include "stoc_inv3_support.h"
#include "stoc_nbd_run_support.h"
#include "stoc_smps_support.h"

namespace {

using stocnbd::Loader;
using stocnbd::solve;
using stocnbd::SpRun;

void read_set(KXmodel m, const std::string &stem) { ASSERT_EQ(stocsmps::read_set(m, stem), 0); }

struct Case {
  const char *name;
  Loader load;
  double optimum;
  std::vector<int> scheme;
};

std::vector<Case> cases() {
  return {
      {"bug", [](KXmodel m) { stocbug::load_program(m); }, 0.5, {}},
      {"inv3", [](KXmodel m) { stocinv3::load(m); }, 8.25, {}},
      {"inv3 max", [](KXmodel m) { stocinv3::load(m, KX_MAX); }, -8.25, {}},
      // The objective constant counts once, however many node models there are.
      {"inv3 constant", [](KXmodel m) { stocinv3::load(m, KX_MIN, 10.0); }, 18.25, {}},
      {"app0110R", [](KXmodel m) { read_set(m, "app0110R"); }, 44.666666667, {}},
      {"app0110", [](KXmodel m) { read_set(m, "app0110"); }, 44.666666667, {2, 1}},
  };
}

bool rel_near(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

// The optimum of method 0, of nested Benders with the default buckets and of nested
// Benders with one theta column per child are the same.
TEST(StocNbd, OptimaAgainstDeterministicEquivalent) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    const SpRun ref = solve(c.load, 0);
    ASSERT_EQ(ref.rc, 0);
    EXPECT_TRUE(rel_near(ref.obj, c.optimum, 1e-6)) << ref.obj;
    for (int bucket : {-1, 1}) {
      SCOPED_TRACE(bucket);
      const SpRun r = solve(c.load, 1, bucket, c.scheme);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_TRUE(rel_near(r.obj, ref.obj, 1e-6)) << r.obj << " vs " << ref.obj;
      EXPECT_GT(r.ocuts, 0);
      std::printf("[%s bucket %d] NBD obj %.9g ocuts %d fcuts %d iters %d\n", c.name, bucket, r.obj, r.ocuts,
                  r.fcuts, r.iters);
    }
  }
}

// The inventory core with three explicit scenarios: the first demand node has one
// child, the second two, so that with one theta column per child the nodes of the
// shared middle stage have different bucket counts.
void load_uneven(KXmodel m) {
  stocinv3::load_core(m);
  if (::testing::Test::HasFatalFailure()) return;
  const int rows[] = {1, 2}, cols[] = {KX_COL_RHS, KX_COL_RHS};
  const double s0[] = {4, 1}, s1[] = {2, 1}, s2[] = {3};
  ASSERT_EQ(KXaddScenario(m, 0, -1, 1, 0.5, 2, rows, cols, nullptr, s0, KX_REPLACE), 0);
  ASSERT_EQ(KXaddScenario(m, 1, -1, 1, 0.25, 2, rows, cols, nullptr, s1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddScenario(m, 2, 1, 2, 0.25, 1, rows + 1, cols, nullptr, s2, KX_REPLACE), 0);
}

TEST(StocNbd, SharedStageWithUnevenBuckets) {
  const SpRun ref = solve(load_uneven, 0);
  ASSERT_EQ(ref.rc, 0);
  const Loader shared = [](KXmodel m) {
    load_uneven(m);
    ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_SHARE_BEGSTAGE, 1), 0);
  };
  const SpRun r = solve(shared, 1, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_TRUE(rel_near(r.obj, ref.obj, 1e-6)) << r.obj << " vs " << ref.obj;
}

// The inventory program has a unique first-stage order: x0 = 5.
TEST(StocNbd, FirstStageValuesOfInventory) {
  const Loader load = [](KXmodel m) { stocinv3::load(m); };
  const SpRun ref = solve(load, 0), r = solve(load, 1);
  ASSERT_EQ(r.rc, 0);
  ASSERT_FALSE(r.x0.empty());
  EXPECT_NEAR(ref.x0[0], 5.0, 1e-6);
  EXPECT_NEAR(r.x0[0], 5.0, 1e-6);
}

// Print levels set on the environment before a run; the run must leave them as they were.
const int kLevelIds[3] = {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_NLP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL};
const int kLevels[3] = {3, 2, 4};

void set_levels(KXenv env) {
  for (int k = 0; k < 3; ++k) ASSERT_EQ(KXsetEnvIntParameter(env, kLevelIds[k], kLevels[k]), 0);
}

void expect_levels(KXenv env) {
  for (int k = 0; k < 3; ++k) {
    int v = -1;
    ASSERT_EQ(KXgetEnvIntParameter(env, kLevelIds[k], &v), 0);
    EXPECT_EQ(v, kLevels[k]) << kLevelIds[k];
  }
}

TEST(StocNbd, EnvironmentPrintLevelsAsBefore) {
  EnvModel em;
  stocinv3::load(em.model);
  ASSERT_FALSE(HasFatalFailure());
  set_levels(em.env);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), 0);
  expect_levels(em.env);
}

// x in [0, 1] with x <= 1 in stage 0, y in [0, 1] in stage 1 and x + y = d with d in
// {1, 3}: the second outcome has no recourse.
void load_infeasible_recourse(KXmodel m) {
  const double c[] = {1, 1}, b[] = {1, 1}, lb[] = {0, 0}, ub[] = {1, 1};
  const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
  const double a[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LE", 3, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.5}, d[] = {1, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, 1, 2, p, d, KX_REPLACE), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
}

TEST(StocNbd, InfeasibleRecourseEndsWithFeasibilityCut) {
  {
    EnvModel em;
    load_infeasible_recourse(em.model);
    ASSERT_FALSE(HasFatalFailure());
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
  EnvModel em;
  load_infeasible_recourse(em.model);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  set_levels(em.env);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_NODE_MODEL_INFEASIBLE);
  // Also after an error the environment's print levels are as before.
  expect_levels(em.env);
  int fcuts = 0;
  ASSERT_EQ(KXgetStocInfo(em.model, 2244, -1, &fcuts), 0);
  EXPECT_GE(fcuts, 1);
}

// An integer first stage that no scenario pair can share: x0 in {0, 1}, x1 in
// {-2, ..., 2} (stage 0, x0 + x1 >= -5), y in [0, 1] (stage 1, no entries), the stage-1
// row 2 x1 = d with d = 0 or -2.  Each scenario alone is feasible (x1 = 0 or x1 = -1);
// the program is not.  The two feasibility cuts contradict each other in the root, whose
// phase-one form (elastic on its own rows only) is then infeasible too: the method ends
// on the infeasible root, as the equivalent reports an infeasible program.
TEST(StocNbd, ContradictingFeasibilityCutsEndOnTheInfeasibleRoot) {
  auto load = [](KXmodel m) {
    const double c[] = {1, 1, 1}, b[] = {-5, 0}, lb[] = {0, -2, 0}, ub[] = {1, 2, 1};
    const int starts[] = {0, 1, 3, 3}, rows[] = {0, 0, 1};
    const double a[] = {1, 1, 2};
    ASSERT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, c, b, "GE", 3, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXloadVarType(m, "IIC"), 0);
    const int rs[] = {0, 1}, cs[] = {0, 0, 1};
    ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double p[] = {0.5, 0.5}, d[] = {0, -2};
    ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
  };
  {
    EnvModel em;
    load(em.model);
    ASSERT_FALSE(HasFatalFailure());
    int status = -1;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
  EnvModel em;
  load(em.model);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  int status = -1;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_NODE_MODEL_INFEASIBLE);
  EXPECT_NE(status, KX_STATUS_OPTIMAL);
  EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
}

// Three stages: x in [0, 2] (cost -1, x <= 2), y in [0, 4] (cost 5, x - 2y <= b with b
// in {1, 2}), z in [0, 3] (cost -1, 4y + 2z >= 8).  The last stage is feasible only for
// y >= 1/2, and its value -3 is below the 0 at which a stage-1 node holds its theta
// before its first cut.  The first pass takes x = 2: the node with b = 1 has y = 1/2,
// the node with b = 2 has y = 0 and takes a feasibility cut.  The optimum is x = 2,
// y = 1/2, z = 3, objective -2 + 2.5 - 3.
void load_negative_recourse(KXmodel m) {
  const double c[] = {-1, 5, -1}, b[] = {2, 1, 8}, lb[] = {0, 0, 0}, ub[] = {2, 4, 3};
  const int starts[] = {0, 2, 4, 5}, rows[] = {0, 1, 1, 2, 2};
  const double a[] = {1, 1, -2, 4, 2};
  ASSERT_EQ(KXloadLPData(m, 3, 3, KX_MIN, 0.0, c, b, "LLG", 5, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 2}, cs[] = {0, 1, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.375, 0.625}, d[] = {1, 2}, one[] = {1}, d2[] = {8};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, KX_COL_RHS, -1, 1, one, d2, KX_REPLACE), 0);
}

// An optimality cut for the root may only be built from stage-1 nodes whose own theta
// is bounded by a cut: a node passed over after its sibling's feasibility cut still
// holds theta at 0, and its objective then lies above its true cost.
TEST(StocNbd, FeasibilityCutsOnSeveralNodesWithNegativeRecourse) {
  const SpRun ref = solve(load_negative_recourse, 0);
  ASSERT_EQ(ref.rc, 0);
  EXPECT_NEAR(ref.obj, -2.5, 1e-9);
  for (int bucket : {-1, 1}) {
    SCOPED_TRACE(bucket);
    const SpRun r = solve(load_negative_recourse, 1, bucket);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(r.obj, -2.5, 1e-7);
    EXPECT_GE(r.fcuts, 1);
    ASSERT_EQ(r.x0.size(), 3u);
    EXPECT_NEAR(r.x0[0], 2.0, 1e-7);
    EXPECT_NEAR(r.x0[1], 0.5, 1e-7);
    EXPECT_NEAR(r.x0[2], 3.0, 1e-7);
  }
}

// Stage 0: x0 in [0, 3] (cost 2), x1 in [0, 7] (cost -3), 4 x1 = 5.  Stage 1: x2, x3 in
// [0, 6] (cost -1 each), -3 x0 - x1 + a x2 = 2 with a in {1.5, 1} at 0.8 and 0.2.
// Stage 2: x4 in [1, 8] (cost -4), 3 x3 + x4 >= 2.  x0 rises until x2 = 6 for a = 1:
// x0 = 11/12, and the objective is 11/6 - 3.75 - (0.8 * 4 + 0.2 * 6) - 6 - 32.
void load_two_demand_nodes(KXmodel m) {
  const double c[] = {2, -3, -1, -1, -4}, b[] = {5, 2, 2}, lb[] = {0, 0, 0, 0, 0}, ub[] = {3, 7, 6, 6, 8};
  const int starts[] = {0, 1, 3, 4, 5, 6}, rows[] = {1, 0, 1, 1, 2, 2};
  const double a[] = {-3, 4, -1, 1, 3, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 5, KX_MIN, 0.0, c, b, "EEG", 6, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 2}, cs[] = {0, 0, 1, 1, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.8, 0.2}, v[] = {1.5, 1}, one[] = {1};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, 2, -1, 2, p, v, KX_MULTIPLY), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_LOWER_BOUND, 4, -1, 1, one, one, KX_ADD), 0);
}

// With the middle stage shared (its nodes use one model and keep their cuts aside while
// another node holds it), a node solved again for its parent's cut must not leave its
// cut rows in the model when the next node moves in.
TEST(StocNbd, SharedMiddleStageKeepsEachNodesCuts) {
  const double optimum = 11.0 / 6.0 - 3.75 - 4.4 - 38.0;
  const SpRun ref = solve(load_two_demand_nodes, 0);
  ASSERT_EQ(ref.rc, 0);
  EXPECT_NEAR(ref.obj, optimum, 1e-9);
  for (int share : {-1, 1}) {
    SCOPED_TRACE(share);
    const Loader load = [share](KXmodel m) {
      load_two_demand_nodes(m);
      ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_SHARE_BEGSTAGE, share), 0);
    };
    const SpRun r = solve(load, 1);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(r.obj, optimum, 1e-7);
    ASSERT_EQ(r.x0.size(), 5u);
    EXPECT_NEAR(r.x0[0], 11.0 / 12.0, 1e-7);
  }
}

// The same program with the middle stage shared: after the feasibility cut the node
// passed over has no cut rows and the model holds its sibling, so there is nothing of
// its own in the model to set aside.
TEST(StocNbd, SharedMiddleStageNodeWithoutCuts) {
  const Loader shared = [](KXmodel m) {
    load_negative_recourse(m);
    ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_SHARE_BEGSTAGE, 1), 0);
  };
  for (int bucket : {-1, 1}) {
    SCOPED_TRACE(bucket);
    const SpRun r = solve(shared, 1, bucket);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(r.obj, -2.5, 1e-7);
  }
}

// A maximisation of one scenario: a in [0, 8] in stage 0 with no cost and 4a >= 8;
// in stage 1 b in [0, 5], c in [0, 8], d in [0, 7] (upper bound raised by 2 in the
// scenario) with profits 5, 2, 5, and penalties p, q, r in [0, 100] at 30 each for
// -c - 3d + p >= 4, a - c + d + q >= 5 and 4a - 2b - 2d + r >= 6.  The optimum -95
// has a >= 5 (below that q pays for the gap); the master may reach the same bound at
// another a once a cut without a term in a is in, and the first-stage value reported
// must be one at which the later stage was solved.
void load_free_first_stage(KXmodel m) {
  const double c[] = {0, 5, 2, 5, -30, -30, -30}, b[] = {8, 4, 5, 6};
  const double lb[] = {0, 0, 0, 0, 0, 0, 0}, ub[] = {8, 5, 8, 7, 100, 100, 100};
  const int starts[] = {0, 3, 4, 6, 9, 10, 11, 12};
  const int rows[] = {0, 2, 3, 3, 1, 2, 1, 2, 3, 1, 2, 3};
  const double a[] = {4, 1, 4, -2, -1, -1, -3, 1, -2, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 4, 7, KX_MAX, 0.0, c, b, "GGGG", 12, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 1, 1}, cs[] = {0, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double one[] = {1}, two[] = {2};
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 3, -1, 1, one, two, KX_ADD), 0);
}

TEST(StocNbd, ReportedFirstStageFitsTheLaterStage) {
  const SpRun ref = solve(load_free_first_stage, 0);
  ASSERT_EQ(ref.rc, 0);
  EXPECT_NEAR(ref.obj, -95.0, 1e-9);
  const SpRun r = solve(load_free_first_stage, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(r.obj, -95.0, 1e-7);
  ASSERT_EQ(r.x0.size(), 7u);
  // Every row holds at the reported values, and they reach the optimum.
  const std::vector<double> &x = r.x0;
  EXPECT_GE(4 * x[0], 8 - 1e-7);
  EXPECT_GE(-x[2] - 3 * x[3] + x[4], 4 - 1e-7);
  EXPECT_GE(x[0] - x[2] + x[3] + x[5], 5 - 1e-7);
  EXPECT_GE(4 * x[0] - 2 * x[1] - 2 * x[3] + x[6], 6 - 1e-7);
  EXPECT_NEAR(5 * x[1] + 2 * x[2] + 5 * x[3] - 30 * (x[4] + x[5] + x[6]), -95.0, 1e-7);
}

// The scenario duals and reduced costs of a maximising program are those of its own
// sense, whichever method solved it: for the last-stage columns i2 (cost -0.5, -1 in
// r2) and s2 (cost -4, +1 in r2) the reduced cost is the cost (weighted by the
// scenario probability or not, as the method keeps it) minus the column times the dual.
TEST(StocNbd, DualsOfAMaximisingProgramKeepItsSense) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    EnvModel em;
    stocinv3::load(em.model, KX_MAX);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    for (int j = 0; j < 4; ++j) {
      std::vector<double> y(3, 0.0), d(6, 0.0);
      double p = 0.0;
      ASSERT_EQ(KXgetScenarioDualSolution(em.model, j, y.data()), 0);
      ASSERT_EQ(KXgetScenarioReducedCost(em.model, j, d.data()), 0);
      ASSERT_EQ(KXgetProbabilityByScenario(em.model, j, &p), 0);
      const double cost[2] = {-0.5, -4.0}, a[2] = {-1.0, 1.0};
      for (int k = 0; k < 2; ++k) {
        const double dj = d[static_cast<size_t>(4 + k)], ay = a[k] * y[2];
        EXPECT_TRUE(std::fabs(dj - (cost[k] - ay)) < 1e-9 || std::fabs(dj - (p * cost[k] - ay)) < 1e-9)
            << "scenario " << j << " column " << 4 + k << ": " << dj << " dual " << y[2];
      }
    }
  }
}

// A three-stage program (stages of columns 0-1, 2-5, 6-10; rows 0, 1, 2-4) whose
// middle-stage node is left at another optimum by its own cut: its last-stage children
// were solved at the previous point.  The reported scenario values must be one point:
// every row holds and every slack is b - Ax, at the optimum 1 of the equivalent.
void load_moving_middle_stage(KXmodel m) {
  const int n = 11, rowsN = 5;
  const double c[] = {1, 30, 0, 4, -1, 30, -2, -4, 30, 30, 30}, b[] = {7, 2, 3, 1, 5};
  const double lb[11] = {0}, ub[] = {6, 1000, 9, 5, 5, 1000, 3, 3, 1000, 1000, 1000};
  const int starts[] = {0, 2, 3, 4, 7, 8, 9, 11, 13, 14, 15, 16};
  const int rows[] = {0, 1, 0, 4, 1, 2, 4, 1, 1, 3, 4, 2, 4, 2, 3, 4};
  const double a[] = {-2, 1, -1, 1, 1, 1, 2, -2, -1, 1, -2, -1, -3, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, rowsN, n, KX_MIN, 0.0, c, b, "LLGGG", 16, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1, 2, 2, 2}, cs[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double half[] = {0.5, 0.5}, rhs[] = {2, 1}, one[] = {1}, entry[] = {-1};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, half, rhs, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, 7, -1, 1, one, entry, KX_REPLACE), 0);
}

TEST(StocNbd, LastStageValuesFitAMovedMiddleStage) {
  for (int aggregate : {1, 0}) {
    SCOPED_TRACE(aggregate);
    EnvModel em;
    load_moving_middle_stage(em.model);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_AUTOAGGR, aggregate), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(obj, 1.0, 1e-7);
    for (int j = 0; j < 2; ++j) {
      int err = 0;
      KXmodel sm = KXgetScenarioModel(em.model, j, &err);
      ASSERT_EQ(err, 0);
      std::vector<double> c(11), b(5), lb(11), ub(11), val(32), x(11), sl(5);
      std::vector<int> beg(12), len(11), idx(32);
      std::string types(5, ' ');
      int sense = 0;
      double c0 = 0.0, o = 0.0;
      ASSERT_EQ(KXgetLPData(sm, &sense, &c0, c.data(), b.data(), &types[0], beg.data(), len.data(), val.data(), idx.data(),
                            lb.data(), ub.data()),
                0);
      KXdeleteModel(&sm);
      ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), &o), 0);
      ASSERT_EQ(KXgetScenarioSlacks(em.model, j, sl.data()), 0);
      std::vector<double> ax(5, 0.0);
      for (int q = 0; q < 11; ++q)
        for (int k = beg[static_cast<size_t>(q)]; k < beg[static_cast<size_t>(q)] + len[static_cast<size_t>(q)]; ++k)
          ax[static_cast<size_t>(idx[static_cast<size_t>(k)])] += val[static_cast<size_t>(k)] * x[static_cast<size_t>(q)];
      for (int i = 0; i < 5; ++i) {
        const double d = ax[static_cast<size_t>(i)] - b[static_cast<size_t>(i)];
        EXPECT_NEAR(sl[static_cast<size_t>(i)], -d, 1e-7) << "scenario " << j << " row " << i;
        if (types[static_cast<size_t>(i)] == 'L') {
          EXPECT_LE(d, 1e-7) << "scenario " << j << " row " << i;
        } else {
          EXPECT_GE(d, -1e-7) << "scenario " << j << " row " << i;
        }
      }
    }
  }
}

// A maximising three-stage program of one scenario (random data from a sweep) whose
// stage-1 node, seen from the first master point, is infeasible only by round-off of
// the bounds that the decomposition puts on its unbounded columns: phase-one value
// 2^-23, just above the phase-one tolerance.  Its feasibility cut is met by the master
// point already, so adding it again and again changed nothing and the solve never
// ended.  The solve must now end, with the optimum -7988/63 or a numerical failure.
void load_roundoff_feasibility(KXmodel m) {
  const double c[] = {5, 5, -8, 3, -4, -4, -8, -4, -30, -30, -30, -30, -30, -30, -30, -30, -1, 4, -30, -30, -30, -30, -30, -30};
  const double b[] = {4, -37, 6, -8, 30, -53, 44, -21, 2, -4};
  const int starts[] = {0, 3, 7, 13, 15, 20, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 42, 44, 45, 46, 47, 48, 49, 50};
  const int rows[] = {1, 2, 6, 1, 4, 5, 6, 0, 1, 3, 4, 5, 6, 5, 6, 3, 5, 6, 7, 8, 3, 4, 6, 7, 8,
                      3, 4, 6, 7, 8, 5, 3, 3, 4, 4, 5, 5, 6, 6, 7, 8, 9, 7, 9, 7, 7, 8, 8, 9, 9};
  const double a[] = {-2, -4, -1, -3, -1, -4, 3, 1, -4, 2, 1, -1, 4, 2, 5, -4, 4, 3, 4, -1, -1, 5, -2, -4, -2,
                      -4, -1, 3, -2, 4, -3, -1, 1, -1, 1, -1, 1, -1, 1, 2, 2, -1, 2, 1, -1, 1, -1, 1, -1, 1};
  const double lb[] = {-3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const double ub[] = {2, 9, 1e30, 1e30, 9, 8, 4, 4, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30,
                       10, 7, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
  ASSERT_EQ(KXloadLPData(m, 10, 24, KX_MAX, 0.0, c, b, "ELLEGGLLEL", 50, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
  const int cs[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
  ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const int erow[] = {3, 3, 4, 5, 5, 6, 6, 6, 7, 8, 9, 9, KX_ROW_OBJECTIVE, KX_ROW_OBJECTIVE, KX_ROW_OBJECTIVE,
                      KX_ROW_OBJECTIVE, KX_ROW_UPPER_BOUND, KX_ROW_UPPER_BOUND, KX_ROW_UPPER_BOUND, KX_ROW_LOWER_BOUND};
  const int ecol[] = {8, 9, KX_COL_RHS, KX_COL_RHS, 4, 5, 6, 15, KX_COL_RHS, 20, 22, 23, 6, 7, 14, 22, 10, 15, 19, 7};
  const double eval[] = {-2, -4, 36, -53, -3, 3, 3, 0, -21, -2, -4, 2, -7, 3, -6, -8, 9, 3, 11, 0};
  const double one = 1.0;
  for (int e = 0; e < 20; ++e) {
    ASSERT_EQ(KXaddDiscreteIndep(m, erow[e], ecol[e], -1, 1, &one, &eval[e], KX_REPLACE), 0) << e;
  }
}

TEST(StocNbd, RoundOffFeasibilityCutEnds) {
  const SpRun de = solve(load_roundoff_feasibility, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, -7988.0 / 63.0, 1e-7);
  const SpRun nbd = solve(load_roundoff_feasibility, 1);
  if (nbd.rc == 0) {
    EXPECT_TRUE(nbd.status == KX_STATUS_OPTIMAL || nbd.status == KX_STATUS_BASIC_OPTIMAL) << nbd.status;
    EXPECT_NEAR(nbd.obj, -7988.0 / 63.0, 1e-6);
  } else {
    EXPECT_EQ(nbd.rc, KXERR_NODE_MODEL_NUMERICAL_PROBLEMS);
    EXPECT_NE(nbd.status, KX_STATUS_OPTIMAL);
    EXPECT_NE(nbd.status, KX_STATUS_BASIC_OPTIMAL);
  }
}

// Four stages, sampled costs (uniform on [-3, -1] and normal (4, 0.91)) over a tree of
// 1 x 5 x 7 x 7 outcomes, maximised, one theta column per child (sweep seed 4999).  A
// stage-1 child stays infeasible at the root's point by a phase-one value of 3.0e-7;
// its feasibility cut (coefficients up to 7) misses the root's point by that much,
// which the root's LP takes as met within its feasibility tolerance in the scaled row,
// so the root stays where it is.  The same cut came back until the run ended 2331;
// the root's LP now solves with a tighter feasibility tolerance, moves onto the cut and
// the method ends at the equivalent's optimum.
TEST(StocNbd, FeasibilityCutTheParentTakesAsMetTightensItsTolerance) {
  const Loader load = [](KXmodel m) {
    const double inf = 1e30;
      const double c[] = {-1.8803737257300837, -0.33631957653017774, -4.7336643359741872, -6.317302351679678,
          -4.2526364846576499, -1.5155284889914298, -2.7477795705674311, -2.4968771832827015, 1.9264536004850132,
          -4.6471526905121809, -1.3476652008164844, -4.824106212342075, -5.10114593370725, 1.7757928918474701,
          -1.2123836831756056, -5.8217784482172439};
      const double b[] = {7.2444947768760102, -2.6717868980476096, -2.8428029318380772, -6.8274528781405746,
          3.0522241584833605, -0.80915156682851763, 2.2571718287475542, 10.00389829293716, 18.432852927176341,
          -17.90999928094509, 5.3542581055075269, -3.5779595352445366, 59.424742826956482, 34.074469179535662,
          29.077797776366154};
      const double lb[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2, -2, 0, 0, 0, -1};
      const double ub[] = {7, 1, inf, 2, inf, 2, inf, inf, 7, inf, 8, 2, 9, 1, 4, inf};
      const int starts[] = {0, 6, 12, 19, 26, 30, 38, 42, 48, 53, 56, 58, 61, 65, 67, 71, 73};
      const int rows[] = {0, 1, 2, 5, 10, 13, 1, 3, 5, 6, 7, 14, 3, 4, 5, 11, 12, 13, 14, 0, 1, 2, 3, 4, 12, 13,
          3, 7, 9, 14, 3, 5, 7, 11, 13, 14, 2, 4, 6, 7, 10, 11, 6, 7, 8, 12, 13, 14, 6, 7, 8, 9, 12, 10, 11, 14,
          12, 14, 10, 12, 14, 11, 12, 13, 14, 10, 14, 11, 12, 13, 14, 12, 13};
      const double a[] = {2.6284107926956461, -2.6907220350509378, -3.5680024236812056, -3.4276111384685626,
          5.0122848149628316, 1, 3.8593783968238791, 2.0971875661125141, 0.79886380220069797,
          -2.6384656918440141, 1, 1, -4.7773196518452634, 3.8963979578767534, 2.3123902077740199,
          2.1148298282808682, 3.3762692193375838, 4.5310038632198006, 3.5194629400103254, 2.8990492130064025,
          2.5387291272121315, -2.1452006617744539, 1, 2.7102266091217935, 2.3792441354578386,
          -3.1823692861636776, -1.6565616815467892, 4.053312488169456, -3.3568281966331344, -2.3641403225313709,
          2.4710284239109979, -2.3666243970047383, -5.0559149995009438, 3.6553623087032969, -3.4607352869512917,
          -2.5712178013541864, 3.4655347853661453, 2.8277433920390478, -3.0394174112733445, -3.2416863478821685,
          1, -3.0049170620775811, 1, 1, 1.020226619764226, 1, -1.6040842768553745, 3.1909120083984499,
          2.5675173831420253, 2.5643963307482678, 3.1284124492798062, -2.3440614641034725, -2.2185030750839276,
          -3.5394389800801758, -2.482604050564901, 2.7422212385599014, 0.87861825409519911, 2.090778083311057,
          -0.70138495813838997, -1, -1, 0.71148081379686035, 3.5382608560361244, 2.6468864575538396,
          -3.6077699950378013, 1.2414881622889444, -1, 1.2214565593416224, 1, 1.7527398377438375,
          3.4532530656122904, 2.4388745224792365, 2.4096525246192244};
      const int rs[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3};
      const int cs[] = {0, 0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
    ASSERT_EQ(KXloadLPData(m, 15, 16, KX_MAX, 0.0, c, b, "LGLEGEEEEGLGEEL", 73, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXloadStageData(m, 4, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double uniform[] = {-3, -1}, normal[] = {4, 0.9076083566248434};
    ASSERT_EQ(KXaddParamDistIndep(m, KX_ROW_OBJECTIVE, 5, -1, KX_DIST_UNIFORM, 2, uniform, KX_REPLACE), 0);
    ASSERT_EQ(KXaddParamDistIndep(m, KX_ROW_OBJECTIVE, 8, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
    const double p[] = {0.5, 0.5}, d[] = {0, 0};
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 11, -1, 2, p, d, KX_ADD), 0);
    const int sizes[] = {1, 5, 7, 7};
    ASSERT_EQ(KXloadSampleSizes(m, sizes), 0);
  };
  const SpRun de = solve(load, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, -115.391429, 1e-6);
  const SpRun nbd = solve(load, 1, 1);
  ASSERT_EQ(nbd.rc, 0);
  EXPECT_EQ(nbd.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(nbd.obj, de.obj, 1e-7 * std::fabs(de.obj));
}

// Stage 0: x0 >= 0 (-5 x0 <= 1) and x1 >= 0 at cost -0.2; stage 1: y >= -3, w >= 0
// (no entries, its upper bound raised by 3 or 0) and u >= 0 at cost 20 with
// 3y - u <= -10; stage 2: v >= 0 at cost 20 (upper bound raised by 0, 1 or 4) with
// 1.5 x1 + 3y - 0.8093 v <= 10.  The optimum takes y = -3, u = 1, v = 0 and
// x1 = 19 / 1.5: 20 - 0.2 * 19 / 1.5.  One theta column per child: a cut moves the root
// by less than the change tolerance, its children are then passed over, and their cut,
// taken at the earlier point, is met where the root is now.  The run repeated that cut
// in every round and never ended.
TEST(StocNbd, CutMetAtTheRootsPointSendsItsChildrenToBeSolvedAgain) {
  const Loader load = [](KXmodel m) {
    const double c[] = {0, -0.2, 0, 0, 20, 20}, b[] = {1, -10, 10};
    const double lb[] = {0, 0, -3, 0, 0, 0}, ub[] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
    const int starts[] = {0, 1, 2, 4, 4, 5, 6}, rows[] = {0, 2, 1, 2, 1, 2};
    const double a[] = {-5, 1.5, 3, 3, -1, -0.8093};
    ASSERT_EQ(KXloadLPData(m, 3, 6, KX_MIN, 0.0, c, b, "LLL", 6, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {0, 1, 2}, cs[] = {0, 0, 1, 1, 1, 2};
    ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double p1[] = {4.0 / 7.0, 3.0 / 7.0}, d1[] = {3, 0};
    const double p2[] = {0.2, 0.2, 0.3, 0.2, 0.1}, d2[] = {0, 1, 1, 4, 0};
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 3, -1, 2, p1, d1, KX_ADD), 0);
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 5, -1, 5, p2, d2, KX_ADD), 0);
  };
  const double optimum = 20.0 - 0.2 * 19.0 / 1.5;
  const SpRun de = solve(load, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, optimum, 1e-9);
  const SpRun nbd = solve(load, 1, 1);
  ASSERT_EQ(nbd.rc, 0);
  EXPECT_EQ(nbd.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(nbd.obj, optimum, 1e-7 * optimum);
  ASSERT_EQ(nbd.x0.size(), 6u);
  EXPECT_NEAR(nbd.x0[1], 19.0 / 1.5, 1e-6);
}

}  // namespace
