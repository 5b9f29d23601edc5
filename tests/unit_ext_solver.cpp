// The per-model data of an installed external LP solver: made on demand, released
// with the solver memory and the model, and dropped from every model when the solver
// is replaced or deleted.
#include <gtest/gtest.h>

#include <set>

#include "api_support.h"
#include "driver/ext_solver.h"
#include "driver/ext_solver_task.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"
#include "env/options/lp_options.h"

namespace {

// Shared between the two task callbacks and the tests. live holds the tokens handed out and not
// yet released, so a task that is never released shows up as a leftover entry.
struct Counts {
  int createTask = 0;
  int releaseTask = 0;
  int failCreate = 0;  // error code createTask reports
  std::set<void *> live;
  int tokens[8] = {0};
  int next = 0;
};
Counts g;

void *create_task(KXmodel, void *, int *err) {
  ++g.createTask;
  // A task is just the address of one of eight ints, whose value is never read. The index wraps,
  // so a ninth creation in one test would repeat an address and live, being a set, would merge the
  // two.
  void *task = &g.tokens[g.next++ % 8];
  // The token is recorded and returned even when failCreate reports an error, so a failed creation
  // still leaves something to release.
  g.live.insert(task);
  *err = g.failCreate;
  return task;
}
void release_task(void **data, ExtSolverRecord *) {
  ++g.releaseTask;
  g.live.erase(*data);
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
using ext_stub::optimize;

int solver_data = 0;

int install(KXenv env) {
  return KXinstalExternalSolver(env, &solver_data, nullptr, create_task, release_task, load_data,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, load_basis, set_int,
                                set_dou, optimize, get_info, get_solution, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, set_callback,
                                set_log);
}

class ExtTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    // g outlives the single test, so the counters and failCreate are reset before each one.
    g = Counts();
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    for (KXmodel &m : models) {
      m = KXcreateModel(env, &rc);
      ASSERT_EQ(rc, 0);
    }
  }
  // Models go before the environment they were created in. Only then must live be empty, which
  // checks every test for unreleased tasks; the null check skips a handle that was cleared or
  // never filled.
  void TearDown() override {
    for (KXmodel &m : models)
      if (m) KXdeleteModel(&m);
    if (env) KXdeleteEnv(&env);
    EXPECT_TRUE(g.live.empty());
  }
  KXenv env = nullptr;
  KXmodel models[3] = {nullptr, nullptr, nullptr};
};

TEST_F(ExtTasks, TaskIsMadeOnceAndKeptInTheModel) {
  int err = -1;
  // Environment creation installs the interior-point layer's simplex engine.
  ASSERT_EQ(KXdeleteExternalSolver(env), 0);
  EXPECT_EQ(opt_ext_task(models[0], &err), nullptr);
  EXPECT_EQ(err, KXERR_INFORMATION_NOT_AVAILABLE);  // no solver installed
  ASSERT_EQ(install(env), 0);
  void *task = opt_ext_task(models[0], &err);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(models[0]->pExtSolverData, task);
  // The second request returns the stored pointer, and createTask staying at 1 shows the callback
  // was not run again.
  EXPECT_EQ(opt_ext_task(models[0], &err), task);
  EXPECT_EQ(g.createTask, 1);
  // The solver memory release drops the task.
  KXfreeSolverMemory(models[0]);
  EXPECT_EQ(models[0]->pExtSolverData, nullptr);
  EXPECT_EQ(g.releaseTask, 1);
}

TEST_F(ExtTasks, FailedCreationKeepsNothing) {
  ASSERT_EQ(install(env), 0);
  g.failCreate = KXERR_NOT_ENOUGH_MEMORY;
  int err = 0;
  EXPECT_EQ(opt_ext_task(models[1], &err), nullptr);
  EXPECT_EQ(err, KXERR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(models[1]->pExtSolverData, nullptr);
  // The callback returned a token along with its error, so that token has to be given back through
  // the release callback.
  EXPECT_EQ(g.releaseTask, 1);
}

TEST_F(ExtTasks, ReinstallingReleasesEveryTaskAndSwitchesTheirModelsOff) {
  ASSERT_EQ(install(env), 0);
  // All three models switch the external solver on, but only 0 and 2 get a task below, leaving
  // model 1 as the control case.
  for (KXmodel m : models) ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
  int err = 0;
  ASSERT_NE(opt_ext_task(models[0], &err), nullptr);
  ASSERT_NE(opt_ext_task(models[2], &err), nullptr);
  ASSERT_EQ(install(env), 0);
  EXPECT_EQ(g.releaseTask, 2);
  int use = -1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(models[i]->pExtSolverData, nullptr);
    ASSERT_EQ(KXgetModelIntParameter(models[i], KX_IPARAM_SPLEX_USE_EXTERNAL, &use), 0);
    EXPECT_EQ(use, i == 1 ? 1 : 0) << i;  // a model without a task keeps its setting
  }
  // Deleting the solver does the same; a model deleted with a task releases it.
  ASSERT_NE(opt_ext_task(models[1], &err), nullptr);
  ASSERT_NE(opt_ext_task(models[2], &err), nullptr);
  KXdeleteModel(&models[2]);
  // Two releases from the reinstall plus the one for models[2] make 3; models[1] still holds its
  // task until the solver is deleted, which makes 4.
  EXPECT_EQ(g.releaseTask, 3);
  ASSERT_EQ(KXdeleteExternalSolver(env), 0);
  EXPECT_EQ(g.releaseTask, 4);
  EXPECT_EQ(env->extSolver, nullptr);
  ASSERT_EQ(KXgetModelIntParameter(models[1], KX_IPARAM_SPLEX_USE_EXTERNAL, &use), 0);
  EXPECT_EQ(use, 0);
}

}  // namespace
