// The barrier's augmented system when memory runs out inside the sparse factor's solve:
// the solve throws std::bad_alloc (the barrier's callers turn it into 2001) instead of
// handing back an infinite residual the iterations take for an inaccurate solve, and
// the system solves again afterwards.  One second-order cone x0 >= ||(x1, x2)|| and the
// row x1 + x2 >= 1, as the barrier's conic form holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "api_alloc_failure.h"
#include "platform/msk/engine/kkt.h"

namespace {

ipm::ConicForm cone_row_form() {
  ipm::ConicForm cf;
  cf.n = 3;
  cf.rows = 4;
  cf.nzero = 0;
  cf.nlin = 1;
  cf.socStart = {1, 4};
  // Row 0: -x1 - x2 + s0 = -1; rows 1..3: -x + s = 0 with s in the cone.
  cf.G.rows = 4;
  cf.G.cols = 3;
  cf.G.colStart = {0, 1, 3, 5};
  cf.G.rowIndex = {1, 0, 2, 0, 3};
  cf.G.value = {-1, -1, -1, -1, -1};
  cf.P.rows = cf.P.cols = 3;
  cf.P.colStart = {0, 0, 0, 0};
  cf.q = {1, 0, 0};
  cf.h = {-1, 0, 0, 0};
  return cf;
}

TEST(IpmKktAlloc, AFailedAllocationInTheSolveIsAMemoryFailure) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const ipm::ConicForm cf = cone_row_form();
  ipm::Kkt kkt;
  ASSERT_EQ(kkt.init(cf), 0);
  ASSERT_FALSE(kkt.normal());
  // A scaling as at some iterate: positive orthant entry, a positive definite cone block.
  kkt.set_scaling({0.5}, {{2.0, 0.3, -0.2, 0.3, 1.5, 0.1, -0.2, 0.1, 1.2}});
  ASSERT_EQ(kkt.factor(), 0);
  const std::vector<double> rhs = {1, -2, 0.5, 3, -1, 2, 0.25};
  std::vector<double> b = rhs;
  ASSERT_LT(kkt.solve(b), 1e-12);  // the solve's own scratch now exists
  const std::vector<double> x = b;
  long thrown = 0;
  for (long k = 1;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    b = rhs;
    bool fired = false, threw = false;
    double res = 0.0;
    {
      kxtest::AllocFailure fail(k, true);
      try {
        res = kkt.solve(b);
      } catch (const std::bad_alloc &) {
        threw = true;
      }
      fired = kxtest::AllocFailure::fired();
    }
    if (!fired) break;  // the solve makes fewer than k allocations
    if (threw) {
      ++thrown;
    } else {
      EXPECT_LT(res, 1e-12);
    }
    b = rhs;
    ASSERT_LT(kkt.solve(b), 1e-12);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(b[i], x[i], 1e-12);
  }
  EXPECT_GT(thrown, 0);
}

}  // namespace
