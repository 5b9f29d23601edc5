// KXsolveSP through the public interface: the deterministic equivalents it builds and
// solves (implicit, explicit, chance-constrained), the scenario and node solutions, the
// equivalents handed to the host, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_inv3_support.h"
#include "stoc_bug_support.h"

namespace {

void load_inv3(KXmodel m) { stocinv3::load(m); }

double info(KXmodel m, int item) {
  double v = -1.0;
  EXPECT_EQ(KXgetStocInfo(m, item, -1, &v), 0) << item;
  return v;
}

TEST(StocSolve, BugThroughImplicitEquivalent) {
  EnvModel em;
  stocbug::load_program(em.model);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVPI), 0.0, 1e-9);
  EXPECT_NEAR(info(em.model, 2287), 0.0, 1e-9);
  for (int j = 0; j < 2; ++j) {
    double obj = -1.0;
    ASSERT_EQ(KXgetScenarioObjective(em.model, j, &obj), 0);
    EXPECT_NEAR(obj, 0.5, 1e-9) << j;
    std::vector<double> x(6, -1.0);
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), nullptr), 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], 0.0, 1e-9) << j << " " << c;
  }
  int method = -2;
  ASSERT_EQ(KXgetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, &method), 0);
  EXPECT_EQ(method, 0);
}

// The equivalents handed to the host: their sizes, their optimum, and the same handle
// on a second request.
TEST(StocSolve, BugDeterministicEquivalents) {
  EnvModel em;
  stocbug::load_program(em.model);
  const int cols[2] = {9, 12}, rows[2] = {7, 11};
  for (int type = 0; type < 2; ++type) {
    int err = -1;
    KXmodel d = KXgetDeteqModel(em.model, type, &err);
    ASSERT_EQ(err, 0) << type;
    ASSERT_NE(d, nullptr);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_CONS, &m), 0);
    EXPECT_EQ(n, cols[type]);
    EXPECT_EQ(m, rows[type]);
    int status = 0;
    ASSERT_EQ(KXoptimize(d, 0, &status), 0);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(d, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 0.5, 1e-9) << type;
    EXPECT_EQ(KXgetDeteqModel(em.model, type, &err), d);
    EXPECT_EQ(err, 0);
  }
  int err = 0;
  EXPECT_EQ(KXgetDeteqModel(em.model, 2, &err), nullptr);
  EXPECT_EQ(err, KXERR_NO_CHANCE_CONSTRAINTS_LOADED);
  EXPECT_EQ(KXgetDeteqModel(em.model, 3, &err), nullptr);
  EXPECT_EQ(err, KXERR_PARAMETER_OUT_OF_RANGE);
  // Root in block 0, scenario s in block s + 1.
  ASSERT_EQ(KXsetDeteqBlockStructure(em.model), 0);
  KXmodel d = KXgetDeteqModel(em.model, 0, &err);
  int nb = 0, type = 0;
  std::vector<int> rb(7), cb(9);
  ASSERT_EQ(KXgetBlockStructure(d, &nb, rb.data(), cb.data(), &type), 0);
  EXPECT_EQ(nb, 3);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(rb, (std::vector<int>{0, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(cb, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

// inv3: the implicit equivalent's optimum 8.25 against the wait-and-see 6; the explicit
// equivalent (24 columns, 21 rows of which 9 link the scenarios) gives the same.
TEST(StocSolve, InventoryImplicitAndExplicit) {
  for (int type = -1; type <= 1; type += 2) {
    EnvModel em;
    load_inv3(em.model);
    if (type == 1) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, 1), 0);
    }
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0) << type;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 8.25, 1e-9) << type;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVPI), 2.25, 1e-9) << type;
    EXPECT_NEAR(info(em.model, 2288), 6.0, 1e-9);
    double total = 0.0;
    for (int j = 0; j < 4; ++j) {
      std::vector<double> x(6, -1.0);
      double obj = 0.0, p = 0.0;
      ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), &obj), 0);
      ASSERT_EQ(KXgetProbabilityByScenario(em.model, j, &p), 0);
      EXPECT_NEAR(x[0], 5.0, 1e-9) << j;
      EXPECT_NEAR(x[1], 0.0, 1e-9) << j;
      total += p * obj;
    }
    EXPECT_NEAR(total, 8.25, 1e-9);
    int err = 0;
    KXmodel d = KXgetDeteqModel(em.model, type == 1 ? 1 : 0, &err);
    ASSERT_NE(d, nullptr);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_CONS, &m), 0);
    if (type == 1) {
      EXPECT_EQ(n, 24);
      EXPECT_EQ(m, 21);
      int nac = 0;
      ASSERT_EQ(KXgetStocInfo(em.model, 2239, -1, &nac), 0);
      EXPECT_EQ(nac, 9);
    } else {
      for (int j = 0; j < 4; ++j) {
        double x0 = -1.0;
        std::vector<double> x1(3, -1.0);
        ASSERT_EQ(KXgetNodePrimalSolution(em.model, j, 0, &x0), 0);
        ASSERT_EQ(KXgetNodePrimalSolution(em.model, j, 1, x1.data()), 0);
        EXPECT_NEAR(x0, 5.0, 1e-9);
        EXPECT_NEAR(x1[0], 0.0, 1e-9);
      }
    }
  }
}

