// A global solve that the host's progress callback asks to stop, at every moment of the
// solve in turn: the solve must come back (never end the process), with 0 or the
// user-interrupt code, claim no proven optimum when it was stopped, and report a point
// only when that point is feasible and no better than the optimum.  The incumbents the
// new-solution callback sees are feasible, come with their own objective value and never
// get worse, and the reported point is no worse than the last of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_qcqp_support.h"
#include "kavor.h"

namespace {

using kxqcqp::Term;

struct StopCase {
  const char *name;
  int sense;
  std::vector<Term> terms;
  std::string rowTypes;
  std::vector<double> rhs, lower, upper;
  int lastStop, stopStep;
};

double value(const StopCase &k, int row, const double *x) {
  double v = 0.0;
  for (const Term &t : k.terms)
    if (t.row == row) v += t.c * x[t.i] * (t.j < 0 ? 1.0 : x[t.j]);
  return v;
}

double violation(const StopCase &k, const double *x) {
  double v = 0.0;
  for (size_t i = 0; i < k.rhs.size(); ++i) {
    const double r = value(k, static_cast<int>(i), x) - k.rhs[i];
    v = std::fmax(v, k.rowTypes[i] == 'E' ? std::fabs(r) : k.rowTypes[i] == 'L' ? r : -r);
  }
  for (size_t j = 0; j < k.lower.size(); ++j) v = std::fmax(v, std::fmax(k.lower[j] - x[j], x[j] - k.upper[j]));
  return v;
}

int load(KXmodel m, const StopCase &k) {
  return kxqcqp::load_terms(m, k.sense, k.terms, k.rowTypes, k.rhs, k.lower, k.upper);
}

std::vector<StopCase> cases() {
  return {
      // A stop while a local solve is about to start had the nonlinear solver fail
      // inside its set-up.
      {"stop before a local solve",
       KX_MIN,
       {{-1, 0, -1, -2},
        {-1, 1, -1, -1},
        {-1, 2, -1, -2},
        {-1, 0, 1, 2},
        {0, 1, -1, 3},
        {0, 2, 2, 1},
        {0, 0, 0, 0.5},
        {1, 0, -1, 2},
        {1, 2, -1, -1},
        {2, 0, -1, -2},
        {2, 1, -1, 1}},
       "LEL",
       {8, -10.143115366070869, 6},
       {-4, -3, -1},
       {-2, -1, 3},
       400,
       1},
      // The reduced-bound run finds a better point than the first local solve; a stop
      // after it had the solve report the older point.
      {"stop after the reduced-bound run",
       KX_MIN,
       {{-1, 1, -1, 3},
        {-1, 0, 1, 1},
        {-1, 2, 2, -1},
        {0, 0, -1, 3},
        {0, 1, -1, 2},
        {0, 2, -1, 2},
        {0, 0, 2, 1},
        {0, 0, 1, 2},
        {1, 1, -1, -1},
        {1, 1, 2, 1},
        {1, 0, 0, 0.5}},
       "LE",
       {27, 4.4241992555012892},
       {0, -1, 1},
       {3, 4, 4},
       2000,
       25},
      // Without a stop as well: the reduced-bound run's own point, worse than the first
      // local solve's, reached the host as a later incumbent.
      {"worse point of the reduced-bound run",
       KX_MAX,
       {{-1, 0, -1, 1},
        {-1, 1, -1, -1},
        {-1, 2, -1, 3},
        {-1, 0, 1, -1},
        {0, 2, -1, 3},
        {0, 0, 1, -2},
        {1, 0, -1, -2},
        {1, 1, -1, 2},
        {1, 2, -1, 3},
        {1, 0, 1, -2},
        {1, 1, 2, 2},
        {2, 0, -1, -3},
        {2, 1, -1, 3},
        {2, 1, 2, 1},
        {2, 2, 2, 0.5}},
       "GLL",
       {9, 1, -8},
       {1, -3, 0},
       {6, 0, 4},
       1200,
       50},
      // A re-solve of the initial search handed the callback its new point with the
      // objective value of the point before it.
      {"objective of a re-solved point",
       KX_MAX,
       {{-1, 0, -1, -1},
        {-1, 1, -1, -3},
        {-1, 1, 1, 0.5},
        {-1, 0, 0, 1.5},
        {1, 0, -1, 1},
        {1, 1, -1, 2},
        {1, 0, 0, 0.5},
        {2, 0, 0, -1.5}},
       "EGE",
       {0, 5, -5.2095902355061758},
       {-3, 1},
       {1, 4},
       1200,
       100},
  };
}

struct Watch {
  const StopCase *k = nullptr;
  int calls = 0, stopFrom = 0;
  std::vector<double> incumbents;
  int infeasibleIncumbents = 0, wrongObjectives = 0;
};

int progress(KXmodel, int, void *data) {
  Watch &w = *static_cast<Watch *>(data);
  return ++w.calls >= w.stopFrom ? 1 : 0;
}

int incumbent(KXmodel, void *data, double obj, double *x) {
  Watch &w = *static_cast<Watch *>(data);
  if (violation(*w.k, x) > 1e-6) ++w.infeasibleIncumbents;
  if (std::fabs(value(*w.k, -1, x) - obj) > 1e-6 * std::max(1.0, std::fabs(obj))) ++w.wrongObjectives;
  w.incumbents.push_back(obj);
  return 0;
}

TEST(GopStopRequests, StopAtAnyMomentEndsTheSolveHonestly) {
  for (const StopCase &k : cases()) {
    SCOPED_TRACE(k.name);
    const double s = k.sense;  // objective values times s are to be minimised
    const int n = static_cast<int>(k.lower.size());
    std::vector<double> x(static_cast<size_t>(n));
    // The optimum, from a solve without a stop.
    double optimum = 0.0;
    {
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_EQ(load(m, k), 0);
      int status = -1;
      ASSERT_EQ(KXsolveGOP(m, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_LE(violation(k, x.data()), 1e-6);
      optimum = value(k, -1, x.data());
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
    for (int stopFrom = 1; stopFrom <= k.lastStop; stopFrom += k.stopStep) {
      SCOPED_TRACE(stopFrom);
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = KXcreateModel(env, &err);
      ASSERT_EQ(load(m, k), 0);
      Watch w;
      w.k = &k;
      w.stopFrom = stopFrom;
      ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
      ASSERT_EQ(KXsetCallback(m, progress, &w), 0);
      ASSERT_EQ(KXsetGOPCallback(m, incumbent, &w), 0);
      int status = -1;
      const int rc = KXsolveGOP(m, &status);
      ASSERT_TRUE(rc == 0 || rc == KXERR_USER_INTERRUPT) << rc;
      if (rc == KXERR_USER_INTERRUPT) {
        EXPECT_NE(status, KX_STATUS_OPTIMAL);
      }
      EXPECT_EQ(w.infeasibleIncumbents, 0);
      EXPECT_EQ(w.wrongObjectives, 0);
      for (size_t i = 1; i < w.incumbents.size(); ++i)
        EXPECT_LE(s * w.incumbents[i], s * w.incumbents[i - 1] + 1e-9);
      if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL || status == KX_STATUS_FEASIBLE) {
        ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
        EXPECT_LE(violation(k, x.data()), 1e-6);
        EXPECT_GE(s * value(k, -1, x.data()), s * optimum - 1e-6);
        if (!w.incumbents.empty()) {
          EXPECT_LE(s * value(k, -1, x.data()), s * w.incumbents.back() + 1e-6);
        }
      }
      KXdeleteModel(&m);
      KXdeleteEnv(&env);
    }
  }
}

}  // namespace

namespace {

int stop_at_call(KXmodel, int, void *data) {
  int *left = static_cast<int *>(data);
  return --*left == 0 ? 1 : 0;
}

int error_item(KXmodel m) {
  int e = -1;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_ERR_OPTIM, &e), 0);
  return e;
}

// The error information item holds the result of the global solve that ran last: the
// stop code after a stopped solve, and 0 after one that ended well, also when an
// earlier solve of the model was stopped.
TEST(GopStopRequests, ErrorItemHoldsTheSolveResult) {
  const StopCase k = cases()[0];
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  for (int stopAt : {1, 5, 40, 200}) {
    SCOPED_TRACE(stopAt);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(load(m, k), 0);
    int left = stopAt;
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    ASSERT_EQ(KXsetCallback(m, stop_at_call, &left), 0);
    int status = -1;
    const int rc = KXsolveGOP(m, &status);
    EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
    EXPECT_EQ(error_item(m), rc);
    // The same model solved again without the stop.
    ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
    ASSERT_EQ(KXsolveGOP(m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_EQ(error_item(m), 0);
    KXdeleteModel(&m);
  }
  // A stopped local solve, then a global solve of the same model.
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_EQ(load(m, k), 0);
  int left = 1, status = -1;
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(m, stop_at_call, &left), 0);
  ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, &status), KXERR_USER_INTERRUPT);
  EXPECT_EQ(error_item(m), KXERR_USER_INTERRUPT);
  ASSERT_EQ(KXsetCallback(m, nullptr, nullptr), 0);
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_EQ(error_item(m), 0);
  std::vector<double> x(k.lower.size());
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  EXPECT_LE(violation(k, x.data()), 1e-6);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
