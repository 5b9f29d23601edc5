// Scenario models of a core with a second-order cone keep the cone: the models that
// KXgetScenarioModel hands out, the scenario's MPS file, and the benchmark and
// wait-and-see solves of KXsolveSP, which run in such a model.  They used to carry the linear data only, so every
// scenario solved to 0 (the cone's head at its lower bound) and a stage-block solve
// reported EVPI equal to its objective.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// Stochastic information items: EVMU, the wait-and-see value, the expected value with
// the benchmark's first stage fixed, and the benchmark's objective.
constexpr int kEvmu = 2287, kWaitSee = 2288, kFixedFirstStage = 2289, kBenchmark = 2296;

// Stage 0: x in [0, 10] with cost cx.  Stage 1: t (cost 1), z1 in [-100, 100] and z2
// fixed at z2, the cone t >= |(z1, z2)| and the row z1 + x >= d, d stochastic (core
// value 0).  A scenario's optimum is min over x of cx x + sqrt(max(d - x, 0)^2 + z2^2).
struct Core {
  double cx, z2;
  std::vector<double> p, d;
};

void load_core(KXmodel m, const Core &k) {
  const double c[] = {k.cx, 1, 0, 0}, b[] = {0}, lb[] = {0, 0, -100, k.z2}, ub[] = {10, 1e30, 100, k.z2};
  const int starts[] = {0, 1, 1, 2, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 4, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int coneBeg[] = {0, 3}, coneCols[] = {1, 2, 3};
  ASSERT_EQ(KXloadConeData(m, 1, "Q", coneBeg, coneCols), 0);
  const int rs[] = {1}, cs[] = {0, 1, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, static_cast<int>(k.d.size()), k.p.data(), k.d.data(),
                               KX_REPLACE),
            0);
}

// Cost 2 beats the cone term's slope (at most 1): x = 0 and sqrt(d^2 + 9), 5 for d = 4
// and 3 for d = 0; the average d = 2 gives sqrt(13).
const Core kSteep{2.0, 3.0, {0.5, 0.5}, {4.0, 0.0}};
// z2 = 0 makes the cone t >= |z1|, and cost 0.5 makes x = d: 0.5 d.
const Core kFlat{0.5, 0.0, {0.5, 0.5}, {4.0, 0.0}};
const Core kSteepOne{2.0, 3.0, {1.0}, {4.0}};

struct ScenarioCase {
  const char *name;
  Core core;
  // Optima of scenarios -3 (median), -2 (average), -1 (core values), 0, 1, ...
  std::vector<double> optima;
};

void PrintTo(const ScenarioCase &c, std::ostream *os) { *os << c.name; }

