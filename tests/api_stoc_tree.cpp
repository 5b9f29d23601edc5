// The event tree of a loaded stochastic program, its information items, options,
// queries and scenario models, through the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"

namespace {

// Checks what a stochastic program reports about itself once loaded: tree sizes, paths,
// probabilities, names, stages, parameters and the linear model of each scenario. A test builds
// its own EnvModel, loads the core, then the stages, then the random data, and only then queries,
// so no state passes between tests. Tree items are read through info_int, whose start value -12345
// shows up in a failed comparison when the call wrote nothing. Scenario values go through
// scenario_model, which extracts one scenario as an ordinary model, reads it with rhs_of and
// solves it.
int info_int(KXmodel m, int code, int k, int *rc = nullptr) {
  int v = -12345;
  const int r = KXgetStocInfo(m, code, k, &v);
  if (rc) *rc = r;
  return v;
}

// The row count comes first because it sizes the buffer that KXgetLPData fills. If the count
// cannot be read, mm stays 0 and the result is empty, so a later comparison fails too.
std::vector<double> rhs_of(KXmodel m) {
  int n = 0, mm = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &mm, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
            0);
  std::vector<double> b(static_cast<size_t>(mm));
  EXPECT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr),
            0);
  return b;
}

// Scenario model j of the program, solved: its right-hand sides and optimum.
void scenario_model(KXmodel m, int j, std::vector<double> *b, double *obj) {
  // A failed ASSERT here leaves only this helper, not the calling test. The caller then goes on
  // with whatever b and obj held, which is why callers start obj at a known value.
  int err = -1;
  KXmodel s = KXgetScenarioModel(m, j, &err);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(err, 0) << "scenario " << j;
  *b = rhs_of(s);
  int status = 0;
  ASSERT_EQ(KXoptimize(s, 0, &status), 0);
  ASSERT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  ASSERT_EQ(KXgetInfo(s, KX_DINFO_POBJ, obj), 0);
  // The extracted model is separate from m and is released here, so tests can ask for many
  // scenarios in a row.
  KXdeleteModel(&s);
}

// The bug program with its two scenarios given as offsets from the core values.
void load_bug_added(KXmodel m) {
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  // Offsets are added to the core right-hand sides 1, 1, 1 of rows 1 to 3: s0 gives 1, 1, 0 and s1
  // gives 0, 1, 0. Zero offsets are listed as well, so both scenarios have three entries.
  const int rows[] = {1, 2, 3}, cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  const double s0[] = {0, 0, -1}, s1[] = {-1, 0, -1};
  ASSERT_EQ(KXaddScenario(m, 0, -1, 1, 0.5, 3, rows, cols, nullptr, s0, KX_ADD), 0);
  ASSERT_EQ(KXaddScenario(m, 1, -1, 1, 0.5, 3, rows, cols, nullptr, s1, KX_ADD), 0);
}

