// The progress callback during simplex solves of netlib models: it is called from the
// iterations of the primal and the dual method and at the end of the LP driver and of
// KXoptimize, its queries read the running figures of the simplex (not those of the
// solution record), and a nonzero answer stops the solve with 2023.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

struct Sample {
  int location;
  int iterRc, objRc, pinfRc, dinfRc, timeRc;
  int iter, curIter, curIterRc;
  double pobj, dobj, pinf, dinf, subObj;
  int elapsed;
};

struct Recorder {
  std::vector<Sample> samples;
  int stopAfter = -1;  // answer 1 once this many in-loop calls were seen
  int inLoop = 0;
};

int record(KXmodel model, int location, void *data) {
  auto *rec = static_cast<Recorder *>(data);
  Sample s{};
  s.location = location;
  s.iterRc = KXgetCallbackInfo(model, location, KX_IINFO_SIM_ITER, &s.iter);
  s.objRc = KXgetCallbackInfo(model, location, KX_DINFO_POBJ, &s.pobj);
  (void)KXgetCallbackInfo(model, location, KX_DINFO_DOBJ, &s.dobj);
  s.pinfRc = KXgetCallbackInfo(model, location, KX_DINFO_PINFEAS, &s.pinf);
  s.dinfRc = KXgetCallbackInfo(model, location, KX_DINFO_DINFEAS, &s.dinf);
  s.timeRc = KXgetCallbackInfo(model, location, KX_IINFO_ELAPSED_TIME, &s.elapsed);
  // The current-progress view of the running solve.
  s.curIterRc = KXgetQuickbackInfo(model, location, KX_IINFO_CUR_ITER, &s.curIter);
  (void)KXgetQuickbackInfo(model, location, KX_DINFO_SUB_OBJ, &s.subObj);
  rec->samples.push_back(s);
  if (location == KX_LOC_PRIMAL || location == KX_LOC_DUAL) ++rec->inLoop;
  return rec->stopAfter >= 0 && rec->inLoop >= rec->stopAfter ? 1 : 0;
}

// A netlib model read unpresolved, with rec's recorder as its progress callback at the
// given frequency.
struct Netlib : EnvModel {
  void watch(const char *name, Recorder *rec, double freq) {
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(model, data_path(name).c_str(), 1));
    ASSERT_EQ(0, KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0));
    ASSERT_EQ(0, KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, freq));
    ASSERT_EQ(0, KXsetCallback(model, record, rec));
  }
};

struct Case {
  const char *file;
  int method;
  double optimum;
};

const Case kCases[] = {
    {"afiro.mps", KX_METHOD_PRIMAL_SIMPLEX, -464.7531428571},
    {"afiro.mps", KX_METHOD_DUAL_SIMPLEX, -464.7531428571},
    {"sc50b.mps", KX_METHOD_PRIMAL_SIMPLEX, -70.0},
    {"sc50b.mps", KX_METHOD_DUAL_SIMPLEX, -70.0},
};

TEST(ProgressCallback, IterationsReportRunningFigures) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    Netlib t;
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(t.watch(c.file, &rec, 0.0));
    int status = 0;
    ASSERT_EQ(0, KXoptimize(t.model, c.method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    int iters = 0;
    double pobj = 0.0;
    ASSERT_EQ(0, KXgetInfo(t.model, KX_IINFO_SIM_ITER, &iters));
    ASSERT_EQ(0, KXgetInfo(t.model, KX_DINFO_POBJ, &pobj));
    EXPECT_NEAR(c.optimum, pobj, 1e-6 * std::fabs(c.optimum));
    ASSERT_GT(iters, 1);

    const int loc = c.method == KX_METHOD_PRIMAL_SIMPLEX ? KX_LOC_PRIMAL : KX_LOC_DUAL;
    // The calls end with the LP driver's and then KXoptimize's own.
    ASSERT_GE(rec.samples.size(), 3u);
    EXPECT_EQ(KX_LOC_SOLVE_END, rec.samples.back().location);
    EXPECT_EQ(loc, rec.samples[rec.samples.size() - 2].location);
    for (size_t k = rec.samples.size() - 2; k < rec.samples.size(); ++k) {
      const Sample &s = rec.samples[k];
      EXPECT_EQ(0, s.iterRc);
      EXPECT_EQ(iters, s.iter);
      EXPECT_DOUBLE_EQ(pobj, s.pobj);
    }

    // In the iteration loops: one call per iteration at the method's location, the
    // live count rising to the final one, the objective of the running basis.
    std::vector<Sample> loop(rec.samples.begin(), rec.samples.end() - 2);
    ASSERT_GE(static_cast<int>(loop.size()), iters / 2);
    int prev = -1;
    bool objectiveMoved = false, infeasibleSeen = false;
    for (const Sample &s : loop) {
      EXPECT_EQ(loc, s.location);
      ASSERT_EQ(0, s.iterRc);
      ASSERT_EQ(0, s.objRc);
      ASSERT_EQ(0, s.pinfRc);
      ASSERT_EQ(0, s.dinfRc);
      ASSERT_EQ(0, s.timeRc);
      EXPECT_GE(s.iter, prev);
      EXPECT_LE(s.iter, iters);
      EXPECT_GE(s.elapsed, 0);
      EXPECT_GE(s.pinf, 0.0);
      EXPECT_GE(s.dinf, 0.0);
      EXPECT_DOUBLE_EQ(s.pobj, s.dobj);
      EXPECT_EQ(0, s.curIterRc);
      EXPECT_EQ(s.iter, s.curIter);
      EXPECT_DOUBLE_EQ(s.pobj, s.subObj);
      prev = s.iter;
      if (std::fabs(s.pobj - loop.front().pobj) > 1e-6) objectiveMoved = true;
      if (s.pinf > 0.0 || s.dinf > 0.0) infeasibleSeen = true;
    }
    EXPECT_EQ(iters, loop.back().iter);
    EXPECT_NEAR(c.optimum, loop.back().pobj, 1e-6 * std::fabs(c.optimum));
    EXPECT_EQ(0.0, loop.back().pinf);
    EXPECT_EQ(0.0, loop.back().dinf);
    EXPECT_TRUE(objectiveMoved);
    EXPECT_TRUE(infeasibleSeen);  // both start from the slack basis, which is not optimal
  }
}

