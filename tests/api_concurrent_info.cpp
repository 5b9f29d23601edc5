// KX_IINFO_CONCURRENT_OPTIMIZER tells which optimizer delivered the solution of a
// concurrent interior-point solve.  It answers after every such solve, whether the
// model was solved itself or through its presolved model, and is not available after
// a plain barrier solve.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"

namespace {

constexpr int kConcurrentOptimizerItem = 1274;

struct ConcurrentCase {
  const char *name;
  int preLevel, concurrentMode;
  bool answers;
};

const ConcurrentCase kCases[] = {
    {"barrier", 0, 0, false},
    {"barrier through presolve", 2, 0, false},
    {"concurrent", 0, 2, true},
    {"concurrent through presolve", 2, 2, true},
};

TEST(ConcurrentOptimizerInfo, AnswersAfterEveryConcurrentSolve) {
  for (const ConcurrentCase &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/afiro.mps").c_str(), 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.preLevel), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, c.concurrentMode), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(m, &obj), 0);
    EXPECT_NEAR(obj, -464.7531428571, 1e-6);
    int reduced = -1;
    ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_RDCONS, &reduced), 0);
    if (c.preLevel > 0) {
      EXPECT_GT(reduced, 0);  // the solve went through a presolved model
      EXPECT_LT(reduced, 27);
    }
    int winner = -1;
    const int rc = KXgetInfo(m, kConcurrentOptimizerItem, &winner);
    if (c.answers) {
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(winner == KX_METHOD_PRIMAL_SIMPLEX || winner == KX_METHOD_DUAL_SIMPLEX ||
                  winner == KX_METHOD_BARRIER)
          << winner;
    } else {
      EXPECT_EQ(rc, KXERR_INFORMATION_NOT_AVAILABLE);
    }
  }
}

// A presolved model keeps its reduced model between solves: a simplex solve after a
// concurrent one tells no winner, and the next concurrent solve tells its own.
TEST(ConcurrentOptimizerInfo, KeptReducedModelTellsOnlyTheLastSolve) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/afiro.mps").c_str(), 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 2), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, 2), 0);
  const struct {
    int method;
    bool answers;
  } steps[] = {{KX_METHOD_BARRIER, true},
               {KX_METHOD_DUAL_SIMPLEX, false},
               {KX_METHOD_BARRIER, true},
               {KX_METHOD_PRIMAL_SIMPLEX, false}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.method);
    int status = -1;
    ASSERT_EQ(KXoptimize(m, step.method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    int winner = -1;
    EXPECT_EQ(KXgetInfo(m, kConcurrentOptimizerItem, &winner),
              step.answers ? 0 : KXERR_INFORMATION_NOT_AVAILABLE);
  }
}

}  // namespace