TEST(StocTree, BugTreeSizesAndPaths) {
  EnvModel em;
  stocbug::load_program(em.model);
  KXmodel m = em.model;
  int rc = 0;
  // An index of -1 asks about the whole program. Two scenarios under one root make the 3 nodes
  // expected from code 2223.
  EXPECT_EQ(info_int(m, 2222, -1), 2);
  EXPECT_EQ(info_int(m, 2220, -1, &rc), 2);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(info_int(m, 2223, -1), 3);
  for (int j = 0; j < 2; ++j) {
    double p = 0.0;
    EXPECT_EQ(KXgetProbabilityByScenario(m, j, &p), 0);
    EXPECT_DOUBLE_EQ(p, 0.5);
  }
  // The path runs from leaf to root: scenario 1 ends in node 2, and node 0 is the root. Slots not
  // written would keep their -1.
  int nodes[4] = {-1, -1, -1, -1}, n = 0;
  ASSERT_EQ(KXgetNodeListByScenario(m, 1, nodes, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(nodes[0], 2);
  EXPECT_EQ(nodes[1], 0);
  EXPECT_EQ(KXgetNodeListByScenario(m, 2, nodes, &n), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(info_int(m, 2228, 2), 6);
  EXPECT_EQ(info_int(m, 2229, 2), 4);
  EXPECT_EQ(info_int(m, 2219, 2), 1);
  EXPECT_EQ(info_int(m, 2230, -1), 9);
  EXPECT_EQ(info_int(m, 2232, -1), 7);
  EXPECT_EQ(info_int(m, 2234, -1), 12);
  EXPECT_EQ(info_int(m, 2236, -1), 11);
  EXPECT_EQ(info_int(m, 2239, -1), 3);
  EXPECT_EQ(info_int(m, 2281, -1), 2);
  EXPECT_EQ(info_int(m, 2210, 1), 3);  // the three stochastic right-hand sides
  EXPECT_EQ(info_int(m, 2210, -1), 3);
  // Two kinds of bad index give two errors: this code refuses -1 with an index error, while 2210
  // refuses stage 2 of a two-stage program with a parameter error.
  info_int(m, 2225, -1, &rc);
  EXPECT_EQ(rc, KXERR_INDEX_OUT_OF_RANGE);
  info_int(m, 2210, 2, &rc);
  EXPECT_EQ(rc, KXERR_PARAMETER_OUT_OF_RANGE);
  info_int(m, 2300, -1, &rc);  // no chance constraints: 0 rows
  EXPECT_EQ(rc, 0);
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, 2220, &v), 0);  // KXgetInfo hands the code on
  EXPECT_EQ(v, 2);
  // The explicit scenarios read back as loaded.
  int parent = 0, stage = 0, ne = 0, erows[3], ecols[3];
  double prob = 0.0, evals[3];
  ASSERT_EQ(KXgetScenario(m, 1, &parent, &stage, &prob, &ne, erows, ecols, nullptr, evals, nullptr), 0);
  EXPECT_EQ(ne, 3);
  EXPECT_EQ(stage, 1);
  EXPECT_DOUBLE_EQ(prob, 0.5);
  EXPECT_EQ(erows[0], 1);
  EXPECT_EQ(ecols[0], KX_COL_RHS);
  // Row 1 has the value 0 in scenario 1, where the core has 1.
  EXPECT_DOUBLE_EQ(evals[0], 0.0);
}

TEST(StocTree, TwoDiscreteEventsMultiplyTheirOutcomes) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  // Two independent events with 2 and 3 outcomes give 2 * 3 = 6 scenarios, and with the root 7
  // nodes. The event added last varies fastest, so scenario j takes outcome j / 3 of the first
  // event and j % 3 of the second.
  const double p1[] = {0.4, 0.6}, v1[] = {1, 2}, p2[] = {0.2, 0.3, 0.5}, v2[] = {1, 2, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p1, v1, KX_REPLACE), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 2, KX_COL_RHS, -1, 3, p2, v2, KX_REPLACE), 0);
  EXPECT_EQ(info_int(m, 2220, -1), 6);
  EXPECT_EQ(info_int(m, 2223, -1), 7);
  double sum = 0.0;
  for (int j = 0; j < 6; ++j) {
    double p = 0.0;
    ASSERT_EQ(KXgetProbabilityByScenario(m, j, &p), 0);
    sum += p;
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  double p4 = 0.0;
  ASSERT_EQ(KXgetProbabilityByScenario(m, 4, &p4), 0);
  // Scenario 4 is 1 * 3 + 1, so its probability is 0.6 * 0.3 = 0.18.
  EXPECT_NEAR(p4, 0.18, 1e-15);
  // Scenario 4 is outcome 1 of each event: right-hand sides 2 and 2.
  std::vector<double> b;
  double obj = 0.0;
  scenario_model(m, 4, &b, &obj);
  EXPECT_EQ(b[1], 2.0);
  EXPECT_EQ(b[2], 2.0);
  // Scenario 5 is 1 * 3 + 2: values 2 and 3, probability 0.6 * 0.5 = 0.3.
  double outcomes[2] = {0, 0}, p = 0;
  ASSERT_EQ(KXgetStocParOutcomes(m, 5, outcomes, &p), 0);
  EXPECT_EQ(outcomes[0], 2.0);
  EXPECT_EQ(outcomes[1], 3.0);
  EXPECT_NEAR(p, 0.3, 1e-15);
  int type = 0, st = 0, row = 0, col = 0, stv = -1, nout = 0, rule = -1;
  double probs[3], vals[3];
  ASSERT_EQ(KXgetDiscreteIndep(m, 1, &type, &st, &row, &col, &stv, &nout, probs, vals, &rule), 0);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, KX_COL_RHS);
  // The -1 passed between column and outcome count when the event was added reads back as 0.
  EXPECT_EQ(stv, 0);
  EXPECT_EQ(nout, 3);
  EXPECT_EQ(vals[2], 3.0);
  EXPECT_EQ(KXgetDiscreteIndep(m, 2, &type, &st, &row, &col, &stv, &nout, probs, vals, &rule),
            KXERR_INDEX_OUT_OF_RANGE);
  // Block events are numbered apart from the independent ones; none was added, so even index 0 is
  // out of range.
  EXPECT_EQ(KXgetDiscreteBlocks(m, 0, &type, &st, &nout, probs, &rule), KXERR_INDEX_OUT_OF_RANGE);
}

