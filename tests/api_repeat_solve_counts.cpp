// The iteration and refactorisation counts that KXgetInfo reports belong to the last
// solve alone.  A presolved model keeps its reduced model between solves; solving it
// again the same way (a barrier solve, the concurrent optimiser, a simplex run from a
// cold start) repeats the same work, so every solve reports the counts of the first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_support.h"

namespace {

struct Counts {
  int sim = -1, bar = -1, refactor[3] = {-1, -1, -1};
};

Counts read_counts(KXmodel m) {
  Counts c;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_SIM_ITER, &c.sim), 0);
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_BAR_ITER, &c.bar), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(KXgetInfo(m, 21500 + k, &c.refactor[k]), 0);
  return c;
}

struct RepeatCase {
  const char *name;
  int method, concurrentMode, restart;
};

const RepeatCase kCases[] = {
    {"barrier", KX_METHOD_BARRIER, 0, 0},
    {"concurrent optimiser", KX_METHOD_BARRIER, 2, 0},
    {"dual simplex from a cold start", KX_METHOD_DUAL_SIMPLEX, 0, 1},
};

TEST(RepeatSolveCounts, PresolvedModelReportsEachSolveAlone) {
  for (const RepeatCase &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    KXmodel m = em.model;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/sc50b.mps").c_str(), 1), 0);
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, c.concurrentMode), 0);
    Counts first;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("solve " + std::to_string(round + 1));
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_SOLVER_RESTART, c.restart), 0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, c.method, &status), 0);
      EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
      double obj = 0.0;
      ASSERT_EQ(KXgetObjective(m, &obj), 0);
      EXPECT_NEAR(obj, -70.0, 1e-6 * 71.0);
      const Counts now = read_counts(m);
      if (round == 0) {
        first = now;
        EXPECT_GT(first.sim + first.bar, 0);
        if (c.method == KX_METHOD_BARRIER) {
          EXPECT_GT(first.bar, 0);
        }
        continue;
      }
      EXPECT_EQ(now.sim, first.sim);
      EXPECT_EQ(now.bar, first.bar);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(now.refactor[k], first.refactor[k]) << "item " << 21500 + k;
    }
  }
}

}  // namespace
