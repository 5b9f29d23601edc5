// The result records of a global run grow their points and status arrays as results
// move between the input model and its derived models.  When such a growth runs out of
// memory the record stays whole: its point, statuses and their lengths as before, so
// that the run's end, which copies the point back to the model, reads only what is
// there (a null point behind the old length used to crash it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "global/gop.h"
#include "model/solution.h"
#include "runtime/mem.h"

namespace {

std::vector<double> values(const double *x, int n) { return x ? std::vector<double>(x, x + n) : std::vector<double>(); }

}  // namespace

TEST(GopRecordGrowth, FailedGrowthKeepsThePoint) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const std::vector<double> x = {1.5, -2, 3};
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "integer record" : "global record");
    MipSolution mip = MipSolution();
    GopSolution gop = GopSolution();
    double **px = which == 0 ? &mip.padX : &gop.padX;
    int *len = which == 0 ? &mip.nXLen : &gop.nXLen;
    ASSERT_EQ(mem_calloc_doubles(px, 3, MEM_HERE), 0);
    std::memcpy(*px, x.data(), sizeof(double) * 3);
    *len = 3;
    int rc;
    {
      kxtest::AllocFailure fail(1, true);
      rc = which == 0 ? gop_mipsol_resize(&mip, 5) : gop_gopsol_resize(&gop, 5);
    }
    EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    ASSERT_NE(*px, nullptr);
    EXPECT_EQ(*len, 3);
    EXPECT_EQ(values(*px, 3), x);
    // Without a failure the point grows, its values kept and the new ones 0.
    ASSERT_EQ(which == 0 ? gop_mipsol_resize(&mip, 5) : gop_gopsol_resize(&gop, 5), 0);
    EXPECT_EQ(*len, 5);
    EXPECT_EQ(values(*px, 5), (std::vector<double>{1.5, -2, 3, 0, 0}));
    mem_free(px);
  }
}

TEST(GopRecordGrowth, FailedGrowthKeepsTheLpStatuses) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  for (long k = 1; k <= 4; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    LpNlpSolution lp = LpNlpSolution();
    ASSERT_EQ(gop_lpsol_resize(&lp, 2, 3), 0);
    for (int i = 0; i < 2; ++i) lp.panRstatus[i] = -1 - i;
    for (int j = 0; j < 3; ++j) lp.panCstatus[j] = j;
    int rc;
    bool fired;
    {
      kxtest::AllocFailure fail(k, true);
      rc = gop_lpsol_resize(&lp, 4, 6);
      fired = kxtest::AllocFailure::fired();
    }
    if (fired) {
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    } else {
      EXPECT_EQ(rc, 0);
    }
    // Whatever capacities the record holds, each status array holds them.
    ASSERT_NE(lp.panRstatus, nullptr);
    ASSERT_NE(lp.panCstatus, nullptr);
    EXPECT_EQ(lp.panRstatus[0], -1);
    EXPECT_EQ(lp.panRstatus[1], -2);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(lp.panCstatus[j], j);
    for (int i = 2; i < lp.nConsCap; ++i) EXPECT_EQ(lp.panRstatus[i], 0);
    for (int j = 3; j < lp.nVarsCap; ++j) EXPECT_EQ(lp.panCstatus[j], 0);
    mem_free(&lp.panRstatus);
    mem_free(&lp.panCstatus);
    mem_free(&lp.padS);
    mem_free(&lp.padDj);
    mem_free(&lp.pRowWork);
  }
}
