// Iteration counts read from inside progress callbacks: the running count of a solve
// never goes back, and the count reported after the solve covers every iteration that
// a callback saw.  A simplex run that fails and whose work the recovery passes release
// still counts: its iterations belong to the solve.  KXoptimizeQP solves a sub-model
// and takes over its solution: the iterations of that solve are the model's.
#include <map>
#include <vector>

#include "api_mps_support.h"

namespace {

using mpstest::EnvModel;

// The MIP simplex and barrier iteration counts as doubles (no names in kavor.h).
constexpr int kMipSimIterDouble = 1362;
constexpr int kMipBarIterDouble = 1363;

struct IterTrace {
  std::map<KXmodel, double> last;  // the last count seen per model
  double maxSeen = 0.0;
  int backwards = 0;
  int calls = 0;
};

int watch_mip_iterations(KXmodel model, int location, void *data) {
  auto *t = static_cast<IterTrace *>(data);
  if (location == KX_LOC_PRESOLVE) return 0;
  double sim = -1.0;
  if (KXgetCallbackInfo(model, location, kMipSimIterDouble, &sim) != 0) return 0;
  ++t->calls;
  auto it = t->last.find(model);
  if (it != t->last.end() && sim < it->second) ++t->backwards;
  t->last[model] = sim;
  if (sim > t->maxSeen) t->maxSeen = sim;
  return 0;
}

// p0282 solves node relaxations on which the simplex fails and the recovery passes
// run again from released work; those runs' iterations were dropped, so the running
// MIP simplex count fell back (5530 to 5507) and the final count missed them.
TEST(CallbackIterations, MipSimplexCountNeverGoesBack) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("p0282.mps").c_str(), 0), 0);
  IterTrace trace;
  ASSERT_EQ(KXsetCallback(em.model, watch_mip_iterations, &trace), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  int status = 0;
  ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, 258411.0, 1e-6 * 258411.0);
  ASSERT_GT(trace.calls, 100);
  EXPECT_EQ(trace.backwards, 0);
  double finalSim = 0.0;
  ASSERT_EQ(KXgetInfo(em.model, kMipSimIterDouble, &finalSim), 0);
  EXPECT_GE(finalSim, trace.maxSeen);
}

struct FinalSeen {
  int barIter = -1;
};

int watch_solve_end(KXmodel model, int location, void *data) {
  if (location != KX_LOC_SOLVE_END) return 0;
  auto *f = static_cast<FinalSeen *>(data);
  (void)KXgetCallbackInfo(model, location, KX_IINFO_BAR_ITER, &f->barIter);
  return 0;
}

// HS21 (min 0.01 x1^2 + x2^2 - 100, 10 x1 - x2 >= 10, 2 <= x1 <= 50, -50 <= x2 <= 50;
// optimum -99.96 at x = (2, 0)) is convex: KXoptimizeQP solves it by the barrier on a
// sub-model, with x1 integer by branch and bound over barrier relaxations.  The counts
// after the solve were 0 although the barrier had run (7 iterations in the callbacks).
TEST(CallbackIterations, QuadraticEntryReportsTheSubSolveCounts) {
  for (const bool integer : {false, true}) {
    SCOPED_TRACE(integer ? "integer x1" : "continuous");
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("HS21.qps").c_str(), 0), 0);
    if (integer) {
      ASSERT_EQ(KXloadVarType(em.model, "IC"), 0);
    }
    FinalSeen seen;
    ASSERT_EQ(KXsetCallback(em.model, watch_solve_end, &seen), 0);
    int status = 0;
    ASSERT_EQ(KXoptimizeQP(em.model, &status), 0);
    ASSERT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, integer ? KX_DINFO_MIP_OBJ : KX_DINFO_POBJ, &obj), 0);
    EXPECT_NEAR(obj, -99.96, 1e-6);
    if (!integer) {
      int bar = -1;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_BAR_ITER, &bar), 0);
      EXPECT_GT(bar, 0);
      EXPECT_EQ(bar, seen.barIter);
    } else {
      double bar = -1.0;
      int lps = -1;
      ASSERT_EQ(KXgetInfo(em.model, kMipBarIterDouble, &bar), 0);
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_LPCOUNT, &lps), 0);
      EXPECT_GT(bar, 0.0);
      EXPECT_GT(lps, 0);
    }
  }
}

}  // namespace
