// The interior-point bridge: response codes, a missing layer environment, check-only
// mode and the live answers to progress queries.
#include <gtest/gtest.h>

#include <vector>

#include "driver/ipm/bridge.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/lp_options.h"

namespace {

// Runs the interior-point bridge on one tiny LP and reads the model's internal fields to see what
// each call left behind. Small builds the environment and model and frees them at the end of the
// test. Two tests call opt_mosek_optimize directly after changing a field; the progress test goes
// through KXoptimize with a callback that queries the running solve. The response table needs no
// model.
TEST(MskBridge, ResponseCodes) {
  const struct {
    int response, code;
  } table[] = {{1266, 2044}, {4001, 2017}, {4006, 2019}, {4020, 2019}, {4025, 2019},
               {1259, 2018}, {1290, 2018}, {1296, 2018}, {1500, 2018}, {4000, 2016},
               {1051, 2001}, {1415, 2015}, {1417, 2015}, {3000, 2015}, {0, 0},
               {1200, 0},    {4007, 0},    {5000, 0}};
  // Codes match singly, not by range: 4006 gives 2019 but 4007 gives 0.
  for (const auto &t : table) EXPECT_EQ(opt_mosek_result_code(t.response), t.code) << t.response;
}

struct Small {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Small() {
    int e = 0;
    env = KXcreateEnv(&e);
    m = KXcreateModel(env, &e);
    const double c[] = {1, 1}, b[] = {1}, l[] = {0, 0}, u[] = {1e30, 1e30}, v[] = {1, 1};
    // Column 0 owns entry 0 and column 1 entry 1, both in row 0.
    const int beg[] = {0, 1, 2}, rows[] = {0, 0};
    EXPECT_EQ(KXloadLPData(m, 1, 2, 1, 0.0, c, b, "G", 2, beg, nullptr, v, rows, l, u), 0);
    // Presolve would solve this model by itself; the tests follow the bridge.
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  }
  ~Small() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

TEST(MskBridge, WithoutLayerEnvironment) {
  Small s;
  // The pointer goes back before Small is destroyed, so that KXdeleteEnv meets the environment as
  // it was built.
  MskEnv *kept = s.env->ipmEnv;
  s.env->ipmEnv = nullptr;
  EXPECT_EQ(opt_mosek_optimize(s.m, 0, 0), KXERR_COULD_NOT_OPEN_FILE);
  EXPECT_EQ(s.m->nLastError, KXERR_COULD_NOT_OPEN_FILE);
  EXPECT_EQ(s.m->pIpmTask, nullptr);
  s.env->ipmEnv = kept;
}

TEST(MskBridge, CheckOnlyModeOptimisesNothing) {
  Small s;
  // With -1 the call succeeds but leaves no optimal status; the second call solves the same model
  // after the reset to 0.
  s.m->pLpOptions->nIpmCheckConvexity = -1;
  EXPECT_EQ(opt_mosek_optimize(s.m, 0, 0), 0);
  EXPECT_NE(s.m->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  s.m->pLpOptions->nIpmCheckConvexity = 0;
  EXPECT_EQ(opt_mosek_optimize(s.m, 0, 0), 0);
  EXPECT_EQ(s.m->pSolution->nModelStatus, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(s.m->pSolution->nIpmStatus, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(s.m, &obj), 0);
  EXPECT_NEAR(obj, 1.0, 1e-7);  // min x1 + x2 with x1 + x2 >= 1
  EXPECT_EQ(s.m->nIpmState, 0);
  EXPECT_EQ(s.m->pIpmTask, nullptr);
}

struct Live {
  int calls = 0, iter = -1;
  double pobj = 0.0;
};

int live_progress(KXmodel m, int location, void *data) {
  Live *l = static_cast<Live *>(data);
  // Queries are made only at the barrier location while nIpmState is 1; other calls return 0 at
  // once.
  if (location != KX_LOC_BARRIER || m->nIpmState != 1) return 0;
  ++l->calls;
  int it = -1;
  EXPECT_EQ(opt_mosek_callback_info(m, location, KX_IINFO_BAR_ITER, &it), 0);
  l->iter = it;
  EXPECT_EQ(opt_mosek_callback_info(m, location, KX_DINFO_POBJ, &l->pobj), 0);
  return 0;
}

TEST(MskBridge, LiveProgressFromTheTask) {
  Small s;
  Live live;
  ASSERT_EQ(KXsetCallback(s.m, live_progress, &live), 0);
  s.m->pLpOptions->dCallbackFreq = 0.0;
  int status = 0;
  ASSERT_EQ(KXoptimize(s.m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_GT(live.calls, 0);
  // iter starts at -1, so this holds only if a callback stored an iteration number.
  EXPECT_GE(live.iter, 0);
}

}  // namespace
