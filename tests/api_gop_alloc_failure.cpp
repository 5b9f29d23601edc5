// KXsolveGOP when memory runs out inside the first local solve: the solver then ends
// its run with the iterate's quantities only partly built, and asking them for the
// final point's optimality errors read freed or unset memory (the process died).  The
// solve gives 2001 or the optimum, and the model solves to the optimum afterwards.
// min ln(x) + x / 2 over [0.1, 6]: increasing, optimum ln(0.1) + 0.05 at x = 0.1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {


TEST(GopAllocFailure, AFailureInTheLocalSolveGives2001OrTheOptimum) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const double optimum = std::log(0.1) + 0.05;
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(kxinst::load_log_line(m), 0);
  auto solve = [&](int *rc) {
    int status = -1;
    double obj = NAN;
    *rc = KXsolveGOP(m, &status);
    if (*rc == 0 && KXgetInfo(m, KX_DINFO_GOP_OBJ, &obj) != 0) obj = NAN;
    return status == KX_STATUS_OPTIMAL && std::fabs(obj - optimum) <= 1e-6 ? 1 : 0;
  };
  int rc = -1;
  ASSERT_EQ(solve(&rc), 1);
  // The allocations near the end of the first local solve (where the fault was found).
  long failures = 0;
  for (long k = 4640; k <= 4700; k += 6) {
    int good;
    {
      kxtest::AllocFailure fail(k, true);
      good = solve(&rc);
    }
    if (rc != 0) {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY) << "allocation " << k;
    } else {
      EXPECT_EQ(good, 1) << "allocation " << k;
    }
    EXPECT_EQ(solve(&rc), 1) << "after allocation " << k;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
