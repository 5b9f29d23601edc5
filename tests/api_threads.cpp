// Two models solved at once on two threads, in one environment and in two, by the
// primal and dual simplex and the barrier, with presolve off and on: each ends at its
// own optimum; the process-wide break flag meets a parameter change on another thread
// without a race; a reduced model and its source are deleted on two threads at once, or
// one is solved while the other calls the host back, or the source is deleted while the
// reduced model is solved.
// The build with -DKAVOR_TSAN=ON runs these under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>

#include "api_support.h"

namespace {

std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

struct Solve {
  const char *file;
  double optimum;
  int rc = -1, status = -1;
  double obj = 0.0;
};

// Both threads of a test start their solves together, so that the solves overlap.
struct StartGate {
  std::atomic<int> waiting{2};
  void pass() {
    waiting.fetch_sub(1);
    while (waiting.load() > 0) std::this_thread::yield();
  }
};

// Reads, solves and queries a model, with presolve off and on, each twice; everything
// the thread touches is its own model.  A failure ends the rounds with its result.
void solve(KXmodel m, int method, Solve *s, StartGate *gate) {
  s->rc = KXreadMPSFile(m, data_path(s->file).c_str(), 1);
  gate->pass();
  if (s->rc) return;
  // A progress callback and a log function on each, so that the dispatch runs too.
  (void)KXsetCallback(m, [](KXmodel, int, void *) { return 0; }, nullptr);
  (void)KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0);
  (void)KXsetModelLogfunc(m, [](KXmodel, const char *, void *) {}, nullptr);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 2);
  for (int preLevel : {0, 510, 0, 510}) {
    s->rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, preLevel);
    if (s->rc == 0) KXfreeSolverMemory(m);
    if (s->rc == 0) s->rc = KXoptimize(m, method, &s->status);
    if (s->rc == 0) s->rc = KXgetObjective(m, &s->obj);
    if (s->rc != 0 || std::abs(s->obj - s->optimum) > 1e-6 * (1.0 + std::abs(s->optimum))) return;
  }
}

void expect_optimal(const Solve &s) {
  SCOPED_TRACE(s.file);
  EXPECT_EQ(s.rc, 0);
  EXPECT_TRUE(s.status == KX_STATUS_BASIC_OPTIMAL || s.status == KX_STATUS_OPTIMAL) << s.status;
  EXPECT_NEAR(s.obj, s.optimum, 1e-6 * (1.0 + std::abs(s.optimum)));
}

const int kMethods[] = {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER};

TEST(Threads, TwoModelsOfOneEnvironment) {
  for (int method : kMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel a = KXcreateModel(env, &err), b = KXcreateModel(env, &err);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Solve sa{"afiro.mps", -464.7531428571}, sb{"sc50b.mps", -70.0};
    StartGate gate;
    std::thread ta(solve, a, method, &sa, &gate), tb(solve, b, method, &sb, &gate);
    ta.join();
    tb.join();
    expect_optimal(sa);
    expect_optimal(sb);
    EXPECT_EQ(KXdeleteModel(&a), 0);
    EXPECT_EQ(KXdeleteModel(&b), 0);
    EXPECT_EQ(KXdeleteEnv(&env), 0);
  }
}

TEST(Threads, TwoModelsOfTwoEnvironments) {
  for (int method : kMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel one, two;
    ASSERT_NE(one.model, nullptr);
    ASSERT_NE(two.model, nullptr);
    Solve sa{"sc50b.mps", -70.0}, sb{"afiro.mps", -464.7531428571};
    StartGate gate;
    std::thread ta(solve, one.model, method, &sa, &gate), tb(solve, two.model, method, &sb, &gate);
    ta.join();
    tb.join();
    expect_optimal(sa);
    expect_optimal(sb);
  }
}

// Models created and deleted on several threads at once in one environment: its model
// list stays whole.
TEST(Threads, ModelsComeAndGoInOneEnvironment) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  auto churn = [env] {
    for (int k = 0; k < 50; ++k) {
      int e = 0;
      KXmodel m = KXcreateModel(env, &e);
      if (m) KXdeleteModel(&m);
    }
  };
  std::thread t1(churn), t2(churn), t3(churn);
  t1.join();
  t2.join();
  t3.join();
  int count = -1;
  EXPECT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// A reduced model and its source, deleted at the same moment on two threads: each
