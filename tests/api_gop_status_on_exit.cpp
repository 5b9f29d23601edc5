// Every way out of a global solve writes the status argument: a stop request of the
// progress callback at any of its calls (the first ones land in the model reduction and
// in the build of the derived models, before the box search has a record), the smallest
// time, branch and iteration limits, an allocation that fails in the set-up, and a stop
// on a model that still holds the optimum of an earlier solve.  A status that claims a
// point comes with a point in the bounds no better than the optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_alloc_failure.h"
#include "api_instruct_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;
using kxinst::InstModel;

struct ExitCase {
  const char *name;
  InstModel model;
  double optimum;
};

// min x^4 - 3 x^2 + x over [-2, 2]: two local minima, the global one at x = -1.30084
// (the root of 4 x^3 - 6 x + 1 in [-2, -1]).
InstModel quartic() {
  InstModel q;
  q.nVars = 1;
  q.numbers = {4, 3, 2};
  q.objective.var(0).num(0).op(EP_POWER).num(1).var(0).num(2).op(EP_POWER).op(EP_MULTIPLY).op(EP_MINUS)
      .var(0).op(EP_PLUS);
  q.lower = {-2};
  q.upper = {2};
  q.start = {1};
  return q;
}

std::vector<ExitCase> cases() {
  return {{"nonconvex quartic", quartic(), -3.51390503893479},
          {"linear model", kxinst::small_lp(), 9.0}};
}

struct Counter {
  int calls = 0, stopAt = 0;
};

int progress(KXmodel, int, void *data) {
  Counter &c = *static_cast<Counter *>(data);
  return ++c.calls == c.stopAt || (c.stopAt > 0 && c.calls > c.stopAt) ? 1 : 0;
}

bool defined_status(int s) { return s >= KX_STATUS_OPTIMAL && s <= KX_STATUS_BOUNDED && s != 7; }

bool claims_point(int s) {
  return s == KX_STATUS_OPTIMAL || s == KX_STATUS_BASIC_OPTIMAL || s == KX_STATUS_FEASIBLE ||
         s == KX_STATUS_LOCAL_OPTIMAL;
}

struct Solved {
  int rc = -1, status = -1, calls = 0;
  double obj = 0.0;
};

// Solves a freshly loaded copy of the case under the given stop and limits.
Solved solve(ExitCase k, int stopAt, double timeLimit, double branchLimit, double iterLimit) {
  Solved out;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_EQ(k.model.load(m), 0);
  Counter c;
  c.stopAt = stopAt;
  EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(KXsetCallback(m, progress, &c), 0);
  if (timeLimit >= 0) { EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_GOP_TIMLIM, timeLimit), 0); }
  if (branchLimit >= 0) { EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_GOP_BRANCH_LIMIT, branchLimit), 0); }
  if (iterLimit >= 0) { EXPECT_EQ(KXsetModelDouParameter(m, KX_DPARAM_LP_ITRLMT, iterLimit), 0); }
  out.rc = KXsolveGOP(m, &out.status);
  out.calls = c.calls;
  if (claims_point(out.status)) {
    std::vector<double> x(static_cast<size_t>(k.model.nVars));
    EXPECT_EQ(KXgetPrimalSolution(m, x.data()), 0);
    for (int j = 0; j < k.model.nVars; ++j) {
      EXPECT_GE(x[j], k.model.lower[j] - 1e-7);
      EXPECT_LE(x[j], k.model.upper[j] + 1e-7);
    }
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_GOP_OBJ, &out.obj), 0);
    EXPECT_GE(out.obj, k.optimum - 1e-6 * (1 + std::fabs(k.optimum)));
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return out;
}

TEST(GopStatusOnExit, StopAtEveryCallWritesAStatus) {
  for (const ExitCase &k : cases()) {
    SCOPED_TRACE(k.name);
    const Solved full = solve(k, 0, -1, -1, -1);
    ASSERT_EQ(full.rc, 0);
    ASSERT_TRUE(full.status == KX_STATUS_OPTIMAL || full.status == KX_STATUS_BASIC_OPTIMAL) << full.status;
    EXPECT_NEAR(full.obj, k.optimum, 1e-6 * (1 + std::fabs(k.optimum)));
    // Every one of the first calls (reduction, derived models, set-up), then samples
    // across the rest of the solve up to a call it never reaches.
    for (int stopAt = 1; stopAt <= full.calls + 1; stopAt += stopAt < 30 ? 1 : full.calls / 10 + 1) {
      SCOPED_TRACE(stopAt);
      const Solved s = solve(k, stopAt, -1, -1, -1);
      ASSERT_TRUE(s.rc == 0 || s.rc == KXERR_USER_INTERRUPT) << s.rc;
      EXPECT_TRUE(defined_status(s.status)) << s.status;
      if (s.rc == KXERR_USER_INTERRUPT) { EXPECT_NE(s.status, KX_STATUS_OPTIMAL); }
    }
  }
}

TEST(GopStatusOnExit, SmallestLimitsWriteAStatus) {
  struct Limits {
    double time, branches, iterations;
  };
  const Limits table[] = {{0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}, {0, 0, 0}};
  for (const ExitCase &k : cases()) {
    SCOPED_TRACE(k.name);
    for (const Limits &l : table) {
      SCOPED_TRACE(testing::Message() << l.time << " " << l.branches << " " << l.iterations);
      const Solved s = solve(k, 0, l.time, l.branches, l.iterations);
      EXPECT_TRUE(defined_status(s.status)) << s.status << " rc " << s.rc;
      if (s.rc != 0) { EXPECT_NE(s.status, KX_STATUS_OPTIMAL); }
    }
  }
}

TEST(GopStatusOnExit, FailedAllocationWritesAStatus) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  ExitCase k = cases()[0];
  int failures = 0;
  // The allocations of the reduction, the derived models and the set-up, up to the
  // first local solve (whose outside solvers do not all survive a failed allocation).
  for (long a = 1; a <= 300; a += 3) {
    SCOPED_TRACE(a);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_EQ(k.model.load(m), 0);
    int status = -1, rc = -1;
    {
      kxtest::AllocFailure fail(a, true);
      rc = KXsolveGOP(m, &status);
    }
    if (rc != 0) ++failures;
    EXPECT_TRUE(defined_status(status)) << status << " rc " << rc;
    if (rc == KXERR_NOT_ENOUGH_MEMORY) { EXPECT_NE(status, KX_STATUS_OPTIMAL); }
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  EXPECT_GT(failures, 0);
}

// A stop before the new solve has a record of its own must not hand back the status of
// the earlier solve as if it were this one's.
TEST(GopStatusOnExit, StopOnASolvedModelReportsNoOldOptimum) {
  ExitCase k = cases()[0];
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_EQ(k.model.load(m), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  Counter c;
  c.stopAt = 1;
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(m, progress, &c), 0);
  status = -1;
  EXPECT_EQ(KXsolveGOP(m, &status), KXERR_USER_INTERRUPT);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

}  // namespace
