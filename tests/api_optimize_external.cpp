// KXoptimize through an installed external LP engine: what the driver hands the engine
// (data, parameters, callback frequency, basis), how it reads the engine's answer back
// (statuses outside the scale, basis normalisation, iteration counts) and how progress
// stops end the solve.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "kavor.h"

namespace {

// Replaces the LP engine by a scripted object, so that the tests see only the driver between
// KXoptimize and the engine's function table. The fixture installs the callbacks with its
// FakeEngine as solver data, and create_task returns that same object as the task, so every
// callback works on the fixture's fields. A test prepares the answer in those fields, runs
// KXoptimize and then checks both what the engine was told and what the model reports. Nothing is
// really solved: the prepared solution is returned whatever data or method arrives. The engine is
// installed before the model is created and switched on by a model parameter before the first
// solve.
constexpr double kInf = 1e30;

// A scripted engine: it records what it is told and answers with a prepared solution.
struct FakeEngine {
  // The last value received for each parameter id; count() on the map shows whether an id was sent
  // at all.
  std::map<int, int> ints;
  std::map<int, double> dous;
  // A copy taken when optimize starts, so values the driver sends afterwards cannot hide what was
  // in force during the solve.
  std::map<int, double> dousAtOptimize;
  int loads = 0, basisLoads = 0, optimizeCalls = 0, method = -1;
  // A load answered with loadError leaves the task without data; optimize notes every
  // call on such a task.
  int loadError = 0, optimizeWithoutData = 0;
  // Set by a successful load and cleared when the task is released, so it follows the life of the
  // data and not of this object.
  bool holdsData = false;
  std::vector<int> loadedCs, loadedRs;
  KXextProgressFunc_t progress = nullptr;
  void *progressData = nullptr;
  // Off by default, so a progress function that is registered is still not called unless a test
  // asks for it.
  bool callProgress = false;
  KXextStreamFunc_t stream = nullptr;
  // The solution it reports.
  int ms = KX_STATUS_BASIC_OPTIMAL, ps = KX_STATUS_BASIC_OPTIMAL, ds = KX_STATUS_OPTIMAL,
      bs = KX_STATUS_BASIC_OPTIMAL;
  // The optimum of the fixture's model at the vertex (4, 0): x1 and the slack of the second row
  // are basic, the slacks are 4 - 4 = 0 and 6 - 4 = 2, and the objective is -3*4 = -12.
  std::vector<int> cs{0, KX_BASTYPE_ATLO}, rs{KX_BASTYPE_ATLO, 1};
  std::vector<double> x{4, 0}, s{0, 2}, y{-3, 0}, dj{0, 1};
  // The iteration counts are doubles because get_info hands them out as doubles. The 7 is
  // arbitrary and only has to be recognised in the model's info.
  double pobj = -12.0, simIters = 7.0, barIters = 0.0;
};

FakeEngine *engine(void *data) { return static_cast<FakeEngine *>(data); }

// Allocates nothing: the task is the fixture's own object, so counters and settings survive a
// release and a new creation.
void *create_task(KXmodel, void *solverData, int *error) {
  *error = 0;
  return solverData;
}
// Forgets the loaded data and clears the caller's handle but frees nothing, since the fixture owns
// the object. An empty handle is accepted.
void release_task(void **data, ExtSolverRecord *) {
  if (*data) engine(*data)->holdsData = false;
  *data = nullptr;
}
int load_data(KXmodel, void *data, int, int, int, double, const double *, const double *,
              const char *, int, const int *, const int *, const double *, const int *,
              const double *, const double *) {
  FakeEngine *e = engine(data);
  // Counted before the error is returned, so failed loads are included.
  ++e->loads;
  if (e->loadError) return e->loadError;
  e->holdsData = true;
  return 0;
}
int load_basis(KXmodel, void *data, const int *cs, const int *rs) {
  FakeEngine *e = engine(data);
  ++e->basisLoads;
  // Copies exactly two entries each, which fits only the fixture's model of two columns and two
  // rows.
  e->loadedCs.assign(cs, cs + 2);
  e->loadedRs.assign(rs, rs + 2);
  return 0;
}
int set_int(KXmodel, void *data, int id, int value) {
  engine(data)->ints[id] = value;
  return 0;
}
int set_dou(KXmodel, void *data, int id, double value) {
  engine(data)->dous[id] = value;
  return 0;
}
int optimize(KXmodel model, void *data, int method, int *) {
  FakeEngine *e = engine(data);
  ++e->optimizeCalls;
  if (!e->holdsData) ++e->optimizeWithoutData;
  e->method = method;
  e->dousAtOptimize = e->dous;
  if (e->stream) e->stream(model, "engine line\n");
  // The progress function's answer is dropped and optimize still returns 0. A requested stop
  // therefore has to be noticed by the driver itself, not through this return code.
  if (e->callProgress && e->progress) e->progress(model, KX_LOC_PRIMAL, e->progressData, data);
  return 0;
}
// Answers two items, both written as doubles, and reports all others as not available.
int get_info(KXmodel, void *data, int item, void *result) {
  FakeEngine *e = engine(data);
  if (item == 1366) {
    *static_cast<double *>(result) = e->simIters;
    return 0;
  }
  if (item == 1365) {
    *static_cast<double *>(result) = e->barIters;
    return 0;
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}
// Copies the prepared answer, with the dual objective equal to the primal one and both
// infeasibilities zero. The arrays must hold at least two entries each.
int get_solution(KXmodel, void *data, int, int *ms, int *ps, int *ds, int *bs, int *cs, int *rs,
                 double *x, double *s, double *y, double *dj, double *pobj, double *dobj,
                 double *pinf, double *dinf) {
  FakeEngine *e = engine(data);
  *ms = e->ms, *ps = e->ps, *ds = e->ds, *bs = e->bs;
  for (int j = 0; j < 2; ++j) cs[j] = e->cs[j], x[j] = e->x[j], dj[j] = e->dj[j];
  for (int i = 0; i < 2; ++i) rs[i] = e->rs[i], s[i] = e->s[i], y[i] = e->y[i];
  *pobj = *dobj = e->pobj;
  *pinf = *dinf = 0.0;
  return 0;
}
int set_callback(KXmodel, void *data, KXextProgressFunc_t fn, void *fnData) {
  engine(data)->progress = fn;
  engine(data)->progressData = fnData;
  return 0;
}
// A null function is stored like any other, which is how a test can see that logging was
// withdrawn.
int set_log(KXmodel, void *data, KXextStreamFunc_t fn, void *) {
  engine(data)->stream = fn;
  return 0;
}

std::vector<std::string> g_log;
void log_line(KXmodel, const char *line, void *) { g_log.push_back(line); }

// Shared by all tests through progress_cb, so SetUp puts it back to 0 and a stop request cannot
// carry over.
int g_cbAnswer = 0;
int progress_cb(KXmodel, int, void *) { return g_cbAnswer; }

class ExternalEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    // The order of the arguments is the engine's function table; a null marks an entry this engine
    // does not provide.
    ASSERT_EQ(KXinstalExternalSolver(env, &fake, nullptr, create_task, release_task, load_data,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     load_basis, set_int, set_dou, optimize, get_info,
                                     get_solution, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, set_callback, set_log),
              0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    // min -3x1 - 2x2, x1 + x2 <= 4, x1 + 3x2 <= 6, x >= 0.
    const double c[] = {-3, -2}, b[] = {4, 6}, l[] = {0, 0}, u[] = {kInf, kInf};
    // Stored by columns: column 0 owns entries 0 and 1, column 1 owns entries 2 and 3, so vals
    // gives (1, 1) and (1, 3). The null after starts leaves out the separate column counts.
    const int starts[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
    const double vals[] = {1, 1, 1, 3};
    ASSERT_EQ(KXloadLPData(model, 2, 2, KX_MIN, 0.0, c, b, "LL", 4, starts, nullptr, vals, rows,
                           l, u),
              0);
    // Without presolve the engine is given the full model of two rows and two columns, the size
    // its arrays are written for.
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
    g_cbAnswer = 0;
  }
  // Model and environment go before the member fake is destroyed, so a release_task call made on
  // the way still finds its object.
  void TearDown() override {
    if (model) KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  int info_int(int item) {
    int v = -1;
    EXPECT_EQ(KXgetInfo(model, item, &v), 0);
    return v;
  }
  FakeEngine fake;
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

TEST_F(ExternalEngine, SolvesThroughTheEngineAndReadsItsSolution) {
  int status = -1;
  ASSERT_EQ(KXoptimize(model, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(fake.loads, 1);
  EXPECT_EQ(fake.optimizeCalls, 1);
  // The driver settles AUTO itself: the engine is told dual simplex.
  EXPECT_EQ(fake.method, KX_METHOD_DUAL_SIMPLEX);
  EXPECT_EQ(fake.basisLoads, 0);
  // Parameters handed over at load, then the solve settings.
  EXPECT_EQ(fake.ints.count(KX_IPARAM_LP_SCALE), 1u);
  EXPECT_EQ(fake.ints.count(KX_IPARAM_SOLVER_IUSOL), 1u);
  EXPECT_EQ(fake.ints[KX_IPARAM_SOLVER_USECUTOFFVAL], 0);
  EXPECT_EQ(fake.dous.count(KX_DPARAM_SOLVER_FEASTOL), 1u);
  EXPECT_EQ(fake.ints[KX_IPARAM_LP_PRELEVEL], 0);
  EXPECT_EQ(fake.dousAtOptimize[KX_DPARAM_CALLBACKFREQ], 1.0);  // no time limit
  EXPECT_EQ(fake.ints[KX_IPARAM_SOLVER_RESTART], 0);
  double x[2], obj = 0.0;
  ASSERT_EQ(KXgetPrimalSolution(model, x), 0);
  EXPECT_EQ(x[0], 4.0);
  ASSERT_EQ(KXgetObjective(model, &obj), 0);
  EXPECT_EQ(obj, -12.0);
  // The engine's 7.0 arrives as the integer 7.
  EXPECT_EQ(info_int(KX_IINFO_SIM_ITER), 7);
  EXPECT_EQ(info_int(KX_IINFO_METHOD), KX_METHOD_DUAL_SIMPLEX);

  // The engine keeps its data: the second solve re-optimises without a new load.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  // Still one load in total, although the method has changed.
  EXPECT_EQ(fake.loads, 1);
  EXPECT_EQ(fake.method, KX_METHOD_PRIMAL_SIMPLEX);
  // A restart request is passed on, and cleared after the solve.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  fake.ints.erase(KX_IPARAM_SOLVER_RESTART);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(fake.ints[KX_IPARAM_SOLVER_RESTART], 0);
  int restart = -1;
  ASSERT_EQ(KXgetModelIntParameter(model, KX_IPARAM_SOLVER_RESTART, &restart), 0);
  EXPECT_EQ(restart, 0);
}

TEST_F(ExternalEngine, CallbackFrequencyFollowsTheTimeLimit) {
  // Without a host callback the time limit alone decides and freq is ignored. With one, the host's
  // value is kept between 1 and the value of the limit: a limit of 500 gives 10, so 2 stays 2, 0.5
  // is raised to 1 and 30 is cut to 10.
  struct Case {
    double limit;
    bool callback;
    double freq;
    double want;
  } cases[] = {
      {5000, false, 0.5, 60}, {500, false, 0.5, 10}, {50, false, 0.5, 3}, {5, false, 0.5, 1},
      {500, true, 2.0, 2},    {500, true, 0.5, 1},   {500, true, 30, 10},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.limit);
    ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, k.limit), 0);
    ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, k.freq), 0);
    ASSERT_EQ(KXsetCallback(model, k.callback ? progress_cb : nullptr, nullptr), 0);
    ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
    EXPECT_EQ(fake.dousAtOptimize[KX_DPARAM_CALLBACKFREQ], k.want);
  }
}

TEST_F(ExternalEngine, ProgressStopsEndTheSolve) {
  fake.callProgress = true;
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = -1;
  // No host callback is set here, so the stop comes from the driver's own check when the engine
  // reports progress.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_TIME_LIMIT_REACHED);
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_LOADED);

