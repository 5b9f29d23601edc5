// The lower bound a node's dual reductions give an integer column pulled up by the
// objective: the column may rise to where its blocking row stops resisting, and the
// bound is the largest integer at or below that value.  max 2y with
// -0.999999 <= y - x <= 0.999999 and x fixed has the optimum y = floor(x + 0.999999);
// when x + 0.999999 lies a hair below a negative integer (-1.0000021633), the integer
// just above it is out of reach of the row and must not become y's bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

TEST(ApiMipBlockingRowFloor, PulledUpIntegerKeepsTheLargestReachableValue) {
  struct Case {
    double x, y;
  };
  const Case cases[] = {
      {-2.0000011633013735, -2}, {-3.000005, -3}, {-2.0000000005, -2},  // just below an integer
      {-1.5, -1}, {0.5000004, 1}, {-10.000009, -10},                       // away from one
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    EnvModel em;
    ASSERT_NO_FATAL_FAILURE(read_mpi_fixed(em.model, "blocking_row_floor.mpi", {{0, c.x}}));
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    if (r.status != KX_STATUS_OPTIMAL || r.x.size() != 2u) continue;
    EXPECT_NEAR(r.obj, 2 * c.y, 1e-6);
    EXPECT_NEAR(r.x[1], c.y, 1e-6);
  }
}
