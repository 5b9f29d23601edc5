// The stochastic solve driver through the public interface: the value of information
// for either objective sense and in every solve of a program, and its absence without a
// wait-and-see value, the expected result of a benchmark's first stage only when the
// benchmark left one, a solve that ends at the wait-and-see pass, the debug copies of
// the program, the stage grouping of nested Benders, and a scenario that is unbounded
// on its own in a bounded program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"

namespace {

double info(KXmodel m, int item) {
  double v = -1.0;
  EXPECT_EQ(KXgetStocInfo(m, item, -1, &v), 0) << item;
  return v;
}

// x in stage 0 (cost 1, [0, xmax]), y in stage 1 fixed at 0, the stage-1 row
// x + y >= d with d = 1, 2, 3 at 0.5, 0.3, 0.2, and no chance constraint.
void load_cover_program(KXmodel m, int sense, double xmax) {
  const double c[] = {sense == KX_MAX ? -1.0 : 1.0, 0}, b[] = {0}, lb[] = {0, 0}, ub[] = {xmax, 0};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double a[] = {1, 1};
  ASSERT_EQ(KXloadLPData(m, 1, 2, sense, 0.0, c, b, "G", 2, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {1}, cs[] = {0, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.3, 0.2}, d[] = {1, 2, 3};
  ASSERT_EQ(KXaddDiscreteIndep(m, 0, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
}

// The value of perfect information has the same sign for either sense: the stochastic
// solution covers the largest demand (x = 3), the wait-and-see one each demand
// (expected 1.7), so EVPI is 1.3 whether -x is maximised or x minimised.
TEST(StocDriver, InformationValueOfEitherSense) {
  for (int sense : {KX_MIN, KX_MAX}) {
    EnvModel em;
    load_cover_program(em.model, sense, 10.0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0) << sense;
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), sense * 3.0, 1e-9) << sense;
    EXPECT_NEAR(info(em.model, 2288), sense * 1.7, 1e-9) << sense;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVPI), 1.3, 1e-9) << sense;
  }
}

// Newsvendor: min x + 3 y + 0.5 z with x <= 10 (stage 0), x + y - z = d (stage 1), the
// core d = 1, and d = 1, 2, 9 at 0.4, 0.4, 0.2.  The program orders x = 2 (6.4); the
// wait-and-see value is E[d] = 3, so EVPI is 3.4.  Keeping the benchmark's order in
// every scenario costs 7.2 for the average model (x = 3), 6.4 for the median model (x =
// 2) and 7 for the root scenario (x = 1): EVMU 0.8, 0 and 0.6.
// Maximised (sense KX_MAX) the costs are negated and every value changes sign.
void load_newsvendor(KXmodel m, int method, int sense = KX_MIN) {
  const double c[] = {1.0 * sense, 3.0 * sense, 0.5 * sense}, b[] = {10, 1}, lb[] = {0, 0, 0},
               ub[] = {1e30, 1e30, 1e30};
  const int starts[] = {0, 2, 3, 4}, rows[] = {0, 1, 1, 1};
  const double a[] = {1, 1, 1, -1};
  ASSERT_EQ(KXloadLPData(m, 2, 3, sense, 0.0, c, b, "LE", 4, starts, nullptr, a, rows, lb, ub), 0);
  const int rs[] = {0, 1}, cs[] = {0, 1, 1};
  ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.4, 0.4, 0.2}, d[] = {1, 2, 9};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 3, p, d, KX_REPLACE), 0);
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_METHOD, method), 0);
}

struct Benchmark {
  int code;
  double ev, evmu;
};

void expect_newsvendor_values(KXmodel m, const Benchmark &bc) {
  int status = 0;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  EXPECT_NEAR(info(m, KX_DINFO_STOC_EVOBJ), 6.4, 1e-9);
  EXPECT_NEAR(info(m, 2288), 3.0, 1e-9);
  EXPECT_NEAR(info(m, KX_DINFO_STOC_EVPI), 3.4, 1e-9);
  EXPECT_NEAR(info(m, 2289), bc.ev, 1e-9);
  EXPECT_NEAR(info(m, 2287), bc.evmu, 1e-9);
}

