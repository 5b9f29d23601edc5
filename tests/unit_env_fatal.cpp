#include <gtest/gtest.h>

#include <string>

#include "env/env.h"
#include "platform/msk/msk.h"

namespace {
struct ExitLog {
  int calls = 0;
  std::string file, message;
  int line = 0;
};
void on_exit(void *data, const char *file, int line, const char *message) {
  ExitLog *log = static_cast<ExitLog *>(data);
  ++log->calls;
  log->file = file;
  log->line = line;
  log->message = message;
}
}  // namespace

// A fatal error inside the interior-point layer reaches the host's exit function and
// returns: the library never ends the host's process.
TEST(EnvFatal, InteriorPointFatalErrorReachesHostAndReturns) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  ASSERT_NE(env->ipmEnv, nullptr);
  ExitLog log;
  ASSERT_EQ(KXsetEnvExitFunc(env, on_exit, &log), 0);
  msk_raise_fatal(env->ipmEnv, "engine.c", 42, "out of order");
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.file, "engine.c");
  EXPECT_EQ(log.line, 42);
  EXPECT_EQ(log.message, "out of order");
  // Without an exit function the handler writes to standard error and returns.
  ASSERT_EQ(KXsetEnvExitFunc(env, nullptr, nullptr), 0);
  testing::internal::CaptureStderr();
  msk_raise_fatal(env->ipmEnv, "engine.c", 7, "again");
  std::string text = testing::internal::GetCapturedStderr();
  // The simplex engine installed on the same layer environment registers its own
  // handler when the exit function is set; either notice ends up on standard error.
  EXPECT_NE(text.find("Fatal error in "), std::string::npos);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// Two tasks of one layer environment each report a fatal error to their own exit
// function; a task without one falls back to the environment's.
TEST(EnvFatal, EachTaskReportsToItsOwnExitFunction) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  ExitLog envLog, logA, logB;
  ASSERT_EQ(KXsetEnvExitFunc(env, on_exit, &envLog), 0);
  MSKtask_t a = nullptr, b = nullptr, c = nullptr;
  ASSERT_EQ(MSK_maketask(env->ipmEnv, 1, 1, &a), MSK_RES_OK);
  ASSERT_EQ(MSK_maketask(env->ipmEnv, 1, 1, &b), MSK_RES_OK);
  ASSERT_EQ(MSK_maketask(env->ipmEnv, 1, 1, &c), MSK_RES_OK);
  ASSERT_EQ(MSK_puttaskexitfunc(a, on_exit, &logA), MSK_RES_OK);
  ASSERT_EQ(MSK_puttaskexitfunc(b, on_exit, &logB), MSK_RES_OK);
  msk_raise_task_fatal(a, "a.c", 1, "in a");
  msk_raise_task_fatal(b, "b.c", 2, "in b");
  msk_raise_task_fatal(c, "c.c", 3, "in c");
  EXPECT_EQ(logA.calls, 1);
  EXPECT_EQ(logA.message, "in a");
  EXPECT_EQ(logB.calls, 1);
  EXPECT_EQ(logB.message, "in b");
  EXPECT_EQ(envLog.calls, 1);
  EXPECT_EQ(envLog.message, "in c");
  EXPECT_EQ(MSK_puttaskexitfunc(nullptr, on_exit, nullptr), MSK_RES_ERR_NULL_TASK);
  MSK_deletetask(&a);
  MSK_deletetask(&b);
  MSK_deletetask(&c);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}