TEST(StocTree, ScenarioModelsOfBug) {
  EnvModel em;
  stocbug::load_program(em.model);
  // Negative indices select derived models: -1 keeps the core values and -2 takes the
  // probability-weighted average, here 0.5 * 1 + 0.5 * 0 = 0.5 for row 1. They are asked for
  // between the real scenarios 0 and 1, so a leftover from one model would show in the next.
  struct Case {
    int j;
    std::vector<double> rhs;
    double obj;
  } cases[] = {{0, {0, 1, 1, 0}, 0.5}, {-2, {0, 0.5, 1, 0}, 0.5}, {-1, {0, 1, 1, 1}, 0.75}, {1, {0, 0, 1, 0}, 0.5}};
  for (const Case &c : cases) {
    std::vector<double> b;
    double obj = 0.0;
    scenario_model(em.model, c.j, &b, &obj);
    EXPECT_EQ(b, c.rhs) << "scenario " << c.j;
    EXPECT_NEAR(obj, c.obj, 1e-9) << "scenario " << c.j;
  }
  for (int j : {-5, 2}) {
    int err = 0;
    KXmodel s = KXgetScenarioModel(em.model, j, &err);
    EXPECT_EQ(err, KXERR_INDEX_OUT_OF_RANGE) << j;
    KXdeleteModel(&s);
  }
}

TEST(StocTree, AverageAndMedianScenarios) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  // The average is 0.3 * 1 + 0.7 * 2 = 1.7, a value no scenario has, while the median must be one
  // of the outcomes.
  const double p[] = {0.3, 0.7}, v[] = {1, 2};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, v, KX_REPLACE), 0);
  std::vector<double> b;
  double obj = 0.0;
  scenario_model(m, -2, &b, &obj);
  EXPECT_NEAR(b[1], 1.7, 1e-15);
  scenario_model(m, -3, &b, &obj);  // 0.3 < 0.5 <= 1.0: the second scenario
  EXPECT_EQ(b[1], 2.0);
  // Asking for the average again after the median shows that the earlier extraction left nothing
  // behind.
  scenario_model(m, -2, &b, &obj);
  EXPECT_NEAR(b[1], 1.7, 1e-15);
  scenario_model(m, -1, &b, &obj);
  EXPECT_EQ(b[1], 1.0);
  double root = 0.0, leaf = 0.0;
  ASSERT_EQ(KXgetProbabilityByNode(m, 0, &root), 0);
  // Node 2 is the leaf of the second scenario and carries its 0.7. Node 3 is one past the last,
  // and this query reports that as an internal error, not an index error.
  ASSERT_EQ(KXgetProbabilityByNode(m, 2, &leaf), 0);
  EXPECT_EQ(root, 1.0);
  EXPECT_DOUBLE_EQ(leaf, 0.7);
  EXPECT_EQ(KXgetProbabilityByNode(m, 3, &leaf), KXERR_INTERNAL_ERROR);
}

