// A search whose root stall test asks for a restart hands its working model to a
// restarted search; when that search's root closes no further integer column, the same
// test asks for a restart again.  Each restart ran one sub-MIP deeper on the stack,
// without end, until the host's process crashed on a stack overflow (the deepest frame
// was a cover separation of a Gomory pass).  KXsolveMIP must end, with the verdict the
// search reaches without cuts and heuristics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "kavor.h"

namespace {

// The model of tests/data/restart_chain.mpi with the tolerance settings under
// which its root search stalls; withoutSearchAids also turns cuts and heuristics off.
mipapi::Result solve_chain(bool withoutSearchAids) {
  ::EnvModel em;
  testing::internal::CaptureStdout();
  const int readRc = KXreadMPIFile(em.model, mpstest::data_path("restart_chain.mpi").c_str());
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(readRc, 0);
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, 1e-7), 0);
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, 1e-7), 0);
  EXPECT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_BIGM_FOR_INTTOL, 1e7), 0);
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_NLP_LINEARZ, 1), 0);
  if (withoutSearchAids) {
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
  }
  return mipapi::solve(em.model);
}

}  // namespace

TEST(ApiMipRestartChain, StalledRestartedSearchEndsWithThePlainSearchVerdict) {
  const mipapi::Result plain = solve_chain(true);
  ASSERT_EQ(plain.rc, 0);
  const mipapi::Result full = solve_chain(false);
  EXPECT_EQ(full.rc, 0);
  EXPECT_EQ(full.status, plain.status);
  if (plain.status == KX_STATUS_OPTIMAL && full.status == KX_STATUS_OPTIMAL) {
    EXPECT_NEAR(full.obj, plain.obj, 1e-6 * (1.0 + std::fabs(plain.obj)));
  }
}
