// The progress callback of stochastic solves: a second KXsolveSP on the same program
// reuses the models the first one built (the scenario work model of the wait-and-see
// and benchmark passes among them), and they call the callback registered now, never
// the one of an earlier solve.  Inside the callback the current iteration total reads
// the same as an int and as a double: both include the iterations of the stochastic
// solve's finished sub-solves.  A stop request ends nested Benders within the node
// solve that received it, and the wait-and-see pass within the scenario solve that
// received it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

int count_calls(KXmodel, int, void *data) {
  ++*static_cast<int *>(data);
  return 0;
}

struct Method {
  int method, deteqType;
};

// app0110 read into the model, the method and its deterministic-equivalent type set,
// and the progress callback called at every poll.
void load_for(KXmodel m, const Method &me) {
  ASSERT_EQ(stocsmps::read_set(m, "app0110"), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_METHOD, me.method), 0);
  if (me.deteqType >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_DETEQ_TYPE, me.deteqType), 0);
  }
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
}

TEST(StocProgressCallback, LaterSolvesCallOnlyTheCurrentCallback) {
  // app0110 of the SMPS sample set: 9 scenarios, expected optimum 44.666666667.
  const Method methods[] = {{0, 0}, {0, 1}, {1, -1}};
  for (const Method &me : methods) {
    SCOPED_TRACE("method " + std::to_string(me.method) + " type " + std::to_string(me.deteqType));
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(load_for(em.model, me));
    int first = 0, second = 0, status = 0;
    ASSERT_EQ(KXsetCallback(em.model, count_calls, &first), 0);
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    ASSERT_GT(first, 0);
    const int seen = first;

    ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(seen, first);
    double obj = 0.0;
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(44.666666667, obj, 1e-8 * 44.67);

    ASSERT_EQ(KXsetCallback(em.model, count_calls, &second), 0);
    ASSERT_EQ(KXsolveSP(em.model, &status), 0);
    EXPECT_EQ(seen, first);
    EXPECT_GT(second, 0);
    ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
    EXPECT_NEAR(44.666666667, obj, 1e-8 * 44.67);
  }
}

struct IterForms {
  int queries = 0;
  int mismatches = 0;
  int lastInt = -1;
  double lastDouble = -1.0;
};

int compare_iteration_forms(KXmodel model, int location, void *data) {
  auto *f = static_cast<IterForms *>(data);
  int asInt = -1;
  double asDouble = -1.0;
  if (KXgetProgressInfo(model, location, KX_IINFO_CUR_ITER, &asInt) != 0) return 0;
  if (KXgetProgressInfo(model, location, 1712, &asDouble) != 0) return 0;  // double form
  ++f->queries;
  if (asDouble != static_cast<double>(asInt)) {
    ++f->mismatches;
    f->lastInt = asInt;
    f->lastDouble = asDouble;
  }
  return 0;
}

// The benchmark pass solves the scenarios one after another on a work model: the
// double total left out the earlier scenarios' iterations (23 against 49 after the
// second scenario of app0110).
TEST(StocProgressCallback, IterationTotalAgreesInBothForms) {
  EnvModel em;
  ASSERT_EQ(stocsmps::read_set(em.model, "app0110"), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  IterForms forms;
  ASSERT_EQ(KXsetCallback(em.model, compare_iteration_forms, &forms), 0);
  int status = 0;
  ASSERT_EQ(KXsolveSP(em.model, &status), 0);
  double obj = 0.0;
  ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_NEAR(44.666666667, obj, 1e-8 * 44.67);
  ASSERT_GT(forms.queries, 10);
  EXPECT_EQ(forms.mismatches, 0) << "int " << forms.lastInt << ", double " << forms.lastDouble;
}

using kxtest::StopFrom;
using kxtest::stop_from;

int nbd_with_stop(StopFrom *stop, int *status, int *ocuts) {
  EnvModel em;
  if (stocsmps::read_set(em.model, "app0110") != 0) return -1;
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_METHOD, 1), 0);
  EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BUCKET_SIZE, 1), 0);
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(KXsetCallback(em.model, stop_from, stop), 0);
  const int rc = KXsolveSP(em.model, status);
  EXPECT_EQ(KXgetStocInfo(em.model, 2245, -1, ocuts), 0);
  return rc;
}

