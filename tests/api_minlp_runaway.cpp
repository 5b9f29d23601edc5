// Mixed-integer nonlinear models whose relaxations let a free column run off towards an
// infinite bound: min x0 + ... with the row exp(x0) - c <= 0, which no finite x0 meets
// with c <= 0 but which holds ever more closely (and, once exp(x0) underflows, exactly)
// as x0 falls.  The local solves at the nodes took unit steps at magnitudes of 1e14 and
// beyond without end; KXsolveMIP must end with the verdict the evaluated model gives
// (no least objective: unbounded), well before the node solves' iteration limit.
#include <gtest/gtest.h>

#include <string>

#include "api_instruct_support.h"
#include "api_mip_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

using kxinst::Code;

// x0 free, x1 integer in [-1, 2]:  min x0 + (x1 - 0.3)^2,  exp(x0) <= 0,  x1^2 - 3 <= 0.
kxinst::InstModel small_runaway() {
  kxinst::InstModel im;
  im.nVars = 2;
  im.numbers = {0.3, 2.0, 3.0};
  im.objective.var(0).var(1).num(0).op(EP_MINUS).num(1).op(EP_POWER).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_EXP));
  im.rows.push_back(Code().var(1).num(1).op(EP_POWER).num(2).op(EP_MINUS));
  im.rowTypes = "LL";
  im.varTypes = "CI";
  im.lower = {-1e30, -1};
  im.upper = {1e30, 2};
  im.start = {0, 0};
  return im;
}

struct Case {
  const char *name;
  const char *file;  // an MPI file of tests/data, or null for small_runaway()
};

}  // namespace

// The node solves' iteration limit is set to a few thousand so that a solve that does not
// see the runaway ends with the limit (2016) instead of running on.
TEST(ApiMinlpRunaway, MipSolveEndsUnboundedBeforeTheIterationLimit) {
  const Case cases[] = {
      {"two columns", nullptr},
      {"five columns, read from a file", "mpi/minlp_exp_runaway.mpi"},
  };
  const double limit = 5000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ::EnvModel em;
    if (c.file) {
      testing::internal::CaptureStdout();
      ASSERT_EQ(KXreadMPIFile(em.model, mpstest::data_path(c.file).c_str()), 0);
      (void)testing::internal::GetCapturedStdout();
    } else {
      kxinst::InstModel im = small_runaway();
      ASSERT_EQ(im.load(em.model), 0);
    }
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ITRLIM_NLP, limit), 0);
    const mipapi::Result r = mipapi::solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED);
    int iters = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_NLP_ITER, &iters), 0);
    EXPECT_LT(iters, limit / 5);
  }
}