const Benchmark kBenchmarks[] = {{-2, 7.2, 0.8}, {-3, 6.4, 0.0}, {-1, 7.0, 0.6}};

// A second solve finds the work model made and solves no benchmark; it fixed the first
// stage at 0 instead of the benchmark's order (9, and EVMU 2.6, for every benchmark).
TEST(StocDriver, InformationValuesInEverySolve) {
  for (const Benchmark &bc : kBenchmarks)
    for (int method : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "benchmark " << bc.code << " method " << method);
      EnvModel em;
      ASSERT_NO_FATAL_FAILURE(load_newsvendor(em.model, method));
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, bc.code), 0);
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NO_FATAL_FAILURE(expect_newsvendor_values(em.model, bc));
      }
    }
}

// Another benchmark asked for in a later solve is solved for it: the kept point was the
// first benchmark's, whose EVMU was reported for every later one.
TEST(StocDriver, BenchmarkChangedBetweenSolves) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "method " << method);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_newsvendor(em.model, method));
    for (int k : {0, 1, 2, 0, 2}) {
      const Benchmark &bc = kBenchmarks[k];
      SCOPED_TRACE(bc.code);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, bc.code), 0);
      ASSERT_NO_FATAL_FAILURE(expect_newsvendor_values(em.model, bc));
    }
  }
}

// Without the wait-and-see pass there is no value of perfect information: EVPI and EVMU
// are not available, while the program's own optimum (6.4, or -6.4 maximised as the
// negated costs) is.  A later solve with the pass gives EVPI 3.4 again.
TEST(StocDriver, NoInformationValueWithoutWaitAndSee) {
  struct Case {
    int sense, method, deteq;
  };
  const Case cases[] = {{KX_MIN, 0, 0}, {KX_MIN, 0, 1}, {KX_MIN, 1, 0},
                        {KX_MAX, 0, 0}, {KX_MAX, 0, 1}, {KX_MAX, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "sense " << c.sense << " method " << c.method << " deteq " << c.deteq);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_newsvendor(em.model, c.method, c.sense));
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, c.deteq), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_CALC_EVPI, 0), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), c.sense * 6.4, 1e-9);
    double v = 0.0;
    EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVPI, -1, &v), KXERR_INFORMATION_NOT_AVAILABLE) << v;
    EXPECT_EQ(KXgetStocInfo(em.model, 2287, -1, &v), KXERR_INFORMATION_NOT_AVAILABLE) << v;
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_CALC_EVPI, 1), 0);
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVPI), 3.4, 1e-9);
    EXPECT_NEAR(info(em.model, 2288), c.sense * 3.0, 1e-9);
  }
}

// The cover program with x + y >= d to hold with probability 0.75: x = 2 serves d = 1
// and 2 (0.8).  With x <= 10 every scenario alone is served (wait-and-see 1.7, EVPI
// 0.3); with x <= 2.5 scenario 2 (d = 3) is infeasible alone, the wait-and-see pass
// stops there and there is no EVPI, though the program itself is solved.
TEST(StocDriver, NoInformationValueWhenAScenarioIsInfeasibleAlone) {
  struct Case {
    double xmax;
    bool haveEvpi;
    double evpi;
    int stopScen;
  };
  const Case cases[] = {{10.0, true, 0.3, -5}, {2.5, false, 0.0, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.xmax);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_cover_program(em.model, KX_MIN, c.xmax));
    const int cc[] = {0};
    ASSERT_EQ(KXaddChanceConstraint(em.model, 'G', 1, cc, 0.75, 0), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 2.0, 1e-9);
    int stop = 0;
    ASSERT_EQ(KXgetStocInfo(em.model, 2286, -1, &stop), 0);
    EXPECT_EQ(stop, c.stopScen);
    double v = 0.0;
    const int rc = KXgetStocInfo(em.model, KX_DINFO_STOC_EVPI, -1, &v);
    if (c.haveEvpi) {
      EXPECT_EQ(rc, 0);
      EXPECT_NEAR(v, c.evpi, 1e-9);
    } else {
      EXPECT_EQ(rc, KXERR_INFORMATION_NOT_AVAILABLE) << v;
    }
  }
}