TEST(StocTree, AddedScenarioTableGivesTheReplacedValues) {
  EnvModel a, r;
  load_bug_added(a.model);
  stocbug::load_program(r.model);
  // Offsets and replaced values must agree for both scenarios and also for the average and the
  // core model, which are built from the same data.
  for (int j : {0, 1, -2, -1}) {
    std::vector<double> ba, br;
    double oa = 0, orr = 0;
    scenario_model(a.model, j, &ba, &oa);
    scenario_model(r.model, j, &br, &orr);
    EXPECT_EQ(ba, br) << "scenario " << j;
    EXPECT_NEAR(oa, orr, 1e-12);
  }
}

TEST(StocParams, TableOfChecks) {
  EnvModel em;
  KXmodel m = em.model;
  int v = 0;
  ASSERT_EQ(KXgetModelIntParameter(m, KX_IPARAM_STOC_ITER_LIM, &v), 0);
  EXPECT_EQ(v, -1);
  ASSERT_EQ(KXgetModelIntParameter(m, KX_IPARAM_STOC_PRINT_LEVEL, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_DETEQ_TYPE, -1), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_TOPOPT, 5), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_STOC_BIGM, 0.5), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_STOC_BIGM, 1e30), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_STOC_TIME_LIM, -2.0), KXERR_PARAMETER_OUT_OF_RANGE);
  // The limits themselves: 1.0 is accepted where 0.5 was refused, and a time limit of -1 is
  // accepted where -2 was refused.
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_STOC_BIGM, 1.0), 0);
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_STOC_TIME_LIM, -1.0), 0);
  double d = 0;
  ASSERT_EQ(KXgetModelDouParameter(m, KX_DPARAM_STOC_BIGM, &d), 0);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_TOPOPT, 6), 0);
  // Set through the general setter and read through the stochastic getter, so both reach the same
  // stored value.
  ASSERT_EQ(KXgetModelStocIntParameter(m, KX_IPARAM_STOC_TOPOPT, &v), 0);
  EXPECT_EQ(v, 6);
  // An integer setter refuses the code of a double parameter, and the reverse.
  EXPECT_EQ(KXsetModelStocIntParameter(m, KX_DPARAM_STOC_BIGM, 3), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelStocDouParameter(m, KX_IPARAM_STOC_TOPOPT, 3.0), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_DEBUG_MASK, 0), KXERR_PARAMETER_OUT_OF_RANGE);
  // Stage 1 as the first shared stage needs a second stage.
  ASSERT_EQ(KXsetNumStages(m, 1), 0);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_SHARE_BEGSTAGE, 1), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_SHARE_BEGSTAGE, -1), 0);
  double x = 0;
  // This unavailable item still writes to the result, 1e30 in place of the 0, unlike the
  // correlation items tested below, which leave it alone.
  EXPECT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(x, 1e30);
  EXPECT_EQ(KXgetStocInfo(m, 9999, -1, &x), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST(StocParams, NameFormats) {
  EnvModel em;
  KXmodel m = em.model;
  char fmt[300];
  // A name format needs exactly one plain integer conversion: none, two, or another type such as
  // %s, %ld or %n is refused. A width and an escaped %% are fine, as the accepted format below
  // shows.
  const char *bad[] = {"%s", "SC%d%d", "plain", "%ld", "%n"};
  for (const char *f : bad) {
    std::strcpy(fmt, f);
    EXPECT_EQ(KXsetModelStocParameter(m, 631, fmt), KXERR_PARAMETER_OUT_OF_RANGE) << f;
  }
  // The conversion at the end is valid, so the length of 262 characters alone causes the refusal.
  std::string longFmt(260, 'a');
  longFmt += "%d";
  EXPECT_EQ(KXsetModelStocParameter(m, 630, &longFmt[0]), KXERR_PARAMETER_OUT_OF_RANGE);
  std::strcpy(fmt, "S%%_%05d");
  EXPECT_EQ(KXsetModelStocParameter(m, 631, fmt), 0);
  char out[300] = {0};
  ASSERT_EQ(KXgetModelStocParameter(m, 631, out), 0);
  EXPECT_STREQ(out, "S%%_%05d");
}

TEST(StocNames, DefaultsAndStageNames) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.5}, v[] = {1, 2};
  for (int row : {1, 2, 3}) ASSERT_EQ(KXaddDiscreteIndep(m, row, KX_COL_RHS, -1, 2, p, v, KX_REPLACE), 0);
  // The fourth event is the objective coefficient of column 3, a second-stage column. Four events
  // with two outcomes each give 2^4 = 16 scenarios, so scenario 12 exists, and the parameters are
  // numbered 0 to 3.
  ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, 3, -1, 2, p, v, KX_REPLACE), 0);
  char buf[64];
  ASSERT_EQ(KXgetScenarioName(m, 12, buf), 0);
  EXPECT_STREQ(buf, "_SC000012");
  ASSERT_EQ(KXgetStocParName(m, 3, buf), 0);
  EXPECT_STREQ(buf, "SP000003");
  EXPECT_EQ(KXgetStocParName(m, 4, buf), KXERR_INDEX_OUT_OF_RANGE);
  // Scenarios and parameters get numbered default names, but a stage without a name is reported as
  // not available.
  EXPECT_EQ(KXgetStageName(m, 0, buf), KXERR_INFORMATION_NOT_AVAILABLE);
  // A default name can be read but not looked up; the failed search also overwrites the 7 with -1.
  int idx = 7;
  EXPECT_EQ(KXgetScenarioIndex(m, "_SC000001", &idx), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(idx, -1);
  std::vector<int> rs(4), cs(6);
  ASSERT_EQ(KXgetConstraintStages(m, rs.data()), 0);
  EXPECT_EQ(rs, (std::vector<int>{0, 1, 1, 1}));
  ASSERT_EQ(KXgetVariableStages(m, cs.data()), 0);
  EXPECT_EQ(cs, (std::vector<int>{0, 0, 0, 1, 1, 1}));
  // This scheme maps each of the two stages to itself.
  const int scheme[] = {0, 1};
  ASSERT_EQ(KXaggregateStages(m, scheme, 2), 0);
  int got[2] = {9, 9}, len = 0;
  ASSERT_EQ(KXgetStageAggScheme(m, got, &len), 0);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(got[1], 1);
  EXPECT_EQ(KXaggregateStages(m, scheme, -1), KXERR_ERROR_IN_INPUT);
}