TEST(ProgressCallback, StopAnswerEndsTheSolveWithUserInterrupt) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(c.method));
    Netlib t;
    Recorder rec;
    rec.stopAfter = 3;
    ASSERT_NO_FATAL_FAILURE(t.watch(c.file, &rec, 0.0));
    int status = 0;
    EXPECT_EQ(KXERR_USER_INTERRUPT, KXoptimize(t.model, c.method, &status));
    EXPECT_EQ(KX_STATUS_LOADED, status);  // stopped before a result
    int err = 0;
    ASSERT_EQ(0, KXgetInfo(t.model, KX_IINFO_ERR_OPTIM, &err));
    EXPECT_EQ(KXERR_USER_INTERRUPT, err);
    // The stop came after the third iteration call: no further iteration ran.
    ASSERT_GE(rec.samples.size(), 3u);
    EXPECT_LE(rec.samples[2].iter, 3);
    int iters = -1;
    ASSERT_EQ(0, KXgetInfo(t.model, KX_IINFO_SIM_ITER, &iters));
    EXPECT_LE(iters, rec.samples[2].iter + 1);

    // Without the stop the same model solves to its optimum.
    rec.stopAfter = -1;
    ASSERT_EQ(0, KXsetModelIntParameter(t.model, KX_IPARAM_SOLVER_RESTART, 1));
    ASSERT_EQ(0, KXoptimize(t.model, c.method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
  }
}

TEST(ProgressCallback, FrequencyLimitsTheIterationCalls) {
  // With a negative frequency only the forced calls happen: the end of the simplex
  // run, the LP driver's and KXoptimize's.
  Netlib t;
  Recorder rec;
  ASSERT_NO_FATAL_FAILURE(t.watch("sc50b.mps", &rec, -1.0));
  int status = 0;
  ASSERT_EQ(0, KXoptimize(t.model, KX_METHOD_DUAL_SIMPLEX, &status));
  EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
  double obj = 0.0;
  ASSERT_EQ(0, KXgetObjective(t.model, &obj));
  EXPECT_NEAR(-70.0, obj, 1e-6 * 70.0);  // sc50b's known optimum
  int iters = 0;
  ASSERT_EQ(0, KXgetInfo(t.model, KX_IINFO_SIM_ITER, &iters));
  ASSERT_GT(iters, 5);
  EXPECT_LE(rec.samples.size(), 4u);
  EXPECT_EQ(KX_LOC_SOLVE_END, rec.samples.back().location);
}

TEST(ProgressCallback, ResolveOfPresolvedModelCallsTheCurrentCallback) {
  // The second solve re-uses the reduced model that presolve left behind.  It calls
  // the callback registered now: none after KXsetCallback(null), the new one after a
  // change, never the one registered for the first solve.
  const int methods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER};
  for (const int method : methods) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel t;
    ASSERT_NE(t.model, nullptr);
    ASSERT_EQ(0, KXreadMPSFile(t.model, data_path("afiro.mps").c_str(), 1));
    ASSERT_EQ(0, KXsetModelDouParameter(t.model, KX_DPARAM_CALLBACKFREQ, 0.0));
    Recorder first, second;
    ASSERT_EQ(0, KXsetCallback(t.model, record, &first));
    int status = 0;
    double obj = 0.0;
    ASSERT_EQ(0, KXoptimize(t.model, method, &status));
    ASSERT_FALSE(first.samples.empty());
    const size_t seen = first.samples.size();

    ASSERT_EQ(0, KXsetCallback(t.model, nullptr, nullptr));
    ASSERT_EQ(0, KXsetModelIntParameter(t.model, KX_IPARAM_SOLVER_RESTART, 1));
    ASSERT_EQ(0, KXoptimize(t.model, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    EXPECT_EQ(seen, first.samples.size());
    ASSERT_EQ(0, KXgetObjective(t.model, &obj));
    EXPECT_NEAR(-464.7531428571, obj, 1e-6 * 464.75);

    ASSERT_EQ(0, KXsetCallback(t.model, record, &second));
    ASSERT_EQ(0, KXsetModelIntParameter(t.model, KX_IPARAM_SOLVER_RESTART, 1));
    ASSERT_EQ(0, KXoptimize(t.model, method, &status));
    EXPECT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    EXPECT_EQ(seen, first.samples.size());
    ASSERT_FALSE(second.samples.empty());
    // The reduced solve's own calls reach the new callback too, not only the end call.
    EXPECT_NE(KX_LOC_SOLVE_END, second.samples.front().location);
  }
}

}  // namespace