// min x + 2 z with, in stage 1, y = d (y integer) and x + z >= d; d = 1, 2 at 0.3, 0.7.
// The program orders x = 2 (2), the wait-and-see value is 1.7 (EVPI 0.3).  The average
// model (d = 1.5) has no integer y, so there is no expected result of its first stage
// (no EV, no EVMU); the median model and the root scenario (d = 1) order x = 1, which
// costs 0.3 + 0.7 x 3 = 2.4 (EVMU 0.4).  Maximising the negated costs flips the signs.
TEST(StocDriver, ExpectedValueOnlyFromABenchmarkSolution) {
  struct Case {
    int sense, bench;
    bool haveEv;
    double ev;
  };
  const Case cases[] = {{KX_MIN, -2, false, 0}, {KX_MIN, -3, true, 2.4}, {KX_MIN, -1, true, 2.4},
                        {KX_MAX, -2, false, 0}, {KX_MAX, -3, true, 2.4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "sense " << c.sense << " benchmark " << c.bench);
    EnvModel em;
    const double c0[] = {1.0 * c.sense, 0, 2.0 * c.sense}, b[] = {1, 1}, lb[] = {0, 0, 0}, ub[] = {10, 10, 1e30};
    const int starts[] = {0, 1, 2, 3}, rows[] = {1, 0, 1};
    const double a[] = {1, 1, 1};
    ASSERT_EQ(KXloadLPData(em.model, 2, 3, c.sense, 0.0, c0, b, "EG", 3, starts, nullptr, a, rows, lb, ub), 0);
    ASSERT_EQ(KXloadVarType(em.model, "CIC"), 0);
    const int rs[] = {1, 1}, cs[] = {0, 1, 1};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    const double p[] = {0.3, 0.7}, d[] = {1, 2};
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 0, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, c.bench), 0);
    int status = 0;
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), c.sense * 2.0, 1e-9);
    EXPECT_NEAR(info(em.model, 2288), c.sense * 1.7, 1e-9);
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVPI), 0.3, 1e-9);
    double evmu = 0.0;
    const int rc = KXgetStocInfo(em.model, 2287, -1, &evmu);
    if (c.haveEv) {
      EXPECT_NEAR(info(em.model, 2289), c.sense * c.ev, 1e-9);
      EXPECT_EQ(rc, 0);
      EXPECT_NEAR(evmu, c.ev - 2.0, 1e-9);
    } else {
      EXPECT_EQ(info(em.model, 2289), c.sense * 1e30);
      EXPECT_EQ(rc, KXERR_INFORMATION_NOT_AVAILABLE) << evmu;
    }
  }
}

// A solve that ends after the wait-and-see pass (method 2 is not supported) leaves only
// the scenarios' own optima: each scenario covers its demand (x = d) at cost d, and
// there are no reduced costs or duals to report.
TEST(StocDriver, WaitAndSeeValuesAlone) {
  EnvModel em;
  load_cover_program(em.model, KX_MIN, 10.0);
  ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 2), 0);
  int status = 0;
  EXPECT_EQ(KXsolveSP(em.model, &status), KXERR_FEATURE_NOT_YET_SUPPORTED);
  for (int j = 0; j < 3; ++j) {
    std::vector<double> x(2, -1.0), d(2, 0.0), y(1, 0.0);
    double obj = -1.0;
    ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), &obj), 0) << j;
    EXPECT_NEAR(x[0], j + 1.0, 1e-9) << j;
    EXPECT_NEAR(x[1], 0.0, 1e-9) << j;
    EXPECT_NEAR(obj, j + 1.0, 1e-9) << j;
    EXPECT_EQ(KXgetScenarioReducedCost(em.model, j, d.data()), KXERR_INFORMATION_NOT_AVAILABLE) << j;
    EXPECT_EQ(KXgetScenarioDualSolution(em.model, j, y.data()), KXERR_INFORMATION_NOT_AVAILABLE) << j;
  }
}

