// Installing and deleting a host-supplied external LP solver: the required operations,
// the release of the solver's data, and the exit function handed on at installation.
#include <gtest/gtest.h>

#include "api_support.h"
#include "kavor.h"

namespace {

struct Counts {
  int releaseSolver = 0;
  int createTask = 0;
  int releaseTask = 0;
  int setExitFunc = 0;
  void *exitData = nullptr;
  void (*exitFunc)(void *, const char *, int, const char *) = nullptr;
};
Counts g;

void release_solver(void **data) {
  ++g.releaseSolver;
  *data = nullptr;
}
void *create_task(KXmodel, void *, int *err) {
  ++g.createTask;
  *err = 0;
  return nullptr;
}
void release_task(void **data, ExtSolverRecord *) {
  ++g.releaseTask;
  *data = nullptr;
}
using ext_stub::get_info;
using ext_stub::get_solution;
using ext_stub::load_basis;
using ext_stub::load_data;
using ext_stub::set_callback;
using ext_stub::set_dou;
using ext_stub::set_int;
using ext_stub::set_log;
int set_exit(KXenv, void *, void (*f)(void *, const char *, int, const char *), void *data) {
  ++g.setExitFunc;
  g.exitFunc = f;
  g.exitData = data;
  return 0;
}
void host_exit(void *, const char *, int, const char *) {}

// The operations a record must have, and optionally the others.
struct Ops {
  void *solverData;
  KXextCreateTaskFunc_t createTask = create_task;
  KXextReleaseTaskFunc_t releaseTask = release_task;
  KXextLoadDataFunc_t loadData = load_data;
  KXextLoadBasisFunc_t loadBasis = load_basis;
  KXextSetIntParamFunc_t setInt = set_int;
  KXextSetDouParamFunc_t setDou = set_dou;
  KXextOptimizeFunc_t optimize = ext_stub::optimize;
  KXextGetInfoFunc_t getInfo = get_info;
  KXextGetSolutionFunc_t getSolution = get_solution;
  KXextSetCallbackFunc_t setCallback = set_callback;
  KXextSetLogFuncFunc_t setLog = set_log;
  KXextSetExitFuncFunc_t setExit = nullptr;

  explicit Ops(void *data) : solverData(data) {}
  int install(KXenv env) const {
    return KXinstalExternalSolver(env, solverData, release_solver, createTask, releaseTask,
                                  loadData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, loadBasis, setInt, setDou, optimize, getInfo,
                                  getSolution, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, setExit, setCallback, setLog);
  }
};

class ExtSolver : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Counts();
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    if (env) KXdeleteEnv(&env);
  }
  KXenv env = nullptr;
  int data = 0;
};

TEST_F(ExtSolver, RequiredOperationsAndArguments) {
  // Each required operation, and the environment and the solver data, must be given.
  auto without = [&](auto field) {
    Ops ops(&data);
    ops.*field = nullptr;
    return ops.install(env);
  };
  EXPECT_EQ(without(&Ops::createTask), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::releaseTask), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::loadData), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::loadBasis), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::setInt), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::setDou), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::optimize), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::getInfo), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::getSolution), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::setCallback), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(without(&Ops::setLog), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(Ops(nullptr).install(env), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(Ops(&data).install(nullptr), KXERR_ILLEGAL_NULL_POINTER);
  // Nothing was installed, so nothing is released.
  EXPECT_EQ(KXdeleteExternalSolver(env), 0);
  EXPECT_EQ(g.releaseSolver, 0);
  EXPECT_EQ(KXdeleteExternalSolver(nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

TEST_F(ExtSolver, ReplacingAndDeletingReleaseTheSolverData) {
  // Optional operations (edits, BTRAN/FTRAN, spares, exit function) may be null.
  ASSERT_EQ(Ops(&data).install(env), 0);
  EXPECT_EQ(g.releaseSolver, 0);
  ASSERT_EQ(Ops(&data).install(env), 0);
  EXPECT_EQ(g.releaseSolver, 1);
  EXPECT_EQ(KXdeleteExternalSolver(env), 0);
  EXPECT_EQ(g.releaseSolver, 2);
  EXPECT_EQ(KXdeleteExternalSolver(env), 0);
  EXPECT_EQ(g.releaseSolver, 2);
  // The environment releases an installed solver when it is deleted.
  ASSERT_EQ(Ops(&data).install(env), 0);
  KXdeleteEnv(&env);
  EXPECT_EQ(g.releaseSolver, 3);
  // No model asked for a task, so none was made or released.
  EXPECT_EQ(g.createTask, 0);
  EXPECT_EQ(g.releaseTask, 0);
}

TEST_F(ExtSolver, ExitFunctionIsHandedOnAtInstallation) {
  int exitData = 0;
  Ops ops(&data);
  ops.setExit = set_exit;
  // Without an exit function in the environment nothing is handed on.
  ASSERT_EQ(ops.install(env), 0);
  EXPECT_EQ(g.setExitFunc, 0);
  ASSERT_EQ(KXsetEnvExitFunc(env, host_exit, &exitData), 0);
  const int afterSet = g.setExitFunc;  // the setter passes it to the installed solver
  EXPECT_EQ(afterSet, 1);
  ASSERT_EQ(ops.install(env), 0);
  EXPECT_EQ(g.setExitFunc, afterSet + 1);
  EXPECT_EQ(g.exitFunc, &host_exit);
  EXPECT_EQ(g.exitData, &exitData);
}

}  // namespace
