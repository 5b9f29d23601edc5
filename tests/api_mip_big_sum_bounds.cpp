// Bounds read from rows whose activity sums are huge beside the bound: the absolute
// value |x0| linearised with a big-M of 5e14 (x0 = x1 - x2, x3 = x1 + x2, x1 <= M b,
// x2 <= M (1 - b)), with x0 fixed, has the optimum min x3 = |x0|.  A bound on x1 read
// from x0 = x1 - x2 with x2 up to 5e14 lands on the grid of those sums and must not
// exclude x1 = x0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

TEST(ApiMipBigSumBounds, AbsoluteValueWithHugeBigMKeepsItsOptimum) {
  const double fixedValues[] = {20924544.786862869, 5726813.8544638818, 20059818.919167627,
                                257719707.22280452};
  const std::string path = std::string(KAVOR_TEST_DATA) + "/abs_bigm.mpi";
  for (double x0 : fixedValues) {
    SCOPED_TRACE(x0);
    EnvModel em;
    ASSERT_EQ(KXreadMPIFile(em.model, path.c_str()), 0);
    int j = 0;
    ASSERT_EQ(KXmodifyLowerBounds(em.model, 1, &j, &x0), 0);
    ASSERT_EQ(KXmodifyUpperBounds(em.model, 1, &j, &x0), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, std::fabs(x0), 1e-6 * std::max(1.0, std::fabs(x0)));
  }
}