// A scenario that no first-stage decision can serve (d = 3 with x <= 2) ends the solve
// at the wait-and-see pass: status infeasible, objective 1e30, no information values.
TEST(StocDriver, InfeasibleScenarioEndsAtWaitAndSee) {
  EnvModel em;
  load_cover_program(em.model, KX_MIN, 2.0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  double v = 0.0;
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(v, 1e30);
  EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVPI, -1, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetStocInfo(em.model, 2287, -1, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(info(em.model, 2203), 1.0);
  // The pass stopped at the scenario d = 3.
  int stopScen = -1;
  EXPECT_EQ(KXgetStocInfo(em.model, 2286, -1, &stopScen), 0);
  EXPECT_EQ(stopScen, 2);
}

// min -x (max x) with x in stage 0 ([0, 1e30], row x >= 0) and y in stage 1 ([0, 10]),
// the stage-1 row a x - y <= 1 with a = 0 or 1 at 0.5 each.  The scenario a = 0 is
// unbounded on its own, but the program is not: the scenario a = 1 keeps x <= 11.  The
// wait-and-see pass meets the unbounded scenario first; every method still reaches the
// program's optimum x = 11.
TEST(StocDriver, UnboundedScenarioLeavesTheVerdictToTheMethod) {
  struct Method {
    const char *name;
    int method, deteqType;
  };
  const Method methods[] = {{"implicit equivalent", 0, 0}, {"explicit equivalent", 0, 1}, {"nested Benders", 1, 0}};
  for (int sense : {KX_MIN, KX_MAX}) {
    for (const Method &meth : methods) {
      SCOPED_TRACE(meth.name);
      SCOPED_TRACE(sense);
      const double s = sense == KX_MIN ? 1.0 : -1.0;
      const double c[] = {-s, 0}, b[] = {0, 1}, lb[] = {0, 0}, ub[] = {1e30, 10};
      const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
      const double a[] = {1, 1, -1};
      EnvModel em;
      ASSERT_EQ(KXloadLPData(em.model, 2, 2, sense, 0.0, c, b, "GL", 3, starts, nullptr, a, rows, lb, ub), 0);
      const int rs[] = {0, 1}, cs[] = {0, 1};
      ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
      ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
      const double p[] = {0.5, 0.5}, v[] = {0, 1};
      ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, 0, -1, 2, p, v, KX_REPLACE), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, meth.method), 0);
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, meth.deteqType), 0);
      int status = -1;
      ASSERT_EQ(KXsolveSP(em.model, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
      EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), -11.0 * s, 1e-7);
      // The wait-and-see value is unbounded: there is no finite value of information,
      // as there is no EVMU.
      double evpi = 0.0;
      EXPECT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVPI, -1, &evpi), KXERR_INFORMATION_NOT_AVAILABLE) << evpi;
      EXPECT_EQ(KXgetStocInfo(em.model, 2287, -1, &evpi), KXERR_INFORMATION_NOT_AVAILABLE) << evpi;
      for (int j = 0; j < 2; ++j) {
        std::vector<double> x(2, -1.0);
        double obj = 0.0;
        ASSERT_EQ(KXgetScenarioPrimalSolution(em.model, j, x.data(), &obj), 0) << j;
        EXPECT_NEAR(x[0], 11.0, 1e-7) << j;
      }
    }
  }
}