// x in stage 0 (cost 1, [0, 10]), y in stage 1 fixed at 0, the stage-1 row x + y >= d
// with d = 1, 2, 3 at 0.5, 0.3, 0.2 held with probability 0.75: x = 2, and only the
// scenario d = 3 violates the row.
void load_chance_program(KXmodel m) {
  const double c[] = {1, 0}, b[] = {0}, lb[] = {0, 0}, ub[] = {10, 0};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.3, 0.2}, d[] = {1, 2, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
  const int cc[] = {0};
  ASSERT_EQ(KXaddChanceConstraint(m, 'G', 1, cc, 0.75, 0), 0);
}

// The same program without its chance constraint: a first stage without rows, and
// every demand met (x = 3).
TEST(StocSolve, FirstStageWithoutRows) {
  for (int type = 0; type < 2; ++type) {
    EnvModel em;
    const double c[] = {1, 0}, b[] = {0}, lb[] = {0, 0}, ub[] = {10, 0};
    const int starts[] = {0, 1, 2}, rows[] = {0, 0};
    const double a[] = {1, 1};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {1}, cs[] = {0, 1};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    const double p[] = {0.5, 0.3, 0.2}, d[] = {1, 2, 3};
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
    if (type == 1) {
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, 1), 0);
    }
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0) << type;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 3.0, 1e-9) << type;
  }
}

TEST(StocSolve, ChanceConstrainedEquivalent) {
  EnvModel em;
  load_chance_program(em.model);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 2.0, 1e-9);
  std::vector<double> x(2, -1.0);
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), nullptr), 0);
    EXPECT_NEAR(x[0], 2.0, 1e-9);
  }
  int violated = -1;
  ASSERT_EQ(KXgetStocCCPInfo(em.model, 2311, 0, 0, &violated), 0);
  EXPECT_EQ(violated, 1);
  double z = -1.0;
  ASSERT_EQ(KXgetStocCCPInfo(em.model, 1253, 2, 0, &z), 0);
  EXPECT_NEAR(z, 1.0, 1e-9);
  ASSERT_EQ(KXgetStocCCPInfo(em.model, 1253, 1, 0, &z), 0);
  EXPECT_NEAR(z, 0.0, 1e-9);
  std::vector<double> y(1, 0.0);
  EXPECT_EQ(KXgetScenarioDualSolution(em.model, 0, y.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  // A kind without chance constraints does not fit the program.
  EnvModel other;
  load_chance_program(other.model);
  ASSERT_EQ(KXsetModelStocIntParameter(other.model, KX_IPARAM_STOC_DETEQ_TYPE, 0), 0);
  EXPECT_EQ(KXsolveSP(other.model, &status), KXERR_ERROR_IN_INPUT);
  // Nested Benders does not take chance constraints.
  ASSERT_EQ(KXsetModelStocIntParameter(other.model, KX_IPARAM_STOC_METHOD, 1), 0);
  EXPECT_EQ(KXsolveSP(other.model, &status), KXERR_SOLVER_TYPE_NOT_KNOWN);
  // The slack of x + y >= d differs per scenario: d - 2.
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(KXgetScenarioSlacks(em.model, j, y.data()), 0);
    EXPECT_NEAR(y[0], (j + 1) - 2.0, 1e-9) << j;
  }
}

