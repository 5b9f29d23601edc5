// A host engine installed as the external LP solver that really solves: each task keeps
// a private model in an environment of its own and solves it with KXoptimize.  A
// netlib model solved through it carries the engine's solution (values, duals,
// basis, objective, counts), progress reaches the host's callback with the engine's
// live figures, and a stop request ends the solve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

struct Engine {
  KXenv env = nullptr;
  int tasks = 0, loads = 0, solves = 0, released = 0;
};

struct Task {
  Engine *engine;
  KXmodel copy;
  KXmodel owner = nullptr;
  KXextProgressFunc_t progress = nullptr;
  void *progressData = nullptr;
  int location = -1;  // location of the running solve, -1 outside one
};

Task *task(void *data) { return static_cast<Task *>(data); }

// Progress of the private solve, relayed to the library's progress function.
int relay(KXmodel, int location, void *data) {
  Task *t = task(data);
  // Only the simplex iterations: the private solve's own end call is no progress of
  // the engine.
  if (!t->progress || (location != KX_LOC_PRIMAL && location != KX_LOC_DUAL)) return 0;
  t->location = location;
  const int r = t->progress(t->owner, location, t->progressData, t);
  return r < 0 ? 1 : 0;
}

void *create_task(KXmodel model, void *solverData, int *error) {
  auto *e = static_cast<Engine *>(solverData);
  KXmodel copy = KXcreateModel(e->env, error);
  if (!copy) return nullptr;
  ++e->tasks;
  Task *t = new Task{e, copy};
  t->owner = model;
  // The engine reports every iteration; the library's dispatcher applies the host's
  // callback frequency.
  (void)KXsetModelDouParameter(copy, KX_DPARAM_CALLBACKFREQ, 0.0);
  (void)KXsetCallback(copy, relay, t);
  return t;
}

void release_task(void **data, ExtSolverRecord *) {
  Task *t = task(*data);
  if (!t) return;
  ++t->engine->released;
  KXdeleteModel(&t->copy);
  delete t;
  *data = nullptr;
}

int load_data(KXmodel, void *data, int m, int n, int sense, double objConst, const double *c,
              const double *b, const char *types, int nnz, const int *starts, const int *lens,
              const double *vals, const int *rows, const double *l, const double *u) {
  ++task(data)->engine->loads;
  return KXloadLPData(task(data)->copy, m, n, sense, objConst, c, b, types, nnz, starts, lens,
                      vals, rows, l, u);
}

int load_basis(KXmodel, void *data, const int *cs, const int *rs) {
  return KXloadBasis(task(data)->copy, cs, rs);
}

int set_int(KXmodel, void *data, int id, int value) {
  (void)KXsetModelIntParameter(task(data)->copy, id, value);
  return 0;
}

int set_dou(KXmodel, void *data, int id, double value) {
  if (id != KX_DPARAM_CALLBACKFREQ) (void)KXsetModelDouParameter(task(data)->copy, id, value);
  return 0;
}

int optimize(KXmodel, void *data, int method, int *flag) {
  Task *t = task(data);
  ++t->engine->solves;
  const int r = KXoptimize(t->copy, method, flag);
  t->location = -1;
  return r == KXERR_USER_INTERRUPT ? 0 : r;
}

int get_info(KXmodel, void *data, int item, void *result) {
  Task *t = task(data);
  if (t->location >= 0) return KXgetCallbackInfo(t->copy, t->location, item, result);
  return KXgetInfo(t->copy, item, result);
}

int get_solution(KXmodel, void *data, int, int *ms, int *ps, int *ds, int *bs, int *cs, int *rs,
                 double *x, double *s, double *y, double *dj, double *pobj, double *dobj,
                 double *pinf, double *dinf) {
  KXmodel c = task(data)->copy;
  int rc = KXgetInfo(c, KX_IINFO_MODEL_STATUS, ms);
  if (!rc) rc = KXgetInfo(c, KX_IINFO_PRIMAL_STATUS, ps);
  if (!rc) rc = KXgetInfo(c, KX_IINFO_DUAL_STATUS, ds);
  if (!rc) rc = KXgetInfo(c, KX_IINFO_BASIC_STATUS, bs);
  if (!rc) rc = KXgetBasis(c, cs, rs);
  if (!rc) rc = KXgetPrimalSolution(c, x);
  if (!rc) rc = KXgetSlacks(c, s);
  if (!rc) rc = KXgetDualSolution(c, y);
  if (!rc) rc = KXgetReducedCosts(c, dj);
  if (!rc) rc = KXgetInfo(c, KX_DINFO_POBJ, pobj);
  if (!rc) rc = KXgetInfo(c, KX_DINFO_DOBJ, dobj);
  if (!rc) rc = KXgetInfo(c, KX_DINFO_PINFEAS, pinf);
  if (!rc) rc = KXgetInfo(c, KX_DINFO_DINFEAS, dinf);
  return rc;
}

int set_callback(KXmodel, void *data, KXextProgressFunc_t fn, void *fnData) {
  task(data)->progress = fn;
  task(data)->progressData = fnData;
  return 0;
}

int set_log(KXmodel, void *, KXextStreamFunc_t, void *) { return 0; }

struct HostProgress {
  std::vector<int> locations, iters;
  int stopAfter = -1;
};