// Debug level bit 8 leaves the core the solve works on in the working directory as
// "foomaster.core", an MPS file that reads back as the loaded core; the solve itself
// is unchanged.
TEST(StocDriver, DebugCopyOfTheCore) {
  char dir[] = "/tmp/kavor_stoc_debugXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  {
    EnvModel em;
    stocbug::load_program(em.model);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 8), 0);
    int status = 0;
    EXPECT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_NEAR(info(em.model, KX_DINFO_STOC_EVOBJ), 0.5, 1e-9);
    EnvModel back, core;
    ASSERT_EQ(KXreadMPSFile(back.model, "foomaster.core", 0), 0);
    ASSERT_EQ(stocbug::load_core(core.model), 0);
    int n = 0, m = 0;
    ASSERT_EQ(KXgetInfo(back.model, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(back.model, KX_IINFO_NUM_CONS, &m), 0);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(m, 4);
    double z[2] = {0.0, 0.0};
    KXmodel both[2] = {back.model, core.model};
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(KXoptimize(both[k], 0, &status), 0);
      ASSERT_EQ(KXgetInfo(both[k], KX_DINFO_POBJ, &z[k]), 0);
    }
    EXPECT_NEAR(z[0], z[1], 1e-9);
  }
  for (const char *f : {"foomaster.core", "foomaster.time", "foomaster.stoc"}) std::remove(f);
  EXPECT_EQ(chdir(here), 0);
  EXPECT_EQ(rmdir(dir), 0);
}

// Nested Benders groups three stages into two when they are no plain staircase or
// when the program has integer columns (the first group then holds all but the last
// stage); the grouping is what a later block structure of the equivalent follows.
TEST(StocDriver, NestedBendersStageAggregation) {
  struct Case {
    bool integer, skip;  // x0 integer; r2 also holds x0 (a block two stages apart)
    int stage1Block;     // block of the first stage-1 node's columns, -1: no grouping
  };
  const Case cases[] = {{false, false, -1}, {true, false, 0}, {false, true, 1}};
  for (const Case &k : cases) {
    EnvModel em;
    const double c[] = {1, 2, 0.5, 4, 0.5, 4};
    const double b[] = {8, 0, 0};
    // Column x0 holds r0, r1 and, with the skip, r2.
    const int e = k.skip ? 1 : 0;
    const int starts[] = {0, 2 + e, 3 + e, 5 + e, 6 + e, 7 + e, 8 + e};
    std::vector<int> rows = {0, 1, 2, 1, 2, 1, 2, 2};
    std::vector<double> a = {1, 1, 1, -1, 1, 1, -1, 1};
    if (k.skip) {
      rows.insert(rows.begin() + 2, 2);
      a.insert(a.begin() + 2, 0.5);
    }
    const double lb[] = {0, 0, 0, 0, 0, 0}, ub[] = {10, 10, 1e30, 1e30, 1e30, 1e30};
    ASSERT_EQ(KXloadLPData(em.model, 3, 6, KX_MIN, 0.0, c, b, "LEE", 8 + e, starts, nullptr, a.data(), rows.data(),
                           lb, ub),
              0);
    if (k.integer) {
      ASSERT_EQ(KXloadVarType(em.model, "ICCCCC"), 0);
    }
    const int rs[] = {0, 1, 2}, cs[] = {0, 1, 1, 1, 2, 2};
    ASSERT_EQ(KXloadStageData(em.model, 3, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    const double p[] = {0.5, 0.5}, d1[] = {2, 4}, d2[] = {1, 3};
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 1, KX_COL_RHS, -1, 2, p, d1, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(em.model, 2, KX_COL_RHS, -1, 2, p, d2, KX_REPLACE), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
    int status = 0;
    EXPECT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    if (k.stage1Block < 0) {
      EXPECT_EQ(KXsetDeteqBlockStructure(em.model), KXERR_INFORMATION_NOT_AVAILABLE);
      continue;
    }
    ASSERT_EQ(KXsetDeteqBlockStructure(em.model), 0) << k.integer << k.skip;
    int err = 0;
    KXmodel d = KXgetDeteqModel(em.model, 0, &err);
    ASSERT_NE(d, nullptr);
    int nb = 0, type = 0;
    std::vector<int> rb(7), cb(15);
    ASSERT_EQ(KXgetBlockStructure(d, &nb, rb.data(), cb.data(), &type), 0);
    EXPECT_EQ(nb, 5);
    EXPECT_EQ(cb[0], 0);
    EXPECT_EQ(cb[1], k.stage1Block) << k.integer << k.skip;
    EXPECT_EQ(cb[13], 4);
  }
}

}  // namespace
