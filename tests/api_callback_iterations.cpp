// Iteration counts read from inside progress callbacks: the running count of a solve
// never goes back, and the count reported after the solve covers every iteration that
// a callback saw.  A simplex run that fails and whose work the recovery passes release
// still counts: its iterations belong to the solve.
#include <map>
#include <vector>

#include "api_mps_support.h"

namespace {

using mpstest::EnvModel;

// The MIP simplex iteration count as a double (the item has no name in kavor.h).
constexpr int kMipSimIterDouble = 1362;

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

}  // namespace