struct TolSeen {
  double mip = -1.0;
};

int read_inttol(KXmodel m, int location, void *data) {
  if (location == KX_LOC_MIP) (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_INTTOL, &static_cast<TolSeen *>(data)->mip);
  return 0;
}

// The chance-constrained equivalent's MIP runs with an integrality tolerance below
// 1 / big M, so that no indicator within tolerance of 0 switches its row off; the
// equivalent holds the host's tolerance again after the solve.
TEST(StocSolve, ChanceIntegralityToleranceFollowsBigM) {
  EnvModel em;
  load_chance_program(em.model);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, 1e-6), 0);
  ASSERT_EQ(KXsetModelStocDouParameter(em.model, KX_DPARAM_STOC_BIGM, 1e7), 0);
  TolSeen seen;
  ASSERT_EQ(KXsetCallback(em.model, read_inttol, &seen), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 2.0, 1e-9);
  EXPECT_NEAR(seen.mip, 1e-7, 1e-20);
  int err = 0;
  KXmodel c = KXgetDeteqModel(em.model, 2, &err);
  ASSERT_NE(c, nullptr);
  double tol = 0.0;
  ASSERT_EQ(KXgetModelDouParameter(c, KX_DPARAM_MIP_INTTOL, &tol), 0);
  EXPECT_EQ(tol, 1e-6);
}

TEST(StocSolve, TooManyScenariosWithoutSampleSize) {
  EnvModel em;
  load_inv3(em.model);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_MAX_NUMSCENS, 3), 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  int err = 0;
  EXPECT_EQ(KXgetDeteqModel(em.model, 0, &err), nullptr);
  EXPECT_EQ(err, KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS);
  // Both sample sizes set are in conflict; with one of them the tree is sampled, two
  // realizations per stage, but 2 x 2 scenarios are still above the maximum of 3.
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NSAMPLE_SPAR, 2), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NSAMPLE_STAGE, 2), 0);
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_DEFAULT_SAMPLE_SIZES_IN_CONFLICT);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_NSAMPLE_SPAR, -1), 0);
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS);
  // Allowed four scenarios, the sampled program solves.
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_MAX_NUMSCENS, 4), 0);
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  int scen = 0;
  ASSERT_EQ(KXgetStocInfo(em.model, 2220, -1, &scen), 0);
  EXPECT_EQ(scen, 4);
  double p = 0;
  ASSERT_EQ(KXgetProbabilityByScenario(em.model, 3, &p), 0);
  EXPECT_DOUBLE_EQ(p, 0.25);
}

struct StopAt {
  int location;
  int calls = 0;
};

int stop_once(KXmodel, int location, void *data) {
  StopAt *s = static_cast<StopAt *>(data);
  if (location != s->location || s->calls++ > 0) return 0;
  return 1;
}

// A stop while the equivalent is built leaves nothing behind: the next request builds
// the whole model.
TEST(StocSolve, StoppedBuildIsBuiltAnew) {
  for (int location : {KX_LOC_SP_BUILD, KX_LOC_SP_DETEQ}) {
    EnvModel em;
    stocbug::load_program(em.model);
    StopAt stop{location};
    ASSERT_EQ(KXsetCallback(em.model, stop_once, &stop), 0);
    int err = 0;
    EXPECT_EQ(KXgetDeteqModel(em.model, 0, &err), nullptr);
    EXPECT_EQ(err, KXERR_USER_INTERRUPT);
    KXmodel d = KXgetDeteqModel(em.model, 0, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(d, nullptr);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(d, KX_IINFO_NUM_CONS, &m), 0);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(m, 7);
  }
}

// The chance-constrained build stopped after its first scenario leaves nothing behind
// either: the realization sets and the model are built anew.
TEST(StocSolve, StoppedChanceBuildIsBuiltAnew) {
  EnvModel em;
  load_chance_program(em.model);
  StopAt stop{KX_LOC_SP_BUILD};
  ASSERT_EQ(KXsetCallback(em.model, stop_once, &stop), 0);
  int err = 0;
  EXPECT_EQ(KXgetDeteqModel(em.model, 2, &err), nullptr);
  EXPECT_EQ(err, KXERR_USER_INTERRUPT);
  KXmodel c = KXgetDeteqModel(em.model, 2, &err);
  ASSERT_EQ(err, 0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(c, KX_IINFO_NUM_CONS, &m), 0);
  EXPECT_EQ(n, 2 + 3);
  EXPECT_EQ(m, 3 + 1);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 2.0, 1e-9);
}

