// Covering rows with big coefficients through MIP presolve: a feasibility model of six
// binaries whose rows 1e7 (x_i + x_j + ...) >= small b all read "one of these is 1".
// Two of its covering rows share no column, and a wider row holds both pairs; the row of
// the second pair is not implied by the wider row once the first pair has been used to
// bound it, so every reported point must keep both pairs covered.
#include <string>
#include <vector>

#include "api_iis_support.h"
#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipPresolveCoverRows, PointMeetsEveryRowAtEachLevel) {
  const std::string file = std::string(KAVOR_TEST_DATA) + "/bigm_cover_rows.mps";
  // Presolve off, the default, all passes, and the set-row step with duplicates and
  // either probing or coefficient reduction, which finish the model in presolve.
  for (int level : {0, -1, 0x1fe, 0xa6, 0xaa}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ::EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
    const kxtest::DenseLp lp = iis_test::read_lp(em.model);
    ASSERT_EQ(lp.cols(), 7);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 0.0, 1e-9);
    EXPECT_TRUE(feasible(lp, "IIIIIIC", r.x));
  }
}