// Nested Benders with one theta column per child on app0110 calls the callback after
// every node solve.  A stop request during the rounds was dropped with the node's
// solve: the node was solved again (and each solve asked the callback again) until the
// rounds broke down 30 and more calls later, or they never ended.  The stop ends the
// run within the node solve that received it: code 2023, status unknown, fewer cuts
// than the full run.
TEST(StocProgressCallback, StopRequestDuringNestedBendersEndsTheRun) {
  StopFrom free;
  int status = 0, fullCuts = 0;
  ASSERT_EQ(nbd_with_stop(&free, &status, &fullCuts), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  ASSERT_GT(free.calls, 400);
  for (const double part : {0.3, 0.5, 0.7, 0.9}) {
    StopFrom stop;
    stop.from = static_cast<int>(part * free.calls);
    SCOPED_TRACE(stop.from);
    int cuts = 0;
    EXPECT_EQ(nbd_with_stop(&stop, &status, &cuts), KXERR_USER_INTERRUPT);
    EXPECT_EQ(status, KX_STATUS_UNKNOWN);
    EXPECT_LE(stop.afterStop, 8);
    EXPECT_LT(cuts, fullCuts);
  }
}

// Stops one call of the host's choosing: the after-th call following the poll of the
// scenario-th scenario of the benchmark and wait-and-see passes (KX_LOC_SP_BENCHMARK).
struct ScenarioStop {
  int scenario = 0, after = 0;
  int polls = 0, since = 0;
  int stopLocation = -1;
};

int stop_in_scenario(KXmodel, int location, void *data) {
  auto *s = static_cast<ScenarioStop *>(data);
  if (location == KX_LOC_SP_BENCHMARK) {
    ++s->polls;
    return 0;
  }
  if (s->polls < s->scenario || s->stopLocation >= 0) return 0;
  if (++s->since != s->after) return 0;
  s->stopLocation = location;
  return 1;
}

// The scenario solves of the wait-and-see pass (the benchmark's poll is the first one,
// the scenarios' the second and third) report to the callback.  A stop asked in them
// ended that solve, and the pass counted the scenario by its status and went on: the
// stochastic solve ran to the end and returned 0 with the optimum (on every method).
// The stop ends the solve with 2023; the next solve finds the optimum 44.666666667.
TEST(StocProgressCallback, StopRequestDuringAScenarioSolveEndsTheRun) {
  const Method methods[] = {{0, 0}, {0, 1}, {1, -1}};
  for (const Method &me : methods) {
    for (const int scenario : {2, 3}) {
      for (const int after : {1, 2, 4}) {
        SCOPED_TRACE("method " + std::to_string(me.method) + " type " + std::to_string(me.deteqType) +
                     " scenario poll " + std::to_string(scenario) + " call " + std::to_string(after));
        EnvModel em;
        ASSERT_NO_FATAL_FAILURE(load_for(em.model, me));
        ScenarioStop stop;
        stop.scenario = scenario;
        stop.after = after;
        ASSERT_EQ(KXsetCallback(em.model, stop_in_scenario, &stop), 0);
        int status = -1;
        const int rc = KXsolveSP(em.model, &status);
        ASSERT_GE(stop.stopLocation, 0);
        EXPECT_NE(stop.stopLocation, KX_LOC_SP);
        EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
        EXPECT_NE(status, KX_STATUS_OPTIMAL);
        EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);

        ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
        ASSERT_EQ(KXsolveSP(em.model, &status), 0);
        EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
        double obj = 0.0;
        ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
        EXPECT_NEAR(obj, 44.666666667, 1e-6);
      }
    }
  }
}

}  // namespace