// A mixed-integer core: the scenario slacks come from the equivalent's MIP solution,
// and a later solve of the equivalent is what they report.
TEST(StocSolve, MixedIntegerSlacksFollowTheLatestSolve) {
  EnvModel em;
  load_inv3(em.model);
  ASSERT_EQ(KXloadVarType(em.model, "ICCCCC"), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 8.25, 1e-9);
  std::vector<double> y(3);
  ASSERT_EQ(KXgetScenarioSlacks(em.model, 0, y.data()), 0);
  EXPECT_NEAR(y[0], 8.0 - 5.0, 1e-9);  // r0: x0 <= 8
  // The host narrows x0 in the kept equivalent and solves again.
  int err = 0;
  KXmodel d = KXgetDeteqModel(em.model, 0, &err);
  ASSERT_NE(d, nullptr);
  const int col[] = {0};
  const double four[] = {4.0};
  ASSERT_EQ(KXmodifyUpperBounds(d, 1, col, four), 0);
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  ASSERT_EQ(KXgetScenarioSlacks(em.model, 0, y.data()), 0);
  EXPECT_NEAR(y[0], 8.0 - 4.0, 1e-9);
}

// Three stages need a two-group aggregation for the block structure.
TEST(StocSolve, BlockStructureOfThreeStages) {
  EnvModel em;
  load_inv3(em.model);
  EXPECT_EQ(KXsetDeteqBlockStructure(em.model), KXERR_INFORMATION_NOT_AVAILABLE);
  const int bad[] = {1, 1};
  ASSERT_EQ(KXaggregateStages(em.model, bad, 2), 0);
  EXPECT_EQ(KXsetDeteqBlockStructure(em.model), KXERR_AGGREGATION_STRUCTURE_NOT_COMPATIBLE);
  const int scheme[] = {1, 2};
  ASSERT_EQ(KXaggregateStages(em.model, scheme, 2), 0);
  ASSERT_EQ(KXsetDeteqBlockStructure(em.model), 0);
  int err = 0;
  KXmodel d = KXgetDeteqModel(em.model, 0, &err);
  int nb = 0, type = 0;
  std::vector<int> rb(3 + 2 * 1 + 4 * 1), cb(1 + 2 * 3 + 4 * 2);
  ASSERT_EQ(KXgetBlockStructure(d, &nb, rb.data(), cb.data(), &type), 0);
  EXPECT_EQ(nb, 5);
  // The root's column in block 0, the stage-1 nodes' in the group's block 1, the
  // scenarios' leaves in blocks 1 + scenario.
  EXPECT_EQ(cb[0], 0);
  EXPECT_EQ(cb[1], 1);
  EXPECT_EQ(cb[4], 1);
  EXPECT_EQ(cb[7], 1);
  EXPECT_EQ(cb[13], 4);
}

// A scheme set before sampling stays the program's: the sampled copy (stage 1 drawn
// three times, stage 2 twice: 6 scenarios over 10 nodes) reports it and its
// equivalent gets the two-group block structure, stages 0 and 1 in block 0 and
// scenario s in block s + 1.
TEST(StocSolve, AggregationSchemeSurvivesSampling) {
  EnvModel em;
  load_inv3(em.model);
  const int scheme[] = {2, 1};
  ASSERT_EQ(KXaggregateStages(em.model, scheme, 2), 0);
  const int sizes[] = {0, 3, 2};
  ASSERT_EQ(KXloadSampleSizes(em.model, sizes), 0);
  int got[2] = {0, 0}, len = 0;
  ASSERT_EQ(KXgetStageAggScheme(em.model, got, &len), 0);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 1);
  ASSERT_EQ(KXsetDeteqBlockStructure(em.model), 0);
  int err = 0;
  KXmodel d = KXgetDeteqModel(em.model, 0, &err);
  ASSERT_NE(d, nullptr);
  const int S = 6, n = 1 + 3 * 3 + 6 * 2, m = 1 + 3 + 6;
  int nb = 0, type = 0;
  std::vector<int> rb(m), cb(n);
  ASSERT_EQ(KXgetBlockStructure(d, &nb, rb.data(), cb.data(), &type), 0);
  EXPECT_EQ(nb, S + 1);
  for (int j = 0; j < n; ++j) EXPECT_EQ(cb[j], j < 10 ? 0 : 1 + (j - 10) / 2) << j;
  for (int i = 0; i < m; ++i) EXPECT_EQ(rb[i], i < 4 ? 0 : 1 + (i - 4)) << i;
}

