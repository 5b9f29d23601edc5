// The multistart search of KX_IPARAM_NLP_SOLVER 9 on f(x) = x^4 - 16x^2 + 5x over
// [-5, 5] as an instruction list: from the start 3 the local solve ends in the local
// minimum near 2.7468, the multistart in the global one near -2.9035; its information
// items, the single search on a solved model, a repeated run, fixed columns and a stop
// asked during sampling, and two runs at once on two threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

constexpr double kGlobal = -78.332331, kGlobalX = -2.903534;
constexpr double kLocal = -50.058893, kLocalX = 2.746803;

// SQR(SQR(x)) - 16 SQR(x) + 5 x, numbers [16, 5], start 3.
InstModel quartic(double lower = -5.0, double upper = 5.0) {
  InstModel im;
  im.nVars = 1;
  im.numbers = {16.0, 5.0};
  im.objective.var(0).op(EP_SQR).op(EP_SQR).num(0).var(0).op(EP_SQR).op(EP_MULTIPLY).op(EP_MINUS);
  im.objective.num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS);
  im.lower = {lower};
  im.upper = {upper};
  im.start = {3.0};
  return im;
}

struct MswRun {
  int rc = -1, status = -1;
  double obj = 0.0, x = 0.0;
  std::string log;
};

void log_line(KXmodel, const char *line, void *data) { *static_cast<std::string *>(data) += line; }

MswRun solve(KXmodel model, std::string *log = nullptr) {
  MswRun r;
  r.rc = KXoptimize(model, KX_METHOD_AUTO, &r.status);
  KXgetObjective(model, &r.obj);
  KXgetPrimalSolution(model, &r.x);
  if (log) r.log = *log;
  return r;
}

double rel(double a, double b) { return std::fabs(a - b) / std::fmax(1.0, std::fabs(b)); }

int info_int(KXmodel m, int item) {
  int v = -1;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

// Loads im and asks for the multistart search with the given number of local searches.
void load_multistart(KXmodel m, InstModel &im, int searches) {
  ASSERT_EQ(im.load(m), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_SOLVER, 9), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_MAXLOCALSEARCH, searches), 0);
}

}  // namespace

TEST(NlpMultistart, LocalSolveEndsInTheNearMinimum) {
  EnvModel em;
  InstModel im = quartic();
  ASSERT_EQ(im.load(em.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, 7), 0);
  const MswRun r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_LT(rel(r.obj, kLocal), 1e-6);
  EXPECT_NEAR(r.x, kLocalX, 1e-5);
}

TEST(NlpMultistart, SearchReachesTheGlobalMinimum) {
  for (int searches : {2, 10}) {
    SCOPED_TRACE(searches);
    EnvModel em;
    InstModel im = quartic();
    ASSERT_NO_FATAL_FAILURE(load_multistart(em.model, im, searches));
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(em.model, log_line, &log), 0);
    testing::internal::CaptureStdout();
    const MswRun r = solve(em.model, &log);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.status == KX_STATUS_LOCAL_OPTIMAL || r.status == KX_STATUS_OPTIMAL) << r.status;
    EXPECT_LT(rel(r.obj, kGlobal), 1e-6);
    EXPECT_NEAR(r.x, kGlobalX, 1e-5);
    const int passes = info_int(em.model, KX_IINFO_MSW_PASS);
    if (searches == 2) {
      EXPECT_EQ(passes, 2);
    } else {
      EXPECT_GE(passes, 2);
      EXPECT_LE(passes, searches);
    }
    EXPECT_GE(info_int(em.model, KX_IINFO_MSW_NSOL), 2);
    double pobj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MSW_POBJ, &pobj), 0);
    EXPECT_LT(rel(pobj, r.obj), 1e-9);
    EXPECT_NE(log.find("Summary for"), std::string::npos);
    EXPECT_NE(log.find("(*) Estimated Global Optimal"), std::string::npos);

    // A second call on the solved model: one local search and no summary.
    log.clear();
    const MswRun again = solve(em.model, &log);
    ASSERT_EQ(again.rc, 0);
    EXPECT_EQ(log.find("Summary for"), std::string::npos);
    EXPECT_LT(rel(again.obj, kGlobal), 1e-6);
  }
}

TEST(NlpMultistart, SecondRunInTheProcessReachesTheSameOptimum) {
  // The generator continues its sequence; the optimum is the same.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EnvModel em;
    InstModel im = quartic();
    ASSERT_NO_FATAL_FAILURE(load_multistart(em.model, im, 2));
    const MswRun r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_LT(rel(r.obj, kGlobal), 1e-6);
  }
}

TEST(NlpMultistart, FixedColumnsEndAfterTheFirstSearch) {
  EnvModel em;
  InstModel im = quartic(3.0, 3.0);
  ASSERT_EQ(im.load(em.model), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, 9), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRELEVEL, 0), 0);
  const MswRun r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(info_int(em.model, KX_IINFO_MSW_PASS), 1);
  EXPECT_NEAR(r.obj, 81.0 - 144.0 + 15.0, 1e-9);
}

