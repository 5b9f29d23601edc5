// KXoptimize with the barrier method, whose crossover runs COIN-OR Clp, when memory runs
// out: whichever allocation of the solve fails (one inside a Clp solve included, after
// which Clp's own model cannot be destroyed safely), the solve gives 2001 or absorbs
// the failure with the optimum, the process goes on, and the model solves again to the
// optimum.  min -x0 - 2 x1 with x0 + x1 <= 4, x0 + 3 x1 <= 6, 0 <= x <= 3: optimum -5
// at (3, 1).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"

namespace {

constexpr double kOptimum = -5.0;

struct Case {
  const char *name;
  int prelevel;
};

const Case kCases[] = {
    {"presolve_off", 0},
    {"presolve_on", 126},
};

bool at_optimum(KXmodel m, int status) {
  double obj = 0.0;
  if (KXgetInfo(m, KX_DINFO_POBJ, &obj) != 0) return false;
  return (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) &&
         std::fabs(obj - kOptimum) <= 1e-7;
}

class BarrierAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(BarrierAllocFailure, EveryFailedAllocationEndsInTheOptimumOr2001) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NE(m, nullptr);
  kxtest::DenseLp lp;
  lp.c = {-1, -2};
  lp.l = {0, 0};
  lp.u = {3, 3};
  lp.b = {4, 6};
  lp.types = "LL";
  lp.a = {{1, 1}, {1, 3}};
  ASSERT_EQ(kxtest::load(m, lp), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.prelevel), 0);
  int status = -1;
  long total = 0;
  {
    kxtest::AllocCount count;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    total = kxtest::AllocCount::count();
  }
  ASSERT_TRUE(at_optimum(m, status)) << "status " << status;

  long failures = 0;
  // Every allocation of the solve fails in turn (a few hundred).
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
    int rc;
    status = -1;
    {
      kxtest::AllocFailure fail(k);
      rc = KXoptimize(m, KX_METHOD_BARRIER, &status);
    }
    if (rc == 0) {
      EXPECT_TRUE(at_optimum(m, status)) << "status " << status;
    } else {
      ++failures;
      EXPECT_EQ(rc, KXERR_NOT_ENOUGH_MEMORY);
    }
    status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
    ASSERT_TRUE(at_optimum(m, status)) << "status " << status;
  }
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Solves, BarrierAllocFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