// deletion writes the other's links (the source's chain of reduced models, the reduced
// model's link to its source), so the two must not overlap.  Rounds repeat the race;
// the environment ends with no model left.
TEST(Threads, ReducedModelAndSourceDeletedTogether) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    KXmodel src = KXcreateModel(env, &err);
    ASSERT_NE(src, nullptr);
    ASSERT_EQ(KXreadMPIFile(src, data_path("mpi/demo.mpi").c_str()), 0);
    KXmodel red = nullptr;
    int status = -1;
    ASSERT_EQ(KXmodelReduction(&red, src, &status), 0);
    ASSERT_EQ(status, KX_STATUS_LOADED);
    ASSERT_NE(red, nullptr);
    StartGate gate;
    int rcSrc = -1, rcRed = -1;
    std::thread a([&] {
      gate.pass();
      rcSrc = KXdeleteModel(&src);
    });
    std::thread b([&] {
      gate.pass();
      rcRed = KXdeleteModel(&red);
    });
    a.join();
    b.join();
    EXPECT_EQ(rcSrc, 0);
    EXPECT_EQ(rcRed, 0);
  }
  int count = -1;
  EXPECT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// A reduced model is the host's own model: while its solve sits in the host's progress
// callback on one thread, its source is solved, re-set and released on another.  The
// callback on the reduced model holds nothing of the other thread, so none of those
// calls is refused and the source ends at the optimum it has alone.
TEST(Threads, SourceSolvedWhileReducedModelCallsBack) {
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  KXmodel src = em.model;
  ASSERT_EQ(KXreadMPIFile(src, data_path("mpi/demo.mpi").c_str()), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(src, KX_METHOD_NLP, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  double alone = 0.0;
  ASSERT_EQ(KXgetObjective(src, &alone), 0);
  KXmodel red = nullptr;
  ASSERT_EQ(KXmodelReduction(&red, src, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  ASSERT_NE(red, nullptr);
  struct Handshake {
    std::atomic<int> inCallback{0}, release{0};
  } hs;
  ASSERT_EQ(KXsetCallback(red,
                          [](KXmodel, int, void *data) {
                            auto *h = static_cast<Handshake *>(data);
                            if (h->inCallback.exchange(1) == 0)
                              while (h->release.load() == 0) std::this_thread::yield();
                            return 0;
                          },
                          &hs),
            0);
  ASSERT_EQ(KXsetModelDouParameter(red, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  int redRc = -1, redStatus = -1;
  std::thread reduced([&] { redRc = KXoptimize(red, KX_METHOD_NLP, &redStatus); });
  while (hs.inCallback.load() == 0) std::this_thread::yield();
  KXfreeSolverMemory(src);
  const int senseRc = KXsetModelIntParameter(src, KX_IPARAM_OBJSENSE, KX_MIN);
  status = -1;
  const int solveRc = KXoptimize(src, KX_METHOD_NLP, &status);
  double obj = 0.0;
  const int objRc = KXgetObjective(src, &obj);
  hs.release.store(1);
  reduced.join();
  EXPECT_EQ(senseRc, 0);
  EXPECT_EQ(solveRc, 0);
  EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_EQ(objRc, 0);
  EXPECT_NEAR(obj, alone, 1e-7 * (1.0 + std::abs(alone)));
  EXPECT_EQ(redRc, 0);
  EXPECT_EQ(KXdeleteModel(&red), 0);
}

// The source of a reduced model is deleted while the reduced model's solve sits in the
// host's progress callback on another thread.  The solve still reads the source through
// its links (its parent's callbacks, its root's log function), so the deletion leaves
// the source to the solve, which frees it at its end: the solve ends at the optimum,
// and models made meanwhile, which could take the source's record, hear nothing of it.
struct SolveKind {
  const char *name;
  int (*solve)(KXmodel, int *);
  int status;
  int objItem;  // where the objective is read; 0 for the LP/NLP objective
  double optimum;
};

// demo.mpi: min x0^2 + x1 with x0 + x1 >= 1 and x1 integer in [0, 10].  The local
// solver relaxes the integrality (best point x0 = x1 = 0.5); the global one keeps it.
const SolveKind kReducedSolves[] = {
    {"nlp", [](KXmodel m, int *st) { return KXoptimize(m, KX_METHOD_NLP, st); },
     KX_STATUS_LOCAL_OPTIMAL, 0, 0.75},
    {"global", KXsolveGOP, KX_STATUS_OPTIMAL, KX_DINFO_GOP_OBJ, 1.0},
};

struct Lines {
  std::atomic<int> count{0};
};

void count_line(KXmodel, const char *, void *data) { static_cast<Lines *>(data)->count++; }

TEST(Threads, SourceDeletedWhileReducedModelSolves) {
  for (const SolveKind &kind : kReducedSolves) {
    SCOPED_TRACE(kind.name);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel src = KXcreateModel(env, &err);
    ASSERT_NE(src, nullptr);
    ASSERT_EQ(KXreadMPIFile(src, data_path("mpi/demo.mpi").c_str()), 0);
    struct Handshake {
      std::atomic<int> armed{0}, inCallback{0}, release{0};
    } hs;
    // The reduced model takes the source's callbacks and print levels.  The callback
    // waits in the reduced model's solve (the reduction calls it too, unarmed).
    ASSERT_EQ(KXsetCallback(src,
                            [](KXmodel, int, void *data) {
                              auto *h = static_cast<Handshake *>(data);
                              if (h->armed.load() && h->inCallback.exchange(1) == 0)
                                while (h->release.load() == 0) std::this_thread::yield();
                              return 0;
                            },
                            &hs),
              0);
    ASSERT_EQ(KXsetModelDouParameter(src, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    Lines ownLines, strangerLines;
    ASSERT_EQ(KXsetModelLogfunc(src, count_line, &ownLines), 0);
    ASSERT_EQ(KXsetModelIntParameter(src, KX_IPARAM_GOP_PRINTLEVEL, 2), 0);
    KXmodel red = nullptr;
    int status = -1;
    ASSERT_EQ(KXmodelReduction(&red, src, &status), 0);
    ASSERT_EQ(status, KX_STATUS_LOADED);
    ASSERT_NE(red, nullptr);

    hs.armed.store(1);
    int solveRc = -1, solveStatus = -1;
    std::thread solving([&] { solveRc = kind.solve(red, &solveStatus); });
    while (hs.inCallback.load() == 0) std::this_thread::yield();
    const int deleteRc = KXdeleteModel(&src);
    KXmodel strangers[2] = {KXcreateModel(env, &err), KXcreateModel(env, &err)};
    for (KXmodel s : strangers)
      if (s) (void)KXsetModelLogfunc(s, count_line, &strangerLines);
    hs.release.store(1);
    solving.join();

    EXPECT_EQ(deleteRc, 0);
    EXPECT_EQ(src, nullptr);
    EXPECT_EQ(solveRc, 0);
    EXPECT_EQ(solveStatus, kind.status);
    double obj = 0.0;
    EXPECT_EQ(kind.objItem ? KXgetInfo(red, kind.objItem, &obj) : KXgetObjective(red, &obj), 0);
    EXPECT_NEAR(obj, kind.optimum, 1e-6);
    EXPECT_EQ(strangerLines.count.load(), 0);
    // The source is gone once the solve is over: the reduced model stands alone.
    KXmodel parent = red;
    EXPECT_EQ(KXgetInfo(red, -99999, &parent), 0);
    EXPECT_EQ(parent, nullptr);
    int count = -1;
    EXPECT_EQ(KXgetEnvModelCount(env, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(KXdeleteModel(&red), 0);
    for (KXmodel &s : strangers) EXPECT_EQ(KXdeleteModel(&s), 0);
    EXPECT_EQ(KXdeleteEnv(&env), 0);
  }
}

// The console break flag is one for the process: a thread that switches breaks on for
// its own model (which clears the flag) meets a solve on another thread, in another
// environment, that polls the flag.  The solve's first progress call waits until the
// switch is done, so that its later polls come after it; the flags between the threads
// are relaxed, so they order nothing of the library's own accesses.
TEST(Threads, BreakSwitchBesideSolve) {
  EnvModel solving, switching;
  ASSERT_NE(solving.model, nullptr);
  ASSERT_NE(switching.model, nullptr);
  KXmodel m = solving.model;
  ASSERT_EQ(KXreadMPSFile(m, data_path("sc50b.mps").c_str(), 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_ALLOW_CNTRLBREAK, 1), 0);
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  struct Handshake {
    std::atomic<int> solveRunning{0}, switched{0};
  } hs;
  ASSERT_EQ(KXsetCallback(m,
                          [](KXmodel, int, void *data) {
                            auto *h = static_cast<Handshake *>(data);
                            if (h->solveRunning.exchange(1, std::memory_order_relaxed) == 0)
                              while (h->switched.load(std::memory_order_relaxed) == 0)
                                std::this_thread::yield();
                            return 0;
                          },
                          &hs),
            0);
  int switchRc = -1;
  std::thread switcher([&] {
    while (hs.solveRunning.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    switchRc = KXsetModelIntParameter(switching.model, KX_IPARAM_ALLOW_CNTRLBREAK, 1);
    hs.switched.store(1, std::memory_order_relaxed);
  });
  int status = -1;
  const int rc = KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status);
  switcher.join();
  std::signal(SIGINT, SIG_DFL);
  EXPECT_EQ(switchRc, 0);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, -70.0, 1e-6 * 71.0);
}

}  // namespace
