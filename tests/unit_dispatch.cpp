/*
 * Drives env_callback_dispatch and checks how callback frequency, the forced flag, stop requests,
 * the time limit and a pending SIGINT combine into one result: 0 to go on, 1 for the time limit,
 * negative for a stop. Each test builds its own zeroed model and options, and most hang a CallLog
 * on the model through pvCbData, which progress fills in and takes its answer from. The break flag
 * lives outside the fixture, so the last test has to consume it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

#include "model/model.h"
#include "runtime/callback.h"
#include "env/options/lp_options.h"

namespace {

struct Fixture {
  // The model points at this object's own opts, so a copied Fixture would still use the options of
  // the original. Stamping the last callback with the current time keeps a long frequency from
  // counting as already elapsed.
  Fixture() {
    std::memset(static_cast<void *>(&model), 0, sizeof(model));
    std::memset(static_cast<void *>(&opts), 0, sizeof(opts));
    model.pLpOptions = &opts;
    model.tsLastCallback = tim_clock_now();
    opts.dCallbackFreq = -1.0;
  }
  KXmodelRec model;
  LpOptions opts;
};

struct CallLog {
  int calls = 0;
  int ret = 0;
  // -100 means not called yet; -1 could not serve, since a test expects it as a real location.
  int lastLoc = -100;
  int locDuringCall = -100;
};

int progress(KXmodel m, int loc, void *data) {
  CallLog *log = static_cast<CallLog *>(data);
  ++log->calls;
  log->lastLoc = loc;
  log->locDuringCall = m->nCbLocation;
  return log->ret;
}

}  // namespace

TEST(Dispatch, FrequencyControlsProgressCalls) {
  Fixture f;
  CallLog log;
  f.model.pfCallback = progress;
  f.model.pvCbData = &log;
  f.model.nSolverLocation = -1;
  TimeStamp start = tim_now();
  // Negative frequency: only forced calls reach the callback.
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_PRIMAL, 0), 0);
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_DUAL, 1), 0);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.lastLoc, KX_LOC_DUAL);
  EXPECT_EQ(log.locDuringCall, -1);  // the solver location is visible inside the call
  EXPECT_EQ(f.model.nCbLocation, 0);
  // Frequency 0: every call reaches it.
  f.opts.dCallbackFreq = 0.0;
  for (int i = 0; i < 3; ++i) env_callback_dispatch(&f.model, start, -1.0, KX_LOC_MIP, 0);
  // One forced call from before plus the three unforced ones.
  EXPECT_EQ(log.calls, 4);
  // A long frequency suppresses unforced calls.
  f.opts.dCallbackFreq = 1000.0;
  env_callback_dispatch(&f.model, start, -1.0, KX_LOC_MIP, 0);
  EXPECT_EQ(log.calls, 4);
}

TEST(Dispatch, StopRequestsAndTimeLimitRank) {
  Fixture f;
  CallLog log;
  f.model.pfCallback = progress;
  f.model.pvCbData = &log;
  f.opts.dCallbackFreq = 0.0;
  TimeStamp start = tim_now();
  struct Case {
    int ret;
    double limit;
    int expected;
  } cases[] = {
      {5, -1.0, -5},   // either sign of a stop request becomes negative
      {-5, -1.0, -5},
      {0, 0.0, 1},     // a limit of 0 is reached at once; the callback still runs
      {3, 0.0, -3},    // a stop request outranks the time limit
      {0, 1e6, 0},
  };
  for (const Case &c : cases) {
    log.ret = c.ret;
    // The log is shared by the cases, so each compares against its own starting count.
    int before = log.calls;
    EXPECT_EQ(env_callback_dispatch(&f.model, start, c.limit, KX_LOC_PRIMAL, 0), c.expected)
        << "ret " << c.ret << " limit " << c.limit;
    EXPECT_EQ(log.calls, before + 1);
  }
}

TEST(Dispatch, TimeLimitMeasuredFromStart) {
  Fixture f;
  TimeStamp start = tim_now();
  TimeStamp earlier = start;
  // Moving the start back avoids sleeping: ten elapsed seconds pass a limit of 5 but not one of
  // 60, with no callback installed.
  earlier.seconds -= 10;  // a solve that began ten seconds ago
  EXPECT_EQ(env_callback_dispatch(&f.model, earlier, 5.0, KX_LOC_PRIMAL, 0), 1);
  EXPECT_EQ(env_callback_dispatch(&f.model, earlier, 60.0, KX_LOC_PRIMAL, 0), 0);
}

TEST(Dispatch, SolveEndInBranchAndBoundCallsNoCallback) {
  Fixture f;
  CallLog log;
  f.model.pfCallback = progress;
  f.model.pvCbData = &log;
  f.opts.nBnbMode = 1;
  log.ret = 1;
  TimeStamp start = tim_now();
  // Had the callback run, its 1 would have come back as -1; the result 1 comes from the time limit
  // alone.
  EXPECT_EQ(env_callback_dispatch(&f.model, start, 0.0, KX_LOC_SOLVE_END, 1), 1);
  EXPECT_EQ(log.calls, 0);
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_MIP, 1), -1);
  EXPECT_EQ(log.calls, 1);
}

TEST(Dispatch, UserBreakReportedOnlyWhenAllowed) {
  Fixture f;
  TimeStamp start = tim_now();
  env_install_break_handler();
  // The handler must be installed first, as the default action of SIGINT ends the process; raise
  // returns only after the handler has run.
  std::raise(SIGINT);
  EXPECT_EQ(env_user_break_flag(), 1);
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_PRIMAL, 0), 0);
  EXPECT_EQ(env_user_break_flag(), 1);  // stays pending for a model that allows breaks
  f.opts.nAllowCtrlBreak = 1;
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_PRIMAL, 0), -1);
  EXPECT_EQ(env_user_break_flag(), 0);
  EXPECT_EQ(env_callback_dispatch(&f.model, start, -1.0, KX_LOC_PRIMAL, 0), 0);
  std::signal(SIGINT, SIG_DFL);
}