// The correlation-difference items need a correlation target and samples of the
// parameters: without them every measure is "not available" and the result is left alone.
TEST(StocInfo, CorrelationDifferenceWithoutTarget) {
  EnvModel em;
  stocbug::load_program(em.model);
  for (int code : {KX_DINFO_CORRDIFF_TARGET_GENERATED, KX_DINFO_CORRDIFF_TARGET_INDUCED,
                   KX_DINFO_CORRDIFF_INDUCED_GENERATED}) {
    for (int k : {1, 2, 3}) {
      // The start value -7 proves that the failed query did not touch the result.
      double d = -7.0;
      EXPECT_EQ(KXgetStocInfo(em.model, code, k, &d), KXERR_INFORMATION_NOT_AVAILABLE) << code << " " << k;
      EXPECT_EQ(d, -7.0);
    }
    double d = -7.0;
    EXPECT_EQ(KXgetInfo(em.model, code, &d), KXERR_INFORMATION_NOT_AVAILABLE);
    EXPECT_EQ(d, -7.0);
  }
}

TEST(StocNames, NoStochasticData) {
  EnvModel em;
  char buf[32];
  double p = 0;
  EXPECT_EQ(KXgetScenarioName(em.model, 0, buf), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  EXPECT_EQ(KXgetProbabilityByScenario(em.model, 0, &p), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  int v = 0;
  // For the same missing data KXgetInfo answers "not available", where the dedicated queries above
  // say that no stochastic data is loaded.
  EXPECT_EQ(KXgetInfo(em.model, 2220, &v), KXERR_INFORMATION_NOT_AVAILABLE);
}

}  // namespace