int host_progress(KXmodel model, int location, void *data) {
  auto *h = static_cast<HostProgress *>(data);
  int it = -1;
  if (location == KX_LOC_PRIMAL || location == KX_LOC_DUAL) {
    EXPECT_EQ(0, KXgetCallbackInfo(model, location, KX_IINFO_SIM_ITER, &it));
    double obj = 0.0;
    EXPECT_EQ(0, KXgetCallbackInfo(model, location, KX_DINFO_POBJ, &obj));
  }
  h->locations.push_back(location);
  h->iters.push_back(it);
  return h->stopAfter >= 0 && static_cast<int>(h->locations.size()) >= h->stopAfter ? 1 : 0;
}

class ExternalRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    engine.env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    host.env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(KXinstalExternalSolver(host.env, &engine, nullptr, create_task, release_task,
                                     load_data, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, load_basis, set_int, set_dou, optimize, get_info,
                                     get_solution, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, set_callback, set_log),
              0);
    model = KXcreateModel(host.env, &rc);
    ASSERT_EQ(rc, 0);
    direct = KXcreateModel(host.env, &rc);
    ASSERT_EQ(rc, 0);
    // Solved without presolve, so that the engine's task holds the model as loaded and
    // a second solve re-optimises it.
    for (KXmodel m : {model, direct}) {
      ASSERT_EQ(KXreadMPSFile(m, data_path("afiro.mps").c_str(), 1), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
    }
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
  }
  void TearDown() override {
    if (model) KXdeleteModel(&model);
    if (direct) KXdeleteModel(&direct);
    if (host.env) KXdeleteEnv(&host.env);
    EXPECT_EQ(engine.tasks, engine.released);
    if (engine.env) KXdeleteEnv(&engine.env);
  }
  Engine engine;
  struct {
    KXenv env = nullptr;
  } host;
  KXmodel model = nullptr, direct = nullptr;
};

TEST_F(ExternalRoundTrip, EngineSolutionReachesTheModel) {
  int status = -1, directStatus = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(KXoptimize(direct, KX_METHOD_DUAL_SIMPLEX, &directStatus), 0);
  EXPECT_EQ(engine.tasks, 1);
  EXPECT_EQ(engine.loads, 1);
  EXPECT_EQ(engine.solves, 1);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(status, directStatus);

  const int n = 32, m = 27;
  double obj = 0.0, directObj = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  ASSERT_EQ(KXgetObjective(direct, &directObj), 0);
  EXPECT_NEAR(obj, -464.7531428571, 1e-6);
  EXPECT_DOUBLE_EQ(obj, directObj);
  std::vector<double> x(n), dx(n), y(m), dy(m), s(m), ds(m), dj(n), ddj(n);
  std::vector<int> cs(n), rs(m), dcs(n), drs(m);
  ASSERT_EQ(KXgetPrimalSolution(model, x.data()), 0);
  ASSERT_EQ(KXgetPrimalSolution(direct, dx.data()), 0);
  ASSERT_EQ(KXgetDualSolution(model, y.data()), 0);
  ASSERT_EQ(KXgetDualSolution(direct, dy.data()), 0);
  ASSERT_EQ(KXgetSlacks(model, s.data()), 0);
  ASSERT_EQ(KXgetSlacks(direct, ds.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(model, dj.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(direct, ddj.data()), 0);
  ASSERT_EQ(KXgetBasis(model, cs.data(), rs.data()), 0);
  ASSERT_EQ(KXgetBasis(direct, dcs.data(), drs.data()), 0);
  EXPECT_EQ(x, dx);
  EXPECT_EQ(y, dy);
  EXPECT_EQ(s, ds);
  EXPECT_EQ(dj, ddj);
  EXPECT_EQ(cs, dcs);
  EXPECT_EQ(rs, drs);

  int iters = -1, directIters = -2, method = -1;
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_SIM_ITER, &iters), 0);
  ASSERT_EQ(KXgetInfo(direct, KX_IINFO_SIM_ITER, &directIters), 0);
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_METHOD, &method), 0);
  EXPECT_EQ(iters, directIters);
  EXPECT_EQ(method, KX_METHOD_DUAL_SIMPLEX);

  // A second solve re-optimises the engine's kept task from its optimal basis.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(engine.loads, 1);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_SIM_ITER, &iters), 0);
  EXPECT_EQ(iters, 0);
  // Releasing the solver memory releases the task; the next solve loads the data again.
  KXfreeSolverMemory(model);
  EXPECT_EQ(engine.released, 1);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(engine.loads, 2);
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_NEAR(obj, -464.7531428571, 1e-6);
}

TEST_F(ExternalRoundTrip, ProgressCarriesTheEngineFiguresAndStops) {
  HostProgress h;
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(model, host_progress, &h), 0);
  // The engine's own figures, without the calls of a presolve stage around them.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_NEAR(obj, -464.7531428571, 1e-6);
  int iters = -1;
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_SIM_ITER, &iters), 0);
  ASSERT_GT(iters, 5);
  // The engine's iterations, then the LP driver's and KXoptimize's own calls.
  ASSERT_GT(h.locations.size(), static_cast<size_t>(iters / 2));
  EXPECT_EQ(KX_LOC_SOLVE_END, h.locations.back());
  int prev = -1;
  for (size_t k = 0; k + 1 < h.locations.size(); ++k) {
    EXPECT_EQ(KX_LOC_PRIMAL, h.locations[k]);
    EXPECT_GE(h.iters[k], prev);
    prev = h.iters[k];
  }
  EXPECT_EQ(iters, h.iters[h.iters.size() - 2]);
  EXPECT_GT(h.iters[h.iters.size() / 2], 0);

  // A stop request from the host ends the engine's solve and the call with 2023.
  h = HostProgress{};
  h.stopAfter = 3;
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_USER_INTERRUPT);
  EXPECT_NE(status, KX_STATUS_BASIC_OPTIMAL);
}

}  // namespace