TEST(StocSolve, Refusals) {
  EnvModel em;
  int status = 0;
  EXPECT_EQ(KXsolveSP(nullptr, &status), KXERR_ILLEGAL_NULL_POINTER);
  ASSERT_EQ(stocbug::load_core(em.model), 0);
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  int sbdErr = 0;
  EXPECT_EQ(KXgetSBDModel(nullptr, &sbdErr), nullptr);
  EXPECT_EQ(sbdErr, KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetSBDModel(em.model, &sbdErr), nullptr);
  EXPECT_EQ(sbdErr, KXERR_STOCHASTIC_DATA_NOT_LOADED);
  int last = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_ERR_OPTIM, &last), 0);
  EXPECT_EQ(last, KXERR_STOCHASTIC_DATA_NOT_LOADED);
  ASSERT_EQ(stocbug::load_stages(em.model), 0);
  ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
  const int rows[] = {1, 2, 3};
  const double s0[] = {1, 1, 0}, s1[] = {0, 1, 0};
  ASSERT_EQ(stocbug::add_scenario(em.model, 0, rows, s0), 0);
  ASSERT_EQ(stocbug::add_scenario(em.model, 1, rows, s1), 0);
  // Nothing solved yet: no scenario has values.
  double obj = 0.0;
  ASSERT_EQ(KXgetStocInfo(em.model, 2220, -1, &status), 0);
  int nodes[2] = {0, 0}, len = 0;
  ASSERT_EQ(KXgetNodeListByScenario(em.model, 0, nodes, &len), 0);
  EXPECT_EQ(KXgetScenarioObjective(em.model, 0, &obj), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetScenarioObjective(em.model, 2, &obj), KXERR_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 2), 0);
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_FEATURE_NOT_YET_SUPPORTED);
  // Method 3 solves programs of one scenario only.
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_INVALID_ALGORITHM);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
}

// The options KXsolveSP changes on the model read as before afterwards.
TEST(StocSolve, OptionsAsBefore) {
  EnvModel em;
  stocbug::load_program(em.model);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 3), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  const int ids[] = {KX_IPARAM_MIP_PREHEU_LEVEL, KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL,
                     KX_IPARAM_NLP_LINEARZ, KX_IPARAM_SOLVER_RESTART};
  std::vector<int> before, after;
  for (int id : ids) {
    int v = 0;
    ASSERT_EQ(KXgetModelIntParameter(em.model, id, &v), 0);
    before.push_back(v);
  }
  int envLinearz = 0;
  ASSERT_EQ(KXgetEnvIntParameter(em.env, KX_IPARAM_NLP_LINEARZ, &envLinearz), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  for (int id : ids) {
    int v = 0;
    ASSERT_EQ(KXgetModelIntParameter(em.model, id, &v), 0);
    after.push_back(v);
  }
  EXPECT_EQ(after, before);
  int v = 0;
  ASSERT_EQ(KXgetEnvIntParameter(em.env, KX_IPARAM_NLP_LINEARZ, &v), 0);
  EXPECT_EQ(v, envLinearz);
  // A second solve reuses the kept equivalent and gives the same.
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
}

TEST(StocSolve, StocParNames) {
  EnvModel em;
  stocbug::load_program(em.model);
  char a[] = "alpha", b[] = "beta";
  char *names[] = {a, b};
  ASSERT_EQ(KXloadStocParNames(em.model, 2, names), 0);
  ASSERT_EQ(KXloadStocParNames(em.model, 0, names), 0);
  ASSERT_EQ(KXloadStocParNames(em.model, 0, nullptr), 0);
  EXPECT_EQ(KXloadStocParNames(em.model, -1, names), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXloadStocParNames(nullptr, 0, names), KXERR_ILLEGAL_NULL_POINTER);
}

}  // namespace