TEST(NlpMultistart, StopDuringSamplingGivesUserInterrupt) {
  // The sampling and reference-set loops poll at location -999.  With one column the
  // first reference set polls (25 - 3) * 2059 times (2059 candidates for R = 25); the
  // next poll is the sampling's first, which asks to stop.
  struct Count {
    long calls = 0;
    long stopAt = 0;
  };
  for (long stopAt : {1L, 22L * 2059 + 1}) {
    SCOPED_TRACE(stopAt);
    EnvModel em;
    InstModel im = quartic();
    ASSERT_NO_FATAL_FAILURE(load_multistart(em.model, im, 5));
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_PRINTLEVEL, 1), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(em.model, log_line, &log), 0);
    Count count;
    count.stopAt = stopAt;
    ASSERT_EQ(KXsetCallback(em.model,
                            [](KXmodel, int loc, void *data) {
                              Count &c = *static_cast<Count *>(data);
                              return loc == -999 && ++c.calls >= c.stopAt ? 1 : 0;
                            },
                            &count),
              0);
    const MswRun r = solve(em.model);
    EXPECT_EQ(r.rc, KXERR_USER_INTERRUPT);
    if (stopAt > 1) {
      EXPECT_NE(log.find("Sampling for trial solutions"), std::string::npos);
      EXPECT_EQ(log.find("Completed sampling"), std::string::npos);
    } else {
      EXPECT_EQ(log.find("Sampling for trial solutions"), std::string::npos);
    }
    // The first local search's solution is still the result.
    EXPECT_LT(rel(r.obj, kLocal), 1e-6);
  }
}

TEST(NlpMultistart, RunsOnTwoThreadsAtOnceEachReachTheOptimum) {
  // The module generator is shared: the threads draw from one sequence without racing.
  auto run = [](MswRun *out) {
    EnvModel em;
    InstModel im = quartic();
    if (im.load(em.model) != 0) return;
    (void)KXsetModelIntParameter(em.model, KX_IPARAM_NLP_SOLVER, 9);
    (void)KXsetModelIntParameter(em.model, KX_IPARAM_NLP_MAXLOCALSEARCH, 4);
    *out = solve(em.model);
  };
  MswRun a, b;
  std::thread t1(run, &a), t2(run, &b);
  t1.join();
  t2.join();
  for (const MswRun *r : {&a, &b}) {
    EXPECT_EQ(r->rc, 0);
    EXPECT_LT(rel(r->obj, kGlobal), 1e-6);
  }
}

namespace {

// The objective values of the "New feasible trial solution" lines of a run's log.
std::vector<double> filed_trial_values(const std::string &log) {
  std::vector<double> v;
  const std::string key = "New feasible trial solution #";
  for (size_t p = log.find(key); p != std::string::npos; p = log.find(key, p + 1)) {
    const size_t q = log.find("objval=", p);
    if (q == std::string::npos) break;
    v.push_back(std::stod(log.substr(q + 7)));
  }
  return v;
}

}  // namespace

TEST(NlpMultistart, BestTrialPointOnlyImprovesInEitherSense) {
  // The best trial point of a run is filed in the pool whenever it is feasible and new,
  // so each filed trial point must beat the ones filed before it.  For a maximisation
  // (max -f) the search used to let each cycle's best point replace the run's best,
  // which filed dozens of worse sample points as distinct solutions.
  struct Case {
    int sense, searches;
  };
  for (const Case c : {Case{KX_MIN, 5}, Case{KX_MAX, 5}, Case{KX_MIN, 10}, Case{KX_MAX, 10}}) {
    SCOPED_TRACE(testing::Message() << "sense " << c.sense << ", searches " << c.searches);
    EnvModel em;
    InstModel im = quartic();
    im.sense = c.sense;
    if (c.sense == KX_MAX) im.objective.op(EP_NEGATE);
    ASSERT_NO_FATAL_FAILURE(load_multistart(em.model, im, c.searches));
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(em.model, log_line, &log), 0);
    const MswRun r = solve(em.model, &log);
    ASSERT_EQ(r.rc, 0);
    const double s = c.sense == KX_MAX ? -1.0 : 1.0;
    EXPECT_LT(rel(s * r.obj, kGlobal), 1e-6);
    EXPECT_NEAR(r.x, kGlobalX, 1e-5);
    const std::vector<double> filed = filed_trial_values(log);
    ASSERT_FALSE(filed.empty());
    for (size_t k = 1; k < filed.size(); ++k)
      EXPECT_LE(s * filed[k], s * filed[k - 1]) << "trial point " << k << " of " << filed.size();
    // Each distinct solution is a local search's end point or a filed trial point.
    EXPECT_LE(info_int(em.model, KX_IINFO_MSW_NSOL),
              info_int(em.model, KX_IINFO_MSW_PASS) + static_cast<int>(filed.size()));
  }
}
