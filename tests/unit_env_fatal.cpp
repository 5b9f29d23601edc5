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
