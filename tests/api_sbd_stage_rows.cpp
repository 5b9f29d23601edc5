// KXsolveSBD through the staged block structure: the finder's split gives every stage
// rows of its own, so a pure LP with fewer rows than the stages asked for has a stage
// without rows.  That is the answer (2375), with the status left unknown and the
// settings the staged solve changes put back, and never an internal error.
#include <gtest/gtest.h>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x0 + x1 + 2y, x0 + y >= 1, x1 + y >= 1; the second row is dropped for one row.
kxtest::DenseLp rows_of(int rows) {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 2};
  lp.a = {{1, 0, 1}, {0, 1, 1}};
  lp.b = {1, 1};
  lp.types = "GG";
  lp.a.resize(static_cast<size_t>(rows));
  lp.b.resize(static_cast<size_t>(rows));
  lp.types.resize(static_cast<size_t>(rows));
  lp.l.assign(3, 0.0);
  lp.u.assign(3, 10.0);
  return lp;
}

}  // namespace

TEST(ApiSbdStageRows, FewerRowsThanStagesLeaveAStageWithoutRows) {
  const struct {
    int rows, stages;
  } cases[] = {{2, 3}, {2, 5}, {1, 2}};
  for (const auto &c : cases) {
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, rows_of(c.rows)), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, KX_DECOMP_STAGED), 0);
    ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, -2), 0);
    int status = 0;
    EXPECT_EQ(KXsolveSBD(em.model, c.stages, nullptr, nullptr, &status), KXERR_NO_ROWS_ASSIGNED_TO_STAGE)
        << c.rows << " rows, " << c.stages << " stages";
    EXPECT_EQ(status, KX_STATUS_UNKNOWN) << c.rows << " rows, " << c.stages << " stages";
    int bench = 0;
    ASSERT_EQ(KXgetModelStocIntParameter(em.model, KX_IPARAM_STOC_BENCHMARK_SCEN, &bench), 0);
    EXPECT_EQ(bench, -2);
  }
}
