// A nonlinear solve (KXoptimize, method KX_METHOD_NLP, or the local solves of
// KXsolveGOP) that the host's progress callback asks to stop during the local solver's
// iterations or its function evaluations: the solve ends with the user-interrupt code,
// claims no optimum, and a point it calls feasible meets the rows and bounds and is no
// better than the optimum.  The model stays usable: a solve without the callback reaches
// the known optimum.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

namespace {

using mpstest::EnvModel;

struct StopWatch {
  int location = KX_LOC_LOCAL_NLP;  // the reports counted
  int stopAt = 0;                   // the report (counted from 1) that asks to stop
  int nlpCalls = 0;                 // reports seen at that location
};

int stop_local_solver(KXmodel, int location, void *data) {
  auto *w = static_cast<StopWatch *>(data);
  if (location != w->location) return 0;
  return ++w->nlpCalls == w->stopAt ? 1 : 0;
}

// Largest violation of the linear rows and the bounds at x, from the model's own data.
double violation(KXmodel m, const std::vector<double> &x) {
  int n = 0, rows = 0, nz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  int sense = 0;
  double c0 = 0.0;
  std::vector<double> c(n), b(rows), a(nz), l(n), u(n);
  std::vector<int> beg(n + 1), len(n), idx(nz);
  std::string types(rows, ' ');
  EXPECT_EQ(KXgetLPData(m, &sense, &c0, c.data(), b.data(), &types[0], beg.data(), len.data(),
                        a.data(), idx.data(), l.data(), u.data()),
            0);
  std::vector<double> act(rows, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = beg[j]; k < beg[j] + len[j]; ++k) act[idx[k]] += a[k] * x[j];
  double v = 0.0;
  for (int i = 0; i < rows; ++i) {
    if (types[i] == 'L') v = std::max(v, act[i] - b[i]);
    if (types[i] == 'G') v = std::max(v, b[i] - act[i]);
    if (types[i] == 'E') v = std::max(v, std::fabs(act[i] - b[i]));
  }
  for (int j = 0; j < n; ++j) v = std::max({v, l[j] - x[j], x[j] - u[j]});
  return v;
}

// A stop request: the report (counted from 1) of a location that asks to stop.
struct Stop {
  int location, at;
};

struct Model {
  const char *file;
  double optimum;  // minimisation
};

// KXsolveGOP on a loaded model whose callback asks to stop at the given report of the
// given location: the search ends with the user-interrupt code, claims no optimum, and a
// point it calls feasible meets the rows and bounds and is no better than the optimum.
void expect_stopped_search(KXmodel m, int location, int at, double optimum) {
  int n = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  StopWatch w;
  w.location = location;
  w.stopAt = at;
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(m, stop_local_solver, &w), 0);
  int status = -1;
  const int rc = KXsolveGOP(m, &status);
  ASSERT_GE(w.nlpCalls, at);
  EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
  EXPECT_NE(status, KX_STATUS_OPTIMAL);
  if (status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL) {
    std::vector<double> x(n);
    ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    EXPECT_LE(violation(m, x), 1e-6);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_GOP_OBJ, &obj), 0);
    EXPECT_GE(obj, optimum - 1e-6 * (1.0 + std::fabs(optimum)));
  }
}

// The same model searched again without the callback reaches the optimum.
void expect_search_optimum(KXmodel m, double optimum) {
  ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(m, KX_DINFO_GOP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, optimum, 1e-5 * (1.0 + std::fabs(optimum)));
}