class StocConeScenarioModel : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(StocConeScenarioModel, SolvesToTheConicOptimum) {
  const ScenarioCase &c = GetParam();
  EnvModel em;
  load_core(em.model, c.core);
  for (size_t k = 0; k < c.optima.size(); ++k) {
    const int j = static_cast<int>(k) - 3;
    int err = -1;
    KXmodel s = KXgetScenarioModel(em.model, j, &err);
    ASSERT_NE(s, nullptr) << j;
    EXPECT_EQ(err, 0) << j;
    int cones = -1, status = -1;
    double obj = NAN;
    EXPECT_EQ(KXgetInfo(s, KX_IINFO_NUM_CONES, &cones), 0);
    EXPECT_EQ(cones, 1) << "scenario " << j;
    EXPECT_EQ(KXoptimize(s, 0, &status), 0) << j;
    EXPECT_EQ(KXgetInfo(s, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, c.optima[k], 1e-6) << "scenario " << j;
    KXdeleteModel(&s);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StocConeScenarioModel,
                         ::testing::Values(ScenarioCase{"steep", kSteep, {5, std::sqrt(13.0), 3, 5, 3}},
                                           ScenarioCase{"flat", kFlat, {2, 1, 0, 2, 0}},
                                           ScenarioCase{"one_outcome", kSteepOne, {5, 5, 3, 5}}),
                         [](const ::testing::TestParamInfo<ScenarioCase> &i) { return std::string(i.param.name); });

// The scenario's MPS file is written from its scenario model: the cone section goes
// with it, and the file reads back (free form, as cones are read) to the optimum.
TEST(StocConeScenarioFile, MpsFileKeepsTheCone) {
  const ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  EnvModel em;
  load_core(em.model, kSteep);
  int err = -1;
  KXmodel s = KXgetScenarioModel(em.model, 0, &err);
  ASSERT_EQ(err, 0);
  KXdeleteModel(&s);
  for (int format : {0, 1}) {
    const std::string name = "scen" + std::to_string(format) + ".mps";
    ASSERT_EQ(KXwriteScenarioMPSFile(em.model, 0, name.c_str(), format), 0) << format;
    KXmodel r = KXcreateModel(em.env, &err);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(KXreadMPSFile(r, name.c_str(), 0), 0) << format;
    int cones = -1, status = -1;
    double obj = NAN;
    EXPECT_EQ(KXgetInfo(r, KX_IINFO_NUM_CONES, &cones), 0);
    EXPECT_EQ(cones, 1) << format;
    EXPECT_EQ(KXoptimize(r, 0, &status), 0);
    EXPECT_EQ(KXgetInfo(r, KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, 5.0, 1e-6) << format;
    KXdeleteModel(&r);
  }
}

struct SolveCase {
  const char *name;
  Core core;
  int benchmark;  // KX_IPARAM_STOC_BENCHMARK_SCEN
  int rc;         // of the stage-block solve: 2335 with more than one scenario
  double obj, wait_see, fixed_first_stage, bench;
};

void PrintTo(const SolveCase &c, std::ostream *os) { *os << c.name; }

class StocConeWaitSee : public ::testing::TestWithParam<SolveCase> {};

// The wait-and-see pass and the benchmark run before the method: their values stand
// also when the stage-block method then refuses a program of two scenarios.
TEST_P(StocConeWaitSee, ValuesOfTheScenarioSolves) {
  const SolveCase &c = GetParam();
  EnvModel em;
  load_core(em.model, c.core);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 3), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, c.benchmark), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(em.model, &status), c.rc);
  double ws = NAN, ev = NAN, bench = NAN;
  EXPECT_EQ(KXgetStocInfo(em.model, kWaitSee, -1, &ws), 0);
  EXPECT_EQ(KXgetStocInfo(em.model, kFixedFirstStage, -1, &ev), 0);
  EXPECT_EQ(KXgetStocInfo(em.model, kBenchmark, -1, &bench), 0);
  EXPECT_NEAR(ws, c.wait_see, 1e-6);
  EXPECT_NEAR(ev, c.fixed_first_stage, 1e-6);
  EXPECT_NEAR(bench, c.bench, 1e-6);
  if (c.rc != 0) return;
  double obj = NAN, evpi = NAN, evmu = NAN;
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVPI, -1, &evpi), 0);
  EXPECT_EQ(KXgetStocInfo(em.model, kEvmu, -1, &evmu), 0);
  EXPECT_NEAR(obj, c.obj, 1e-6);
  // One scenario: perfect information is worth nothing, and so is the benchmark's.
  EXPECT_NEAR(evpi, 0.0, 1e-6);
  EXPECT_NEAR(evmu, 0.0, 1e-6);
}

// Fixed first stage: kSteep keeps x = 0 in every benchmark, 0.5 (5 + 3); in kFlat the
// benchmark's x = 2 (average), 4 (median) or 0 (core) gives 2 each time, e.g. for the
// average 0.5 (1 + 2) + 0.5 (1 + 0).
INSTANTIATE_TEST_SUITE_P(Table, StocConeWaitSee,
                         ::testing::Values(SolveCase{"one_outcome_average", kSteepOne, -2, 0, 5, 5, 5, 5},
                                           SolveCase{"one_outcome_core", kSteepOne, -1, 0, 5, 5, 5, 3},
                                           SolveCase{"steep_average", kSteep, -2, KXERR_INVALID_ALGORITHM, NAN, 4,
                                                     4, std::sqrt(13.0)},
                                           SolveCase{"flat_average", kFlat, -2, KXERR_INVALID_ALGORITHM, NAN, 1, 2, 1},
                                           SolveCase{"flat_median", kFlat, -3, KXERR_INVALID_ALGORITHM, NAN, 1, 2, 2},
                                           SolveCase{"flat_core", kFlat, -1, KXERR_INVALID_ALGORITHM, NAN, 1, 2, 0}),
                         [](const ::testing::TestParamInfo<SolveCase> &i) { return std::string(i.param.name); });

}  // namespace
