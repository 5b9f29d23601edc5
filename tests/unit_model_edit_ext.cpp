// Edits of a model that has an external LP solver's task: an operation that the
// solver offers keeps the task; a missing one releases it; a failing one returns its
// error after the data has changed, and leaves the model consistent: task and
// solver memory released, so that the next solve rebuilds them from the data.
#include <gtest/gtest.h>

#include "api_support.h"
#include "driver/ext_solver.h"
#include "driver/ext_solver_task.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"

namespace {

int token = 0, releases = 0, costCalls = 0;
void *create_task(KXmodel, void *, int *err) {
  *err = 0;
  return &token;
}
void release_task(void **data, ExtSolverRecord *) {
  ++releases;
  *data = nullptr;
}
int set_costs(KXmodel, void *, int, const int *, const double *) {
  ++costCalls;
  return 0;
}
int failing_rhs(KXmodel, void *, int, const int *, const double *) { return KXERR_INTERNAL_ERROR; }
int set_coefs(KXmodel, void *, int, int, const int *, const double *) { return 0; }
using ext_stub::get_info;
using ext_stub::get_solution;
using ext_stub::load_basis;
using ext_stub::load_data;
using ext_stub::set_callback;
using ext_stub::set_dou;
using ext_stub::set_int;
using ext_stub::set_log;
using ext_stub::optimize;

TEST(ModelEditExternal, TasksFollowTheSolversOperations) {
  EnvModel f;
  KXenv env = f.env;
  KXmodel m = f.model;
  const double c[2] = {1, 1}, b[1] = {1}, l[2] = {0, 0}, u[2] = {5, 5}, a[2] = {1, 1};
  const int beg[3] = {0, 1, 2}, rows[2] = {0, 0};
  ASSERT_EQ(KXloadLPData(m, 1, 2, KX_MIN, 0, c, b, "G", 2, beg, nullptr, a, rows, l, u), 0);
  ASSERT_EQ(KXinstalExternalSolver(env, &token, nullptr, create_task, release_task, load_data,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, load_basis,
                                   set_int, set_dou, optimize, get_info, get_solution, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   set_callback, set_log),
            0);
  ExtSolverRecord *ext = env->extSolver;
  ASSERT_NE(ext, nullptr);
  ext->setCosts = set_costs;
  ext->setRhs = failing_rhs;
  ext->setColumnCoefs = set_coefs;
  int err = 0;
  ASSERT_NE(opt_ext_task(m, &err), nullptr);

  // Offered: the task takes the edit and stays.
  const int j = 1, i = 0;
  const double v = 3;
  ASSERT_EQ(KXmodifyObjective(m, 1, &j, &v), 0);
  EXPECT_EQ(costCalls, 1);
  EXPECT_EQ(m->pExtSolverData, &token);
  ASSERT_EQ(KXmodifyAj(m, 0, 1, &i, &v), 0);
  EXPECT_EQ(m->pExtSolverData, &token) << "the task survives the solver-memory release";
  // Failing: the error comes back, the data is changed and the task is gone.
  const double nb = 2;
  EXPECT_EQ(KXmodifyRHS(m, 1, &i, &nb), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(m->pExtSolverData, nullptr);
  EXPECT_EQ(m->pSimplexWork, nullptr);
  double got = 0;
  char t = 0;
  ASSERT_EQ(KXgetConstraintDatai(m, 0, &t, nullptr, &got), 0);
  EXPECT_EQ(got, 2);
  // Missing: the task is released.
  ASSERT_NE(opt_ext_task(m, &err), nullptr);
  const int before = releases;
  ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &v), 0);
  EXPECT_EQ(m->pExtSolverData, nullptr);
  EXPECT_EQ(releases, before + 1);
}

}  // namespace