// A stop asked at a progress report of the local solver was taken by that run, which
// then ended at a feasible point without an error; the next local pass started and ran
// on to the local optimum, and the solve returned 0 with KX_STATUS_LOCAL_OPTIMAL as if no
// stop had been asked (HS21 stopped at its 3rd report: 0 / 8, 12 reports in all).
TEST(NlpStopRequests, StopDuringTheLocalSolveEndsTheSolve) {
  const Model models[] = {{"HS21.qps", -99.96}, {"HS35.qps", 1.0 / 9.0},
                          {"QAFIRO.qps", -1.5907818}};
  for (const Model &md : models) {
    for (const int stopAt : {1, 3, 6}) {
      SCOPED_TRACE(std::string(md.file) + " stop at local report " + std::to_string(stopAt));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path(md.file).c_str(), 0), 0);
      int n = 0;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
      StopWatch w;
      w.stopAt = stopAt;
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
      ASSERT_EQ(KXsetCallback(em.model, stop_local_solver, &w), 0);
      int status = -1;
      const int rc = KXoptimize(em.model, KX_METHOD_NLP, &status);
      ASSERT_GE(w.nlpCalls, stopAt);
      EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
      EXPECT_NE(status, KX_STATUS_LOCAL_OPTIMAL);
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
      int err = 0;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_ERR_OPTIM, &err), 0);
      EXPECT_EQ(err, KXERR_USER_INTERRUPT);
      if (status == KX_STATUS_FEASIBLE) {
        std::vector<double> x(n);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        EXPECT_LE(violation(em.model, x), 1e-6);
        double obj = 0.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
        EXPECT_GE(obj, md.optimum - 1e-6 * (1.0 + std::fabs(md.optimum)));
      }

      ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
      status = -1;
      ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, &status), 0);
      EXPECT_TRUE(status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_OPTIMAL) << status;
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
      EXPECT_NEAR(obj, md.optimum, 1e-5 * (1.0 + std::fabs(md.optimum)));
    }
  }
}

// The global search solves its local problems on derived and presolved models.  A stop
// at the local solver's report ended that run at a feasible point without an error and
// the search went on (HS21: 0 / optimal).  A stop asked while a presolved model's
// functions were evaluated through the model it was reduced from was recorded on that
// model, where the solver of the reduced model never saw it (HS35MOD, whose fixed column
// presolve removes: 0 / optimal after about 12500 more reports).
TEST(NlpStopRequests, StopDuringAGlobalSearchsLocalSolveEndsTheSearch) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("qp", &dir);
  const Stop stops[] = {{KX_LOC_NLP_EVAL, 1}, {KX_LOC_NLP_EVAL, 5}, {KX_LOC_LOCAL_NLP, 1},
                        {KX_LOC_LOCAL_NLP, 3}};
  for (const char *name : {"HS21", "HS35MOD"}) {
    ASSERT_EQ(optima.count(name), 1u) << name;
    const double optimum = optima.at(name);
    for (const Stop &stop : stops) {
      SCOPED_TRACE(std::string(name) + " stop at report " + std::to_string(stop.at) +
                   " of location " + std::to_string(stop.location));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".qps").c_str(), 0), 0);
      ASSERT_NO_FATAL_FAILURE(expect_stopped_search(em.model, stop.location, stop.at, optimum));
      // A whole search of HS35MOD takes seconds: the model's use after a stop is checked
      // once per model, after the last stop.
      if (&stop == std::end(stops) - 1) expect_search_optimum(em.model, optimum);
    }
  }
}

// One stop request, asked once, while the global search builds the relaxation it scans
// for operator kinds (the first reports at KX_LOC_GOP and the relaxation builder's
// reports after the first local solve): the build gave up and the scan went on with the
// input model's code, so the request was lost and the search ran on to the optimum,
// returning 0 (HS21: 0 / optimal, 220 more reports).
TEST(NlpStopRequests, StopWhileTheSearchBuildsItsRelaxationEndsTheSearch) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("qp", &dir);
  ASSERT_EQ(optima.count("HS21"), 1u);
  const double optimum = optima.at("HS21");
  const Stop stops[] = {{KX_LOC_GOP, 1}, {KX_LOC_GOP, 5}, {KX_LOC_LRW_BUILD, 7},
                        {KX_LOC_LRW_BUILD, 10}};
  for (const Stop &stop : stops) {
    SCOPED_TRACE("stop at report " + std::to_string(stop.at) + " of location " +
                 std::to_string(stop.location));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/HS21.qps").c_str(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(expect_stopped_search(em.model, stop.location, stop.at, optimum));
    expect_search_optimum(em.model, optimum);
  }
}

}  // namespace