  // Lifts the limit, which would otherwise end the next solve before the callback's answer could
  // be seen.
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, -1.0), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(model, progress_cb, nullptr), 0);
  g_cbAnswer = 1;
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_USER_INTERRUPT);
  // The engine had an optimal solution ready, but after a stop the model does not show it as its
  // status.
  EXPECT_EQ(info_int(KX_IINFO_PRIMAL_STATUS), KX_STATUS_LOADED);
}

TEST_F(ExternalEngine, StatusesOutsideTheScaleAreRejected) {
  fake.ms = 99;
  int status = -1;
  // The engine itself returned success; the error comes from the driver's check of the model
  // status.
  EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  int ps = -1;
  ASSERT_EQ(KXgetSolutionStatus(model, &ps), 0);
  EXPECT_EQ(ps, KX_STATUS_UNLOADED);

  // A dual or basis status outside the scale only marks that part as missing.
  fake.ms = KX_STATUS_BASIC_OPTIMAL;
  fake.ps = KX_STATUS_FEASIBLE;
  fake.bs = 0;
  fake.ds = 77;
  // The same engine now solves normally: the rejected answer does not block the next call.
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  EXPECT_EQ(info_int(KX_IINFO_DUAL_STATUS), KX_STATUS_UNLOADED);
  int cs[2], rs[2];
  EXPECT_EQ(KXgetBasis(model, cs, rs), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(ExternalEngine, BasisIsNormalised) {
  // Column 1 reported free at zero although it has a finite lower bound: superbasic.
  // Row 0 reported at its upper bound: at its bound; row 1 free with a zero slack.
  fake.cs = {0, KX_BASTYPE_FNUL};
  fake.rs = {KX_BASTYPE_ATUP, 1};
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  int cs[2], rs[2];
  ASSERT_EQ(KXgetBasis(model, cs, rs), 0);
  // The column has bounds 0 and infinity, so it is not free, and the code for a free column at
  // zero is replaced.
  EXPECT_EQ(cs[1], KX_BASTYPE_SBAS);
  EXPECT_EQ(rs[0], KX_BASTYPE_ATLO);
  EXPECT_EQ(rs[1], 1);
  // A basis whose basic count is not the row count is dropped.
  fake.cs = {0, 1};
  // Columns 0 and 1 and row 1 are now all basic, three entries for two rows.
  fake.rs = {KX_BASTYPE_ATLO, 2};
  ASSERT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, nullptr), 0);
  // The solve itself succeeded; only the basis is withheld.
  EXPECT_EQ(KXgetBasis(model, cs, rs), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(ExternalEngine, RecordBasisWarmStartsTheEngineAndLogReachesTheHost) {
  const int cs[] = {0, KX_BASTYPE_ATLO}, rs[] = {KX_BASTYPE_ATLO, 1};
  ASSERT_EQ(KXloadBasis(model, cs, rs), 0);
  ASSERT_EQ(KXsetModelLogfunc(model, log_line, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  g_log.clear();
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(fake.basisLoads, 1);
  EXPECT_EQ(fake.loadedCs, std::vector<int>(cs, cs + 2));
  EXPECT_EQ(fake.loadedRs, std::vector<int>(rs, rs + 2));
  bool seen = false;
  // The text must reach the host unchanged, with its newline.
  for (auto &l : g_log) seen = seen || l == "engine line\n";
  EXPECT_TRUE(seen);
  // At print level 0 the engine gets no log function.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, nullptr), 0);
  EXPECT_EQ(fake.stream, nullptr);
}

TEST_F(ExternalEngine, FailedLoadLeavesNoTaskForTheNextSolve) {
  // A cold start, and a warm start from a host basis, whose load into the engine fails.
  for (const bool warm : {false, true}) {
    SCOPED_TRACE(warm ? "warm start" : "cold start");
    // Drops the task left by the round before, so that each round has to load the data anew.
    KXfreeSolverMemory(model);
    fake.loads = fake.optimizeCalls = fake.optimizeWithoutData = 0;
    if (warm) {
      const int cs[] = {0, KX_BASTYPE_ATLO}, rs[] = {KX_BASTYPE_ATLO, 1};
      ASSERT_EQ(KXloadBasis(model, cs, rs), 0);
    }
    fake.loadError = KXERR_NOT_ENOUGH_MEMORY;
    int status = -1;
    // The engine's own error code is passed through to the caller.
    EXPECT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), KXERR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(fake.optimizeCalls, 0);
    // The next solve hands the data over again before the engine optimises.
    fake.loadError = 0;
    ASSERT_EQ(KXoptimize(model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    // One failed load and one successful load.
    EXPECT_EQ(fake.loads, 2);
    EXPECT_EQ(fake.optimizeCalls, 1);
    // Would be 1 if the driver kept the task after the failed load and optimised on it.
    EXPECT_EQ(fake.optimizeWithoutData, 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(model, &obj), 0);
    EXPECT_EQ(obj, -12.0);
  }
}

}  // namespace
